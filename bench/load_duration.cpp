// How long a load takes with real sleeps: Delay1 = Delay2 = 1 (ideal 64 ms)
// and 5 (ideal 320 ms), on the simulated port, median and worst over many
// loads, with the program's sleep beside a plain std::this_thread::sleep_for.
// The worst load is the ideal plus whatever pauses the machine put the
// program through meanwhile; bench/clock_gaps shows those.
//
//   load_duration [loads at 1 ms] [loads at 5 ms]     (default 60 and 12)

#include "bench_support.h"
#include "rig/inpout.h"
#include "vreceiver/sim_port.h"
#include "rig/synth_load.h"
#include "rig/tuning.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void PlainSleep(int ms)
{
    if (ms <= 0) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Row(const char* sleepName, radio::Inpout::Sleeper sleeper, double delay, int loads)
{
    radio::Inpout io(std::make_unique<radio::SimPort>(), std::move(sleeper));
    radio::TunerState s = bench::DefaultBand(delay, delay);
    std::vector<double> ms;
    const double cpu0 = bench::CpuSeconds();
    double wall = 0;
    for (int i = 0; i < loads; ++i) {
        const auto start = Clock::now();
        radio::LoadPosition(s, io, i % 30000, radio::LoadSequence::Sent1);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        wall += ms.back();
    }
    const double cpu = (bench::CpuSeconds() - cpu0) * 1000 / wall * 100;
    std::sort(ms.begin(), ms.end());
    std::printf("%-14s %6.0f %6d %10.3f %10.3f %10.3f %10.3f %7.1f\n", sleepName, delay, loads, ms.front(),
                ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(), cpu);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int loads1 = argc > 1 ? std::atoi(argv[1]) : 60;
    const int loads5 = argc > 2 ? std::atoi(argv[2]) : 12;
    std::printf("A load sleeps 64 times: ideal 64 ms at 1 ms delays, 320 ms at 5 ms.\n");
    std::printf("%-14s %6s %6s %10s %10s %10s %10s %7s\n", "sleep", "delay", "loads", "best ms", "median ms", "p99 ms",
                "worst ms", "CPU %");
    Row("sleep_for", PlainSleep, 1, loads1);
    Row("SystemSleep", radio::SystemSleep, 1, loads1);
    Row("sleep_for", PlainSleep, 5, loads5);
    Row("SystemSleep", radio::SystemSleep, 5, loads5);
    return 0;
}
