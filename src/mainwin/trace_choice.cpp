#include "trace_choice.h"

#include "toolkit.h"

#include "ports/trace_target.h"

#include <QDir>

namespace mainwin {

bool ConfirmTracePath(Toolkit& kit, QWidget* parent, const QString& path, const QString& storePath)
{
    // The station log lies in the folder the program was started from.
    const QList<radio::GuardedFile> guarded = {
        {storePath, QStringLiteral("файл настроек программы")},
        {QDir::current().absoluteFilePath(QStringLiteral("logfile.log")), QStringLiteral("журнал станций")},
    };
    const radio::TraceTarget target = radio::CheckTraceTarget(path.trimmed(), guarded);
    switch (target.verdict) {
    case radio::TraceTarget::Verdict::Free:
    case radio::TraceTarget::Verdict::OurTrace:
        return true;
    case radio::TraceTarget::Verdict::ForeignFile:
        return kit.Question(parent, target.message);
    case radio::TraceTarget::Verdict::Refused:
        kit.Error(parent, target.message);
        return false;
    }
    return false;
}

} // namespace mainwin
