#include "batch_commands.h"

#include "activity_command.h"
#include "csv_commands.h"

#include <QFile>

#include <cstdio>

namespace app {

int RunBatchCommand(const BatchRequest& request, const RunPaths& paths, radio::SettingsStore& store,
                    QTextStream& err)
{
    QTextStream out(stdout);
    switch (request.kind) {
    case BatchKind::ExportChannels:
        return ExportChannelsCommand(store, request.file, out, err);
    case BatchKind::ExportLibrary:
        return ExportLibraryCommand(store, request.file, out, err);
    case BatchKind::ImportLibrary: {
        QFile standardInput;
        standardInput.open(stdin, QIODevice::ReadOnly);
        return ImportLibraryCommand(store, request.file, standardInput, out, err);
    }
    case BatchKind::ExportActivity:
        return ExportActivityCommand(request.file, err, paths.activityFile);
    }
    return 1;
}

} // namespace app
