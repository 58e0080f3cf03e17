#pragma once
// The range scan: upwards through the whole band, one slider position per
// tick of Timer1, back to the lower edge after the top, holding while Busy.

#include <cstdint>

namespace mainwin {
class Form1;
}

namespace scan {

struct ScanContext;
class PriorityWatch;

class RangeScan {
public:
    RangeScan(mainwin::Form1& form, ScanContext& context, PriorityWatch& priority)
        : form_(form), context_(context), priority_(priority) {}

    bool Running() const;
    void Start();
    void Stop();
    void Tick();   // Timer1
    // The move of a tick that does not hold: the next position not locked
    // out or passed over is loaded (or the scan stops, having none).
    void MoveOn();

    // The position the next tick loads.
    std::int32_t ScanPosition() const { return scanPosition_; }

private:
    mainwin::Form1& form_;
    ScanContext& context_;
    PriorityWatch& priority_;
    std::int32_t scanPosition_ = 0;
};

} // namespace scan
