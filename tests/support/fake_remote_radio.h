#pragma once
// A radio for remote faces without a window or a port: it keeps what it is
// told (a frequency as asked, with no grid), says each change, logs the
// calls it got and refuses every request while `refuse` is set (as the
// window does while a scan or transmit holds the controls).

#include "rig/remote_radio.h"
#include "rig/steps.h"

#include <string>
#include <vector>

namespace fakes {

struct FakeRemoteRadio : radio::RemoteRadio {
    std::int64_t hz = 145500000;
    bool carrier = false;
    bool tx = false;
    bool refuse = false;       // what the window would refuse
    std::uint64_t txCount = 0;
    int step = 5000;
    std::vector<std::string> calls;

    std::int64_t FrequencyHz() const override { return hz; }
    radio::RemoteResult Tune(double to) override
    {
        calls.push_back("Tune " + std::to_string(static_cast<long long>(to)));
        if (Held()) return radio::RemoteResult::Refused;
        if (to < 47e6 || to > 220e6) return radio::RemoteResult::BadArgument;
        hz = static_cast<std::int64_t>(to);   // no grid: what was asked is what is shown
        emit frequencyChanged(hz);
        return radio::RemoteResult::Ok;
    }
    bool Carrier() const override { return carrier; }
    void SetCarrier(bool on)
    {
        carrier = on;
        emit carrierChanged(on);
    }
    bool Transmitting() const override { return tx; }
    radio::RemoteResult SetTransmit(bool on, const QString& client) override
    {
        calls.push_back(std::string(on ? "Key " : "Unkey ") + client.toStdString());
        if (refuse) return radio::RemoteResult::Refused;
        if (on && !tx) ++txCount;
        const bool changed = on != tx;
        tx = on;
        if (changed) emit transmitChanged(on);
        return radio::RemoteResult::Ok;
    }
    std::uint64_t TransmitCount() const override { return txCount; }
    void DropTransmit(const QString& client) override
    {
        calls.push_back("Drop " + client.toStdString());
        if (!tx) return;
        tx = false;
        emit transmitChanged(false);
    }
    int limitSeconds = 180;
    int TransmitLimit() const override { return limitSeconds; }
    void SetTransmitLimit(int seconds) override { limitSeconds = seconds; }
    int StepHz() const override { return step; }
    radio::RemoteResult SetStep(int to) override
    {
        calls.push_back("Step " + std::to_string(to));
        if (!radio::StepChoiceForHz(to)) return radio::RemoteResult::BadArgument;
        if (Held()) return radio::RemoteResult::Refused;
        const bool changed = to != step;
        step = to;   // changed before it is said: listeners read it back
        if (changed) emit stepChanged(to);
        return radio::RemoteResult::Ok;
    }
    radio::RadioCapabilities Capabilities() const override
    {
        radio::RadioCapabilities caps;
        caps.band = {47e6, 220e6};
        for (const radio::StepChoice& c : radio::kStepChoices) caps.stepsHz.push_back(c.khz * 1000);
        caps.mode = QStringLiteral("FM");
        caps.passbandHz = 15000;
        caps.txPowerMinMw = 5000;
        caps.txPowerMaxMw = 100000;
        return caps;
    }
    // Channel k at index k-1; rxHz 0 is an empty one.
    std::vector<radio::RemoteChannel> channels = [] {
        std::vector<radio::RemoteChannel> c;
        for (int k = 1; k <= 10; ++k) c.push_back({k, 0, 0, {}});
        c[2] = {3, 145500000, 144900000, QStringLiteral("three")};
        return c;
    }();
    QString shown = QStringLiteral("NONE");
    QString comment;
    std::vector<radio::RemoteChannel> Channels() const override { return channels; }
    QString ChannelShown() const override { return shown; }
    QString Comment() const override { return comment; }
    radio::RemoteResult RecallChannel(int k) override
    {
        calls.push_back("Recall " + std::to_string(k));
        if (k < 1 || k > 10) return radio::RemoteResult::BadArgument;
        const radio::RemoteChannel& c = channels[static_cast<std::size_t>(k - 1)];
        if (Held() || c.rxHz == 0) return radio::RemoteResult::Refused;   // the button is not offered
        hz = c.rxHz;
        shown = QString::number(k);
        comment = c.comment;
        emit frequencyChanged(hz);
        emit channelChanged();
        return radio::RemoteResult::Ok;
    }
    std::vector<radio::RemoteChannel> library{{7, 121500000, 121500000, QStringLiteral("tower")},
                                              {12, 156800000, 156800000, QStringLiteral("marine 16")}};
    std::vector<radio::RemoteChannel> Library() const override { return library; }
    radio::RemoteScan scan = radio::RemoteScan::None;
    // A scan holds the tuning as the window's lock does.
    bool Held() const { return refuse || scan != radio::RemoteScan::None; }
    radio::RemoteScan Scan() const override { return scan; }
    radio::RemoteResult PressScan() override
    {
        calls.push_back("Scan");
        if (refuse && scan == radio::RemoteScan::None) return radio::RemoteResult::Refused;
        scan = scan == radio::RemoteScan::None ? radio::RemoteScan::Range : radio::RemoteScan::None;
        emit scanChanged();
        emit controlsChanged();
        return radio::RemoteResult::Ok;
    }
    void Hold(bool held)
    {
        refuse = held;
        emit controlsChanged();
    }
};

} // namespace fakes
