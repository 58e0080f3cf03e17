#include "priority_watch.h"

#include "scan_context.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "base/leading_number.h"
#include "rig/tuning.h"

#include <QLabel>
#include <QSlider>
#include <QTimer>

namespace scan {

PriorityWatch::PriorityWatch(mainwin::Form1& form, ScanContext& context)
    : QObject(&form), form_(form), context_(context)
{
    Interval = mainwin::MakeTimer(this, 2000, false);
    Interval->setObjectName(QStringLiteral("PriorityInterval"));
    Settle = mainwin::MakeTimer(this, 50, false);
    Settle->setObjectName(QStringLiteral("PrioritySettle"));
    Settle->setSingleShot(true);
    connect(Interval, &QTimer::timeout, this, &PriorityWatch::IntervalTick);
    connect(Settle, &QTimer::timeout, this, &PriorityWatch::Settled);
}

std::optional<std::int32_t> PriorityWatch::ChannelPosition(QString* why) const
{
    const int k = context_.options.priorityChannel;
    const auto& s = form_.State();
    const std::int32_t rx = s.ChanRx[static_cast<std::size_t>(k - 1)];
    if (rx == 0) {
        *why = QStringLiteral("Приоритетный канал %1 пуст: приоритетный просмотр не ведётся.").arg(k);
        return std::nullopt;
    }
    if (rx < s.LowerBound || rx > s.UpperBound) {
        *why = QStringLiteral("Приоритетный канал %1 (%2 kHz) не входит в заданный диапазон: приоритетный просмотр "
                              "не ведётся.")
                   .arg(k)
                   .arg(rx);
        return std::nullopt;
    }
    return radio::ClampPosition(radio::PositionOf(s, rx), form_.Radio().Maximum());
}

void PriorityWatch::Sync(bool scanRunning)
{
    if (scanRunning == running_) return;
    running_ = scanRunning;
    passedOver_ = false;
    phase_ = Phase::Off;
    Settle->stop();
    if (!scanRunning || context_.options.priorityChannel == 0) {
        Interval->stop();
        return;
    }
    Interval->setInterval(context_.options.priorityIntervalMs);
    Settle->setInterval(context_.options.prioritySettleMs);
    Interval->start();
    QString why;
    if (!ChannelPosition(&why) && !said_.contains(why)) {
        said_ << why;
        form_.Kit().Error(&form_, why);
    }
}

void PriorityWatch::IntervalTick()
{
    if (!running_ || passedOver_ || phase_ != Phase::Off || form_.Transmitting()) return;
    QString why;
    const auto position = ChannelPosition(&why);
    if (!position) return;
    savedSlider_ = form_.Radio().Position();
    savedShown_ = form_.Radio().ShownKhz();
    scanWasHolding_ = context_.Held();
    phase_ = Phase::Settling;
    form_.sent1(*position);
    if (context_.options.prioritySettleMs <= 0) Settled();
    else Settle->start();
}

void PriorityWatch::Settled()
{
    if (phase_ == Phase::Returning) {
        // The line after the way back: a carrier the scan held on before the
        // look holds it again.
        phase_ = Phase::Off;
        form_.Timer6_Timer();
        return;
    }
    if (phase_ != Phase::Settling) return;
    form_.Timer6_Timer();   // the one poll of the line
    if (!form_.State().Busy) {
        GoBack();
        return;
    }
    phase_ = Phase::Holding;
    context_.MarkHeld();
    // Shown as a recall shows a channel.
    const int k = context_.options.priorityChannel;
    form_.CoMMent();
    form_.Radio().SetComment(form_.State().ChanComment[static_cast<std::size_t>(k - 1)]);
    form_.Radio().SetChannelShown(QStringLiteral("  ") + QString::number(k));
}

void PriorityWatch::GoBack()
{
    const auto& s = form_.State();
    form_.sent1(radio::ClampPosition(radio::PositionOf(s, savedShown_), form_.Radio().Maximum()));
    // The from-to scan keeps its slider one ahead of the display.
    form_.Radio().SetPosition(savedSlider_);
    if (scanWasHolding_ && context_.options.prioritySettleMs > 0) {
        phase_ = Phase::Returning;
        Settle->start();
        return;
    }
    phase_ = Phase::Off;
    if (scanWasHolding_) form_.Timer6_Timer();
}

bool PriorityWatch::Skip(bool forThisScan)
{
    if (phase_ != Phase::Holding) return false;
    if (forThisScan) passedOver_ = true;
    // The scan goes on at once, without the resume delay; a carrier it held
    // on before the look holds it again.
    if (!scanWasHolding_) context_.ResetHold();
    GoBack();
    // The line where the scan stands again, so its next tick does not take
    // the priority channel's carrier for one there (a scan that held before
    // the look has GoBack look itself).
    if (!scanWasHolding_) form_.Timer6_Timer();
    return true;
}

bool PriorityWatch::ScanTick()
{
    if (phase_ == Phase::Off) return false;
    if (phase_ == Phase::Holding && !context_.Hold(form_.State().Busy)) GoBack();
    return true;
}

} // namespace scan
