// The add-channel dialog: what it proposes, the checks in their order, and
// where the new channel goes.

#include "channels/channel_fixture.h"
#include "mainwin/limited_edit.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <functional>

using namespace testsupport;
using radio::kFlags;
using radio::kLock;
using radio::kSettings;

namespace {

const QString kEnterTx = QStringLiteral("Введите частоту передачи!");
const QString kEnterRx = QStringLiteral("Введите частоту приёма!");
const QString kBand = QStringLiteral("Введённая частота не соответствует используемуму диапазону!");
const QString kGrid = QStringLiteral("Введёная частота не соостветствует формату(она должна делиться на 25)!");
const QString kDuplicate = QStringLiteral("Канал с такой частатой приёма уже существует! Хотите внести его?");
const QString kAllUsed = QStringLiteral("Все каналы заняты! Освободите место и повторите попытку.");

void Fill(channels::Form3& d, const QString& rx, const QString& tx, const QString& comment = QString())
{
    d.Text3->setText(rx);
    d.Text4->setText(tx);
    d.Text2->setText(comment);
}

} // namespace

TEST(AddChannelDialog, ProposesTheShownFrequencyWithTxSliderOnThe25kHzGrid)
{
    ChannelHarness c;
    c.h.store->WriteSetting(kFlags, kLock, "0");
    EXPECT_FALSE(c.windows->AddDialogCreated());
    auto& d = c.OpenAddDialog();

    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), "Добавление канала");
    EXPECT_EQ(d.PassVar(), 145500);
    EXPECT_EQ(d.Text3->text(), "145500");
    EXPECT_EQ(d.Text4->text(), "145500");
    EXPECT_EQ(d.Text2->text(), "");
    EXPECT_EQ(d.Slider1->maximum(), 6920);
    EXPECT_EQ(d.Slider1->value(), 3940);
    EXPECT_EQ(c.h.Read(kFlags, kLock), "1");

    d.Slider1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(d.Text4->text(), "145525");
    EXPECT_EQ(d.Text3->text(), "145500");
    d.Slider1->setValue(0);   // the program moving it: the field stays
    EXPECT_EQ(d.Text4->text(), "145525");
    d.Slider1->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(d.Text4->text(), "220000");
}

TEST(AddChannelDialog, TxSliderCountsFromTheLowerEdgeWhateverTheMainStep)
{
    ChannelHarness c;
    c.h.store->WriteSetting(kSettings, "Buttom_boundary", "47010");
    c.form->Form_Activate();
    c.form->Option1->setChecked(true);   // 10 kHz in the main window
    auto& d = c.OpenAddDialog();
    EXPECT_EQ(d.Text3->text(), "47010");
    EXPECT_EQ(d.Slider1->maximum(), 6920);   // 6919.6
    d.Slider1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(d.Text4->text(), "47035");
}

TEST(AddChannelDialog, TakesTheFrequencyOnTheDisplayNotTheSliderPosition)
{
    // A from-to scan leaves the slider one step above the frequency shown.
    ChannelHarness c;
    c.form->Slider1->setValue(c.form->Slider1->value() + 1);
    ASSERT_EQ(c.form->Label1->text(), "145500");
    auto& d = c.OpenAddDialog();
    EXPECT_EQ(d.Text3->text(), "145500");
    EXPECT_EQ(d.Text4->text(), "145500");
}

TEST(AddChannelDialog, EveryReturnResetsTheFieldsToTheHandedFrequency)
{
    ChannelHarness c;
    auto& d = c.OpenAddDialog();
    Fill(d, "150000", "150025", "typed");

    // "Добавить канал" again while the dialog is open.
    c.Activate(c.form);
    c.form->sent1(c.form->Slider1->value() + 100);
    ASSERT_EQ(c.form->Label1->text(), "146000");
    c.form->Command14->click();
    c.Activate(&d);
    EXPECT_EQ(d.Text3->text(), "146000");
    EXPECT_EQ(d.Text4->text(), "146000");
    EXPECT_EQ(d.Text2->text(), "");
    EXPECT_EQ(d.Slider1->value(), 3960);

    // Back from the channel editor opened with "Каналы".
    Fill(d, "150000", "150025", "typed");
    d.Command2->click();
    ASSERT_TRUE(c.windows->Editor().isVisible());
    c.Activate(&c.windows->Editor());
    c.Activate(&d);
    EXPECT_EQ(d.Text3->text(), "146000");
    EXPECT_EQ(d.Text2->text(), "");
}

