// CHIRP CSV in the library window: the import preview and what confirming
// or cancelling does to the lists and the store; the two exports.

#include "channels/channel_fixture.h"
#include "library/csv_dialogs.h"
#include "formats/chirp_csv.h"
#include "formats/chirp_csv_store.h"
#include "support/temp_store.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// File choices and preview answers from the test.
struct ScriptedCsvDialogs : library::CsvDialogs {
    QString OpenCsvFile(QWidget*) override { return openFile; }
    QString SaveCsvFile(QWidget*, const QString& s) override
    {
        suggested = s;
        return saveFile;
    }
    bool ConfirmImport(QWidget*, const QString&, const radio::CsvImport& import) override
    {
        previews << import.Report();
        return take;
    }
    QString openFile, saveFile, suggested;
    bool take = true;
    QStringList previews;
};

// TELVARO_CHIRP_FIXTURES is the fixture folder; the name is joined to it with a single "/".
QString Fixture(const char* name) { return QStringLiteral(TELVARO_CHIRP_FIXTURES "/") + QString::fromUtf8(name); }

struct CsvWindow {
    // Setup: library keys 1 and 2, and channels in slots 1 and 4. Slot 4 has an empty TX, which
    // the channel export later expects as std::nullopt.
    CsvWindow()
    {
        c.SetLibrary(1, "144800 - 144800 - APRS");
        c.SetLibrary(2, "145000 - 145000 - home");
        c.SetChannel(1, "145500", "144900", "R1");
        c.SetChannel(4, "162550", "", "WX");
        auto d = std::make_unique<ScriptedCsvDialogs>();
        // The raw pointer is taken before std::move hands ownership to the window, because after
        // the move d is empty. Tests script the dialogs through this pointer.
        dialogs = d.get();
        l = &c.OpenLibrary();
        l->SetCsvDialogs(std::move(d));
    }
    ChannelHarness c;
    ScriptedCsvDialogs* dialogs = nullptr;
    library::Form6* l = nullptr;
};

// The six lines the mixed fixture adds, in the order they are appended after the two existing
// library lines. The WX1 line has an empty transmit field.
const QStringList kTakenFromMixed{"145600 - 145000 - DB0ABC", "145500 - 145500 - S20", "162550 -  - WX1",
                                  "145725 - 145125 - Repeater Berlin-Alexanderplatz Fer",
                                  "50100 - 144100 - X-BAND", "145650 - 145050 - DCS RPT"};

} // namespace

TEST(LibraryCsv, ConfirmedImportJoinsTheListAndIsStoredByWrite)
{
    CsvWindow w;
    const QStringList before = w.c.Snapshot();
    w.dialogs->openFile = Fixture("chirp-debian-mixed.csv");
    // Command9 runs the whole import: file choice, read, then the preview through ConfirmImport.
    w.l->Command9->click();

    ASSERT_EQ(w.dialogs->previews.size(), 1);
    const QString preview = w.dialogs->previews.first();
    // The APRS line is already in the library, so the preview reports it as skipped rather than
    // adding it a second time.
    EXPECT_TRUE(preview.contains("пропущена: уже в библиотеке: 144800 - 144800 - APRS")) << preview.toStdString();
    EXPECT_TRUE(preview.contains("будет добавлено: 6")) << preview.toStdString();
    // Confirmed lines join List1 at once and mark the lists changed, but the store only changes on
    // the write below.
    EXPECT_EQ(Lines(w.l->List1), QStringList({"144800 - 144800 - APRS", "145000 - 145000 - home"}) + kTakenFromMixed);
    EXPECT_TRUE(w.l->ListsChanged());
    EXPECT_EQ(w.c.Snapshot(), before);   // nothing stored yet

    // Command6 writes the lists back. Keys 1–8 are filled and key 9 is left empty. Label3 goes
    // from 2 to 8, which is 2 existing lines plus 6 taken.
    w.l->Command6->click();
    EXPECT_EQ(w.c.Library(1), "144800 - 144800 - APRS");
    EXPECT_EQ(w.c.Library(2), "145000 - 145000 - home");
    for (int k = 0; k < kTakenFromMixed.size(); ++k) EXPECT_EQ(w.c.Library(3 + k), kTakenFromMixed[k]);
    EXPECT_EQ(w.c.Library(9), "");
    EXPECT_EQ(w.l->Label3->text(), "8");
}

TEST(LibraryCsv, CancelledOrUnreadableImportChangesNothing)
{
    CsvWindow w;
    const QStringList list = Lines(w.l->List1);
    // Declining still shows the preview once, but the lists stay as they were.
    w.dialogs->take = false;
    w.dialogs->openFile = Fixture("chirp-debian-mixed.csv");
    w.l->Command9->click();
    EXPECT_EQ(w.dialogs->previews.size(), 1);

    // An empty path stands for a cancelled file dialog: nothing is read and no preview is shown.
    w.dialogs->openFile.clear();   // file dialog cancelled
    w.l->Command9->click();

    telvaro_test::TempStoreDir dir;
    w.dialogs->openFile = dir.Path("rt.csv");
    // A file with Receive/Transmit Frequency columns instead of CHIRP's is refused with an error
    // that names RT Systems.
    telvaro_test::WriteFile(w.dialogs->openFile, ",Receive Frequency,Transmit Frequency\r\nP1,145.5,145.5,\r\n");
    w.l->Command9->click();
    ASSERT_NE(w.c.LastMessage(), nullptr);
    EXPECT_TRUE(w.c.LastMessage()->text.contains("RT Systems"));
    EXPECT_EQ(w.c.LastMessage()->title, "Ошибка");

    // A file that does not exist gives an error whose text names the file.
    w.dialogs->openFile = dir.Path("missing.csv");
    w.l->Command9->click();
    EXPECT_TRUE(w.c.LastMessage()->text.contains("missing.csv"));

    EXPECT_EQ(w.dialogs->previews.size(), 1);   // no preview for a file that is not read
    EXPECT_EQ(Lines(w.l->List1), list);
    EXPECT_FALSE(w.l->ListsChanged());
    // Since ListsChanged is false, Command5 closes without a save question, so the count of shown
    // boxes is unchanged.
    const size_t shown = w.c.h.toolkit.shown.size();
    w.l->Command5->click();   // no save question
    EXPECT_EQ(w.c.h.toolkit.shown.size(), shown);
}

