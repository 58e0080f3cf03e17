// Manual tuning on the main window: the slider, the step options, "Exit",
// and what the comment line shows.

#include "support/gui_fixture.h"

#include "channels/recall.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

mainwin::Form1& Started(MainWindowHarness& h, const char* back = "145500")
{
    WriteDefaults(*h.store);
    h.store->WriteSetting(radio::kFlags, "BACK", back);
    auto& f = h.Start();
    h.log.Clear();
    return f;
}

} // namespace

TEST(ManualTuning, EveryUserMovementOfTheSliderLoadsAndLeavesTheChannel)
{
    MainWindowHarness h;
    auto& f = Started(h, "220000");
    ASSERT_EQ(f.Slider1->value(), f.Slider1->maximum());

    // A position set by the program retunes nothing.
    f.Slider1->setValue(19700);
    EXPECT_TRUE(h.log.writes.empty());
    EXPECT_EQ(f.Label1->text(), "220000");

    f.State().CurrentChannel = 3;
    f.Radio().SetComment("cmt");
    f.Slider1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.Slider1->value(), 19701);
    EXPECT_EQ(f.Label1->text(), "145505");
    EXPECT_EQ(f.Label2->text(), "19701");
    EXPECT_EQ(f.State().CurrentChannel, 0);
    EXPECT_EQ(f.Label9->text(), "");
    EXPECT_EQ(h.log.writes, Sent1Writes(WordFor(145505), 8));

    // At the top a further step moves nothing but still loads.
    f.Slider1->setValue(f.Slider1->maximum());
    h.log.Clear();
    f.Slider1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.Label1->text(), "220000");
    EXPECT_EQ(h.log.writes, Sent1Writes(WordFor(220000), 8));
}

TEST(ManualTuning, EachStepOptionStartsOverAtTheLowerEdge)
{
    const struct {
        QRadioButton* mainwin::Form1::*option;
        const char* label3;
        int factor;
        int maximum;
    } cases[] = {
        {&mainwin::Form1::Option1, "10", 2, 17300},
        {&mainwin::Form1::Option3, "25", 5, 6920},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label3);
        MainWindowHarness h;
        auto& f = Started(h);
        f.State().CurrentChannel = 3;
        f.Text2->setText("145000");
        f.Text6->setText("146000");
        f.Radio().SetComment("cmt");

        (f.*c.option)->setChecked(true);
        EXPECT_EQ(f.Label1->text(), "47000");
        EXPECT_EQ(f.Label2->text(), "0");
        EXPECT_EQ(f.Label3->text(), c.label3);
        EXPECT_EQ(f.State().StepFactor, c.factor);
        EXPECT_EQ(f.Slider1->value(), 0);
        EXPECT_EQ(f.Slider1->maximum(), c.maximum);
        EXPECT_EQ(f.Text2->text(), "");
        EXPECT_EQ(f.Text6->text(), "");
        EXPECT_EQ(f.Label9->text(), "");
        EXPECT_EQ(f.State().CurrentChannel, 3);
        EXPECT_EQ(h.log.writes, Sent1Writes(WordFor(47000), 0));

        // Back to 5 kHz the same way.
        h.log.Clear();
        f.Option2->setChecked(true);
        EXPECT_EQ(f.Label3->text(), "5");
        EXPECT_EQ(f.State().StepFactor, 1);
        EXPECT_EQ(f.Slider1->maximum(), 34600);
        EXPECT_EQ(h.log.writes, Sent1Writes(WordFor(47000), 0));
    }
}

TEST(ManualTuning, ExitWhileTransmittingStoresTheShownFrequencyAndLeavesThePort)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting("Channels(RX)", "$3", "145500");
    h.store->WriteSetting("Channels(TX)", "$3", "144900");
    auto& f = h.Build();
    auto* recall = channels::AttachChannelRecall(f);
    ASSERT_TRUE(f.Form_Load());
    h.tracker->NoteActive(&f);
    recall->NumberButton(3);
    f.Check4->click();
    ASSERT_EQ(f.Label1->text(), "144900");
    h.log.Clear();

    f.Command1->click();
    EXPECT_TRUE(h.toolkit.ended);
    EXPECT_EQ(h.Read(radio::kFlags, "BACK"), "144900");
    EXPECT_TRUE(h.log.writes.empty());
}

TEST(CommentLine, ShowsTheStoredCommentAsTyped)
{
    // Markup or entities typed into a comment are part of its text.
    const QString comment = QStringLiteral("<b>R0</b> &amp; <i>Москва</i>");
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting("Channels(RX)", "$1", "145500");
    h.store->WriteSetting("Channels(RX-cmt)", "$1", comment);
    auto& f = h.Build();
    auto* recall = channels::AttachChannelRecall(f);
    ASSERT_TRUE(f.Form_Load());
    h.tracker->NoteActive(&f);

    recall->NumberButton(1);
    ASSERT_EQ(f.Label9->text(), comment);
    // Laid out as the whole text, not as formatted markup.
    EXPECT_GE(f.Label9->sizeHint().width(), QFontMetrics(f.Label9->font()).horizontalAdvance(comment));

    // The channel indicator shows it the same way.
    f.Radio().SetChannelShown("NONE");
    f.Radio().SetComment(QString());
    f.Timer5_Timer();
    ASSERT_EQ(f.Label9->text(), comment);
    EXPECT_GE(f.Label9->sizeHint().width(), QFontMetrics(f.Label9->font()).horizontalAdvance(comment));
}
