// Fuzz target for the network rig protocol reader: any bytes, cut into
// pieces as a socket might deliver them (the first byte chooses the piece
// size and whether the radio refuses), on a radio that accepts or refuses
// by the input itself. Checks that a session never answers after it ended
// and that every reply is whole lines.

#include "rigctl/rigctl_session.h"

#include <QByteArray>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

namespace {

struct FuzzRadio : radio::RemoteRadio {
    std::int64_t hz = 145500000;
    bool tx = false;
    bool refuse = false;
    std::uint64_t count = 0;
    int step = 5000;
    int limit = 180;

    std::int64_t FrequencyHz() const override { return hz; }
    radio::RemoteResult Tune(double to) override
    {
        if (refuse) return radio::RemoteResult::Refused;
        if (!(to >= 47e6 && to <= 220e6)) return radio::RemoteResult::BadArgument;
        hz = static_cast<std::int64_t>(to);
        return radio::RemoteResult::Ok;
    }
    bool Carrier() const override { return (hz / 5000) % 2 == 0; }
    bool Transmitting() const override { return tx; }
    radio::RemoteResult SetTransmit(bool on, const QString&) override
    {
        if (refuse && on) return radio::RemoteResult::Refused;
        if (on && !tx) ++count;
        tx = on;
        return radio::RemoteResult::Ok;
    }
    std::uint64_t TransmitCount() const override { return count; }
    void DropTransmit(const QString&) override
    {
        if (!tx) std::abort();   // only a transmission on air is dropped
        tx = false;
    }
    int StepHz() const override { return step; }
    radio::RemoteResult SetStep(int to) override
    {
        if (to != 5000 && to != 10000 && to != 25000) std::abort();
        step = to;
        return radio::RemoteResult::Ok;
    }
    int TransmitLimit() const override { return limit; }
    void SetTransmitLimit(int seconds) override { limit = seconds; }
    radio::RadioCapabilities Capabilities() const override { return {{47e6, 220e6}, {5000, 10000, 25000}, "FM", 15000}; }
    std::vector<radio::RemoteChannel> Channels() const override { return {}; }
    QString ChannelShown() const override { return QStringLiteral("NONE"); }
    QString Comment() const override { return {}; }
    radio::RemoteResult RecallChannel(int) override { return radio::RemoteResult::Refused; }
    std::vector<radio::RemoteChannel> Library() const override { return {}; }
    radio::RemoteScan Scan() const override { return radio::RemoteScan::None; }
    radio::RemoteResult PressScan() override { return radio::RemoteResult::Refused; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    FuzzRadio radio;
    radio.refuse = data[0] & 1;
    const std::size_t piece = 1 + data[0] / 2;   // 1..128 bytes per delivery
    radio::RigctlSession session(radio, QStringLiteral("fuzz"));
    bool ended = false;
    for (std::size_t at = 1; at < size; at += piece) {
        const std::size_t n = std::min(piece, size - at);
        const radio::RigctlOutput out =
            session.Feed(QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n)));
        if (ended && !out.reply.isEmpty()) std::abort();
        if (!out.reply.isEmpty() && !out.reply.endsWith('\n')) std::abort();
        ended = ended || out.close;
    }
    // A transmission keyed here ends with the session.
    const bool keyedHere = radio.tx && radio.count > 0;
    session.Closed();
    if (keyedHere && radio.tx) std::abort();
    return 0;
}
