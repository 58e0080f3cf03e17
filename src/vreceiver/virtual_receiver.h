#pragma once
// The simulated receiver behind the "sim" port, for users without a parallel
// port. It listens to the data register as the synthesizer would (through
// SynthDecoder), takes tuned = LO - its own intermediate frequency, and raises
// the carrier line while a station of its list is on the air within the
// passband:
//   status 127 (0x7F) - no carrier, 63 (0x3F) - carrier.
// A station is heard when |tuned - station| <= 2.5 kHz, half the finest
// tuning step: a station on the 5 kHz grid is heard on exactly one step, and
// one half-way between two steps on both rather than on neither.
// Until a well-formed word has been latched the receiver hears nothing.
//
// Stations, as text: entries separated by ';' or ',', each a frequency in
// kHz and either "on" (always on the air) or ON/OFF in whole seconds
// ("145500 4/4; 121500 2/6; 101700 on"). Patterns start, ON first, when the
// receiver is made.
//
// Audio (Audio()): 8000 Hz mono. While a station is heard, a motif of three
// notes of 250 ms and 250 ms of rest, repeating each second; the lowest note
// is 400 + 25 x (f/5 mod 32) Hz (f in kHz), the others 5/4 and 3/2 of it,
// sine at -12 dBFS peak over noise of -40 dBFS RMS. Otherwise noise of
// -50 dBFS RMS. Levels are relative to a sample value of 32767.
//
// Everything here runs on the thread that drives the port.

#include "audio_source.h"
#include "rig/port.h"
#include "rig/synth_decoder.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace radio {

class SettingsStore;

inline constexpr double kVirtualReceiverIf = 37490;     //!< kHz, default intermediate frequency
inline constexpr double kStationHalfBandwidth = 2.5;    //!< kHz

inline constexpr int kVirtualAudioRate = 8000;          //!< Hz
inline constexpr double kToneLevelDbfs = -12;           //!< sine peak of a heard station
inline constexpr double kStationNoiseDbfs = -40;        //!< RMS of the noise under it
inline constexpr double kQuietNoiseDbfs = -50;          //!< RMS with no station heard

struct Station {
    double frequency = 0;   //!< kHz
    int onSeconds = 0;      //!< with offSeconds 0: always on the air
    int offSeconds = 0;

    bool AlwaysOn() const { return offSeconds == 0; }
    bool OnAir(qint64 msSinceStart) const;
    // Lowest note of its audio motif, Hz.
    double ToneFrequency() const;
};

struct StationList {
    std::vector<Station> stations;
    QStringList skipped;    // entries that could not be read, as written
    QStringList problems;   // at most one message for all of them, ready to show the user
};

// How many skipped entries the message names, and how much of each.
inline constexpr int kSkippedEntriesNamed = 5;
inline constexpr int kSkippedEntryShown = 40;

// The one message for the entries a station list skipped (empty for none):
// the entry itself when there is one, else their count and the first few.
QString SkippedStationsMessage(const QStringList& skipped);

// Reads a stations text. Empty entries are ignored; entries that cannot be
// read are skipped and said in one message. Also takes the form the store gives for an
// unquoted list ("a, b, c").
StationList ParseStations(const QString& text);

// The list used when the store names none: a few broadcast FM, air band,
// 2 m amateur and marine stations, with runs of always-on carriers at most
// 700 kHz apart so that a scan started among them meets a carrier within
// 150 steps.
QString DefaultStations();

struct VirtualReceiverConfig {
    double intermediateFreq = kVirtualReceiverIf;   //!< kHz
    std::optional<QString> stations;                 // absent: DefaultStations()
};

// Section "Simulator": "IF" (kHz; absent or empty = 37490) and "Stations"
// (absent = the built-in list, empty = no stations).
VirtualReceiverConfig ReadVirtualReceiverConfig(const SettingsStore& store);

class VirtualReceiverAudio;

class VirtualReceiver : public ParallelPort {
public:
    using Clock = std::function<qint64()>;   // milliseconds from any fixed origin

    explicit VirtualReceiver(const VirtualReceiverConfig& config = {}, Clock clock = {});
    ~VirtualReceiver() override;
    VirtualReceiver(const VirtualReceiver&) = delete;
    VirtualReceiver& operator=(const VirtualReceiver&) = delete;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;
    QString Describe() const override { return QStringLiteral("sim"); }

    // kHz; empty until a load with 32 clock pulses has been latched, and
    // again after one with another count.
    std::optional<double> TunedFrequency() const { return tuned_; }
    std::optional<std::uint32_t> LastWord() const;
    const std::optional<DecodedLoad>& LastLoad() const { return lastLoad_; }

    double IntermediateFreq() const { return intermediateFreq_; }
    const std::vector<Station>& Stations() const { return stations_.stations; }
    const QStringList& Problems() const { return stations_.problems; }

    // Takes a new station list at once, keeping the tuning and the clock.
    void SetStations(StationList stations);

    // The station on the air in the passband now, if any.
    const Station* HeardStation() const;

    // Valid as long as the receiver.
    AudioSource& Audio();

private:
    void Tune(std::optional<double> tuned);
    void IndexStations();

    double intermediateFreq_;
    StationList stations_;
    Clock clock_;
    qint64 origin_;
    SynthDecoder decoder_;
    std::optional<DecodedLoad> lastLoad_;
    std::optional<double> tuned_;
    std::vector<int> byFrequency_;   // station indices in order of frequency, for tuning
    std::vector<int> inBand_;        // stations within the passband of tuned_, in list order
    int alwaysHeard_ = -1;           // one of them that never goes off, or -1
    std::unique_ptr<VirtualReceiverAudio> audio_;
};

// The virtual receiver behind `port` (looking through a trace), or null.
VirtualReceiver* FindVirtualReceiver(ParallelPort& port);

} // namespace radio
