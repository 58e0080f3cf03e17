// The toolkit's timer on the real event loop: a QTimer in every respect,
// run by an absolute schedule, a late tick never made up twice.
#include "mainwin/scheduled_timer.h"
#include "mainwin/toolkit.h"
#include "base/precise_sleep.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <memory>

namespace mainwin {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until `done` or a generous limit; returns `done`.
bool RunUntil(const std::function<bool()>& done)
{
    QDeadlineTimer limit(5000);
    while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Whether Qt's event dispatcher would fire the timer as well.
bool QtHolds(QTimer& timer)
{
    return !QAbstractEventDispatcher::instance()->registeredTimers(&timer).isEmpty();
}

struct Counted {
    Counted(int intervalMs, bool enabled)
        : timer(static_cast<ScheduledTimer*>(MakeTimer(nullptr, intervalMs, enabled)))
    {
        QObject::connect(timer.get(), &QTimer::timeout, [this] { ++ticks; });
    }
    std::unique_ptr<ScheduledTimer> timer;
    int ticks = 0;
};

TEST(ScheduledTimer, BehavesAsAQTimerWhileTheScheduleRunsIt)
{
    Counted c(1, false);
    ASSERT_NE(dynamic_cast<ScheduledTimer*>(c.timer.get()), nullptr);
    EXPECT_FALSE(c.timer->isActive());
    EXPECT_FALSE(c.timer->OnSchedule());

    c.timer->start();
    EXPECT_TRUE(c.timer->isActive());
    EXPECT_TRUE(c.timer->OnSchedule());
    EXPECT_FALSE(QtHolds(*c.timer));
    EXPECT_EQ(c.timer->interval(), 1);
    EXPECT_TRUE(RunUntil([&] { return c.ticks >= 20; }));

    // A restart, a new interval and the same interval again keep it on the schedule.
    c.timer->start();
    EXPECT_FALSE(QtHolds(*c.timer));
    c.timer->setInterval(2);
    EXPECT_FALSE(QtHolds(*c.timer));
    c.timer->start(2);
    EXPECT_FALSE(QtHolds(*c.timer));
    c.timer->setInterval(2);   // Qt re-registers without a notice; its first tick hands it back
    EXPECT_EQ(c.timer->interval(), 2);
    int before = c.ticks;
    EXPECT_TRUE(RunUntil([&] { return c.ticks >= before + 5; }));
    EXPECT_TRUE(c.timer->OnSchedule());
    EXPECT_FALSE(QtHolds(*c.timer));

    // Stopped, it stays quiet.
    c.timer->stop();
    EXPECT_FALSE(c.timer->isActive());
    EXPECT_FALSE(c.timer->OnSchedule());
    before = c.ticks;
    radio::SleepAtLeast(5ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ticks, before);

    // Qt's own timer when asked, and back.
    c.timer->start();
    c.timer->SetAbsoluteSchedule(false);
    EXPECT_TRUE(c.timer->isActive());
    EXPECT_FALSE(c.timer->OnSchedule());
    EXPECT_TRUE(QtHolds(*c.timer));
    before = c.ticks;
    EXPECT_TRUE(RunUntil([&] { return c.ticks >= before + 5; }));
    c.timer->SetAbsoluteSchedule(true);
    EXPECT_TRUE(c.timer->OnSchedule());
    before = c.ticks;
    EXPECT_TRUE(RunUntil([&] { return c.ticks >= before + 5; }));
}

TEST(ScheduledTimer, SingleShotAndZeroIntervalStayQtsOwn)
{
    Counted single(1, false);
    single.timer->setSingleShot(true);
    single.timer->start();
    EXPECT_FALSE(single.timer->OnSchedule());
    EXPECT_TRUE(RunUntil([&] { return single.ticks == 1 && !single.timer->isActive(); }));
    radio::SleepAtLeast(5ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(single.ticks, 1);

    Counted zero(0, true);
    EXPECT_FALSE(zero.timer->OnSchedule());
    EXPECT_TRUE(RunUntil([&] { return zero.ticks >= 3; }));
}

TEST(ScheduledTimer, ALateTickComesOnceAndTheMissedOnesAreDropped)
{
    Counted c(1, true);
    ASSERT_TRUE(RunUntil([&] { return c.ticks >= 1; }));
    const int before = c.ticks;
    const auto dropped = c.timer->DroppedTicks();
    radio::SleepAtLeast(30ms);   // the program busy for 30 intervals
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ticks, before + 1);
    EXPECT_GE(c.timer->DroppedTicks() - dropped, 28u);
}

TEST(ScheduledTimer, StoppedInItsOwnTickGivesNoFurtherTick)
{
    Counted c(1, true);
    QObject::connect(c.timer.get(), &QTimer::timeout, [&] {
        c.timer->stop();
        radio::SleepAtLeast(3ms);   // expirations pile up behind the stop
    });
    ASSERT_TRUE(RunUntil([&] { return c.ticks >= 1; }));
    radio::SleepAtLeast(3ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ticks, 1);
    EXPECT_FALSE(c.timer->isActive());
}

// Timers share the thread's schedule: one deleted in its own tick, with
// others still running or none left, takes nothing else with it.
TEST(ScheduledTimer, ATimerDeletedInItsTickLeavesTheOthersTicking)
{
    auto other = std::make_unique<Counted>(2, true);
    auto* doomed = MakeTimer(nullptr, 1, true);
    int doomedTicks = 0;
    QObject::connect(doomed, &QTimer::timeout, [&] {
        ++doomedTicks;
        delete doomed;
    });
    ASSERT_TRUE(RunUntil([&] { return doomedTicks == 1 && other->ticks >= 3; }));
    EXPECT_EQ(doomedTicks, 1);

    // The last timer of the thread going in its tick, then a new one.
    auto* last = MakeTimer(nullptr, 1, true);
    other.reset();
    bool gone = false;
    QObject::connect(last, &QTimer::timeout, [&] {
        gone = true;
        delete last;
    });
    ASSERT_TRUE(RunUntil([&] { return gone; }));
    Counted again(1, true);
    EXPECT_TRUE(again.timer->OnSchedule());
    EXPECT_TRUE(RunUntil([&] { return again.ticks >= 3; }));
}

// Two timers due on the same wake, the first deleting both (and with them
// the thread's schedule) in its tick: the second never ticks, nothing else
// is touched (the sanitizer build checks that), and a new timer runs.
TEST(ScheduledTimer, TheFirstOfTwoDueTimersDeletingBothInItsTick)
{
    auto* first = MakeTimer(nullptr, 1, false);
    auto* second = MakeTimer(nullptr, 1, false);
    int firstTicks = 0;
    int secondTicks = 0;
    QObject::connect(second, &QTimer::timeout, [&] { ++secondTicks; });
    QObject::connect(first, &QTimer::timeout, [&] {
        ++firstTicks;
        delete second;
        delete first;
    });
    first->start();
    second->start();
    radio::SleepAtLeast(3ms);   // both overdue: one wake finds them together
    ASSERT_TRUE(RunUntil([&] { return firstTicks > 0; }));
    EXPECT_EQ(firstTicks, 1);
    EXPECT_EQ(secondTicks, 0);
    Counted again(1, true);
    EXPECT_TRUE(RunUntil([&] { return again.ticks >= 3; }));
}

// A tick may run a nested event loop (a message box does): the schedule goes
// on ticking inside it, for the other timers and for the one that opened it.
TEST(ScheduledTimer, KeepsTickingInANestedEventLoop)
{
    Counted other(1, true);
    Counted opener(2, true);
    int othersInside = 0;
    int openerInside = 0;
    bool opened = false;
    QObject::connect(opener.timer.get(), &QTimer::timeout, [&] {
        if (opened) return;
        opened = true;
        const int otherBefore = other.ticks;
        const int openerBefore = opener.ticks;
        QEventLoop nested;
        QTimer::singleShot(5000, &nested, &QEventLoop::quit);
        QObject::connect(other.timer.get(), &QTimer::timeout, &nested, [&] {
            if (other.ticks - otherBefore >= 5 && opener.ticks - openerBefore >= 2) nested.quit();
        });
        nested.exec();
        othersInside = other.ticks - otherBefore;
        openerInside = opener.ticks - openerBefore;
    });
    ASSERT_TRUE(RunUntil([&] { return opened && othersInside > 0; }));
    EXPECT_GE(othersInside, 5);
    EXPECT_GE(openerInside, 2);
}

// The event loop the program runs on watches the schedule its own way: a
// GLib source under GLib's loop, a QSocketNotifier under Qt's own (these
// tests run under both).
TEST(ScheduledTimer, WatchedTheWayTheEventLoopTakes)
{
    Counted c(1, true);
    EXPECT_EQ(c.timer->WatchedByGlib(), qEnvironmentVariableIsEmpty("QT_NO_GLIB"));
    EXPECT_TRUE(RunUntil([&] { return c.ticks >= 5; }));
}

} // namespace
} // namespace mainwin