TEST(AddChannelDialog, ChecksRunInOrderAndAFailureWritesNothing)
{
    struct Case {
        const char* rx;
        const char* tx;
        const QString& message;
    };
    const Case cases[] = {
        {"145500", "", kEnterTx},
        {"", "145500", kEnterRx},
        {"", "", kBand},
        {"300000", "", kEnterTx},        // the pair check comes before the band
        {"46999", "145500", kBand},
        {"220001", "145500", kBand},
        {"145500", "46999", kBand},
        {"145500", "220001", kBand},
        {"145502", "", kEnterTx},        // and before the grid
        {"145502", "145500", kGrid},
        {"145500", "145503", kGrid},
        {"145502.5", "145500", kGrid},   // rounds to the even 145502
    };
    for (const auto& k : cases) {
        ChannelHarness c;
        c.SetChannel(2, "150000", "150600", "Rep");
        auto& d = c.OpenAddDialog();
        const QStringList before = c.Snapshot();
        Fill(d, k.rx, k.tx, "note");
        d.Command1_Click();
        ASSERT_EQ(c.h.toolkit.shown.size(), 1u) << k.rx << "/" << k.tx;
        EXPECT_EQ(c.LastMessage()->text, k.message) << k.rx << "/" << k.tx;
        EXPECT_EQ(c.LastMessage()->title, "Ошибка");
        EXPECT_EQ(c.LastMessage()->icon, mainwin::MessageIcon::Error);
        EXPECT_EQ(c.LastMessage()->buttons, mainwin::MessageButtons::Ok);
        EXPECT_EQ(c.Snapshot(), before) << k.rx << "/" << k.tx;
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Text3->text(), k.rx);
        EXPECT_EQ(d.Text2->text(), "note");
    }
}

TEST(AddChannelDialog, StoresWhatPassesAsTypedInTheFirstFreeSlot)
{
    struct Case {
        const char* rx;
        const char* tx;
    };
    // Both band edges pass; the grid test takes any multiple of 5 kHz, the
    // steps the main window tunes in.
    const Case cases[] = {
        {"47000", "220000"}, {"220000", "47000"}, {"145505", "145510"}, {"145505.4", "145515"}, {"145500 kHz", "145500"},
    };
    for (const auto& k : cases) {
        ChannelHarness c;
        c.h.store->WriteSetting(kFlags, kLock, "0");
        auto& d = c.OpenAddDialog();
        c.h.store->WriteSetting(kFlags, kLock, "0");
        Fill(d, k.rx, k.tx, "Repeater");
        d.Command1_Click();
        EXPECT_TRUE(c.h.toolkit.shown.empty()) << k.rx;
        EXPECT_EQ(c.Stored(1), (Channel{k.rx, k.tx, "Repeater"})) << k.rx;
        EXPECT_EQ(c.Stored(2), (Channel{"", "", ""}));
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(c.h.Read(kFlags, kLock), "0");   // saving leaves the flag alone
    }
}

TEST(AddChannelDialog, NewChannelShowsInTheMainWindowOnItsNextActivation)
{
    ChannelHarness c;
    auto& d = c.OpenAddDialog();
    d.Text2->setText("Repeater");
    d.Command1_Click();
    EXPECT_FALSE(c.form->ChannelButton(1)->isEnabled());
    c.Activate(c.form);
    EXPECT_TRUE(c.form->ChannelButton(1)->isEnabled());
    EXPECT_EQ(c.form->State().ChanRx[0], 145500);
    EXPECT_EQ(c.form->State().ChanTx[0], 145500);
    EXPECT_EQ(c.form->State().ChanComment[0], "Repeater");
}

