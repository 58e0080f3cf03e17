#include "precise_sleep.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sys/prctl.h>

namespace radio {

std::int64_t MonotonicNowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

timespec ToTimespec(std::int64_t ns)
{
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

namespace {

// Waited out on the clock beyond the wake-up estimate, for its jitter.
constexpr std::int64_t kMarginNs = 5'000;

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Per thread: the slack is a thread's setting, and so is its wake-up delay.
thread_local bool slackSet = false;
thread_local std::int64_t wakeDelayNs = 50'000;

} // namespace

std::int64_t NextWakeDelayEstimate(std::int64_t estimateNs, std::int64_t sampleNs)
{
    const std::int64_t sample = std::clamp<std::int64_t>(sampleNs, 0, kMaxEarlyNs);
    if (sample < estimateNs) return estimateNs - (estimateNs - sample) / 4;
    return estimateNs + (sample - estimateNs) / 16;
}

void SleepAtLeast(std::chrono::nanoseconds duration)
{
    if (!slackSet) {
        // 1 ns is the least the kernel takes (0 would mean "the default").
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        slackSet = true;
    }
    const std::int64_t start = MonotonicNowNs();
    const std::int64_t deadline = start + std::max<std::int64_t>(duration.count(), 0);
    const std::int64_t wakeAt = deadline - std::min(wakeDelayNs + kMarginNs, kMaxEarlyNs);
    std::int64_t now = start;
    if (wakeAt > now) {
        const timespec until = ToTimespec(wakeAt);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        now = MonotonicNowNs();
        wakeDelayNs = NextWakeDelayEstimate(wakeDelayNs, now - wakeAt);
    }
    while (now < deadline) {
        Relax();
        now = MonotonicNowNs();
    }
}

} // namespace radio
