#pragma once
// The remote-control server on the main window: the host that serves the
// window's radio (Form1::Remote()) to rigctl clients, starts the server from
// the store, keeps the window's line about it up to date and reconfigures it
// when the settings dialog saves.

#include "rigctl/rigctl_server.h"

#include "rig/remote_radio.h"

#include <QObject>

namespace mainwin {
class Form1;
}

namespace remote {

class RemoteControlHost : public QObject {
    Q_OBJECT
public:
    // Serves `radio` (the window's, or another over the same model) and
    // reports on `form`'s lower frame.
    RemoteControlHost(radio::RemoteRadio& radio, mainwin::Form1& form);

    // Starts or stops the server as asked. Returns the problem when it
    // cannot listen (the program then goes on without it), else empty.
    QString Configure(bool enabled, const QString& address);
    // From the store, at program start. An address other computers can
    // reach is opened only if the user said Yes to it, in the settings
    // dialog or in the question asked here (once, and the Yes is stored).
    // The transmit limit is set too.
    QString ConfigureFromStore();

    bool Enabled() const { return enabled_; }
    // One line: listening on what and how many clients, off, or why not.
    QString StatusText() const;
    RigctlServer& Server() { return server_; }

signals:
    void StatusChanged();

private:
    void ShowStatus();

    mainwin::Form1& form_;
    radio::RemoteRadio& radio_;
    RigctlServer server_;
    bool enabled_ = false;
    QString refused_;   // why the server is on in the store but was not started
};

// The question before opening an address other computers can reach.
QString OpenAddressQuestion(const QString& address);

// "[Remote] TransmitLimit" in seconds: the default when absent or not a
// whole number of at least 0.
int ReadTransmitLimit(const QString& stored);

// The host of the window, if the program has one.
RemoteControlHost* FindRemoteControl(mainwin::Form1& form);

// Creates the host (owned by the window) serving `radio`, and starts the
// server when the store says so. A problem is shown in a message box.
RemoteControlHost* AttachRigctl(radio::RemoteRadio& radio, mainwin::Form1& form);
// The same for the window's own radio.
RemoteControlHost* AttachRemoteControl(mainwin::Form1& form);

} // namespace remote
