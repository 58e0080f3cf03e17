// Channel recall: number buttons, arrows, the band test and rounding.

#include "support/gui_fixture.h"

#include "channels/recall.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Builds a main window over a fresh store: defaults first, then each listed channel as an RX
// frequency with the comment "cmt k", then the BACK flag. All of it is written before Build and
// Form_Load, so the form loads these values. The log is cleared last, so a test sees only the
// writes its own steps cause.
struct RecallFixture {
    MainWindowHarness h;
    mainwin::Form1* f = nullptr;
    channels::ChannelRecall* recall = nullptr;

    // channels: {k, rx}
    explicit RecallFixture(std::initializer_list<std::pair<int, const char*>> stored, const char* back = "100000")
    {
        WriteDefaults(*h.store);
        for (const auto& [k, rx] : stored) {
            h.store->WriteSetting("Channels(RX)", radio::ChannelKey(k), rx);
            h.store->WriteSetting("Channels(RX-cmt)", radio::ChannelKey(k), QStringLiteral("cmt %1").arg(k));
        }
        // BACK is the frequency Label1 starts from: the refusal tests expect it unchanged, 100000
        // by default or 145500 when passed.
        h.store->WriteSetting(radio::kFlags, "BACK", back);
        f = &h.Build();
        recall = channels::AttachChannelRecall(*f);
        f->Form_Load();
        h.tracker->NoteActive(f);
        h.log.Clear();
    }
};

} // namespace

TEST(Recall, NumberButtonTunesShowsCommentAndSetsCurrentChannel)
{
    RecallFixture t({{3, "145500"}});
    t.recall->NumberButton(3);
    EXPECT_EQ(t.f->Label1->text(), "145500");
    // 19700 is (145500 − 47000) / 5: the slider counts grid steps up from 47000, here steps of 5.
    EXPECT_EQ(t.f->Slider1->value(), 19700);
    // A number button shows the channel padded to three characters, while the arrows show it bare.
    EXPECT_EQ(t.f->Label17->text(), "  3");
    EXPECT_EQ(t.f->Label9->text(), "cmt 3");
    EXPECT_EQ(t.f->State().CurrentChannel, 3);
    EXPECT_EQ(t.h.log.writes, Sent1Writes(WordFor(145500), 8));
    // The comment is read again from the store at every recall.
    t.h.store->WriteSetting("Channels(RX-cmt)", "$3", "new");
    t.recall->NumberButton(3);
    EXPECT_EQ(t.f->Label9->text(), "new");
}

TEST(Recall, OffGridChannelsRoundHalfToEven)
{
    // Each case checks a step option through a pointer to member, then checks Label1. Halves go to
    // the even step count: 9800.5 steps becomes 9800 and 9801.5 becomes 9802.
    const struct { QRadioButton* mainwin::Form1::*option; const char* rx; const char* shown; } cases[] = {
        {&mainwin::Form1::Option1, "145005", "145000"},   // 9800.5 -> 9800
        {&mainwin::Form1::Option1, "145015", "145020"},   // 9801.5 -> 9802
        {&mainwin::Form1::Option3, "145010", "145000"},
        {&mainwin::Form1::Option2, "145015", "145015"},
    };
    for (const auto& c : cases) {
        RecallFixture t({{1, c.rx}});
        (t.f->*c.option)->setChecked(true);
        t.recall->NumberButton(1);
        EXPECT_EQ(t.f->Label1->text(), c.shown) << c.rx;
        // Once the timer runs, a channel whose frequency had to be rounded is no longer shown as a
        // channel: Label17 reads NONE and the comment is blank.
        t.f->Timer5_Timer();
        if (QString(c.rx) != c.shown) {
            EXPECT_EQ(t.f->Label17->text(), "NONE");
            EXPECT_EQ(t.f->Label9->text(), "");
        }
    }
}

TEST(Recall, RefusedChannelChangesNothingButCurrentChannel)
{
    // Channel 5 at 300000 lies above the band, and 47000 and 220000 sit exactly on its two edges.
    // BACK is 145500, so an untouched Label1 is easy to recognise.
    RecallFixture t({{5, "300000"}, {1, "47000"}, {2, "220000"}}, "145500");
    t.recall->NumberButton(5);
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_EQ(t.h.toolkit.shown[0].text, "Данный канал не входит в заданный диапазан!");
    EXPECT_EQ(t.h.toolkit.shown[0].title, "Ошибка");
    // A refusal still records channel 5 as current, but it tunes nothing, shows no channel and
    // sends no writes.
    EXPECT_EQ(t.f->State().CurrentChannel, 5);
    EXPECT_EQ(t.f->Label1->text(), "145500");
    EXPECT_EQ(t.f->Label17->text(), "NONE");
    EXPECT_TRUE(t.h.log.writes.empty());

    // Both band edges are inside.
    t.recall->NumberButton(1);
    EXPECT_EQ(t.f->Label1->text(), "47000");
    t.recall->NumberButton(2);
    EXPECT_EQ(t.f->Label1->text(), "220000");
}

