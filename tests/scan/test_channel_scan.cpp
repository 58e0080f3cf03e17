// The channel scan: the mode on Check3, choosing channels with the toggles,
// the cycle over them, holding, stop and restart, changing the choice while
// it runs.

#include "scan_fixture.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Channels 1, 2, 5 and 9 stored; channel-scan mode on.
struct Channels : ScanHarness {
    // Stores channels 1, 2, 5 and 9; all other channels stay empty.
    Channels()
        : ScanHarness([](auto& s) {
              StoreChannel(s, 1, "144000");
              StoreChannel(s, 2, "145500");
              StoreChannel(s, 5, "146000");
              StoreChannel(s, 9, "151825");
          })
    {
        // Channel-scan mode is switched on only after the window has loaded, as a user would do
        // it.
        form->Check3->setChecked(true);
    }

    void Choose(std::initializer_list<int> channels)
    {
        // Toggle indices are zero-based. Each click flips the toggle, so choosing a channel a
        // second time clears it.
        for (int k : channels) form->Check2(k - 1)->click();
    }

    std::vector<SeenLoad> Ticks(int n)
    {
        // Ticks are called directly rather than waiting on Timer3, so each call is exactly one
        // step of the cycle.
        for (int i = 0; i < n; ++i) scanner->Timer3_Timer();
        return TakeLoads();
    }
};

} // namespace

TEST(ChannelScan, ModeSwapsChannelButtonsForTogglesAndLocksTheOtherModes)
{
    Channels t;
    auto& f = *t.form;
    // In the mode, tuning, the step options, the range scan and transmit are locked, while the
    // scan button is enabled.
    EXPECT_EQ(WrongEnabled({f.Command14, f.Option2, f.Option1, f.Option3, f.Check1, f.Command2, f.Check4}, false), "");
    EXPECT_TRUE(f.Command4->isEnabled());
    for (int k = 1; k <= 10; ++k) {
        EXPECT_FALSE(f.Check2(k - 1)->isHidden()) << k;
        EXPECT_TRUE(f.ChannelButton(k)->isHidden()) << k;
    }

    f.Check3->setChecked(false);
    EXPECT_EQ(WrongEnabled({f.Command14, f.Option2, f.Option1, f.Option3, f.Check1, f.Command2, f.Check4}, true), "");
    EXPECT_FALSE(f.Command4->isEnabled());
    for (int k = 1; k <= 10; ++k) {
        EXPECT_TRUE(f.Check2(k - 1)->isHidden()) << k;
        EXPECT_FALSE(f.ChannelButton(k)->isHidden()) << k;
        // With the mode off, only channel buttons with a stored frequency are enabled.
        EXPECT_EQ(f.ChannelButton(k)->isEnabled(), k == 1 || k == 2 || k == 5 || k == 9) << k;
    }
}

TEST(ChannelScan, ChosenChannelsAreVisitedInChannelOrderWhateverTheClickOrder)
{
    Channels t;
    auto& f = *t.form;
    t.Choose({9, 2, 5});
    // The scan start resets the current channel to 0, even if it was set before.
    f.State().CurrentChannel = 5;
    f.Command4->click();
    EXPECT_TRUE(f.Timer3->isActive());
    EXPECT_EQ(f.Command4->text(), "Stop");
    EXPECT_EQ(f.Label9->text(), "Scanning...");
    EXPECT_EQ(f.State().CurrentChannel, 0);
    EXPECT_EQ(WrongEnabled({f.Slider1, f.Check3, f.Command15, f.Command16, f.Command17}, false), "");
    // While scanning, only toggles of stored channels stay clickable.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Check2(i)->isEnabled(), i == 0 || i == 1 || i == 4 || i == 8) << i;
    EXPECT_TRUE(t.TakeLoads().empty());   // the click itself loads nothing at 5 kHz

    // Channels are visited in ascending order 2, 5, 9 and then wrap to 2, whatever the order of
    // the clicks.
    EXPECT_EQ(t.Ticks(4), Sent1Loads({145500, 146000, 151825, 145500}));
    EXPECT_EQ(f.Slider1->value(), 19700);
    EXPECT_EQ(f.Label1->text(), "145500");
    EXPECT_EQ(f.Label9->text(), "Scanning...");   // the tick leaves the comment line to the indicator
}

