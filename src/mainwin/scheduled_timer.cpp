#include "scheduled_timer.h"

#include "base/precise_sleep.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QVarLengthArray>
#include <algorithm>
#include <functional>
#include <glib.h>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace mainwin {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// The thread's GLib main context when Qt's event loop is GLib's (the usual
// case on Linux), else null.
GMainContext* GlibContextOfThisThread()
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) return nullptr;
    // Qt pushes its context as the thread's default.
    return g_main_context_ref_thread_default();
}

} // namespace

// Watches the timerfd for the schedule. Under GLib's event loop a source of
// its own calls the schedule straight from the loop, where a QSocketNotifier
// would add an event, the application's event filters and a signal to every
// wake. Under another event loop, the QSocketNotifier it is.
class TimerWatch {
public:
    TimerWatch(int fd, std::function<void()> wake) : wake_(std::move(wake))
    {
        if (GMainContext* context = GlibContextOfThisThread()) {
            static GSourceFuncs funcs = {nullptr, nullptr, &TimerWatch::Dispatch, nullptr, nullptr, nullptr};
            source_ = reinterpret_cast<Source*>(g_source_new(&funcs, sizeof(Source)));
            source_->watch = this;
            g_source_add_unix_fd(&source_->base, fd, G_IO_IN);
            // A tick may run a nested event loop (a message box): the source
            // must be able to fire inside its own dispatch, as Qt's own can.
            g_source_set_can_recurse(&source_->base, TRUE);
            g_source_set_priority(&source_->base, G_PRIORITY_DEFAULT);
            g_source_attach(&source_->base, context);
            g_main_context_unref(context);
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Wake(); });
    }
    ~TimerWatch()
    {
        if (source_) {
            source_->watch = nullptr;
            g_source_destroy(&source_->base);
            g_source_unref(&source_->base);
        }
        // The last timer may go in a tick, inside the notifier's own signal:
        // it stops watching at once and goes when the event loop is back.
        if (notifier_) {
            notifier_->setEnabled(false);
            notifier_.release()->deleteLater();
        }
    }
    TimerWatch(const TimerWatch&) = delete;
    TimerWatch& operator=(const TimerWatch&) = delete;

    bool UsesGlib() const { return source_ != nullptr; }

private:
    struct Source {
        GSource base;
        TimerWatch* watch;
    };

    static gboolean Dispatch(GSource* source, GSourceFunc, gpointer)
    {
        if (TimerWatch* watch = reinterpret_cast<Source*>(source)->watch) watch->Wake();
        return G_SOURCE_CONTINUE;
    }

    // The wake may end the last timer and with it this watch: the call runs
    // on a copy.
    void Wake() const
    {
        const std::function<void()> wake = wake_;
        wake();
    }

    std::function<void()> wake_;
    Source* source_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The thread's timerfd and the ticks due on it. Lives as long as a timer of
// the thread holds it.
class TimerSchedule : public std::enable_shared_from_this<TimerSchedule> {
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
        watch_ = std::make_unique<TimerWatch>(fd_, [this] { Wake(); });
    }
    ~TimerSchedule()
    {
        watch_.reset();
        if (fd_ >= 0) ::close(fd_);
    }
    TimerSchedule(const TimerSchedule&) = delete;
    TimerSchedule& operator=(const TimerSchedule&) = delete;

    bool Usable() const { return fd_ >= 0; }
    bool UsesGlib() const { return watch_ && watch_->UsesGlib(); }

    // Puts `timer` on the schedule afresh: first tick one period from now,
    // on a whole millisecond.
    bool Add(ScheduledTimer* timer, std::int64_t period)
    {
        Remove(timer);
        const std::int64_t due = radio::MonotonicNowNs() + period;
        entries_.push_back({timer, period, (due + kNsPerMs - 1) / kNsPerMs * kNsPerMs, ++lastId_});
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
        std::uint64_t id;   // never reused: a timer made in a tick may take a gone one's address
    };

    // Arms the timerfd for the earliest tick due, repeating at the shortest
    // period: while the timers tick in step (the usual case) a wake only
    // reads the alarm, and it is set again only when the schedule changes.
    bool Rearm()
    {
        std::int64_t earliest = kNever;
        std::int64_t shortest = kNever;
        for (const Entry& e : entries_) {
            earliest = std::min(earliest, e.next);
            shortest = std::min(shortest, e.period);
        }
        if (earliest == armedNext_ && shortest == armedPeriod_) return true;
        itimerspec alarm{};
        if (earliest != kNever) {
            alarm.it_value = radio::ToTimespec(std::max<std::int64_t>(earliest, 1));
            alarm.it_interval = radio::ToTimespec(shortest);
        }
        if (timerfd_settime(fd_, TFD_TIMER_ABSTIME, &alarm, nullptr) != 0) {
            armedNext_ = armedPeriod_ = kNever;
            return false;
        }
        armedNext_ = earliest;
        armedPeriod_ = shortest;
        return true;
    }

    void Wake()
    {
        // A tick may delete the thread's last timer, which held the schedule.
        const auto keep = shared_from_this();
        // Reading the alarm clears it; what it counted is worked out below.
        std::uint64_t expirations = 0;
        if (::read(fd_, &expirations, sizeof expirations) < 0) expirations = 0;
        const std::int64_t now = radio::MonotonicNowNs();
        if (armedNext_ != kNever && armedNext_ <= now)
            armedNext_ += ((now - armedNext_) / armedPeriod_ + 1) * armedPeriod_;
        QVarLengthArray<std::pair<ScheduledTimer*, std::uint64_t>, 8> due;   // no allocation per wake
        for (Entry& e : entries_) {
            if (e.next > now) continue;
            const std::int64_t missed = (now - e.next) / e.period;
            e.timer->dropped_ += static_cast<std::uint64_t>(missed);
            e.next += (missed + 1) * e.period;
            due.append({e.timer, e.id});
        }
        Rearm();
        // A tick may stop, restart or delete any timer, this one included:
        // each ticks only while its entry is still the one seen due.
        for (const auto& [timer, id] : due) {
            const bool still = std::any_of(entries_.begin(), entries_.end(), [id = id](const Entry& e) { return e.id == id; });
            if (still && timer->OnSchedule()) timer->Tick();
        }
    }

    int fd_ = -1;
    std::unique_ptr<TimerWatch> watch_;
    std::vector<Entry> entries_;
    std::uint64_t lastId_ = 0;
    std::int64_t armedNext_ = kNever;     // the alarm's next expiry, kNever when off
    std::int64_t armedPeriod_ = kNever;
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

bool ScheduledTimer::WatchedByGlib() const
{
    return schedule_ && schedule_->UsesGlib();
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
