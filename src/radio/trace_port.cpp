#include "trace_port.h"

#include <QDateTime>

namespace radio {

namespace {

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
    std::unique_ptr<TracePort> port(new TracePort(std::move(inner), path, std::move(clock)));
    if (!port->file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = QStringLiteral("Не удалось создать файл трассировки %1: %2")
                                .arg(path, port->file_.errorString());
        return nullptr;
    }
    QByteArray header;
    header += "$date " + QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + " $end\n";
    header += "$version Telvaro parallel port trace $end\n";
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
    header += "#0\n$dumpvars\nx!\nx\"\nx#\nx$\nbx %\nbx &\nb0 '\n$end\n";
    port->lastTime_ = 0;
    port->Emit(header);
    port->Flush();
    return port;
}

TracePort::TracePort(std::unique_ptr<ParallelPort> inner, const QString& path, Clock clock)
    : inner_(std::move(inner)), file_(path), clock_(std::move(clock))
{
    elapsed_.start();
}

TracePort::~TracePort()
{
    Flush();
}

qint64 TracePort::NextTime()
{
    qint64 now = (clock_ ? clock_() : elapsed_.nsecsElapsed()) + takenNs_;
    if (now <= lastTime_) now = lastTime_ + 1;
    lastTime_ = now;
    return now;
}

void TracePort::Emit(const QByteArray& text)
{
    buffer_ += text;
    if (buffer_.size() > 64 * 1024) Flush();
}

void TracePort::WriteData(std::uint8_t value)
{
    inner_->WriteData(value);
    QByteArray out = "#" + QByteArray::number(NextTime()) + '\n';
    static const char ids[4] = {'!', '"', '#', '$'};
    for (int line = 0; line < 4; ++line) {
        const int bit = (value >> line) & 1;
        if (data_ < 0 || ((data_ >> line) & 1) != bit) {
            out += static_cast<char>('0' + bit);
            out += ids[line];
            out += '\n';
        }
    }
    if (data_ != value) out += Bits(value, 8) + " %\n";
    data_ = value;
    ++writes_;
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
    takenNs_ += qint64(ms) * 1000000;
    return true;
}

void TracePort::Flush()
{
    if (!buffer_.isEmpty() && file_.isOpen()) {
        file_.write(buffer_);
        buffer_.clear();
    }
    if (file_.isOpen()) file_.flush();
    inner_->Flush();
}

} // namespace radio
