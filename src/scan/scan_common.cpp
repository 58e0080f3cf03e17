#include "scan_common.h"

#include "channel_scan.h"
#include "scan_context.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "base/leading_number.h"
#include "rig/tuning.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace scan {

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled)
{
    for (QWidget* control : controls) control->setEnabled(enabled);
}

void SetChannelButtonsEnabled(mainwin::Form1& form, bool enabled)
{
    for (int k = 1; k <= 10; ++k) form.ChannelButton(k)->setEnabled(enabled);
}

void DisableEmptyChannelButtons(mainwin::Form1& form)
{
    for (int k = 1; k <= 10; ++k)
        if (form.State().ChanRx[static_cast<std::size_t>(k - 1)] == 0) form.ChannelButton(k)->setEnabled(false);
}

void ShowScanningComment(mainwin::Form1& form)
{
    const double shown = form.Radio().ShownKhz();
    const auto& rx = form.State().ChanRx;
    if (std::any_of(rx.begin(), rx.end(), [shown](std::int32_t f) { return f != shown; }))
        form.Radio().SetComment(kScanningComment);
}

void ShowScanButton(mainwin::Form1& form, ScanContext& context, bool stop)
{
    context.scanButtonStops = stop;
    form.Command2->setText(stop ? kStopCaption : kScanCaption);
}

void ShowChannelScanButton(mainwin::Form1& form, ScanContext& context, bool stop)
{
    context.channelButtonStops = stop;
    form.Command4->setText(stop ? kStopCaption : kChannelScanCaption);
}

bool BusyHere(mainwin::Form1& form, const ScanContext& context)
{
    if (!form.State().Busy) return false;
    if (context.options.lockouts.empty()) return true;
    return !context.options.LockedOut(form.Radio().ShownWholeKhz());
}

bool EveryPositionLockedOut(mainwin::Form1& form, const ScanContext& context, std::int32_t from, std::int32_t to)
{
    const auto& lockouts = context.options.lockouts;
    // Fewer lockouts than positions: some position is free, no need to look.
    if (lockouts.empty() || std::int64_t(lockouts.size()) < std::int64_t{to} - from + 1) return false;
    const auto& s = form.State();
    for (std::int64_t p = from; p <= to; ++p) {
        const auto shown = radio::ShownFrequency(s, static_cast<std::int32_t>(p));
        if (shown <= s.UpperBound && !context.options.LockedOut(shown)) return false;
    }
    return true;
}

} // namespace scan
