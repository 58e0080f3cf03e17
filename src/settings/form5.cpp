#include "form5.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "mainwin/window_frame.h"
#include "mainwin/window_habits.h"
#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>

namespace settings {

using namespace radio;

Form5::Form5(mainwin::Form1& main, std::vector<std::unique_ptr<SettingsPage>> pages)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main)
{
    setObjectName(QStringLiteral("Form5"));
    // No system menu and no close box: the two buttons are the ways out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    mainwin::StateFrame(this);
    BuildControls();
    // Before the buttons, so that the tab key reaches the buttons last.
    for (auto& page : pages) AddPage(std::move(page));
    BuildButtons();
    mainwin::CloseOnEscape(this, Command2);
    main.Activation().Register(this, [this] { Form_Activate(); });
}

Form5::~Form5()
{
    // The pages go before the window's children do: a page may be its own
    // widget, or delete its widget itself.
    pages_.clear();
}

void Form5::AddPage(std::unique_ptr<SettingsPage> page)
{
    PlacePage(page->Widget(), page->Title());
    pages_.push_back(std::move(page));
}

QLineEdit* Form5::Text(int n) const
{
    QLineEdit* const fields[] = {Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9, Text10};
    return fields[n - 1];
}

FieldTexts Form5::Fields() const
{
    FieldTexts f;
    f.Text1 = Text1->text();
    f.Text2 = Text2->text();
    f.Text3 = Text3->text();
    f.Text4 = Text4->text();
    f.Text5 = Text5->text();
    f.Text6 = Text6->text();
    f.Text7 = Text7->text();
    f.Text8 = Text8->text();
    f.Text9 = Text9->text();
    f.Text10 = Text10->text();
    f.Check1 = Check1->isChecked();
    f.Check2 = Check2->isChecked();
    return f;
}

void Form5::Form_Activate()
{
    SettingsStore& store = main_.Store();
    copy_ = ReadStoredCopy(store);

    const QString zero = QStringLiteral("0");
    ShowStoredText(Text1, store.ReadSetting(kSettings, kBottomBoundary, zero));
    ShowStoredText(Text2, store.ReadSetting(kSettings, kTopBoundary, zero));
    ShowStoredText(Text3, store.ReadSetting(kSettings, kIntermediateFreq, zero));
    ShowStoredText(Text4, store.ReadSetting(kSettings, kTxOffset, zero));
    ShowStoredText(Text6, store.ReadSetting(kSettings, kScanSpeedFromTo, zero));
    ShowStoredText(Text7, store.ReadSetting(kSettings, kChannelScanSpeed, zero));
    ShowStoredText(Text8, store.ReadSetting(kSettings, kDelay1, zero));
    ShowStoredText(Text9, store.ReadSetting(kSettings, kDelay2, zero));
    ShowStoredText(Text5, store.ReadSetting(kSettings, kScanSpeed, zero));
    ShowStoredText(Text10, store.ReadSetting(kSettings, kFreq, zero));

    // Both ways: a box ticked on an earlier visit that was left without
    // saving must not stay ticked against the store (the next save would
    // switch the log on unasked).
    Check1->setChecked(LeadingNumber(store.ReadSetting(kFlags, kLog, zero)) == 1);
    Check2->setChecked(LeadingNumber(store.ReadSetting(kFlags, kWavLog, zero)) == 1);

    for (const auto& page : pages_) page->Fill();
}

void Form5::BackToMainWindow()
{
    hide();
    main_.show();
}

void Form5::Command2_Click()
{
    BackToMainWindow();
}

void Form5::Command1_Click()
{
    const FieldTexts fields = Fields();
    const bool unchanged = Unchanged(fields, copy_);
    if (!unchanged) {
        if (const auto problem = FirstInvalidField(fields)) {
            main_.Kit().Error(this, problem->message);
            ShowPage(0);
            Text(problem->field)->setFocus();
            return;
        }
    }
    // The pages are saved apart from the radio's own settings: saving them
    // alone is no change of those and never asks the main window to retune.
    StoreWrites writes;
    if (!SavePages(writes)) return;
    SettingsStore& store = main_.Store();
    if (!unchanged)
        for (const StoreWrite& w : SettingsWrites(fields)) writes.append({w.section, w.key, w.text});
    // One write of the file for the whole dialog: the band edges are never
    // stored half-changed, nor one page without the others.
    if (!writes.isEmpty()) store.WriteSettings(writes);
    BackToMainWindow();
    if (unchanged) return;
    // The main window's activation comes after this handler and restarts
    // its tuning at the new lower edge.
    store.WriteSetting(kFlags, kLock, QStringLiteral("0"));
    main_.RequestRetune();
}

bool Form5::SavePages(StoreWrites& writes)
{
    // Whole or not at all: nothing is written before every page has passed
    // its checks and had its questions answered.
    // The page that stops the save is the one shown, so that the user sees
    // what the message speaks of.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (const auto problem = pages_[i]->Validate()) {
            ShowPage(int(i) + 1);
            main_.Kit().Error(this, problem->message);
            if (problem->focus) problem->focus->setFocus();
            return false;
        }
    }
    // A page that asks is shown while it asks.
    const int shown = PageList->currentRow();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        ShowPage(int(i) + 1);
        if (!pages_[i]->Confirm()) return false;
    }
    ShowPage(shown);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const auto problem = pages_[i]->Apply(writes);
        if (!problem) continue;
        // The pages before it take back what they made take effect, last
        // first, and nothing reaches the store: saving again starts afresh.
        for (std::size_t j = i; j-- > 0;) pages_[j]->Undo();
        writes.clear();
        ShowPage(int(i) + 1);
        main_.Kit().Error(this, QStringLiteral("Не сохранено: «%1».\n%2").arg(pages_[i]->Title(), problem->message));
        if (problem->focus) problem->focus->setFocus();
        return false;
    }
    for (const auto& page : pages_) page->Committed();
    return true;
}

void Form5::closeEvent(QCloseEvent* event)
{
    // A window manager offers a close on every window: take it as "Выход".
    event->ignore();
    Command2_Click();
}

} // namespace settings
