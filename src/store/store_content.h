#pragma once
// The strict reading of a store file's bytes, before QSettings parses them.
// QSettings reads past what it cannot take (a line without "=", a byte-order
// mark, text in another encoding) and its next write drops or mangles it:
// such a file is refused whole instead, so that nothing in it is ever lost.

#include <QByteArray>
#include <QString>

namespace radio {

// Why `content` cannot be taken as a store file exactly as it stands (a
// reason for the user, naming the line), or empty when it can.
QString StoreContentProblem(const QByteArray& content);

} // namespace radio
