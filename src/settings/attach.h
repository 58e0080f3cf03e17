#pragma once
// Puts the settings dialog behind the main window's "Config" button.

#include "ports/port_factory.h"

#include <QObject>
#include <memory>

namespace mainwin {
class Form1;
}

namespace settings {

class Form5;

class SettingsDialogHost : public QObject {
    Q_OBJECT
public:
    SettingsDialogHost(mainwin::Form1& main, radio::PortFactoryHooks portHooks);
    ~SettingsDialogHost() override;

    // "Config": hides the main window and shows the dialog, created on first
    // use. The main window's timers go on running.
    void Command17_Click();

    Form5* Dialog() const { return dialog_.get(); }

private:
    mainwin::Form1& main_;
    radio::PortFactoryHooks portHooks_;
    std::unique_ptr<Form5> dialog_;
};

// Returns the host, owned by `main`.
SettingsDialogHost* AttachSettingsDialog(mainwin::Form1& main, radio::PortFactoryHooks portHooks = {});

} // namespace settings
