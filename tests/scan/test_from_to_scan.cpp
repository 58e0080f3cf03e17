// The from-to scan: the mode on Check1, filling and checking the limits,
// the scan between them, holding, stop and restart.

#include "scan_fixture.h"

#include <gtest/gtest.h>

using namespace testsupport;
using scan::kLimitsCoincide;
using scan::kLowerAboveUpper;
using scan::kLowerLimitFormat;
using scan::kUpperLimitFormat;

namespace {

// Window tuned to 145500 with channels 2 and 4 stored, from-to mode on.
struct FromTo : ScanHarness {
    // Builds each test's window from a store that already holds the back frequency 145500 and
    // channels 2 and 4, so the tests can see which buttons a stored channel brings back. Positions
    // count 5 kHz steps up from 47000, so 47000 + 5 * 19700 = 145500 is where the slider starts.
    FromTo()
        : ScanHarness([](auto& s) {
              s.WriteSetting(radio::kFlags, radio::kBack, "145500");
              StoreChannel(s, 2, "145000");
              StoreChannel(s, 4, "146000");
          })
    {
        // Ticking Check1 in the constructor puts every test here into from-to mode before its
        // first step, so each test starts with the steps, the mode options and the channel buttons
        // locked.
        form->Check1->setChecked(true);
    }

    // Types the limits and clicks Scan.
    void Click(const QString& from, const QString& to)
    {
        // Both boxes are set before the click so that the click checks them as a pair. An empty
        // string leaves a box for the click to fill from the shown frequency, as the case table
        // below shows.
        form->Text2->setText(from);
        form->Text6->setText(to);
        form->Command2->click();
    }

    // Fires Timer2's handler by hand n times instead of waiting on the real timer. It then drains
    // the recorded loads and keeps only the shown kHz, so the result lists the frequencies in load
    // order and the next call starts from an empty record.
    std::vector<int> Ticks(int n)
    {
        for (int i = 0; i < n; ++i) scanner->Timer2_Timer();
        std::vector<int> khz;
        for (const auto& l : TakeLoads()) khz.push_back(l.shownKHz);
        return khz;
    }

    // Collects the text of every message box the toolkit recorded. Along the way it checks that
    // each one is an error box with the title "Ошибка" and an OK button only, so an empty list
    // means the click raised no message.
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& m : h.toolkit.shown) {
            EXPECT_EQ(m.title, "Ошибка");
            EXPECT_EQ(m.icon, mainwin::MessageIcon::Error);
            EXPECT_EQ(m.buttons, mainwin::MessageButtons::Ok);
            texts << m.text;
        }
        return texts;
    }
};

} // namespace

TEST(FromToScan, ModeLocksStepsTransmitChannelModeAndButtonsAndLeavingRereadsChannels)
{
    FromTo t;
    auto& f = *t.form;
    // The five steps and options compared against false must all be disabled while the mode is on;
    // the ten channel buttons are checked one by one after.
    EXPECT_EQ(WrongEnabled({f.Option1, f.Option2, f.Option3, f.Check4, f.Check3}, false), "");
    for (int k = 1; k <= 10; ++k) EXPECT_FALSE(f.ChannelButton(k)->isEnabled()) << k;
    EXPECT_TRUE(f.Command2->isEnabled());

    // A channel added and one emptied meanwhile (by another window).
    StoreChannel(*t.h.store, 7, "150000");
    StoreChannel(*t.h.store, 4, "");
    f.Check1->setChecked(false);
    EXPECT_EQ(WrongEnabled({f.Option1, f.Option2, f.Option3, f.Check4, f.Check3}, true), "");
    // Only channels that hold a frequency get a button back: channel 2 from setup and channel 7
    // just stored, while channel 4 is now empty.
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(f.ChannelButton(k)->isEnabled(), k == 2 || k == 7) << k;
    // ChanRx is indexed from zero: channel 7 is element 6 and channel 4 is element 3, which reads
    // 0 once the channel is emptied.
    EXPECT_EQ(f.State().ChanRx[6], 150000);
    EXPECT_EQ(f.State().ChanRx[3], 0);
}

