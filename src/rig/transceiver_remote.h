#pragma once
// The radio model as remote faces see it: RemoteRadio over a Transceiver,
// with the window's controls (ControlPanel) for the switch and the steps.
// It reads no widget: what it answers comes from the model, and what it
// refuses is what the hand would find locked there.

#include "control_panel.h"
#include "remote_radio.h"
#include "transmit_limit.h"

#include <functional>
#include <memory>

namespace radio {

class Transceiver;

class TransceiverRemote : public RemoteRadio {
    Q_OBJECT
public:
    // `limitTimer` ends a client's transmission at the limit (none: a QTimer).
    TransceiverRemote(Transceiver& radio, ControlPanel& panel, std::unique_ptr<OneShotTimer> limitTimer = nullptr,
                      QObject* parent = nullptr);
    ~TransceiverRemote() override;

    std::int64_t FrequencyHz() const override;
    RemoteResult Tune(double hz) override;
    bool Carrier() const override;
    bool Transmitting() const override;
    RemoteResult SetTransmit(bool on, const QString& client) override;
    std::uint64_t TransmitCount() const override;
    void DropTransmit(const QString& client) override;
    int TransmitLimit() const override { return limitSeconds_; }
    void SetTransmitLimit(int seconds) override;
    int StepHz() const override;
    RemoteResult SetStep(int hz) override;
    RadioCapabilities Capabilities() const override;
    std::vector<RemoteChannel> Channels() const override;
    QString ChannelShown() const override;
    QString Comment() const override;
    RemoteResult RecallChannel(int k) override;
    std::vector<RemoteChannel> Library() const override;
    // Where the library's entries come from (the store, through its reader).
    void SetLibrary(std::function<std::vector<RemoteChannel>()> entries) { library_ = std::move(entries); }
    RemoteScan Scan() const override;
    RemoteResult PressScan() override;

private:
    // A scan runs, or the set transmits: retuning is the holder's.
    bool RetuneLocked() const;
    // Ends the transmission `client` has just keyed once the limit has passed.
    void StartLimit(const QString& client);

    Transceiver& radio_;
    ControlPanel& panel_;
    int lastStepHz_ = 0;
    std::unique_ptr<OneShotTimer> limitTimer_;
    int limitSeconds_ = kDefaultTransmitLimitSeconds;
    std::function<std::vector<RemoteChannel>()> library_;
};

inline constexpr int kPassbandHz = 15000;   //!< the receiver's FM filter
// The transmitter's output as clients are told it: a home-built VHF set
// of the usual kind. Hamlib wants a power range for every transmit range.
inline constexpr int kTxPowerMinMw = 5000;
inline constexpr int kTxPowerMaxMw = 100000;

} // namespace radio
