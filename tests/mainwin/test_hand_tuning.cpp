// The frequency display as a control: a typed frequency, the wheel over it,
// the arrow and page keys from anywhere in the window; and its look while
// transmitting. Every tuning is the one load a slider movement makes.

#include "support/gui_fixture.h"

#include "mainwin/hand_tuning_controls.h"
#include "scan/scanner.h"

#include <QApplication>
#include <QFrame>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The window loaded at `back`, shown and active (the window's keys are
// shortcuts, which only an active window takes), the port log empty.
mainwin::Form1& Shown(MainWindowHarness& h, const char* back = "145500")
{
    WriteDefaults(*h.store);
    h.store->WriteSetting(radio::kFlags, "BACK", back);
    auto& f = h.Start();
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Command17->setFocus();
    h.log.Clear();
    return f;
}

mainwin::HandTuning& Hands(mainwin::Form1& f)
{
    return *f.findChild<mainwin::HandTuning*>();
}

std::vector<int> LoadOf(int shownKHz)
{
    return Sent1Writes(WordFor(shownKHz), shownKHz + 37490 > 137975 ? 8 : 0);
}

void Turn(mainwin::Form1& f, int angleDelta)
{
    const QPointF at(f.Label1->width() / 2.0, f.Label1->height() / 2.0);
    QWheelEvent wheel(at, f.Label1->mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.Label1, &wheel);
}

// Types as the user does: the first digit goes wherever the focus is, the
// rest into what then has the focus.
void Type(const QString& text)
{
    for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

void PressKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

TEST(HandKeys, StepFromAnywhereButATextFieldWithTheSlidersLoad)
{
    const struct {
        Qt::Key key;
        int shown;
    } cases[] = {{Qt::Key_Up, 145505}, {Qt::Key_Down, 145495}, {Qt::Key_PageUp, 145550}, {Qt::Key_PageDown, 145450}};
    for (QWidget* (*where)(mainwin::Form1&) : {+[](mainwin::Form1& f) -> QWidget* { return f.Command17; },
                                              +[](mainwin::Form1& f) -> QWidget* { return f.Slider1; },
                                              +[](mainwin::Form1& f) -> QWidget* { return f.Option3; }}) {
        MainWindowHarness h;
        auto& f = Shown(h);
        QWidget* focus = where(f);
        for (const auto& c : cases) {
            SCOPED_TRACE(focus->objectName().toStdString() + " " + std::to_string(c.shown));
            f.Slider1->setValue(19700);
            f.State().CurrentChannel = 3;
            f.Radio().SetComment("cmt");
            focus->setFocus();
            h.log.Clear();
            PressKey(c.key);
            EXPECT_EQ(h.log.writes, LoadOf(c.shown));   // one load, nothing else
            EXPECT_EQ(f.Label1->text(), QString::number(c.shown));
            EXPECT_EQ(f.State().CurrentChannel, 0);
            EXPECT_EQ(f.Label9->text(), "");
            EXPECT_TRUE(f.Option2->isChecked());   // the step options keep their choice
        }
    }

    // Keys in a text field are the field's.
    MainWindowHarness h;
    auto& f = Shown(h);
    f.Text2->setFocus();
    PressKey(Qt::Key_Up);
    PressKey(Qt::Key_PageDown);
    Type("1");
    EXPECT_TRUE(h.log.writes.empty());
    EXPECT_EQ(f.Text2->text(), "1");
    EXPECT_FALSE(Hands(f).EntryOpen());
}

TEST(HandKeys, AStepOutOfTheBandDoesNothingAndAPageStopsAtTheEdge)
{
    MainWindowHarness h;
    auto& f = Shown(h, "220000");
    PressKey(Qt::Key_Up);
    PressKey(Qt::Key_PageUp);
    Turn(f, 120);
    EXPECT_TRUE(h.log.writes.empty());
    EXPECT_EQ(f.Label1->text(), "220000");

    f.Slider1->setValue(f.Slider1->maximum() - 3);
    PressKey(Qt::Key_PageUp);
    EXPECT_EQ(h.log.writes, LoadOf(220000));

    MainWindowHarness low;
    auto& g = Shown(low, "47000");
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_PageDown);
    Turn(g, -120);
    EXPECT_TRUE(low.log.writes.empty());
}

