#pragma once
// The web panel's page of the settings dialog: the server on or off, its
// address, the password (typed here, stored only as a salted hash),
// whether pages may key the transmitter, and what the server is doing now.

#include "settings/page/settings_page.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace mainwin {
class Form1;
}

namespace web {

class WebPage : public QGroupBox, public settings::SettingsPage {
    Q_OBJECT
public:
    explicit WebPage(mainwin::Form1& main);

    QString Title() const override { return title(); }
    QWidget* Widget() override { return this; }
    void Fill() override;
    // An address that cannot be read, one other computers reach without a
    // password, a password too short.
    std::optional<settings::PageProblem> Validate() override;
    // The Yes before an address other computers can reach, and an address
    // that cannot be opened now, before any page has applied anything.
    bool Confirm() override;
    std::optional<settings::PageProblem> Apply(settings::StoreWrites& writes) override;
    void Undo() override;

    QCheckBox* Enabled = nullptr;
    QLineEdit* Address = nullptr;
    QLineEdit* Password = nullptr;
    QCheckBox* ClearPassword = nullptr;
    QCheckBox* AllowTransmit = nullptr;
    QLabel* Status = nullptr;

    static constexpr int kMinPassword = 8;

private:
    struct Choice {
        bool enabled = false;
        QString address;        // the default for an empty field
        bool allowTransmit = false;
        bool passwordChanged = false;
        bool passwordSet = false;   // after the save
        bool changed = false;
    };
    Choice Chosen() const;
    void ShowStatus();

    mainwin::Form1& main_;
    bool storedEnabled_ = false;
    QString storedAddress_;
    QString storedHash_;
    bool storedAllow_ = false;
    QString newHash_;       // made in Confirm, from the typed password
    QString confirmed_;
    bool reconfigured_ = false;
};

} // namespace web
