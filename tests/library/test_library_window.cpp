// The library window: the two lists, copying and deleting between them, the
// search, and the packed write-back.

#include "channels/channel_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The exact texts the window shows. The tests compare them whole, so they must match the window's
// strings character for character.
const QString kNoRoomChannels = QStringLiteral("Нет места в списке 'Каналы'!");
const QString kNoRoomLibrary = QStringLiteral("Нет места в списке 'Каналы в библиотеке'!");
const QString kInChannels = QStringLiteral("Канал с такой частатой приёма в списке 'Каналы' уже существует! Внести?");
const QString kInLibrary =
    QStringLiteral("Канал с такой частатой приёма в списке 'Каналы в библиотеке' уже существует! Внести?");
const QString kSave = QStringLiteral("Вы хотите сохранить изменения?");

// ClearAndSelect leaves exactly one row selected, as a user's click would.
void Select(QListWidget* list, int row) { list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }

// Returns -1 when nothing is selected, which lets a test check that a delete leaves no selection
// behind.
int SelectedRow(const QListWidget* list)
{
    const auto items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

} // namespace

TEST(LibraryWindow, ListsStoredChannelsAndWritesThemBackPacked)
{
    ChannelHarness c;
    c.SetChannel(1, "145500", "144900", "abc");
    c.SetChannel(3, "99000", "99600", "x");
    // A slot with no RX counts as empty and is not listed.
    c.SetChannel(4, "", "145000", "orphan");   // no RX: an empty channel
    c.SetChannel(6, "0", "", "");              // "0" is a text, so it is listed
    c.SetLibrary(2, "100000 - 100600 - lib");
    auto& l = c.OpenLibrary();

    EXPECT_EQ(l.windowTitle(), "Библиотека каналов");
    // Lines read "RX - TX - comment"; empty fields leave the separators in place.
    EXPECT_EQ(Lines(l.List2), (QStringList{"145500 - 144900 - abc", "99000 - 99600 - x", "0 -  - "}));
    EXPECT_EQ(Lines(l.List1), (QStringList{"100000 - 100600 - lib"}));
    // Label3 shows 0 because library key 1 is empty; the count runs only up to the first gap.
    EXPECT_EQ(l.Label3->text(), "0");

    // Writing keeps the window open. Channels are packed into slots 1–3 in list order, slots 4–10
    // are cleared, and library key 2 moves to key 1.
    l.Command6->click();
    EXPECT_TRUE(l.isVisible());
    EXPECT_EQ(c.Stored(1), (Channel{"145500", "144900", "abc"}));
    EXPECT_EQ(c.Stored(2), (Channel{"99000", "99600", "x"}));
    EXPECT_EQ(c.Stored(3), (Channel{"0", "", ""}));
    for (int k = 4; k <= 10; ++k) EXPECT_EQ(c.Stored(k), (Channel{"", "", ""})) << k;
    EXPECT_EQ(c.Library(1), "100000 - 100600 - lib");
    for (int k = 2; k <= 100; ++k) EXPECT_EQ(c.Library(k), "") << k;
    EXPECT_EQ(l.Label3->text(), "1");
}

TEST(LibraryWindow, CountsStoredEntriesUpToTheFirstGap)
{
    ChannelHarness c;
    // Keys 1–5 and 7 are set, leaving a gap at key 6.
    for (int k : {1, 2, 3, 4, 5, 7}) c.SetLibrary(k, QString::number(100000 + k) + " - 100000 - " + QString::number(k));
    auto& l = c.OpenLibrary();
    // Label3 stops at the gap and shows 5, while the list holds all six lines.
    EXPECT_EQ(l.Label3->text(), "5");
    EXPECT_EQ(l.List1->count(), 6);
    // Timer1 runs while the window is open. LibCheList sets Label5 to the list's count, 6.
    EXPECT_TRUE(l.Timer1->isActive());
    l.LibCheList();
    EXPECT_EQ(l.Label5->text(), "6");

    // The write packs the library: key 6 receives the line that was at key 7, key 7 is cleared,
    // and Label3 becomes 6.
    l.Command6_Click();
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(c.Library(k).endsWith(" - " + QString::number(k == 6 ? 7 : k))) << k;
    EXPECT_EQ(c.Library(7), "");
    EXPECT_EQ(l.Label3->text(), "6");
}

TEST(LibraryWindow, CountShowsAHundredWhenEveryKeyIsUsed)
{
    ChannelHarness c;
    // With no gap at all the count reaches the full 100.
    for (int k = 1; k <= 100; ++k) c.SetLibrary(k, QString::number(100000 + 5 * k) + " - 100000 - ");
    auto& l = c.OpenLibrary();
    EXPECT_EQ(l.Label3->text(), "100");
}

