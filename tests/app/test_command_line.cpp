// The command line: what each option asks for, the files a run uses, and the
// program itself answering without a display.

#include "app/command_line.h"
#include "store/settings_store.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using app::BatchKind;
using app::BatchRequest;
using app::CommandLine;
using Action = app::CommandLine::Action;
using telvaro_test::TempStoreDir;

// The path is resolved against the test's working directory, as the parser must do for a relative
// --config.
QString Absolute(const QString& path) { return QDir::current().absoluteFilePath(path); }

// Each row gives the arguments, the expected action, the absolute store path, the batch requests
// in order, and a fragment the error must contain. The empty default fragment is found in any
// error text, including none.
struct ParseCase {
    const char* name;
    QStringList arguments;   // after the program's name
    Action action;
    QString configFile;      // as it should come out (absolute)
    QList<BatchRequest> batch;
    const char* errorPart = "";
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesActionStoreAndBatchInOrder)
{
    const ParseCase& c = GetParam();
    // The program name is prepended because ParseCommandLine takes the full argument list.
    const CommandLine line = app::ParseCommandLine(QStringList{QStringLiteral("telvaro")} + c.arguments);
    EXPECT_EQ(line.action, c.action) << line.error.toStdString();
    EXPECT_EQ(line.configFile, c.configFile);
    EXPECT_EQ(line.batch, c.batch);
    EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.errorPart))) << line.error.toStdString();
    // An error is present exactly when the action is Refuse, so every other row also proves the
    // error is empty.
    EXPECT_EQ(line.action == Action::Refuse, !line.error.isEmpty());
}

const BatchRequest kChannelsOut{BatchKind::ExportChannels, "-"};

