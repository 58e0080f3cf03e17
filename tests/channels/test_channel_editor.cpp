// The channel editor: rows loaded on every activation, the five checks in
// their order, and the write of all ten rows.

#include "channels/channel_fixture.h"
#include "mainwin/limited_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testsupport;
using radio::kFlags;
using radio::kLock;

namespace {

const QString kTxBand = QStringLiteral("Введённая частота не соответствует используемуму диапазону!");
const QString kRxBand = QStringLiteral("Введённая частота не соответствуют используемуму диапазону!");
const QString kRxGrid = QStringLiteral("Введёная частота не соостветствует формату(она должна делиться на 5)!");
const QString kTxGrid = QStringLiteral("Введёная частота передачи не соответствует формату(она должна делиться на 5)!");
const QString kEnterTx = QStringLiteral("Введите частоту передачи!");
const QString kEnterRx = QStringLiteral("Введите частоту приёма!");

struct Row {
    int k;
    const char* rx;
    const char* tx;
    const char* comment = "";
};

void Type(channels::Form2& e, const Row& r)
{
    e.Text1(2 * r.k - 2)->setText(QString::fromUtf8(r.rx));
    e.Text2(r.k - 1)->setText(QString::fromUtf8(r.tx));
    e.Text1(2 * r.k - 1)->setText(QString::fromUtf8(r.comment));
}

Channel Shown(channels::Form2& e, int k)
{
    return {e.Text1(2 * k - 2)->text(), e.Text2(k - 1)->text(), e.Text1(2 * k - 1)->text()};
}

} // namespace

TEST(ChannelEditor, ShowsTheStoredTextsAndReloadsThemOnEveryReturn)
{
    ChannelHarness c;
    const QString longComment = QString(40, QChar(u'c'));   // longer than the field takes
    c.SetChannel(1, "145500", "144900", "Repeater");
    c.SetChannel(3, "1455000", "99600 ", longComment);
    auto& e = c.OpenEditor();

    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.windowTitle(), "Редактирование каналов");
    EXPECT_EQ(Shown(e, 1), (Channel{"145500", "144900", "Repeater"}));
    EXPECT_EQ(Shown(e, 2), (Channel{"", "", ""}));
    EXPECT_EQ(Shown(e, 3), (Channel{"1455000", "99600 ", longComment}));
    EXPECT_TRUE(c.form->isEnabled());   // the main window stays usable

    Type(e, {2, "150000", "150000", "typed"});
    c.Activate(c.form);   // the user clicks the main window, then comes back
    c.Activate(&e);
    EXPECT_EQ(Shown(e, 2), (Channel{"", "", ""}));
}

TEST(ChannelEditor, FieldsLimitWhatIsTypedNotWhatIsStored)
{
    ChannelHarness c;
    const QString longComment = QString(40, QChar(u'c'));
    c.SetChannel(1, "", "", longComment);
    auto& e = c.OpenEditor();

    QTest::keyClicks(e.Text1(2), "1234567");
    EXPECT_EQ(e.Text1(2)->text(), "123456");
    // A paste takes what fits, as a plain limited field does.
    e.Text1(2)->setText("12");
    e.Text1(2)->setCursorPosition(1);
    QGuiApplication::clipboard()->setText("7890123");
    QTest::keyClick(e.Text1(2), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.Text1(2)->text(), "178902");
    e.Text1(2)->clear();
    e.Text1(1)->setCursorPosition(40);
    QTest::keyClicks(e.Text1(1), "x");
    EXPECT_EQ(e.Text1(1)->text(), longComment);
    QTest::keyClick(e.Text1(1), Qt::Key_Backspace);
    EXPECT_EQ(e.Text1(1)->text(), QString(39, QChar(u'c')));

    // A stored comment longer than the field is written back whole.
    e.Command1_Click();
    EXPECT_EQ(c.Stored(1).comment, QString(39, QChar(u'c')));
}

