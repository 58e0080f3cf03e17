#pragma once
// telvaro --export-activity FILE: the table of busiest frequencies from the
// activity record, as CSV, without a window.

#include <QString>
#include <QTextStream>

// Returns the process exit code: 0 written, 1 when FILE could not be
// written. Damaged lines of the record are reported on `err` and left out.
// `activityPath` empty: the usual place ($XDG_DATA_HOME/Telvaro/activity.csv).
int ExportActivityCommand(const QString& file, QTextStream& err, const QString& activityPath = {});
