/*
 * Wraps a ParallelPort and writes what passes through it as a VCD text file. Create checks and
 * truncates the file, hands it to a QFile and writes the header, which declares the identifiers
 * that WriteData and ReadStatus then use. NextTime stamps each record, adding the delays that
 * TakeDelay has collected since the last EndLoad. Emit buffers records and Flush writes them out.
 * The first write that fails stops the trace for good, though the port itself goes on working.
 */
#include "trace_port.h"
#include "trace_target.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>

namespace radio {

namespace {

// Writes the value as a VCD binary vector with leading zeros dropped but at least one digit kept.
// Bits(5, 8) gives "b101" and Bits(0, 8) gives "b0".
QByteArray Bits(quint32 value, int width)
{
    QByteArray text = "b";
    bool started = false;
    for (int i = width - 1; i >= 0; --i) {
        const bool bit = (value >> i) & 1u;
        if (bit) started = true;
        if (started || i == 0) text += bit ? '1' : '0';
    }
    return text;
}

} // namespace

std::unique_ptr<TracePort> TracePort::Create(std::unique_ptr<ParallelPort> inner, const QString& path,
                                             QString* error, Clock clock)
{
    // The port is built first and owns `inner`, so every failure below destroys the inner port
    // along with it.
    std::unique_ptr<TracePort> port(new TracePort(std::move(inner), path, std::move(clock)));
    const auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Не удалось создать файл трассировки %1: %2").arg(path, why);
        return nullptr;
    };
    // Non-blocking and checked before anything is cut: a FIFO or a device at
    // the path is refused instead of hanging the program or being written.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("это не обычный файл"));
    }
    // The file is truncated only after it has been confirmed as a regular file.
    if (::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(err)));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // AutoCloseHandle hands the descriptor to QFile, which then closes it itself.
    if (!port->file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(port->file_.errorString());
    }
    QByteArray header;
    header += "$date " + QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + " $end\n";
    header += QByteArray(kTraceVersionLine) + '\n';
    header += "$timescale 1ns $end\n";
    header += "$scope module parport $end\n";
    header += "$var wire 1 ! enable $end\n";
    header += "$var wire 1 \" clock $end\n";
    header += "$var wire 1 # data $end\n";
    header += "$var wire 1 $ band $end\n";
    header += "$var wire 8 % data_register [7:0] $end\n";
    header += "$var wire 8 & status_register [7:0] $end\n";
    header += "$var wire 32 ' write_count [31:0] $end\n";
    header += "$upscope $end\n";
    header += "$enddefinitions $end\n";
    // At time 0 the four lines and both registers start unknown ("x"), and write_count starts at
    // 0.
    header += "#0\n$dumpvars\nx!\nx\"\nx#\nx$\nbx %\nbx &\nb0 '\n$end\n";
    // The header is stamped #0, so NextTime makes the first real record at least 1.
    port->lastTime_ = 0;
    port->Emit(header);
    port->Flush();
    // A header that could not be fully written counts as a failed create.
    if (!port->failure_.isEmpty()) return fail(port->failure_);
    return port;
}

TracePort::TracePort(std::unique_ptr<ParallelPort> inner, const QString& path, Clock clock)
    : inner_(std::move(inner)), file_(path), clock_(std::move(clock)), path_(path)
{
    elapsed_.start();
}

TracePort::~TracePort()
{
    Flush();
}

qint64 TracePort::NextTime()
{
    // The stamp is pushed up whenever it would not exceed the previous one. If lastTime_ is 500
    // and the clock reads 500 again, the record gets 501.
    qint64 now = (clock_ ? clock_() : elapsed_.nsecsElapsed()) + takenNs_;
    if (now <= lastTime_) now = lastTime_ + 1;
    lastTime_ = now;
    return now;
}

void TracePort::Emit(const QByteArray& text)
{
    // Once the trace has stopped, new records are dropped rather than buffered.
    if (!failure_.isEmpty()) return;
    buffer_ += text;
    if (buffer_.size() > 64 * 1024) Flush();
}

void TracePort::WriteData(std::uint8_t value)
{
    // The inner port is written first, and the change is recorded afterwards.
    inner_->WriteData(value);
    QByteArray out = "#" + QByteArray::number(NextTime()) + '\n';
    static const char ids[4] = {'!', '"', '#', '$'};
    for (int line = 0; line < 4; ++line) {
        const int bit = (value >> line) & 1;
        // A line is written only when its bit changed, or when no write has been seen yet. Going
        // from 0101 to 0111 emits only clock ('"') set to 1.
        if (data_ < 0 || ((data_ >> line) & 1) != bit) {
            out += static_cast<char>('0' + bit);
            out += ids[line];
            out += '\n';
        }
    }
    if (data_ != value) out += Bits(value, 8) + " %\n";
    data_ = value;
    ++writes_;
    // write_count goes into every record, so a repeated value still shows as a change.
    out += Bits(writes_, 32) + " '\n";
    Emit(out);
}

std::uint8_t TracePort::ReadStatus()
{
    const std::uint8_t value = inner_->ReadStatus();
    if (status_ != value) {
        status_ = value;
        Emit("#" + QByteArray::number(NextTime()) + '\n' + Bits(value, 8) + " &\n");
        // Carrier changes are rare and worth seeing at once in a live trace.
        Flush();
    }
    return value;
}

void TracePort::EndLoad()
{
    inner_->EndLoad();
    // Sending the load took the real clock past the delays.
    takenNs_ = 0;
}

bool TracePort::TakeDelay(int ms)
{
    if (!inner_->TakeDelay(ms)) return false;
    // Only delays the inner port accepted are added. Each 2 ms adds 2,000,000 ns to every later
    // stamp until EndLoad.
    takenNs_ += qint64(ms) * 1000000;
    return true;
}

void TracePort::Flush()
{
    if (!buffer_.isEmpty() && file_.isOpen()) {
        const qint64 written = file_.write(buffer_);
        if (written != buffer_.size()) {
            // A full disk or a failing device: the trace stops here rather
            // than going on with holes; the port itself goes on.
            failure_ = written < 0 ? file_.errorString()
                                   : QStringLiteral("записано %1 из %2 байт").arg(written).arg(buffer_.size());
            // A QFile error string can be empty, but failure_ must not be, because an empty
            // failure_ means the trace is still running.
            if (failure_.isEmpty()) failure_ = QStringLiteral("ошибка записи");
            file_.close();
        }
        // The buffer is cleared even after a failure, so the lost data is never retried.
        buffer_.clear();
    }
    // The inner port is flushed whether or not any trace data was written.
    inner_->Flush();
}

bool TracePort::TakeFailureReport()
{
    // Returns true only on the first call after a failure, so a stopped trace is reported just
    // once.
    if (failure_.isEmpty() || failureReported_) return false;
    failureReported_ = true;
    return true;
}

} // namespace radio
