#pragma once
// The station log's audio recorder, driven like a wave-audio device: set the
// file name, Open, Record, Save, Close, and ask for the mode.
//
// Save and Close are harmless when nothing is open (the station log gives
// them on every quiet tick). Failures are never shown: the mode simply does
// not become Recording, and LastError() says why.

#include <QString>

namespace stationlog {

enum class RecorderMode {
    NotOpen,    // nothing open (start, after Close, or Open failed)
    Open,       // input open, not recording yet
    Recording,  // capturing into the file; the "REC" indicator is lit
    Stopped,    // capture stopped by Save or a failure; the file is complete
};

class Recorder {
public:
    virtual ~Recorder() = default;

    // Name of the file for the next recording; used when Record starts one.
    virtual void SetFileName(const QString& name) = 0;
    virtual QString FileName() const = 0;

    // Opens the input for a new recording. Anything still open is saved and
    // closed first, so an unfinished recording still ends as a complete file.
    virtual void Open() = 0;
    // Starts capturing into FileName(), or into name_2.wav, name_3.wav, ...
    // when that file exists: nothing is ever overwritten. After Save it goes
    // on in the same file. No effect unless open.
    virtual void Record() = 0;
    // Stops capturing; the file on disk is complete (it is kept complete
    // while recording as well, so a crash loses only the last moments).
    virtual void Save() = 0;
    // Stops capturing and releases the file and the input.
    virtual void Close() = 0;

    virtual RecorderMode Mode() const = 0;

    // Why the last Open or Record failed, or why recording stopped by itself:
    // one line in Russian. Empty after a successful Open.
    virtual QString LastError() const = 0;

    // The file actually being written (FileName() or a numbered variant);
    // empty until the first Record after Open.
    virtual QString RecordingPath() const = 0;
};

} // namespace stationlog
