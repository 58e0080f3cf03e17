#pragma once
// The remote-control server on the main window: the radio as the window
// drives it (Form1Radio), and the host that starts the server from the
// store, keeps the window's line about it up to date and reconfigures it
// when the settings dialog saves.

#include "rigctl/rigctl_server.h"

#include "rig/remote_radio.h"

#include <QObject>

namespace mainwin {
class Form1;
}

namespace remote {

// What a client does, done through the window's own controls and handlers:
// a slider movement, the transmit switch, the step options.
class Form1Radio : public radio::RemoteRadio {
public:
    explicit Form1Radio(mainwin::Form1& form);

    std::int64_t FrequencyHz() const override;
    radio::RemoteResult Tune(double hz) override;
    bool Carrier() const override;
    bool Transmitting() const override;
    radio::RemoteResult SetTransmit(bool on, const QString& client) override;
    std::uint64_t TransmitCount() const override { return transmitCount_; }
    void DropTransmit(const QString& client) override;
    int StepHz() const override;
    radio::RemoteResult SetStep(int hz) override;
    radio::BandEdgesHz Band() const override;

private:
    // A scan runs, or the set transmits: the window's retuning controls are locked.
    bool RetuneLocked() const;

    mainwin::Form1& form_;
    std::uint64_t transmitCount_ = 0;
};

class RemoteControlHost : public QObject {
    Q_OBJECT
public:
    explicit RemoteControlHost(mainwin::Form1& form);

    // Starts or stops the server as asked. Returns the problem when it
    // cannot listen (the program then goes on without it), else empty.
    QString Configure(bool enabled, const QString& address);
    // From the store, at program start.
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
    Form1Radio radio_;
    RigctlServer server_;
    bool enabled_ = false;
};

// The host of the window, if the program has one.
RemoteControlHost* FindRemoteControl(mainwin::Form1& form);

// Creates the host (owned by the window) and starts the server when the
// store says so. A problem is shown in a message box.
RemoteControlHost* AttachRemoteControl(mainwin::Form1& form);

} // namespace remote
