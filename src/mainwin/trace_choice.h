#pragma once
// The last word before a trace file is started afresh: refused when it names
// the store, the station log or a recording (or is no regular file), asked
// when it holds something that is not one of our traces.

#include <QString>

class QWidget;

namespace mainwin {

class Toolkit;

// True when a trace may be written at `path` (empty: no trace, always true).
// Otherwise the reason was shown, or the user answered No.
bool ConfirmTracePath(Toolkit& kit, QWidget* parent, const QString& path, const QString& storePath);

} // namespace mainwin
