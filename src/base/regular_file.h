#pragma once
// Reading a file the user keeps (the store, the activity record) without
// ever waiting on something that is not a file: a FIFO, a device, a folder
// at the path is refused with a reason the user can act on, also one put
// there between the look and the open.

#include <QByteArray>
#include <QString>

struct stat;

namespace radio {

// The system's text for an errno value.
QString ErrnoText(int error);

// Why `st` is no file to keep data in, or empty for a regular file.
QString NotRegularFileReason(const struct stat& st);

struct RegularFileRead {
    bool found = false;    //!< something is at the path
    int lookError = 0;     //!< errno of the look when nothing was found (ENOENT: simply absent)
    QString problem;       //!< when found: why it was not read, or empty
    QByteArray content;    //!< when found and read
};

RegularFileRead ReadRegularFile(const QString& path);

} // namespace radio
