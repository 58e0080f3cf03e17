#pragma once
// The scan extras of the settings dialog: the priority channel with its
// interval and settle time, and the resume delay. Checked before anything of
// the dialog is saved and saved with it, apart from the radio's own settings:
// a change here never asks the main window to retune.

#include "store/scan_options.h"

#include <QGroupBox>
#include <array>

class QLineEdit;

namespace radio {
class SettingsStore;
}
namespace mainwin {
class Toolkit;
}

namespace settings {

class ScanGroup : public QGroupBox {
    Q_OBJECT
public:
    ScanGroup(radio::SettingsStore& store, mainwin::Toolkit& toolkit, QWidget* parent);

    // From the store; each time the dialog becomes active.
    void Fill();
    // False (after a message, with the focus on the field) when a field
    // cannot be held.
    bool Check(QWidget* dialog);
    // Writes the fields that were edited.
    void Save();

    radio::ScanFieldTexts Texts() const;

    QLineEdit* PriorityChannel = nullptr;
    QLineEdit* PriorityInterval = nullptr;
    QLineEdit* PrioritySettle = nullptr;
    QLineEdit* ResumeDelay = nullptr;

private:
    std::array<QLineEdit*, 4> Fields() const { return {PriorityChannel, PriorityInterval, PrioritySettle, ResumeDelay}; }

    radio::SettingsStore& store_;
    mainwin::Toolkit& toolkit_;
    std::array<QString, 4> stored_;
};

} // namespace settings
