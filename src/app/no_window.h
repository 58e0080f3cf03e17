#pragma once
// Runs what the command line asks for when no window is wanted: help,
// version, a refusal, or the batch commands. Uses QCoreApplication only, so
// it works without a display.

#include "command_line.h"

namespace app {

// Returns the program's exit status.
int RunWithoutWindow(const CommandLine& commandLine, int& argc, char** argv);

// The arguments as main() received them.
QStringList ArgumentList(int argc, char** argv);

} // namespace app