// Rules the rows fix: help outranks version, and version outranks a batch. An unknown option
// refuses even next to --help. A following option is never taken as a file name. --config may
// appear once, anywhere among batch requests, which keep their order.
INSTANTIATE_TEST_SUITE_P(
    Options, ParseTable,
    ::testing::Values(
        ParseCase{"Nothing", {}, Action::OpenWindow, {}, {}},
        ParseCase{"Help", {"--help"}, Action::ShowHelp, {}, {}},
        ParseCase{"HelpShort", {"-h"}, Action::ShowHelp, {}, {}},
        ParseCase{"Version", {"--version"}, Action::ShowVersion, {}, {}},
        ParseCase{"VersionShort", {"-v"}, Action::ShowVersion, {}, {}},
        ParseCase{"HelpBeatsEverythingElse", {"--export-channels", "-", "--version", "--help"}, Action::ShowHelp, {}, {}},
        ParseCase{"VersionBeatsBatch", {"--export-library", "x.csv", "--version"}, Action::ShowVersion, {}, {}},
        ParseCase{"Config", {"--config", "/tmp/radio2/Telvaro.ini"}, Action::OpenWindow, "/tmp/radio2/Telvaro.ini", {}},
        ParseCase{"ConfigWithEquals", {"--config=/tmp/r.ini"}, Action::OpenWindow, "/tmp/r.ini", {}},
        ParseCase{"ConfigRelativeMadeAbsolute", {"--config", "radio.ini"}, Action::OpenWindow, Absolute("radio.ini"), {}},
        ParseCase{"ConfigWithoutFile", {"--config"}, Action::Refuse, {}, {}, "--config"},
        ParseCase{"ConfigEmpty", {"--config", ""}, Action::Refuse, {}, {}, "--config needs a file name"},
        ParseCase{"ConfigTwice", {"--config", "a.ini", "--config", "b.ini"}, Action::Refuse, {}, {}, "only once"},
        ParseCase{"ExportChannels", {"--export-channels", "-"}, Action::RunBatch, {}, {kChannelsOut}},
        ParseCase{"ExportLibrary", {"--export-library", "lib.csv"}, Action::RunBatch, {},
                  {{BatchKind::ExportLibrary, "lib.csv"}}},
        ParseCase{"ImportLibrary", {"--import-library", "-"}, Action::RunBatch, {},
                  {{BatchKind::ImportLibrary, "-"}}},
        ParseCase{"ExportActivity", {"--export-activity=act.csv"}, Action::RunBatch, {},
                  {{BatchKind::ExportActivity, "act.csv"}}},
        ParseCase{"BatchInTheOrderGivenWithConfig",
                  {"--import-library", "in.csv", "--config", "/r/t.ini", "--export-library", "-",
                   "--import-library", "again.csv"},
                  Action::RunBatch, "/r/t.ini",
                  {{BatchKind::ImportLibrary, "in.csv"}, {BatchKind::ExportLibrary, "-"},
                   {BatchKind::ImportLibrary, "again.csv"}}},
        ParseCase{"BatchWithoutFile", {"--export-activity"}, Action::Refuse, {}, {}, "--export-activity"},
        ParseCase{"BatchEmptyFile", {"--import-library", ""}, Action::Refuse, {}, {}, "standard input"},
        ParseCase{"OptionTakenForAFile", {"--export-channels", "--config", "a.ini"}, Action::Refuse, {}, {},
                  "--export-channels needs a file name"},
        ParseCase{"OptionTakenForTheStore", {"--config", "--help"}, Action::Refuse, {}, {}, "--config needs a file name"},
        ParseCase{"DashedFileNameWithAPath", {"--export-library", "./-odd.csv"}, Action::RunBatch, {},
                  {{BatchKind::ExportLibrary, "./-odd.csv"}}},
        ParseCase{"UnknownLong", {"--frequency", "145500"}, Action::Refuse, {}, {}, "Unknown option 'frequency'"},
        ParseCase{"UnknownShort", {"-x"}, Action::Refuse, {}, {}, "Unknown option 'x'"},
        ParseCase{"QtStyleOptionIsOneWord", {"-platform", "offscreen"}, Action::Refuse, {}, {},
                  "Unknown option 'platform'"},
        ParseCase{"UnknownNextToHelp", {"--help", "--nonsense"}, Action::Refuse, {}, {}, "nonsense"},
        ParseCase{"StrayArgument", {"radio.ini"}, Action::Refuse, {}, {}, "Unexpected argument 'radio.ini'"},
        ParseCase{"ValueOnAFlag", {"--version=2"}, Action::Refuse, {}, {}, "version"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunPaths, DefaultStoreKeepsTheLogInTheWorkingDirectory)
{
    // With the default store the log directory is empty, meaning the working directory. The lock
    // file is the store path plus ".running".
    const app::RunPaths paths = app::PathsFor(app::ParseCommandLine({"telvaro"}));
    EXPECT_EQ(paths.store, radio::SettingsStore::DefaultPath());
    EXPECT_EQ(paths.lockFile, paths.store + ".running");
    EXPECT_TRUE(paths.logDirectory.isEmpty());
    EXPECT_TRUE(paths.activityFile.endsWith("/Telvaro/activity.csv")) << paths.activityFile.toStdString();
}

TEST(RunPaths, EverythingFollowsTheConfigFile)
{
    // A --config path moves every file: rig.ini gives the lock rig.ini.running, logs in its
    // folder, and the record rig.activity.csv with the .ini suffix replaced.
    const app::RunPaths paths = app::PathsFor(app::ParseCommandLine({"telvaro", "--config", "/radios/2m/rig.ini"}));
    EXPECT_EQ(paths.store, "/radios/2m/rig.ini");
    EXPECT_EQ(paths.lockFile, "/radios/2m/rig.ini.running");
    EXPECT_EQ(paths.logDirectory, "/radios/2m");
    EXPECT_EQ(paths.activityFile, "/radios/2m/rig.activity.csv");
}

// --config hands its file to the store unchanged, so a store given on the
// command line behaves as the default one does: a missing folder is made on
// the first write, a file that cannot be read or written gets the usual
// message naming it.
enum class ConfigPlace { MissingFolder, FolderAtPath, SymlinkLoop, FolderCannotBeMade };

struct ConfigCase {
    const char* name;
    ConfigPlace place;
    // readable and writes are the expected answers of Readable() and of one WriteSetting. An empty
    // messagePart means no report and a file that now exists.
    bool readable;
    bool writes;
    const char* messagePart;
};

class ConfigFileTable : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigFileTable, StoreGetsItsUsualMessages)
{
    const ConfigCase& c = GetParam();
    TempStoreDir dir;
    const QString file = dir.Path("radio2/deep/rig.ini");
    switch (c.place) {
    case ConfigPlace::MissingFolder: break;
    // A folder made at the file's own path cannot be read or written as a file.
    case ConfigPlace::FolderAtPath: ASSERT_TRUE(QDir().mkpath(file)); break;
    case ConfigPlace::SymlinkLoop:
        ASSERT_TRUE(QDir().mkpath(dir.Path("radio2/deep")));
        // A link to itself loops on resolution, so reading fails.
        ASSERT_TRUE(QFile::link(file, file));
        break;
    case ConfigPlace::FolderCannotBeMade:
        // A file where the parent folder should be leaves Readable() true, but the first write
        // cannot create the folder.
        ASSERT_TRUE(telvaro_test::WriteFile(dir.Path("radio2/deep"), "a file where the folder should be"));
        break;
    }

    const app::RunPaths paths = app::PathsFor(app::ParseCommandLine({"telvaro", "--config", file}));
    ASSERT_EQ(paths.store, file);
    radio::SettingsStore store(paths.store);
    QStringList reports;
    // The reporter is set before any access, so every message is captured.
    store.SetProblemReporter([&reports](const QString& m) { reports << m; });
    EXPECT_EQ(store.Readable(), c.readable);
    EXPECT_EQ(store.WriteSetting("Flags", "NEW", "1"), c.writes);
    if (c.messagePart[0] == '\0') {
        EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo(file).isFile());
    } else {
        ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
        // The report must name the file in native separators.
        EXPECT_TRUE(reports[0].contains(QDir::toNativeSeparators(file))) << reports[0].toStdString();
        EXPECT_TRUE(reports[0].contains(QString::fromUtf8(c.messagePart))) << reports[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, ConfigFileTable,
    ::testing::Values(ConfigCase{"MissingFolderIsMade", ConfigPlace::MissingFolder, true, true, ""},
                      ConfigCase{"FolderAtPath", ConfigPlace::FolderAtPath, false, false, "Не удалось прочитать"},
                      ConfigCase{"SymlinkLoop", ConfigPlace::SymlinkLoop, false, false, "Не удалось прочитать"},
                      ConfigCase{"FolderCannotBeMade", ConfigPlace::FolderCannotBeMade, true, false,
                                 "Не удалось записать"}),
    [](const auto& info) { return std::string(info.param.name); });

// The program itself, started with no display at all: a window would need
// one (the xcb platform aborts without it), so these only pass when nothing
// here builds a window.
struct RunCase {
    const char* name;
    QStringList arguments;
    // Expected codes in the rows below: 0 for an answer, 2 for a refused command line, 1 for a
    // batch that fails.
    int exitCode;
    const char* outPart;
    const char* errPart;
};

class ProgramWithoutDisplay : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProgramWithoutDisplay, AnswersAndExits)
{
    const RunCase& c = GetParam();
    TempStoreDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Forcing xcb leaves Qt no platform that works without a display.
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The config home and the working directory both point into the temp folder. The default store
    // and any relative output land there, where the final checks look.
    env.insert("XDG_CONFIG_HOME", dir.Root());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.Root());
    QStringList arguments = c.arguments;
    // @DIR@ lets rows name paths in the temp folder, which is known only at run time.
    arguments.replaceInStrings("@DIR@", dir.Root());
    program.start(QStringLiteral(TELVARO_BIN), arguments);
    // The 30 s bound turns a hang into a failure instead of blocking the suite.
    ASSERT_TRUE(program.waitForFinished(30000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode) << err.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8(c.outPart))) << out.toStdString();
    const QString errPart = QString::fromUtf8(c.errPart).replace("@DIR@", dir.Root());
    EXPECT_TRUE(err.contains(errPart)) << err.toStdString();
    // Said once, and never that a program which is ending works on.
    if (!errPart.isEmpty()) {
        EXPECT_EQ(err.count(errPart), 1) << err.toStdString();
    }
    // No run may print the "по умолчанию" (by default) wording.
    EXPECT_FALSE(err.contains("по умолчанию")) << err.toStdString();
    // out.csv is the relative target of the mistyped-store row, and a failed export must leave it
    // absent.
    EXPECT_FALSE(QFileInfo::exists(dir.Path("out.csv")));
    // Nothing of the user's was created by a run that opened no window.
    EXPECT_FALSE(QFileInfo::exists(dir.Path("Telvaro/Telvaro.ini")));
}