TEST(LibraryWindow, CopiesStopAtTheListLimits)
{
    ChannelHarness c;
    // Ten channels fill the channel list to its limit of 10.
    for (int k = 1; k <= 10; ++k) c.SetChannel(k, QString::number(100000 + 5 * k), "100000", "");
    c.SetLibrary(1, "145500 - 144900 - abc");
    auto& l = c.OpenLibrary();

    Select(l.List1, 0);
    // Command1 ("<--") refuses with an error box and leaves 10 lines, yet ListsChanged is already
    // true.
    l.Command1->click();
    ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
    EXPECT_EQ(c.LastMessage()->text, kNoRoomChannels);
    EXPECT_EQ(c.LastMessage()->title, "Ошибка");
    EXPECT_EQ(c.LastMessage()->icon, mainwin::MessageIcon::Error);
    EXPECT_EQ(l.List2->count(), 10);
    EXPECT_TRUE(l.ListsChanged());

    Select(l.List2, 3);
    // Deleting row 3 frees one place, so the copy lands at the end as row 9. The library line
    // itself stays.
    l.Command7->click();
    Select(l.List1, 0);
    l.Command1->click();
    EXPECT_EQ(l.List2->count(), 10);
    EXPECT_EQ(l.List2->item(9)->text(), "145500 - 144900 - abc");
    EXPECT_EQ(l.List1->count(), 1);   // the library line stays

    // A full library refuses "-->".
    for (int k = 2; k <= 100; ++k) c.SetLibrary(k, QString::number(100000 + 5 * k) + " - 100000 - ");
    // Leaving and reopening makes the window read the store again, now with 100 library keys. The
    // box list is cleared after leaving so only the next message is counted.
    c.Activate(c.form);
    l.Command5_Click();
    c.h.toolkit.shown.clear();
    c.OpenLibrary();
    ASSERT_EQ(l.List1->count(), 100);
    Select(l.List2, 0);
    // Command2 ("-->") copies a channel into the library; with 100 lines it is refused with
    // kNoRoomLibrary.
    l.Command2->click();
    ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
    EXPECT_EQ(c.LastMessage()->text, kNoRoomLibrary);
    EXPECT_EQ(l.List1->count(), 100);
}

TEST(LibraryWindow, DuplicateQuestionComparesWholeLines)
{
    ChannelHarness c;
    c.SetChannel(1, "145500", "144900", "abc");
    c.SetLibrary(1, "145500 - 144900 - abc");
    c.SetLibrary(2, "145500 - 144900 - other");
    auto& l = c.OpenLibrary();

    // "<--": the same line asks; No leaves the list, Yes copies it again.
    for (const bool yes : {false, true}) {
        c.h.toolkit.shown.clear();
        // Each scripted answer replies to one question; here it is the single duplicate question.
        c.h.toolkit.answers = {yes};
        Select(l.List1, 0);
        l.Command1->click();
        ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
        EXPECT_EQ(c.LastMessage()->text, kInChannels);
        EXPECT_EQ(c.LastMessage()->title, "Предупреждение!");
        EXPECT_EQ(c.LastMessage()->buttons, mainwin::MessageButtons::YesNo);
        // No keeps the channel list at 1 line; Yes appends the same line again, giving 2.
        EXPECT_EQ(l.List2->count(), yes ? 2 : 1);
    }
    // Same receive frequency, another comment: no question.
    c.h.toolkit.shown.clear();
    // Row 1 has the same RX but a different comment, so the whole line differs and no question is
    // asked.
    Select(l.List1, 1);
    l.Command1->click();
    EXPECT_TRUE(c.h.toolkit.shown.empty());
    EXPECT_EQ(Lines(l.List2).last(), "145500 - 144900 - other");

    // "-->" the same way round.
    c.h.toolkit.answers = {true};
    Select(l.List2, 0);
    l.Command2->click();
    ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
    EXPECT_EQ(c.LastMessage()->text, kInLibrary);
    EXPECT_EQ(Lines(l.List1),
              (QStringList{"145500 - 144900 - abc", "145500 - 144900 - other", "145500 - 144900 - abc"}));
}

