/*
 * Helpers the scans share on the main window: enabling groups of controls and the ten channel
 * buttons, setting the captions of the two scan buttons along with the ScanContext flags that
 * mirror them, and deciding whether the carrier at the shown frequency may hold a scan.
 * NothingToScan lets a scan stop at once when every position of its range is excluded.
 */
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
    // Buttons are numbered 1 to 10, while ChanRx is indexed from 0, hence k - 1 elsewhere.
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
    // One channel that differs from the shown frequency is enough; only when all ten equal it is
    // the comment left as it is.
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
    // A carrier on a locked-out or passed-over frequency does not count as busy, so the scan moves
    // on.
    return !context.Excluded(form.Radio().ShownWholeKhz());
}

std::optional<QString> NothingToScan(mainwin::Form1& form, const ScanContext& context, std::int32_t from,
                                     std::int32_t to)
{
    // Fewer exclusions than positions: some position is free, no need to look.
    const std::int64_t positions = std::int64_t{to} - from + 1;
    // For example, from 100 to 104 is 5 positions; 3 lockouts plus 1 skip make at most 4 excluded,
    // so one is free.
    if (std::int64_t(context.ExcludedCount()) < positions) return std::nullopt;
    const auto& s = form.State();
    bool skipped = false;
    // p is 64-bit so that the loop still ends when to is the largest 32-bit value.
    for (std::int64_t p = from; p <= to; ++p) {
        const auto shown = radio::ShownFrequency(s, static_cast<std::int32_t>(p));
        // Positions above the upper edge and locked-out ones are passed without counting as
        // skipped.
        if (shown > s.UpperBound || context.options.LockedOut(shown)) continue;
        if (!context.PassedOver(shown)) return std::nullopt;
        skipped = true;
    }
    // kAllPassedOver needs at least one in-band position that was skipped in this scan rather than
    // locked out.
    return skipped ? kAllPassedOver : kAllLockedOut;
}

} // namespace scan
