#pragma once
// 16-bit PCM WAV files written through libsndfile as the audio arrives. The
// header is rewritten after every block, so the file on disk is a complete,
// playable WAV at any moment: a crash or kill loses only the block in hand.

#include <QString>
#include <QtGlobal>

struct sf_private_tag;

namespace stationlog {

class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates a new file at `path`. An existing file is never replaced: the
    // first free name of name_2.wav, name_3.wav, ... is taken instead.
    // False (with Error() set) when no file could be created.
    bool Create(const QString& path, int sampleRate, int channels);

    // Appends interleaved frames (channels() samples each). False (with
    // Error() set) when the disk took fewer than given.
    bool Write(const qint16* samples, qint64 frames);

    void Close();

    bool IsOpen() const { return file_ != nullptr; }
    QString Path() const { return path_; }          //!< the name actually created
    qint64 FramesWritten() const { return frames_; }
    int SampleRate() const { return sampleRate_; }  //!< Hz
    int Channels() const { return channels_; }
    QString Error() const { return error_; }        //!< one line, Russian

private:
    sf_private_tag* file_ = nullptr;
    int fd_ = -1;
    QString path_;
    qint64 frames_ = 0;
    int sampleRate_ = 0;
    int channels_ = 0;
    QString error_;
};

// `path` with "_n" before the extension of its file name: ("a/b.wav", 2) ->
// "a/b_2.wav"; a name without extension just gets "_n".
QString NumberedFileName(const QString& path, int n);

// `name` with every character that cannot stand in a Linux file name ("/"
// and NUL) replaced by "_". For a bare file name, not a path.
QString SafeFileName(const QString& name);

} // namespace stationlog
