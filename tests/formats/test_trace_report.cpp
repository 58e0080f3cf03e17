/*
 * Tests turning VCD traces of the tuner's port writes into a text report, with traces from two
 * sources: a session recorded by TracePort around a VirtualReceiver while LoadPosition drives
 * loads, and synthetic logic-analyzer captures built from LoadWrites byte sequences. ReportTrace,
 * called through ReportOf, turns either into lines that are compared with kSessionLines once
 * WithoutTimes has masked the time stamps. VcdReader is tested on its own for units, aliases,
 * scope-path lookup, watched signals and escaping of control bytes. The telvaro-trace binary is
 * run as a child process on files, on pipes and on large inputs, under memory and CPU limits.
 */
#include "support/load_writes.h"
#include "support/temp_store.h"

#include "ports/trace_port.h"
#include "formats/trace_report.h"
#include "formats/vcd_reader.h"
#include "vreceiver/virtual_receiver.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
// Set when building with AddressSanitizer, detected by GCC's macro or by Clang's __has_feature;
// RunToolOnPipe then leaves the address space unlimited.
#define TELVARO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELVARO_ASAN 1
#endif
#endif

namespace radio {
namespace {

using telvaro_test::LoadWrites;
using telvaro_test::ReadFile;

// ok is ReportTrace's return value, lines holds every line the callback received, in order, and
// error holds the message when ok is false.
struct Report {
    bool ok = false;
    QStringList lines;
    QString error;
};

// The bytes are wrapped in a read-only QBuffer so no file is needed; lines emitted before a
// failure are kept.
Report ReportOf(const QByteArray& vcd, const TraceReportOptions& options = {})
{
    QBuffer buffer;
    buffer.setData(vcd);
    buffer.open(QIODevice::ReadOnly);
    Report report;
    report.ok = ReportTrace(buffer, options, [&](const QString& line) { report.lines << line; }, &report.error);
    return report;
}

QStringList WithoutTimes(QStringList lines)
{
    // Matches the 9-decimal seconds form, so "sent1 at 0.000001000 s: ..." becomes "sent1 at T:
    // ...".
    static const QRegularExpression time(QStringLiteral(R"(at \d+\.\d{9} s)"));
    for (QString& line : lines) line.replace(time, QStringLiteral("at T"));
    return lines;
}

// What a session of the program writes, through TracePort, to `path`:
// a retune, a carrier, a transmit round trip, a retune above the band threshold.
void RecordSession(const QString& path)
{
    // The tracer's clock adds 1000 before returning, so successive calls read 1000, 2000, 3000 ns.
    qint64 ns = 0;
    // The receiver's own clock always returns 0.
    auto receiver = std::make_unique<VirtualReceiver>(VirtualReceiverConfig{37490, QStringLiteral("47000 on")},
                                                      [] { return qint64(0); });
    QString error;
    // On failure Create returns null and sets error.
    auto trace = TracePort::Create(std::move(receiver), path, &error, [&ns] { return ns += 1000; });
    ASSERT_TRUE(trace) << error.toStdString();
    Inpout io = telvaro_test::MakeIo(std::move(trace));
    TunerState s = telvaro_test::FirstStartTuner();
    // Each port operation below gives one line of kSessionLines in order: this sent1, the status
    // read, the single write 8, two sent2 loads, two single writes of 0, a sent1 at 145500 and a
    // final status read.
    LoadPosition(s, io, 0, LoadSequence::Sent1);
    io.Inp32(kStatusPort);
    io.Out32(kDataPort, 8);
    LoadPosition(s, io, PositionOf(s, 144900), LoadSequence::Sent2);
    LoadPosition(s, io, PositionOf(s, 145500), LoadSequence::Sent2);
    io.Out32(kDataPort, 0);
    io.Out32(kDataPort, 0);
    LoadPosition(s, io, PositionOf(s, 145500), LoadSequence::Sent1);
    io.Inp32(kStatusPort);
}

// LO minus shown is 37490 kHz in every load, the value given to the VirtualReceiver (84490 - 47000
// = 37490, 182390 - 144900 = 37490), and each word's hexadecimal form equals its decimal value.
const QStringList kSessionLines = {
    QStringLiteral("sent1 at T: word 1258849284 (0x4B088404), band 0, LO 84490 kHz, shown 47000 kHz"),
    QStringLiteral("status 63 at T"),
    QStringLiteral("single write 8 at T"),
    QStringLiteral("sent2 at T: word 1258888444 (0x4B091CFC), band 1, LO 182390 kHz, shown 144900 kHz"),
    QStringLiteral("sent2 at T: word 1258888684 (0x4B091DEC), band 1, LO 182990 kHz, shown 145500 kHz"),
    QStringLiteral("single write 0 at T"),
    QStringLiteral("single write 0 at T"),
    QStringLiteral("sent1 at T: word 1258888684 (0x4B091DEC), band 1, LO 182990 kHz, shown 145500 kHz"),
    QStringLiteral("status 127 at T"),
};

TEST(TraceReport, DecodesTheProgramsOwnTrace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.vcd"));
    RecordSession(path);
    // The file is read only after RecordSession has returned.
    const Report report = ReportOf(ReadFile(path));
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_EQ(WithoutTimes(report.lines), kSessionLines);
    // The first write is the tracer's first tick, 1000 ns.
    EXPECT_TRUE(report.lines.front().startsWith(QStringLiteral("sent1 at 0.000001000 s:")));
}

TEST(TraceReport, ShownFrequencyFollowsTheGivenIntermediateFrequency)
{
    TraceReportOptions options;
    // The shown frequency is the LO minus this value: for word 1258849285 the LO is 84492.5 kHz,
    // so 84492.5 - 10700 = 73792.5.
    options.intermediateFreq = 10700;
    DecodedLoad load;
    load.word = 1258849285u;
    // 32 pulses make a complete load; the 31-pulse case with 2 data changes below gets two fault
    // notes, joined by "; ".
    load.clockPulses = 32;
    load.kind = LoadKind::Sent1;
    EXPECT_EQ(FormatLoad(load, 1, options.intermediateFreq),
              QStringLiteral("sent1 at 0.000000000 s: word 1258849285 (0x4B088405), band 0, LO 84492.5 kHz, "
                             "shown 73792.5 kHz"));
    load.clockPulses = 31;
    load.dataChangesWhileClockHigh = 2;
    EXPECT_TRUE(FormatLoad(load, 1, 0).endsWith(
        QStringLiteral("; fault: 31 clock pulses instead of 32; fault: data line changed 2 time(s) while the "
                       "clock was high")));
}

// A logic-analyzer export as PulseView writes it: one wire per probe, the
// changes of a time stamp on its line, the busy line on D7.
QByteArray AnalyzerCapture(const std::vector<std::uint8_t>& writes, const char* timescale, int unitsPerWrite)
{
    QByteArray vcd = "$date Mon Mar 25 14:07:31 2024 $end\n$version libsigrok 0.5.2 $end\n"
                     "$comment\n  Acquisition with 5/8 channels at 1 MHz\n$end\n";
    vcd += QByteArray("$timescale ") + timescale + " $end\n";
    // Wires D0 to D3 get the ids ! " # $, and D7 gets %; at time 0 the four data lines are 0 and
    // D7 is 1.
    vcd += "$scope module libsigrok $end\n$var wire 1 ! D0 $end\n$var wire 1 \" D1 $end\n"
           "$var wire 1 # D2 $end\n$var wire 1 $ D3 $end\n$var wire 1 % D7 $end\n$upscope $end\n"
           "$enddefinitions $end\n#0 0! 0\" 0# 0$ 1%\n";
    // The previous byte is kept so that only changed bits among the low four are written; the id
    // is '!' plus the bit number, so going from 0 to 8 emits just " 1$".
    std::uint8_t lines = 0;
    qint64 t = 0;
    for (std::uint8_t w : writes) {
        // The first write is at unitsPerWrite rather than 0: 10 units of 1 us puts it at 10 us.
        t += unitsPerWrite;
        vcd += '#' + QByteArray::number(t);
        for (int line = 0; line < 4; ++line)
            if (((lines ^ w) >> line) & 1) vcd += ' ' + QByteArray::number((w >> line) & 1) + char('!' + line);
        vcd += '\n';
        lines = w;
    }
    // D7 drops to 0 one step after the last write; the report shows this as "status 0".
    vcd += '#' + QByteArray::number(t + unitsPerWrite) + " 0%\n";
    return vcd;
}

std::vector<std::uint8_t> SessionWrites()
{
    // The writes match RecordSession's port writes except the first sent2 and the second zero; the
    // analyzer test therefore expects kSessionLines entries 0, 2, 4, 5 and 7 only.
    std::vector<std::uint8_t> writes = LoadWrites(1258849284u, LoadSequence::Sent1);
    writes.push_back(8);
    auto sent2 = LoadWrites(1258888684u, LoadSequence::Sent2);
    writes.insert(writes.end(), sent2.begin(), sent2.end());
    writes.push_back(0);
    auto high = LoadWrites(1258888684u, LoadSequence::Sent1, true);
    writes.insert(writes.end(), high.begin(), high.end());
    return writes;
}

TraceReportOptions AnalyzerNames()
{
    TraceReportOptions options;
    // The names are given in mixed forms: exact, lower case ("d2"), scope-qualified
    // ("libsigrok.D3"); all must resolve.
    options.enable = QStringLiteral("D0");
    options.clock = QStringLiteral("D1");
    options.data = QStringLiteral("d2");
    options.band = QStringLiteral("libsigrok.D3");
    options.status = QStringLiteral("D7");
    return options;
}

TEST(TraceReport, DecodesAnAnalyzerCaptureInAnyTimescale)
{
    struct Case { const char* timescale; int units; const char* firstTime; };
    // First-load times: 10 x 1 us = 0.000010000 s, 3 x 10 ns = 0.000000030 s (a timescale written
    // without a space), 1 x 1 ms = 0.001000000 s.
    const Case cases[] = {{"1 us", 10, "0.000010000 s"}, {"10ns", 3, "0.000000030 s"}, {"1 ms", 1, "0.001000000 s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timescale);
        const Report report = ReportOf(AnalyzerCapture(SessionWrites(), c.timescale, c.units), AnalyzerNames());
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        const QStringList expected = {
            QStringLiteral("status 1 at T"),
            kSessionLines[0], kSessionLines[2], kSessionLines[4], kSessionLines[5], kSessionLines[7],
            QStringLiteral("status 0 at T"),
        };
        EXPECT_EQ(WithoutTimes(report.lines), expected);
        // lines[0] is the status line from D7, so the first load is lines[1].
        ASSERT_GE(report.lines.size(), 2);
        EXPECT_TRUE(report.lines[1].startsWith(QStringLiteral("sent1 at ") + c.firstTime)) << report.lines[1].toStdString();
    }
}

TEST(TraceReport, CaptureEndingInsideALoadSaysSo)
{
    std::vector<std::uint8_t> writes = LoadWrites(1258849284u, LoadSequence::Sent1);
    // The capture is cut after ten writes, part way into the load.
    writes.resize(10);
    const Report report = ReportOf(AnalyzerCapture(writes, "1 us", 10), AnalyzerNames());
    // A capture cut mid-load still succeeds; the unfinished load is only reported as the last
    // line.
    ASSERT_TRUE(report.ok);
    EXPECT_TRUE(report.lines.last().startsWith(QStringLiteral("unfinished load at end of trace: 4 clock pulses")))
        << report.lines.last().toStdString();
}

TEST(TraceReport, RejectsInputItCannotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.vcd"));
    RecordSession(path);
    const QByteArray own = ReadFile(path);
    // The recorded file up to $enddefinitions, with that keyword put back, gives a valid
    // declaration section for the bodies in the cases below.
    const QByteArray header = own.left(own.indexOf("$enddefinitions")) + "$enddefinitions $end\n";
    const QByteArray capture = AnalyzerCapture(SessionWrites(), "1 us", 10);

    struct Case { const char* what; QByteArray input; TraceReportOptions options; const char* message; };
    // Each case must fail with an error containing the given text; the cut cases are prefixes of
    // the recorded file, ending before a string it is known to contain.
    const Case cases[] = {
        {"empty", "", {}, "empty"},
        {"text", "hello world\n", {}, "not a VCD"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}, "not a VCD"},
        {"cut in the header", own.left(own.indexOf("$var wire 8")), {}, "ends"},
        {"cut inside a $var", own.left(own.indexOf("data_register")), {}, "ends inside"},
        {"cut inside a value", own.left(own.lastIndexOf(" '")), {}, "ends inside a value change"},
        {"undeclared id", header + "#5\n1?\n", {}, "undeclared"},
        {"time backwards", header + "#5\n1!\n#4\n0!\n", {}, "backwards"},
        {"bad timescale", "$timescale 1 parsec $end\n", {}, "timescale"},
        {"wires under other names", capture, {}, "enable, clock, data, band not in the trace"},
        {"status named but absent", capture, [] { auto o = AnalyzerNames(); o.status = "D6"; return o; }(),
         "D6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Report report = ReportOf(c.input, c.options);
        EXPECT_FALSE(report.ok);
        EXPECT_TRUE(report.error.contains(QString::fromLatin1(c.message))) << report.error.toStdString();
    }
}

TEST(VcdReader, ReadsVectorsWiresAndAliases)
{
    // 100 ps per unit gives 0.1 ns; signal 0 is the 8-bit bus on id %, and signals 1 and 2 share
    // id ! as aliases.
    const QByteArray vcd = "$timescale 100 ps $end\n$scope module top $end\n"
                           "$var wire 8 % bus [7:0] $end\n$var wire 1 ! a $end\n$var wire 1 ! b $end\n"
                           "$upscope $end\n$enddefinitions $end\n$dumpvars bx % x! $end\n"
                           "#3 b101 % 1! r2.5 %\n#7 B1x %\n";
    QBuffer buffer;
    buffer.setData(vcd);
    buffer.open(QIODevice::ReadOnly);
    VcdReader reader(buffer);
    ASSERT_TRUE(reader.ReadHeader()) << reader.Error().toStdString();
    EXPECT_DOUBLE_EQ(reader.NanosecondsPerUnit(), 0.1);
    // Lookup ignores case, so "TOP.BUS" finds top.bus at index 0.
    EXPECT_EQ(reader.FindSignal(QStringLiteral("TOP.BUS")), 0);
    EXPECT_EQ(reader.Signals()[0].width, 8);

    struct Seen { qint64 time; int signal; quint64 value; bool known; bool dumpvars; };
    std::vector<Seen> seen;
    VcdChange c;
    while (reader.Next(c)) seen.push_back({c.time, c.signal, c.value, c.known, c.dumpvars});
    EXPECT_TRUE(reader.Error().isEmpty()) << reader.Error().toStdString();
    // $dumpvars x values give value 0, known false, one entry per signal including both aliases;
    // at 3, b101 is 5 and 1! is reported for both aliases; the real value r2.5 yields no entry; at
    // 7, B1x gives value 2 (x bit as 0) with known false.
    const std::vector<Seen> expected = {
        {0, 0, 0, false, true}, {0, 1, 0, false, true}, {0, 2, 0, false, true},
        {3, 0, 5, true, false}, {3, 1, 1, true, false}, {3, 2, 1, true, false},
        {7, 0, 2, false, false},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].time, expected[i].time) << i;
        EXPECT_EQ(seen[i].signal, expected[i].signal) << i;
        EXPECT_EQ(seen[i].value, expected[i].value) << i;
        EXPECT_EQ(seen[i].known, expected[i].known) << i;
        EXPECT_EQ(seen[i].dumpvars, expected[i].dumpvars) << i;
    }
}

struct ToolRun {
    // -1 means the process did not exit normally.
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun RunTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TELVARO_TRACE_BIN), arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(TelvaroTraceTool, PrintsLoadsAndFailsCleanly)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("session.vcd"));
    RecordSession(own);
    ToolRun run = RunTool({own});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(WithoutTimes(run.out.split(u'\n', Qt::SkipEmptyParts)), kSessionLines);

    const QString capture = dir.filePath(QStringLiteral("capture.vcd"));
    {
        QFile file(capture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AnalyzerCapture(SessionWrites(), "1 us", 10));
    }
    // --if takes its value as the next argument; 84490 - 10700 = 73790 kHz.
    run = RunTool({QStringLiteral("--enable=D0"), QStringLiteral("--clock=D1"), QStringLiteral("--data=D2"),
                   QStringLiteral("--band=D3"), QStringLiteral("--if"), QStringLiteral("10700"), capture});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("LO 84490 kHz, shown 73790 kHz"))) << run.out.toStdString();

    // Without names the default ones do not match D0 to D3.
    run = RunTool({capture});   // wires not named
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not in the trace"))) << run.err.toStdString();

    run = RunTool({dir.filePath(QStringLiteral("missing.vcd"))});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot open")));

    run = RunTool({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("--enable")));

    run = RunTool({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("telvaro-trace " TELVARO_VERSION "\n"));

    run = RunTool({QStringLiteral("--bogus"), capture});
    // An unknown option exits with 2, unlike the 1 that ReadsStandardInputAndPipes expects for an
    // empty input.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Unknown option 'bogus'"))) << run.err.toStdString();
}

