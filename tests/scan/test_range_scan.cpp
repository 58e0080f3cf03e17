// The range scan: start, ticks, the wrap at the top of the band, holding on a
// busy frequency, stop and restart, and what it locks while it runs.

#include "scan_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Writes the back frequency that the window opens on, as the ASSERT that 145500 gives slider
// position 19700 shows.
void Back(radio::SettingsStore& store, const QString& khz) { store.WriteSetting(radio::kFlags, radio::kBack, khz); }

} // namespace

TEST(RangeScan, StartLocksTuningAndLoadsNothingThenTicksFromTheSliderPosition)
{
    ScanHarness t([](auto& s) {
        Back(s, "145500");
        StoreChannel(s, 3, "146000");
    });
    auto& f = *t.form;
    // 47000 + 5 * 19700 = 145500.
    ASSERT_EQ(f.Slider1->value(), 19700);
    // A recalled channel is set so the start can be seen clearing it.
    f.State().CurrentChannel = 3;

    f.Command2->click();
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_EQ(f.Command2->text(), "Stop");
    EXPECT_EQ(f.Label9->text(), "Scanning...");
    EXPECT_EQ(f.State().CurrentChannel, 0);
    EXPECT_EQ(WrongEnabled({f.Option1, f.Option2, f.Option3, f.Check1, f.Check4, f.Check3, f.Slider1, f.Command17,
                            f.Command15, f.Command16, f.Command14},
                           false),
              "");
    // Channel recall stays possible during a range scan.
    EXPECT_TRUE(f.ChannelButton(3)->isEnabled());
    EXPECT_TRUE(f.Command2->isEnabled());
    // Starting the scan loads nothing; the first load comes with the first tick.
    EXPECT_TRUE(t.TakeLoads().empty());

    // Ticks are fired by hand. The first one loads the slider's own position, 145500.
    t.scanner->Timer1_Timer();
    EXPECT_EQ(t.TakeLoads(), Sent1Loads({145500}));
    EXPECT_EQ(f.Label1->text(), "145500");
    t.scanner->Timer1_Timer();
    EXPECT_EQ(t.TakeLoads(), Sent1Loads({145505}));
    // After the second tick loads 145505 at 19701, the slider and Label2 show that position while
    // ScanPosition already holds 19702. Here the slider trails the scan position, unlike the
    // from-to scan, where the slider runs one ahead.
    EXPECT_EQ(f.Slider1->value(), 19701);
    EXPECT_EQ(f.Label2->text(), "19701");
    EXPECT_EQ(t.scanner->Range().ScanPosition(), 19702);
}

TEST(RangeScan, TopOfBandResetsSliderWhileDisplayKeepsUpperEdgeThenLoadsLowerEdge)
{
    // 219995 is position 34599, one below 34600, which is 220000, the top of the band.
    ScanHarness t([](auto& s) { Back(s, "219995"); });
    auto& f = *t.form;
    f.Command2->click();
    t.scanner->Timer1_Timer();
    t.scanner->Timer1_Timer();
    EXPECT_EQ(t.TakeLoads(), Sent1Loads({219995, 220000}));
    // Once the upper edge 220000 is loaded the slider is reset to 0, yet Label1 keeps 220000 until
    // 47000 is actually loaded.
    EXPECT_EQ(f.Slider1->value(), 0);
    EXPECT_EQ(f.Label1->text(), "220000");

    // A hold up there keeps that picture; a stop gives back the slider at 0.
    f.State().Busy = true;
    // A hold at the top loads nothing and leaves the 220000 display as it is.
    t.scanner->Timer1_Timer();
    EXPECT_TRUE(t.TakeLoads().empty());
    EXPECT_EQ(f.Label1->text(), "220000");
    f.State().Busy = false;

    t.scanner->Timer1_Timer();
    t.scanner->Timer1_Timer();
    // After the hold the scan goes on from the lower edge.
    EXPECT_EQ(t.TakeLoads(), Sent1Loads({47000, 47005}));
}

