#pragma once
// A sleep that lasts at least what is asked and ends as close after it as the
// machine allows. Sleeping in the kernel is not close enough for the bits of
// a load: a sleeping thread wakes 50-80 us late on a quiet machine, and on a
// virtual machine or a processor in a deep power-saving state one wake-up in a
// few hundred comes back milliseconds late (up to 17 ms seen here), which
// stretches a whole load. So the last stretch of every sleep, up to
// `kWaitOnClockNs`, is waited out on the clock, giving the processor to any
// other thread that wants it until the last microseconds; only the time
// before that is slept, toward an absolute deadline, with the thread's timer
// slack at its minimum.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace radio {

// CLOCK_MONOTONIC in nanoseconds, and back to the timespec the system calls take.
std::int64_t MonotonicNowNs();
timespec ToTimespec(std::int64_t ns);

// The end of a sleep that is waited out on the clock rather than slept: more
// than the longest late wake-up seen.
inline constexpr std::int64_t kWaitOnClockNs = 20'000'000;

// Sleeps at least `duration` from the call (absolute deadline on
// CLOCK_MONOTONIC, so a signal neither shortens nor lengthens it).
void SleepAtLeast(std::chrono::nanoseconds duration);

} // namespace radio
