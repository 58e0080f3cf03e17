// The activity record: carriers that come and go, folding of old records,
// the file across runs, a damaged file.

#include "formats/activity_log.h"
#include "support/temp_store.h"

#include <QFile>
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using radio::ActivityLog;
using radio::ActivityRecorder;
using radio::CarrierRecord;
using telvaro_test::ReadFile;
using telvaro_test::TempStoreDir;
using telvaro_test::WriteFile;

namespace {

constexpr qint64 kT0 = 1797000000000;   // a moment in 2026

std::vector<CarrierRecord> Records(const ActivityLog& log) { return {log.Records().begin(), log.Records().end()}; }

} // namespace

TEST(ActivityRecord, CarriersThatComeAndGoAreRecordedAndKeptAcrossRuns)
{
    TempStoreDir dir;
    const QString path = dir.Path("data/Telvaro/activity.csv");
    qint64 now = kT0;
    {
        ActivityLog log(path);
        EXPECT_TRUE(log.Load().isEmpty());   // no file yet
        ActivityRecorder rec(log, [&] { return now; });
        rec.CarrierUp(145500);
        now += 4000;
        EXPECT_EQ(rec.Open(), (CarrierRecord{145500, kT0, kT0 + 4000}));
        rec.CarrierDown();
        now += 1000;
        rec.CarrierDown();   // nothing open: nothing recorded
        rec.CarrierUp(146000);
        now += 2500;
        rec.CarrierUp(145500);   // a new carrier ends the last
        now += 500;
        rec.CarrierDown();
    }
    ActivityLog again(path);
    EXPECT_TRUE(again.Load().isEmpty());
    const std::vector<CarrierRecord> expected{{145500, kT0, kT0 + 4000},
                                              {146000, kT0 + 5000, kT0 + 7500},
                                              {145500, kT0 + 7500, kT0 + 8000}};
    EXPECT_EQ(Records(again), expected);
    const auto table = again.Table();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (radio::FrequencyTotals{145500, 2, 4500, kT0, kT0 + 8000}));
    EXPECT_EQ(table[1], (radio::FrequencyTotals{146000, 1, 2500, kT0 + 5000, kT0 + 7500}));
}

TEST(ActivityRecord, OldRecordsAreFoldedIntoTotalsAndTheFileStaysBounded)
{
    TempStoreDir dir;
    const QString path = dir.Path("activity.csv");
    ActivityLog log(path, 8);
    for (int i = 0; i < 9; ++i) log.Add({145000 + 5 * (i % 2), kT0 + i * 1000, kT0 + i * 1000 + 100});
    // Nine records over a bound of eight: the oldest three folded.
    EXPECT_EQ(log.Records().size(), 6u);
    EXPECT_EQ(log.Folded().at(145000), (radio::FrequencyTotals{145000, 2, 200, kT0, kT0 + 2100}));
    EXPECT_EQ(log.Folded().at(145005), (radio::FrequencyTotals{145005, 1, 100, kT0 + 1000, kT0 + 1100}));
    const auto tableBefore = log.Table();

    ActivityLog reread(path, 8);
    EXPECT_TRUE(reread.Load().isEmpty());
    EXPECT_EQ(Records(reread), Records(log));
    EXPECT_EQ(reread.Folded(), log.Folded());
    EXPECT_EQ(reread.Table(), tableBefore);   // the totals count the folded ones
    EXPECT_EQ(tableBefore[0], (radio::FrequencyTotals{145000, 5, 500, kT0, kT0 + 8100}));
    EXPECT_LE(ReadFile(path).count('\n'), 1 + 2 + 8);
}

