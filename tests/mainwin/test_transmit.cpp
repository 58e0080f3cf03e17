// Transmit mode: the port sequences both ways, the lock-out, and the cases
// where a channel frequency has no place on the slider.

#include "support/gui_fixture.h"

#include "channels/recall.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Builds one main window per test over a store holding the defaults, channel 3 (RX 145500, TX
// 144900) and a BACK flag of 145500. These settings are written before the window is built and
// loaded. The fixture then attaches channel recall, loads the form, marks it active and clears the
// port log.
struct TransmitFixture {
    MainWindowHarness h;
    mainwin::Form1* f = nullptr;
    channels::ChannelRecall* recall = nullptr;

    TransmitFixture()
    {
        WriteDefaults(*h.store);
        h.store->WriteSetting("Channels(RX)", "$3", "145500");
        h.store->WriteSetting("Channels(TX)", "$3", "144900");
        h.store->WriteSetting(radio::kFlags, "BACK", "145500");
        f = &h.Build();
        recall = channels::AttachChannelRecall(*f);
        f->Form_Load();
        h.tracker->NoteActive(f);
        // Clearing here drops the start-up traffic, so each test's expected writes cover only what
        // its own actions send.
        h.log.Clear();
    }
};

// Takes `a` by value so it can append `b` to its own copy and return it. The tests use it to join
// a lone switch write with a load's write sequence.
std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(Transmit, ChannelSequencesAtEachStep)
{
    // Each case pairs a radio option with the slider positions expected for 144900 and 145500. The
    // 600 kHz between those two frequencies spans 120 positions under Option2, 60 under Option1
    // and 24 under Option3. Those are 5, 10 and 25 kHz per position.
    const struct { QRadioButton* mainwin::Form1::*option; int txPos; int rxPos; } cases[] = {
        {&mainwin::Form1::Option2, 19580, 19700},
        {&mainwin::Form1::Option1, 9790, 9850},
        {&mainwin::Form1::Option3, 3916, 3940},
    };
    for (const auto& c : cases) {
        // A new fixture for every case, so the option, channel and port log of one case never
        // reach the next.
        TransmitFixture t;
        auto& f = *t.f;
        (f.*c.option)->setChecked(true);
        t.recall->NumberButton(3);
        t.h.log.Clear();

        // Into transmit: the port must see a lone 8 followed by a Sent2 load of the TX frequency.
        // Every control that could retune is disabled, while Command1 and Command17 stay usable.
        f.Check4->click();
        EXPECT_EQ(f.Label5->text(), "TX");
        EXPECT_EQ(f.Check4->text(), "RX");
        EXPECT_EQ(f.Slider1->value(), c.txPos);
        EXPECT_EQ(f.Label1->text(), "144900");
        EXPECT_EQ(t.h.log.writes, Concat({8}, Sent2Writes(WordFor(144900))));
        for (QWidget* w : {static_cast<QWidget*>(f.Slider1), static_cast<QWidget*>(f.Option1),
                           static_cast<QWidget*>(f.Check1), static_cast<QWidget*>(f.Check3),
                           static_cast<QWidget*>(f.Command2), static_cast<QWidget*>(f.Command14),
                           static_cast<QWidget*>(f.Command15), static_cast<QWidget*>(f.ChannelButton(3))})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(f.Command1->isEnabled());
        EXPECT_TRUE(f.Command17->isEnabled());

        t.h.log.Clear();
        // Out of transmit the order reverses: first the Sent2 load of the RX frequency, then a
        // lone 0. Button 3 is enabled again and button 4 stays disabled.
        f.Check4->click();
        EXPECT_EQ(f.Label5->text(), "RX");
        EXPECT_EQ(f.Check4->text(), "TX");
        EXPECT_EQ(f.Slider1->value(), c.rxPos);
        EXPECT_EQ(f.Label1->text(), "145500");
        EXPECT_EQ(t.h.log.writes, Concat(Sent2Writes(WordFor(145500)), {0}));
        EXPECT_TRUE(f.ChannelButton(3)->isEnabled());
        EXPECT_FALSE(f.ChannelButton(4)->isEnabled());
        EXPECT_TRUE(f.Slider1->isEnabled());
    }
}

TEST(Transmit, WithoutChannelTransmitsOnTheShownFrequency)
{
    TransmitFixture t;
    auto& f = *t.f;
    t.recall->NumberButton(3);
    // Two positions above 145500 must show 145510, which is 5 kHz per position under the default
    // option.
    f.Slider1->setValue(f.Slider1->value() + 2);
    f.Slider1_Scroll();   // any user movement leaves the channel
    EXPECT_EQ(f.State().CurrentChannel, 0);
    t.h.log.Clear();

    // With no channel current, transmit loads whatever frequency is shown. Leaving transmit writes
    // only the 0, with no receive load after it.
    f.Check4->click();
    EXPECT_EQ(f.Label1->text(), "145510");
    EXPECT_EQ(t.h.log.writes, Concat({8}, Sent2Writes(WordFor(145510))));
    t.h.log.Clear();
    f.Check4->click();
    EXPECT_EQ(t.h.log.writes, std::vector<int>{0});
}

