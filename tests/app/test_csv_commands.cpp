// The CSV commands of the command line: what they print, write and return,
// and that they run without a display.

#include "app/csv_commands.h"
#include "formats/chirp_csv.h"
#include "store/instance_lock.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "support/temp_store.h"

#include <QBuffer>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace radio;
using telvaro_test::ReadFile;
using telvaro_test::TempStoreDir;
using telvaro_test::WriteFile;

namespace {

// Builds the path of a named CHIRP CSV sample inside the fixtures folder, whose path the build
// passes in as TELVARO_CHIRP_FIXTURES.
QString Fixture(const char* name) { return QStringLiteral(TELVARO_CHIRP_FIXTURES "/") + QString::fromUtf8(name); }

// Holds everything a command prints: out and err write into the two strings, so a test can read
// them afterwards. in is an empty buffer given to the commands as standard input.
struct Streams {
    QString outText, errText;
    QTextStream out{&outText};
    QTextStream err{&errText};
    QBuffer in;
};

// A store as after the first start, with two library entries and a gap.
void Initialise(SettingsStore& store)
{
    // The new flag, the two boundaries and the hundred library keys make the store look set up
    // after a first start. Import refuses a store without them, as the "store never set up" case
    // shows.
    store.WriteSetting(kFlags, kNew, "1");
    store.WriteSetting(kSettings, kBottomBoundary, "47000");
    store.WriteSetting(kSettings, kTopBoundary, "220000");
    // Every library key from 1 to 100 exists but is empty at first, so only keys 1 and 3 are taken
    // below. The free keys are 2 and 4 onward.
    for (int k = 1; k <= 100; ++k) store.WriteSetting(kLibrary, ChannelKey(k), "");
    store.WriteSetting(kLibrary, ChannelKey(1), "144800 - 144800 - APRS");
    store.WriteSetting(kLibrary, ChannelKey(3), "145000 - 145000 - home");
    // Channel 2 is the only channel in the store, so export-channels writes exactly this one row,
    // with kHz turned into Hz (145500 becomes 145500000).
    store.WriteSetting(kChannelsRx, ChannelKey(2), "145500");
    store.WriteSetting(kChannelsTx, ChannelKey(2), "144900");
    store.WriteSetting(kChannelsComment, ChannelKey(2), "R1");
}

} // namespace

TEST(CsvCommands, ImportFillsFreeKeysOnlyAndPrintsTheReport)
{
    TempStoreDir dir;
    SettingsStore store(dir.StorePath());
    Initialise(store);
    Streams s;
    // Import reads the fixture file, not s.in. Its report goes to out, and err must stay empty.
    EXPECT_EQ(app::ImportLibraryCommand(store, Fixture("chirp-debian-mixed.csv"), s.in, s.out, s.err), app::kExitOk);
    // Row 13 of the file carries number 12 and is skipped because its entry is already in the
    // library. The closing line counts six skipped rows in all.
    EXPECT_TRUE(s.outText.contains("Строка 13 (№ 12): пропущена: уже в библиотеке")) << s.outText.toStdString();
    EXPECT_TRUE(s.outText.endsWith("пропущено: 6.\n"));
    EXPECT_TRUE(s.errText.isEmpty()) << s.errText.toStdString();

    // Keys 1 and 3 keep their entries, and the new entries fill keys 2 and 4 to 8 in file order,
    // stepping around the taken keys. Past the eighth entry expected.value returns an empty
    // string, so keys 9 to 100 must stay empty. Each entry reads "rx - tx - name", and a row
    // without tx leaves that field empty.
    const QStringList expected{"144800 - 144800 - APRS",   "145600 - 145000 - DB0ABC", "145000 - 145000 - home",
                               "145500 - 145500 - S20",    "162550 -  - WX1",
                               "145725 - 145125 - Repeater Berlin-Alexanderplatz Fer",
                               "50100 - 144100 - X-BAND",  "145650 - 145050 - DCS RPT"};
    for (int k = 1; k <= 100; ++k)
        EXPECT_EQ(store.ReadSetting(kLibrary, ChannelKey(k)), expected.value(k - 1)) << k;

    // The same file again: everything is in the library already.
    Streams again;
    // The same file a second time: each row now matches a library entry, so the report announces
    // zero additions.
    EXPECT_EQ(app::ImportLibraryCommand(store, Fixture("chirp-debian-mixed.csv"), again.in, again.out, again.err),
              app::kExitOk);
    EXPECT_TRUE(again.outText.contains("будет добавлено: 0"));
}