TEST(ChannelScan, OneChannelChosenIsLoadedOnEveryTick)
{
    Channels t;
    t.Choose({5});
    t.form->Command4->click();
    EXPECT_EQ(t.Ticks(3), Sent1Loads({146000, 146000, 146000}));
}

TEST(ChannelScan, StartAtAnotherStepSwitchesTo5kHzAndLoadsLowerEdgeFirst)
{
    for (QRadioButton* mainwin::Form1::*option : {&mainwin::Form1::Option1, &mainwin::Form1::Option3}) {
        ScanHarness t([](auto& s) {
            StoreChannel(s, 2, "145500");
            StoreChannel(s, 9, "151825");
        });
        auto& f = *t.form;
        (f.*option)->setChecked(true);
        f.Text2->setText("145000");
        f.Text6->setText("145020");
        f.Check3->setChecked(true);
        f.Check2(1)->click();
        f.Check2(8)->click();
        t.TakeLoads();

        f.Command4->click();
        EXPECT_TRUE(f.Option2->isChecked());
        EXPECT_FALSE(f.Option1->isChecked());
        EXPECT_FALSE(f.Option3->isChecked());
        EXPECT_EQ(f.Label3->text(), "5");
        EXPECT_EQ(f.State().StepFactor, 1);
        EXPECT_EQ(f.Slider1->maximum(), 34600);
        EXPECT_EQ(f.Text2->text(), "");
        EXPECT_EQ(f.Text6->text(), "");
        EXPECT_EQ(t.TakeLoads(), Sent1Loads({47000}));
        for (int i = 0; i < 2; ++i) t.scanner->Timer3_Timer();
        EXPECT_EQ(t.TakeLoads(), Sent1Loads({145500, 151825}));
    }
}

TEST(ChannelScan, NoUsableChoiceIsRefusedWithAMessage)
{
    // Nothing chosen; or only a channel emptied in the store since the
    // window last read it.
    for (bool chooseEmptied : {false, true}) {
        Channels t;
        auto& f = *t.form;
        if (chooseEmptied) {
            t.Choose({5});
            // The scan list is read from the store at start, so a toggle on an emptied channel
            // counts as no choice.
            StoreChannel(*t.h.store, 5, "");
        }
        f.Command4->click();
        ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
        // The message, its title, icon and buttons are all checked, not just that some box
        // appeared.
        EXPECT_EQ(t.h.toolkit.shown[0].text, "Нужно выбрать хотябы отдин канал!");
        EXPECT_EQ(t.h.toolkit.shown[0].title, "Ошибка");
        EXPECT_EQ(t.h.toolkit.shown[0].icon, mainwin::MessageIcon::Error);
        EXPECT_EQ(t.h.toolkit.shown[0].buttons, mainwin::MessageButtons::Ok);
        EXPECT_FALSE(f.Timer3->isActive());
        EXPECT_EQ(f.Command4->text(), "Channel scan");
        EXPECT_TRUE(f.Check3->isEnabled());
    }
}

TEST(ChannelScan, ChannelEmptiedInStoreIsSkipped)
{
    Channels t;
    t.Choose({2, 5, 9});
    StoreChannel(*t.h.store, 5, "");
    t.form->Command4->click();
    // Channel 5 is left out of the list built at start, so the cycle is 2, 9, 2.
    EXPECT_EQ(t.Ticks(3), Sent1Loads({145500, 151825, 145500}));
}

TEST(ChannelScan, HoldsOnBusyChannelAndGoesOnWithTheNextOne)
{
    Channels t;
    auto& f = *t.form;
    t.Choose({2, 5, 9});
    f.Command4->click();
    EXPECT_EQ(t.Ticks(2), Sent1Loads({145500, 146000}));
    f.State().Busy = true;
    // While busy, ticks load nothing and the display stays on channel 5. The next free tick moves
    // on to 9 rather than reloading 5.
    EXPECT_TRUE(t.Ticks(3).empty());
    EXPECT_EQ(f.Label1->text(), "146000");
    f.State().Busy = false;
    EXPECT_EQ(t.Ticks(2), Sent1Loads({151825, 145500}));
}

