// Where a trace may be started, and a trace whose writes fail.

#include "vreceiver/sim_port.h"
#include "ports/trace_port.h"
#include "ports/trace_target.h"

#include "support/qt_printers.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using radio::CheckTraceTarget;
using radio::TracePort;
using Verdict = radio::TraceTarget::Verdict;
using namespace telvaro_test;

const char* Name(Verdict v)
{
    switch (v) {
    case Verdict::Free: return "Free";
    case Verdict::OurTrace: return "OurTrace";
    case Verdict::ForeignFile: return "ForeignFile";
    case Verdict::Refused: return "Refused";
    }
    return "?";
}

TEST(TraceTarget, PathsThatWouldWipeSomethingAreRefusedOthersAsked)
{
    TempStoreDir dir;
    ASSERT_TRUE(WriteFile(dir.StorePath(), kUserData));
    const QString log = dir.Path("logfile.log");
    ASSERT_TRUE(WriteFile(log, "25.03.2005 14:07:31 145500\r\n"));
    ASSERT_TRUE(WriteFile(dir.Path("rec.wav"), QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)));
    ASSERT_TRUE(WriteFile(dir.Path("riff.bin"), QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)));
    ASSERT_TRUE(WriteFile(dir.Path("notes.txt"), "my notes\n"));
    ASSERT_TRUE(WriteFile(dir.Path("empty.vcd"), ""));
    ASSERT_TRUE(WriteFile(dir.Path("old.vcd"), QByteArray("$date 2026-01-01T00:00:00 $end\n") +
                                                  radio::kTraceVersionLine + "\n$timescale 1ns $end\n"));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.StorePath()).constData(),
                        QFile::encodeName(dir.Path("store-link.vcd")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.Path("fifo.vcd")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(dir.Path("full.vcd")).constData()), 0);
    TempStoreDir fresh;   // a store not written yet

    const QList<radio::GuardedFile> guarded = {{dir.StorePath(), "файл настроек программы"}, {log, "журнал станций"}};
    const struct {
        QString path;
        Verdict verdict;
        const char* says;
    } cases[] = {
        {dir.StorePath(), Verdict::Refused, "файл настроек"},
        {dir.Path("Telvaro/../Telvaro/Telvaro.ini"), Verdict::Refused, "файл настроек"},
        {dir.Path("store-link.vcd"), Verdict::Refused, "файл настроек"},
        {log, Verdict::Refused, "журнал"},
        {dir.Path("rec.wav"), Verdict::Refused, "звукозапис"},
        {dir.Path("riff.bin"), Verdict::Refused, "звукозапис"},
        {dir.Path("future.WAV"), Verdict::Refused, "звукозапис"},
        {dir.Path("fifo.vcd"), Verdict::Refused, "не обычный файл"},
        {dir.Path("full.vcd"), Verdict::Refused, "не обычный файл"},
        {dir.Path("Telvaro"), Verdict::Refused, "папка"},
        {dir.Path("notes.txt"), Verdict::ForeignFile, "Перезаписать"},
        {dir.Path("empty.vcd"), Verdict::Free, ""},
        {dir.Path("new.vcd"), Verdict::Free, ""},
        {dir.Path("old.vcd"), Verdict::OurTrace, ""},
        {"", Verdict::Free, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const radio::TraceTarget t = CheckTraceTarget(c.path, guarded);
        EXPECT_STREQ(Name(t.verdict), Name(c.verdict));
        EXPECT_TRUE(t.message.contains(QString::fromUtf8(c.says))) << t.message.toStdString();
    }
    const radio::TraceTarget notYet =
        CheckTraceTarget(fresh.StorePath(), {{fresh.StorePath(), "файл настроек программы"}});
    EXPECT_STREQ(Name(notYet.verdict), Name(Verdict::Refused));
    // Nothing was written, cut or created by looking.
    EXPECT_EQ(ReadFile(dir.StorePath()), kUserData);
    EXPECT_FALSE(QFileInfo::exists(dir.Path("new.vcd")));
}

TEST(TracePortFile, FifoOrDeviceIsRefusedWithoutBlocking)
{
    TempStoreDir dir;
    const QString fifo = dir.Path("fifo.vcd");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString full = dir.Path("full.vcd");
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(full).constData()), 0);
    for (const QString& path : {fifo, full}) {
        QString error;
        EXPECT_EQ(TracePort::Create(std::make_unique<radio::SimPort>(), path, &error), nullptr);
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

// The disk fills while tracing: a file size limit makes every write past it
// fail, as a full disk would.
TEST(TracePortFile, WriteThatFailsStopsTheTraceAndIsReportedOnce)
{
    TempStoreDir dir;
    const QString path = dir.Path("trace.vcd");
    QString error;
    auto trace = TracePort::Create(std::make_unique<radio::SimPort>(), path, &error);
    ASSERT_NE(trace, nullptr) << error.toStdString();
    EXPECT_TRUE(trace->Failure().isEmpty());

    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + 1000);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 5000; ++i) trace->WriteData(static_cast<std::uint8_t>(i & 15));
    trace->Flush();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(trace->Failure().isEmpty());
    EXPECT_TRUE(trace->TakeFailureReport());
    EXPECT_FALSE(trace->TakeFailureReport());
    // Later writes neither grow a buffer nor touch the file; the port goes on.
    const qint64 size = QFileInfo(path).size();
    for (int i = 0; i < 100000; ++i) trace->WriteData(1);
    trace->Flush();
    EXPECT_EQ(QFileInfo(path).size(), size);
}

} // namespace
