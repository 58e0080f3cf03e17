#include "event_stamp.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stationlog {

QString TimeFormatWithSeconds(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    // Drop every run of 't' outside quotes, with the blanks, brackets and
    // comma that only set it apart ("HH:mm:ss t", "H:mm:ss (t)",
    // "h:mm:ss AP, t", "t HH:mm:ss").
    const auto framing = [](QChar c) { return c.isSpace() || c == u'(' || c == u'[' || c == u','; };
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u't') {
            kept += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == u't') ++i;
        while (!kept.isEmpty() && framing(kept.back())) kept.chop(1);
        while (i + 1 < format.size() && (format[i + 1] == u')' || format[i + 1] == u']')) ++i;
    }
    return kept.trimmed();
}

EventStamp StampOf(const QDateTime& moment, const QLocale& locale)
{
    return {locale.toString(moment.date(), QLocale::ShortFormat),
            locale.toString(moment.time(), TimeFormatWithSeconds(locale))};
}

QString LogLine(const EventStamp& stamp, std::int32_t frequency)
{
    return stamp.date + u' ' + stamp.time + QStringLiteral(" - ") + QString::number(frequency)
           + QStringLiteral(" - ") + kUnknownChannel + QStringLiteral("\r\n");
}

QString WavFileName(const EventStamp& stamp)
{
    QString name = stamp.date + u'_' + stamp.time;
    for (QChar& c : name) {
        // "/" and NUL cannot stand in a Linux file name.
        if (c == u':' || c == u'.' || c == u'/' || c == QChar(0)) c = u'_';
    }
    return name + QStringLiteral(".wav");
}

QString AppendToLog(const QString& path, const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit();
    // Non-blocking, so a FIFO put at the log's name cannot hang the program.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        return QStringLiteral("Журнал \"%1\" не открывается: %2")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("Журнал \"%1\" не открывается: это не обычный файл").arg(path);
    }
    // One write: the line lands whole at the end, never interleaved.
    const ssize_t written = ::write(fd, bytes.constData(), std::size_t(bytes.size()));
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (written != bytes.size()) {
        return QStringLiteral("Строка журнала \"%1\" не записана: %2")
            .arg(path, written < 0 ? QString::fromLocal8Bit(std::strerror(writeError))
                                   : QStringLiteral("записано %1 из %2 байт").arg(written).arg(bytes.size()));
    }
    if (!closed) {
        return QStringLiteral("Строка журнала \"%1\" не записана: %2")
            .arg(path, QString::fromLocal8Bit(std::strerror(closeError)));
    }
    return QString();
}

} // namespace stationlog