TEST(ChannelScan, StopThenRestartGoesOnAfterTheChannelLoadedLast)
{
    Channels t;
    auto& f = *t.form;
    t.Choose({2, 5, 9});
    f.Command4->click();
    t.Ticks(2);
    // Setting the current channel here shows that the stop clears it, and that the restart does
    // not depend on it.
    f.State().CurrentChannel = 2;

    f.Command4->click();
    EXPECT_FALSE(f.Timer3->isActive());
    EXPECT_EQ(f.Command4->text(), "Channel Scan");
    EXPECT_EQ(f.Label9->text(), "");
    EXPECT_EQ(f.State().CurrentChannel, 0);
    EXPECT_EQ(WrongEnabled({f.Slider1, f.Command15, f.Command16, f.Command17, f.Check3}, true), "");
    EXPECT_TRUE(t.TakeLoads().empty());
    // Stopping loads nothing, and the display stays on the last channel loaded.
    EXPECT_EQ(f.Label1->text(), "146000");

    f.Command4->click();
    EXPECT_EQ(f.Command4->text(), "Stop");
    // The restart continues from the place after channel 5, not from the top of the list.
    EXPECT_EQ(t.Ticks(2), Sent1Loads({151825, 145500}));
}

TEST(ChannelScan, ListShorterThanTheRememberedPlaceStartsAgainAtItsTop)
{
    // Stopped after channels 2 and 5; channels 5 and 9 are then emptied by
    // another window, so the list rebuilt at the restart holds channel 2 only.
    Channels t;
    auto& f = *t.form;
    t.Choose({2, 5, 9});
    f.Command4->click();
    t.Ticks(2);
    f.Command4->click();
    StoreChannel(*t.h.store, 5, "");
    StoreChannel(*t.h.store, 9, "");

    f.Command4->click();
    // The remembered place lies past the end of the one-entry list, so the cycle starts again at
    // its top.
    ASSERT_EQ(t.scanner->Channel().ScanListCount(), 1);
    EXPECT_EQ(t.Ticks(2), Sent1Loads({145500, 145500}));
    EXPECT_EQ(f.Slider1->value(), 19700);
}

TEST(ChannelScan, ChangingTheChoiceWhileScanningLoadsTheFirstChosenAtOnceAndRestartsTheCycle)
{
    Channels t;
    auto& f = *t.form;
    t.Choose({2, 5, 9});
    f.Command4->click();
    t.Ticks(2);

    t.Choose({1});
    // A toggle change while scanning loads the first chosen channel at once, using the toggles'
    // transmit-switch sequence. The next ticks restart from the top of the new list.
    EXPECT_EQ(t.TakeLoads(), (std::vector<SeenLoad>{{144000, true}}));
    EXPECT_EQ(f.Label1->text(), "144000");
    EXPECT_EQ(t.Ticks(3), Sent1Loads({144000, 145500, 146000}));

    t.Choose({1});   // cleared again: channel 2 is first now
    EXPECT_EQ(t.TakeLoads(), (std::vector<SeenLoad>{{145500, true}}));
    EXPECT_EQ(t.Ticks(2), Sent1Loads({145500, 146000}));

    // A toggle changed while the scan is stopped loads nothing.
    f.Command4->click();
    t.Choose({1});
    // Toggle changes reload only while the scan runs.
    EXPECT_TRUE(t.TakeLoads().empty());
}

TEST(ChannelScan, EveryToggleClearedWhileScanningLeavesTicksWithNothingToLoad)
{
    // By the user, or by the window's activation, which clears them all.
    for (bool byActivation : {false, true}) {
        Channels t;
        auto& f = *t.form;
        t.Choose({2, 5, 9});
        f.Command4->click();
        t.Ticks(2);
        if (byActivation) f.Form_Activate();
        else t.Choose({2, 5, 9});
        t.TakeLoads();   // the toggles' own loads while the list shrinks

        // An empty list leaves the scan running with nothing to load, and the slider stays within
        // its range.
        EXPECT_TRUE(t.Ticks(3).empty());
        EXPECT_TRUE(f.Timer3->isActive());
        EXPECT_GE(f.Slider1->value(), 0);
        EXPECT_LE(f.Slider1->value(), f.Slider1->maximum());

        // Choosing again brings the scan back.
        t.Choose({9});
        EXPECT_EQ(t.TakeLoads(), (std::vector<SeenLoad>{{151825, true}}));
        EXPECT_EQ(t.Ticks(2), Sent1Loads({151825, 151825}));
    }
}
