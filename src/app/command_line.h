#pragma once
// What the command line asks for, read before any window exists: the options
// that need no window (help, version, the batch commands) are told apart
// here, so they never need a display.

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// Exit status for a command line that cannot be understood.
inline constexpr int kUsageError = 2;

enum class BatchKind { ExportChannels, ExportLibrary, ImportLibrary, ExportActivity };

struct BatchRequest {
    BatchKind kind;
    QString file;   // "-": standard output (exports) or standard input (imports)
    bool operator==(const BatchRequest&) const = default;
};

struct CommandLine {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, RunBatch, Refuse };
    Action action = Action::OpenWindow;
    QString configFile;          // absolute; empty: the default store
    QList<BatchRequest> batch;   // in the order given
    QString error;               // why the line was refused
};

// `arguments` as in main(): the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// The text of --help and of --version.
QString HelpText(const QString& programName);
QString VersionText();

// The files of one run. Without --config: the default store, the station log
// in the working directory and the activity record under the user's data
// folder. With --config FILE everything follows FILE: the log and recordings
// go into FILE's folder and the activity record is FILE's name with
// ".activity.csv" in place of its suffix, so two radios kept in two folders
// (or two stores in one) never share a record.
struct RunPaths {
    QString store;
    QString lockFile;       // the store's name with ".running" added (QSettings owns ".lock")
    QString logDirectory;   // empty: the working directory
    QString activityFile;
};
RunPaths PathsFor(const CommandLine& commandLine);

} // namespace app
