// Every window of the program on a 1366×768 screen: each lies wholly on it,
// the secondary windows open beside the main window and come back where the
// user left them, Esc leaves each dialog as its way-out button does, and
// the lower frame of the main window never cuts a message without a way to
// read it whole.

#include "settings/dialog_harness.h"

#include "activity/activity_window.h"
#include "activity/attach.h"
#include "channels/channel_windows.h"
#include "channels/form2.h"
#include "channels/form3.h"
#include "library/form6.h"
#include "mainwin/full_text_line.h"
#include "mainwin/limited_edit.h"
#include "scan/lockout_controls.h"
#include "scan/scanner.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const QRect kScreen(0, 0, 1366, 768);

// The frame a window manager puts around the window. Without one (this
// platform draws none) the frame the windows' outer sizes reckon with:
// a title bar and a thin border.
QRect Frame(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    if (frame != w->geometry()) return frame;
    const int side = mainwin::Px(mainwin::kFrameWidthFU) / 2;
    const int title = mainwin::Px(mainwin::kFrameHeightFU) - side;
    return frame.adjusted(-side, -title, side, side);
}

// The program as main.cpp wires it, with its windows.
struct Program {
    Program()
    {
        form = &d.Start();
        form->move(mainwin::Px(1695), mainwin::Px(1800));
        form->show();
        windows = channels::AttachChannelWindows(*form);
        scanner = scan::AttachScanner(*form);
        activity = activity::AttachActivity(*form, d.h.dir.filePath("activity.csv"), [] { return qint64(0); });
        DialogHarness::Settle();
    }
    // Shown, made the active window, and settled.
    template <typename W>
    W& Open(W& window)
    {
        window.show();
        window.activateWindow();
        d.h.tracker->NoteActive(&window);
        DialogHarness::Settle();
        return window;
    }

    DialogHarness d;
    mainwin::Form1* form = nullptr;
    channels::ChannelWindows* windows = nullptr;
    scan::Scanner* scanner = nullptr;
    activity::ActivityHost* activity = nullptr;
};

#define EXPECT_ON_SCREEN(w)                                                                             \
    EXPECT_TRUE(kScreen.contains(Frame(w))) << (w)->objectName().toStdString() << " at "                \
                                            << Frame(w).x() << "," << Frame(w).y() << " " << Frame(w).width() \
                                            << "x" << Frame(w).height()

} // namespace

TEST(Screen, TheScreenIsALaptops)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kScreen)
        << "run with QT_QPA_PLATFORM=offscreen:configfile=screen_1366x768.json";
}

TEST(Screen, EveryWindowAndPageLiesWhollyOnTheScreen)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kScreen);
    Program p;
    EXPECT_ON_SCREEN(p.form);
    p.form->Label12_Click();   // expanded
    EXPECT_ON_SCREEN(p.form);

    auto& settings = p.d.Open();
    for (int i = 0; i < settings.PageList->count(); ++i) {
        SCOPED_TRACE(settings.PageList->item(i)->text().toStdString());
        settings.ShowPage(i);
        EXPECT_ON_SCREEN(&settings);
        // The page whole inside the dialog.
        const QWidget* page = settings.PageStack->currentWidget();
        for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(settings.rect().contains(QRect(child->mapTo(&settings, QPoint(0, 0)), child->size())))
                << child->objectName().toStdString();
    }
    settings.Command2->click();
    DialogHarness::Settle();

    QWidget* windows[] = {&p.Open(p.windows->AddDialog()), &p.Open(p.windows->Editor()),
                          &p.Open(p.windows->Library())};
    for (QWidget* w : windows) EXPECT_ON_SCREEN(w);
    p.windows->Library().Command5->click();
    p.activity->ShowWindow();
    DialogHarness::Settle();
    EXPECT_ON_SCREEN(p.activity->Window());
    p.scanner->Lockouts->ShowWindow();
    DialogHarness::Settle();
    EXPECT_ON_SCREEN(p.scanner->Lockouts->Window());
    p.form->ShowStatusLine(QString(300, u'x'));
    QDialog* box = static_cast<mainwin::FullTextLine*>(p.form->StatusLabel)->ShowWhole();
    DialogHarness::Settle();
    EXPECT_ON_SCREEN(box);
}

// The channel editor, the library and the activity window open beside the
// main window, not over it; where the user moves one is where it opens next
// time, unless that place is no longer on a screen.
TEST(Screen, WindowsOpenBesideTheMainWindowAndComeBackWhereTheUserLeftThem)
{
    Program p;
    p.form->Label12_Click();   // expanded: the least room below it
    const QRect main = Frame(p.form);
    const auto opened = [&p] {
        return std::vector<QWidget*>{&p.Open(p.windows->Editor()), &p.Open(p.windows->Library()),
                                     (p.activity->ShowWindow(), DialogHarness::Settle(), p.activity->Window())};
    };
    for (QWidget* w : opened()) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_ON_SCREEN(w);
        if (w != &p.windows->Library()) {   // 816×430: no side of the expanded window has room for it
            EXPECT_FALSE(Frame(w).intersects(main));
        }
        w->hide();
    }
    // Nothing is kept of a place the program chose.
    EXPECT_EQ(p.d.h.Read(radio::kWindows, "Form2"), "<absent>");

    p.windows->Editor().show();
    p.windows->Editor().move(40, 380);
    p.windows->Editor().hide();
    EXPECT_EQ(p.d.h.Read(radio::kWindows, "Form2"), "40 380");
    p.Open(p.windows->Editor());
    EXPECT_EQ(p.windows->Editor().pos(), QPoint(40, 380));
    p.windows->Editor().hide();

    // A place off every screen (a second monitor since unplugged) is passed over.
    p.d.h.store->WriteSetting(radio::kWindows, "Form2", "1500 300");
    p.Open(p.windows->Editor());
    EXPECT_ON_SCREEN(&p.windows->Editor());
    EXPECT_FALSE(Frame(&p.windows->Editor()).intersects(main));
}

