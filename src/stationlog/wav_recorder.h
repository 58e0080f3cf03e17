#pragma once
// What both recorders share: the Open/Record/Save/Close state machine and the
// WAV file the audio goes into. A backend supplies the input; it hands the
// audio to WriteFrames as it arrives and reports a failure with Fail.

#include "recorder.h"
#include "wav_file_writer.h"

namespace stationlog {

class WavRecorder : public Recorder {
public:
    void SetFileName(const QString& name) override { fileName_ = name; }
    QString FileName() const override { return fileName_; }
    void Open() override;
    void Record() override;
    void Save() override;
    void Close() override;
    RecorderMode Mode() const override { return mode_; }
    QString LastError() const override { return error_; }
    QString RecordingPath() const override { return writer_.Path(); }

protected:
    struct InputFormat {
        int sampleRate = 0;   //!< Hz
        int channels = 1;
    };

    // Backends call Close() in their destructors: the input hooks below are
    // gone by the time this destructor runs.
    ~WavRecorder() override = default;

    // Finds the input and the format it will deliver. False with `error`.
    virtual bool OpenInput(InputFormat* format, QString* error) = 0;
    // Begins capturing. False with `error`.
    virtual bool StartInput(QString* error) = 0;
    // Hands over what is still pending (through WriteFrames), then stops.
    virtual void StopInput() = 0;
    // Releases the input.
    virtual void CloseInput() {}

    // Interleaved 16-bit frames in the format OpenInput gave.
    void WriteFrames(const qint16* samples, qint64 frames);
    // The input failed while recording: capture stops, the file stays complete.
    void Fail(const QString& reason);

private:
    QString fileName_;
    RecorderMode mode_ = RecorderMode::NotOpen;
    QString error_;
    InputFormat format_;
    WavFileWriter writer_;
};

} // namespace stationlog