TEST(VcdReader, FindsSignalsByTheirWholeScopePath)
{
    // Signal 0 is top.cpu.enable, 1 is top.io.enable and 2 is loose, outside any scope.
    const QByteArray vcd = "$scope module top $end\n$scope module cpu $end\n$var wire 1 ! enable $end\n"
                           "$upscope $end\n$scope module io $end\n$var wire 1 \" enable $end\n$upscope $end\n"
                           "$upscope $end\n$var wire 1 # loose $end\n$enddefinitions $end\n";
    QBuffer buffer;
    buffer.setData(vcd);
    buffer.open(QIODevice::ReadOnly);
    VcdReader reader(buffer);
    ASSERT_TRUE(reader.ReadHeader()) << reader.Error().toStdString();
    EXPECT_EQ(reader.ScopePath(reader.Signals()[1].scope), QStringLiteral("top.io"));
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"enable", 0}, {"top.cpu.enable", 0}, {"TOP.IO.ENABLE", 1}, {".loose", 2}, {"loose", 2},
        {"io.enable", -1}, {"top.enable", -1}, {"xtop.io.enable", -1}, {"top..io.enable", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reader.FindSignal(QString::fromLatin1(c.name)), c.index) << c.name;
}

TEST(VcdReader, WatchedSignalsAloneCostAnything)
{
    // Five declarations share id "!"; only the fourth is asked for.
    QByteArray vcd = "$scope module top $end\n";
    // Signals 0 to 4 all use id !; "other" becomes signal 5.
    for (int i = 0; i < 5; ++i) vcd += "$var wire 1 ! alias" + QByteArray::number(i) + " $end\n";
    vcd += "$var wire 1 \" other $end\n$upscope $end\n$enddefinitions $end\n#1 1! 1\"\n#2 0! 0\"\n#3 1?\n";
    QBuffer buffer;
    buffer.setData(vcd);
    buffer.open(QIODevice::ReadOnly);
    VcdReader reader(buffer);
    ASSERT_TRUE(reader.ReadHeader()) << reader.Error().toStdString();
    // The list holds a duplicate, -1 and an index past the end; only signal 3 is reported, and
    // changes to the other aliases and to "other" are not.
    reader.Watch({3, 3, -1, 99});
    std::vector<std::pair<qint64, int>> seen;
    VcdChange c;
    while (reader.Next(c)) seen.emplace_back(c.time, c.signal);
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, int>>{{1, 3}, {2, 3}}));
    // An undeclared id is still an error, watched or not.
    EXPECT_TRUE(reader.Error().contains(QStringLiteral("undeclared"))) << reader.Error().toStdString();
}

