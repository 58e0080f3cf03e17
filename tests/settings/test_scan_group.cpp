// The scan extras group of the settings dialog: checked before anything is
// saved, saved when edited, never touching "LOCK".

#include "settings/dialog_harness.h"
#include "settings/scan_group.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace testsupport;

// Checks the scan extras page through the dialog harness. A number in one of its four fields that
// falls outside its allowed range stops the whole save with one message naming that range, and the
// dialog stays open with the store unchanged. Accepted texts are written to the scan section and
// shown again on the next opening.
TEST(ScanGroup, NumbersThatCannotBeHeldAreRefusedAndNothingIsSaved)
{
    // Each case types text into fields[field] (0 channel, 1 interval, 2 settle, 3 resume delay)
    // and expects the message to contain says.
    const struct {
        int field;
        const char* text;
        const char* says;
    } cases[] = {
        {0, "11", "1 до 10"}, {0, "2.5", "1 до 10"}, {0, "abc", "1 до 10"},
        {1, "0", "0.1 до 3600"}, {1, "5000", "0.1 до 3600"},
        {2, "-1", "0 до 10000"}, {3, "3600001", "3600000"}, {3, "1e3", "3600000"},
    };
    // A fresh harness for each case, so messages and writes from earlier cases are not counted.
    for (const auto& c : cases) {
        DialogHarness d;
        d.Start();
        auto& dialog = d.Open();
        dialog.Text5->setText("250");   // a change of the radio's settings as well
        std::array<QLineEdit*, 4> fields{d.ScanExtras->PriorityChannel, d.ScanExtras->PriorityInterval,
                                         d.ScanExtras->PrioritySettle, d.ScanExtras->ResumeDelay};
        fields[std::size_t(c.field)]->setText(c.text);
        d.Save();
        // Exactly one message is shown, because the save stops at the first refusal.
        ASSERT_EQ(d.h.toolkit.shown.size(), 1u) << c.text;
        EXPECT_TRUE(d.h.toolkit.shown[0].text.contains(c.says)) << d.h.toolkit.shown[0].text.toStdString();
        EXPECT_TRUE(dialog.isVisible()) << c.text;
        // The scan speed stays 400, so the radio's change typed into Text5 was dropped along with
        // the refused field.
        EXPECT_EQ(d.h.Read(radio::kSettings, radio::kScanSpeed), "400") << c.text;
        EXPECT_EQ(d.h.Read(radio::kScan, radio::kScanPriorityChannel), "<absent>") << c.text;
        dialog.hide();
    }
}

TEST(ScanGroup, EditedFieldsAreSavedWithoutAskingTheMainWindowToRetune)
{
    DialogHarness d;
    d.Start();
    d.Open();
    // A key that is absent from the store shows as an empty field.
    EXPECT_EQ(d.ScanExtras->PriorityChannel->text(), "");
    d.ScanExtras->PriorityChannel->setText("3");
    d.ScanExtras->ResumeDelay->setText("1500");
    d.Save();
    EXPECT_TRUE(d.h.toolkit.shown.empty());
    EXPECT_EQ(d.h.Read(radio::kScan, radio::kScanPriorityChannel), "3");
    EXPECT_EQ(d.h.Read(radio::kScan, radio::kScanResumeDelay), "1500");
    // The interval field was left empty and is not written, so its key stays absent.
    EXPECT_EQ(d.h.Read(radio::kScan, radio::kScanPriorityInterval), "<absent>");
    EXPECT_EQ(d.h.Read(radio::kFlags, radio::kLock), "1");

    // Reopening fills the page from the store again, so the saved texts come back.
    d.Open();
    EXPECT_EQ(d.ScanExtras->PriorityChannel->text(), "3");
    EXPECT_EQ(d.ScanExtras->ResumeDelay->text(), "1500");
}
