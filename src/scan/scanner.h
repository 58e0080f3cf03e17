#pragma once
// The scanner attached to the main window: the scan button Command2 (range
// scan, or the from-to scan while Check1 is on), the channel-scan mode
// (Check3, the toggles Check2(0..9), Command4) and the ticks of Timer1,
// Timer2 and Timer3. The scans lock one another, transmit and the modes out
// through the enabled states of the window's controls.

#include "channel_scan.h"
#include "from_to_scan.h"
#include "priority_watch.h"
#include "range_scan.h"
#include "scan_context.h"

#include <QObject>

namespace mainwin {
class Form1;
}

namespace scan {

class LockoutControls;
class SkipControls;

class Scanner : public QObject {
    Q_OBJECT
public:
    // `nowMs` is the steady clock of the resume delay (tests pass their own).
    explicit Scanner(mainwin::Form1& form, std::function<qint64()> nowMs = {});

    // Handlers.
    void Command2_Click();
    void Check1_Click() { fromTo_.ModeClick(); SyncPriority(); }
    void Check3_Click() { channel_.ModeClick(); SyncPriority(); }
    void Command4_Click();
    void Check2_Click(int index) { channel_.ToggleClick(index); }
    void Timer1_Timer() { range_.Tick(); }
    void Timer2_Timer() { fromTo_.Tick(); }
    void Timer3_Timer() { channel_.Tick(); }

    RangeScan& Range() { return range_; }
    FromToScan& FromTo() { return fromTo_; }
    ChannelScan& Channel() { return channel_; }
    PriorityWatch& Priority() { return priority_; }
    ScanContext& Context() { return context_; }

    LockoutControls* Lockouts = nullptr;   // set by AttachScanner
    SkipControls* Skips = nullptr;         // set by AttachScanner

    // A running scan holds on a carrier (its own, or the priority channel's),
    // or will at its next tick.
    bool Holding() const;
    // "Skip" (and "skip for this scan"): while a scan holds, it moves on at
    // once as if the carrier had ended, and with `forThisScan` passes over
    // that frequency or channel until it stops. False (nothing done) when
    // no scan holds.
    bool Skip(bool forThisScan);

    bool AnyRunning() const;
    // The extras from the store again (at every start, and when a lockout
    // is added or removed).
    void ReadOptions();

private:
    void SyncPriority();
    void StopWithMessage(const QString& text);

    mainwin::Form1& form_;
    ScanContext context_;
    PriorityWatch priority_;
    RangeScan range_;
    FromToScan fromTo_;
    ChannelScan channel_;
};

// Connects the scanner to the window's controls and timers. The scanner is
// a child of the window and lives as long as it.
Scanner* AttachScanner(mainwin::Form1& form);

} // namespace scan
