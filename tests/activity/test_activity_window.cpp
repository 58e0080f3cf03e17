// Band activity on the main window: carriers recorded from the poll, the
// window's picture and table, "tune here" and "add to library".

#include "scan/scan_fixture.h"

#include "activity/activity_picture.h"
#include "activity/activity_window.h"
#include "activity/attach.h"
#include "support/temp_store.h"

#include <QFile>
#include <QTableWidget>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// This is the fixed start of the injected clock, so every recorded time in these tests is
// reproducible. Tests advance it instead of reading real time.
constexpr qint64 kT0 = 1797000000000;

struct Activity : ScanHarness {
    // The store's kBack setting under kFlags is written as 145500 before the window is made, then
    // the test's own settings are applied. The first test reads 145500 as the shown frequency at
    // start.
    explicit Activity(const std::function<void(radio::SettingsStore&)>& prepare = {},
                      const QByteArray& file = {})
        : ScanHarness([&](auto& s) {
              s.WriteSetting(radio::kFlags, radio::kBack, "145500");
              if (prepare) prepare(s);
          })
    {
        path = dir.Path("Telvaro/activity.csv");
        // A given file is written before attaching, so the host loads it as an existing record. An
        // empty argument leaves no file at all.
        if (!file.isEmpty()) telvaro_test::WriteFile(path, file);
        // The clock lambda captures this, so the harness must outlive the host's use of it.
        host = activity::AttachActivity(*form, path, [this] { return now; });
    }

    // A carrier on the shown frequency for `ms`.
    void Carrier(qint64 ms)
    {
        // Each call yields one record at the shown frequency. The first test counts three "R,"
        // lines after three calls.
        h.log.statusScript = {0};
        form->Timer6_Timer();
        now += ms;
        form->Timer6_Timer();
    }

    activity::ActivityWindow& Open()
    {
        // The window is shown first because Window() is dereferenced right after.
        host->ShowWindow();
        return *host->Window();
    }

    telvaro_test::TempStoreDir dir;
    QString path;
    qint64 now = kT0;
    activity::ActivityHost* host = nullptr;
};

} // namespace

TEST(ActivityWindow, CarriersHeardAreRecordedAtTheShownFrequencyAndListedBusiestFirst)
{
    Activity t;
    t.Carrier(3000);
    t.TuneTo(t.form->Slider1->value() + 100);   // 146000
    t.Carrier(5000);
    t.Carrier(1000);
    auto& w = t.Open();
    // There are three carriers but two rows, because both carriers at 146000 fold into one row
    // with count 2. It ranks first with 2 carriers and 6 s, against 1 carrier and 3 s.
    ASSERT_EQ(w.Table->rowCount(), 2);
    EXPECT_EQ(w.Table->item(0, 0)->text(), "146000");
    EXPECT_EQ(w.Table->item(0, 1)->text(), "2");
    EXPECT_EQ(w.Table->item(1, 0)->text(), "145500");
    // The file keeps each carrier as its own R line, three in all, while the table folds them.
    EXPECT_EQ(telvaro_test::ReadFile(t.path).count("\nR,"), 3);

    // Live: a new carrier shows at the next refresh.
    t.TuneTo(t.form->Slider1->value() + 100);   // 146500
    t.Carrier(20000);
    w.Refresh();
    // One 20 s carrier at 146500 outranks 146000's two carriers of 6 s in total. The table
    // therefore ranks by time heard, not by count.
    EXPECT_EQ(w.Table->item(0, 0)->text(), "146500");
    w.hide();
}

TEST(ActivityWindow, TuneHereLoadsTheFrequencyAsARecallButNotDuringAScan)
{
    Activity t({}, "R,146000,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n"
                   "R,300000,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n");
    auto& w = t.Open();
    ASSERT_EQ(w.Table->rowCount(), 2);
    // Row order is not assumed, so the row is chosen by its frequency text.
    w.Table->selectRow(w.Table->item(0, 0)->text() == "146000" ? 0 : 1);
    // While this scan runs, Tune must load nothing.
    t.form->Command2->click();   // a range scan runs
    w.Tune->click();
    EXPECT_TRUE(t.TakeLoads().empty());
    // The second click ends the scan, after which Tune loads 146000 as one recall.
    t.form->Command2->click();
    w.Tune->click();
    EXPECT_EQ(t.TakeLoads(), Sent1Loads({146000}));
    EXPECT_EQ(t.form->Label1->text(), "146000");

    w.Table->selectRow(w.Table->item(0, 0)->text() == "300000" ? 0 : 1);
    w.Tune->click();   // outside the band
    EXPECT_TRUE(t.TakeLoads().empty());
    // shown[1] is the refusal for the out-of-band frequency, the second message of this test.
    ASSERT_EQ(t.h.toolkit.shown.size(), 2u);
    EXPECT_TRUE(t.h.toolkit.shown[1].text.contains("не входит"));
    w.hide();
}

