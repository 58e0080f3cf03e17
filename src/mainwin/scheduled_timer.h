#pragma once
// A QTimer that keeps an absolute schedule. Qt re-arms a repeating timer from
// the moment it fired, and on this platform a 1 ms timer fires some 900 times
// a second. Here each tick is due at a fixed point of CLOCK_MONOTONIC (the
// first one interval after the start, on a whole millisecond; then every
// interval), so the average rate is the one asked whenever a tick takes less
// than its interval. Ticks missed while the program was busy are dropped, not
// made up one after another.
//
// All such timers of a thread share one timerfd, armed for the earliest tick
// due, which the event loop watches: timers of 1 ms and of its multiples wake
// it once between them.
//
// It stays a QTimer in every other respect: start(), stop(), setInterval(),
// isActive(), interval() and timeout() behave as ever, and code that holds a
// QTimer* needs nothing new. Qt's own registration of the timer is taken back
// from the event dispatcher while the schedule runs it. A single-shot timer,
// one of 0 ms, or one on a machine without timerfd stays Qt's.

#include <QProperty>
#include <QTimer>
#include <cstdint>
#include <memory>

namespace mainwin {

class TimerSchedule;

class ScheduledTimer : public QTimer {
    Q_OBJECT
public:
    explicit ScheduledTimer(QObject* parent = nullptr);
    ~ScheduledTimer() override;

    // Off: the timer is Qt's plain timer (for comparisons).
    void SetAbsoluteSchedule(bool on);
    bool AbsoluteSchedule() const { return absolute_; }
    // Whether the schedule is what runs the timer now.
    bool OnSchedule() const { return onSchedule_; }
    // Ticks dropped since the timer was made because the program came late.
    std::uint64_t DroppedTicks() const { return dropped_; }
    // Whether the schedule is watched by a GLib source of its own (under
    // GLib's event loop) rather than a QSocketNotifier.
    bool WatchedByGlib() const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend class TimerSchedule;
    void Follow();
    void Arm();
    void Disarm();
    void Tick();

    std::shared_ptr<TimerSchedule> schedule_;
    bool onSchedule_ = false;
    bool absolute_ = true;
    std::uint64_t dropped_ = 0;
    QPropertyNotifier activeWatch_;
    QPropertyNotifier intervalWatch_;
};

} // namespace mainwin
