// The carrier monitor: the poll of the status register, the "BUSY"
// indicator, the busy skip on the frequency display, and Command18.

#include "form1.h"

#include "toolkit.h"

#include "rig/carrier_detect.h"
#include "rig/inpout.h"
#include "rig/tuning.h"

#include <QLabel>
#include <QSlider>

namespace mainwin {

void Form1::Timer6_Timer()
{
    const int v = io_.Inp32(radio::kStatusPort);
    if (!radio::IsCarrier(v)) {
        state_.Busy = false;
        if (!Label10->text().isEmpty()) {
            Label10->clear();
            for (auto& hook : onCarrierChanged) hook(false);
        }
        return;
    }
    if (Label10->text() == kBusyText) return;
    Label10->setText(kBusyText);
    state_.Busy = true;
    state_.BusyFreq = radio::ShownFrequency(state_, Slider1->value());
    for (auto& hook : onCarrierChanged) hook(true);
}

void Form1::Label1_Click()
{
    if (Label10->text() != kBusyText) return;
    // While transmitting a skip would retune with a receive load and drop the
    // band line under a window that still shows TX.
    if (Transmitting()) return;
    // At the top of the range there is no next grid step: stay.
    if (Slider1->value() >= Slider1->maximum()) return;
    sent1(Slider1->value() + 1);
}

void Form1::Command18_Click()
{
    state_.Busy = true;
}

} // namespace mainwin