TEST(Transmit, ArrowsDoNotChangeTheTransmitChannel)
{
    TransmitFixture t;
    auto& f = *t.f;
    // Channel 4 gets only an RX entry, and LoadChannelTables lets the form see it. Next moves the
    // shown number to 4 while CurrentChannel stays 3, so transmit still uses channel 3's 144900.
    t.h.store->WriteSetting("Channels(RX)", "$4", "146000");
    f.LoadChannelTables();
    t.recall->NumberButton(3);
    t.recall->Next();
    EXPECT_EQ(f.Label17->text(), "4");
    EXPECT_EQ(f.State().CurrentChannel, 3);
    t.h.log.Clear();
    f.Check4->click();
    EXPECT_EQ(f.Label1->text(), "144900");
}

TEST(Transmit, ChannelWithoutPlaceOnTheSliderIsRefusedBeforeThePort)
{
    // Three TX values with no place on the slider: empty, above its range and below it. Each must
    // be refused before any port write, leaving the switch unchecked, the form in receive and
    // exactly one error message shown.
    for (const char* tx : {"", "300000", "1000"}) {
        TransmitFixture t;
        auto& f = *t.f;
        t.h.store->WriteSetting("Channels(TX)", "$3", tx);
        f.LoadChannelTables();
        t.recall->NumberButton(3);
        t.h.log.Clear();
        f.Check4->click();
        EXPECT_TRUE(t.h.log.writes.empty()) << tx;
        EXPECT_EQ(f.Check4->text(), "TX");
        EXPECT_FALSE(f.Check4->isChecked());
        EXPECT_EQ(f.Label5->text(), "RX");
        EXPECT_TRUE(f.Slider1->isEnabled());
        // ASSERT rather than EXPECT, so `shown[0]` is read only when a message exists.
        ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
        EXPECT_EQ(t.h.toolkit.shown[0].title, "Ошибка");
        EXPECT_EQ(t.h.toolkit.shown[0].icon, mainwin::MessageIcon::Error);
    }
}

TEST(Transmit, ReceiveFrequencyOutsideTheBandLeavesTransmitAndSaysWhy)
{
    TransmitFixture t;
    auto& f = *t.f;
    // Channel 5's RX 300000 is off the slider, so recalling it gives a message but still makes it
    // current. On transmit its TX 145000 is used. Leaving transmit writes only the 0, returns to
    // RX and shows a second message.
    t.h.store->WriteSetting("Channels(RX)", "$5", "300000");
    t.h.store->WriteSetting("Channels(TX)", "$5", "145000");
    f.LoadChannelTables();
    t.recall->NumberButton(5);   // refused, but the channel is current
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    f.Check4->click();
    EXPECT_EQ(f.Label1->text(), "145000");
    t.h.log.Clear();
    f.Check4->click();
    EXPECT_EQ(t.h.log.writes, std::vector<int>{0});
    EXPECT_EQ(f.Label5->text(), "RX");
    EXPECT_EQ(t.h.toolkit.shown.size(), 2u);
}

TEST(Transmit, ActivationKeepsTheLockOutAndDefersARestart)
{
    TransmitFixture t;
    auto& f = *t.f;
    t.recall->NumberButton(3);
    f.Check4->click();
    t.h.log.Clear();

    // While transmitting, the lower boundary changes, LOCK is cleared and a retune is requested.
    // Activation must then write nothing and drop the channel, keep button 3 disabled, keep the TX
    // frequency and leave LOCK reading "1".
    t.h.store->WriteSetting(radio::kSettings, "Buttom_boundary", "100000");
    t.h.store->WriteSetting(radio::kFlags, "LOCK", "0");
    f.RequestRetune();
    f.Form_Activate();
    EXPECT_TRUE(t.h.log.writes.empty());
    EXPECT_EQ(f.State().CurrentChannel, 0);
    EXPECT_FALSE(f.ChannelButton(3)->isEnabled());
    EXPECT_EQ(f.Label1->text(), "144900");
    EXPECT_EQ(t.h.Read(radio::kFlags, "LOCK"), "1");

    // The deferred retune runs once transmit ends: a 0, then a Sent1 load of 100000, with the
    // slider maximum now 24000.
    f.Check4->click();
    EXPECT_EQ(t.h.log.writes, Concat({0}, Sent1Writes(WordFor(100000), 0)));
    EXPECT_EQ(f.Label1->text(), "100000");
    EXPECT_EQ(f.Slider1->maximum(), 24000);
}
