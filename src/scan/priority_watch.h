#pragma once
// The priority look: while a scan runs, every interval the receiver is
// tuned to the priority channel for a moment (one sent1), the carrier line
// is polled once after the settle time, and the scan either holds there
// while the carrier stays or is tuned back (one sent1) and goes on.

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QTimer;

namespace mainwin {
class Form1;
}

namespace scan {

struct ScanContext;

class PriorityWatch : public QObject {
    Q_OBJECT
public:
    PriorityWatch(mainwin::Form1& form, ScanContext& context);

    // Follows whether a scan runs: starts or stops the interval. At a start,
    // a priority channel that cannot be used is said once.
    void Sync(bool scanRunning);

    // Handlers of the two timers.
    void IntervalTick();
    void Settled();

    // A scan tick calls this first: true while a look is under way, and the
    // tick then leaves everything to the look.
    bool ScanTick();
    bool Active() const { return phase_ != Phase::Off; }
    bool HoldingOnPriority() const { return phase_ == Phase::Holding; }
    // Leaves a hold on the priority channel as if its carrier had ended:
    // back to where the scan was. `forThisScan`: no more looks until the
    // scan stops. False when not holding there.
    bool Skip(bool forThisScan);

    QTimer* Interval = nullptr;
    QTimer* Settle = nullptr;

private:
    enum class Phase { Off, Settling, Holding, Returning };

    // The slider position of the priority channel, or none (with the reason).
    std::optional<std::int32_t> ChannelPosition(QString* why) const;
    void GoBack();

    mainwin::Form1& form_;
    ScanContext& context_;
    Phase phase_ = Phase::Off;
    bool running_ = false;
    std::int32_t savedSlider_ = 0;
    double savedShown_ = 0;
    bool scanWasHolding_ = false;
    bool passedOver_ = false;   // skipped for the rest of this scan
    QStringList said_;   // reasons already told, once each
};

} // namespace scan
