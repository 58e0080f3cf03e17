#pragma once
// A QTimer that keeps an absolute schedule. Qt re-arms a repeating timer from
// the moment it fired, and on this platform a 1 ms timer fires some 900 times
// a second. Here a timerfd on CLOCK_MONOTONIC with the timer's interval as its
// period wakes the event loop (through a QSocketNotifier), so the average rate
// is the one asked whenever a tick takes less than its interval. Ticks missed
// while the program was busy are dropped, not made up one after another.
//
// It stays a QTimer in every other respect: start(), stop(), setInterval(),
// isActive(), interval() and timeout() behave as ever, and code that holds a
// QTimer* needs nothing new. Qt's own registration of the timer is taken back
// from the event dispatcher while the timerfd runs it. A single-shot timer,
// one of 0 ms, or one on a machine without timerfd stays Qt's.

#include <QPointer>
#include <QProperty>
#include <QTimer>
#include <cstdint>

class QSocketNotifier;

namespace mainwin {

class ScheduledTimer : public QTimer {
    Q_OBJECT
public:
    explicit ScheduledTimer(QObject* parent = nullptr);
    ~ScheduledTimer() override;

    // Off: the timer is Qt's plain timer (for comparisons).
    void SetAbsoluteSchedule(bool on);
    bool AbsoluteSchedule() const { return absolute_; }
    // Whether the timerfd is what runs the timer now.
    bool OnSchedule() const { return adoptedId_ != 0; }
    // Ticks dropped since the timer was made because the program came late.
    std::uint64_t DroppedTicks() const { return dropped_; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void Follow();
    void Arm();
    void Disarm();
    void Expired();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    int adoptedId_ = 0;   // Qt's id of the timer the timerfd now runs, or 0
    bool absolute_ = true;
    std::uint64_t dropped_ = 0;
    QPropertyNotifier activeWatch_;
    QPropertyNotifier intervalWatch_;
};

} // namespace mainwin
