#include "command_line.h"

#include "store/instance_lock.h"
#include "store/settings_store.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <array>

#ifndef TELVARO_VERSION
#error "TELVARO_VERSION comes from the top CMakeLists.txt"
#endif

namespace app {
namespace {

struct BatchOption {
    BatchKind kind;
    const char* name;
    const char* description;
};

constexpr std::array kBatchOptions{
    BatchOption{BatchKind::ExportChannels, "export-channels",
                "Write the ten memory channels to FILE as CHIRP CSV and exit."},
    BatchOption{BatchKind::ExportLibrary, "export-library",
                "Write the channel library to FILE as CHIRP CSV and exit."},
    BatchOption{BatchKind::ImportLibrary, "import-library",
                "Read the channel library from FILE (CHIRP CSV) and exit."},
    BatchOption{BatchKind::ExportActivity, "export-activity",
                "Write the table of band activity to FILE as CSV and exit."},
};

// Built afresh for each use: QCommandLineParser keeps the last parse.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption config{QStringLiteral("config"),
                              QStringLiteral("Use the settings store FILE instead of the default one."),
                              QStringLiteral("FILE")};

    Parser()
    {
        // "-platform" is one unknown option, not eight unknown letters.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(
            QStringLiteral("Control program for a home-built VHF receiver and transmitter.\n"
                           "Without options it opens the main window. The batch options run\n"
                           "without a window or display, one after another in the order given;\n"
                           "a FILE of \"-\" is standard output (exports) or standard input (import)."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(config);
        for (const BatchOption& b : kBatchOptions)
            parser.addOption({QString::fromLatin1(b.name), QString::fromLatin1(b.description),
                              QStringLiteral("FILE")});
    }
};

// A value that looks like an option is almost always a forgotten file name
// ("--export-channels --config a.ini"); "./-name" reaches such a file.
bool LooksLikeOption(const QString& value)
{
    return value.startsWith(u'-') && value != QLatin1String("-");
}

CommandLine Refused(const QString& why)
{
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.error = why;
    return result;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    Parser p;
    if (!p.parser.parse(arguments)) return Refused(p.parser.errorText());
    if (p.parser.isSet(p.help)) {
        CommandLine result;
        result.action = CommandLine::Action::ShowHelp;
        return result;
    }
    if (p.parser.isSet(p.version)) {
        CommandLine result;
        result.action = CommandLine::Action::ShowVersion;
        return result;
    }
    CommandLine result;
    const QStringList configs = p.parser.values(p.config);
    if (configs.size() > 1) return Refused(QStringLiteral("--config may be given only once."));
    if (!configs.isEmpty()) {
        if (configs.constFirst().isEmpty() || LooksLikeOption(configs.constFirst()))
            return Refused(QStringLiteral("--config needs a file name."));
        result.configFile = QFileInfo(configs.constFirst()).absoluteFilePath();
    }

    // Batch options in the order they stand on the line; the same option may
    // come more than once.
    QHash<QString, int> taken;
    for (const QString& name : p.parser.optionNames()) {
        for (const BatchOption& b : kBatchOptions) {
            if (name != QLatin1String(b.name)) continue;
            const QStringList values = p.parser.values(name);
            const QString file = values.value(taken[name]++);
            if (file.isEmpty() || LooksLikeOption(file))
                return Refused(QStringLiteral("--%1 needs a file name (\"-\" for standard %2).")
                                   .arg(name, b.kind == BatchKind::ImportLibrary ? QStringLiteral("input")
                                                                                 : QStringLiteral("output")));
            result.batch.append({b.kind, file});
        }
    }
    // After the options: a file name mistaken for an option leaves a stray
    // argument behind, and the option's own message says more.
    if (!p.parser.positionalArguments().isEmpty())
        return Refused(QStringLiteral("Unexpected argument '%1'.").arg(p.parser.positionalArguments().constFirst()));
    if (!result.batch.isEmpty()) result.action = CommandLine::Action::RunBatch;
    return result;
}

QString HelpText(const QString& programName)
{
    Parser p;
    QString text = p.parser.helpText();
    // Qt names the program by the path it was started with; show the plain name.
    const qsizetype usageEnd = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(QStringLiteral("Usage: ")) && usageEnd > 0)
        text.replace(7, usageEnd - 7, programName);
    return text;
}

QString VersionText()
{
    return QStringLiteral("telvaro " TELVARO_VERSION "\n");
}

RunPaths PathsFor(const CommandLine& commandLine)
{
    RunPaths paths;
    if (commandLine.configFile.isEmpty()) {
        paths.store = radio::SettingsStore::DefaultPath();
        QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
        paths.activityFile = data + QStringLiteral("/Telvaro/activity.csv");
    } else {
        const QFileInfo store(commandLine.configFile);
        paths.store = store.absoluteFilePath();
        paths.logDirectory = store.absolutePath();
        paths.activityFile = store.absolutePath() + u'/' + store.completeBaseName() + QStringLiteral(".activity.csv");
    }
    paths.lockFile = paths.store + radio::kInstanceLockSuffix;
    return paths;
}

} // namespace app