TEST(FromToScan, ActivationKeepsChannelButtonsLockedWhileTheModeIsOn)
{
    // Coming back from another window re-reads the channels; a recall in the
    // middle of a from-to scan would carry the scan off its limits.
    for (bool scanning : {false, true}) {
        // Each pass gets a fresh window. The first pass has the mode on but idle, the second has a
        // scan running, and activation must keep every button locked in both.
        FromTo t;
        auto& f = *t.form;
        // 145000..145020 covers five grid positions, 19600 to 19604.
        if (scanning) t.Click("145000", "145020");
        StoreChannel(*t.h.store, 7, "150000");   // added in another window meanwhile
        // Form_Activate is called directly, as on regaining focus. It must pick up channel 7,
        // checked through ChanRx[6], yet keep every button disabled.
        f.Form_Activate();
        for (int k = 1; k <= 10; ++k) EXPECT_FALSE(f.ChannelButton(k)->isEnabled()) << k << " scanning " << scanning;
        EXPECT_EQ(f.State().ChanRx[6], 150000);
        if (scanning) {
            // Six ticks over five positions show the scan is still on its limits after activation:
            // 145000 up to 145020, then the wrap back to 145000.
            EXPECT_EQ(t.Ticks(6), (std::vector<int>{145000, 145005, 145010, 145015, 145020, 145000}));
        }

        // Leaving the mode gives the stored channels their buttons back.
        if (scanning) f.Command2->click();
        // A running scan was stopped first, so in both passes Check1 is unticked on an idle
        // window.
        f.Check1->setChecked(false);
        // Channels 2 and 4 come from setup and 7 from the store change, so all three get their
        // buttons back.
        for (int k = 1; k <= 10; ++k)
            EXPECT_EQ(f.ChannelButton(k)->isEnabled(), k == 2 || k == 4 || k == 7) << k << " scanning " << scanning;
    }
}

