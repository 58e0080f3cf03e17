#include "capture_recorder.h"

#include "pcm_convert.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace stationlog {

namespace {

QString ErrorText(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError: return QStringLiteral("устройство не открывается");
    case QAudio::IOError: return QStringLiteral("ошибка ввода-вывода");
    case QAudio::UnderrunError: return QStringLiteral("нет данных от устройства");
    case QAudio::FatalError: return QStringLiteral("неустранимая ошибка");
    case QAudio::NoError: break;
    }
    return QStringLiteral("неизвестная ошибка");
}

struct CallbackScope {
    explicit CallbackScope(int& depth) : depth_(depth) { ++depth_; }
    ~CallbackScope() { --depth_; }
    int& depth_;
};

} // namespace

CaptureRecorder::CaptureRecorder(const QString& deviceDescription)
    : description_(deviceDescription)
{
}

CaptureRecorder::~CaptureRecorder()
{
    Close();
}

bool CaptureRecorder::OpenInput(InputFormat* format, QString* error)
{
    if (description_.isEmpty()) {
        device_ = QMediaDevices::defaultAudioInput();
        if (device_.isNull()) {
            *error = QStringLiteral("Нет устройства ввода звука.");
            return false;
        }
    } else {
        device_ = QAudioDevice();
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        for (const QAudioDevice& input : inputs) {
            if (input.description() == description_) {
                device_ = input;
                break;
            }
        }
        if (device_.isNull()) {
            *error = QStringLiteral("Устройство ввода звука \"%1\" не найдено.").arg(description_);
            return false;
        }
    }

    // 16-bit mono at the device's own rate; where the device cannot give
    // that, its preferred format, converted to 16 bits as it arrives.
    QAudioFormat wanted = device_.preferredFormat();
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    format_ = device_.isFormatSupported(wanted) ? wanted : device_.preferredFormat();
    if (!format_.isValid()) {
        *error = QStringLiteral("Устройство ввода звука \"%1\" не сообщает формат записи.")
                     .arg(device_.description());
        return false;
    }
    format->sampleRate = format_.sampleRate();
    format->channels = format_.channelCount();
    return true;
}

bool CaptureRecorder::StartInput(QString* error)
{
    pending_.clear();
    source_ = std::make_unique<QAudioSource>(device_, format_);
    io_ = source_->start();
    if (!io_ || source_->error() != QAudio::NoError) {
        *error = QStringLiteral("Не удалось начать запись с устройства \"%1\": %2.")
                     .arg(device_.description(), ErrorText(source_->error()));
        DropSource();
        return false;
    }
    connections_[0] = QObject::connect(io_, &QIODevice::readyRead, source_.get(), [this] {
        CallbackScope scope(inCallback_);
        TakeAudio();
    });
    connections_[1] = QObject::connect(source_.get(), &QAudioSource::stateChanged, source_.get(), [this] {
        CallbackScope scope(inCallback_);
        OnStateChanged();
    });
    return true;
}

void CaptureRecorder::StopInput()
{
    if (!source_) return;
    TakeAudio();
    DropSource();
}

void CaptureRecorder::CloseInput()
{
    DropSource();
    device_ = QAudioDevice();
}

void CaptureRecorder::TakeAudio()
{
    if (!io_) return;
    pending_ += io_->readAll();
    const int frameBytes = format_.bytesPerFrame();
    const qint64 whole = pending_.size() / frameBytes * frameBytes;
    if (whole == 0) return;
    const std::vector<qint16> samples = ToInt16(pending_.constData(), whole, format_.sampleFormat());
    pending_.remove(0, whole);
    WriteFrames(samples.data(), qint64(samples.size()) / format_.channelCount());
}

void CaptureRecorder::OnStateChanged()
{
    if (!source_ || source_->error() == QAudio::NoError) return;
    if (source_->state() != QAudio::StoppedState) return;
    Fail(QStringLiteral("Запись с устройства \"%1\" прервана: %2.")
             .arg(device_.description(), ErrorText(source_->error())));
}

void CaptureRecorder::DropSource()
{
    if (!source_) return;
    for (const auto& connection : connections_) QObject::disconnect(connection);
    // libpulse aborts the process when a running stream is destroyed.
    source_->stop();
    io_ = nullptr;
    if (inCallback_ > 0) {
        // Qt is still inside one of the source's signals: delete it afterwards.
        source_.release()->deleteLater();
    } else {
        source_.reset();
    }
}

} // namespace stationlog
