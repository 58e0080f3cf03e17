#pragma once
// The batch commands of the command line (exports and imports that need no
// window). Each runs against the store and files of this run.

#include "command_line.h"

#include <QTextStream>

namespace radio {
class SettingsStore;
}

namespace app {

// Runs one command; messages go to `err`. Returns the exit status (0: done).
int RunBatchCommand(const BatchRequest& request, const RunPaths& paths, radio::SettingsStore& store,
                    QTextStream& err);

} // namespace app
