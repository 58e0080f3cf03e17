// Pages of the settings dialog: one line adds one; the dialog places it,
// fills it at every activation, checks every page before anything is
// written, and keeps itself open naming the page whose apply failed.

#include "settings/dialog_harness.h"

#include "settings/page/settings_page.h"
#include "settings/port_switch.h"

#include "mainwin/toolkit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace testsupport;
using radio::kFlags;
using radio::kSettings;

namespace {

// A page with one field, stored under [Test] Value, whose answers the test sets.
class TestPage : public settings::SettingsPage {
public:
    TestPage(radio::SettingsStore& store, const QString& title) : store_(store), box_(new QGroupBox(title))
    {
        box_->setObjectName(QStringLiteral("FrameTest"));
        mainwin::PlaceFU(box_, 0, 0, 5800, 900);
        Field = new QLineEdit(box_);
        Field->setObjectName(QStringLiteral("TestValue"));
        mainwin::PlaceFU(Field, 120, 330, 3000, 330);
    }
    ~TestPage() override { delete box_.data(); }

    QString Title() const override { return box_->title(); }
    QWidget* Widget() override { return box_; }
    void Fill() override
    {
        ++fills;
        Field->setText(store_.ReadSetting(QStringLiteral("Test"), QStringLiteral("Value")));
    }
    std::optional<settings::PageProblem> Validate() override
    {
        if (problem.isEmpty()) return std::nullopt;
        return settings::PageProblem{problem, Field};
    }
    bool Confirm() override { return !declines; }
    std::optional<settings::PageProblem> Apply(settings::StoreWrites& writes) override
    {
        ++applies;
        if (!failure.isEmpty()) return settings::PageProblem{failure, Field};
        writes.append({QStringLiteral("Test"), QStringLiteral("Value"), Field->text()});
        return std::nullopt;
    }

    QLineEdit* Field = nullptr;
    int fills = 0;
    int applies = 0;
    QString problem;   // what Validate says
    bool declines = false;
    QString failure;   // what Apply says

private:
    radio::SettingsStore& store_;
    QPointer<QGroupBox> box_;
};

QRect RectFU(int left, int top, int width, int height)
{
    using mainwin::Px;
    return {Px(left), Px(top), Px(width), Px(height)};
}

// Where Tab goes from the list of pages on.
QStringList TabOrder(settings::Form5& d)
{
    QStringList names;
    QWidget* w = d.PageList;
    do {
        if (w->focusPolicy() & Qt::TabFocus) names << w->objectName();
        w = w->nextInFocusChain();
    } while (w != d.PageList);
    return names;
}

} // namespace

// The settings stay together on the first page where they always stood;
// each group the program added has a page of its own, chosen from the list,
// and the dialog, as large as its largest page, fits a 1366×768 screen.
TEST(SettingsPages, EachGroupHasAPageOfItsOwn)
{
    DialogHarness t;
    t.Start();
    auto& d = t.Open();
    ASSERT_EQ(d.Pages().size(), 4u);
    EXPECT_EQ(d.Pages()[2].get(), t.Remote);
    QStringList entries;
    for (int i = 0; i < d.PageList->count(); ++i) entries << d.PageList->item(i)->text();
    EXPECT_EQ(entries, (QStringList{"Настройки", t.Port->title(), t.Audio->title(), t.Remote->title(),
                                    t.ScanExtras->title()}));
    EXPECT_EQ(d.PageList->currentRow(), 0);
    EXPECT_EQ(d.FrameSettings->geometry(), RectFU(120, 60, 10845, 5130));
    EXPECT_EQ(d.FrameSettings->parentWidget(), d.PageStack->currentWidget());
    EXPECT_TRUE(d.Text1->isVisibleTo(&d));

    const QWidget* pages[] = {t.Port, t.Audio, t.Remote, t.ScanExtras};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        d.PageList->setCurrentRow(i + 1);
        EXPECT_EQ(pages[i]->parentWidget(), d.PageStack->currentWidget());
        EXPECT_EQ(pages[i]->pos(), QPoint(mainwin::Px(120), mainwin::Px(60)));
        EXPECT_TRUE(pages[i]->isVisibleTo(&d));
        EXPECT_FALSE(d.FrameSettings->isVisibleTo(&d));
        // The whole page is seen, and the buttons under it.
        const QRect onDialog(pages[i]->mapTo(&d, QPoint(0, 0)), pages[i]->size());
        EXPECT_TRUE(d.rect().contains(onDialog));
        EXPECT_LT(onDialog.bottom(), d.Command1->y());
    }
    const QSize outer = d.size() + QSize(mainwin::Px(mainwin::kFrameWidthFU), mainwin::Px(mainwin::kFrameHeightFU));
    EXPECT_LE(outer.width(), 1366);
    EXPECT_LE(outer.height(), 768);

    const QStringList tabs = TabOrder(d);
    EXPECT_EQ(tabs.indexOf("Text1"), 1);
    EXPECT_EQ(tabs.indexOf("Text10") + 1, tabs.indexOf("PortDevice"));
    EXPECT_EQ(tabs.mid(tabs.size() - 2), (QStringList{"Command1", "Command2"}));
}

