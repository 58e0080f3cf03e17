#pragma once
// The station log: one line in "logfile.log" and one WAV recording for every
// carrier that appears at a new frequency, driven by the main window's
// 30 ms timer (Timer7_Timer), and the "REC" indicator driven by its 10 ms
// timer (Timer4_Timer). No widgets: the window is reached through hooks.
//
// Nothing here shows a message box. What goes wrong (a log that cannot be
// written, an input that cannot record) is said in one status line, and the
// rest of the event still happens.

#include "audio_source_pcm.h"
#include "event_stamp.h"
#include "recorder.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace radio {
class Inpout;
class SettingsStore;
struct TunerState;
}

namespace stationlog {

class PcmSource;

using RecorderMaker = std::function<std::unique_ptr<Recorder>(const QString& input, const QString& portInUse,
                                                              PcmSource* virtualSource)>;

// What the station log needs of the main window.
struct StationLogHooks {
    std::function<std::int32_t()> tunedFrequency;       //!< kHz, as the frequency display shows it
    std::function<void(bool on)> showRecording;         // the "REC" indicator
    std::function<QString()> statusLine;                // the status line as it reads now
    std::function<void(const QString&)> showStatusLine;
};

struct StationLogOptions {
    QString directory;                    // of logfile.log and the WAV files; empty: the working directory
    std::function<QDateTime()> clock;     // default: the system clock, local time
    std::optional<QLocale> locale;        // default: the user's regional settings at each event
    RecorderMaker makeRecorder;           // default: MakeRecorder
};

class StationLog {
public:
    // The recorder is made here, from the store's "Audio"/"Input" and the
    // port `io` drives. `state`, `store` and `io` must outlive the log.
    StationLog(radio::TunerState& state, radio::SettingsStore& store, radio::Inpout& io, StationLogHooks hooks,
               StationLogOptions options = {});
    ~StationLog();
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    void Timer7_Timer();
    void Timer4_Timer();

    // Saves and closes a recording that is still open (the program ends).
    void SaveRecording();

    Recorder& CurrentRecorder() { return *recorder_; }
    QString LogPath() const;

private:
    void EndRecording();
    void StartRecording(const EventStamp& stamp, QStringList* problems);
    void ChooseRecorder();
    void Report(const QStringList& problems);
    QString PathOf(const QString& fileName) const;

    radio::TunerState& state_;
    radio::SettingsStore& store_;
    radio::Inpout& io_;
    StationLogHooks hooks_;
    StationLogOptions options_;
    AudioSourcePcm virtualAudio_;           // before recorder_: it reads from it to the end
    std::unique_ptr<Recorder> recorder_;
    QString recorderChoice_;                // input and port the recorder was made for
    QString shownProblem_;                  // what this log last put into the status line
    bool wasRecording_ = false;             // mode at the last Timer4 tick
};

} // namespace stationlog