// Esc on a dialog does what its "Выход" does, whatever control has the focus.
TEST(Screen, EscapeLeavesEachDialogAsItsExitButtonDoes)
{
    Program p;

    auto& settings = p.d.Open();
    settings.Text1->setText("100000");
    settings.Text1->setFocus();
    QTest::keyClick(settings.Text1, Qt::Key_Escape);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_TRUE(p.form->isVisible());

    auto& add = p.Open(p.windows->AddDialog());
    QTest::keyClick(&add, Qt::Key_Escape);
    EXPECT_FALSE(add.isVisible());

    auto& editor = p.Open(p.windows->Editor());
    editor.Text1(0)->setText("145500");
    QTest::keyClick(editor.Text1(0), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());

    // The library asks about saving after a change, as "Выход" does.
    auto& library = p.Open(p.windows->Library());
    library.Command1->click();
    p.d.h.toolkit.answers = {false};
    QTest::keyClick(&library, Qt::Key_Escape);
    ASSERT_EQ(p.d.h.toolkit.shown.size(), 1u);
    EXPECT_EQ(p.d.h.toolkit.shown[0].text, "Вы хотите сохранить изменения?");
    EXPECT_FALSE(library.isVisible());

    p.d.h.store->Flush();
    radio::SettingsStore after(p.d.h.storePath);
    EXPECT_EQ(after.ReadSetting(radio::kSettings, radio::kBottomBoundary), "47000");
    EXPECT_EQ(after.ReadSetting(radio::kChannelsRx, radio::ChannelKey(1)), "");
}

// Long messages on every line of the lower frame: each line stays in its
// place, and shows its text whole or offers it whole with a click.
TEST(Screen, TheLowerFrameCutsNoMessageWithoutAWayToReadItWhole)
{
    Program p;
    mainwin::Form1& f = *p.form;
    f.Label12_Click();
    DialogHarness::Settle();
    const QString sound = QStringLiteral("Звук не записывается: Устройство ввода звука "
                                         "\"alsa_input.usb-C-Media_Electronics_Inc._USB_PnP_Sound_Device-00.analog-mono\" "
                                         "не найдено.");
    const QString port = QStringLiteral("Порт: sim (вместо /dev/parport0) · приёмник на 145500 kHz · трассировка остановлена");
    const QString remote = QStringLiteral("rigctl: 127.0.0.1:4532, клиент 192.168.100.200:51234 управляет, передача запрещена");

    f.ShowStatusLine(sound);
    f.PortLabel->setText(port);
    f.RemoteLabel->setText(remote);
    QLabel* lines[] = {f.StatusLabel, f.PortLabel, f.RemoteLabel};
    const QString texts[] = {sound, port, remote};
    for (int i = 0; i < 3; ++i) {
        auto* line = qobject_cast<mainwin::FullTextLine*>(lines[i]);
        ASSERT_NE(line, nullptr) << lines[i]->objectName().toStdString();
        SCOPED_TRACE(line->objectName().toStdString());
        EXPECT_EQ(line->text(), texts[i]);
        // Inside the frame, seen, and clear of every other control of the frame.
        EXPECT_TRUE(f.Frame3->rect().contains(line->geometry()));
        EXPECT_TRUE(line->isVisible());
        for (const QWidget* other : f.Frame3->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != line) {
                EXPECT_FALSE(other->geometry().intersects(line->geometry())) << other->objectName().toStdString();
            }
        if (!line->IsCut()) {
            EXPECT_EQ(line->ShownText(), texts[i]);
            continue;
        }
        EXPECT_TRUE(line->ShownText().endsWith(QChar(0x2026))) << line->ShownText().toStdString();
        // One click away: the box with the whole text, and a copy of it.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, line->height() / 2));
        QDialog* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "FullTextBox" && w->isVisible() && w->findChild<QPlainTextEdit*>("FullText")->toPlainText() == texts[i])
                shown = static_cast<QDialog*>(w);
        ASSERT_NE(shown, nullptr);
        shown->findChild<QPushButton*>("CopyFullText")->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), texts[i]);
        shown->findChild<QPushButton*>("CloseFullText")->click();
        EXPECT_FALSE(shown->isVisible());
    }
    // The long sound message is cut on its line here; the others may fit.
    EXPECT_TRUE(static_cast<mainwin::FullTextLine*>(f.StatusLabel)->IsCut());
    // No empty band: the frame stands right under the slider and the
    // buttons, and the window ends just under it.
    EXPECT_LE(f.Frame3->y() - (f.Slider1->geometry().bottom() + 1), mainwin::Px(300));
    EXPECT_LE(f.Frame3->y() - (f.Command1->geometry().bottom() + 1), mainwin::Px(300));
    EXPECT_LT(f.Frame3->geometry().bottom(), f.height());
    EXPECT_GE(f.Frame3->geometry().bottom(), f.height() - mainwin::Px(120));
}