TEST(FromToScan, ClickChecksLimitsInOrderFillsEmptyBoxesAndStartsOnlyWithBothValid)
{
    // Tuned to 145500 (position 19700) throughout.
    const struct {
        // The fields are: the typed limits, the one expected message (or none), the box texts
        // after the click, and whether Timer2 started. The accepted range is 47000..220000, since
        // 40000, 46995, 220005 and 230000 are refused. The from box is checked before the to box.
        // An empty box is filled with the shown 145500, the from box first and only one box per
        // click. Coincidence and order are checked last.
        const char* from;
        const char* to;
        QString message;
        const char* fromAfter;
        const char* toAfter;
        int slider;   // position after the click
        bool started;
    } cases[] = {
        {"40000", "145020", kLowerLimitFormat, "40000", "145020", 19700, false},
        {"abc", "", kLowerLimitFormat, "abc", "", 19700, false},
        {"220005", "", kLowerLimitFormat, "220005", "", 19700, false},
        {"145000", "230000", kUpperLimitFormat, "145000", "230000", 19700, false},
        {"", "46995", kUpperLimitFormat, "", "46995", 19700, false},   // before any filling
        {"", "", "", "145500", "", 19700, false},
        {"", "146000", "", "145500", "146000", 19700, false},
        {"145000", "", "", "145000", "145500", 19700, false},
        {"145500", "", kLimitsCoincide, "145500", "", 19700, false},
        {"146000", "", kLowerAboveUpper, "146000", "", 19700, false},
        {"145020", "145000", kLowerAboveUpper, "145020", "", 19604, false},
        {"145000", "145000", "", "145000", "145000", 19600, true},   // equal numbers typed pass
        {"47000", "220000", "", "47000", "220000", 0, true},
        {"145000", "145020", "", "145000", "145020", 19600, true},
    };
    // A fresh harness per case keeps the messages and loads of one row out of the next.
    for (const auto& c : cases) {
        FromTo t;
        auto& f = *t.form;
        t.Click(c.from, c.to);
        const QString where = QStringLiteral("from '%1' to '%2'").arg(c.from, c.to);
        // A click raises at most one message: a failed check ends the click before the later
        // checks run.
        EXPECT_EQ(t.Messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << where.toStdString();
        EXPECT_EQ(f.Text2->text(), c.fromAfter) << where.toStdString();
        EXPECT_EQ(f.Text6->text(), c.toAfter) << where.toStdString();
        // A started scan puts the slider on the from limit's position: 19600 for 145000, 0 for
        // 47000. The row with both limits typed in the wrong order moves it to 19604 (145020),
        // clears the to box and does not start. Every other refused row leaves 19700.
        EXPECT_EQ(f.Slider1->value(), c.slider) << where.toStdString();
        EXPECT_EQ(f.Timer2->isActive(), c.started) << where.toStdString();
        // Only Timer2 may start in from-to mode; Timer1 staying idle shows the click did not fall
        // back to the range scan.
        EXPECT_FALSE(f.Timer1->isActive());
        EXPECT_TRUE(t.TakeLoads().empty()) << where.toStdString();   // a click never loads
    }
}

TEST(FromToScan, LimitsSetByTuningAndClicking)
{
    FromTo t;
    auto& f = *t.form;
    // 47000 + 5 * 19600 = 145000.
    t.TuneTo(19600);   // 145000
    // With both boxes empty, the click only fills the from box from the shown frequency.
    f.Command2->click();
    EXPECT_EQ(f.Text2->text(), "145000");
    // Clicking again without retuning: the limits coincide.
    f.Command2->click();
    // The second click would fill the to box with 145000, the from limit itself, so it is refused
    // and the box stays empty.
    EXPECT_EQ(t.Messages(), QStringList{kLimitsCoincide});
    EXPECT_EQ(f.Text6->text(), "");

    // 47000 + 5 * 19604 = 145020.
    t.TuneTo(19604);   // 145020
    f.Command2->click();
    EXPECT_EQ(f.Text6->text(), "145020");
    // Filling the to box does not start the scan; the next click, with both boxes valid, does.
    EXPECT_FALSE(f.Timer2->isActive());
    f.Command2->click();
    EXPECT_TRUE(f.Timer2->isActive());
    EXPECT_EQ(t.Ticks(6), (std::vector<int>{145000, 145005, 145010, 145015, 145020, 145000}));
}

TEST(FromToScan, StartLocksControlsAndTicksCycleWithSliderOneAhead)
{
    FromTo t;
    auto& f = *t.form;
    // A recalled channel is set first so the start can be seen clearing it to 0.
    f.State().CurrentChannel = 2;
    t.Click("145000", "145020");
    EXPECT_EQ(f.Command2->text(), "Stop");
    EXPECT_EQ(f.Label9->text(), "Scanning...");
    EXPECT_EQ(f.State().CurrentChannel, 0);
    // Tuning, mode, limit and step controls are all locked while the from-to scan runs, leaving
    // only Command2, now Stop.
    EXPECT_EQ(WrongEnabled({f.Option1, f.Option2, f.Option3, f.Slider1, f.Check4, f.Check1, f.Text6, f.Text2,
                            f.Command17, f.Command15, f.Command16, f.Check3, f.Command14},
                           false),
              "");

    // The first tick loads the from limit itself. The display shows it while the slider already
    // stands on 19601, the next tick's position.
    EXPECT_EQ(t.Ticks(1), std::vector<int>{145000});
    EXPECT_EQ(f.Label1->text(), "145000");
    EXPECT_EQ(f.Slider1->value(), 19601);   // already on the next tick's position
    EXPECT_EQ(t.Ticks(4), (std::vector<int>{145005, 145010, 145015, 145020}));
    // After 145020 is loaded at 19604, the slider is set back to 19600 because the next tick wraps
    // to the from limit.
    EXPECT_EQ(f.Slider1->value(), 19600);
    EXPECT_EQ(f.Label1->text(), "145020");
    EXPECT_EQ(t.Ticks(2), (std::vector<int>{145000, 145005}));
}

TEST(FromToScan, LimitsOffTheGridAreReachedAtTheirNearestGridPosition)
{
    // Each limit is placed at its nearest 5 kHz grid position: 145012 goes to 145010, 145013 to
    // 145015, 145002 to 145000 and 145007 to 145005. When both limits land on one position, as
    // 145007..145007 does, that one frequency is loaded on every tick.
    const struct {
        const char* from;
        const char* to;
        std::vector<int> loads;
    } cases[] = {
        {"145000", "145012", {145000, 145005, 145010, 145000}},
        {"145000", "145013", {145000, 145005, 145010, 145015, 145000}},
        {"145002", "145010", {145000, 145005, 145010, 145000}},
        {"145007", "145007", {145005, 145005, 145005}},
    };
    for (const auto& c : cases) {
        FromTo t;
        t.Click(c.from, c.to);
        // Ticking once per expected load makes the last entry show where the wrap lands.
        EXPECT_EQ(t.Ticks(static_cast<int>(c.loads.size())), c.loads) << c.from << ".." << c.to;
    }
}

TEST(FromToScan, HoldKeepsHeldFrequencyShownWithSliderAheadThenGoesOn)
{
    FromTo t;
    auto& f = *t.form;
    t.Click("145000", "145020");
    // Two ticks load 145000 and 145005, leaving the slider on 19602.
    EXPECT_EQ(t.Ticks(2), (std::vector<int>{145000, 145005}));

    // A set Busy flag plus a rewritten comment stands for a carrier. The scan must hold and keep
    // "Scanning..." in Label9 instead of the comment.
    f.State().Busy = true;
    f.Radio().SetComment("comment");
    EXPECT_TRUE(t.Ticks(3).empty());
    EXPECT_EQ(f.Label9->text(), "Scanning...");
    EXPECT_EQ(f.Label1->text(), "145005");
    // The held 145005 stays shown while the slider stays on 19602, the position the next tick will
    // load.
    EXPECT_EQ(f.Slider1->value(), 19602);

    f.State().Busy = false;
    // Once Busy clears, the scan goes on at 145010 rather than loading the held frequency again.
    EXPECT_EQ(t.Ticks(1), std::vector<int>{145010});
}

TEST(FromToScan, StopKeepsModeLocksAndRestartRechecksAndBeginsAtFrom)
{
    FromTo t;
    auto& f = *t.form;
    t.Click("145000", "145020");
    // Three ticks load 145000, 145005 and 145010, leaving the slider on 19603.
    t.Ticks(3);
    f.Command2->click();
    EXPECT_FALSE(f.Timer2->isActive());
    EXPECT_EQ(f.Command2->text(), "Scan");
    EXPECT_EQ(f.Label9->text(), "");
    // A stop unlocks the limit boxes, the tuning controls, the step buttons and Check1, but leaves
    // the mode's own locks in place.
    EXPECT_EQ(WrongEnabled({f.Check1, f.Text6, f.Text2, f.Command15, f.Command16, f.Command17, f.Command14,
                            f.Slider1},
                           true),
              "");
    // Still in from-to mode.
    EXPECT_EQ(WrongEnabled({f.Option1, f.Option2, f.Option3, f.Check4, f.Check3}, false), "");
    for (int k = 1; k <= 10; ++k) EXPECT_FALSE(f.ChannelButton(k)->isEnabled()) << k;
    EXPECT_TRUE(t.TakeLoads().empty());
    EXPECT_EQ(f.Slider1->value(), 19603);   // one ahead of the 145010 shown

    // A restart checks the limits again: a to limit made invalid is refused.
    f.Text6->setText("999999");
    // A restart runs the same checks as a first start, and a refusal keeps the scan stopped.
    f.Command2->click();
    EXPECT_EQ(t.Messages(), QStringList{kUpperLimitFormat});
    f.Text6->setText("145010");
    // The restart begins at the from limit, not at 19603 where the slider stood. With 145010 as
    // the to limit the cycle is three positions long.
    f.Command2->click();
    EXPECT_EQ(t.Ticks(4), (std::vector<int>{145000, 145005, 145010, 145000}));

    // Leaving the mode after a stop gives the range scan back its button.
    f.Command2->click();
    f.Check1->setChecked(false);
    f.Command2->click();
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_FALSE(f.Timer2->isActive());
}
