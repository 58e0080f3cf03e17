/*
 * Decides whether a trace may be started at a path. The path is refused if it names a guarded
 * file, a recording, a directory or a non-regular file. An existing file is judged by its first
 * bytes: the program's own trace header means the file may be reused, and any other content brings
 * a question before it is overwritten. A blank path, an absent file or an empty file is Free.
 * Refuse builds every refusal message.
 */
#include "trace_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace radio {

namespace {

bool StatPath(const QString& path, struct stat& st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

QString Absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

TraceTarget Refuse(const QString& path, const QString& why)
{
    return {TraceTarget::Verdict::Refused,
            QStringLiteral("Файл трассировки %1 не может быть записан: %2.").arg(QDir::toNativeSeparators(path), why)};
}

} // namespace

TraceTarget CheckTraceTarget(const QString& path, const QList<GuardedFile>& guarded)
{
    if (path.trimmed().isEmpty()) return {};
    struct stat st;
    const bool exists = StatPath(path, st);
    for (const GuardedFile& g : guarded) {
        if (g.path.isEmpty()) continue;
        struct stat other;
        // When both files exist, device and inode are compared, which also catches hard links and
        // symbolic links. Otherwise the cleaned absolute paths are compared.
        const bool same = exists && StatPath(g.path, other) ? st.st_dev == other.st_dev && st.st_ino == other.st_ino
                                                            : Absolute(path) == Absolute(g.path);
        if (same) return Refuse(path, QStringLiteral("это %1").arg(g.what));
    }
    // A .wav name is refused even when no such file exists yet.
    if (path.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
        return Refuse(path, QStringLiteral("это имя звукозаписи"));
    if (!exists) return {};
    if (S_ISDIR(st.st_mode)) return Refuse(path, QStringLiteral("это папка"));
    if (!S_ISREG(st.st_mode)) return Refuse(path, QStringLiteral("это не обычный файл"));
    // An empty regular file has nothing to lose and is Free.
    if (st.st_size == 0) return {};

    QByteArray head;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        head.resize(256);
        const ssize_t n = ::read(fd, head.data(), head.size());
        // An unreadable file or a failed read leaves head empty, and the file is then treated as
        // foreign.
        head.resize(n > 0 ? n : 0);
        ::close(fd);
    }
    // A WAVE file has "RIFF" in bytes 0–3 and "WAVE" in bytes 8–11.
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") return Refuse(path, QStringLiteral("это звукозапись"));
    // Create writes the $date line first and kTraceVersionLine right after it, so both lie within
    // the bytes read.
    if (head.startsWith("$date") && head.contains(kTraceVersionLine))
        return {TraceTarget::Verdict::OurTrace, {}};
    return {TraceTarget::Verdict::ForeignFile,
            QStringLiteral("Файл %1 уже существует, и это не трассировка Telvaro. "
                           "Трассировка начнёт его заново, и его содержимое будет потеряно. Перезаписать его?")
                .arg(QDir::toNativeSeparators(path))};
}

} // namespace radio
