#pragma once
// The remote-control page of the settings dialog: the rigctl server on or
// off, the address it listens on, and what it is doing now. Saved with the
// dialog, apart from the radio's own settings: it never counts as a change
// of those and never asks the main window to retune.

#include "settings/page/settings_page.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace mainwin {
class Form1;
}

namespace remote {

class RigctlPage : public QGroupBox, public settings::SettingsPage {
    Q_OBJECT
public:
    explicit RigctlPage(mainwin::Form1& main);

    QString Title() const override { return title(); }
    QWidget* Widget() override { return this; }
    // From the store and the server.
    void Fill() override;
    // An address that cannot be listened on as written.
    std::optional<settings::PageProblem> Validate() override;
    // Anyone who reaches an address other than this computer's own can key
    // the transmitter: opening one needs the user's Yes, stored with the
    // address for the next start. An address that cannot be listened on
    // now stops the save here, before any page has applied anything.
    bool Confirm() override;
    // Restarts the server as chosen and saves what changed. When the server
    // cannot listen there, it goes on as before and nothing is saved.
    std::optional<settings::PageProblem> Apply(settings::StoreWrites& writes) override;
    void Undo() override;

    QCheckBox* Enabled = nullptr;
    QLineEdit* Address = nullptr;
    QLabel* Status = nullptr;

private:
    // What the page holds against what was stored.
    struct Choice {
        bool enabled = false;
        QString address;         // as the server takes it: the default for an empty field
        QString storedAddress;   // the same for the stored one
        bool addressChanged = false;
        bool changed = false;
    };
    Choice Chosen() const;
    void ShowStatus();

    mainwin::Form1& main_;
    bool storedEnabled_ = false;
    QString storedAddress_;
    QString confirmed_;   // the address the user has just said Yes to
    bool reconfigured_ = false;   // the last Apply changed what the server does
};

} // namespace remote
