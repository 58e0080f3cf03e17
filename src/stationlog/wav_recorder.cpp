#include "wav_recorder.h"

namespace stationlog {

void WavRecorder::Open()
{
    Close();
    error_.clear();
    InputFormat format;
    if (!OpenInput(&format, &error_)) {
        CloseInput();
        return;
    }
    format_ = format;
    mode_ = RecorderMode::Open;
}

void WavRecorder::Record()
{
    if (mode_ != RecorderMode::Open && mode_ != RecorderMode::Stopped) return;
    if (!StartInput(&error_)) return;
    if (!writer_.IsOpen() && !writer_.Create(fileName_, format_.sampleRate, format_.channels)) {
        error_ = writer_.Error();
        StopInput();   // nothing written: there is no file to write to
        return;
    }
    error_.clear();
    mode_ = RecorderMode::Recording;
}

void WavRecorder::Save()
{
    if (mode_ != RecorderMode::Recording) return;
    StopInput();
    mode_ = RecorderMode::Stopped;
}

void WavRecorder::Close()
{
    if (mode_ == RecorderMode::NotOpen) return;
    if (mode_ == RecorderMode::Recording) StopInput();
    writer_.Close();
    CloseInput();
    mode_ = RecorderMode::NotOpen;
}

void WavRecorder::WriteFrames(const qint16* samples, qint64 frames)
{
    // Save and Close hand over the input's last audio while still Recording;
    // after a failure there is nothing more to write.
    if (mode_ != RecorderMode::Recording) return;
    if (!writer_.Write(samples, frames)) Fail(writer_.Error());
}

void WavRecorder::Fail(const QString& reason)
{
    if (mode_ != RecorderMode::Recording) return;
    // Stopped first: what the input still hands over while it stops is dropped.
    mode_ = RecorderMode::Stopped;
    StopInput();
    error_ = reason;
}

} // namespace stationlog
