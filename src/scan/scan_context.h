#pragma once
// What the three scans share beyond the window: the stored extras (lockouts,
// priority channel, resume delay), a clock, and the hold after a carrier.

#include "store/scan_options.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <set>

namespace scan {

inline const QString kAllLockedOut =
    QStringLiteral("Все частоты сканирования исключены (Lockout): сканировать нечего. Сканирование остановлено.");
inline const QString kAllPassedOver =
    QStringLiteral("Все частоты сканирования исключены или пропущены до конца сканирования: сканировать нечего. "
                   "Сканирование остановлено.");

struct ScanContext {
    radio::ScanOptions options;
    std::function<qint64()> nowMs;                     // a steady clock
    std::function<void(const QString&)> stopWithMessage;   // stops the running scan and says why
    // What a click on the scan button (Command2) and on the channel-scan
    // button (Command4) does now: their captions offer "Stop" while these
    // are set. Kept here, where the scans set them; the captions follow.
    bool scanButtonStops = false;
    bool channelButtonStops = false;

    // Whether a tick holds: while Busy, and after a held carrier dropped for
    // the resume delay (holding on if it comes back meanwhile). Without a
    // delay this is Busy itself.
    bool Hold(bool busy);
    // A fresh start: no carrier held.
    void ResetHold()
    {
        held_ = false;
        droppedAt_ = -1;
    }
    bool Held() const { return held_; }
    void MarkHeld() { held_ = true; droppedAt_ = -1; }

    // Skips. A hold (or a carrier the next tick would hold on: `busyHere`)
    // is left as if its carrier had ended, at once, without the resume
    // delay; false when there is none. With `forThisScan` the channel, or
    // without one (0) the frequency, it held on is passed over until the
    // scan stops. Never stored.
    bool Skip(bool busyHere, bool forThisScan, std::int32_t kHz, int channel = 0);
    // A fresh scan, or a stopped one: nothing passed over.
    void ForgetSkips()
    {
        passedOverKhz_.clear();
        passedOverChannels_.clear();
    }
    bool PassedOver(std::int32_t kHz) const { return passedOverKhz_.count(kHz) != 0; }
    bool ChannelPassedOver(int channel) const { return passedOverChannels_.count(channel) != 0; }
    // Locked out for good, or passed over in this scan.
    bool Excluded(std::int32_t kHz) const { return options.LockedOut(kHz) || PassedOver(kHz); }
    // How many frequencies are excluded at most (lockouts and skips).
    std::size_t ExcludedCount() const { return options.lockouts.size() + passedOverKhz_.size(); }

private:
    bool held_ = false;
    qint64 droppedAt_ = -1;
    std::set<std::int32_t> passedOverKhz_;
    std::set<int> passedOverChannels_;
};

} // namespace scan
