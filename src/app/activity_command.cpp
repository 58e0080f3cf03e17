#include "activity_command.h"

#include "formats/activity_log.h"

#include <QFile>
#include <QSaveFile>

int ExportActivityCommand(const QString& file, QTextStream& err, const QString& activityPath)
{
    radio::ActivityLog log(activityPath.isEmpty() ? radio::ActivityLog::DefaultPath() : activityPath);
    const QStringList problems = log.Load();
    for (const QString& p : problems) err << log.Path() << ": " << p << '\n';
    if (log.Unreadable()) {
        err.flush();
        return 1;   // the problem names the file and why
    }
    const QByteArray csv = radio::FormatActivityTable(log.Table());
    if (file == QStringLiteral("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(csv) != csv.size()) return 1;
        return 0;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size() || !out.commit()) {
        err << "telvaro: cannot write " << file << ": " << out.errorString() << '\n';
        return 1;
    }
    err.flush();
    return 0;
}

