// Whether this machine lets a busy program run without pause: reads the clock
// in a tight loop for some seconds and counts the gaps, the times the loop
// did not run. A gap with a context switch of this thread is the system
// running something else here; a gap without one is the processor itself
// stopped under the system (a virtual machine's host running another guest,
// firmware), which nothing a program does can prevent. Either bounds how
// exactly any sleep, busy or not, can end: a load's worst time is its ideal
// plus the gaps that fall inside it.
//
//   clock_gaps [seconds]     (default 30)

#include "base/precise_sleep.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

long SwitchesOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw + usage.ru_nvcsw;
}

struct Tally {
    long count = 0;
    std::int64_t longestNs = 0;
    std::int64_t totalNs = 0;
    void Add(std::int64_t ns)
    {
        ++count;
        longestNs = std::max(longestNs, ns);
        totalNs += ns;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const std::int64_t end = radio::MonotonicNowNs() + static_cast<std::int64_t>(seconds * 1e9);
    constexpr std::int64_t kGapNs = 200'000;
    Tally switched, stopped;
    long over1ms = 0, over5ms = 0;
    long switches = SwitchesOfThisThread();
    std::int64_t prev = radio::MonotonicNowNs();
    for (;;) {
        const std::int64_t now = radio::MonotonicNowNs();
        if (now - prev > kGapNs) {
            const long nowSwitches = SwitchesOfThisThread();
            (nowSwitches != switches ? switched : stopped).Add(now - prev);
            over1ms += now - prev > 1'000'000;
            over5ms += now - prev > 5'000'000;
            switches = nowSwitches;
            prev = radio::MonotonicNowNs();   // not the time the counting took
            if (prev > end) break;
            continue;
        }
        prev = now;
        if (now > end) break;
    }
    std::printf("%.0f s of reading the clock; gaps over 0.2 ms: %ld (over 1 ms: %ld, over 5 ms: %ld)\n", seconds,
                switched.count + stopped.count, over1ms, over5ms);
    std::printf("%-34s %6s %12s %12s\n", "gap", "count", "longest ms", "total ms");
    std::printf("%-34s %6ld %12.3f %12.3f\n", "this thread switched out", switched.count, switched.longestNs / 1e6,
                switched.totalNs / 1e6);
    std::printf("%-34s %6ld %12.3f %12.3f\n", "no switch: the processor stopped", stopped.count,
                stopped.longestNs / 1e6, stopped.totalNs / 1e6);
    return 0;
}