TEST(SettingsPages, OneLineAddsAPageThatIsPlacedAndFilledAtEveryActivation)
{
    DialogHarness t;
    t.h.store->WriteSetting("Test", "Value", "first");
    t.h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = t.Start();
    TestPage* page = t.host->AddPage(std::make_unique<TestPage>(*t.h.store, "Проверка"));
    EXPECT_EQ(page->fills, 0);

    auto& d = t.Open();
    // A page of its own, after the scan extras.
    ASSERT_EQ(d.PageList->count(), 6);
    EXPECT_EQ(d.PageList->item(5)->text(), "Проверка");
    d.ShowPage(5);
    ASSERT_EQ(page->Widget()->parentWidget(), d.PageStack->currentWidget());
    EXPECT_TRUE(page->Widget()->isVisibleTo(&d));
    EXPECT_EQ(page->Widget()->geometry(), RectFU(120, 60, 5800, 900));
    EXPECT_EQ(page->fills, 1);
    EXPECT_EQ(page->Field->text(), "first");

    // Every visit fills it afresh.
    page->Field->setText("typed, then left");
    d.Command2->click();
    t.Settle();
    t.h.store->WriteSetting("Test", "Value", "second");
    t.Open();
    EXPECT_EQ(page->fills, 2);
    EXPECT_EQ(page->Field->text(), "second");

    // Saved with the dialog; alone it is no change of the radio's settings.
    page->Field->setText("saved");
    t.h.log.Clear();
    t.Save();
    EXPECT_TRUE(t.h.toolkit.shown.empty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(t.h.Read("Test", "Value"), "saved");
    EXPECT_EQ(t.h.Read(kFlags, "LOCK"), "1");
    EXPECT_EQ(f.Label1->text(), "145500");
    EXPECT_TRUE(t.h.log.writes.empty());

    // A page added once the dialog exists goes straight in, before the buttons.
    TestPage* late = t.host->AddPage(std::make_unique<TestPage>(*t.h.store, "Позже"));
    late->Widget()->setObjectName("FrameLate");
    late->Field->setObjectName("LateValue");
    t.Open();
    EXPECT_EQ(d.Pages().size(), 6u);
    ASSERT_EQ(d.PageList->count(), 7);
    EXPECT_EQ(d.PageList->item(6)->text(), "Позже");
    d.ShowPage(6);
    EXPECT_TRUE(late->Widget()->isVisibleTo(&d));
    EXPECT_FALSE(page->Widget()->isVisibleTo(&d));
    EXPECT_EQ(late->fills, 1);
    const QStringList tabs = TabOrder(d);
    EXPECT_EQ(tabs.mid(tabs.size() - 3), (QStringList{"LateValue", "Command1", "Command2"}));
}

// A refusal or a "No" on any page, even the last one, comes before anything
// is written: not the radio's settings, not the other pages, not the port.
TEST(SettingsPages, AProblemOnAnyPageStopsTheSaveWithNothingWritten)
{
    for (const bool byQuestion : {false, true}) {
        SCOPED_TRACE(byQuestion ? "the page's question answered No" : "the page's check");
        DialogHarness t;
        t.h.store->WriteSetting(kFlags, "BACK", "145500");
        auto& f = t.Start();
        TestPage* page = t.host->AddPage(std::make_unique<TestPage>(*t.h.store, "Проверка"));
        auto& d = t.Open();
        const QByteArray before = t.StoreFile();
        t.h.log.Clear();

        d.Text1->setText("100000");
        t.Port->Trace->setText(t.h.dir.filePath("new.vcd"));
        t.Audio->Input->setCurrentIndex(1);
        t.ScanExtras->PriorityChannel->setText("3");
        page->Field->setText("new");
        if (byQuestion) page->declines = true;
        else page->problem = "Значение не подходит.";
        t.Save();

        if (byQuestion) {
            EXPECT_TRUE(t.h.toolkit.shown.empty());
        } else {
            ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
            EXPECT_EQ(t.h.toolkit.shown[0].text, "Значение не подходит.");
            EXPECT_EQ(t.h.toolkit.shown[0].title, "Ошибка");
            EXPECT_EQ(d.focusWidget(), page->Field);
        }
        // The page that stopped the save is the one shown.
        EXPECT_TRUE(d.PageStack->currentWidget()->isAncestorOf(page->Field));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(page->applies, 0);
        EXPECT_EQ(t.StoreFile(), before);
        EXPECT_EQ(settings::TracePathOf(f.Io().Port()), "");
        EXPECT_TRUE(t.newLog.writes.empty());
        t.Settle();
        EXPECT_EQ(f.Label1->text(), "145500");
        EXPECT_TRUE(t.h.log.writes.empty());

        // Once the page agrees, everything is saved in one go.
        page->problem.clear();
        page->declines = false;
        const std::size_t said = t.h.toolkit.shown.size();
        t.Save();
        EXPECT_EQ(t.h.toolkit.shown.size(), said);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(t.h.Read(kSettings, "Buttom_boundary"), "100000");
        EXPECT_EQ(t.h.Read("Port", "Trace"), t.h.dir.filePath("new.vcd"));
        EXPECT_EQ(t.h.Read("Audio", "Input"), "virtual");
        EXPECT_EQ(t.h.Read("Scan", "PriorityChannel"), "3");
        EXPECT_EQ(t.h.Read("Test", "Value"), "new");
        EXPECT_EQ(f.Label1->text(), "100000");
    }
}

// A page that cannot take effect (an address taken since it was checked,
// a device gone) takes the whole save with it: the pages applied before it
// undo what they switched, and nothing reaches the store.
TEST(SettingsPages, AFailureToApplyUndoesTheOtherPagesAndNamesThePage)
{
    DialogHarness t;
    t.h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = t.Start();
    TestPage* page = t.host->AddPage(std::make_unique<TestPage>(*t.h.store, "Проверка"));
    auto& d = t.Open();
    const QByteArray before = t.StoreFile();
    t.h.log.Clear();

    d.Text1->setText("100000");
    t.Port->Trace->setText(t.h.dir.filePath("new.vcd"));
    t.Audio->Input->setCurrentIndex(1);
    t.ScanExtras->PriorityChannel->setText("3");
    page->Field->setText("new");
    page->failure = "Устройство не отвечает.";
    t.Save();
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    const QString said = t.h.toolkit.shown[0].text;
    EXPECT_TRUE(said.contains("«Проверка»")) << said.toStdString();
    EXPECT_TRUE(said.contains("Устройство не отвечает.")) << said.toStdString();
    EXPECT_EQ(t.h.toolkit.shown[0].title, "Ошибка");
    EXPECT_EQ(d.focusWidget(), page->Field);
    EXPECT_TRUE(d.PageStack->currentWidget()->isAncestorOf(page->Field));
    EXPECT_TRUE(d.isVisible());
    // Nothing of the save is kept: not the other pages, not the port they
    // switched, not the radio's own settings; the main window is not asked
    // to retune.
    EXPECT_EQ(t.StoreFile(), before);
    EXPECT_EQ(settings::TracePathOf(f.Io().Port()), "");
    EXPECT_EQ(t.h.Read(kFlags, "LOCK"), "1");
    t.Settle();
    EXPECT_EQ(f.Label1->text(), "145500");

    // What the user typed is still there, and the next save takes all of it.
    page->failure.clear();
    t.Save();
    EXPECT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(t.h.Read(kSettings, "Buttom_boundary"), "100000");
    EXPECT_EQ(t.h.Read("Port", "Trace"), t.h.dir.filePath("new.vcd"));
    EXPECT_EQ(settings::TracePathOf(f.Io().Port()), t.h.dir.filePath("new.vcd"));
    EXPECT_EQ(t.h.Read("Audio", "Input"), "virtual");
    EXPECT_EQ(t.h.Read("Scan", "PriorityChannel"), "3");
    EXPECT_EQ(t.h.Read("Test", "Value"), "new");
    EXPECT_EQ(f.Label1->text(), "100000");
}
