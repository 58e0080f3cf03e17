// Costs of the virtual receiver on the paths that run often: the carrier
// poll (about 1000 times a second), a load, and a second of audio.

#include "bench_support.h"
#include "rig/inpout.h"
#include "rig/synth_load.h"
#include "rig/tuning.h"
#include "vreceiver/virtual_receiver.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::ManyStations;

double NanosecondsPer(long long count, const std::function<void()>& body)
{
    QElapsedTimer timer;
    timer.start();
    for (long long i = 0; i < count; ++i) body();
    return double(timer.nsecsElapsed()) / double(count);
}

// Forwards writes to a receiver owned elsewhere.
class Forward : public radio::ParallelPort {
public:
    explicit Forward(radio::VirtualReceiver& r) : r_(r) {}
    void WriteData(std::uint8_t v) override { r_.WriteData(v); }
    std::uint8_t ReadStatus() override { return r_.ReadStatus(); }
    QString Describe() const override { return r_.Describe(); }

private:
    radio::VirtualReceiver& r_;
};

// A poll and a load on a receiver with a long station list.
void LongList(int count, const radio::TunerState& band)
{
    const QString text = ManyStations(count);
    QElapsedTimer made;
    made.start();
    radio::VirtualReceiver receiver({radio::kVirtualReceiverIf, text});
    const double makeMs = made.nsecsElapsed() / 1e6;
    radio::Inpout io(std::make_unique<Forward>(receiver), [](int) {});
    radio::TunerState s = band;
    volatile unsigned sink = 0;
    radio::LoadPosition(s, io, radio::PositionOf(s, 145505), radio::LoadSequence::Sent1);
    std::printf("%-40s %12.1f\n", qPrintable(QStringLiteral("%1 stations: ReadStatus").arg(count)),
                NanosecondsPer(1'000'000, [&] { sink = sink + receiver.ReadStatus(); }));
    std::int32_t position = 0;
    std::printf("%-40s %12.1f\n", qPrintable(QStringLiteral("%1 stations: LoadPosition").arg(count)),
                NanosecondsPer(2'000, [&] { radio::LoadPosition(s, io, position++ % 30000, radio::LoadSequence::Sent1); }));
    std::printf("%-40s %12.1f\n", qPrintable(QStringLiteral("%1 stations: making the receiver (ms)").arg(count)),
                makeMs);
}

} // namespace

int main()
{
    radio::VirtualReceiver receiver;   // built-in stations, real clock
    radio::Inpout io(std::make_unique<Forward>(receiver), [](int) {});
    radio::TunerState s;
    s.LowerBound = 47000;
    s.UpperBound = 220000;
    s.IntermediateFreq = 37490;

    volatile unsigned sink = 0;
    auto poll = [&] { sink = sink + receiver.ReadStatus(); };
    std::printf("%-40s %12s\n", "operation", "ns per call");
    std::printf("%-40s %12.1f\n", "ReadStatus, nothing tuned", NanosecondsPer(5'000'000, poll));
    radio::LoadPosition(s, io, radio::PositionOf(s, 145500), radio::LoadSequence::Sent1);
    std::printf("%-40s %12.1f\n", "ReadStatus, on a 4/4 station", NanosecondsPer(5'000'000, poll));
    radio::LoadPosition(s, io, radio::PositionOf(s, 101200), radio::LoadSequence::Sent1);
    std::printf("%-40s %12.1f\n", "ReadStatus, on an always-on station", NanosecondsPer(5'000'000, poll));
    radio::LoadPosition(s, io, radio::PositionOf(s, 145505), radio::LoadSequence::Sent1);
    std::printf("%-40s %12.1f\n", "ReadStatus, between stations", NanosecondsPer(5'000'000, poll));

    std::int32_t position = 0;
    std::printf("%-40s %12.1f\n", "LoadPosition (sent1) into the receiver",
                NanosecondsPer(20'000, [&] { radio::LoadPosition(s, io, position++ % 30000, radio::LoadSequence::Sent1); }));

    std::vector<std::int16_t> second(radio::kVirtualAudioRate);
    radio::LoadPosition(s, io, radio::PositionOf(s, 101200), radio::LoadSequence::Sent1);
    std::printf("%-40s %12.1f\n", "Audio: one second, station heard",
                NanosecondsPer(50, [&] { receiver.Audio().Read(second.data(), second.size()); }));
    for (int count : {1'000, 100'000}) LongList(count, s);
    return 0;
}