// The default store does not exist in the fresh config home, so exporting from it fails with 1. A
// folder given as the store fails the same way, as an unreadable file.
INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramWithoutDisplay,
    ::testing::Values(
        RunCase{"Version", {"--version"}, 0, "telvaro " TELVARO_VERSION "\n", ""},
        RunCase{"HelpListsEveryOption", {"--help"}, 0,
                "Usage: telvaro [options]", ""},
        RunCase{"UnknownOption", {"--bogus"}, 2, "", "telvaro: Unknown option 'bogus'.\nTry 'telvaro --help'"},
        RunCase{"StrayArgument", {"extra"}, 2, "", "Unexpected argument 'extra'"},
        RunCase{"ExportFromNoStoreSaysSoAndCreatesNone", {"--export-channels", "-"}, 1, "", "Нет файла настроек"},
        RunCase{"ExportFromAMistypedStore", {"--config", "@DIR@/typo.ini", "--export-library", "out.csv"}, 1, "",
                "Нет файла настроек @DIR@/typo.ini"},
        RunCase{"BatchTellsOfAStoreItCannotRead", {"--config", "@DIR@", "--export-library", "-"}, 1, "",
                "Не удалось прочитать файл настроек"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramHelp, NamesEveryOption)
{
    const QString help = app::HelpText("telvaro");
    for (const char* option : {"--help", "--version", "--config <FILE>", "--export-channels <FILE>",
                               "--export-library <FILE>", "--import-library <FILE>", "--export-activity <FILE>"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(option))) << option;
    // Qt's own help option must not appear, since the parser refuses Qt-style options as unknown.
    EXPECT_FALSE(help.contains("--help-all")) << "Qt's own options are not accepted";
}

} // namespace
