#pragma once
// The controls only the window works in full, for a remote face acting as
// the user's hand: the transmit switch (its checks, its loads, its lock-out
// of the other controls) and the step options (they also empty the from-to
// edges). The main window implements it; tests give a simple panel of their
// own.

#include <QString>

namespace radio {

class ControlPanel {
public:
    virtual ~ControlPanel() = default;
    // As a click that sets the transmit switch to `on`.
    virtual void SwitchTransmit(bool on) = 0;
    // As a click on the step option of `factor` (a StepChoice's).
    virtual void ChooseStep(int factor) = 0;
    // One line of status for the user (why a client's request was refused).
    virtual void ShowStatus(const QString& text) = 0;
    // As a click on the number button of memory channel k (1..10). False
    // when that button is not offered now (nothing stored there, a scan or
    // transmit holds it, another window holds the user): nothing happens.
    virtual bool PressChannelButton(int k)
    {
        (void)k;
        return false;
    }
    // As a click on the scan button (start or stop the range scan). False
    // when it is not offered now, or would ask for what only the window's
    // fields give (the from-to edges): nothing happens.
    virtual bool PressScanButton() { return false; }
};

} // namespace radio