TEST(LibraryCsv, AFullListTakesNothing)
{
    CsvWindow w;
    // Fills List1 to 100 lines directly, starting from its current count of 2. Each line gets a
    // distinct frequency, 60000 + 5·i.
    for (int i = w.l->List1->count(); i < 100; ++i) w.l->List1->addItem(QString::number(60000 + 5 * i) + " - 0 - f");
    w.dialogs->openFile = Fixture("chirp-debian-sample.csv");
    w.l->Command9->click();
    ASSERT_EQ(w.dialogs->previews.size(), 1);
    // The preview is still shown, but it reports 0 to add and says there is no free entry; the
    // list stays at 100.
    EXPECT_TRUE(w.dialogs->previews.first().contains("будет добавлено: 0"));
    EXPECT_TRUE(w.dialogs->previews.first().contains("нет свободной записи"));
    EXPECT_EQ(w.l->List1->count(), 100);
}

TEST(LibraryCsv, ExportsTheStoredChannelsAndLibrary)
{
    CsvWindow w;
    telvaro_test::TempStoreDir dir;
    w.dialogs->saveFile = dir.Path("channels.csv");
    w.l->ExportChannels_Click();
    // The file name passed to SaveCsvFile is recorded in suggested, and must end with
    // telvaro-channels.csv.
    EXPECT_TRUE(w.dialogs->suggested.endsWith("telvaro-channels.csv"));
    EXPECT_EQ(telvaro_test::ReadFile(w.dialogs->saveFile),
              radio::WriteChirpCsv({{1, 145500000, 144900000, "R1"}, {4, 162550000, std::nullopt, "WX"}}));
    // A successful export is reported with an information icon.
    EXPECT_EQ(w.c.LastMessage()->icon, mainwin::MessageIcon::Information);

    w.dialogs->saveFile = dir.Path("library.csv");
    w.l->ExportLibrary_Click();
    EXPECT_EQ(telvaro_test::ReadFile(w.dialogs->saveFile),
              radio::WriteChirpCsv({{1, 144800000, 144800000, "APRS"}, {2, 145000000, 145000000, "home"}}));

    // TStep is the step the main window tunes with.
    w.c.form->State().StepFactor = 5;
    // With StepFactor 5 the export is expected to pass 25 to WriteChirpCsv as the extra argument.
    w.l->ExportLibrary_Click();
    EXPECT_EQ(telvaro_test::ReadFile(w.dialogs->saveFile),
              radio::WriteChirpCsv({{1, 144800000, 144800000, "APRS"}, {2, 145000000, 145000000, "home"}}, 25));
    // The factor is restored so the following exports use the default.
    w.c.form->State().StepFactor = 1;

    // After a change the lists are exported as "Записать" would number them.
    w.l->List2->setCurrentRow(0);
    // Command7 deletes R1 from the channel list before any write. The export takes the unsaved
    // list and numbers it from 1, so WX becomes entry 1.
    w.l->Command7->click();
    w.l->ExportChannels_Click();
    EXPECT_EQ(telvaro_test::ReadFile(w.dialogs->saveFile),
              radio::WriteChirpCsv({{1, 162550000, std::nullopt, "WX"}}));

    // Cancelled, or a folder that cannot be written: no file, a clear message.
    w.dialogs->saveFile.clear();
    // A cleared save path stands for a cancelled save. The message checks below come from the
    // unwritable path that follows.
    w.l->ExportLibrary_Click();
    w.dialogs->saveFile = dir.Path("no/such/folder/x.csv");
    w.l->ExportLibrary_Click();
    EXPECT_EQ(w.c.LastMessage()->title, "Ошибка");
    EXPECT_TRUE(w.c.LastMessage()->text.contains("x.csv"));
}

TEST(LibraryCsv, PreviewShowsEveryRowAndTakesOnlyWhenThereIsSomething)
{
    // A default target; freeEntries is set to 0 later to show the take button disabled.
    radio::CsvImportTarget target;
    const QByteArray csv = "Location,Name,Frequency,Mode\r\n1,A,145.5,FM\r\n2,B,118.1,AM\r\n";
    library::CsvPreviewDialog some(nullptr, "x.csv", radio::ReadChirpCsv(csv, target));
    ASSERT_EQ(some.Rows->count(), 2);
    EXPECT_EQ(some.Rows->item(0)->text(), "Строка 2 (№ 1): 145500 - 145500 - A");
    EXPECT_TRUE(some.Rows->item(1)->text().contains("пропущена"));
    EXPECT_TRUE(some.Take->isEnabled());
    EXPECT_TRUE(some.Counts->text().contains("пропущено: 1"));

    // With no free entry nothing can be taken, so Take is disabled even though one row reads well.
    target.freeEntries = 0;
    library::CsvPreviewDialog none(nullptr, "x.csv", radio::ReadChirpCsv(csv, target));
    EXPECT_FALSE(none.Take->isEnabled());
}
