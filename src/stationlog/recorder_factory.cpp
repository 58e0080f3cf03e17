/*
 * Turns the audio input setting and the port in use into a Recorder: a SourceRecorder over the
 * simulated receiver's audio, or a CaptureRecorder for the default or a named sound input.
 */
#include "recorder_factory.h"

#include "capture_recorder.h"
#include "source_recorder.h"

#include "store/settings_store.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace stationlog {

QStringList InputDeviceDescriptions()
{
    QStringList result;
    const QAudioDevice defaultInput = QMediaDevices::defaultAudioInput();
    if (!defaultInput.isNull()) result << defaultInput.description();
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice& input : inputs) {
        // The default input is listed once and first; any input equal to it is skipped in the
        // loop.
        if (input != defaultInput) result << input.description();
    }
    return result;
}

std::unique_ptr<Recorder> MakeRecorder(const QString& inputText, const QString& portInUse,
                                       PcmSource* virtualSource)
{
    const QString input = inputText.trimmed();
    // For example, "Auto" with port "SIM" picks the virtual source, and so does "virtual" with any
    // port; "auto" with another port falls through to the default capture input.
    const bool useVirtual =
        input.compare(kInputVirtual, Qt::CaseInsensitive) == 0
        || ((input.isEmpty() || input.compare(kInputAuto, Qt::CaseInsensitive) == 0)
            && portInUse.compare(QStringLiteral("sim"), Qt::CaseInsensitive) == 0);
    if (useVirtual) return std::make_unique<SourceRecorder>(virtualSource);
    if (input.isEmpty() || input.compare(kInputAuto, Qt::CaseInsensitive) == 0)
        return std::make_unique<CaptureRecorder>();
    return std::make_unique<CaptureRecorder>(input);
}

std::unique_ptr<Recorder> MakeRecorder(const radio::SettingsStore& store, const QString& portInUse,
                                       PcmSource* virtualSource)
{
    // An absent setting reads as auto.
    return MakeRecorder(store.ReadSetting(kAudio, kAudioInput, kInputAuto), portInUse, virtualSource);
}

} // namespace stationlog
