#include "scheduled_timer.h"

#include "radio/precise_sleep.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QVarLengthArray>
#include <algorithm>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace mainwin {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

} // namespace

// The thread's timerfd and the ticks due on it. Lives as long as a timer of
// the thread holds it.
class TimerSchedule {
public:
    static std::shared_ptr<TimerSchedule> ForThisThread()
    {
        thread_local std::weak_ptr<TimerSchedule> current;
        auto schedule = current.lock();
        if (!schedule) {
            schedule = std::make_shared<TimerSchedule>();
            if (!schedule->Usable()) return nullptr;
            current = schedule;
        }
        return schedule;
    }

    TimerSchedule()
    {
        fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Wake(); });
    }
    ~TimerSchedule()
    {
        // The last timer may go in a tick, inside the notifier's own signal:
        // it stops watching at once and goes when the event loop is back.
        if (notifier_) {
            notifier_->setEnabled(false);
            notifier_.release()->deleteLater();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    TimerSchedule(const TimerSchedule&) = delete;
    TimerSchedule& operator=(const TimerSchedule&) = delete;

    bool Usable() const { return fd_ >= 0; }

    // Puts `timer` on the schedule afresh: first tick one period from now,
    // on a whole millisecond.
    bool Add(ScheduledTimer* timer, std::int64_t period)
    {
        Remove(timer);
        const std::int64_t due = radio::MonotonicNowNs() + period;
        entries_.push_back({timer, period, (due + kNsPerMs - 1) / kNsPerMs * kNsPerMs});
        return Rearm();
    }

    void Remove(ScheduledTimer* timer)
    {
        const auto gone = std::remove_if(entries_.begin(), entries_.end(), [timer](const Entry& e) { return e.timer == timer; });
        if (gone == entries_.end()) return;
        entries_.erase(gone, entries_.end());
        Rearm();
    }

private:
    struct Entry {
        ScheduledTimer* timer;
        std::int64_t period;
        std::int64_t next;
    };

    // Arms the timerfd for the earliest tick due; setting it also clears an
    // expiry not yet read, so a wake costs this one call.
    bool Rearm()
    {
        std::int64_t earliest = kNever;
        for (const Entry& e : entries_) earliest = std::min(earliest, e.next);
        itimerspec alarm{};
        if (earliest != kNever) alarm.it_value = radio::ToTimespec(std::max<std::int64_t>(earliest, 1));
        return timerfd_settime(fd_, TFD_TIMER_ABSTIME, &alarm, nullptr) == 0;
    }

    void Wake()
    {
        const std::int64_t now = radio::MonotonicNowNs();
        QVarLengthArray<QPointer<ScheduledTimer>, 8> due;   // no allocation per wake
        for (Entry& e : entries_) {
            if (e.next > now) continue;
            const std::int64_t missed = (now - e.next) / e.period;
            e.timer->dropped_ += static_cast<std::uint64_t>(missed);
            e.next += (missed + 1) * e.period;
            due.append(QPointer<ScheduledTimer>(e.timer));
        }
        Rearm();
        // A tick may stop, restart or delete any timer, this one included.
        for (const auto& timer : due) {
            if (timer && timer->OnSchedule()) timer->Tick();
        }
    }

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<Entry> entries_;
};

ScheduledTimer::ScheduledTimer(QObject* parent) : QTimer(parent), schedule_(TimerSchedule::ForThisThread())
{
    if (!schedule_) return;   // no timerfd: Qt's timer it is
    // start() tells the active property even when the timer was running
    // already (a restart); setInterval() re-registers the timer and tells
    // the interval property when it changed.
    activeWatch_ = bindableActive().addNotifier([this] { Follow(); });
    intervalWatch_ = bindableInterval().addNotifier([this] { Follow(); });
}

ScheduledTimer::~ScheduledTimer()
{
    Disarm();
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
    if (!schedule_) return;
    if (!isActive() || !absolute_ || isSingleShot() || interval() <= 0) {
        Disarm();
        return;
    }
    // Each notice follows a fresh registration with Qt (a start, a restart,
    // a new interval).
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
    onSchedule_ = true;
    if (!schedule_->Add(this, static_cast<std::int64_t>(interval()) * kNsPerMs)) {
        // Without the timerfd the timer goes back to Qt, once this start is done.
        Disarm();
        absolute_ = false;
        QMetaObject::invokeMethod(
            this, [this] { if (isActive()) start(); }, Qt::QueuedConnection);
    }
}

void ScheduledTimer::Disarm()
{
    if (!onSchedule_) return;
    onSchedule_ = false;
    schedule_->Remove(this);
}

void ScheduledTimer::Tick()
{
    QTimerEvent tick(timerId());
    QTimer::timerEvent(&tick);
}

void ScheduledTimer::timerEvent(QTimerEvent* event)
{
    // setInterval() with the interval it had re-registers the timer with Qt
    // without a notice: its first tick hands the timer back to the schedule,
    // which already ticks for it.
    if (event->timerId() == timerId()) {
        const bool wasOnSchedule = OnSchedule();
        Follow();
        if (wasOnSchedule && OnSchedule()) return;
    }
    QTimer::timerEvent(event);
}

} // namespace mainwin
