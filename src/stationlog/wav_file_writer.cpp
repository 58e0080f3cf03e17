#include "wav_file_writer.h"

#include <QFile>

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace stationlog {

namespace {

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

WavFileWriter::~WavFileWriter()
{
    Close();
}

bool WavFileWriter::Create(const QString& path, int sampleRate, int channels)
{
    Close();
    error_.clear();
    frames_ = 0;
    sampleRate_ = sampleRate;
    channels_ = channels;

    // O_EXCL makes "the name is free" and "the file is ours" one step, so a
    // file that appears meanwhile is not clobbered either.
    int fd = -1;
    QString candidate = path;
    for (int n = 2; ; ++n) {
        fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
        candidate = NumberedFileName(path, n);
    }
    if (fd < 0) {
        error_ = QStringLiteral("Не удалось создать файл \"%1\": %2").arg(candidate, SystemError(errno));
        return false;
    }

    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        error_ = QStringLiteral("Не удалось создать файл \"%1\": %2")
                     .arg(candidate, QString::fromLocal8Bit(sf_strerror(nullptr)));
        ::close(fd);
        ::unlink(QFile::encodeName(candidate).constData());   // empty, and ours
        return false;
    }
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    // Write the header now: the file is a valid (empty) WAV from the start.
    sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);

    file_ = file;
    fd_ = fd;
    path_ = candidate;
    return true;
}

bool WavFileWriter::Write(const qint16* samples, qint64 frames)
{
    if (!file_ || frames <= 0) return file_ != nullptr;
    const sf_count_t written = sf_writef_short(file_, samples, frames);
    if (written > 0) frames_ += written;
    if (written != frames) {
        error_ = QStringLiteral("Ошибка записи в файл \"%1\": %2")
                     .arg(path_, QString::fromLocal8Bit(sf_strerror(file_)));
        return false;
    }
    return true;
}

void WavFileWriter::Close()
{
    if (!file_) return;
    sf_close(file_);
    ::close(fd_);
    file_ = nullptr;
    fd_ = -1;
}

QString NumberedFileName(const QString& path, int n)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString suffix = QStringLiteral("_") + QString::number(n);
    // A dot that starts the file name (".wav") marks a hidden file, not an extension.
    if (dot > slash + 1) return path.left(dot) + suffix + path.mid(dot);
    return path + suffix;
}

QString SafeFileName(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe) {
        if (c == u'/' || c == QChar(0)) c = u'_';
    }
    return safe;
}

} // namespace stationlog
