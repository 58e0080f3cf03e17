#include "batch_commands.h"

namespace app {
namespace {

QString OptionName(BatchKind kind)
{
    switch (kind) {
    case BatchKind::ExportChannels: return QStringLiteral("--export-channels");
    case BatchKind::ExportLibrary: return QStringLiteral("--export-library");
    case BatchKind::ImportLibrary: return QStringLiteral("--import-library");
    case BatchKind::ExportActivity: return QStringLiteral("--export-activity");
    }
    return {};
}

} // namespace

int RunBatchCommand(const BatchRequest& request, const RunPaths&, radio::SettingsStore&, QTextStream& err)
{
    err << "telvaro: " << OptionName(request.kind) << " is not available in this build.\n";
    err.flush();
    return 1;
}

} // namespace app
