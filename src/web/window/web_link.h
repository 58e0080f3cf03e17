#pragma once
// The web panel on the main window: the host that serves the window's radio
// (Form1::Remote()) to browser pages, starts the server from the store's
// "Web" section, asks once before an address other computers can reach,
// tells the window's status line what the user should hear of, and
// reconfigures the server when the settings dialog saves.

#include "web/web_server.h"

#include "rig/remote_radio.h"

#include <QObject>

namespace mainwin {
class Form1;
}

namespace web {

class WebHost : public QObject {
    Q_OBJECT
public:
    WebHost(radio::RemoteRadio& radio, mainwin::Form1& form);

    // Starts or stops the server as asked. The problem when it cannot
    // listen (the program goes on without it), else empty.
    QString Configure(bool enabled, const WebOptions& options);
    // From the store, at program start; an address other computers can
    // reach opens only after the user's Yes (asked here once and stored
    // with the address, or given in the settings dialog).
    QString ConfigureFromStore();
    // What the store says now.
    WebOptions StoredOptions() const;

    bool Enabled() const { return enabled_; }
    // One line: listening where and how many pages, off, or why not.
    QString StatusText() const;
    WebServer& Server() { return server_; }

signals:
    void StatusChanged();

private:
    mainwin::Form1& form_;
    WebServer server_;
    bool enabled_ = false;
    QString refused_;   // why the server is on in the store but was not started
};

// The question before opening an address other computers can reach.
QString OpenWebAddressQuestion(const QString& address);

WebHost* FindWebHost(mainwin::Form1& form);
// Creates the host (owned by the window) serving `radio` and starts the
// server when the store says so. A problem is shown in a message box.
WebHost* AttachWeb(radio::RemoteRadio& radio, mainwin::Form1& form);

} // namespace web