// Showing a stored text never shortens it, however long: a line edit's own
// limit (32,767 characters) must not apply to what the program puts in.
TEST(ChannelEditor, CommentLongerThanALineEditHoldsIsWrittenBackWhole)
{
    ChannelHarness c;
    const QString huge = QString(40000, QChar(u'ж')) + QStringLiteral("end");
    c.SetChannel(2, "145500", "144900", huge);
    auto& e = c.OpenEditor();
    EXPECT_EQ(e.Text1(3)->text().size(), huge.size());
    e.Command1_Click();
    EXPECT_EQ(c.Stored(2).comment, huge);
}

TEST(ChannelEditor, PasteFromTheContextMenuIsLimitedToo)
{
    ChannelHarness c;
    auto& e = c.OpenEditor();
    mainwin::LimitedEdit* rx = e.Text1(0);
    rx->setText("12");
    rx->setCursorPosition(1);
    QGuiApplication::clipboard()->setText("7890123");

    // The menu's "Paste" chosen as soon as the menu is up.
    bool pasted = false;
    QTimer::singleShot(0, [&pasted] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) {
            if (!action->text().startsWith("&Paste")) continue;
            action->trigger();
            pasted = true;
        }
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), rx->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(rx, &menuEvent);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(rx->text(), "178902");
}

TEST(ChannelEditor, MiddleClickPasteOfTheSelectionIsLimitedToo)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) GTEST_SKIP() << "no selection clipboard on this platform";
    ChannelHarness c;
    auto& e = c.OpenEditor();
    mainwin::LimitedEdit* rx = e.Text1(0);
    rx->setText("12");
    rx->setCursorPosition(1);
    clipboard->setText("7890123", QClipboard::Selection);
    QTest::mouseClick(rx, Qt::MiddleButton, {}, QPoint(rx->width() - 2, 2));
    EXPECT_EQ(rx->text().size(), 6) << rx->text().toStdString();
}

TEST(ChannelEditor, ChecksPassByPassAcrossAllRows)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
        const QString& message;
    };
    const Case cases[] = {
        // The transmit band is checked over every row before the receive band.
        {"tx band first", {{1, "300000", "145500"}, {4, "", "300000"}}, kTxBand},
        {"rx band", {{1, "300000", "145500"}}, kRxBand},
        {"rx below band", {{1, "46999", "145500"}}, kRxBand},
        {"rx grid", {{1, "145502", "145500"}}, kRxGrid},
        {"tx grid", {{1, "145500", "145502"}}, kTxGrid},
        {"rx grid before tx grid", {{1, "145500", "145502"}, {2, "145503", "145500"}}, kRxGrid},
        {"grid before pairs", {{1, "145500", ""}, {2, "145502", "145500"}}, kRxGrid},
        {"rx without tx", {{1, "145500", ""}}, kEnterTx},
        {"tx without rx", {{1, "", "145500"}}, kEnterRx},
        {"pairs row by row", {{1, "", "145500"}, {2, "145500", ""}}, kEnterRx},
        {"rx 0 counts as none", {{1, "0", "145500"}}, kEnterRx},
    };
    for (const auto& k : cases) {
        ChannelHarness c;
        c.SetChannel(7, "100000", "100600", "kept");
        auto& e = c.OpenEditor();
        c.h.store->WriteSetting(kFlags, kLock, "0");
        const QStringList before = c.Snapshot();
        for (const Row& r : k.rows) Type(e, r);
        e.Command1_Click();

        ASSERT_EQ(c.h.toolkit.shown.size(), 1u) << k.name;
        EXPECT_EQ(c.LastMessage()->text, k.message) << k.name;
        EXPECT_EQ(c.LastMessage()->title, "Ошибка");
        EXPECT_EQ(c.LastMessage()->icon, mainwin::MessageIcon::Error);
        EXPECT_EQ(c.Snapshot(), before) << k.name;
        EXPECT_TRUE(e.isVisible()) << k.name;
        for (const Row& r : k.rows) EXPECT_EQ(Shown(e, r.k).rx, r.rx) << k.name;
    }
}

