// Start-up of the main window: first start, restoring the frequency, the
// first load, and re-reading the store on activation.

#include "support/gui_fixture.h"

#include "store/first_run.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include "mainwin/limited_edit.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QSlider>
#include <gtest/gtest.h>

using namespace testsupport;
using radio::kFlags;
using radio::kSettings;

namespace {

std::vector<int> WritesOnly(const PortLog& log) { return log.writes; }

} // namespace

TEST(Startup, FirstStartYesWritesDefaultsConfirmsAndLoads47000)
{
    MainWindowHarness h;
    h.toolkit.answers = {true};
    auto& f = h.Start();
    ASSERT_TRUE(h.loaded);

    ASSERT_EQ(h.toolkit.shown.size(), 2u);
    EXPECT_EQ(h.toolkit.shown[0].text, radio::kFirstRunQuestion);
    EXPECT_EQ(h.toolkit.shown[0].title, QStringLiteral("Предупреждение!"));
    EXPECT_EQ(h.toolkit.shown[0].icon, mainwin::MessageIcon::Warning);
    EXPECT_EQ(h.toolkit.shown[0].buttons, mainwin::MessageButtons::YesNo);
    EXPECT_EQ(h.toolkit.shown[1].text, QStringLiteral("Изменения были внесены успешно!"));
    EXPECT_EQ(h.toolkit.shown[1].title, QStringLiteral("Сообщение"));
    EXPECT_EQ(h.toolkit.shown[1].icon, mainwin::MessageIcon::Information);

    EXPECT_EQ(h.Read(kSettings, "GUN"), "37490");
    EXPECT_EQ(h.Read(kSettings, "FR_"), "-600");
    EXPECT_EQ(h.Read("Library", "$100"), "");
    EXPECT_EQ(h.Read(kFlags, "LOCK"), "1");

    EXPECT_EQ(f.Label1->text(), "47000");
    EXPECT_EQ(f.Label2->text(), "0");
    EXPECT_EQ(f.Label3->text(), "5");
    EXPECT_EQ(f.Label4->text(), "kHz");
    EXPECT_EQ(f.Label5->text(), "RX");
    EXPECT_EQ(f.Label14->text(), "01001011000010001000010000000100");
    EXPECT_EQ(f.Label16->text(), "84490");
    EXPECT_EQ(f.Slider1->maximum(), 34600);
    for (int k = 1; k <= 10; ++k) EXPECT_FALSE(f.ChannelButton(k)->isEnabled()) << k;
    EXPECT_FALSE(f.Command4->isEnabled());
    EXPECT_TRUE(f.Check2(0)->isHidden());
    EXPECT_EQ(WritesOnly(h.log), Sent1Writes(1258849284u, 0));
    EXPECT_EQ(h.log.writes.size(), 74u);
}

TEST(Startup, FirstStartNoEndsWithoutWriting)
{
    MainWindowHarness h;
    h.toolkit.answers = {false};
    h.Start();
    EXPECT_FALSE(h.loaded);
    EXPECT_TRUE(h.log.writes.empty());
    EXPECT_FALSE(QFile::exists(h.storePath));
}

TEST(Startup, NewHoldingZeroOrEmptyCountsAsInitialised)
{
    for (const QString& value : {QStringLiteral("0"), QString()}) {
        MainWindowHarness h;
        h.store->WriteSetting(kFlags, "NEW", value);
        h.store->WriteSetting(kFlags, "LOCK", "0");
        h.Start();
        EXPECT_TRUE(h.loaded);
        EXPECT_TRUE(h.toolkit.shown.empty()) << value.toStdString();
        EXPECT_EQ(h.Read(kSettings, "GUN"), "<absent>");
        // Every start clears a pending restart request first.
        EXPECT_EQ(h.Read(kFlags, "LOCK"), "1");
    }
}

TEST(Startup, UnreadableStoreNeverRunsFirstStartSetup)
{
    MainWindowHarness h;
    // A folder where the file should be cannot be read as a store.
    ASSERT_TRUE(QDir().mkpath(h.storePath));
    h.store = std::make_unique<radio::SettingsStore>(h.storePath);
    ASSERT_FALSE(h.store->Readable());
    EXPECT_FALSE(h.store->OpeningProblem().isEmpty());
    auto& f = h.Start();
    EXPECT_TRUE(h.loaded);
    EXPECT_TRUE(h.toolkit.shown.empty());
    EXPECT_TRUE(QFileInfo(h.storePath).isDir());
    EXPECT_EQ(f.Label1->text(), "0");
}

