/*
 * Keeps a scan's hold state between ticks: Hold extends a hold through the resume delay after the
 * carrier drops, while Skip ends it at once and may record a pass-over.
 */
#include "scan_context.h"

namespace scan {

bool ScanContext::Hold(bool busy)
{
    if (busy) {
        MarkHeld();
        return true;
    }
    if (!held_) return false;
    if (options.resumeDelayMs > 0) {
        const qint64 now = nowMs();
        if (droppedAt_ < 0) droppedAt_ = now;
        // With a 2000 ms delay and a drop at 5000, a tick at 6500 holds and one at 7000 resets.
        if (now - droppedAt_ < options.resumeDelayMs) return true;
    }
    ResetHold();
    return false;
}

bool ScanContext::Skip(bool busyHere, bool forThisScan, std::int32_t kHz, int channel)
{
    if (!held_ && !busyHere) return false;
    ResetHold();
    if (forThisScan) {
        if (channel > 0) passedOverChannels_.insert(channel);
        else passedOverKhz_.insert(kHz);
    }
    return true;
}

} // namespace scan
