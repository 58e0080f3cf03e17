#pragma once
// The audio page of the settings dialog: the recorder's input, "auto",
// "virtual", or the description of an input the system offers. Saved with
// the dialog, apart from the radio's own settings.

#include "settings/page/settings_page.h"

#include <QGroupBox>

class QComboBox;

namespace radio {
class SettingsStore;
}

namespace settings {

inline const QString kAudio = QStringLiteral("Audio");
inline const QString kAudioInput = QStringLiteral("Input");

class AudioGroup : public QGroupBox, public SettingsPage {
    Q_OBJECT
public:
    explicit AudioGroup(radio::SettingsStore& store);

    QString Title() const override { return title(); }
    QWidget* Widget() override { return this; }
    void Fill() override;
    std::optional<PageProblem> Validate() override { return std::nullopt; }
    // Writes the choice when it differs from what was stored.
    std::optional<PageProblem> Apply(StoreWrites& writes) override;

    QComboBox* Input = nullptr;

private:
    radio::SettingsStore& store_;
    QString stored_;
};

} // namespace settings