TEST(VcdReader, ShowsControlCharactersFromTheFileEscaped)
{
    const struct {
        const char* what;
        QByteArray vcd;
        const char* shown;
    } cases[] = {
        {"outside a declaration", "\x1b]0;title\x07\n", "\\x1B]0;title\\x07"},
        {"timescale", "$timescale 1 \x1b[2J $end\n", "1 \\x1B[2J"},
        {"undeclared id", "$var wire 1 ! a $end $enddefinitions $end\n1\x9b\n", "\\x9B"},
        {"time stamp", "$var wire 1 ! a $end $enddefinitions $end\n#1\x01" "2\n", "#1\\x012"},
        {"vector value", "$var wire 2 ! a $end $enddefinitions $end\nb1\x7f !\n", "1\\x7F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(c.vcd);
        buffer.open(QIODevice::ReadOnly);
        VcdReader reader(buffer);
        VcdChange change;
        // The error may come from the header or from the body, so the body is read only once the
        // header succeeds, until Next stops.
        if (reader.ReadHeader())
            while (reader.Next(change)) {}
        const QString error = reader.Error();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.shown))) << error.toStdString();
        // No character in the error may be a control character.
        for (QChar ch : error) EXPECT_NE(ch.category(), QChar::Other_Control) << error.toStdString();
    }
    EXPECT_EQ(Printable(QStringLiteral("a\u202Eb\tc")), QStringLiteral("a\\u202Eb\\x09c"));

    // Signal names listed when the wires are not found.
    const Report names = ReportOf("$var wire 1 ! \x1b[31mD0 $end $enddefinitions $end\n");
    EXPECT_FALSE(names.ok);
    EXPECT_TRUE(names.error.contains(QStringLiteral("\\x1B[31mD0"))) << names.error.toStdString();
}

