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
    radio_.PollCarrier();
}

void Form1::Label1_Click()
{
    if (!radio_.Carrier()) return;
    // While transmitting a skip would retune with a receive load and drop the
    // band line under a window that still shows TX.
    if (Transmitting()) return;
    // At the top of the range there is no next grid step: stay.
    if (radio_.Position() >= radio_.Maximum()) return;
    sent1(radio_.Position() + 1);
}

void Form1::Command18_Click()
{
    state_.Busy = true;
}

} // namespace mainwin