TEST(ChannelEditor, WritesAllTenRowsWhenEveryRowPasses)
{
    ChannelHarness c;
    c.SetChannel(1, "100000", "100600", "old");
    auto& e = c.OpenEditor();
    c.h.store->WriteSetting(kFlags, kLock, "0");
    e.ClearRow(1);
    const Row rows[] = {
        {2, "145500", "145000", "Repeater"},
        {3, "0", "", "zero"},                   // no frequency, passes the grid, written as typed
        {4, "", "", "comment only"},
        {5, "145500", "145000", "same again"},  // duplicates are accepted
        {6, "47000", "220000", "edges"},
        {7, "145500.4", "145505", ""},          // rounds onto the grid
    };
    for (const Row& r : rows) Type(e, r);
    e.Command1_Click();

    EXPECT_TRUE(c.h.toolkit.shown.empty());
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(c.h.Read(kFlags, kLock), "1");
    EXPECT_EQ(c.Stored(1), (Channel{"", "", ""}));
    for (const Row& r : rows) EXPECT_EQ(c.Stored(r.k), (Channel{r.rx, r.tx, r.comment})) << r.k;
    for (int k = 8; k <= 10; ++k) EXPECT_EQ(c.Stored(k), (Channel{"", "", ""})) << k;

    // The main window takes the table on its next activation.
    c.Activate(c.form);
    EXPECT_FALSE(c.form->ChannelButton(1)->isEnabled());
    EXPECT_TRUE(c.form->ChannelButton(2)->isEnabled());
    EXPECT_FALSE(c.form->ChannelButton(3)->isEnabled());
}

TEST(ChannelEditor, ClearAllThenWriteDeletesEveryChannelThenExitKeepsThem)
{
    {
        ChannelHarness c;
        for (int k = 1; k <= 10; ++k) c.SetChannel(k, QString::number(100000 + 5 * k), "100000", "x");
        auto& e = c.OpenEditor();
        e.Command2->click();
        for (int i = 0; i < 20; ++i) EXPECT_EQ(e.Text1(i)->text(), "") << i;
        e.Command1->click();
        for (int k = 1; k <= 10; ++k) EXPECT_EQ(c.Stored(k), (Channel{"", "", ""})) << k;
    }
    {
        ChannelHarness c;
        c.SetChannel(2, "145500", "145000", "kept");
        auto& e = c.OpenEditor();
        c.h.store->WriteSetting(kFlags, kLock, "0");
        QStringList expected = c.Snapshot();
        expected.last() = "1";
        e.Command2->click();
        e.Command3->click();
        EXPECT_FALSE(e.isVisible());
        EXPECT_EQ(c.Snapshot(), expected);

        c.Activate(c.form);
        c.OpenEditor();
        EXPECT_EQ(Shown(e, 2), (Channel{"145500", "145000", "kept"}));
    }
}

TEST(ChannelEditor, RowButtonClearsOnlyItsOwnRow)
{
    ChannelHarness c;
    for (int k = 1; k <= 10; ++k) c.SetChannel(k, QString::number(100000 + 5 * k), "100000", "x");
    auto& e = c.OpenEditor();
    e.RowButton(4)->click();   // Command7
    EXPECT_EQ(e.RowButton(4)->objectName(), "Command7");
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(Shown(e, k).rx.isEmpty(), k == 4) << k;
    EXPECT_EQ(Shown(e, 4), (Channel{"", "", ""}));
    EXPECT_EQ(c.Stored(4).rx, "100020");   // nothing written
}

TEST(ChannelEditor, CloseBoxDiscardsEditsWithoutTheFlag)
{
    ChannelHarness c;
    c.SetChannel(1, "145500", "145000", "kept");
    auto& e = c.OpenEditor();
    c.h.store->WriteSetting(kFlags, kLock, "0");
    const QStringList before = c.Snapshot();
    Type(e, {1, "150000", "150000", "typed"});
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(c.Snapshot(), before);
}
