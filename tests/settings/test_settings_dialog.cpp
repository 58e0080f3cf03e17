// The settings dialog: opening over the main window, leaving, the checks of
// a save, what a save writes, and how the main window takes it up.

#include "settings/dialog_harness.h"

#include "settings/settings_fields.h"

#include "rig/inpout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testsupport;
using radio::kFlags;
using radio::kSettings;

namespace {

struct Edit {
    int field;
    const char* text;
};

void Type(settings::Form5& d, const std::vector<Edit>& edits)
{
    for (const Edit& e : edits) d.Text(e.field)->setText(QString::fromUtf8(e.text));
}

std::string Describe(const std::vector<Edit>& edits)
{
    std::string s;
    for (const Edit& e : edits) s += "Text" + std::to_string(e.field) + "=" + e.text + " ";
    return s;
}

} // namespace

TEST(SettingsDialog, ConfigHidesMainWindowAndShowsStoredTexts)
{
    DialogHarness t;
    t.h.store->WriteSetting(kSettings, "Delay2", "2.5 ms");
    t.h.store->WriteSetting(kFlags, "WavLog", "1");
    auto& f = t.Start();
    f.show();
    auto& d = t.Open();

    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), "Настройки");
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
    // The main window keeps polling while it is hidden.
    EXPECT_TRUE(f.Timer6->isActive());

    const char* expected[] = {"47000", "220000", "37490", "-600", "400", "400", "400", "0", "2.5 ms"};
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(d.Text(n)->text().toStdString(), expected[n - 1]) << n;
    EXPECT_EQ(d.Text10->text(), "0");   // "Freq" absent reads as 0
    EXPECT_FALSE(d.Text10->isVisibleTo(&d));
    EXPECT_FALSE(d.FrameScreen->isVisibleTo(&d));
    EXPECT_FALSE(d.Check1->isChecked());
    EXPECT_TRUE(d.Check2->isChecked());
}

TEST(SettingsDialog, LengthLimitsHoldForTypingButNotForStoredTexts)
{
    DialogHarness t;
    // Longer than the lower-edge field takes: shown whole, and saved back whole.
    t.h.store->WriteSetting(kSettings, "Buttom_boundary", "1000000");
    t.Start();
    auto& d = t.Open();
    EXPECT_EQ(d.Text1->text(), "1000000");
    const QByteArray before = t.StoreFile();
    t.Save();
    EXPECT_EQ(t.StoreFile(), before);

    // The user may shorten such a text, but not lengthen it.
    t.Open();
    d.Text1->setFocus();
    QTest::keyClick(d.Text1, Qt::Key_End);
    QTest::keyClick(d.Text1, Qt::Key_5);
    EXPECT_EQ(d.Text1->text(), "1000000");
    QTest::keyClick(d.Text1, Qt::Key_Backspace);
    EXPECT_EQ(d.Text1->text(), "100000");

    struct Limit {
        int field;
        int length;
    };
    for (const Limit l : {Limit{1, 6}, Limit{2, 6}, Limit{3, 7}, Limit{4, 7}}) {
        d.Text(l.field)->clear();
        QTest::keyClicks(d.Text(l.field), "123456789");
        EXPECT_EQ(d.Text(l.field)->text().size(), l.length) << l.field;
    }
    d.Text5->clear();
    QTest::keyClicks(d.Text5, "123456789012");
    EXPECT_EQ(d.Text5->text(), "123456789012");
}

TEST(SettingsDialog, SaveWithoutChangeOrLeaveWritesNothingAndKeepsFrequency)
{
    DialogHarness t;
    t.h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = t.Start();
    t.h.log.Clear();
    const QByteArray before = t.StoreFile();

    auto& d = t.Open();
    t.Save();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(t.StoreFile(), before);

    // Edits left with "Выход" are dropped, and the next visit shows the store.
    t.Open();
    d.Text1->setText("100000");
    d.Check1->setChecked(true);
    d.Command2->click();
    t.Settle();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(t.StoreFile(), before);
    t.Open();
    EXPECT_EQ(d.Text1->text(), "47000");

    EXPECT_EQ(t.h.Read(kFlags, "LOCK"), "1");
    EXPECT_EQ(f.Label1->text(), "145500");
    EXPECT_TRUE(t.h.log.writes.empty());
}

