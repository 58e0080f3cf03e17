#pragma once
// The choice of audio input for the recorder: "auto", "virtual", or the
// description of an input the system offers. Saved with the dialog, apart
// from the radio's own settings.

#include <QGroupBox>

class QComboBox;

namespace radio {
class SettingsStore;
}

namespace settings {

inline const QString kAudio = QStringLiteral("Audio");
inline const QString kAudioInput = QStringLiteral("Input");

class AudioGroup : public QGroupBox {
    Q_OBJECT
public:
    AudioGroup(radio::SettingsStore& store, QWidget* parent);

    void Fill();
    // Writes the choice when it differs from what was stored.
    void Save();

    QComboBox* Input = nullptr;

private:
    radio::SettingsStore& store_;
    QString stored_;
};

} // namespace settings