TEST(RangeScan, BandNotWholeStepsWrapsAfterLastFrequencyBelowUpperEdge)
{
    // 47000..220075 at 10 kHz: the slider's top position would show 220080.
    ScanHarness t([](auto& s) { s.WriteSetting(radio::kSettings, radio::kTopBoundary, "220075"); });
    auto& f = *t.form;
    // Option1 makes positions 10 kHz steps from 47000. (220075 - 47000) / 10 = 17307.5, which
    // gives a top position of 17308 that would show 220080, above the edge.
    f.Option1->setChecked(true);
    ASSERT_EQ(f.Slider1->maximum(), 17308);
    // 47000 + 10 * 17306 = 220060.
    t.TuneTo(17306);

    f.Command2->click();
    for (int i = 0; i < 3; ++i) t.scanner->Timer1_Timer();
    // The tick after 220070 wraps to 47000, because the next position, 220080, lies past the upper
    // edge.
    EXPECT_EQ(t.TakeLoads(), Sent1Loads({220060, 220070, 47000}));
    EXPECT_EQ(f.Slider1->value(), 0);   // the position of the 47000 just loaded

    // No loaded frequency equalled the upper edge: the slider was never reset
    // early, it stood on 17307 after the tick that loaded 220070.
    f.Command2->click();
    // Stop and retune so the slider can be looked at after only two ticks.
    t.TuneTo(17306);
    f.Command2->click();
    t.scanner->Timer1_Timer();
    t.scanner->Timer1_Timer();
    // After loading 220070 the slider stands on that frequency's own position, 17307. It is not
    // reset to 0, because 220070 is not the upper edge.
    EXPECT_EQ(f.Slider1->value(), 17307);
    EXPECT_EQ(f.Label1->text(), "220070");
}

TEST(RangeScan, HoldsWhileBusyRewritingCommentAndResumesWithNextPosition)
{
    ScanHarness t([](auto& s) { Back(s, "145500"); });
    auto& f = *t.form;
    f.Command2->click();
    t.scanner->Timer1_Timer();
    // The first load, 145500, is drained so that only loads made during the hold are counted.
    t.TakeLoads();

    f.State().Busy = true;
    for (int i = 0; i < 3; ++i) {
        // The comment is rewritten before each held tick, yet Label9 must keep "Scanning..." every
        // time.
        f.Radio().SetComment("comment of a channel");
        t.scanner->Timer1_Timer();
        EXPECT_EQ(f.Label9->text(), "Scanning...");
    }
    EXPECT_TRUE(t.TakeLoads().empty());
    EXPECT_EQ(f.Label1->text(), "145500");
    // The slider stays on the held position 19700.
    EXPECT_EQ(f.Slider1->value(), 19700);

    f.State().Busy = false;
    t.scanner->Timer1_Timer();
    t.scanner->Timer1_Timer();
    // The scan resumes with the next position, 145505, not with the held one.
    EXPECT_EQ(t.TakeLoads(), Sent1Loads({145505, 145510}));
}

TEST(RangeScan, CommentLineIsLeftAloneOnlyWhenEveryChannelIsTheShownFrequency)
{
    ScanHarness t([](auto& s) {
        Back(s, "145500");
        // All ten channels hold the shown frequency, 145500.
        for (int k = 1; k <= 10; ++k) StoreChannel(s, k, "145500");
    });
    auto& f = *t.form;
    f.Command2->click();
    f.Radio().SetComment("all ten");
    f.State().Busy = true;
    t.scanner->Timer1_Timer();
    // With every channel on the shown frequency, the held scan shows the radio's comment in place
    // of "Scanning...".
    EXPECT_EQ(f.Label9->text(), "all ten");
}