TEST(AddChannelDialog, DuplicateReceiveFrequencyAsksOnceForTheFirstMatch)
{
    for (const bool yes : {true, false}) {
        ChannelHarness c;
        c.SetChannel(1, "100000", "100000", "one");
        c.SetChannel(3, "145500", "144900", "three");
        c.SetChannel(5, "145500.0", "145500", "five");
        auto& d = c.OpenAddDialog();
        const QStringList before = c.Snapshot();
        Fill(d, "145500", "145000", "again");
        c.h.toolkit.answers = {yes};
        d.Command1_Click();

        ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
        EXPECT_EQ(c.LastMessage()->text, kDuplicate);
        EXPECT_EQ(c.LastMessage()->title, "Предупреждение!");
        EXPECT_EQ(c.LastMessage()->icon, mainwin::MessageIcon::Warning);
        EXPECT_EQ(c.LastMessage()->buttons, mainwin::MessageButtons::YesNo);
        if (yes) {
            EXPECT_EQ(c.Stored(2), (Channel{"145500", "145000", "again"}));
            EXPECT_EQ(c.Stored(3), (Channel{"145500", "144900", "three"}));
            EXPECT_FALSE(d.isVisible());
        } else {
            EXPECT_EQ(c.Snapshot(), before);
            EXPECT_TRUE(d.isVisible());
        }
    }
}

TEST(AddChannelDialog, FreeSlotIsTheFirstWhoseReceiveTextReadsAsZero)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, Channel>> stored;
        int slot;
    };
    const Case cases[] = {
        {"gap", {{1, {"100000", "100000", "a"}}, {2, {"100005", "100005", "b"}}, {4, {"100015", "100015", "d"}}}, 3},
        {"zero", {{1, {"0", "144000", "old"}}}, 1},
        {"not a number", {{1, {"abc", "144000", "old"}}}, 1},
        {"blank", {{1, {" ", "", ""}}}, 1},
    };
    for (const auto& k : cases) {
        ChannelHarness c;
        for (const auto& [slot, ch] : k.stored) c.SetChannel(slot, ch.rx, ch.tx, ch.comment);
        auto& d = c.OpenAddDialog();
        Fill(d, "145500", "145000", "new");
        d.Command1_Click();
        EXPECT_EQ(c.Stored(k.slot), (Channel{"145500", "145000", "new"})) << k.name;
        for (const auto& [slot, ch] : k.stored) {
            if (slot == k.slot) continue;
            EXPECT_EQ(c.Stored(slot), ch) << k.name;
        }
    }
}

TEST(AddChannelDialog, AbsentSlotsAreFreeAndWrittenBackAsZero)
{
    ChannelHarness c(QStringLiteral("145500"), false);
    c.SetChannel(1, "100000", "100000", "a");
    c.h.store->WriteSetting(radio::kChannelsRx, "$3", "100010");   // RX only
    ASSERT_EQ(c.Stored(2).rx, "<absent>");
    auto& d = c.OpenAddDialog();
    Fill(d, "145500", "145000", "new");
    d.Command1_Click();
    EXPECT_EQ(c.Stored(1), (Channel{"100000", "100000", "a"}));
    EXPECT_EQ(c.Stored(2), (Channel{"145500", "145000", "new"}));
    EXPECT_EQ(c.Stored(3), (Channel{"100010", "0", "0"}));
    for (int k = 4; k <= 10; ++k) EXPECT_EQ(c.Stored(k), (Channel{"0", "0", "0"})) << k;
}

TEST(AddChannelDialog, AllTenSlotsUsedIsRefused)
{
    ChannelHarness c;
    for (int k = 1; k <= 10; ++k) c.SetChannel(k, QString::number(100000 + 5 * k), "100000", "");
    auto& d = c.OpenAddDialog();
    const QStringList before = c.Snapshot();
    d.Command1_Click();
    ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
    EXPECT_EQ(c.LastMessage()->text, kAllUsed);
    EXPECT_EQ(c.LastMessage()->title, "Ошибка");
    EXPECT_EQ(c.Snapshot(), before);
    EXPECT_TRUE(d.isVisible());
}

