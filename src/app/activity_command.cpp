#include "activity_command.h"

#include "export_target.h"

#include "formats/activity_log.h"

#include <cstdio>
#include <limits>

int ExportActivityCommand(const QString& file, QTextStream& err, const QString& activityPath)
{
    // An export only reads: with no bound on the records kept, loading never
    // folds the record and writes it back (a window may be appending to it,
    // and the export takes no lock).
    radio::ActivityLog log(activityPath.isEmpty() ? radio::ActivityLog::DefaultPath() : activityPath,
                           std::numeric_limits<std::size_t>::max());
    const QStringList problems = log.Load();
    for (const QString& p : problems) err << log.Path() << ": " << p << '\n';
    if (log.Unreadable()) {
        err.flush();
        return 1;   // the problem names the file and why
    }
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
