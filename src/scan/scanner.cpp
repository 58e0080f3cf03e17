#include "scanner.h"

#include "lockout_controls.h"
#include "scan_common.h"
#include "skip_controls.h"

#include "mainwin/form1.h"

#include "mainwin/toolkit.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <memory>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace scan {

Scanner::Scanner(mainwin::Form1& form, std::function<qint64()> nowMs)
    : QObject(&form), form_(form), priority_(form, context_), range_(form, context_, priority_),
      fromTo_(form, context_, priority_), channel_(form, context_, priority_)
{
    if (!nowMs) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        nowMs = [clock] { return clock->elapsed(); };
    }
    context_.nowMs = std::move(nowMs);
    context_.stopWithMessage = [this](const QString& text) { StopWithMessage(text); };
    ReadOptions();
}

void Scanner::ReadOptions()
{
    context_.options = radio::ReadScanOptions(form_.Store());
}

bool Scanner::AnyRunning() const
{
    return form_.Radio().ScanRunning(radio::ScanKind::Range) || form_.Radio().ScanRunning(radio::ScanKind::FromTo) || form_.Radio().ScanRunning(radio::ScanKind::Channel);
}

void Scanner::SyncPriority()
{
    priority_.Sync(AnyRunning());
}

void Scanner::StopWithMessage(const QString& text)
{
    // As the user's stop, then why.
    if (form_.Radio().ScanRunning(radio::ScanKind::Channel)) Command4_Click();
    else Command2_Click();
    form_.Kit().Error(&form_, text);
}

bool Scanner::Holding() const
{
    if (!AnyRunning()) return false;
    if (priority_.HoldingOnPriority()) return true;
    if (priority_.Active()) return false;   // a look under way decides for itself
    return context_.Held() || BusyHere(form_, context_);
}

bool Scanner::Skip(bool forThisScan)
{
    if (!AnyRunning()) return false;
    if (priority_.Skip(forThisScan)) return true;
    if (priority_.Active()) return false;
    const std::int32_t here = form_.Radio().ShownWholeKhz();
    const bool busy = BusyHere(form_, context_);
    QTimer* timer = nullptr;
    if (channel_.Running()) {
        if (!context_.Skip(busy, forThisScan, here, channel_.LastChannel())) return false;
        channel_.MoveOn();
        timer = form_.Timer3;
    } else {
        if (!context_.Skip(busy, forThisScan, here)) return false;
        if (range_.Running()) {
            range_.MoveOn();
            timer = form_.Timer1;
        } else {
            fromTo_.MoveOn();
            timer = form_.Timer2;
        }
    }
    // The position moved to gets the scan's whole period, as any other: the
    // next tick would otherwise come when the skipped one's was due, maybe
    // at once, and pass it over before its carrier could be heard.
    if (timer && timer->isActive()) {
        timer->stop();
        timer->start();
    }
    // One look at the line where the scan stands now, so the next tick
    // decides on this frequency's carrier, not the one just left.
    form_.Timer6_Timer();
    return true;
}

void Scanner::Command4_Click()
{
    if (!channel_.Running()) ReadOptions();
    channel_.Command4_Click();
    SyncPriority();
}

void Scanner::Command2_Click()
{
    auto& f = form_;
    if (!AnyRunning()) ReadOptions();
    // Steps shared by both scans, also by a click that only stops one.
    if (context_.scanButtonStops) f.Radio().OfferTuning(true);
    f.State().CurrentChannel = 0;   // transmit then takes the slider's frequency
    if (f.Check1->isChecked()) {
        fromTo_.Click();
        SyncPriority();
        return;
    }
    if (range_.Running()) range_.Stop();
    else range_.Start();
    SyncPriority();
}

Scanner* AttachScanner(mainwin::Form1& form)
{
    auto* scanner = new Scanner(form);
    QObject::connect(form.Command2, &QPushButton::clicked, scanner, &Scanner::Command2_Click);
    // Check boxes run their handler whenever the value changes, also from code.
    QObject::connect(form.Check1, &QCheckBox::toggled, scanner, &Scanner::Check1_Click);
    QObject::connect(form.Check3, &QCheckBox::toggled, scanner, &Scanner::Check3_Click);
    QObject::connect(form.Command4, &QPushButton::clicked, scanner, &Scanner::Command4_Click);
    for (int i = 0; i < 10; ++i)
        QObject::connect(form.Check2(i), &QPushButton::toggled, scanner, [scanner, i] { scanner->Check2_Click(i); });
    QObject::connect(form.Timer1, &QTimer::timeout, scanner, &Scanner::Timer1_Timer);
    QObject::connect(form.Timer2, &QTimer::timeout, scanner, &Scanner::Timer2_Timer);
    QObject::connect(form.Timer3, &QTimer::timeout, scanner, &Scanner::Timer3_Timer);
    form.onActivated.push_back([scanner] { scanner->FromTo().Activated(); });
    scanner->Lockouts = new LockoutControls(form, *scanner);
    scanner->Skips = new SkipControls(form, *scanner);
    return scanner;
}

} // namespace scan
