#include "from_to_scan.h"

#include "priority_watch.h"
#include "scan_common.h"
#include "scan_context.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "rig/tuning.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace scan {

using radio::LeadingNumber;

bool FromToScan::Running() const { return form_.Radio().ScanRunning(radio::ScanKind::FromTo); }

double FromToScan::FromFrequency() const { return LeadingNumber(form_.Text2->text()); }
double FromToScan::ToFrequency() const { return LeadingNumber(form_.Text6->text()); }

bool FromToScan::OutsideBand(double frequency) const
{
    const auto& s = form_.State();
    return frequency < s.LowerBound || frequency > s.UpperBound;
}

void FromToScan::ModeClick()
{
    auto& f = form_;
    if (f.Check1->isChecked()) {
        f.Radio().OfferStep(false);
        f.Radio().OfferTransmit(false);
        f.Check3->setEnabled(false);
        SetChannelButtonsEnabled(f, false);
        return;
    }
    // Channels may have been edited meanwhile: take them from the store.
    for (int k = 1; k <= 10; ++k)
        f.State().ChanRx[static_cast<std::size_t>(k - 1)] = radio::RoundToInt32(
            LeadingNumber(f.Store().ReadSetting(radio::kChannelsRx, radio::ChannelKey(k))));
    f.Radio().OfferStep(true);
    f.Radio().OfferTransmit(true);
    f.Check3->setEnabled(true);
    SetChannelButtonsEnabled(f, true);
    DisableEmptyChannelButtons(f);
}

void FromToScan::Activated()
{
    // The window's refresh enables the buttons of stored channels; in this
    // mode they stay locked, as leaving the mode re-reads the channels anyway.
    if (form_.Check1->isChecked()) SetChannelButtonsEnabled(form_, false);
}

void FromToScan::Click()
{
    if (Running()) Stop();
    else CheckFillAndStart();
}

void FromToScan::Stop()
{
    auto& f = form_;
    f.Radio().SetScanRunning(radio::ScanKind::FromTo, false);
    context_.ForgetSkips();
    f.Radio().SetComment(QString());
    ShowScanButton(f, context_, false);
    // The step options, TX, channel mode and channel buttons stay locked:
    // the from-to mode is still on.
    SetEnabled({f.Check1, f.Text6, f.Command15, f.Command16, f.Command17, f.Command14, f.Text2}, true);
}

void FromToScan::CheckFillAndStart()
{
    auto& f = form_;
    auto& s = f.State();
    if (!f.Text2->text().isEmpty() && OutsideBand(FromFrequency())) {
        f.Kit().Error(&f, kLowerLimitFormat);
        return;
    }
    if (!f.Text6->text().isEmpty() && OutsideBand(ToFrequency())) {
        f.Kit().Error(&f, kUpperLimitFormat);
        return;
    }
    // An empty box takes the frequency the receiver is tuned to, so the
    // limits can be set by tuning and clicking.
    const QString tuned = QString::number(radio::ShownFrequency(s, f.Radio().Position()));
    if (f.Text2->text().isEmpty()) {
        f.Text2->setText(tuned);
        return;
    }
    if (f.Text6->text().isEmpty()) {
        f.Text6->setText(tuned);
        if (f.Text6->text() == f.Text2->text()) {
            f.Kit().Error(&f, kLimitsCoincide);
            f.Text6->clear();
        } else if (ToFrequency() < FromFrequency()) {
            f.Kit().Error(&f, kLowerAboveUpper);
            f.Text6->clear();
        }
        return;
    }
    // Both limits lie in the band, so their positions lie in the slider's range.
    f.Radio().SetPosition(radio::PositionOf(s, FromFrequency()));
    if (ToFrequency() < FromFrequency()) {
        f.Kit().Error(&f, kLowerAboveUpper);
        f.Text6->clear();
        return;
    }
    Start();
}

void FromToScan::Start()
{
    auto& f = form_;
    context_.ResetHold();
    context_.ForgetSkips();
    f.Radio().SetScanRunning(radio::ScanKind::FromTo, true);
    f.Radio().SetComment(kScanningComment);
    f.Radio().OfferStep(false);
    f.Radio().OfferTuning(false);
    f.Radio().OfferTransmit(false);
    SetEnabled({f.Check1, f.Text6, f.Text2, f.Command17,
                f.Command15, f.Command16, f.Check3, f.Command14},
               false);
    ShowScanButton(f, context_, true);
}

void FromToScan::Tick()
{
    auto& f = form_;
    auto& s = f.State();
    if (priority_.ScanTick()) return;
    ShowScanningComment(f);
    // Checked before any hold: a carrier heard on the way in (the receiver
    // may stand outside the range) never keeps such a scan going without a word.
    if (const auto why = NothingToScan(f, context_, radio::PositionOf(s, FromFrequency()),
                                       radio::PositionOf(s, ToFrequency()))) {
        context_.stopWithMessage(*why);
        return;
    }
    if (context_.Hold(BusyHere(f, context_))) return;   // hold: the display keeps the frequency loaded last
    MoveOn();
}

void FromToScan::MoveOn()
{
    auto& f = form_;
    auto& s = f.State();
    const std::int32_t from = radio::PositionOf(s, FromFrequency());
    const std::int32_t to = radio::PositionOf(s, ToFrequency());
    auto next = [&](std::int32_t position) { return position >= to ? from : position + 1; };
    // Excluded frequencies are passed over within one round of the range.
    std::int32_t p = f.Radio().Position();
    const std::int64_t rounds = std::int64_t{to} - from + 2 + std::max<std::int64_t>(0, std::int64_t{to} - p);
    for (std::int64_t tried = 0; context_.Excluded(radio::ShownFrequency(s, p)); ++tried) {
        if (tried > rounds) {
            context_.stopWithMessage(NothingToScan(f, context_, from, to).value_or(kAllLockedOut));
            return;
        }
        p = next(p);
    }
    f.Radio().SetPosition(p);
    f.LoadPresentPosition();
    // The slider moves on ahead of the display: after a tick it stands on
    // the position the next tick loads.
    f.Radio().SetPosition(next(f.Radio().Position()));
}

} // namespace scan
