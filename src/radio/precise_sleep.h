#pragma once
// A sleep that lasts at least what is asked and ends as close after it as the
// machine allows. A plain sleep wakes some 50-80 us late (timer slack plus the
// scheduler's wake-up), which 64 sleeps of a load turn into milliseconds. So
// the thread's timer slack is set to the minimum, the sleep aims a little
// before its deadline by the wake-up delay seen lately, and the last few
// microseconds are waited out on the clock.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace radio {

// CLOCK_MONOTONIC in nanoseconds, and back to the timespec the system calls take.
std::int64_t MonotonicNowNs();
timespec ToTimespec(std::int64_t ns);

// Sleeps at least `duration` from the call (absolute deadline on
// CLOCK_MONOTONIC, so a signal neither shortens nor lengthens it).
void SleepAtLeast(std::chrono::nanoseconds duration);

// The wake-up delay to aim ahead by, after a sleep that woke `sampleNs` after
// the time it asked for. Falls quickly to a shorter delay and rises slowly, so
// one wake-up delayed by a busy machine does not turn the next sleeps into
// long waits on the clock; a sample beyond `kMaxEarlyNs` counts as that.
inline constexpr std::int64_t kMaxEarlyNs = 200'000;
std::int64_t NextWakeDelayEstimate(std::int64_t estimateNs, std::int64_t sampleNs);

} // namespace radio
