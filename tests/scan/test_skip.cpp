// Skips while a scan holds, in each of the three scans, and the lockout list
// in the channel scan.

#include "scan_fixture.h"

#include "scan/skip_controls.h"
#include "store/scan_options.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QProperty>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testsupport;
using radio::kScan;

namespace {

enum class Kind { Range, FromTo, Channel };

std::vector<int> KHz(const std::vector<SeenLoad>& loads)
{
    std::vector<int> out;
    for (const auto& l : loads) out.push_back(l.shownKHz);
    return out;
}

// A scan over three frequencies A, B, C: the range scan over a band of
// three positions, the from-to scan over three positions, the channel scan
// over channels 2, 3 and 4. A resume delay that never runs out (the clock
// stands still) shows that a skip does not wait for it.
struct Laps : ScanHarness {
    Laps(Kind kind, const QString& lockout = {})
        : ScanHarness([&](auto& s) {
              s.WriteSetting(radio::kSettings, radio::kBottomBoundary, "145000");
              s.WriteSetting(radio::kSettings, radio::kTopBoundary, "145010");
              s.WriteSetting(radio::kFlags, radio::kBack, "145000");
              StoreChannel(s, 2, "145000");
              StoreChannel(s, 3, "145010");
              StoreChannel(s, 4, "145005");
              s.WriteSetting(kScan, radio::kScanResumeDelay, "500");
              if (!lockout.isEmpty()) s.WriteSetting(kScan, radio::kScanLockout, lockout);
          }),
          kind_(kind)
    {
        scanner->Context().nowMs = [] { return qint64{0}; };
        if (kind == Kind::FromTo) form->Check1->setChecked(true);
        if (kind == Kind::Channel) {
            form->Check3->setChecked(true);
            for (int k : {2, 3, 4}) form->Check2(k - 1)->click();
        }
        StartStop();
        TakeLoads();
    }

    void StartStop()
    {
        if (kind_ == Kind::Channel) {
            form->Command4->click();
            return;
        }
        if (kind_ == Kind::FromTo) {
            form->Text2->setText("145000");
            form->Text6->setText("145010");
        }
        form->Command2->click();
    }

    void Tick()
    {
        switch (kind_) {
        case Kind::Range: scanner->Timer1_Timer(); break;
        case Kind::FromTo: scanner->Timer2_Timer(); break;
        case Kind::Channel: scanner->Timer3_Timer(); break;
        }
    }

    // A carrier comes up where the scan stands and the next tick holds.
    void CarrierAndTick()
    {
        h.log.idleStatus = 0;
        form->Timer6_Timer();
        ASSERT_TRUE(form->State().Busy);
        Tick();
        h.log.idleStatus = radio::kStatusIdle;   // on no other frequency
    }

    QTimer* ScanTimer() const
    {
        switch (kind_) {
        case Kind::Range: return form->Timer1;
        case Kind::FromTo: return form->Timer2;
        case Kind::Channel: return form->Timer3;
        }
        return nullptr;
    }

    bool ButtonsShown() const
    {
        return scanner->Skips->SkipButton->isVisibleTo(form) && scanner->Skips->SkipForScanButton->isVisibleTo(form);
    }

    Kind kind_;
};

struct KindCase {
    Kind kind;
    const char* name;
    std::vector<int> abc;   // what the scan loads in its first lap
};

const KindCase kKinds[] = {
    {Kind::Range, "Range", {145000, 145005, 145010}},
    {Kind::FromTo, "FromTo", {145000, 145005, 145010}},
    {Kind::Channel, "Channel", {145000, 145010, 145005}},
};

class Skip : public ::testing::TestWithParam<KindCase> {};

QStringList Messages(const ScanHarness& t)
{
    QStringList texts;
    for (const auto& m : t.h.toolkit.shown) texts << m.text;
    return texts;
}

} // namespace