TEST(HandWheel, OneStepPerNotchOverTheDisplay)
{
    MainWindowHarness h;
    auto& f = Shown(h);
    Turn(f, 120);
    EXPECT_EQ(h.log.writes, LoadOf(145505));
    h.log.Clear();
    Turn(f, 120);
    EXPECT_EQ(h.log.writes, LoadOf(145510));

    // A touchpad's small deltas make one step per whole notch.
    h.log.Clear();
    for (int i = 0; i < 5; ++i) Turn(f, 40);
    EXPECT_EQ(h.log.writes, LoadOf(145515));

    // Two notches at once: a load for each.
    h.log.Clear();
    Turn(f, -240);
    std::vector<int> both = LoadOf(145510);
    for (int w : LoadOf(145505)) both.push_back(w);
    EXPECT_EQ(h.log.writes, both);
}

TEST(HandTuning, RefusedWhileScanningTransmittingOrHeldByAnotherWindow)
{
    const struct {
        const char* name;
        void (*lock)(mainwin::Form1&);
    } cases[] = {
        {"range scan", [](mainwin::Form1& f) { f.Command2->click(); }},
        {"from-to scan",
         [](mainwin::Form1& f) {
             f.Check1->setChecked(true);
             f.Text2->setText("145000");
             f.Text6->setText("146000");
             f.Command2->click();
         }},
        {"channel scan",
         [](mainwin::Form1& f) {
             f.Check3->setChecked(true);
             f.Check2(0)->setChecked(true);
             f.Command4->click();
         }},
        {"transmit", [](mainwin::Form1& f) { f.Check4->click(); }},
        {"another window", [](mainwin::Form1& f) { f.setEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness h;
        WriteDefaults(*h.store);
        h.store->WriteSetting(radio::kFlags, "BACK", "145500");
        h.store->WriteSetting(radio::kChannelsRx, "$1", "145500");
        auto& f = h.Build();
        scan::AttachScanner(f);
        ASSERT_TRUE(f.Form_Load());
        h.tracker->NoteActive(&f);
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        c.lock(f);
        ASSERT_FALSE(f.Slider1->isEnabled() && f.isEnabled());   // the slider is refused too
        // The keys from a control none of these locks disable ("Exit").
        f.Command1->setFocus();
        const QString shown = f.Label1->text();
        h.log.Clear();

        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_1})
            QTest::keyClick(f.Command1, key);
        Turn(f, 120);
        Turn(f, -120);
        QTest::mouseClick(f.Label1, Qt::LeftButton);
        EXPECT_FALSE(Hands(f).EntryOpen());
        EXPECT_TRUE(h.log.writes.empty());
        EXPECT_EQ(f.Label1->text(), shown);
        EXPECT_FALSE(h.toolkit.ended);
    }
}

TEST(FrequencyEntry, EnterTunesOnceEscAndLeavingSendNothing)
{
    MainWindowHarness h;
    auto& f = Shown(h, "47000");
    Type("145.5");
    ASSERT_TRUE(Hands(f).EntryOpen());
    EXPECT_EQ(Hands(f).Entry()->text(), "145.5");
    EXPECT_TRUE(h.log.writes.empty());
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(Hands(f).EntryOpen());
    EXPECT_EQ(h.log.writes, LoadOf(145500));
    EXPECT_EQ(f.Label1->text(), "145500");
    EXPECT_EQ(f.Slider1->value(), 19700);
    EXPECT_EQ(QApplication::focusWidget(), f.Command17);   // the keys go where they went before

    // kHz, off the grid at 25 kHz: the nearest position of the step.
    f.Option3->setChecked(true);
    h.log.Clear();
    Type("146012");
    PressKey(Qt::Key_Enter);
    EXPECT_EQ(h.log.writes, LoadOf(146000));

    h.log.Clear();
    Type("150");
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(Hands(f).EntryOpen());
    Type("150");
    f.Command2->setFocus();   // leaving the entry
    EXPECT_FALSE(Hands(f).EntryOpen());
    EXPECT_TRUE(h.log.writes.empty());
    EXPECT_EQ(f.Label1->text(), "146000");
    EXPECT_TRUE(h.toolkit.shown.empty());
}

