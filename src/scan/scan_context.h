#pragma once
// What the three scans share beyond the window: the stored extras (lockouts,
// priority channel, resume delay), a clock, and the hold after a carrier.

#include "store/scan_options.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace scan {

inline const QString kAllLockedOut =
    QStringLiteral("Все частоты сканирования исключены (Lockout): сканировать нечего. Сканирование остановлено.");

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

private:
    bool held_ = false;
    qint64 droppedAt_ = -1;
};

} // namespace scan
