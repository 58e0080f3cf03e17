#pragma once
// What the benchmarks share: the process's CPU time, the band they tune in,
// a receiver that counts its polls, a long station list, and a store set up
// for scanning.

#include "store/settings_store.h"
#include "store/store_names.h"
#include "rig/tuner_state.h"
#include "vreceiver/virtual_receiver.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <ctime>

namespace bench {

// CPU seconds of the whole process, every thread.
inline double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The first-start band (47-220 MHz, IF 37490 kHz) on the 5 kHz grid.
inline radio::TunerState DefaultBand(double delay1 = 0, double delay2 = 0)
{
    radio::TunerState s;   // the 5 kHz grid and word base are its defaults
    s.LowerBound = 47000;
    s.UpperBound = 220000;
    s.IntermediateFreq = 37490;
    s.Delay1 = delay1;
    s.Delay2 = delay2;
    return s;
}

// The virtual receiver, counting how often the carrier line is read.
class CountingReceiver : public radio::VirtualReceiver {
public:
    using radio::VirtualReceiver::VirtualReceiver;
    std::uint8_t ReadStatus() override
    {
        ++reads;
        return radio::VirtualReceiver::ReadStatus();
    }
    long reads = 0;
};

// `count` stations spread over 47-220 MHz, one in ten always on, the rest
// on and off; the same list on every run.
inline QString ManyStations(int count)
{
    QStringList entries;
    std::uint32_t x = 12345;
    for (int i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        const double khz = 47000 + (x >> 8) % 346000 * 0.5;
        entries << (i % 10 == 0 ? QStringLiteral("%1 on").arg(khz) : QStringLiteral("%1 3/5").arg(khz));
    }
    return entries.join(QStringLiteral("; "));
}

// A set-up store for the scans: empty channels, the default band, every scan
// interval 1 ms, no delays, no logs.
inline void WriteScanStore(radio::SettingsStore& store)
{
    using namespace radio;
    for (int k = 1; k <= 10; ++k) {
        store.WriteSetting(kChannelsRx, ChannelKey(k), QString());
        store.WriteSetting(kChannelsTx, ChannelKey(k), QString());
        store.WriteSetting(kChannelsComment, ChannelKey(k), QString());
    }
    store.WriteSetting(kFlags, kNew, "1");
    store.WriteSetting(kFlags, kBack, "47000");
    store.WriteSetting(kFlags, kLock, "1");
    store.WriteSetting(kFlags, kLog, "0");
    store.WriteSetting(kFlags, kWavLog, "0");
    store.WriteSetting(kSettings, kBottomBoundary, "47000");
    store.WriteSetting(kSettings, kTopBoundary, "220000");
    store.WriteSetting(kSettings, kIntermediateFreq, "37490");
    store.WriteSetting(kSettings, kScanSpeed, "1");
    store.WriteSetting(kSettings, kScanSpeedFromTo, "1");
    store.WriteSetting(kSettings, kChannelScanSpeed, "1");
    store.WriteSetting(kSettings, kDelay1, "0");
    store.WriteSetting(kSettings, kDelay2, "0");
}

} // namespace bench
