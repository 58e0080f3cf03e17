// The sleep of a load: never shorter than asked, and its wake-up estimate.
#include "radio/inpout.h"
#include "radio/precise_sleep.h"

#include <gtest/gtest.h>
#include <chrono>

namespace radio {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(PreciseSleep, NeverEndsBeforeItsDuration)
{
    // Lower bounds only: how much later it ends is for the benchmarks.
    for (std::chrono::nanoseconds d : {0ns, 1ns, std::chrono::nanoseconds(20us), std::chrono::nanoseconds(1ms),
                                       std::chrono::nanoseconds(3ms)}) {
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

TEST(PreciseSleep, WakeDelayEstimateFallsFastRisesSlowlyAndIgnoresOutliers)
{
    struct Case { std::int64_t estimate, sample, expected; };
    const Case cases[] = {
        {50'000, 50'000, 50'000},
        {50'000, 10'000, 40'000},          // a quarter of the way down
        {50'000, 66'000, 51'000},          // a sixteenth of the way up
        {50'000, -5'000, 37'500},          // woke early: counts as no delay
        {50'000, 30'000'000, 59'375},      // a preempted wake-up counts as the cap
        {kMaxEarlyNs, kMaxEarlyNs * 10, kMaxEarlyNs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(NextWakeDelayEstimate(c.estimate, c.sample), c.expected);
    }
}

} // namespace
} // namespace radio