TEST(LibraryWindow, DeleteRemovesTheSelectedLineOnly)
{
    ChannelHarness c;
    c.SetLibrary(1, "100000 - 100000 - a");
    c.SetLibrary(2, "100005 - 100005 - b");
    c.SetLibrary(3, "100010 - 100010 - c");
    c.SetChannel(1, "145500", "144900", "abc");
    auto& l = c.OpenLibrary();

    // With nothing selected nothing is removed, but the lists still count as changed.
    l.Command4->click();   // nothing selected
    EXPECT_EQ(l.List1->count(), 3);
    EXPECT_TRUE(l.ListsChanged());

    Select(l.List1, 1);
    l.Command4->click();
    EXPECT_EQ(Lines(l.List1), (QStringList{"100000 - 100000 - a", "100010 - 100010 - c"}));
    // The delete leaves no selection, so the second press removes nothing.
    EXPECT_EQ(SelectedRow(l.List1), -1);
    l.Command4->click();   // a second press does not take the next line
    EXPECT_EQ(l.List1->count(), 2);

    Select(l.List2, 0);
    // Command7 deletes from the channel list the same way.
    l.Command7->click();
    EXPECT_EQ(l.List2->count(), 0);
}

TEST(LibraryWindow, CopiedLinesAreSplitIntoTheirSlotsOnWrite)
{
    ChannelHarness c;
    c.SetLibrary(1, "145500 - 144900 - abc");
    c.SetLibrary(2, "99000 - 99600 - x");
    // On write only the first two " - " separators split the line; the rest, "mixed - case", stays
    // as the comment.
    c.SetLibrary(3, "99000 - 145500 - mixed - case");
    auto& l = c.OpenLibrary();
    // Copies all three library lines into the empty channel list, in order.
    for (int i = 0; i < 3; ++i) {
        Select(l.List1, i);
        l.Command1->click();
    }
    l.Command6->click();
    EXPECT_EQ(c.Stored(1), (Channel{"145500", "144900", "abc"}));
    EXPECT_EQ(c.Stored(2), (Channel{"99000", "99600", "x"}));
    EXPECT_EQ(c.Stored(3), (Channel{"99000", "145500", "mixed - case"}));
    EXPECT_EQ(c.Stored(4), (Channel{"", "", ""}));
}

TEST(LibraryWindow, SearchStepsThroughMatchesThenReportsTheEnd)
{
    ChannelHarness c;
    c.SetLibrary(1, "145500 - 145500 - a");
    c.SetLibrary(2, "145000 - 144400 - b");
    c.SetLibrary(3, "14550 - 14550 - c");   // the first six characters read 14550
    c.SetLibrary(4, "1455000 - 1 - d");     // and here 145500 too
    c.SetLibrary(5, "145500 - 144900 - e");
    auto& l = c.OpenLibrary();

    l.Text1->setText("145500");
    // Rows 0, 3 and 4 start with 145500. Row 1 starts with 145000, and row 2 differs in its sixth
    // character.
    const int expected[] = {0, 3, 4};
    for (int row : expected) {
        l.Command8->click();
        EXPECT_EQ(SelectedRow(l.List1), row);
        // SearchPos holds the row last found, and the next press searches on from after it.
        EXPECT_EQ(l.SearchPos(), row);
    }
    EXPECT_TRUE(c.h.toolkit.shown.empty());
    // Past the last match, "Поиск окончен" is shown and SearchPos falls back to -1, so the next
    // press starts again at row 0.
    l.Command8->click();
    ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
    EXPECT_EQ(c.LastMessage()->text, "Поиск окончен");
    EXPECT_EQ(c.LastMessage()->title, "Поиск");
    EXPECT_EQ(c.LastMessage()->icon, mainwin::MessageIcon::Information);
    EXPECT_EQ(c.LastMessage()->buttons, mainwin::MessageButtons::Ok);
    EXPECT_EQ(l.SearchPos(), -1);
    l.Command8->click();
    EXPECT_EQ(SelectedRow(l.List1), 0);

    // Any edit of the text starts again from the top.
    l.Command8->click();
    // After row 0 the next match is row 3. The text change then resets SearchPos, and "145000"
    // finds row 1.
    EXPECT_EQ(l.SearchPos(), 3);
    l.Text1->setText("145000");
    EXPECT_EQ(l.SearchPos(), -1);
    l.Command8->click();
    EXPECT_EQ(SelectedRow(l.List1), 1);

    // Nothing to search for, or nothing found from the top: no message.
    c.h.toolkit.shown.clear();
    // None of these texts starts any line, so the selection stays on row 2 and no message is
    // shown.
    for (const char* text : {"", "0", "abc", "123456"}) {
        Select(l.List1, 2);
        l.Text1->setText(text);
        l.Command8->click();
        EXPECT_EQ(SelectedRow(l.List1), 2) << text;
        EXPECT_EQ(l.SearchPos(), -1) << text;
    }
    EXPECT_TRUE(c.h.toolkit.shown.empty());
}

