#include "activity_command.h"

#include "export_target.h"

#include "formats/activity_log.h"

#include <cstdio>

int ExportActivityCommand(const QString& file, QTextStream& err, const QString& activityPath)
{
    radio::ActivityLog log(activityPath.isEmpty() ? radio::ActivityLog::DefaultPath() : activityPath);
    const QStringList problems = log.Load();
    for (const QString& p : problems) err << log.Path() << ": " << p << '\n';
    const QByteArray csv = radio::FormatActivityTable(log.Table());
    QTextStream out(stdout);
    const QString problem = app::WriteExport(file, csv, out);
    if (!problem.isEmpty()) {
        err << "telvaro: " << problem << '\n';
        err.flush();
        return 1;
    }
    err.flush();
    return 0;
}