TEST(SettingsDialog, ClosingThroughTheWindowManagerActsAsLeave)
{
    DialogHarness t;
    auto& f = t.Start();
    auto& d = t.Open();
    const QByteArray before = t.StoreFile();
    d.Text1->setText("100000");
    d.close();
    t.Settle();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(t.StoreFile(), before);
    // Created once, then only hidden and shown.
    EXPECT_EQ(&t.Open(), &d);
}

TEST(SettingsDialog, SaveRestartsMainWindowAtNewLowerEdgeWithOneLoad)
{
    DialogHarness t;
    t.h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = t.Start();
    f.Option1->setChecked(true);   // 10 kHz, kept through the restart
    auto& d = t.Open();
    t.h.log.Clear();

    d.Text1->setText("100000");
    d.Command1_Click();
    // The flag is raised after the main window is shown; its activation
    // comes after the handler.
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(t.h.Read(kFlags, "LOCK"), "0");
    EXPECT_TRUE(t.h.log.writes.empty());
    t.Settle();

    EXPECT_EQ(t.h.Read(kSettings, "Buttom_boundary"), "100000");
    EXPECT_EQ(f.Slider1->value(), 0);
    EXPECT_EQ(f.Label1->text(), "100000");
    EXPECT_EQ(f.Slider1->maximum(), 12000);
    EXPECT_EQ(t.h.Read(kFlags, "LOCK"), "1");
    EXPECT_EQ(t.h.log.writes, Sent1Writes(WordFor(100000), 0));
}

TEST(SettingsDialog, CheckBoxAloneIsAChangeAndEverythingIsWritten)
{
    DialogHarness t;
    t.h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = t.Start();
    auto& d = t.Open();
    t.h.log.Clear();
    d.Check2->setChecked(true);
    t.Save();
    EXPECT_EQ(t.h.Read(kFlags, "WavLog"), "1");
    EXPECT_EQ(t.h.Read(kFlags, "Log"), "0");
    EXPECT_EQ(t.h.Read(kSettings, "Freq"), "0");   // the hidden field is written too
    EXPECT_EQ(f.Label1->text(), "47000");
    EXPECT_EQ(t.h.log.writes, Sent1Writes(WordFor(47000), 0));
    EXPECT_EQ(t.h.Read(kFlags, "LOCK"), "1");
}

TEST(SettingsDialog, BoxesFollowTheStoreBothWaysAtEveryVisit)
{
    struct Case {
        const char* key;
        QCheckBox* settings::Form5::*box;
    };
    for (const Case c : {Case{"Log", &settings::Form5::Check1}, Case{"WavLog", &settings::Form5::Check2}}) {
        DialogHarness t;
        t.Start();
        auto& d = t.Open();
        QCheckBox* box = d.*c.box;
        const QByteArray before = t.StoreFile();

        // Ticked, then left without saving: the next visit shows the store's "0".
        box->setChecked(true);
        d.Command2->click();
        t.Settle();
        t.Open();
        EXPECT_FALSE(box->isChecked()) << c.key;
        // ...and a save without a change leaves the log off and the tuning alone.
        t.Save();
        EXPECT_EQ(t.StoreFile(), before) << c.key;

        t.h.store->WriteSetting(kFlags, c.key, "1");
        t.Open();
        EXPECT_TRUE(box->isChecked()) << c.key;
        d.Command2->click();
        t.Settle();
        t.h.store->WriteSetting(kFlags, c.key, "2");   // not 1: unticked
        t.Open();
        EXPECT_FALSE(box->isChecked()) << c.key;
    }
}

