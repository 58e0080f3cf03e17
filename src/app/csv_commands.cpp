#include "csv_commands.h"

#include "radio/chirp_csv.h"
#include "radio/chirp_csv_store.h"
#include "radio/settings_store.h"
#include "radio/store_names.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

namespace app {

namespace {

const QString kExportChannels = QStringLiteral("export-channels");
const QString kExportLibrary = QStringLiteral("export-library");
const QString kImportLibrary = QStringLiteral("import-library");
const QString kStdio = QStringLiteral("-");

bool StoreUsable(const radio::SettingsStore& store, QTextStream& err)
{
    if (store.Readable()) return true;
    err << store.OpeningProblem() << Qt::endl;
    return false;
}

int Export(const radio::SettingsStore& store, const QList<radio::CsvChannel>& rows, const QString& what,
           const QString& file, QTextStream& out, QTextStream& err)
{
    if (!StoreUsable(store, err)) return kExitFailed;
    const QByteArray csv = radio::WriteChirpCsv(rows);
    if (file == kStdio) {
        out << QString::fromUtf8(csv);
        out.flush();
        return kExitOk;
    }
    // Written beside the target and renamed: a failed export leaves an
    // older file of the same name as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size() || !f.commit()) {
        err << QStringLiteral("Не удалось записать файл %1: %2").arg(file, f.errorString()) << Qt::endl;
        return kExitFailed;
    }
    out << QStringLiteral("%1: %2, записано в %3").arg(what).arg(rows.size()).arg(file) << Qt::endl;
    return kExitOk;
}

} // namespace

int ExportChannelsCommand(const radio::SettingsStore& store, const QString& file, QTextStream& out,
                          QTextStream& err)
{
    return Export(store, radio::ChannelsForCsv(store), QStringLiteral("Каналов"), file, out, err);
}

int ExportLibraryCommand(const radio::SettingsStore& store, const QString& file, QTextStream& out,
                         QTextStream& err)
{
    return Export(store, radio::LibraryLinesForCsv(radio::StoredLibrary(store)),
                  QStringLiteral("Записей библиотеки"), file, out, err);
}

int ImportLibraryCommand(radio::SettingsStore& store, const QString& file, QIODevice& standardInput,
                         QTextStream& out, QTextStream& err)
{
    if (!StoreUsable(store, err)) return kExitFailed;
    // The first start writes an empty library over every key: entries put in
    // before it would be lost.
    if (store.ReadSetting(radio::kFlags, radio::kNew, QStringLiteral("!!!")) == QStringLiteral("!!!")) {
        err << QStringLiteral("Настройки Telvaro ещё не созданы (%1). Запустите программу один раз, "
                              "затем повторите импорт.")
                   .arg(store.FilePath())
            << Qt::endl;
        return kExitFailed;
    }

    QByteArray data;
    if (file == kStdio) {
        data = standardInput.read(radio::kMaxCsvBytes + 1);
    } else {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            err << QStringLiteral("Не удалось открыть файл %1: %2").arg(file, f.errorString()) << Qt::endl;
            return kExitFailed;
        }
        data = f.read(radio::kMaxCsvBytes + 1);
    }

    const radio::CsvImport result =
        radio::ReadChirpCsv(data, radio::LibraryImportTarget(store, radio::StoredLibrary(store)));
    if (!result.ok) {
        err << (file == kStdio ? QString() : file + QStringLiteral(": ")) << result.error << Qt::endl;
        return kExitFailed;
    }
    out << result.Report();
    out.flush();
    int written = 0;
    if (!radio::AddToStoredLibrary(store, result.Entries(), &written)) {
        err << QStringLiteral("В библиотеку записано только %1 из %2 записей.").arg(written).arg(result.Taken())
            << Qt::endl;
        return kExitFailed;
    }
    return kExitOk;
}

void AddCsvOptions(QCommandLineParser& parser)
{
    parser.addOption({kExportChannels, QStringLiteral("Write the ten memory channels as CHIRP CSV to FILE (- = stdout)."),
                      QStringLiteral("FILE")});
    parser.addOption({kExportLibrary, QStringLiteral("Write the channel library as CHIRP CSV to FILE (- = stdout)."),
                      QStringLiteral("FILE")});
    parser.addOption({kImportLibrary,
                      QStringLiteral("Add the channels of the CHIRP CSV FILE (- = stdin) to the library's free "
                                     "entries and report every row."),
                      QStringLiteral("FILE")});
}

std::optional<int> RunCsvOptions(const QCommandLineParser& parser, radio::SettingsStore& store,
                                 QIODevice& standardInput, QTextStream& out, QTextStream& err)
{
    QStringList given;
    for (const QString& name : {kExportChannels, kExportLibrary, kImportLibrary})
        if (parser.isSet(name)) given << name;
    if (given.isEmpty()) return std::nullopt;
    if (given.size() > 1 || parser.values(given.first()).size() > 1) {
        err << QStringLiteral("Only one of --export-channels, --export-library and --import-library, once.")
            << Qt::endl;
        return kExitUsage;
    }
    const QString file = parser.value(given.first());
    if (file.isEmpty()) {
        err << QStringLiteral("--%1 needs a file name (- for standard input or output).").arg(given.first())
            << Qt::endl;
        return kExitUsage;
    }
    if (given.first() == kExportChannels) return ExportChannelsCommand(store, file, out, err);
    if (given.first() == kExportLibrary) return ExportLibraryCommand(store, file, out, err);
    return ImportLibraryCommand(store, file, standardInput, out, err);
}

std::optional<int> RunCsvCommandLine(int argc, char* argv[])
{
    bool any = false;
    for (int i = 1; i < argc && !any; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        for (const QString& name : {kExportChannels, kExportLibrary, kImportLibrary})
            if (arg == QStringLiteral("--") + name || arg.startsWith(QStringLiteral("--") + name + u'='))
                any = true;
    }
    if (!any) return std::nullopt;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Telvaro"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Telvaro: control program for a home-built VHF radio."));
    parser.addHelpOption();
    AddCsvOptions(parser);
    if (!parser.parse(QCoreApplication::arguments())) {
        err << parser.errorText() << Qt::endl << parser.helpText();
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return kExitOk;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()) << Qt::endl
            << parser.helpText();
        return kExitUsage;
    }
    radio::SettingsStore store(radio::SettingsStore::DefaultPath());
    store.SetProblemReporter([&err](const QString& message) { err << message << Qt::endl; });
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    return RunCsvOptions(parser, store, in, out, err);
}

} // namespace app