// Runs the tool on `input` given through a pipe on standard input, with the
// process's memory and processor time bounded so that a runaway fails the
// test instead of the machine.
ToolRun RunToolOnPipe(const QStringList& arguments, const QByteArray& input, const QString& program = {})
{
    QProcess process;
    // The modifier runs in the child before the tool starts, so the limits bind only the tool:
    // 1024 << 20 bytes is 1 GiB of address space, and 120 s of CPU.
    process.setChildProcessModifier([] {
#if !defined(TELVARO_ASAN)
        const rlimit memory = {1024ul << 20, 1024ul << 20};   // AddressSanitizer needs far more address space
        setrlimit(RLIMIT_AS, &memory);
#endif
        const rlimit cpu = {120, 120};
        setrlimit(RLIMIT_CPU, &cpu);
    });
    process.start(program.isEmpty() ? QStringLiteral(TELVARO_TRACE_BIN) : program, arguments);
    // Closing the write channel after the whole input gives the tool end of file.
    process.write(input);
    process.closeWriteChannel();
    // No wait timeout; the CPU limit bounds the run, and a child killed by it counts as exit code
    // -1.
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(TelvaroTraceTool, ReadsStandardInputAndPipes)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("session.vcd"));
    RecordSession(own);
    const QByteArray trace = ReadFile(own);
    const QString tool = QStringLiteral(TELVARO_TRACE_BIN);
    const struct {
        const char* what;
        QString program;
        QStringList arguments;
    } cases[] = {
        {"dash", {}, {QStringLiteral("-")}},
        {"/dev/stdin", {}, {QStringLiteral("/dev/stdin")}},
        {"process substitution", QStringLiteral("bash"),
         {QStringLiteral("-c"), QStringLiteral("\"$0\" <(cat)"), tool}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunToolOnPipe(c.arguments, trace, c.program);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(WithoutTimes(run.out.split(u'\n', Qt::SkipEmptyParts)), kSessionLines);
    }

    // An empty pipe must fail with exit code 1 and name standard input in the message.
    const ToolRun empty = RunToolOnPipe({QStringLiteral("-")}, {});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("standard input: line 0: the file is empty")))
        << empty.err.toStdString();
}

