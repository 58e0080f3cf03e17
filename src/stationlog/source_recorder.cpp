#include "source_recorder.h"

#include <algorithm>

namespace stationlog {

SourceRecorder::SourceRecorder(PcmSource* source, std::function<qint64()> clockMs)
    : source_(source), clockMs_(std::move(clockMs))
{
    if (!clockMs_) {
        elapsed_.start();
        clockMs_ = [this] { return elapsed_.elapsed(); };
    }
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kPullIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Pull(); });
}

SourceRecorder::~SourceRecorder()
{
    Close();
}

bool SourceRecorder::OpenInput(InputFormat* format, QString* error)
{
    if (!source_) {
        *error = QStringLiteral("Виртуальный приёмник не подключён: записывать нечего.");
        return false;
    }
    sampleRate_ = source_->SampleRate();
    if (sampleRate_ == 0) {
        // The source is there but has nothing behind it (the port in use is
        // not the simulated receiver).
        *error = QStringLiteral("Виртуальный приёмник не подключён: записывать нечего.");
        return false;
    }
    if (sampleRate_ < 0) {
        *error = QStringLiteral("Виртуальный приёмник не даёт звука (частота дискретизации %1 Гц).")
                     .arg(sampleRate_);
        return false;
    }
    format->sampleRate = sampleRate_;
    format->channels = 1;
    return true;
}

bool SourceRecorder::StartInput(QString*)
{
    startMs_ = clockMs_();
    framesPulled_ = 0;
    timer_.start();
    return true;
}

void SourceRecorder::StopInput()
{
    if (!timer_.isActive()) return;
    timer_.stop();
    PullDue();
}

void SourceRecorder::Pull()
{
    if (timer_.isActive()) PullDue();
}

void SourceRecorder::PullDue()
{
    const qint64 due = (clockMs_() - startMs_) * sampleRate_ / 1000 - framesPulled_;
    constexpr qint64 kChunk = 4096;
    if (buffer_.size() < std::size_t(kChunk)) buffer_.resize(kChunk);
    // Mode() leaves Recording when a write fails: nothing more to pull then.
    for (qint64 left = due; left > 0 && Mode() == RecorderMode::Recording;) {
        const qint64 asked = std::min(left, kChunk);
        const qint64 got = std::clamp<qint64>(source_->Read(buffer_.data(), asked), 0, asked);
        // The recording follows the clock: what the source could not give
        // now is not asked for again.
        framesPulled_ += asked;
        left -= asked;
        WriteFrames(buffer_.data(), got);
    }
}

} // namespace stationlog
