#include "csv_commands.h"

#include "export_target.h"

#include "formats/chirp_csv.h"
#include "formats/chirp_csv_store.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

namespace app {

namespace {

const QString kExportChannels = QStringLiteral("export-channels");
const QString kExportLibrary = QStringLiteral("export-library");
const QString kImportLibrary = QStringLiteral("import-library");
const QString kStdio = QStringLiteral("-");

// Said once, here: the command ends, it does not go on with the defaults.
bool StoreUsable(const radio::SettingsStore& store, QTextStream& err)
{
    if (store.Readable()) return true;
    err << QStringLiteral("Не удалось прочитать файл настроек %1 (%2).")
               .arg(QDir::toNativeSeparators(store.FilePath()), store.OpeningReason())
        << Qt::endl;
    return false;
}

int Export(const radio::SettingsStore& store, const QList<radio::CsvChannel>& rows, const QString& what,
           const QString& file, QTextStream& out, QTextStream& err)
{
    if (!StoreUsable(store, err)) return kExitFailed;
    // Most often a mistyped --config: an empty list would hide it.
    if (!QFileInfo::exists(store.FilePath())) {
        err << QStringLiteral("Нет файла настроек %1: экспортировать нечего.")
                   .arg(QDir::toNativeSeparators(store.FilePath()))
            << Qt::endl;
        return kExitFailed;
    }
    const QByteArray csv = radio::WriteChirpCsv(rows);
    const QString problem = WriteExport(file, csv, out);
    if (!problem.isEmpty()) {
        err << problem << Qt::endl;
        return kExitFailed;
    }
    if (file == kStdio) return kExitOk;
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

} // namespace app
