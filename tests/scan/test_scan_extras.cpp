// What the scans do beyond holding: lockouts passed over, the priority look,
// the resume delay, and the lockout controls on the main window.

#include "scan_fixture.h"

#include "store/scan_options.h"
#include "scan/lockout_controls.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace testsupport;
using radio::kScan;

namespace {

// All scan options live in the kScan section, so Put writes only there.
void Put(radio::SettingsStore& s, const QString& key, const QString& value) { s.WriteSetting(kScan, key, value); }

// Reduces loads to their shown kHz so that whole sequences can be compared.
std::vector<int> KHz(const std::vector<SeenLoad>& loads)
{
    std::vector<int> out;
    for (const auto& l : loads) out.push_back(l.shownKHz);
    return out;
}

// Starts the from-to scan over `from`..`to`.
void StartFromTo(ScanHarness& t, const QString& from, const QString& to)
{
    // Check1 is ticked first, because the click starts Timer2 only in from-to mode.
    t.form->Check1->setChecked(true);
    t.form->Text2->setText(from);
    t.form->Text6->setText(to);
    t.form->Command2->click();
}

// Collects the message texts in the order shown, without checking title, icon or buttons.
QStringList Messages(const ScanHarness& t)
{
    QStringList texts;
    for (const auto& m : t.h.toolkit.shown) texts << m.text;
    return texts;
}

} // namespace

TEST(Lockouts, FromToScanLoadsTheNextPositionInPlaceOfALockedOutOne)
{
    // 145010 is the middle position of 145000..145020.
    ScanHarness t([](auto& s) { Put(s, radio::kScanLockout, "145010"); });
    StartFromTo(t, "145000", "145020");
    for (int i = 0; i < 5; ++i) t.scanner->Timer2_Timer();
    // The tick that would load 145010 loads 145015 instead, so the four unlocked positions take
    // four ticks and the fifth tick wraps to 145000.
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{145000, 145005, 145015, 145020, 145000}));
}

TEST(Lockouts, RangeScanPassesOverLockoutsAlsoAcrossTheTopOfTheBand)
{
    // Entries may be separated by commas, semicolons or spaces. The first row passes two locked
    // positions in one tick. The second skips a locked start on the very first tick. The third,
    // with 220000 and 47000 locked, sends the tick after 219995 to 47005.
    struct Case {
        const char* back;
        const char* lockout;
        std::vector<int> loads;
    } cases[] = {
        {"145500", "145505, 145510", {145500, 145515, 145520}},
        {"145500", "145500", {145505, 145510, 145515}},
        {"219995", "220000;47000", {219995, 47005, 47010}},
    };
    for (const auto& c : cases) {
        ScanHarness t([&](auto& s) {
            s.WriteSetting(radio::kFlags, radio::kBack, c.back);
            Put(s, radio::kScanLockout, c.lockout);
        });
        t.form->Command2->click();
        for (int i = 0; i < 3; ++i) t.scanner->Timer1_Timer();
        EXPECT_EQ(KHz(t.TakeLoads()), c.loads) << c.lockout;
    }
}

TEST(Lockouts, EveryFrequencyLockedOutStopsTheScanWithAMessage)
{
    // The from-to range, and a whole (narrow) band for the range scan.
    ScanHarness fromTo([](auto& s) { Put(s, radio::kScanLockout, "145000;145005;145010"); });
    // All three positions of 145000..145010 are locked out, so the first tick has nothing to load.
    StartFromTo(fromTo, "145000", "145010");
    fromTo.scanner->Timer2_Timer();
    // The scan stops as a stop click would, with Timer2 off, Command2 back to Scan and the limit
    // box enabled, and it shows one kAllLockedOut message.
    EXPECT_FALSE(fromTo.form->Timer2->isActive());
    EXPECT_EQ(fromTo.form->Command2->text(), "Scan");
    EXPECT_TRUE(fromTo.form->Text2->isEnabled());
    EXPECT_EQ(Messages(fromTo), QStringList{scan::kAllLockedOut});
    EXPECT_TRUE(fromTo.TakeLoads().empty());

    // The band is narrowed to 145000..145010 so that three lockouts cover all of it.
    ScanHarness range([](auto& s) {
        s.WriteSetting(radio::kSettings, radio::kBottomBoundary, "145000");
        s.WriteSetting(radio::kSettings, radio::kTopBoundary, "145010");
        s.WriteSetting(radio::kFlags, radio::kBack, "145000");
        Put(s, radio::kScanLockout, "145000, 145005, 145010");
    });
    range.form->Command2->click();
    range.scanner->Timer1_Timer();
    EXPECT_FALSE(range.form->Timer1->isActive());
    EXPECT_TRUE(range.form->Slider1->isEnabled());
    EXPECT_EQ(Messages(range), QStringList{scan::kAllLockedOut});
    EXPECT_TRUE(range.TakeLoads().empty());
}

