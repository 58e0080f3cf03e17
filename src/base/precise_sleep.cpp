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

void WakeLateness::Observe(std::int64_t latenessNs)
{
    recent_[static_cast<std::size_t>(next_)] = std::max<std::int64_t>(latenessNs, 0);
    next_ = (next_ + 1) % kWindow;
    count_ = std::min(count_ + 1, kWindow);
    stale_ = true;
}

std::int64_t WakeLateness::MarginNs()
{
    // Worked out before a sleep rather than after a wake-up, where it would
    // lengthen the sleep that just ended.
    if (stale_) {
        std::array<std::int64_t, kWindow> sorted = recent_;
        // Nearest rank: with few observations, the latest of them.
        const int rank = (count_ * kPercentile + 99) / 100 - 1;
        std::nth_element(sorted.begin(), sorted.begin() + rank, sorted.begin() + count_);
        margin_ = std::clamp(sorted[static_cast<std::size_t>(rank)] + kExtraNs, kFloorNs, kCapNs);
        stale_ = false;
    }
    return margin_;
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
thread_local WakeLateness lateness;

void SetLeastSlack()
{
    if (slackSet) return;
    // 1 ns is the least the kernel takes (0 would mean "the default").
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    slackSet = true;
}

// Sleeps in the kernel until `wakeAt`, through signals; false if the kernel
// refused, and then the caller waits on the clock instead.
bool KernelSleepUntil(std::int64_t wakeAt)
{
    SetLeastSlack();
    const timespec until = ToTimespec(wakeAt);
    int rc;
    while ((rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr)) == EINTR) {
    }
    return rc == 0;
}

void WaitOnClockUntil(std::int64_t deadline, std::int64_t now)
{
    while (now < deadline) {
        if (deadline - now > kYieldAboveNs) sched_yield();
        else Relax();
        now = MonotonicNowNs();
    }
}

std::int64_t DurationNs(std::chrono::nanoseconds duration)
{
    return std::max<std::int64_t>(duration.count(), 0);
}

} // namespace

void SleepAtLeast(std::chrono::nanoseconds duration)
{
    const std::int64_t start = MonotonicNowNs();
    const std::int64_t length = DurationNs(duration);
    const std::int64_t deadline = start + length;
    std::int64_t onClock = lateness.MarginNs();
    if (length >= kAlwaysSleptFromNs) onClock = std::min(onClock, length - length / 4);
    const std::int64_t wakeAt = deadline - onClock;
    std::int64_t now = MonotonicNowNs();
    if (wakeAt > now && KernelSleepUntil(wakeAt)) {
        now = MonotonicNowNs();
        lateness.Observe(now - wakeAt);
    }
    WaitOnClockUntil(deadline, now);
}

std::int64_t WakeMarginNs()
{
    return lateness.MarginNs();
}

void SleepAtLeastSpinning(std::chrono::nanoseconds duration)
{
    const std::int64_t start = MonotonicNowNs();
    const std::int64_t deadline = start + DurationNs(duration);
    const std::int64_t wakeAt = deadline - kWaitOnClockNs;
    std::int64_t now = start;
    if (wakeAt > now && KernelSleepUntil(wakeAt)) now = MonotonicNowNs();
    WaitOnClockUntil(deadline, now);
}

} // namespace radio
