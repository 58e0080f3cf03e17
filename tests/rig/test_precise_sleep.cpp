// The sleep of a load: never shorter than asked, even when a signal comes.
#include "rig/inpout.h"
#include "base/precise_sleep.h"

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <sys/time.h>

namespace radio {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(PreciseSleep, NeverEndsBeforeItsDuration)
{
    // Lower bounds only: how much later it ends is for the benchmarks.
    for (std::chrono::nanoseconds d : {0ns, 1ns, std::chrono::nanoseconds(20us), std::chrono::nanoseconds(1ms),
                                       std::chrono::nanoseconds(3ms),
                                       std::chrono::nanoseconds(kWaitOnClockNs) + 5ms}) {
        SCOPED_TRACE(d.count());
        for (int i = 0; i < 5; ++i) {
            const auto start = Clock::now();
            SleepAtLeast(d);
            EXPECT_GE(Clock::now() - start, d);
        }
    }
    for (int ms : {1, 2}) {
        const auto start = Clock::now();
        SystemSleep(ms);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(ms));
    }
}

TEST(PreciseSleep, ASignalDoesNotShortenIt)
{
    // A handler without SA_RESTART interrupts the kernel's sleep; the sleep
    // goes on toward the same deadline. 30 ms: the first part is slept.
    struct sigaction quiet{};
    quiet.sa_handler = [](int) {};
    struct sigaction old{};
    ASSERT_EQ(sigaction(SIGALRM, &quiet, &old), 0);
    itimerval alarm{};
    alarm.it_value.tv_usec = 2'000;
    alarm.it_interval.tv_usec = 2'000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &alarm, nullptr), 0);
    const auto start = Clock::now();
    SleepAtLeast(std::chrono::nanoseconds(kWaitOnClockNs) + 10ms);
    const auto slept = Clock::now() - start;
    alarm = {};
    setitimer(ITIMER_REAL, &alarm, nullptr);
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_GE(slept, std::chrono::nanoseconds(kWaitOnClockNs) + 10ms);
}

} // namespace
} // namespace radio