TEST(FrequencyEntry, OutOfBandOrNotAFrequencyIsRefusedWithAMessageAndNothingSent)
{
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"300", "Частота 300000 kHz не входит в заданный диапазон (от 47000 до 220000 kHz)!"},
        {"46999", "Частота 46999 kHz не входит в заданный диапазон (от 47000 до 220000 kHz)!"},
        {"1..5", "Не удалось прочитать частоту \"1..5\". Введите её в MHz с точкой (145.5) или в kHz (145500)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        MainWindowHarness h;
        auto& f = Shown(h);
        Type(QString::fromUtf8(c.typed));
        PressKey(Qt::Key_Return);
        ASSERT_EQ(h.toolkit.shown.size(), 1u);
        EXPECT_EQ(h.toolkit.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(h.toolkit.shown[0].title, mainwin::kErrorTitle);
        EXPECT_EQ(h.toolkit.shown[0].icon, mainwin::MessageIcon::Error);
        EXPECT_TRUE(h.log.writes.empty());
        EXPECT_EQ(f.Label1->text(), "145500");
        // Still open, to be put right.
        ASSERT_TRUE(Hands(f).EntryOpen());
        EXPECT_EQ(Hands(f).Entry()->selectedText(), QString::fromUtf8(c.typed));
        Type("145.6");
        PressKey(Qt::Key_Return);
        EXPECT_EQ(h.log.writes, LoadOf(145600));
    }
}

TEST(FrequencyEntry, AClickOpensItWithTheShownFrequencyButABusyClickSkips)
{
    MainWindowHarness h;
    auto& f = Shown(h);
    QTest::mouseClick(f.Label1, Qt::LeftButton);
    ASSERT_TRUE(Hands(f).EntryOpen());
    EXPECT_EQ(Hands(f).Entry()->selectedText(), "145500");
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(h.log.writes.empty());

    // With "BUSY" lit the click is the busy skip, as ever.
    h.log.statusScript.push_back(63);
    f.Timer6_Timer();
    QTest::mouseClick(f.Label1, Qt::LeftButton);
    EXPECT_FALSE(Hands(f).EntryOpen());
    EXPECT_EQ(h.log.writes, LoadOf(145505));

    // A scan taking the controls drops what is being typed.
    h.log.statusScript.push_back(127);
    f.Timer6_Timer();
    Type("146");
    ASSERT_TRUE(Hands(f).EntryOpen());
    f.Radio().OfferTuning(false);
    EXPECT_FALSE(Hands(f).EntryOpen());
}

TEST(TransmitLook, FollowsTransmitAndLeavesTheDigitsRoom)
{
    MainWindowHarness h;
    auto& f = Shown(h, "220000");
    auto* look = f.findChild<mainwin::TransmitLook*>();
    ASSERT_NE(look, nullptr);
    const QString frameStyle = f.Shapes[0]->styleSheet();
    const QString digitsStyle = f.Label1->styleSheet();
    const QFont digitsFont = f.Label1->font();
    EXPECT_FALSE(look->Badge()->isVisible());

    f.Check4->click();
    ASSERT_TRUE(f.Transmitting());
    EXPECT_TRUE(look->Badge()->isVisible());
    EXPECT_EQ(look->Badge()->text(), "TX");
    EXPECT_TRUE(f.Shapes[0]->styleSheet().contains("rgb(255,0,0)"));
    EXPECT_TRUE(f.Label1->styleSheet().contains("rgb(255,0,0)"));
    // The badge lies left of the widest frequency the band shows.
    const int digitsLeft = f.Label1->geometry().right() -
                           QFontMetrics(f.Label1->font()).horizontalAdvance(f.Label1->text());
    EXPECT_LT(look->Badge()->geometry().right(), digitsLeft);
    EXPECT_TRUE(f.Shapes[0]->geometry().contains(look->Badge()->geometry().center()));

    f.Check4->click();
    EXPECT_FALSE(look->Badge()->isVisible());
    EXPECT_EQ(f.Shapes[0]->styleSheet(), frameStyle);
    EXPECT_EQ(f.Label1->styleSheet(), digitsStyle);
    EXPECT_EQ(f.Label1->font(), digitsFont);

    // However transmit is switched (here a remote client's key).
    f.Remote().SetTransmit(true, "test");
    EXPECT_TRUE(look->Badge()->isVisible());
    f.Remote().SetTransmit(false, "test");
    EXPECT_FALSE(look->Badge()->isVisible());
}