TEST(SettingsDialog, RefusesTheFirstInvalidFieldWithItsMessageAndFocus)
{
    struct Case {
        std::vector<Edit> edits;
        QString message;
        int focus;
    };
    const QString tooLong = settings::DelayTooLongMessage();
    const std::vector<Case> cases = {
        {{{1, "47010"}}, settings::kEdgeNot25, 1},
        {{{1, "0"}}, settings::kEdgeWrong, 1},
        {{{1, ""}}, settings::kEdgeWrong, 1},
        {{{2, "kHz"}}, settings::kEdgeWrong, 2},
        {{{2, "220010"}}, settings::kEdgeNot25, 2},
        {{{1, "47010"}, {2, "0"}}, settings::kEdgeWrong, 2},   // both zero tests come first
        {{{3, "0"}}, settings::kIfWrong, 3},
        {{{3, "-47025"}}, settings::kIfWrong, 3},
        {{{5, "0"}}, settings::kSpeedWrong, 5},
        {{{6, "-400"}}, settings::kSpeedWrong, 6},
        {{{7, "0"}}, settings::kSpeedWrong, 7},
        {{{8, "-1"}}, settings::kDelayNegative, 8},
        {{{9, "-0.5"}}, settings::kDelayNegative, 9},
        {{{5, "0"}, {8, "-1"}}, settings::kSpeedWrong, 5},
        // Numbers that cannot be held where they go.
        {{{1, "9E9"}}, settings::kEdgeWrong, 1},          // a multiple of 25, but not a 32-bit edge
        {{{2, "9E9999"}}, settings::kEdgeWrong, 2},       // infinity
        {{{3, "9E9"}}, settings::kIfWrong, 3},
        {{{2, "2E8"}, {3, "2.1E9"}}, settings::kIfWrong, 3},   // control word beyond 32 bits
        {{{5, "9E99"}}, settings::kSpeedWrong, 5},
        {{{7, "3E9"}}, settings::kSpeedWrong, 7},
        {{{8, "1001"}}, tooLong, 8},
        {{{9, "9E99999"}}, tooLong, 9},
    };
    for (const Case& c : cases) {
        DialogHarness t;
        t.Start();
        auto& d = t.Open();
        const QByteArray before = t.StoreFile();
        Type(d, c.edits);
        t.Save();
        const std::string what = Describe(c.edits);
        ASSERT_EQ(t.h.toolkit.shown.size(), 1u) << what;
        EXPECT_EQ(t.h.toolkit.shown[0].text, c.message) << what;
        EXPECT_EQ(t.h.toolkit.shown[0].title, "Ошибка") << what;
        EXPECT_EQ(t.h.toolkit.shown[0].icon, mainwin::MessageIcon::Error) << what;
        EXPECT_EQ(t.h.toolkit.shown[0].buttons, mainwin::MessageButtons::Ok) << what;
        EXPECT_EQ(d.focusWidget(), d.Text(c.focus)) << what;
        EXPECT_TRUE(d.isVisible()) << what;
        EXPECT_EQ(t.StoreFile(), before) << what;
    }
}

TEST(SettingsDialog, AcceptsValuesAtTheLimitsAndStoresTextsAsTyped)
{
    struct Case {
        std::vector<Edit> edits;
        const char* shownAfter;   // the main window's frequency after the restart
    };
    const std::vector<Case> cases = {
        {{{3, "-47000"}}, "47000"},                 // lower edge + IF = 0
        {{{8, "1000"}, {9, "1000.5"}}, "47000"},    // the longest sleep a load makes
        {{{2, "2E8"}}, "47000"},                    // a wide band still fits the control word
        {{{7, "2E9"}}, "47000"},
        {{{1, "50000k"}, {4, "-600 Гц"}}, "50000"}, // letters after the number are kept
        {{{1, "-25000"}}, "-25000"},                // not refused: IF + edge stays above 0
    };
    for (const Case& c : cases) {
        DialogHarness t;
        auto& f = t.Start();
        auto& d = t.Open();
        Type(d, c.edits);
        t.Save();
        const std::string what = Describe(c.edits);
        EXPECT_TRUE(t.h.toolkit.shown.empty()) << what;
        EXPECT_FALSE(d.isVisible()) << what;
        for (const Edit& e : c.edits) EXPECT_EQ(d.Text(e.field)->text(), QString::fromUtf8(e.text)) << what;
        const auto writes = settings::SettingsWrites(d.Fields());
        for (const auto& w : writes) EXPECT_EQ(t.h.Read(w.section, w.key), w.text) << what;
        EXPECT_EQ(f.Label1->text(), c.shownAfter) << what;
        EXPECT_EQ(t.h.Read(kFlags, "LOCK"), "1") << what;
    }
}