TEST(ActivityRecord, DamagedFileIsReadWithoutACrashTheDamageReportedTheRestKept)
{
    TempStoreDir dir;
    const QString path = dir.Path("activity.csv");
    const QByteArray text = "# comment\n"
                            "R,145500,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n"
                            "R,145500,2026-12-13T05:00:09.000Z\n"                              // short
                            "R,abc,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n"       // no frequency
                            "R,146000,2026-13-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n"    // no such month
                            "R,146000,2026-12-13T05:00:05.000Z,2026-12-13T05:00:04.000Z\n"    // ends before start
                            "T,146000,-1,0,2026-12-13T05:00:00.000Z,2026-12-13T05:00:00.000Z\n"
                            "\x01\xff\xfe garbage\n"
                            "X,1\n"
                            "T,147000,3,9000,2026-12-12T05:00:00.000Z,2026-12-12T06:00:00.000Z\r\n"
                            "R,146000,2026-12-13T05:01:00.000Z,2026-12-13T05:01:01.500Z";   // no final newline
    ASSERT_TRUE(WriteFile(path, text));
    ActivityLog log(path, 100);
    const QStringList problems = log.Load();
    EXPECT_EQ(problems.size(), 7);
    EXPECT_TRUE(problems[0].startsWith("строка 3:")) << problems[0].toStdString();
    EXPECT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records().back().endMs - log.Records().back().startMs, 1500);
    EXPECT_EQ(log.Folded().at(147000).count, 3);
    EXPECT_EQ(ReadFile(path), text);   // nothing rewritten by reading

    // Adding appends; the damaged lines stay in the file until it is next
    // compacted, and then the old file is kept beside it.
    EXPECT_TRUE(log.Add({145500, kT0, kT0 + 1}));
    EXPECT_TRUE(ReadFile(path).startsWith(text));
    const QByteArray withAppended = ReadFile(path);
    ActivityLog small(path, 2);
    EXPECT_EQ(small.Load().size(), 7);   // three records over a bound of two: compacted
    EXPECT_EQ(ReadFile(path + ".damaged"), withAppended);
    ActivityLog clean(path, 2);
    EXPECT_TRUE(clean.Load().isEmpty());
    EXPECT_EQ(clean.Table(), small.Table());
}

TEST(ActivityRecord, HugeTotalsWrittenByHandSaturateInsteadOfTurningNegative)
{
    TempStoreDir dir;
    const QString path = dir.Path("activity.csv");
    // Each line within the bound a line may hold; three of them together are not.
    const QByteArray huge = "T,145500,4611686018427387903,4611686018427387903,2026-12-12T05:00:00.000Z,"
                            "2026-12-12T06:00:00.000Z\n";
    ASSERT_TRUE(WriteFile(path, huge + huge + huge + "R,145500,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n"));
    ActivityLog log(path);
    EXPECT_TRUE(log.Load().isEmpty());
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    ASSERT_EQ(log.Table().size(), 1u);
    EXPECT_EQ(log.Table()[0].count, kMax);
    EXPECT_EQ(log.Table()[0].totalMs, kMax);
    EXPECT_EQ(log.Folded().at(145500).totalMs, kMax);
    EXPECT_TRUE(radio::FormatActivityTable(log.Table()).contains("145500,9223372036854775807,"));
}

TEST(ActivityRecord, AnythingButARegularFileAtThePathIsRefusedWithoutWaiting)
{
    TempStoreDir dir;
    const QString fifo = dir.Path("activity.csv");
    const QByteArray native = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    ActivityLog log(fifo);
    auto loading = std::async(std::launch::async, [&log] { return log.Load(); });
    if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the stuck reader go before failing.
        const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        loading.wait();
        FAIL() << "reading a FIFO at the activity path waited for a writer";
    }
    const QStringList problems = loading.get();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("FIFO")) << problems[0].toStdString();
    EXPECT_TRUE(log.Unreadable());
    EXPECT_FALSE(log.Add({145500, kT0, kT0 + 1}));
    struct stat st;
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));   // never replaced by a file

    // A FIFO put there after the record was read is not written into either.
    const QString late = dir.Path("late.csv");
    ActivityLog lateLog(late);
    EXPECT_TRUE(lateLog.Load().isEmpty());
    ASSERT_EQ(::mkfifo(QFile::encodeName(late).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(late).constData(), O_RDONLY | O_NONBLOCK);
    EXPECT_FALSE(lateLog.Add({145500, kT0, kT0 + 1}));
    EXPECT_TRUE(lateLog.LastError().contains("FIFO")) << lateLog.LastError().toStdString();
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);

    // A link to a regular file is that file.
    const QString real = dir.Path("real.csv");
    ASSERT_TRUE(WriteFile(real, "R,145500,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n"));
    ASSERT_TRUE(QFile::link(real, dir.Path("link.csv")));
    ActivityLog linked(dir.Path("link.csv"));
    EXPECT_TRUE(linked.Load().isEmpty());
    EXPECT_EQ(linked.Records().size(), 1u);
    EXPECT_TRUE(linked.Add({146000, kT0, kT0 + 1}));
    EXPECT_EQ(ReadFile(real).count("R,"), 2);
}
