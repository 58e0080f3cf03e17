// telvaro --export-activity: the activity record's table as CSV.

#include "app/activity_command.h"
#include "support/temp_store.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

using telvaro_test::ReadFile;
using telvaro_test::TempStoreDir;
using telvaro_test::WriteFile;

TEST(ActivityRecord, ExportWritesTheTableBusiestFirst)
{
    TempStoreDir dir;
    const QString path = dir.Path("activity.csv");
    // There are three good lines for two frequencies and one broken line. The broken line is
    // reported and skipped, not fatal.
    ASSERT_TRUE(WriteFile(path, "R,145500,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n"
                                "R,146000,2026-12-13T05:00:05.000Z,2026-12-13T05:00:15.250Z\n"
                                "R,145500,2026-12-13T05:00:20.000Z,2026-12-13T05:00:21.000Z\n"
                                "broken\n"));
    QString errors;
    QTextStream err(&errors);
    const QString out = dir.Path("table.csv");
    EXPECT_EQ(ExportActivityCommand(out, err, path), 0);
    // 146000, heard once for 10.25 s, ranks above 145500, heard twice for 4 s + 1 s = 5 s. Seconds
    // are written with three decimals.
    EXPECT_EQ(ReadFile(out), "frequency_khz,times_heard,total_seconds,first_heard,last_heard\n"
                             "146000,1,10.250,2026-12-13T05:00:05.000Z,2026-12-13T05:00:15.250Z\n"
                             "145500,2,5.000,2026-12-13T05:00:00.000Z,2026-12-13T05:00:21.000Z\n");
    EXPECT_TRUE(errors.contains("строка 4")) << errors.toStdString();

    // An output folder that does not exist makes the command return 1, and the error names the
    // path.
    EXPECT_EQ(ExportActivityCommand(dir.Path("no/such/folder/table.csv"), err, path), 1);
    EXPECT_TRUE(errors.contains("no/such/folder/table.csv"));
}

// An export only reads the record, even one past the bound at which a
// window folds it: the file stays byte for byte as it was.
TEST(ActivityRecord, ExportNeverRewritesTheRecord)
{
    TempStoreDir dir;
    const QString path = dir.Path("activity.csv");
    QByteArray record = "R,145500,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\nbroken\n";
    const QByteArray line = "R,146000,2026-12-13T06:00:00.000Z,2026-12-13T06:00:01.000Z\n";
    record.reserve(record.size() + line.size() * 100001);
    // There are 100001 identical one-second carriers. The export must sum them to 100001 times
    // heard and 100001.000 seconds.
    for (int i = 0; i < 100001; ++i) record += line;
    ASSERT_TRUE(WriteFile(path, record));
    QString errors;
    QTextStream err(&errors);
    const QString out = dir.Path("table.csv");
    EXPECT_EQ(ExportActivityCommand(out, err, path), 0);
    EXPECT_TRUE(ReadFile(out).contains("\n146000,100001,100001.000,")) << ReadFile(out).left(300).constData();
    // The source is compared byte for byte. No .damaged copy may appear even though the file holds
    // a broken line.
    EXPECT_TRUE(ReadFile(path) == record);
    EXPECT_FALSE(QFileInfo::exists(path + ".damaged"));
}

TEST(ActivityRecord, ExportRefusesAFifoAtTheActivityPath)
{
    TempStoreDir dir;
    const QString fifo = dir.Path("activity.csv");
    const QByteArray native = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    QString errors;
    QTextStream err(&errors);
    const QString out = dir.Path("table.csv");
    // The export runs on another thread, so a blocking open of the FIFO cannot hang the test.
    auto exporting = std::async(std::launch::async, [&] { return ExportActivityCommand(out, err, fifo); });
    if (exporting.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // On timeout, opening a non-blocking writer releases a reader blocked in open, so wait()
        // returns before the test fails.
        const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        exporting.wait();
        FAIL() << "the export waited for a writer on the FIFO";
    }
    EXPECT_EQ(exporting.get(), 1);
    err.flush();
    EXPECT_TRUE(errors.contains("FIFO")) << errors.toStdString();
    // A refused export must create no output file.
    EXPECT_FALSE(QFile::exists(out));
}