struct BackCase {
    const char* back;
    int position;
    const char* shown;
};

TEST(Startup, RestoresBackFrequency)
{
    const BackCase cases[] = {
        {"145500", 19700, "145500"},
        {"10000", 0, "47000"},     // below the band
        {"300000", 0, "47000"},    // above the band
        {"47003", 1, "47005"},     // between grid points: nearest
        {"47002.5", 0, "47000"},   // half a step: to the even position
        {"", 0, "47000"},          // empty reads as 0
        {"220000", 34600, "220000"},
    };
    for (const auto& c : cases) {
        MainWindowHarness h;
        WriteDefaults(*h.store);
        h.store->WriteSetting(kFlags, "BACK", c.back);
        auto& f = h.Start();
        EXPECT_EQ(f.Slider1->value(), c.position) << c.back;
        EXPECT_EQ(f.Label1->text(), c.shown) << c.back;
        EXPECT_EQ(WritesOnly(h.log), Sent1Writes(WordFor(f.Label1->text().toInt()), f.Label1->text().toInt() + 37490 > 137975 ? 8 : 0))
            << c.back;
    }
}

TEST(Startup, StoredBandAndStepGiveTheSliderRange)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting(kSettings, "Top_boundary", "220075");
    auto& f = h.Start();
    EXPECT_EQ(f.Slider1->maximum(), 34615);
    f.Option1->setChecked(true);   // 10 kHz: 17307.5 rounds to the even 17308
    EXPECT_EQ(f.Slider1->maximum(), 17308);
}

TEST(Activation, LockOneKeepsFrequencyAndRereadsChannels)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = h.Start();
    h.log.Clear();

    h.store->WriteSetting("Channels(RX)", "$3", "145500");
    h.store->WriteSetting("Channels(TX)", "$3", "144900");
    h.store->WriteSetting("Channels(RX-cmt)", "$3", "Repeater");
    f.State().CurrentChannel = 4;
    f.Form_Activate();

    EXPECT_TRUE(h.log.writes.empty());
    EXPECT_EQ(f.Label1->text(), "145500");
    EXPECT_EQ(f.State().CurrentChannel, 0);
    EXPECT_TRUE(f.ChannelButton(3)->isEnabled());
    EXPECT_FALSE(f.ChannelButton(2)->isEnabled());
    EXPECT_TRUE(f.Check2(2)->isEnabled());
    EXPECT_FALSE(f.Check2(1)->isEnabled());
    EXPECT_EQ(f.State().ChanTx[2], 144900);
    EXPECT_EQ(f.State().ChanComment[2], "Repeater");
    // Tooltips are set from the table as it was before this re-read.
    EXPECT_EQ(f.ChannelButton(3)->toolTip(), "");
    f.Form_Activate();
    EXPECT_EQ(f.ChannelButton(3)->toolTip(), "145500");
    EXPECT_EQ(f.Check2(2)->toolTip(), "145500");
}

TEST(Activation, RetuneRequestRestartsAtNewLowerEdge)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = h.Start();
    f.Option1->setChecked(true);   // 10 kHz step survives the restart
    h.log.Clear();

    // As the settings dialog's save does.
    h.store->WriteSetting(kSettings, "Buttom_boundary", "100000");
    h.store->WriteSetting(kFlags, "LOCK", "0");
    f.RequestRetune();
    f.Form_Activate();

    EXPECT_EQ(f.Slider1->value(), 0);
    EXPECT_EQ(f.Label1->text(), "100000");
    EXPECT_EQ(f.Slider1->maximum(), 12000);
    EXPECT_EQ(h.Read(kFlags, "LOCK"), "1");
    EXPECT_EQ(h.log.writes, Sent1Writes(WordFor(100000), 0));
}