TEST_P(Skip, MovesOnAtOnceToTheNextPositionWithoutWaitingForTheCarrierOrTheDelay)
{
    const auto& c = GetParam();
    Laps t(c.kind);
    // Nothing held: a skip does nothing, and the buttons are out of sight.
    EXPECT_FALSE(t.scanner->Skip(false));
    EXPECT_FALSE(t.ButtonsShown());
    t.Tick();
    t.CarrierAndTick();   // held on A
    EXPECT_TRUE(t.scanner->Holding());
    EXPECT_TRUE(t.ButtonsShown());
    t.Tick();
    EXPECT_EQ(KHz(t.TakeLoads()), std::vector<int>{c.abc[0]});

    // The position skipped to gets the scan's whole period: its timer starts afresh.
    QTimer* timer = t.ScanTimer();
    ASSERT_TRUE(timer->isActive());
    int starts = 0;
    const QPropertyNotifier watch = timer->bindableActive().addNotifier([&] { starts += timer->isActive(); });
    t.scanner->Skips->SkipButton->click();   // the carrier is still on the air at A
    EXPECT_EQ(KHz(t.TakeLoads()), std::vector<int>{c.abc[1]});
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(t.form->State().Busy);   // the line at B was looked at
    EXPECT_FALSE(t.ButtonsShown());
    t.Tick();
    t.Tick();
    // A is not passed over for good: the next lap visits it again.
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{c.abc[2], c.abc[0]}));
    EXPECT_TRUE(t.h.toolkit.shown.empty());
}

TEST_P(Skip, EndsAHoldInTheResumeDelayAndAHoldOnACarrierTheNextTickWouldHear)
{
    const auto& c = GetParam();
    Laps t(c.kind);
    t.Tick();
    t.CarrierAndTick();
    t.form->Timer6_Timer();   // the carrier drops: the delay, which never runs out here
    t.Tick();
    EXPECT_TRUE(t.scanner->Holding());
    EXPECT_TRUE(t.scanner->Skip(false));
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{c.abc[0], c.abc[1]}));

    // A carrier heard between two ticks is skipped before the tick holds on it.
    t.h.log.idleStatus = 0;
    t.form->Timer6_Timer();
    t.h.log.idleStatus = radio::kStatusIdle;
    EXPECT_TRUE(t.ButtonsShown());
    EXPECT_TRUE(t.scanner->Skip(false));
    EXPECT_EQ(KHz(t.TakeLoads()), std::vector<int>{c.abc[2]});
}

TEST_P(Skip, ForThisScanPassesTheFrequencyOverUntilTheScanStops)
{
    const auto& c = GetParam();
    Laps t(c.kind);
    t.Tick();
    t.CarrierAndTick();
    t.scanner->Skips->SkipForScanButton->click();
    for (int i = 0; i < 3; ++i) t.Tick();
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{c.abc[0], c.abc[1], c.abc[2], c.abc[1], c.abc[2]}));

    // A fresh scan forgets it.
    t.StartStop();
    t.StartStop();
    t.TakeLoads();
    for (int i = 0; i < 3; ++i) t.Tick();
    const auto lap = KHz(t.TakeLoads());
    EXPECT_NE(std::find(lap.begin(), lap.end(), c.abc[0]), lap.end());
    EXPECT_TRUE(t.h.toolkit.shown.empty());
}

TEST_P(Skip, LastFrequencyLeftPassedOverStopsTheScanAndSaysWhy)
{
    // A and C locked out: B is all there is.
    const auto& c = GetParam();
    Laps t(c.kind, QString("%1; %2").arg(c.abc[0]).arg(c.abc[2]));
    t.Tick();
    t.CarrierAndTick();
    EXPECT_EQ(KHz(t.TakeLoads()), std::vector<int>{c.abc[1]});
    EXPECT_TRUE(t.scanner->Skip(true));
    EXPECT_FALSE(t.scanner->AnyRunning());
    EXPECT_EQ(Messages(t), QStringList{scan::kAllPassedOver});
    EXPECT_TRUE(t.TakeLoads().empty());
    EXPECT_FALSE(t.ButtonsShown());

    // Started again, B is scanned again.
    t.StartStop();
    t.Tick();
    EXPECT_EQ(KHz(t.TakeLoads()), std::vector<int>{c.abc[1]});
}

