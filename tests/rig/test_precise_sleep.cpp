// The sleep of a load: never shorter than asked, even when a signal comes;
// and the margin it waits out on the clock follows the wake-ups seen without
// being held up by a rare late one.
#include "rig/inpout.h"
#include "base/precise_sleep.h"

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <initializer_list>
#include <sys/time.h>

namespace radio {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using SleepFn = void (*)(std::chrono::nanoseconds);

struct Way {
    const char* name;
    SleepFn sleep;
};
const Way kWays[] = {{"SleepAtLeast", SleepAtLeast}, {"SleepAtLeastSpinning", SleepAtLeastSpinning}};

TEST(PreciseSleep, NeverEndsBeforeItsDuration)
{
    // Lower bounds only: how much later it ends is for the benchmarks. The
    // lengths straddle the margin, the always-slept quarter and the former
    // 20 ms on the clock.
    for (const Way& way : kWays) {
        for (std::chrono::nanoseconds d :
             {0ns, 1ns, std::chrono::nanoseconds(20us), std::chrono::nanoseconds(100us),
              std::chrono::nanoseconds(kAlwaysSleptFromNs), std::chrono::nanoseconds(1ms),
              std::chrono::nanoseconds(3ms), std::chrono::nanoseconds(kWaitOnClockNs) + 5ms}) {
            SCOPED_TRACE(testing::Message() << way.name << ' ' << d.count() << " ns");
            for (int i = 0; i < 5; ++i) {
                const auto start = Clock::now();
                way.sleep(d);
                EXPECT_GE(Clock::now() - start, d);
            }
        }
    }
    for (int ms : {1, 2}) {
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            SystemSleep(ms);
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(ms));
        }
    }
}

TEST(PreciseSleep, ASignalDoesNotShortenIt)
{
    // A handler without SA_RESTART interrupts the kernel's sleep; the sleep
    // goes on toward the same deadline. 30 ms: most of it is slept either way.
    struct sigaction quiet{};
    quiet.sa_handler = [](int) {};
    struct sigaction old{};
    ASSERT_EQ(sigaction(SIGALRM, &quiet, &old), 0);
    itimerval alarm{};
    alarm.it_value.tv_usec = 2'000;
    alarm.it_interval.tv_usec = 2'000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &alarm, nullptr), 0);
    const auto length = std::chrono::nanoseconds(kWaitOnClockNs) + 10ms;
    std::chrono::nanoseconds slept[std::size(kWays)];
    for (std::size_t i = 0; i < std::size(kWays); ++i) {
        const auto start = Clock::now();
        kWays[i].sleep(length);
        slept[i] = Clock::now() - start;
    }
    alarm = {};
    setitimer(ITIMER_REAL, &alarm, nullptr);
    sigaction(SIGALRM, &old, nullptr);
    for (std::size_t i = 0; i < std::size(kWays); ++i) EXPECT_GE(slept[i], length) << kWays[i].name;
}

void ObserveTimes(WakeLateness& w, std::int64_t ns, int times)
{
    for (int i = 0; i < times; ++i) w.Observe(ns);
}

TEST(WakeLateness, MarginIsAHighPercentileOfTheWakeUpsSeenPlusALittle)
{
    struct Case {
        const char* what;
        std::int64_t lateNs;
        std::int64_t marginNs;
    };
    const Case cases[] = {
        {"ordinary wake-ups", 60'000, 60'000 + WakeLateness::kExtraNs},
        {"early or on time: the floor", -5'000, WakeLateness::kFloorNs},
        {"a few microseconds: the floor", 3'000, WakeLateness::kFloorNs},
        {"every one 10 ms late: the cap", 10'000'000, WakeLateness::kCapNs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WakeLateness w;
        ObserveTimes(w, c.lateNs, WakeLateness::kWindow);
        EXPECT_EQ(w.MarginNs(), c.marginNs);
    }

    // The percentile, not the mean: one wake-up in ten at 0.2 ms sets it.
    WakeLateness w;
    for (int i = 0; i < WakeLateness::kWindow; ++i) w.Observe(i % 10 == 0 ? 200'000 : 50'000);
    EXPECT_EQ(w.MarginNs(), 200'000 + WakeLateness::kExtraNs);
}

TEST(WakeLateness, BeforeEnoughWakeUpsTheMarginCoversEveryOneSeen)
{
    WakeLateness w;
    EXPECT_EQ(w.MarginNs(), WakeLateness::kFirstNs);
    w.Observe(50'000);
    w.Observe(400'000);
    w.Observe(60'000);
    EXPECT_EQ(w.MarginNs(), 400'000 + WakeLateness::kExtraNs);
}

TEST(WakeLateness, ARareLateWakeUpDoesNotRaiseTheMargin)
{
    // Two wake-ups milliseconds late in a full window, however recent.
    WakeLateness w;
    ObserveTimes(w, 70'000, WakeLateness::kWindow);
    w.Observe(17'000'000);
    EXPECT_EQ(w.MarginNs(), 70'000 + WakeLateness::kExtraNs);
    ObserveTimes(w, 70'000, 30);
    w.Observe(4'000'000);
    EXPECT_EQ(w.MarginNs(), 70'000 + WakeLateness::kExtraNs);
}

TEST(WakeLateness, ABurstOfLateWakeUpsRaisesTheMarginOnlyUntilNewerOnesPushItOut)
{
    WakeLateness w;
    ObserveTimes(w, 70'000, WakeLateness::kWindow);
    ObserveTimes(w, 1'500'000, 10);
    EXPECT_EQ(w.MarginNs(), 1'500'000 + WakeLateness::kExtraNs);
    // As ordinary wake-ups come back, the margin falls once no more of the
    // late ones are left in the window than the percentile leaves out.
    ObserveTimes(w, 70'000, WakeLateness::kWindow - 10);
    EXPECT_EQ(w.MarginNs(), 1'500'000 + WakeLateness::kExtraNs);
    ObserveTimes(w, 70'000, 8);
    EXPECT_EQ(w.MarginNs(), 70'000 + WakeLateness::kExtraNs);
}

} // namespace
} // namespace radio