// The request is a call, taken up by the next activation alone; the stored
// "LOCK" is written as before but never read back.
TEST(Activation, RetunesOnceAndOnlyWhenAsked)
{
    const struct {
        const char* what;
        bool request;
        bool cancel;
        bool storedZero;
        bool retunes;
    } cases[] = {
        {"request", true, false, false, true},
        {"request, then cancelled", true, true, true, false},
        {"\"LOCK\" = \"0\" in the store alone", false, false, true, false},
    };
    for (const auto& c : cases) {
        MainWindowHarness h;
        WriteDefaults(*h.store);
        h.store->WriteSetting(kFlags, "BACK", "145500");
        auto& f = h.Start();
        h.log.Clear();
        if (c.storedZero) h.store->WriteSetting(kFlags, "LOCK", "0");
        if (c.request) f.RequestRetune();
        if (c.cancel) f.CancelRetune();
        f.Form_Activate();
        EXPECT_EQ(f.Label1->text(), c.retunes ? "47000" : "145500") << c.what;
        EXPECT_EQ(h.log.writes.empty(), !c.retunes) << c.what;

        // Taken up once: the next activation keeps the tuning.
        f.Slider1->setValue(100);
        f.LoadPresentPosition();
        h.log.Clear();
        f.Form_Activate();
        EXPECT_EQ(f.Slider1->value(), 100) << c.what;
        EXPECT_TRUE(h.log.writes.empty()) << c.what;
    }
}

TEST(Activation, OnlyFirstShowingAndSwitchesBetweenOwnWindowsCount)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    auto& f = h.Build();
    ASSERT_TRUE(f.Form_Load());
    QWidget other;
    int otherActivations = 0;
    h.tracker->Register(&other, [&] { ++otherActivations; });

    f.State().CurrentChannel = 0;
    h.tracker->NoteActive(&f);           // first showing
    f.State().CurrentChannel = 5;
    h.tracker->NoteActive(&f);           // back from a message box or another program
    EXPECT_EQ(f.State().CurrentChannel, 5);

    QWidget messageBox;                  // not one of the program's windows
    h.tracker->NoteActive(&messageBox);
    h.tracker->NoteActive(&f);
    EXPECT_EQ(f.State().CurrentChannel, 5);

    h.tracker->NoteActive(&other);       // the user goes to another own window...
    EXPECT_EQ(otherActivations, 1);
    h.tracker->NoteActive(&f);           // ...and back: an activation
    EXPECT_EQ(f.State().CurrentChannel, 0);
}

TEST(Activation, ShowingAWindowActivatesItAfterTheHandler)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    auto& f = h.Build();
    ASSERT_TRUE(f.Form_Load());
    int activations = 0;
    f.onActivated.push_back([&] { ++activations; });
    f.show();
    EXPECT_EQ(activations, 0);   // not inside the handler that showed it
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(f.windowTitle(), "Telvaro  v1.0");
}

TEST(MainWindow, ClosingThroughTheWindowManagerActsAsExit)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = h.Start();
    f.Option3->setChecked(true);
    f.close();
    EXPECT_TRUE(h.toolkit.ended);
    EXPECT_EQ(h.Read(kFlags, "BACK"), "47000");
}

TEST(MainWindow, AdditionExpandsAndCollapses)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    auto& f = h.Start();
    const int opened = f.height();
    f.Label12_Click();
    EXPECT_TRUE(f.State().PanelExpanded);
    // The lower frame right under the controls, with a row for the status line.
    EXPECT_EQ(f.height(), mainwin::Px(4455 - mainwin::kFrameHeightFU));
    EXPECT_EQ(f.Frame3->geometry().bottom() + 1 + mainwin::Px(90), f.height());
    EXPECT_TRUE(f.Label12->styleSheet().contains("255,0,0"));
    f.Label12_Click();
    // Collapsed, it is as it opened: the frame, under the controls, is out of sight.
    EXPECT_EQ(f.height(), opened);
    EXPECT_GE(f.Frame3->y(), f.height());
    EXPECT_TRUE(f.Label12->styleSheet().contains("0,255,0"));
}

