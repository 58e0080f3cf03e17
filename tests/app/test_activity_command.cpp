// telvaro --export-activity: the activity record's table as CSV.

#include "app/activity_command.h"
#include "support/temp_store.h"

#include <QTextStream>
#include <gtest/gtest.h>

using telvaro_test::ReadFile;
using telvaro_test::TempStoreDir;
using telvaro_test::WriteFile;

TEST(ActivityRecord, ExportWritesTheTableBusiestFirst)
{
    TempStoreDir dir;
    const QString path = dir.Path("activity.csv");
    ASSERT_TRUE(WriteFile(path, "R,145500,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n"
                                "R,146000,2026-12-13T05:00:05.000Z,2026-12-13T05:00:15.250Z\n"
                                "R,145500,2026-12-13T05:00:20.000Z,2026-12-13T05:00:21.000Z\n"
                                "broken\n"));
    QString errors;
    QTextStream err(&errors);
    const QString out = dir.Path("table.csv");
    EXPECT_EQ(ExportActivityCommand(out, err, path), 0);
    EXPECT_EQ(ReadFile(out), "frequency_khz,times_heard,total_seconds,first_heard,last_heard\n"
                             "146000,1,10.250,2026-12-13T05:00:05.000Z,2026-12-13T05:00:15.250Z\n"
                             "145500,2,5.000,2026-12-13T05:00:00.000Z,2026-12-13T05:00:21.000Z\n");
    EXPECT_TRUE(errors.contains("строка 4")) << errors.toStdString();

    EXPECT_EQ(ExportActivityCommand(dir.Path("no/such/folder/table.csv"), err, path), 1);
    EXPECT_TRUE(errors.contains("no/such/folder/table.csv"));
}
