#pragma once
// Where an export goes: standard output ("-"), a regular file (replaced
// whole through a temporary file beside it, so a failure leaves the old one
// as it was), or anything else that can be written (a pipe, a device),
// written directly: a FIFO stays a FIFO, and a full device says it is full.

#include <QByteArray>
#include <QString>

class QTextStream;

namespace app {

// Writes `data`; returns an empty string when all of it reached its place
// (standard output flushed), otherwise why not. `standardOutput` is used
// for "-".
QString WriteExport(const QString& file, const QByteArray& data, QTextStream& standardOutput);

} // namespace app