TEST(AddChannelDialog, FrequencyOutsideANewBandKeepsTheFieldsAndClampsTheSlider)
{
    struct Case {
        const char* lower;
        const char* upper;
        int position;
    };
    const Case cases[] = {{"150000", "220000", 0}, {"47000", "140000", 3720}};
    for (const auto& k : cases) {
        ChannelHarness c;
        c.h.store->WriteSetting(kSettings, "Buttom_boundary", k.lower);
        c.h.store->WriteSetting(kSettings, "Top_boundary", k.upper);
        auto& d = c.OpenAddDialog();
        EXPECT_EQ(d.Text3->text(), "145500") << k.lower;
        EXPECT_EQ(d.Text4->text(), "145500") << k.lower;
        EXPECT_EQ(d.Slider1->value(), k.position) << k.lower;
    }
}

TEST(AddChannelDialog, ExitAndTheWindowManagersCloseStoreOnlyTheFlag)
{
    for (const bool throughWindowManager : {false, true}) {
        ChannelHarness c;
        auto& d = c.OpenAddDialog();
        c.h.store->WriteSetting(kFlags, kLock, "0");
        Fill(d, "150000", "150000", "typed");
        QStringList expected = c.Snapshot();
        expected.last() = "1";
        if (throughWindowManager) d.close();
        else d.Command3->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(c.Snapshot(), expected);
    }
}

// Where the channel windows write "LOCK" = "1", a retune the settings dialog
// asked for and the main window has not yet taken up is dropped.
TEST(ChannelWindows, DropAPendingRetuneWhereTheyWriteTheFlag)
{
    const std::pair<const char*, std::function<void(ChannelHarness&)>> cases[] = {
        {"add-channel dialog becoming active", [](ChannelHarness& c) {
             c.form->RequestRetune();
             c.OpenAddDialog();
         }},
        {"add-channel dialog left", [](ChannelHarness& c) {
             auto& d = c.OpenAddDialog();
             c.form->RequestRetune();
             d.Command3->click();
         }},
        {"editor written", [](ChannelHarness& c) {
             auto& e = c.OpenEditor();
             c.form->RequestRetune();
             e.Command1->click();
         }},
        {"editor left", [](ChannelHarness& c) {
             auto& e = c.OpenEditor();
             c.form->RequestRetune();
             e.Command3->click();
         }},
    };
    for (const auto& [what, step] : cases) {
        ChannelHarness c;
        c.h.log.Clear();
        step(c);
        c.Activate(c.form);
        EXPECT_EQ(c.form->Label1->text(), "145500") << what;
        EXPECT_TRUE(c.h.log.writes.empty()) << what;
        EXPECT_EQ(c.h.Read(kFlags, kLock), "1") << what;
    }

    // Saving a new channel leaves the request alone.
    ChannelHarness c;
    auto& d = c.OpenAddDialog();
    c.form->RequestRetune();
    d.Command1->click();
    ASSERT_FALSE(d.isVisible());
    c.Activate(c.form);
    EXPECT_EQ(c.form->Label1->text(), "47000");
}

TEST(ChannelWindows, OpeningAMinimisedWindowBringsItBack)
{
    // Some window managers give every window a minimise button.
    ChannelHarness c;
    const std::pair<const char*, std::function<QWidget*()>> openers[] = {
        {"add-channel dialog", [&] { c.form->Command14->click(); return &c.windows->AddDialog(); }},
        {"editor", [&] { emit c.form->Label7->clicked(); return &c.windows->Editor(); }},
        {"library", [&] { c.windows->ShowLibrary(); return &c.windows->Library(); }},
    };
    for (const auto& [name, open] : openers) {
        QWidget* window = open();
        window->showMinimized();
        ASSERT_TRUE(window->isMinimized()) << name;
        EXPECT_EQ(open(), window);
        EXPECT_FALSE(window->isMinimized()) << name;
        EXPECT_TRUE(window->isVisible()) << name;

        // Closed through the window manager while minimised, then opened again.
        window->showMinimized();
        window->close();
        ASSERT_FALSE(window->isVisible()) << name;
        open();
        EXPECT_FALSE(window->isMinimized()) << name;
        EXPECT_TRUE(window->isVisible()) << name;
    }
}
