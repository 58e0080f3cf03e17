#pragma once
// A sleep that lasts at least what is asked and ends as close after it as the
// machine allows, at a small part of a core.
//
// The kernel alone is not close enough for the bits of a load: with the timer
// slack at its minimum a sleeping thread here wakes 40-100 us late, a few
// wake-ups in a hundred 0.1-0.3 ms late, and about one in a thousand 1-10 ms
// late (a virtual machine's processor not run in time, a deep power-saving
// state). Waiting the end of every sleep out on the clock is a little more
// exact but keeps a core busy for the whole load. So a sleep sleeps in the
// kernel toward an absolute deadline until a margin before its end and waits
// only that margin out on the clock. The margin follows the wake-ups this
// thread has seen (`WakeLateness`): a high percentile of the last ones plus a
// little, never under a floor nor over a cap. A wake-up later than the margin
// makes that one sleep late; a rare one leaves the percentile where it was,
// and a burst of them raises the margin only until newer wake-ups push them
// out of the window. Pauses of the whole processor stretch any sleep, busy or
// not (bench/clock_gaps).

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace radio {

// CLOCK_MONOTONIC in nanoseconds, and back to the timespec the system calls take.
std::int64_t MonotonicNowNs();
timespec ToTimespec(std::int64_t ns);

// How late the kernel's wake-ups come, from the last `kWindow` of them, and so
// how much of a sleep's end to wait out on the clock. One per thread.
class WakeLateness {
public:
    static constexpr int kWindow = 128;
    // The margin covers this percentile of the wake-ups in the window: the
    // latest six of 128 do not count. A higher one buys little here, where
    // the tail of the wake-ups is the machine's own pauses, and costs CPU:
    // about 16 % of a core instead of 11 % during loads at 1 ms delays.
    static constexpr int kPercentile = 95;
    // Added to the percentile: what the next wake-ups may have above it.
    static constexpr std::int64_t kExtraNs = 20'000;
    static constexpr std::int64_t kFloorNs = 40'000;
    static constexpr std::int64_t kCapNs = 3'000'000;
    // Before any wake-up was seen: about the 99th percentile of a quiet machine.
    static constexpr std::int64_t kFirstNs = 250'000;

    // A wake-up `latenessNs` after the time asked (negative counts as 0).
    void Observe(std::int64_t latenessNs);
    // What to wait out on the clock at the end of the next sleep.
    std::int64_t MarginNs();
    int Count() const { return count_; }

private:
    std::array<std::int64_t, kWindow> recent_{};
    int count_ = 0;   // observations in `recent_`, at most kWindow
    int next_ = 0;    // where the next one goes
    std::int64_t margin_ = kFirstNs;
    bool stale_ = false;
};

// Sleeps at least `duration` from the call: in the kernel toward an absolute
// deadline on CLOCK_MONOTONIC (so a signal neither shortens nor lengthens it)
// until the calling thread's margin before it, then on the clock. At least a
// quarter of a sleep of `kAlwaysSleptFromNs` or more is slept in the kernel
// even when the margin is longer, so each such sleep teaches the margin
// something and a burst of late wake-ups cannot leave every later sleep
// waited out on the clock.
void SleepAtLeast(std::chrono::nanoseconds duration);
inline constexpr std::int64_t kAlwaysSleptFromNs = 400'000;

// The calling thread's margin for its next sleep.
std::int64_t WakeMarginNs();

// The former way, for comparison (bench/load_duration): the last
// `kWaitOnClockNs` of every sleep waited out on the clock. On a quiet machine
// its sleeps run late a little less often (a running processor is stopped
// less often than a sleeping thread is woken late), but it keeps a core busy
// through a whole load, and on a busy one it waits behind whoever takes the
// processor it yields.
inline constexpr std::int64_t kWaitOnClockNs = 20'000'000;
void SleepAtLeastSpinning(std::chrono::nanoseconds duration);

} // namespace radio