TEST(ActivityWindow, AddToLibraryTakesTheFirstFreeEntryAndSaysWhenThereIsNone)
{
    Activity t([](auto& s) {
        s.WriteSetting(radio::kLibrary, radio::ChannelKey(1), "144000 - 144000 - a");
        s.WriteSetting(radio::kLibrary, radio::ChannelKey(3), "144500 - 144500 - b");
    }, "R,146000,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n");
    auto& w = t.Open();
    w.Table->selectRow(0);
    w.Library->click();
    // Entries 1 and 3 are taken, so the first free entry is 2, and entry 3 must keep its text.
    EXPECT_EQ(t.h.Read(radio::kLibrary, radio::ChannelKey(2)), "146000 - 146000 - Активность");
    EXPECT_EQ(t.h.Read(radio::kLibrary, radio::ChannelKey(3)), "144500 - 144500 - b");

    // With all of 1 to 100 filled there is no free entry, so the click may only show a message.
    for (int k = 1; k <= 100; ++k) t.h.store->WriteSetting(radio::kLibrary, radio::ChannelKey(k), "1 - 1 - x");
    w.Library->click();
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("нет свободного места"));
    w.hide();
}

TEST(ActivityWindow, DamagedFileIsReportedOnceAndTheRestShown)
{
    Activity t({}, "R,146000,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\nnonsense\n");
    // The bad second line is reported once by its line number, and the good first line is still
    // loaded.
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("строка 2")) << t.h.toolkit.shown[0].text.toStdString();
    EXPECT_EQ(t.host->Log().Records().size(), 1u);
}

TEST(ActivityPicture, CarriersAreBrightMarksAtTheirFrequencyNewestAtTheTop)
{
    std::deque<radio::CarrierRecord> records{
        {145000, kT0 - 3000000, kT0 - 2400000},   // an hour's view: rows 90..150 of 100
        {146000, kT0 - 600000, kT0},              // the last ten minutes: the top sixth
        {300000, kT0 - 600000, kT0},              // outside the view
    };
    // The view spans 144000 to 148000 over 401 columns, 10 a column, and one hour over 60 rows,
    // one minute a row with the newest at row 0. 146000 is at column 200 and lights rows 0 to 9.
    // 145000 is at column 100 and, 40 to 50 minutes ago, lights rows 40 to 49.
    activity::PictureView view{144000, 148000, kT0, 3600000};
    const QImage image = activity::RenderActivity(records, std::nullopt, view, QSize(401, 60));
    // A pixel counts as lit when its gray level is above 100 of 255.
    auto lit = [&](int x, int y) { return qGray(image.pixel(x, y)) > 100; };
    EXPECT_TRUE(lit(200, 2));    // 146000 near the top
    EXPECT_TRUE(lit(200, 9));
    EXPECT_FALSE(lit(200, 12));
    EXPECT_TRUE(lit(100, 40));   // 145000, 40 to 50 minutes ago
    EXPECT_FALSE(lit(100, 10));
    EXPECT_FALSE(lit(300, 5));
}

TEST(ActivityWindow, AFifoAtTheActivityPathIsSaidAndTheProgramGoesOn)
{
    Activity t;
    const QString fifo = t.dir.Path("activity.fifo");
    // A named pipe stands where the record file should be. The host must refuse it with a message
    // and still count carriers in memory.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Messages from the harness's first attach are cleared, so only the FIFO message is counted.
    t.h.toolkit.shown.clear();
    t.host = activity::AttachActivity(*t.form, fifo, [&t] { return t.now; });
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("FIFO")) << t.h.toolkit.shown[0].text.toStdString();
    t.Carrier(1000);
    EXPECT_EQ(t.host->Log().Records().size(), 1u);   // kept for this run only
}

TEST(ActivityWindow, ARecordThatCannotBeWrittenIsSaidOnce)
{
    // A file where the record's folder should be: nothing can be written, even by root.
    Activity t;
    ASSERT_TRUE(telvaro_test::WriteFile(t.dir.Path("blocker"), "x"));
    t.host = activity::AttachActivity(*t.form, t.dir.Path("blocker/activity.csv"), [&t] { return t.now; });
    // Attaching reports nothing; the failure shows only when a record is written.
    ASSERT_TRUE(t.h.toolkit.shown.empty());
    t.Carrier(3000);
    t.Carrier(1000);
    // Two failed writes give one message, and the message names the path.
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("blocker/activity.csv")) << t.h.toolkit.shown[0].text.toStdString();
    EXPECT_EQ(t.host->Log().Records().size(), 2u);   // still counted in the window
}

TEST(ActivityWindow, AddToLibraryRefusesAFrequencyOutsideTheBandAsTuneHereDoes)
{
    // 2147483647 is the largest 32-bit int. It must be refused like an ordinary out-of-band
    // frequency.
    for (const char* khz : {"2147483647", "300000"}) {
        Activity t({}, QByteArray("R,") + khz + ",2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n");
        auto& w = t.Open();
        w.Table->selectRow(0);
        w.Library->click();
        // No entry of 1 to 100 may be written. The helper reads a missing key as "<absent>".
        for (int k = 1; k <= 100; ++k) EXPECT_EQ(t.h.Read(radio::kLibrary, radio::ChannelKey(k)), "<absent>") << khz;
        ASSERT_EQ(t.h.toolkit.shown.size(), 1u) << khz;
        EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("не входит")) << t.h.toolkit.shown[0].text.toStdString();
        w.hide();
    }
}