TEST(MainWindow, EveryControlHasItsNameCaptionAndStateAfterLoad)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting("Channels(RX)", "$2", "145500");
    auto& f = h.Build();

    // Caption or initial text as built, before the load writes any display.
    const struct { const char* name; const char* text; } captions[] = {
        {"Label1", ""}, {"Label2", ""}, {"Label3", ""}, {"Label4", ""}, {"Label5", ""},
        {"Label7", "Channel"}, {"Label8", "CMT:"}, {"Label9", ""}, {"Label10", ""}, {"Label11", "kHz"},
        {"Label12", "Addition"}, {"Label17", "NONE"}, {"Label18", ""},
        {"Label13", "Управляющее слово:"}, {"Label15", "Частота гетеродина:"},
        {"Frame1", "от"}, {"Frame2", "до"}, {"Frame3", "Дополнительно"},
        {"Option2", "Шаг 5 kHz"}, {"Option1_0", "Шаг 10 kHz"}, {"Option3", "Шаг 25 kHz"},
        {"Command3", "1"}, {"Command5", "2"}, {"Command6", "3"}, {"Command7", "4"}, {"Command8", "5"},
        {"Command9", "6"}, {"Command10", "7"}, {"Command11", "8"}, {"Command12", "9"}, {"Command13", "10"},
        {"Check2_0", "1"}, {"Check2_4", "5"}, {"Check2_9", "10"},
        {"Command15", "<-"}, {"Command16", "->"}, {"Command14", "Добавить канал"},
        {"Check3", "Сканирование по каналам"}, {"Command4", "Channel scan"},
        {"Check1", "Сканирование \"от\" и \"до\""}, {"Command2", "Scan"}, {"Check4", "TX"},
        {"Command17", "Config"}, {"Command1", "Exit"}, {"Command18", "Command18"},
    };
    for (const auto& c : captions) {
        SCOPED_TRACE(c.name);
        auto* w = f.findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(w)) text = frame->title();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    for (const char* name : {"Label6", "Label14", "Label16", "Shape1", "Shape2", "Shape3", "Shape4", "MMControl1",
                             "Slider1", "Text2", "Text6"})
        EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << name;
    // The from-to boxes limit typing to 6 characters, but a frequency the
    // program puts there (a band beyond 999999 kHz) is kept whole.
    for (QLineEdit* box : {f.Text2, f.Text6}) {
        auto* limited = qobject_cast<mainwin::LimitedEdit*>(box);
        ASSERT_NE(limited, nullptr);
        EXPECT_EQ(limited->Limit(), 6);
        box->setText("1000000");
        EXPECT_EQ(box->text(), "1000000");
        box->clear();
    }
    EXPECT_EQ(f.Slider1->minimum(), 0);
    EXPECT_EQ(f.Slider1->value(), 0);
    for (QTimer* t : {f.Timer1, f.Timer2, f.Timer3}) {
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
        EXPECT_EQ(t->interval(), 100) << t->objectName().toStdString();
    }

    ASSERT_TRUE(f.Form_Load());
    h.tracker->NoteActive(&f);
    EXPECT_TRUE(f.Option2->isChecked());
    EXPECT_FALSE(f.Option1->isChecked());
    EXPECT_FALSE(f.Option3->isChecked());
    EXPECT_FALSE(f.Check1->isChecked());
    EXPECT_FALSE(f.Check3->isChecked());
    EXPECT_FALSE(f.Check4->isChecked());
    EXPECT_TRUE(f.Check4->isCheckable());
    EXPECT_FALSE(f.Command4->isEnabled());
    EXPECT_TRUE(f.MMControl1->isHidden());
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f.ChannelButton(k)->isEnabled(), k == 2);
        EXPECT_TRUE(f.Check2(k - 1)->isHidden());
        EXPECT_TRUE(f.Check2(k - 1)->isCheckable());
        EXPECT_EQ(f.Check2(k - 1)->geometry(), f.ChannelButton(k)->geometry());
    }
    const struct { QTimer* timer; int interval; } always[] = {
        {f.Timer4, 10}, {f.Timer5, 1}, {f.Timer6, 1}, {f.Timer7, 30}};
    for (const auto& t : always) {
        EXPECT_TRUE(t.timer->isActive()) << t.timer->objectName().toStdString();
        EXPECT_EQ(t.timer->interval(), t.interval) << t.timer->objectName().toStdString();
    }
    for (QTimer* t : {f.Timer1, f.Timer2, f.Timer3}) {
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
        EXPECT_EQ(t->interval(), 400) << t->objectName().toStdString();
    }
    // Command18 lies below the window even when it is expanded.
    f.Label12_Click();
    EXPECT_GE(f.Command18->y(), f.height());
    EXPECT_LT(f.Frame3->geometry().bottom(), f.height());
}
