#pragma once
// Whether a trace may be started at a path: the trace file is started afresh,
// so a path naming the store, the station log or a recording would wipe it,
// and a file of someone else's is overwritten only when the user agrees.

#include <QList>
#include <QString>

namespace radio {

// A file the trace must never be written over, and what to call it.
struct GuardedFile {
    QString path;
    QString what;   // "файл настроек программы"
};

struct TraceTarget {
    enum class Verdict { Free, OurTrace, ForeignFile, Refused };
    Verdict verdict = Verdict::Free;
    QString message;   // why it is refused, or the question before overwriting
};

TraceTarget CheckTraceTarget(const QString& path, const QList<GuardedFile>& guarded);

// The header line every trace the program writes carries.
inline constexpr char kTraceVersionLine[] = "$version Telvaro parallel port trace $end";

} // namespace radio
