#pragma once
// Records from a sound input through Qt Multimedia. The audio is taken in
// push mode on the thread that owns the recorder (the GUI thread): each
// readyRead hands a few tens of milliseconds to the WAV file.

#include "wav_recorder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <memory>

class QAudioSource;
class QIODevice;

namespace stationlog {

class CaptureRecorder : public WavRecorder {
public:
    // `deviceDescription`: the input's description as the system lists it
    // (see InputDeviceDescriptions); empty for the system's default input.
    // The device is looked up at each Open, so one plugged in later is found.
    explicit CaptureRecorder(const QString& deviceDescription = QString());
    ~CaptureRecorder() override;

    QString DeviceDescription() const { return description_; }

protected:
    bool OpenInput(InputFormat* format, QString* error) override;
    bool StartInput(QString* error) override;
    void StopInput() override;
    void CloseInput() override;

private:
    void TakeAudio();
    void OnStateChanged();
    void DropSource();

    QString description_;
    QAudioDevice device_;
    QAudioFormat format_;
    std::unique_ptr<QAudioSource> source_;
    QIODevice* io_ = nullptr;      // owned by source_
    QMetaObject::Connection connections_[2];
    QByteArray pending_;           // part of a frame left from the last read
    int inCallback_ = 0;           // > 0 while Qt is calling us from source_
};

} // namespace stationlog
