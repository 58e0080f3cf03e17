#include "regular_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace radio {

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString NotRegularFileReason(const struct stat& st)
{
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return QStringLiteral("это папка, а не файл");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("это канал (FIFO), а не обычный файл");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("это устройство, а не обычный файл");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("это сокет, а не обычный файл");
    return QStringLiteral("это не обычный файл");
}

RegularFileRead ReadRegularFile(const QString& path)
{
    RegularFileRead r;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        r.lookError = errno;
        return r;
    }
    r.found = true;
    if (r.problem = NotRegularFileReason(st); !r.problem.isEmpty()) return r;
    // Non-blocking, so a FIFO put there after the look cannot hang us.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        r.problem = ErrnoText(errno);
        return r;
    }
    if (::fstat(fd, &st) != 0) r.problem = ErrnoText(errno);
    else r.problem = NotRegularFileReason(st);
    if (r.problem.isEmpty()) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                r.content.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) r.problem = ErrnoText(errno);
            break;
        }
    }
    ::close(fd);
    if (!r.problem.isEmpty()) r.content.clear();
    return r;
}

} // namespace radio
