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
        if (now - droppedAt_ < options.resumeDelayMs) return true;
    }
    ResetHold();
    return false;
}

} // namespace scan
