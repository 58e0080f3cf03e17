/*
 * Supplies the default OneShotTimer: a single-shot, precise QTimer whose timeout calls the
 * callback stored by the latest Start, so starting again replaces both the delay and the callback.
 */
#include "transmit_limit.h"

#include <QTimer>

namespace radio {

namespace {

class QtOneShot : public OneShotTimer {
public:
    QtOneShot()
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (fired_) fired_();
        });
    }
    void Start(std::chrono::milliseconds after, std::function<void()> fired) override
    {
        fired_ = std::move(fired);
        timer_.start(after);
    }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> fired_;
};

} // namespace

std::unique_ptr<OneShotTimer> MakeOneShotTimer()
{
    return std::make_unique<QtOneShot>();
}

} // namespace radio
