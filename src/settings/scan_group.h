#pragma once
// The scan extras page of the settings dialog: the priority channel with its
// interval and settle time, and the resume delay. Saved with the dialog,
// apart from the radio's own settings: a change here never asks the main
// window to retune.

#include "settings/page/settings_page.h"

#include "store/scan_options.h"

#include <QGroupBox>
#include <array>

class QLineEdit;

namespace radio {
class SettingsStore;
}

namespace settings {

class ScanGroup : public QGroupBox, public SettingsPage {
    Q_OBJECT
public:
    explicit ScanGroup(radio::SettingsStore& store);

    QString Title() const override { return title(); }
    QWidget* Widget() override { return this; }
    void Fill() override;
    // The first field that cannot be held.
    std::optional<PageProblem> Validate() override;
    // Writes the fields that were edited.
    std::optional<PageProblem> Apply(StoreWrites& writes) override;

    radio::ScanFieldTexts Texts() const;

    QLineEdit* PriorityChannel = nullptr;
    QLineEdit* PriorityInterval = nullptr;
    QLineEdit* PrioritySettle = nullptr;
    QLineEdit* ResumeDelay = nullptr;

private:
    std::array<QLineEdit*, 4> Fields() const { return {PriorityChannel, PriorityInterval, PrioritySettle, ResumeDelay}; }

    radio::SettingsStore& store_;
    std::array<QString, 4> stored_;
};

} // namespace settings
