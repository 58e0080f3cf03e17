#include "precise_sleep.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sched.h>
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

// Below this much left, the wait no longer gives the processor away: a thread
// that took it would keep it past the deadline.
constexpr std::int64_t kYieldAboveNs = 100'000;

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The slack is a thread's setting.
thread_local bool slackSet = false;

} // namespace

void SleepAtLeast(std::chrono::nanoseconds duration)
{
    const std::int64_t start = MonotonicNowNs();
    const std::int64_t deadline = start + std::max<std::int64_t>(duration.count(), 0);
    const std::int64_t wakeAt = deadline - kWaitOnClockNs;
    std::int64_t now = start;
    if (wakeAt > now) {
        if (!slackSet) {
            // 1 ns is the least the kernel takes (0 would mean "the default").
            prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
            slackSet = true;
        }
        const timespec until = ToTimespec(wakeAt);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        now = MonotonicNowNs();
    }
    while (now < deadline) {
        if (deadline - now > kYieldAboveNs) sched_yield();
        else Relax();
        now = MonotonicNowNs();
    }
}

} // namespace radio