TEST(CsvCommands, ImportRefusesWhatItCannotUseAndLeavesTheStoreAlone)
{
    TempStoreDir dir;
    // The ü is written as a single Latin-1 byte, which is not valid UTF-8, so import must reject
    // the file for its encoding even though its CSV shape is fine.
    const QString notCsv = dir.Path("latin1.csv");
    WriteFile(notCsv, "Location,Name,Frequency\r\n1,M\xfcnchen,145.5\r\n");
    struct Case {
        const char* name;
        QString file;
        bool initialised;
        const char* message;
    };
    // Each case fails for its own reason: the file cannot be opened, its text is not UTF-8, or the
    // store lacks the first-start settings (initialised is false).
    const std::vector<Case> cases{
        {"missing file", dir.Path("none.csv"), true, "Не удалось открыть файл"},
        {"not UTF-8", notCsv, true, "UTF-8"},
        {"store never set up", Fixture("chirp-debian-sample.csv"), false, "запустите программу один раз"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh store, so one case's writes cannot mask another's.
        TempStoreDir storeDir;
        SettingsStore store(storeDir.StorePath());
        if (c.initialised) Initialise(store);
        // A setting is written in every case, including the one that skips Initialise, so each
        // store holds content before the snapshot is taken.
        store.WriteSetting(kFlags, kBack, "47000");
        // The store file's bytes before the command. A failing import must leave them exactly
        // equal.
        const QByteArray before = ReadFile(storeDir.StorePath());
        Streams s;
        EXPECT_EQ(app::ImportLibraryCommand(store, c.file, s.in, s.out, s.err), app::kExitFailed) << c.name;
        // Messages are matched case-insensitively and only by a part, so the words around them may
        // change.
        EXPECT_TRUE(s.errText.contains(QString::fromUtf8(c.message), Qt::CaseInsensitive))
            << c.name << ": " << s.errText.toStdString();
        EXPECT_EQ(ReadFile(storeDir.StorePath()), before) << c.name;
    }
}

TEST(CsvCommands, ExportWritesTheFileAndNeverTouchesTheStore)
{
    TempStoreDir dir;
    {
        // The store is built inside a scope, so it is destroyed and its file written before the
        // bytes are read for comparison.
        SettingsStore store(dir.StorePath());
        Initialise(store);
    }
    const QByteArray before = ReadFile(dir.StorePath());
    // A const store lets the exports only read it, and the byte comparison at the end shows
    // nothing was written back.
    const SettingsStore store(dir.StorePath());
    Streams s;
    EXPECT_EQ(app::ExportChannelsCommand(store, dir.Path("ch.csv"), s.out, s.err), app::kExitOk);
    // The channel file must equal what WriteChirpCsv produces for channel 2 alone: frequencies in
    // Hz and the comment as the name.
    EXPECT_EQ(ReadFile(dir.Path("ch.csv")), WriteChirpCsv({{2, 145500000, 144900000, "R1"}}));
    // "-" sends the CSV to out. The test checks endsWith because out may already hold what the
    // channel export printed.
    EXPECT_EQ(app::ExportLibraryCommand(store, "-", s.out, s.err), app::kExitOk);
    EXPECT_TRUE(s.outText.endsWith(QString::fromUtf8(WriteChirpCsv(
        {{1, 144800000, 144800000, "APRS"}, {3, 145000000, 145000000, "home"}}))));
    // A target inside a folder that does not exist must fail, and the error must name the file.
    EXPECT_EQ(app::ExportLibraryCommand(store, dir.Path("no/folder/x.csv"), s.out, s.err), app::kExitFailed);
    EXPECT_TRUE(s.errText.contains("x.csv"));
    EXPECT_EQ(ReadFile(dir.StorePath()), before);

    // No store at all (a mistyped --config): said, nothing written, and still no store file.
    TempStoreDir empty;
    // The store path is in an empty folder, so no store file exists. The exports must say so
    // rather than write an empty CSV or create the store.
    const SettingsStore none(empty.StorePath());
    // Both standard output and a file target are tried, with both exports each time.
    for (const QString& target : {QStringLiteral("-"), empty.Path("ch.csv")}) {
        Streams e;
        EXPECT_EQ(app::ExportChannelsCommand(none, target, e.out, e.err), app::kExitFailed);
        EXPECT_EQ(app::ExportLibraryCommand(none, target, e.out, e.err), app::kExitFailed);
        EXPECT_TRUE(e.outText.isEmpty()) << e.outText.toStdString();
        EXPECT_TRUE(e.errText.contains("Нет файла настроек")) << e.errText.toStdString();
    }
    // Neither the CSV nor the store file may exist afterwards.
    EXPECT_FALSE(QFile::exists(empty.Path("ch.csv")));
    EXPECT_FALSE(QFile::exists(empty.StorePath()));
}

// The program itself, without any display.
TEST(CsvCommands, TheProgramRunsThemWithoutADisplay)
{
    TempStoreDir dir;
    {
        // The store sits at Telvaro/Telvaro.ini under the folder that XDG_CONFIG_HOME points to
        // below, so the program finds it without --config.
        SettingsStore store(dir.Path("Telvaro/Telvaro.ini"));
        Initialise(store);
    }
    // With every display variable removed, the CSV options passing here shows they need no
    // display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("XDG_CONFIG_HOME", dir.Root());
    // Starts the built program with args and writes input to its standard input. Closing the
    // channel lets a read of "-" see end of file. Returns the exit code, stdout and stderr.
    auto run = [&](const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TELVARO_BIN), args);
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        return std::make_tuple(p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError());
    };

    // Import from standard input: the fixture is piped in, and the report must announce five
    // entries.
    const auto [importCode, report, importErr] = run({"--import-library", "-"}, ReadFile(Fixture("chirp-current-sample.csv")));
    EXPECT_EQ(importCode, 0) << importErr.constData();
    EXPECT_TRUE(QString::fromUtf8(report).contains("будет добавлено: 5")) << report.constData();

    // The export after that import must start with the CHIRP header and contain row 7. Its name is
    // quoted because of the comma inside, and each inner quote is doubled.
    const auto [exportCode, csv, exportErr] = run({"--export-library", "-"});
    EXPECT_EQ(exportCode, 0) << exportErr.constData();
    EXPECT_TRUE(csv.startsWith("Location,Name,Frequency,"));
    EXPECT_TRUE(csv.contains("\r\n7,\"Zürich, \"\"Nord\"\"\",145.525000,,0.000000,")) << csv.constData();

    // Expected exit codes: 1 when the file to import cannot be opened, 2 when an option lacks its
    // argument or has an extra one.
    EXPECT_EQ(std::get<0>(run({"--import-library", dir.Path("none.csv")})), 1);
    EXPECT_EQ(std::get<0>(run({"--export-channels"})), 2);
    EXPECT_EQ(std::get<0>(run({"--export-channels", "-", "extra"})), 2);
}