TEST(SettingsDialog, WritesInTheirOrderWithTextsAsTyped)
{
    settings::FieldTexts f;
    f.Text1 = "t1"; f.Text2 = "t2"; f.Text3 = "t3"; f.Text4 = "t4"; f.Text5 = "t5";
    f.Text6 = "t6"; f.Text7 = "t7"; f.Text8 = "t8"; f.Text9 = "t9"; f.Text10 = "t10";
    f.Check1 = true;
    std::vector<std::string> got;
    for (const auto& w : settings::SettingsWrites(f))
        got.push_back((w.section + "/" + w.key + "=" + w.text).toStdString());
    const std::vector<std::string> expected = {
        "Settings/Scan_speed=t5",     "Settings/Scan_speed_from_and_up_to=t6",
        "Settings/Channel_scanspeed=t7", "Settings/Top_boundary=t2",
        "Settings/Buttom_boundary=t1", "Settings/Delay1=t8",
        "Settings/Delay2=t9",          "Settings/FR_=t4",
        "Settings/GUN=t3",             "Settings/Freq=t10",
        "Flags/Log=1",                 "Flags/WavLog=0",
    };
    EXPECT_EQ(got, expected);
}

TEST(SettingsDialog, HiddenFreqFieldCountsAsChangeUnlessZero)
{
    DialogHarness t;
    t.h.store->WriteSetting(kSettings, "Freq", "12");
    t.h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = t.Start();
    t.Open();
    t.Save();
    // Carried through the save as it was stored, and the save is a change.
    EXPECT_EQ(t.h.Read(kSettings, "Freq"), "12");
    EXPECT_EQ(f.Label1->text(), "47000");
}

TEST(SettingsDialog, InvertedBandIsAcceptedAndTheMainWindowStaysAtItsLowerEdge)
{
    DialogHarness t;
    t.h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = t.Start();
    auto& d = t.Open();
    t.h.log.Clear();
    Type(d, {{1, "220000"}, {2, "47000"}});
    t.Save();
    ASSERT_TRUE(t.h.toolkit.shown.empty());
    EXPECT_EQ(t.h.Read(kSettings, "Buttom_boundary"), "220000");
    EXPECT_EQ(t.h.Read(kSettings, "Top_boundary"), "47000");

    // The slider offers position 0 alone; whatever moves it, every load is
    // the lower edge (LO 257490 kHz: band line set).
    const auto one = Sent1Writes(WordFor(220000), 8);
    EXPECT_EQ(f.Slider1->maximum(), 0);
    EXPECT_EQ(t.h.log.writes, one);
    t.h.log.Clear();

    f.Slider1->triggerAction(QAbstractSlider::SliderToMaximum);
    f.Slider1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.Option3->setChecked(true);
    f.Slider1->setValue(500);   // as a scan tick would
    f.LoadPresentPosition();
    f.sent1(34600);
    EXPECT_EQ(f.Slider1->maximum(), 0);
    EXPECT_EQ(f.Slider1->value(), 0);
    EXPECT_EQ(f.Label1->text(), "220000");
    EXPECT_EQ(f.Label2->text(), "0");
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i) expected.insert(expected.end(), one.begin(), one.end());
    EXPECT_EQ(t.h.log.writes, expected);
}
