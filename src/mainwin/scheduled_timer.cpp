#include "scheduled_timer.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace mainwin {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

timespec ToTimespec(std::int64_t ns)
{
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

} // namespace

ScheduledTimer::ScheduledTimer(QObject* parent) : QTimer(parent)
{
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) return;   // Qt's timer it is
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ScheduledTimer::Expired);
    // start() tells the active property even when the timer was running
    // already (a restart); setInterval() re-registers the timer and tells
    // the interval property when it changed.
    activeWatch_ = bindableActive().addNotifier([this] { Follow(); });
    intervalWatch_ = bindableInterval().addNotifier([this] { Follow(); });
}

ScheduledTimer::~ScheduledTimer()
{
    if (fd_ >= 0) {
        delete notifier_;
        ::close(fd_);
    }
}

void ScheduledTimer::SetAbsoluteSchedule(bool on)
{
    if (absolute_ == on) return;
    absolute_ = on;
    // A restart hands a running timer to its new owner.
    if (isActive()) {
        Disarm();
        start();
    }
}

void ScheduledTimer::Follow()
{
    if (fd_ < 0) return;
    if (!isActive() || !absolute_ || isSingleShot() || interval() <= 0) {
        Disarm();
        return;
    }
    // Each notice follows a fresh registration with Qt (a start, a restart,
    // a new interval); ids are reused, so the id alone cannot tell.
    Arm();
}

void ScheduledTimer::Arm()
{
    // Qt's registration would fire too: the dispatcher forgets it, while
    // QObject still holds the id, so a later stop() or restart stays quiet.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        for (const auto& info : dispatcher->registeredTimers(this))
            if (info.timerId == timerId()) dispatcher->unregisterTimer(timerId());
    }
    adoptedId_ = timerId();

    // The first tick on a whole millisecond after one interval, so that the
    // program's timers of 1 ms and their multiples wake the loop together.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t period = static_cast<std::int64_t>(interval()) * kNsPerMs;
    const std::int64_t due = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec + period;
    const std::int64_t first = (due + kNsPerMs - 1) / kNsPerMs * kNsPerMs;
    itimerspec spec{};
    spec.it_value = ToTimespec(first);
    spec.it_interval = ToTimespec(period);
    if (timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
        // Without the timerfd the timer goes back to Qt, once this start is done.
        adoptedId_ = 0;
        absolute_ = false;
        QMetaObject::invokeMethod(
            this, [this] { if (isActive()) start(); }, Qt::QueuedConnection);
    }
}

void ScheduledTimer::Disarm()
{
    if (fd_ < 0 || adoptedId_ == 0) return;
    // Also clears expirations not yet read.
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
    adoptedId_ = 0;
}

void ScheduledTimer::Expired()
{
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) return;
    if (!OnSchedule() || timerId() != adoptedId_ || expirations == 0) return;
    dropped_ += expirations - 1;
    QTimerEvent tick(adoptedId_);
    QTimer::timerEvent(&tick);
}

void ScheduledTimer::timerEvent(QTimerEvent* event)
{
    // setInterval() with the interval it had re-registers the timer with Qt
    // without a notice: its first tick hands the timer back to the timerfd,
    // which already ticks for it.
    if (event->timerId() == timerId()) {
        const bool wasOnSchedule = OnSchedule();
        Follow();
        if (wasOnSchedule && OnSchedule()) return;
    }
    QTimer::timerEvent(event);
}

} // namespace mainwin