// An import writes the store: not while a window holds it, by whatever name
// the import reaches it; a lock that cannot be made is said.
TEST(CsvCommands, ImportTakesTheWindowsLockByAnyName)
{
    TempStoreDir dir;
    // The store lives under real/, and the program reaches it only through the symlink made below.
    const QString real = dir.Path("real/Telvaro.ini");
    {
        SettingsStore store(real);
        Initialise(store);
    }
    ASSERT_TRUE(QFile::link(real, dir.Path("link.ini")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("XDG_CONFIG_HOME", dir.Root());
    auto run = [&](const QString& config) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TELVARO_BIN), {"--config", config, "--import-library", Fixture("chirp-current-sample.csv")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    const QByteArray before = ReadFile(real);
    {
        // Holding InstanceLock on the real path acts as a running window. The import, given only
        // the link, must still find this lock and refuse with exit 1, leaving the store unchanged.
        InstanceLock window(real);
        ASSERT_TRUE(window.Acquire());
        const auto [code, err] = run(dir.Path("link.ini"));
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(err.contains("уже запущена")) << err.toStdString();
        EXPECT_EQ(ReadFile(real), before);
    }
    // The lock's name taken by a folder: the import runs, and says it is unguarded.
    ASSERT_TRUE(QFile::remove(real + ".running"));
    ASSERT_TRUE(QDir().mkpath(real + ".running"));
    const auto [code, err] = run(dir.Path("link.ini"));
    // With no lock possible the import still runs: exit 0, a warning on stderr, and the store
    // changed.
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Не удалось создать файл блокировки")) << err.toStdString();
    EXPECT_NE(ReadFile(real), before);
}

// Every export says when its output could not take it, and exits 1: standard
// output on a full device or closed, a device given as the file. A pipe or
// a device is written directly: a FIFO stays a FIFO.
TEST(CsvCommands, ExportsSayWhenTheirOutputFails)
{
    TempStoreDir dir;
    const QString storePath = dir.Path("Telvaro/Telvaro.ini");
    {
        SettingsStore store(storePath);
        Initialise(store);
    }
    // An activity file with one record, so the activity export has a row to write.
    ASSERT_TRUE(WriteFile(dir.Path("Telvaro/Telvaro.activity.csv"),
                          "R,145500,2026-12-13T05:00:00.000Z,2026-12-13T05:00:04.000Z\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("XDG_CONFIG_HOME", dir.Root());
    // The C library's text for "no space left", in the current locale. Failures on the full device
    // must contain it.
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    // A full device of our own: root may write in /dev, and an export that
    // replaced the file there would take /dev/full away from everyone.
    QString fullDevice = QStringLiteral("/dev/full");
    if (telvaro_test::RunningAsRoot()) {
        fullDevice = dir.Path("full");
        if (::mknod(QFile::encodeName(fullDevice).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            GTEST_SKIP() << "no device node can be made here";
    }
    // Each export option meets the same three failing outputs and then the FIFO.
    for (const char* option : {"--export-channels", "--export-library", "--export-activity"}) {
        SCOPED_TRACE(option);
        const QStringList args{"--config", storePath, QString::fromLatin1(option)};
        struct Case {
            const char* name;
            QString program;
            QStringList arguments;
            QString stdoutFile;
            QString errPart;
        };
        // The three cases: stdout redirected to the full device; stdout closed by the shell before
        // exec, so "-" has nowhere to write; the full device named as the target file.
        const Case cases[]{
            {"standard output full", TELVARO_BIN, args + QStringList{"-"}, fullDevice, noSpace},
            {"standard output closed", "/bin/sh",
             QStringList{"-c", "exec \"$0\" \"$@\" >&-", TELVARO_BIN} + args + QStringList{"-"}, {},
             "стандартный вывод"},
            {"a full device as the file", TELVARO_BIN, args + QStringList{fullDevice}, {}, noSpace},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QProcess p;
            p.setProcessEnvironment(env);
            if (!c.stdoutFile.isEmpty()) p.setStandardOutputFile(c.stdoutFile);
            p.start(c.program, c.arguments);
            ASSERT_TRUE(p.waitForFinished(30000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
            EXPECT_TRUE(err.contains(c.errPart)) << err.toStdString();
            // A permission-denied message would mean the device was not written directly, as the
            // comment above the test requires.
            EXPECT_FALSE(err.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << err.toStdString();
        }

        // A FIFO: what is written comes out of it, and it stays a FIFO.
        const QString fifo = dir.Path("export.fifo");
        QFile::remove(fifo);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Opening the read end without blocking returns at once. Keeping it open means a reader
        // exists, so the program's open for writing does not wait.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(TELVARO_BIN, args + QStringList{fifo});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        // A single read of up to 65536 bytes. The small export must arrive in that one read.
        QByteArray received(65536, '\0');
        const ssize_t n = ::read(reader, received.data(), received.size());
        ::close(reader);
        ASSERT_GT(n, 0);
        received.truncate(n);
        // Channel and library exports begin with the CHIRP header, the activity export with its
        // own header.
        EXPECT_TRUE(received.startsWith("Location,") || received.startsWith("frequency_khz,")) << received.constData();
        struct stat st {};
        // lstat rather than stat, so a FIFO replaced by a link or a regular file would be noticed.
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        // The full device must also still be a character device after the exports wrote to it.
        ASSERT_EQ(::lstat(QFile::encodeName(fullDevice).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}