TEST(Lockouts, ListIsReadAsTypedOrAsTheStoreMakesOfUnquotedCommas)
{
    // The rows mix separators and bad entries. Entries that are not positive whole numbers are
    // reported as problems in order. 145500.4 is taken as 145500 with no problem, and the set
    // holds it once. Empty text gives neither entries nor problems.
    const struct {
        const char* text;
        std::set<std::int32_t> kHz;
        QStringList problems;
    } cases[] = {
        {"145500", {145500}, {}},
        {"145500; 146000 ,147000", {145500, 146000, 147000}, {}},
        {"145500 146000", {145500, 146000}, {}},
        {"145500;abc;-5;0;145500.4", {145500}, {"abc", "-5", "0"}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        const auto list = radio::ParseLockouts(c.text);
        EXPECT_EQ(list.kHz, c.kHz) << c.text;
        EXPECT_EQ(list.problems, c.problems) << c.text;
    }

    // Written by hand into the file: QSettings hands the value back as a list.
    QTemporaryDir dir;
    const QString path = dir.filePath("Telvaro.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An unquoted comma makes QSettings read the Lockout value back as a string list, which
    // ReadScanOptions must still turn into the two frequencies.
    file.write("[Scan]\nLockout=145500, 146000\nPriorityChannel=12\nPriorityInterval=0\nResumeDelay=750\n");
    file.close();
    radio::SettingsStore store(path);
    const auto options = radio::ReadScanOptions(store);
    EXPECT_EQ(options.lockouts, (std::set<std::int32_t>{145500, 146000}));
    EXPECT_EQ(options.priorityChannel, 0);        // outside 1..10: off
    EXPECT_EQ(options.priorityIntervalMs, 2000);  // unusable: the default
    // PrioritySettle is absent from the file, so 50 is the value read for a missing key.
    EXPECT_EQ(options.prioritySettleMs, 50);
    EXPECT_EQ(options.resumeDelayMs, 750);
}

TEST(Lockouts, ShortcutTogglesTheShownFrequencyWithItsIndicatorAndTheWindowRemovesEntries)
{
    ScanHarness t([](auto& s) {
        s.WriteSetting(radio::kFlags, radio::kBack, "145500");
        // "junk" cannot be read as a frequency but must survive every rewrite of the list.
        Put(s, radio::kScanLockout, "146000;junk");
    });
    auto* lockouts = t.scanner->Lockouts;
    EXPECT_EQ(lockouts->Indicator->text(), "");

    // The toggle puts the shown 145500 at the front and keeps the other entries as typed, joined
    // with "; ".
    lockouts->ToggleAction->trigger();
    EXPECT_EQ(t.h.Read(kScan, radio::kScanLockout), "145500; 146000; junk");
    EXPECT_EQ(lockouts->Indicator->text(), "L");
    // The indicator follows tuning: one position up shows 145505, which is not locked; one down
    // shows 145500 again.
    t.TuneTo(t.form->Slider1->value() + 1);
    EXPECT_EQ(lockouts->Indicator->text(), "");
    t.TuneTo(t.form->Slider1->value() - 1);
    EXPECT_EQ(lockouts->Indicator->text(), "L");

    // A second toggle removes the shown frequency and leaves the rest.
    lockouts->ToggleAction->trigger();
    EXPECT_EQ(t.h.Read(kScan, radio::kScanLockout), "146000; junk");
    EXPECT_EQ(lockouts->Indicator->text(), "");

    lockouts->ShowWindow();
    auto* list = lockouts->Window()->List;
    // The window lists only the readable entry 146000, not "junk".
    ASSERT_EQ(list->count(), 1);
    list->item(0)->setSelected(true);
    lockouts->Window()->Remove->click();
    EXPECT_EQ(list->count(), 0);
    // Removing an entry through the window rewrites the stored list, still keeping "junk".
    EXPECT_EQ(t.h.Read(kScan, radio::kScanLockout), "junk");
    lockouts->Window()->hide();
}

// ---------------------------------------------------------------- priority

namespace {

// Selects which scan a priority case starts and which timer Tick fires.
enum class Kind { Range, FromTo, Channel };

struct PriorityCase {
    Kind kind;
    const char* name;
    std::vector<int> firstTwo;   // what the scan loads before the look
    int third;                   // what it loads after it
};

// Channel 1 at 146000 is the priority channel; channels 2 and 3 for the
// channel scan.
struct Priority : ScanHarness {
    // Channel 1 at 146000 is the priority channel, and its comment "tower" is what a hold on it
    // shows. The interval is left at its default.
    explicit Priority(Kind kind)
        : ScanHarness([](auto& s) {
              s.WriteSetting(radio::kFlags, radio::kBack, "145500");
              StoreChannel(s, 1, "146000");
              s.WriteSetting(radio::kChannelsComment, radio::ChannelKey(1), "tower");
              StoreChannel(s, 2, "145000");
              StoreChannel(s, 3, "147000");
              Put(s, radio::kScanPriorityChannel, "1");
          }),
          kind_(kind)
    {
        switch (kind) {
        case Kind::Range: form->Command2->click(); break;
        case Kind::FromTo: StartFromTo(*this, "145000", "145020"); break;
        // The channel cases expect 145000 and 147000, the frequencies of channels 2 and 3.
        case Kind::Channel:
            form->Check3->setChecked(true);
            form->Check2(1)->click();
            form->Check2(2)->click();
            form->Command4->click();
            break;
        }
    }

    // Each scan runs on its own timer, so Tick fires the handler that belongs to the case's kind.
    void Tick()
    {
        switch (kind_) {
        case Kind::Range: scanner->Timer1_Timer(); break;
        case Kind::FromTo: scanner->Timer2_Timer(); break;
        case Kind::Channel: scanner->Timer3_Timer(); break;
        }
    }

    Kind kind_;
};

// Range and from-to go on to the next 5 kHz step. The channel scan, having loaded 145000 and
// 147000, comes round to 145000 again.
const PriorityCase kPriorityCases[] = {
    {Kind::Range, "Range", {145500, 145505}, 145510},
    {Kind::FromTo, "FromTo", {145000, 145005}, 145010},
    {Kind::Channel, "Channel", {145000, 147000}, 145000},
};

class PriorityLook : public ::testing::TestWithParam<PriorityCase> {};

} // namespace

TEST_P(PriorityLook, QuietChannelIsLookedAtOnceAndTheScanGoesOnWhereItWas)
{
    const auto& c = GetParam();
    Priority t(c.kind);
    EXPECT_TRUE(t.scanner->Priority().Interval->isActive());
    // 2000 ms is the default interval, the same one ReadScanOptions gave for an unusable stored
    // value.
    EXPECT_EQ(t.scanner->Priority().Interval->interval(), 2000);
    t.Tick();
    t.Tick();
    // IntervalTick starts the look by loading 146000, and the scan then waits for Settled.
    t.scanner->Priority().IntervalTick();
    // Nothing else moves while the line settles.
    t.Tick();
    // The tick made during settling loads nothing, and Label1 shows the priority frequency.
    EXPECT_EQ(t.form->Label1->text(), "146000");
    // With no carrier scripted, Settled goes back to the frequency the scan was on.
    t.scanner->Priority().Settled();
    t.Tick();
    // Expected: the two scan loads, the look at 146000, the reload of where the scan was, and then
    // the next frequency.
    auto expected = c.firstTwo;
    expected.push_back(146000);
    expected.push_back(c.firstTwo.back());
    expected.push_back(c.third);
    EXPECT_EQ(KHz(t.TakeLoads()), expected);
}

TEST_P(PriorityLook, BusyChannelHoldsTheScanUntilItsCarrierDrops)
{
    const auto& c = GetParam();
    Priority t(c.kind);
    t.Tick();
    t.Tick();
    t.scanner->Priority().IntervalTick();
    t.h.log.statusScript = {0};   // a carrier at the one poll after settling
    t.scanner->Priority().Settled();
    // A carrier found on settling holds on the priority channel: Busy is set, Label17 shows the
    // channel number padded as "  1", and Label9 shows its comment.
    EXPECT_TRUE(t.form->State().Busy);
    EXPECT_EQ(t.form->Label17->text(), "  1");
    EXPECT_EQ(t.form->Label9->text(), "tower");
    // Each round keeps the carrier up for Timer6's poll. Scan ticks load nothing, and IntervalTick
    // starts no further look.
    for (int i = 0; i < 3; ++i) {
        t.h.log.statusScript = {0};
        t.form->Timer6_Timer();   // still on the air
        t.Tick();
        t.scanner->Priority().IntervalTick();   // no second look while holding
    }
    EXPECT_EQ(t.form->Label9->text(), "tower");
    // No status is scripted now, so the poll finds no carrier.
    t.form->Timer6_Timer();   // gone
    t.Tick();                 // back where the scan was
    t.Tick();                 // and on
    auto expected = c.firstTwo;
    expected.push_back(146000);
    expected.push_back(c.firstTwo.back());
    expected.push_back(c.third);
    EXPECT_EQ(KHz(t.TakeLoads()), expected);
}

// The name generator gives the instances the names Range, FromTo and Channel.
INSTANTIATE_TEST_SUITE_P(Scans, PriorityLook, ::testing::ValuesIn(kPriorityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PriorityLook, ScanHeldElsewhereHoldsThereAgainAfterAQuietLook)
{
    Priority t(Kind::Range);
    t.Tick();
    // A carrier at the poll makes the range scan hold on 145500.
    t.h.log.statusScript = {0};
    t.form->Timer6_Timer();
    t.Tick();   // holds on 145500
    t.scanner->Priority().IntervalTick();
    t.scanner->Priority().Settled();    // 146000 quiet: back to 145500
    t.h.log.statusScript = {0};         // still on the air there
    t.scanner->Priority().Settled();    // the line after the way back
    t.Tick();
    t.Tick();
    // The carrier is found again after the way back, so the last two ticks load nothing more.
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{145500, 146000, 145500}));
}

TEST(PriorityLook, UnusableChannelIsSaidOnceAndNeverLookedAt)
{
    // Channel 1 is either empty or at 300000, outside the 47000..220000 band. The one message must
    // contain the row's text.
    const struct {
        const char* channel1;
        const char* says;
    } cases[] = {{"", "пуст"}, {"300000", "не входит"}};
    for (const auto& c : cases) {
        ScanHarness t([&](auto& s) {
            StoreChannel(s, 1, c.channel1);
            Put(s, radio::kScanPriorityChannel, "1");
            // A stored interval of 1 must become 1000 ms.
            Put(s, radio::kScanPriorityInterval, "1");
        });
        // Start, stop and start again: across the three clicks the message is shown only once.
        t.form->Command2->click();
        t.form->Command2->click();
        t.form->Command2->click();
        ASSERT_EQ(t.h.toolkit.shown.size(), 1u) << c.channel1;
        EXPECT_TRUE(t.h.toolkit.shown[0].text.contains(c.says)) << t.h.toolkit.shown[0].text.toStdString();
        EXPECT_EQ(t.scanner->Priority().Interval->interval(), 1000);
        t.scanner->Priority().IntervalTick();
        // With an unusable channel, IntervalTick starts no look and loads nothing.
        EXPECT_FALSE(t.scanner->Priority().Active());
        EXPECT_TRUE(t.TakeLoads().empty());
    }
}

TEST(PriorityLook, OffByDefaultAndStoppedWithTheScan)
{
    // The default harness stores no priority channel, so the interval timer stays off.
    ScanHarness off;
    off.form->Command2->click();
    EXPECT_FALSE(off.scanner->Priority().Interval->isActive());

    Priority on(Kind::Range);
    EXPECT_TRUE(on.scanner->Priority().Interval->isActive());
    on.form->Command2->click();
    EXPECT_FALSE(on.scanner->Priority().Interval->isActive());
}

// ---------------------------------------------------------------- resume delay

TEST(ResumeDelay, ScanWaitsAfterTheCarrierDropsAndHoldsAgainWhenItReturns)
{
    // A hand-run clock is injected through nowMs so that the delay can be checked at exact
    // milliseconds.
    qint64 now = 0;
    ScanHarness t([](auto& s) {
        s.WriteSetting(radio::kFlags, radio::kBack, "145500");
        Put(s, radio::kScanResumeDelay, "500");
    });
    t.scanner->Context().nowMs = [&now] { return now; };
    auto& busy = t.form->State().Busy;
    t.form->Command2->click();
    t.scanner->Timer1_Timer();   // 145500
    t.TakeLoads();

    // Each step sets the clock and the carrier, then ticks once. With a 500 ms delay the scan
    // moves only after 500 ms of quiet since the last drop. The return at 680 cancels the wait
    // that began at 200, and the drop at 700 allows a move at 1200 but not at 1150.
    const struct {
        qint64 at;
        bool busy;
        bool moves;
    } steps[] = {
        {100, true, false},   // held
        {200, false, false},  // dropped: waits
        {650, false, false},
        {680, true, false},   // back within the delay: held again
        {700, false, false},  // dropped again: the delay starts anew
        {1150, false, false},
        {1200, false, true},  // 500 ms after the last drop
        {1201, false, true},
    };
    for (const auto& s : steps) {
        now = s.at;
        busy = s.busy;
        t.scanner->Timer1_Timer();
        EXPECT_EQ(!t.TakeLoads().empty(), s.moves) << "at " << s.at;
    }
}

TEST(Lockouts, CarrierOnALockedOutFrequencyTheScanStartsOnDoesNotHoldIt)
{
    // The receiver was left on 145500, locked out and on the air.
    ScanHarness t([](auto& s) {
        s.WriteSetting(radio::kFlags, radio::kBack, "145500");
        Put(s, radio::kScanLockout, "145500");
    });
    // The scripted carrier makes the first Timer6 poll set Busy before the scan starts.
    t.h.log.statusScript = {0};
    t.form->Timer6_Timer();
    ASSERT_TRUE(t.form->State().Busy);
    // 145490..145510 contains the locked-out 145500.
    StartFromTo(t, "145490", "145510");
    for (int i = 0; i < 4; ++i) {
        t.scanner->Timer2_Timer();
        t.form->Timer6_Timer();   // quiet elsewhere
    }
    // Busy from before the start does not hold the scan, and the locked 145500 is passed over.
    EXPECT_EQ(KHz(t.TakeLoads()), (std::vector<int>{145490, 145495, 145505, 145510}));
}

TEST(Lockouts, EveryFrequencyLockedOutSaysSoAlsoWhenACarrierIsHeard)
{
    // The receiver was left on 145500, outside the range, with a carrier
    // that stays: the scan has nothing to scan and must not hold there.
    ScanHarness fromTo([](auto& s) {
        s.WriteSetting(radio::kFlags, radio::kBack, "145500");
        Put(s, radio::kScanLockout, "145000;145005;145010");
    });
    // A status of 0 on every poll keeps the carrier up, as the ASSERT after the poll confirms.
    fromTo.h.log.idleStatus = 0;
    fromTo.form->Timer6_Timer();
    ASSERT_TRUE(fromTo.form->State().Busy);
    StartFromTo(fromTo, "145000", "145010");
    // Even with Busy set, the first tick finds nothing to load and stops with the message instead
    // of holding.
    fromTo.scanner->Timer2_Timer();
    EXPECT_FALSE(fromTo.form->Timer2->isActive());
    EXPECT_EQ(fromTo.form->Command2->text(), "Scan");
    EXPECT_EQ(Messages(fromTo), QStringList{scan::kAllLockedOut});

    // The carrier on the locked-out frequency the range scan starts on.
    ScanHarness range([](auto& s) {
        s.WriteSetting(radio::kSettings, radio::kBottomBoundary, "145000");
        s.WriteSetting(radio::kSettings, radio::kTopBoundary, "145010");
        // 145005 lies inside the narrowed band and is itself locked out.
        s.WriteSetting(radio::kFlags, radio::kBack, "145005");
        Put(s, radio::kScanLockout, "145000, 145005, 145010");
    });
    range.h.log.idleStatus = 0;
    range.form->Timer6_Timer();
    ASSERT_TRUE(range.form->State().Busy);
    range.form->Command2->click();
    range.scanner->Timer1_Timer();
    EXPECT_FALSE(range.form->Timer1->isActive());
    EXPECT_EQ(Messages(range), QStringList{scan::kAllLockedOut});
}
