#pragma once
// The CHIRP CSV commands of the command line: export of the memory channels
// or of the library, and import into the library. They need no display and
// run before any window exists.

#include <QString>

class QIODevice;
class QTextStream;

namespace radio {
class SettingsStore;
}

namespace app {

// Exit codes: 0 done (an import may have skipped rows), 1 the file could not
// be read or written, is not a CHIRP CSV, or the store could not be used,
// 2 wrong use of the options.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// `file` "-" is standard output. The store is only read.
int ExportChannelsCommand(const radio::SettingsStore& store, const QString& file, QTextStream& out,
                          QTextStream& err);
int ExportLibraryCommand(const radio::SettingsStore& store, const QString& file, QTextStream& out,
                         QTextStream& err);

// `file` "-" is `standardInput`. Prints the report of every row to `out`
// and writes the taken entries into the library's free keys.
int ImportLibraryCommand(radio::SettingsStore& store, const QString& file, QIODevice& standardInput,
                         QTextStream& out, QTextStream& err);

} // namespace app
