// The carrier monitor, the busy skip and the channel indicator.

#include "support/gui_fixture.h"

#include "rig/carrier_detect.h"

#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Writes default settings with BACK as the start frequency, starts the window and empties the port
// log, so a test sees only its own traffic.
mainwin::Form1& Started(MainWindowHarness& h, const char* back = "145500")
{
    WriteDefaults(*h.store);
    h.store->WriteSetting(radio::kFlags, "BACK", back);
    auto& f = h.Start();
    h.log.Clear();
    return f;
}

// Queues one status byte for the next read, then runs the poll handler once.
void Poll(MainWindowHarness& h, int status)
{
    h.log.statusScript.push_back(static_cast<std::uint8_t>(status));
    h.form->Timer6_Timer();
}

} // namespace

TEST(CarrierMonitor, StatusThresholds)
{
    // Any status up to 126 counts as a carrier and lights BUSY; 127 and above do not.
    // radio::IsCarrier gives the same answer.
    const struct { int status; bool busy; } cases[] = {{0, true}, {63, true}, {126, true},
                                                       {127, false}, {128, false}, {255, false}};
    for (const auto& c : cases) {
        MainWindowHarness h;
        auto& f = Started(h);
        Poll(h, c.status);
        EXPECT_EQ(f.State().Busy, c.busy) << c.status;
        EXPECT_EQ(f.Label10->text(), c.busy ? "BUSY" : "") << c.status;
        EXPECT_EQ(radio::IsCarrier(c.status), c.busy);
    }
}

TEST(CarrierMonitor, CarrierThatStaysKeepsTheFrequencyWhereItAppeared)
{
    MainWindowHarness h;
    auto& f = Started(h);
    Poll(h, 63);
    EXPECT_EQ(f.State().BusyFreq, 145500);
    // Four slider positions move the frequency 20 kHz, but while the carrier stays, BusyFreq keeps
    // 145500.
    f.Slider1->setValue(f.Slider1->value() + 4);
    f.Slider1_Scroll();
    Poll(h, 63);
    EXPECT_EQ(f.State().BusyFreq, 145500);
    EXPECT_EQ(f.Label10->text(), "BUSY");

    // Dropping for a single poll and coming back raises it afresh.
    Poll(h, 127);
    EXPECT_FALSE(f.State().Busy);
    EXPECT_EQ(f.Label10->text(), "");
    Poll(h, 63);
    EXPECT_TRUE(f.State().Busy);
    // A fresh rise takes the current frequency: 145500 + 4·5 = 145520.
    EXPECT_EQ(f.State().BusyFreq, 145520);
}

TEST(CarrierMonitor, Command18RaisesBusyUntilTheNextPoll)
{
    MainWindowHarness h;
    auto& f = Started(h);
    // Command18 sets Busy without lighting the label; the next poll, at 200, clears it.
    f.Command18_Click();
    EXPECT_TRUE(f.State().Busy);
    EXPECT_EQ(f.Label10->text(), "");
    Poll(h, 200);
    EXPECT_FALSE(f.State().Busy);
}

TEST(BusySkip, StepsUpOnlyWhileBusyAndStaysAtTheTop)
{
    MainWindowHarness h;
    auto& f = Started(h);
    // Without Busy, a click on the display makes no port write.
    f.Label1_Click();
    EXPECT_TRUE(h.log.writes.empty());
    EXPECT_EQ(f.Label1->text(), "145500");

    Poll(h, 10);
    f.Option1->setChecked(true);   // 10 kHz, back to 47000
    h.log.Clear();
    f.Label1_Click();
    // The busy skip moves one slider position: 47000 + 10 = 47010, slider position 1, one load.
    // Busy stays set until the next poll.
    EXPECT_EQ(f.Label1->text(), "47010");
    EXPECT_EQ(f.Slider1->value(), 1);
    EXPECT_EQ(h.log.writes, Sent1Writes(WordFor(47010), 0));
    EXPECT_TRUE(f.State().Busy);

    // At the top of the slider the skip neither moves nor writes.
    f.Slider1->setValue(f.Slider1->maximum());
    h.log.Clear();
    f.Label1_Click();
    EXPECT_EQ(f.Slider1->value(), f.Slider1->maximum());
    EXPECT_TRUE(h.log.writes.empty());
}

TEST(ChannelIndicator, FollowsTheShownFrequency)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting("Channels(RX)", "$2", "145500");
    h.store->WriteSetting("Channels(RX)", "$5", "145500");
    h.store->WriteSetting("Channels(RX-cmt)", "$2", "two");
    h.store->WriteSetting("Channels(RX-cmt)", "$5", "five");
    h.store->WriteSetting(radio::kFlags, "BACK", "145500");
    auto& f = h.Start();

    f.Timer5_Timer();
    // Slots 2 and 5 both hold 145500, and the indicator shows slot 2.
    EXPECT_EQ(f.Label17->text(), "2");
    EXPECT_EQ(f.Label9->text(), "two");

    // A channel shown with blanks by its button stays while the frequency does.
    f.Radio().SetChannelShown("  5");
    f.Radio().SetComment("five");
    f.Timer5_Timer();
    EXPECT_EQ(f.Label17->text(), "  5");
    EXPECT_EQ(f.Label9->text(), "five");

    // One step off 145500 no slot matches, so the indicator shows NONE and the comment line
    // empties.
    f.Slider1->setValue(f.Slider1->value() + 1);
    f.Slider1_Scroll();
    f.Timer5_Timer();
    EXPECT_EQ(f.Label17->text(), "NONE");
    EXPECT_EQ(f.Label9->text(), "");

    // With "NONE" and no match, another text in the comment line stays.
    f.Radio().SetComment("Scanning...");
    f.Timer5_Timer();
    EXPECT_EQ(f.Label9->text(), "Scanning...");
}

TEST(BusySkip, DoesNothingWhileTransmitting)
{
    MainWindowHarness h;
    auto& f = Started(h);
    // Check4 switches transmit on; a busy click then writes nothing, and Label5 shows TX.
    f.Check4->click();
    Poll(h, 63);
    h.log.Clear();
    f.Label1_Click();
    EXPECT_TRUE(h.log.writes.empty());
    EXPECT_EQ(f.Label1->text(), "145500");
    EXPECT_EQ(f.Label5->text(), "TX");
}
