// How long a load takes with real sleeps, and what it costs: Delay1 = Delay2
// = 1 (ideal 64 ms) and 5 (ideal 320 ms), on the simulated port, three ways
// of sleeping side by side: the program's (`SystemSleep`: slept in the
// kernel, the last fraction of a millisecond on the clock), the former one
// (the last 20 ms of every sleep on the clock) and a plain
// std::this_thread::sleep_for. The ways take turns load by load, so a busy
// spell of the machine falls on all three alike. For each: best, median,
// 99th percentile and worst load, and the CPU time of the loading thread
// during the loads as a share of their wall time. The worst load is the ideal
// plus whatever pauses the machine put the program through meanwhile;
// bench/clock_gaps shows those.
//
//   load_duration [loads at 1 ms] [loads at 5 ms]     (default 60 and 12)

#include "bench_support.h"
#include "base/precise_sleep.h"
#include "rig/inpout.h"
#include "rig/synth_load.h"
#include "rig/tuning.h"
#include "vreceiver/sim_port.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::int64_t ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void PlainSleep(int ms)
{
    if (ms <= 0) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SpinningSleep(int ms)
{
    if (ms <= 0) std::this_thread::yield();
    else radio::SleepAtLeastSpinning(std::chrono::milliseconds(ms));
}

struct Way {
    const char* name;
    radio::Inpout::Sleeper sleeper;
};

const Way kWays[] = {
    {"SystemSleep", radio::SystemSleep},
    {"spin_20ms", SpinningSleep},
    {"sleep_for", PlainSleep},
};
constexpr int kWayCount = static_cast<int>(std::size(kWays));

struct Tally {
    std::vector<double> ms;
    std::int64_t wallNs = 0;
    std::int64_t cpuNs = 0;
};

void Rows(double delay, int loads)
{
    if (loads <= 0) return;
    radio::TunerState s = bench::DefaultBand(delay, delay);
    std::vector<std::unique_ptr<radio::Inpout>> ports;
    for (const Way& way : kWays) ports.push_back(std::make_unique<radio::Inpout>(std::make_unique<radio::SimPort>(), way.sleeper));
    Tally tally[kWayCount];
    for (int i = 0; i < loads; ++i) {
        for (int w = 0; w < kWayCount; ++w) {
            const std::int64_t cpu0 = ThreadCpuNs();
            const std::int64_t start = radio::MonotonicNowNs();
            radio::LoadPosition(s, *ports[static_cast<std::size_t>(w)], i % 30000, radio::LoadSequence::Sent1);
            const std::int64_t wall = radio::MonotonicNowNs() - start;
            tally[w].cpuNs += ThreadCpuNs() - cpu0;
            tally[w].wallNs += wall;
            tally[w].ms.push_back(static_cast<double>(wall) / 1e6);
        }
    }
    for (int w = 0; w < kWayCount; ++w) {
        std::vector<double>& ms = tally[w].ms;
        std::sort(ms.begin(), ms.end());
        std::printf("%-12s %6.0f %6d %10.3f %10.3f %10.3f %10.3f %7.1f\n", kWays[w].name, delay, loads, ms.front(),
                    ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(),
                    100.0 * static_cast<double>(tally[w].cpuNs) / static_cast<double>(tally[w].wallNs));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int loads1 = argc > 1 ? std::atoi(argv[1]) : 60;
    const int loads5 = argc > 2 ? std::atoi(argv[2]) : 12;
    std::printf("A load sleeps 64 times: ideal 64 ms at 1 ms delays, 320 ms at 5 ms.\n");
    std::printf("CPU %%: the loading thread's CPU time during the loads, share of their wall time.\n");
    std::printf("%-12s %6s %6s %10s %10s %10s %10s %7s\n", "sleep", "delay", "loads", "best ms", "median ms", "p99 ms",
                "worst ms", "CPU %");
    Rows(1, loads1);
    Rows(5, loads5);
    std::printf("SystemSleep's margin on the clock at the end: %.0f us\n",
                static_cast<double>(radio::WakeMarginNs()) / 1e3);
    return 0;
}