TEST(RangeScan, StopUnlocksKeepsLastLoadAndRestartBeginsAtSliderPosition)
{
    ScanHarness t([](auto& s) { Back(s, "145500"); });
    auto& f = *t.form;
    f.Command2->click();
    t.scanner->Timer1_Timer();
    t.scanner->Timer1_Timer();
    t.TakeLoads();
    // Text2 is disabled by hand so the stop can be seen enabling it again.
    f.Text2->setEnabled(false);   // re-enabled by the stop as well
    f.State().CurrentChannel = 4;

    f.Command2->click();
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(f.Command2->text(), "Scan");
    EXPECT_EQ(f.Label9->text(), "");
    EXPECT_EQ(f.State().CurrentChannel, 0);
    EXPECT_EQ(WrongEnabled({f.Option1, f.Option2, f.Option3, f.Check1, f.Check4, f.Text6, f.Text2, f.Command15,
                            f.Command17, f.Command16, f.Check3, f.Command14, f.Slider1},
                           true),
              "");
    EXPECT_TRUE(t.TakeLoads().empty());
    // The display keeps the last load, 145505.
    EXPECT_EQ(f.Label1->text(), "145505");

    // The slider stands on the frequency loaded last; a restart loads it again.
    f.Command2->click();
    t.scanner->Timer1_Timer();
    t.scanner->Timer1_Timer();
    EXPECT_EQ(t.TakeLoads(), Sent1Loads({145505, 145510}));
}

TEST(RangeScan, RunsOnTheRealTimerAtTheStoredSpeed)
{
    ScanHarness t([](auto& s) {
        Back(s, "145500");
        // A 1 ms speed makes Timer1 fire often during the bounded wait below.
        s.WriteSetting(radio::kSettings, radio::kScanSpeed, "1");
    });
    auto& f = *t.form;
    EXPECT_EQ(f.Timer1->interval(), 1);
    f.Command2->click();
    QElapsedTimer waited;
    waited.start();
    while (t.h.log.writes.size() < 3 * 66 && waited.elapsed() < 5000) QCoreApplication::processEvents();
    f.Command2->click();
    const auto loads = t.TakeLoads();
    ASSERT_GE(loads.size(), 3u);
    // However many ticks ran, each load must be the next 5 kHz step after 145500, with none
    // skipped or repeated.
    for (std::size_t i = 0; i < loads.size(); ++i) EXPECT_EQ(loads[i].shownKHz, 145500 + 5 * static_cast<int>(i));
}

// Intervals a timer cannot take are brought into 1 ms .. 1 hour; the scans
// still start and tick.
TEST(ScanTimers, StoredSpeedsAreClampedIntoWhatATimerTakes)
{
    // Unreadable, empty, zero and negative texts give 1 ms. Fractions round half to even, so 2.5
    // gives 2 and 3.5 gives 4. Values of 1e12 and 1e400 are held at 3600000 ms, one hour.
    const struct {
        const char* stored;
        int interval;
    } cases[] = {{"0", 1}, {"-5", 1}, {"abc", 1}, {"", 1}, {"2.5", 2}, {"3.5", 4}, {"400", 400},
                 {"3600000", 3600000}, {"1e12", 3600000}, {"1e400", 3600000}};
    for (const auto& c : cases) {
        ScanHarness t([&](auto& s) {
            // One text goes into all three speed keys, so each case checks Timer1, Timer2 and
            // Timer3 together.
            s.WriteSetting(radio::kSettings, radio::kScanSpeed, c.stored);
            s.WriteSetting(radio::kSettings, radio::kScanSpeedFromTo, c.stored);
            s.WriteSetting(radio::kSettings, radio::kChannelScanSpeed, c.stored);
        });
        auto& f = *t.form;
        EXPECT_EQ(f.Timer1->interval(), c.interval) << c.stored;
        EXPECT_EQ(f.Timer2->interval(), c.interval) << c.stored;
        EXPECT_EQ(f.Timer3->interval(), c.interval) << c.stored;
        // Starting the range scan must keep the clamped interval rather than read a fresh one.
        f.Command2->click();
        EXPECT_TRUE(f.Timer1->isActive()) << c.stored;
        EXPECT_EQ(f.Timer1->interval(), c.interval) << c.stored;
    }
}