TEST(Recall, ArrowTargets)
{
    // Gives the stored channels, the text Label17 shows, and the channel each arrow should pick; 0
    // means none.
    struct Case {
        std::initializer_list<std::pair<int, const char*>> stored;
        const char* label17;
        int previous;
        int next;
    };
    // With nothing shown, both arrows pick the lowest-numbered channel above 100000, else the
    // lowest-numbered one stored: {1:150000, 2:120000} gives 1, and {3:90000, 2:120000} gives 2.
    const Case cases[] = {
        {{{1, "150000"}, {4, "146000"}, {10, "160000"}}, "1", 10, 4},    // wraps at the low end
        {{{1, "150000"}, {4, "146000"}, {10, "160000"}}, "10", 4, 1},   // wraps at the high end
        {{{1, "150000"}, {4, "146000"}, {10, "160000"}}, "  4", 1, 10}, // blanks are skipped
        {{{4, "146000"}}, "4", 0, 4},                                    // single channel: -> recalls it again
        {{}, "NONE", 0, 0},                                              // none stored
        {{{1, "150000"}, {2, "120000"}}, "NONE", 1, 1},                  // lowest-numbered above 100000
        {{{3, "90000"}, {2, "120000"}}, "NONE", 2, 2},
        {{{3, "90000"}, {6, "80000"}}, "NONE", 3, 3},                    // none above: lowest stored
    };
    for (const auto& c : cases) {
        RecallFixture t(c.stored);
        // Targets come from the shown text alone, leading blanks included, so setting Label17 is
        // enough to place the arrows.
        t.f->Radio().SetChannelShown(c.label17);
        EXPECT_EQ(t.recall->PreviousTarget(), c.previous) << c.label17;
        EXPECT_EQ(t.recall->NextTarget(), c.next) << c.label17;
    }
}

TEST(Recall, ArrowsRecallWithBareNumberAndRefuseOutOfBand)
{
    RecallFixture t({{4, "146000"}, {6, "300000"}});
    t.f->Radio().SetChannelShown("4");
    // From 4, Next goes to 6, which is out of band. The message names the channel, and Label1
    // stays at the BACK value 100000.
    t.recall->Next();
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_EQ(t.h.toolkit.shown[0].text, "Канал 6 не входит в заданный диапазон!");
    EXPECT_EQ(t.f->Label1->text(), "100000");
    t.recall->Previous();   // "<-" from 4 finds 6 (wrapping) as well
    EXPECT_EQ(t.h.toolkit.shown.back().text, "Данный канал не входит в заданный диапазан!");

    t.f->Radio().SetChannelShown("6");
    t.recall->Next();
    EXPECT_EQ(t.f->Label17->text(), "4");
    EXPECT_EQ(t.f->Label1->text(), "146000");
    // Arrows tune and show the number, but they leave CurrentChannel at 0.
    EXPECT_EQ(t.f->State().CurrentChannel, 0);
    EXPECT_EQ(t.h.log.writes, Sent1Writes(WordFor(146000), 8));
}

TEST(Recall, CurrentChannelRules)
{
    RecallFixture t({{3, "145500"}, {4, "146000"}});
    t.recall->NumberButton(3);
    EXPECT_EQ(t.f->State().CurrentChannel, 3);
    t.recall->Next();
    EXPECT_EQ(t.f->State().CurrentChannel, 3);
    t.f->Option1->setChecked(true);   // a step change keeps it
    EXPECT_EQ(t.f->State().CurrentChannel, 3);
    // Moving the slider drops the current channel, while the arrow and the step change before it
    // left it at 3.
    t.f->Slider1_Scroll();
    EXPECT_EQ(t.f->State().CurrentChannel, 0);
    t.recall->NumberButton(4);
    QWidget other;
    // Another window is registered and made active, then the form again; that reactivation clears
    // the channel set by button 4.
    t.h.tracker->Register(&other, [] {});
    t.h.tracker->NoteActive(&other);
    t.h.tracker->NoteActive(t.f);
    EXPECT_EQ(t.f->State().CurrentChannel, 0);
}

TEST(Recall, NumberButtonInChannelScanModeOnlySetsCurrentChannel)
{
    RecallFixture t({{3, "145500"}});
    t.f->Check3->setChecked(true);
    // Checking Check3 may itself cause writes, so the log is cleared again before the button
    // press.
    t.h.log.Clear();
    t.recall->NumberButton(3);
    EXPECT_EQ(t.f->State().CurrentChannel, 3);
    EXPECT_TRUE(t.h.log.writes.empty());
}
