#include "range_scan.h"

#include "priority_watch.h"
#include "scan_common.h"
#include "scan_context.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "rig/tuning.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace scan {

bool RangeScan::Running() const { return form_.Radio().ScanRunning(radio::ScanKind::Range); }

void RangeScan::Start()
{
    auto& f = form_;
    // Nothing is loaded here: the first tick loads the position the slider
    // already stands on.
    scanPosition_ = f.Radio().Position();
    context_.ResetHold();
    context_.ForgetSkips();
    f.Radio().SetScanRunning(radio::ScanKind::Range, true);
    f.Radio().SetComment(kScanningComment);
    f.Radio().OfferStep(false);
    f.Radio().OfferTransmit(false);
    f.Radio().OfferTuning(false);
    SetEnabled({f.Check1, f.Check3, f.Command17,
                f.Command15, f.Command16, f.Command14},
               false);
    ShowScanButton(f, context_, true);
}

void RangeScan::Stop()
{
    auto& f = form_;
    // The synthesizer keeps the frequency loaded last.
    f.Radio().SetScanRunning(radio::ScanKind::Range, false);
    context_.ForgetSkips();
    f.Radio().SetComment(QString());
    ShowScanButton(f, context_, false);
    f.Radio().OfferStep(true);
    f.Radio().OfferTransmit(true);
    SetEnabled({f.Check1, f.Text6, f.Text2, f.Command15, f.Command17,
                f.Command16, f.Check3, f.Command14},
               true);
}

void RangeScan::Tick()
{
    auto& f = form_;
    if (priority_.ScanTick()) return;
    ShowScanningComment(f);
    // Checked before any hold: a carrier heard on the way in never keeps
    // such a scan going without a word.
    if (const auto why = NothingToScan(f, context_, 0, f.Radio().Maximum())) {
        context_.stopWithMessage(*why);
        return;
    }
    if (context_.Hold(BusyHere(f, context_))) return;   // hold on the frequency loaded last
    MoveOn();
}

void RangeScan::MoveOn()
{
    auto& f = form_;
    auto& s = f.State();
    // Excluded frequencies are passed over: the next position is loaded in
    // their place, within one round of the band.
    const std::int32_t last = f.Radio().Maximum();
    std::int32_t p = scanPosition_;
    for (std::int64_t tried = 0; context_.Excluded(radio::ShownFrequency(s, p)); ++tried) {
        if (tried > last + 1) {
            context_.stopWithMessage(NothingToScan(f, context_, 0, last).value_or(kAllLockedOut));
            return;
        }
        ++p;
        if (radio::ShownFrequency(s, p) > s.UpperBound) p = 0;
    }
    scanPosition_ = p;
    f.Radio().SetPosition(scanPosition_);
    ++scanPosition_;
    if (radio::ShownFrequency(s, scanPosition_) > s.UpperBound) scanPosition_ = 0;
    f.LoadPresentPosition();
    // At the very top the slider goes back to 0 while the display still
    // reads the upper edge; the next tick loads the lower edge.
    if (radio::ShownFrequency(s, f.Radio().Position()) == s.UpperBound) f.Radio().SetPosition(0);
}

} // namespace scan