INSTANTIATE_TEST_SUITE_P(Scans, Skip, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Skip, KeysSkipUnlessATextFieldHasTheFocus)
{
    Laps t(Kind::Range);
    t.form->show();
    t.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.form));
    t.Tick();
    t.CarrierAndTick();
    t.TakeLoads();

    // The from-to box takes the letter; the scan stays.
    t.form->Text2->setFocus();
    QTest::keyClick(t.form->Text2, Qt::Key_S, Qt::ShiftModifier);
    QTest::keyClick(t.form->Text2, Qt::Key_S);
    EXPECT_TRUE(t.TakeLoads().empty());
    EXPECT_EQ(t.form->Text2->text().toLower(), "ss");

    t.form->Command2->setFocus();
    QTest::keyClick(t.form->Command2, Qt::Key_S, Qt::ShiftModifier);   // passes 145000 over
    t.Tick();
    t.Tick();
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{145005, 145010, 145005}));
    t.CarrierAndTick();
    QTest::keyClick(t.form->Command2, Qt::Key_S);
    EXPECT_EQ(KHz(t.TakeLoads()), std::vector<int>{145010});
    t.form->hide();
}

TEST(Skip, OnThePriorityChannelGoesBackToTheScanAndForThisScanEndsTheLooks)
{
    ScanHarness t([](auto& s) {
        s.WriteSetting(radio::kFlags, radio::kBack, "145500");
        StoreChannel(s, 1, "146000");
        s.WriteSetting(kScan, radio::kScanPriorityChannel, "1");
    });
    auto& priority = t.scanner->Priority();
    t.form->Command2->click();
    t.scanner->Timer1_Timer();   // 145500
    priority.IntervalTick();     // 146000
    t.h.log.statusScript = {0};
    priority.Settled();
    ASSERT_TRUE(priority.HoldingOnPriority());
    EXPECT_TRUE(t.scanner->Holding());
    EXPECT_TRUE(t.scanner->Skip(false));
    EXPECT_FALSE(priority.Active());
    t.scanner->Timer1_Timer();
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{145500, 146000, 145500, 145505}));

    priority.IntervalTick();
    t.h.log.statusScript = {0};
    priority.Settled();
    EXPECT_TRUE(t.scanner->Skip(true));
    priority.IntervalTick();   // no more looks in this scan
    t.scanner->Timer1_Timer();
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{146000, 145505, 145510}));

    t.form->Command2->click();
    t.form->Command2->click();
    priority.IntervalTick();   // a fresh scan looks again
    EXPECT_TRUE(priority.Active());
}

// ---------------------------------------------------------------- lockouts

TEST(ChannelScanLockouts, LockedOutChannelIsPassedOverByItsOwnOrItsGridFrequency)
{
    const struct {
        const char* channel4;
        const char* lockout;
        std::vector<int> loads;
    } cases[] = {
        {"145005", "145010", {145000, 145005, 145000, 145005}},
        {"145007", "145005", {145000, 145010, 145000, 145010}},   // loaded at 145005 on the grid
        {"145007", "145007", {145000, 145010, 145000, 145010}},   // as stored
        {"145005", "", {145000, 145010, 145005, 145000}},
    };
    for (const auto& c : cases) {
        Laps t(Kind::Channel, c.lockout);
        StoreChannel(t.form->Store(), 4, c.channel4);
        // Choosing again while the scan runs rebuilds the list (a sent2 load).
        t.form->Check2(3)->click();
        t.form->Check2(3)->click();
        t.TakeLoads();
        for (int i = 0; i < 4; ++i) t.Tick();
        EXPECT_EQ(KHz(t.TakeLoads()), c.loads) << c.channel4 << " " << c.lockout;
    }
}

TEST(ChannelScanLockouts, ChangedChoiceLoadsTheFirstChannelNotLockedOut)
{
    Laps t(Kind::Channel, "145000");
    t.form->Check2(2)->click();   // channel 3 off
    EXPECT_EQ(t.TakeLoads(), (std::vector<SeenLoad>{{145005, true}}));
    t.Tick();
    t.Tick();
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{145005, 145005}));
}

TEST(ChannelScanLockouts, EveryChosenChannelLockedOutStopsTheScanWithAMessage)
{
    // Also with a carrier on the air where the receiver stands.
    Laps t(Kind::Channel, "145000; 145005; 145010");
    t.h.log.idleStatus = 0;
    t.form->Timer6_Timer();
    t.Tick();
    EXPECT_FALSE(t.form->Timer3->isActive());
    EXPECT_EQ(t.form->Command4->text(), "Channel Scan");
    EXPECT_TRUE(t.form->Check3->isEnabled());
    EXPECT_EQ(Messages(t), QStringList{scan::kAllLockedOut});
    EXPECT_TRUE(t.TakeLoads().empty());
}
