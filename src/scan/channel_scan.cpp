#include "channel_scan.h"

#include "priority_watch.h"
#include "scan_common.h"
#include "scan_context.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "base/leading_number.h"
#include "rig/steps.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "rig/tuning.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace scan {

bool ChannelScan::Running() const { return form_.Radio().ScanRunning(radio::ScanKind::Channel); }

void ChannelScan::ModeClick()
{
    auto& f = form_;
    f.Radio().SetScanRunning(radio::ScanKind::Range, false);
    f.Radio().SetScanRunning(radio::ScanKind::FromTo, false);
    if (f.Check3->isChecked()) {
        SetEnabled({f.Command14, f.Check1, f.Command2}, false);
        f.Radio().OfferStep(false);
        f.Radio().OfferTransmit(false);
        f.Command4->setEnabled(true);
        for (int i = 0; i < 10; ++i) f.Check2(i)->show();
        for (int k = 1; k <= 10; ++k) f.ChannelButton(k)->hide();
        return;
    }
    f.Command14->setEnabled(true);
    DisableEmptyChannelButtons(f);
    f.Radio().SetScanRunning(radio::ScanKind::Channel, false);
    f.Radio().OfferStep(true);
    f.Radio().OfferTransmit(true);
    SetEnabled({f.Check1, f.Command2}, true);
    f.Command4->setEnabled(false);
    for (int i = 0; i < 10; ++i) f.Check2(i)->hide();
    for (int k = 1; k <= 10; ++k) f.ChannelButton(k)->show();
}

void ChannelScan::ClearList()
{
    scanList_.fill(0);
    scanListCount_ = 0;
}

void ChannelScan::BuildList()
{
    // From the store, so a channel emptied meanwhile is left out.
    scanListCount_ = 0;
    for (int k = 1; k <= 10; ++k) {
        const std::int32_t rx = radio::RoundToInt32(
            radio::LeadingNumber(form_.Store().ReadSetting(radio::kChannelsRx, radio::ChannelKey(k))));
        if (rx == 0 || !form_.Check2(k - 1)->isChecked()) continue;
        scanChannels_[static_cast<std::size_t>(scanListCount_)] = k;
        scanList_[static_cast<std::size_t>(scanListCount_++)] = rx;
    }
}

std::int32_t ChannelScan::PositionOfEntry(int index) const
{
    // A channel stored outside the present band has no slider position of
    // its own; it is loaded at the nearest band edge.
    return radio::ClampPosition(radio::PositionOf(form_.State(), scanList_[static_cast<std::size_t>(index)]),
                                form_.Radio().Maximum());
}

bool ChannelScan::EntryExcluded(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    if (context_.ChannelPassedOver(scanChannels_[i])) return true;
    // Locked out as stored, or as shown once loaded on the grid (where
    // the lockout shortcut takes it from).
    const auto& options = context_.options;
    return options.LockedOut(scanList_[i]) ||
           options.LockedOut(radio::ShownFrequency(form_.State(), PositionOfEntry(index)));
}

std::optional<QString> ChannelScan::NothingToScan() const
{
    bool skipped = false;
    for (int i = 0; i < scanListCount_; ++i) {
        if (!EntryExcluded(i)) return std::nullopt;
        if (context_.ChannelPassedOver(scanChannels_[static_cast<std::size_t>(i)])) skipped = true;
    }
    if (scanListCount_ == 0) return std::nullopt;   // no choice: nothing to say
    return skipped ? kAllPassedOver : kAllLockedOut;
}

void ChannelScan::Command4_Click()
{
    auto& f = form_;
    auto& s = f.State();
    s.CurrentChannel = 0;
    // The scan runs on the 5 kHz grid. Selecting Option2 runs its handler
    // when another step was in force (back to the lower edge, boxes emptied).
    const radio::StepChoice& finest = radio::kStepChoices.front();
    f.Label3->setText(QString::fromLatin1(finest.caption));
    f.Option2->setChecked(true);
    f.Option1->setChecked(false);
    f.Option3->setChecked(false);
    s.BaseStep = finest.khz;
    s.StepFactor = finest.factor;
    scanListCount_ = 0;
    if (context_.channelButtonStops) Stop();
    else Start();
}

void ChannelScan::Start()
{
    auto& f = form_;
    if (!f.Check3->isChecked()) return;
    BuildList();
    if (scanListCount_ == 0) {
        f.Kit().Error(&f, kNoChannelChosen);
        return;
    }
    // The position in the list is kept: a restart with the same choice goes
    // on after the channel loaded last. Nothing is loaded here.
    context_.ResetHold();
    context_.ForgetSkips();
    lastChannel_ = 0;
    f.Radio().SetScanRunning(radio::ScanKind::Channel, true);
    f.Radio().OfferTuning(false);
    SetEnabled({f.Check3, f.Command15, f.Command16, f.Command17}, false);
    f.Radio().SetComment(kScanningComment);
    ShowChannelScanButton(f, context_, true);
}

void ChannelScan::Stop()
{
    auto& f = form_;
    scanList_.fill(0);
    f.Radio().SetScanRunning(radio::ScanKind::Channel, false);
    context_.ForgetSkips();
    f.Radio().OfferTuning(true);
    SetEnabled({f.Command15, f.Command16, f.Command17, f.Check3}, true);
    f.Radio().SetComment(QString());
    ShowChannelScanButton(f, context_, false);
}

void ChannelScan::ToggleClick(int /*index*/)
{
    ClearList();
    scanListPos_ = 0;
    if (!Running()) return;
    BuildList();
    // A changed choice restarts the cycle at once from its first channel
    // (the first one not locked out or passed over).
    for (int i = 0; i < scanListCount_; ++i) {
        if (EntryExcluded(i)) continue;
        lastChannel_ = scanChannels_[static_cast<std::size_t>(i)];
        form_.sent2(PositionOfEntry(i));
        break;
    }
}

void ChannelScan::Tick()
{
    auto& f = form_;
    if (priority_.ScanTick()) return;
    // Checked before any hold, as in the other scans.
    if (const auto why = NothingToScan()) {
        context_.stopWithMessage(*why);
        return;
    }
    if (context_.Hold(BusyHere(f, context_))) return;   // hold on the channel loaded last
    MoveOn();
}

void ChannelScan::MoveOn()
{
    auto& f = form_;
    if (scanListPos_ >= scanListCount_) scanListPos_ = 0;
    // Every toggle cleared during the scan: nothing to load until one is
    // chosen again; the synthesizer stays where it is.
    if (scanListCount_ == 0) return;
    for (int tried = 0; EntryExcluded(scanListPos_); ++tried) {
        if (tried >= scanListCount_) {
            context_.stopWithMessage(NothingToScan().value_or(kAllLockedOut));
            return;
        }
        scanListPos_ = (scanListPos_ + 1) % scanListCount_;
    }
    f.Radio().SetPosition(PositionOfEntry(scanListPos_));
    f.LoadPresentPosition();
    lastChannel_ = scanChannels_[static_cast<std::size_t>(scanListPos_)];
    ++scanListPos_;
}

} // namespace scan
