#pragma once
// Picks the recorder from the store's "Audio" section.
//   Input: "auto" (or absent) - the simulated receiver's audio when the port
//                               in use is "sim", else the default sound input
//          "virtual"           - the simulated receiver's audio
//          anything else       - the sound input with that description

#include "pcm_source.h"
#include "recorder.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace radio {
class SettingsStore;
}

namespace stationlog {

inline const QString kAudio = QStringLiteral("Audio");
inline const QString kAudioInput = QStringLiteral("Input");
inline const QString kInputAuto = QStringLiteral("auto");
inline const QString kInputVirtual = QStringLiteral("virtual");

// Descriptions of the sound inputs the system offers now, default first.
QStringList InputDeviceDescriptions();

// `portInUse`: ParallelPort::Describe() of the port the program runs with.
// `virtualSource` (may be null, must outlive the recorder): the simulated
// receiver's audio.
std::unique_ptr<Recorder> MakeRecorder(const QString& input, const QString& portInUse,
                                       PcmSource* virtualSource);
std::unique_ptr<Recorder> MakeRecorder(const radio::SettingsStore& store, const QString& portInUse,
                                       PcmSource* virtualSource);

} // namespace stationlog