TEST(TelvaroTraceTool, HostileTracesCostMemoryAndTimeInProportionToTheirSize)
{
    // Deep nesting: every signal inside 20,000 scopes.
    QByteArray nested = "$timescale 1ns $end\n";
    // 20,000 scopes are opened and never closed, and 20,000 extra signals follow the four named
    // wires.
    for (int i = 0; i < 20000; ++i) nested += "$scope module m" + QByteArray::number(i) + " $end\n";
    nested += "$var wire 1 ! enable $end\n$var wire 1 \" clock $end\n$var wire 1 # data $end\n"
              "$var wire 1 $ band $end\n";
    for (int i = 0; i < 20000; ++i)
        nested += "$var wire 1 s" + QByteArray::number(i) + " w" + QByteArray::number(i) + " $end\n";
    // The only change after time 0 is band going to 1, which the report shows as "single write 8".
    nested += "$enddefinitions $end\n#0 0! 0\" 0# 0$\n#1 1$\n";

    // One id declared 50,000 times, changing 50,000 times.
    QByteArray aliased = "$timescale 1ns $end\n$var wire 1 ! enable $end\n$var wire 1 \" clock $end\n"
                         "$var wire 1 # data $end\n$var wire 1 $ band $end\n";
    // 50,000 declarations share id *, and none of them is enable, clock, data or band.
    for (int i = 0; i < 50000; ++i) aliased += "$var wire 1 * alias" + QByteArray::number(i) + " $end\n";
    aliased += "$enddefinitions $end\n#0 0! 0\" 0# 0$\n";
    // Odd times set * to 1 and even times set it to 0.
    for (int t = 1; t <= 50000; ++t) aliased += '#' + QByteArray::number(t) + (t % 2 ? " 1*\n" : " 0*\n");
    aliased += "#50001 1$\n";

    for (const QByteArray& input : {nested, aliased}) {
        const ToolRun run = RunToolOnPipe({QStringLiteral("-")}, input);
        // Output is cut to 300 characters so a failure message stays short.
        EXPECT_EQ(run.exitCode, 0) << run.err.left(300).toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("single write 8 at"))) << run.out.left(300).toStdString();
    }
}

} // namespace
} // namespace radio
