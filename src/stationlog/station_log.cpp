#include "station_log.h"

#include "recorder_factory.h"

#include "rig/inpout.h"
#include "store/settings_store.h"
#include "rig/tuner_state.h"

#include <QDir>

namespace stationlog {

StationLog::StationLog(radio::TunerState& state, radio::SettingsStore& store, radio::Inpout& io,
                       StationLogHooks hooks, StationLogOptions options)
    : state_(state), store_(store), io_(io), hooks_(std::move(hooks)), options_(std::move(options)),
      virtualAudio_(VirtualReceiverAudio(io))
{
    if (!options_.clock) options_.clock = [] { return QDateTime::currentDateTime(); };
    if (!options_.makeRecorder) {
        options_.makeRecorder = [](const QString& input, const QString& port, PcmSource* source) {
            return MakeRecorder(input, port, source);
        };
    }
    ChooseRecorder();
}

StationLog::~StationLog()
{
    SaveRecording();
}

QString StationLog::PathOf(const QString& fileName) const
{
    return options_.directory.isEmpty() ? fileName : QDir(options_.directory).filePath(fileName);
}

QString StationLog::LogPath() const
{
    return PathOf(kLogFileName);
}

void StationLog::ChooseRecorder()
{
    // Made anew only when the choice changed (in the settings dialog, or a
    // port switch): the input is looked up at each Open anyway.
    const QString input = store_.ReadSetting(kAudio, kAudioInput, kInputAuto).trimmed();
    const QString port = io_.Port().Describe();
    const QString choice = input + u'\n' + port;
    if (recorder_ && choice == recorderChoice_) return;
    if (recorder_) EndRecording();
    recorder_ = options_.makeRecorder(input, port, &virtualAudio_);
    recorderChoice_ = choice;
}

void StationLog::Timer7_Timer()
{
    if (!state_.Busy) {
        state_.LastLoggedFreq = 0;
        // Whatever "WavLog" says now: a recording left open when the switch
        // went off would otherwise grow until the program ends.
        EndRecording();
        return;
    }
    if (state_.LastLoggedFreq == state_.BusyFreq) return;   // this carrier was handled
    state_.LastLoggedFreq = state_.BusyFreq;
    const QDateTime now = options_.clock();
    const EventStamp stamp = StampOf(now, options_.locale.value_or(QLocale::system()));

    // A carrier that dropped and gave way to another within one tick: the
    // first one's recording is complete before the new one starts.
    EndRecording();

    QStringList problems;
    if (state_.LogEnabled != 0) {
        // The frequency the receiver is tuned to: during a scan hold the
        // slider may already stand elsewhere.
        const QString error = AppendToLog(LogPath(), LogLine(stamp, hooks_.tunedFrequency()));
        if (!error.isEmpty()) problems << error;
    }
    if (state_.WavLogEnabled != 0) StartRecording(stamp, &problems);
    Report(problems);
}

void StationLog::StartRecording(const EventStamp& stamp, QStringList* problems)
{
    ChooseRecorder();
    recorder_->SetFileName(PathOf(WavFileName(stamp)));
    recorder_->Open();
    recorder_->Record();
    if (recorder_->Mode() != RecorderMode::Recording) {
        const QString reason = recorder_->LastError();
        *problems << QStringLiteral("Звук не записывается: %1")
                         .arg(reason.isEmpty() ? QStringLiteral("запись не началась.") : reason);
        // Nothing is kept open for an event that records nothing.
        recorder_->Close();
    }
}

void StationLog::EndRecording()
{
    recorder_->Save();
    recorder_->Close();
}

void StationLog::SaveRecording()
{
    if (recorder_) EndRecording();
}

void StationLog::Timer4_Timer()
{
    const bool recording = recorder_->Mode() == RecorderMode::Recording;
    if (hooks_.showRecording) hooks_.showRecording(recording);
    if (wasRecording_ && !recording && !recorder_->LastError().isEmpty()) {
        // The input or the disk gave out in the middle of a recording.
        Report({QStringLiteral("Запись прервана: %1").arg(recorder_->LastError())});
    }
    wasRecording_ = recording;
}

void StationLog::Report(const QStringList& problems)
{
    if (!hooks_.showStatusLine) return;
    if (!problems.isEmpty()) {
        shownProblem_ = problems.join(QStringLiteral(" "));
        hooks_.showStatusLine(shownProblem_);
        return;
    }
    // All went well: take back what this log said before, and nothing else.
    if (shownProblem_.isEmpty()) return;
    if (!hooks_.statusLine || hooks_.statusLine() == shownProblem_) hooks_.showStatusLine(QString());
    shownProblem_.clear();
}

} // namespace stationlog