TEST(LibraryWindow, ExitAsksToSaveOnlyAfterACopyOrDelete)
{
    {   // no copy or delete: no question, nothing written
        ChannelHarness c;
        c.SetChannel(3, "145500", "144900", "abc");
        auto& l = c.OpenLibrary();
        const QStringList before = c.Snapshot();
        l.Command5->click();
        EXPECT_TRUE(c.h.toolkit.shown.empty());
        EXPECT_EQ(c.Snapshot(), before);
        EXPECT_FALSE(l.isVisible());
    }
    {   // a copy with nothing selected still counts; No writes nothing
        ChannelHarness c;
        c.SetChannel(3, "145500", "144900", "abc");
        auto& l = c.OpenLibrary();
        const QStringList before = c.Snapshot();
        l.Command1->click();
        EXPECT_EQ(l.List2->count(), 1);
        // False answers No: the store is left as it was and ListsChanged is cleared.
        c.h.toolkit.answers = {false};
        l.Command5->click();
        ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
        EXPECT_EQ(c.LastMessage()->text, kSave);
        EXPECT_EQ(c.LastMessage()->title, "Предупреждение!");
        EXPECT_EQ(c.LastMessage()->icon, mainwin::MessageIcon::Warning);
        EXPECT_EQ(c.Snapshot(), before);
        EXPECT_FALSE(l.ListsChanged());
    }
    {   // "Записать", then an edit of the store elsewhere, then "Выход" with Yes writes again
        ChannelHarness c;
        c.SetChannel(3, "145500", "144900", "abc");
        auto& l = c.OpenLibrary();
        Select(l.List2, 0);
        // Copying the channel into the library and writing fills key 1. After slot 1 is cleared
        // elsewhere, Выход still asks, and Yes writes the lists again, restoring slot 1.
        l.Command2->click();
        l.Command6->click();
        EXPECT_EQ(c.Stored(1), (Channel{"145500", "144900", "abc"}));
        EXPECT_EQ(c.Library(1), "145500 - 144900 - abc");
        c.SetChannel(1, "", "", "");
        c.h.toolkit.answers = {true};
        l.Command5->click();
        ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
        EXPECT_EQ(c.Stored(1), (Channel{"145500", "144900", "abc"}));
        EXPECT_FALSE(l.isVisible());
    }
}

TEST(LibraryWindow, OtherWindowsAreDisabledWhileItIsOpen)
{
    ChannelHarness c;
    c.SetChannel(1, "145500", "144900", "abc");
    QWidget settings;   // the settings dialog, by its name
    // The settings dialog is recognised here only by its object name, Form5.
    settings.setObjectName("Form5");
    auto& d = c.OpenAddDialog();
    d.Command4->click();   // "Библиотека" of the add-channel dialog
    auto& l = c.windows->Library();
    ASSERT_TRUE(l.isVisible());
    c.Activate(&l);
    // The main form, the add dialog and Form5 are all disabled while the library is open.
    for (QWidget* w : std::initializer_list<QWidget*>{c.form, &d, &settings}) EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(l.isEnabled());

    // A window manager may still let the user focus a disabled window; the
    // lists keep what the user did meanwhile.
    Select(l.List2, 0);
    // A delete made here survives the focus moving to the main form and back.
    l.Command7->click();
    c.Activate(c.form);
    c.Activate(&l);
    EXPECT_EQ(l.List2->count(), 0);
    // A disabled window does not close.
    d.close();   // a disabled window cannot be closed either
    EXPECT_TRUE(d.isVisible());

    c.h.toolkit.answers = {false};
    // Exit with No enables the other windows again and stops Timer1.
    l.Command5->click();
    for (QWidget* w : std::initializer_list<QWidget*>{c.form, &d, &settings}) EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(l.Timer1->isActive());

    // The next opening, from the editor, lists the store again.
    c.Activate(&d);
    // Opened again from the editor, the window reads the store, where nothing was written. So
    // List2 has its line again, and the editor is now the disabled one.
    c.OpenEditor().Command14->click();
    c.Activate(&l);
    EXPECT_EQ(l.List2->count(), 1);
    EXPECT_FALSE(c.windows->Editor().isEnabled());
}

TEST(LibraryWindow, WindowManagerCloseActsAsExit)
{
    ChannelHarness c;
    c.SetChannel(1, "145500", "144900", "abc");
    auto& l = c.OpenLibrary();
    Select(l.List2, 0);
    l.Command7->click();
    c.h.toolkit.answers = {true};
    // Closing goes the same way as Выход: the question is asked, and Yes writes the emptied
    // channel list, clearing slot 1. The main form is enabled again.
    l.close();
    EXPECT_FALSE(l.isVisible());
    ASSERT_EQ(c.h.toolkit.shown.size(), 1u);
    EXPECT_EQ(c.LastMessage()->text, kSave);
    EXPECT_EQ(c.Stored(1), (Channel{"", "", ""}));
    EXPECT_TRUE(c.form->isEnabled());
}
