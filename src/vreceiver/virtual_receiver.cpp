/*
 * Simulates a receiver on the parallel port. Each byte written to the data register goes to a
 * synthesizer decoder, and each well-formed load is turned into a tuned frequency (LO minus the
 * intermediate frequency). Tuning keeps the indices of the stations inside the passband.
 * ReadStatus and the audio source both ask HeardStation, which checks those stations against a
 * clock counted from construction. Station text is parsed into a list plus one user message for
 * the skipped entries. A separate index sorted by frequency lets Tune look only at nearby
 * stations, so IndexStations must run after every list change and before Tune.
 */
#include "virtual_receiver.h"

#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace radio {

namespace {

// Broadcast FM; air band (tower, ATIS, approach, VOLMET, guard); 2 m (SSB
// calling, beacon, APRS, FM calling, repeater); marine (ch 6, ch 16, AIS,
// weather).
const char* const kBuiltInStations =
    "101200 on; 101700 on; 102400 on; 103100 on; 103800 on; "
    "118100 3/7; 118450 on; 118900 4/6; 119150 on; 121500 2/6; "
    "144300 3/9; 144450 on; 144800 1/4; 145500 4/4; 145600 6/6; "
    "156300 3/5; 156800 2/6; 161975 1/3; 162400 on; 162550 on";

// A value that no store entry can hold, to tell an absent key from an empty one.
const QString kAbsent = QStringLiteral("\x01");

qint64 SteadyMilliseconds()
{
    using namespace std::chrono;
    // steady_clock never goes backwards, so changes to the wall clock cannot shift the on/off
    // patterns.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Converts dBFS to a linear sample value against full scale 32767; for example, -12 dBFS gives
// 32767 × 10^-0.6 ≈ 8231.
double Amplitude(double dbfs) { return 32767.0 * std::pow(10.0, dbfs / 20.0); }

} // namespace

bool Station::OnAir(qint64 msSinceStart) const
{
    // Stations marked "on", or with a zero OFF time, return here before the modulo, so a period of
    // zero is never divided by; 0/0 entries are rejected by the parser.
    if (AlwaysOn()) return true;
    const qint64 period = (static_cast<qint64>(onSeconds) + offSeconds) * 1000;
    // Pattern 4/4 gives a period of 8000 ms: at 5000 ms, 5000 % 8000 = 5000 is not below 4000, so
    // the station is off.
    return msSinceStart % period < static_cast<qint64>(onSeconds) * 1000;
}

double Station::ToneFrequency() const
{
    const long long step = std::llround(frequency / 5.0);
    // The double modulo keeps the remainder in 0..31 even for a negative step. For 145500 kHz the
    // step is 29100, and 29100 % 32 = 12, giving 400 + 300 = 700 Hz.
    return 400.0 + 25.0 * static_cast<double>(((step % 32) + 32) % 32);
}

StationList ParseStations(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    static const QRegularExpression entryForm(
        QStringLiteral(R"(^(\d+(?:\.\d+)?)\s+(?:(on)|(\d+)\s*/\s*(\d+))$)"),
        QRegularExpression::CaseInsensitiveOption);

    StationList list;
    // Commas also split, so the unquoted form "a, b, c" that the store returns parses the same as
    // a semicolon list.
    for (const QString& part : text.split(separators)) {
        // simplified() collapses runs of inner whitespace, so "145500   4 / 4" still matches the
        // pattern.
        const QString entry = part.simplified();
        if (entry.isEmpty()) continue;
        const QRegularExpressionMatch m = entryForm.match(entry);
        Station station;
        bool ok = m.hasMatch();
        if (ok) {
            station.frequency = m.captured(1).toDouble(&ok);
            // An empty group 2 means the ON/OFF form matched. An "on" entry keeps offSeconds at 0,
            // which makes it AlwaysOn. A count too large for int fails toInt, and the entry is
            // skipped.
            if (ok && m.captured(2).isEmpty()) {
                bool onOk = false;
                bool offOk = false;
                station.onSeconds = m.captured(3).toInt(&onOk);
                station.offSeconds = m.captured(4).toInt(&offOk);
                // 0/0 has no period; N/0 is simply always on.
                ok = onOk && offOk && station.onSeconds + static_cast<qint64>(station.offSeconds) > 0;
            }
        }
        if (!ok) {
            list.skipped << entry;
            continue;
        }
        list.stations.push_back(station);
    }
    // All bad entries are reported together in a single message rather than one message each.
    if (!list.skipped.isEmpty()) list.problems << SkippedStationsMessage(list.skipped);
    return list;
}

QString SkippedStationsMessage(const QStringList& skipped)
{
    // A list can hold any number of bad entries, and an entry any length:
    // one box of bounded size says them all.
    const auto shown = [](const QString& entry) {
        return entry.size() <= kSkippedEntryShown ? entry : entry.left(kSkippedEntryShown) + QStringLiteral("…");
    };
    const QString expected = QStringLiteral("Ожидается частота в кГц и on или время в эфире/паузы в секундах, "
                                            "например \"145500 4/4\" или \"101700 on\".");
    // Returns an empty string when nothing was skipped, so callers can test the result with
    // isEmpty.
    if (skipped.isEmpty()) return {};
    if (skipped.size() == 1)
        return QStringLiteral("Станция \"%1\" в списке [Simulator] Stations не распознана и пропущена. %2")
            .arg(shown(skipped.front()), expected);
    QStringList first;
    // At most five entries are quoted, each cut to 40 characters plus an ellipsis. With seven
    // skipped entries the text reads 7 ("a", "b", "c", "d", "e", …).
    for (const QString& entry : skipped.mid(0, kSkippedEntriesNamed)) first << QStringLiteral("\"%1\"").arg(shown(entry));
    const QString more = skipped.size() > kSkippedEntriesNamed ? QStringLiteral(", …") : QString();
    return QStringLiteral("Записей в списке [Simulator] Stations, которые не распознаны и пропущены: %1 "
                          "(%2%3). %4")
        .arg(skipped.size())
        .arg(first.join(QStringLiteral(", ")), more, expected);
}

QString DefaultStations()
{
    // The built-in list is plain ASCII, so Latin-1 conversion is exact.
    return QString::fromLatin1(kBuiltInStations);
}

VirtualReceiverConfig ReadVirtualReceiverConfig(const SettingsStore& store)
{
    VirtualReceiverConfig config;
    const QString ifText = store.ReadSetting(kSimulator, kSimulatorIf);
    // A blank IF setting keeps the default 37490 kHz; otherwise LeadingNumber reads the value from
    // the start of the text.
    if (!ifText.trimmed().isEmpty()) config.intermediateFreq = LeadingNumber(ifText);
    // The sentinel default tells a missing key, which selects the built-in list, from a key that
    // is present but empty, which means no stations.
    const QString stations = store.ReadSetting(kSimulator, kSimulatorStations, kAbsent);
    if (stations != kAbsent) config.stations = stations;
    return config;
}

// The receiver's loudspeaker, as a pull source.
class VirtualReceiverAudio : public AudioSource {
public:
    // Holds a reference to the receiver that owns it through audio_, so the reference stays valid
    // for the audio object's whole life.
    explicit VirtualReceiverAudio(const VirtualReceiver& receiver) : receiver_(receiver) {}

    int SampleRate() const override { return kVirtualAudioRate; }

    qint64 Read(std::int16_t* out, qint64 frames) override
    {
        // These levels are computed once, on the first Read, and shared by every instance.
        static const double toneAmplitude = Amplitude(kToneLevelDbfs);
        // Uniform noise in [-a, a] has an RMS of a / sqrt(3).
        static const double stationNoise = Amplitude(kStationNoiseDbfs) * std::sqrt(3.0);
        static const double quietNoise = Amplitude(kQuietNoiseDbfs) * std::sqrt(3.0);
        // Four slots of 2000 frames make an 8000-frame cycle: three notes and one rest per second.
        constexpr qint64 noteFrames = kVirtualAudioRate / 4;     // 250 ms
        constexpr qint64 rampFrames = kVirtualAudioRate / 200;   // 5 ms, no clicks
        static constexpr double kIntervals[3] = {1.0, 1.25, 1.5};

        // The station is looked up once per call, so a change in what is heard takes effect at the
        // next buffer, not mid-buffer.
        const Station* station = receiver_.HeardStation();
        const double base = station ? station->ToneFrequency() : 0.0;
        for (qint64 i = 0; i < frames; ++i, ++frame_) {
            double value = 0;
            if (station) {
                // frame_ keeps counting across calls, so the motif continues smoothly between
                // buffers. Its timing is independent of the clock that OnAir uses.
                const qint64 inCycle = frame_ % (4 * noteFrames);
                const qint64 note = inCycle / noteFrames;
                if (note < 3) {
                    const qint64 inNote = inCycle % noteFrames;
                    // With 40-frame ramps, frame 10 of a note is scaled by 0.25 and frame 1990 by
                    // (1999 − 1990) / 40 = 0.225; the middle of the note is at 1.0.
                    const double ramp = std::min<double>(
                        {1.0, double(inNote) / rampFrames, double(noteFrames - 1 - inNote) / rampFrames});
                    // Phase is accumulated rather than computed from the frame number, so changing
                    // notes causes no jump in the waveform. At 700 Hz the three notes are 700, 875
                    // and 1050 Hz.
                    phase_ += 2 * std::numbers::pi * base * kIntervals[note] / kVirtualAudioRate;
                    if (phase_ > 2 * std::numbers::pi) phase_ -= 2 * std::numbers::pi;
                    value = toneAmplitude * ramp * std::sin(phase_);
                }
                // Noise is added during the rest slot as well, so the station's noise floor stays
                // continuous.
                value += stationNoise * Noise();
            } else {
                value = quietNoise * Noise();
            }
            // Rounds and clamps to the 16-bit range before the narrowing cast.
            out[i] = static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
        }
        return frames;
    }

private:
    // Uniform in [-1, 1), xorshift32: cheap and the same on every run.
    double Noise()
    {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        // Dividing the 32-bit state by 2^31 maps it to [0, 2), and subtracting 1 maps that to [-1,
        // 1). A nonzero xorshift state never becomes zero.
        return static_cast<double>(noise_) / 2147483648.0 - 1.0;
    }

    const VirtualReceiver& receiver_;
    qint64 frame_ = 0;
    double phase_ = 0;
    std::uint32_t noise_ = 2463534242u;
};

// origin_ reads clock_, so clock_ must stay declared before origin_. An empty Clock falls back to
// the steady clock. An absent station text uses the built-in list, while an empty one parses to no
// stations.
VirtualReceiver::VirtualReceiver(const VirtualReceiverConfig& config, Clock clock)
    : intermediateFreq_(config.intermediateFreq),
      stations_(ParseStations(config.stations.value_or(DefaultStations()))),
      clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)),
      origin_(clock_()),
      audio_(std::make_unique<VirtualReceiverAudio>(*this))
{
    // tuned_ starts empty, so nothing is heard until the first good load.
    IndexStations();
}

VirtualReceiver::~VirtualReceiver() = default;

void VirtualReceiver::WriteData(std::uint8_t value)
{
    // The decoder reports other kinds of events besides loads; only DecodedLoad ones change the
    // tuning.
    const auto event = decoder_.Feed(value);
    if (!event) return;
    const auto* load = std::get_if<DecodedLoad>(&*event);
    if (!load) return;
    // The load is kept even when its pulse count is wrong, so LastLoad shows what was actually
    // sent. With the default IF, an LO of 182990 kHz tunes 145500 kHz.
    lastLoad_ = *load;
    // A word with the wrong number of bits leaves the synthesizer anywhere.
    if (load->WrongPulseCount()) Tune(std::nullopt);
    else Tune(SynthLoFrequency(load->word) - intermediateFreq_);
}

void VirtualReceiver::SetStations(StationList stations)
{
    stations_ = std::move(stations);
    IndexStations();
    // The old inBand_ indices refer to the previous list, so the receiver re-tunes at the same
    // frequency. origin_ is unchanged, so the patterns keep their phase.
    Tune(tuned_);
}

void VirtualReceiver::IndexStations()
{
    const auto& list = stations_.stations;
    byFrequency_.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) byFrequency_[i] = static_cast<int>(i);
    // A stable sort keeps list order among stations on the same frequency.
    std::stable_sort(byFrequency_.begin(), byFrequency_.end(), [&list](int a, int b) {
        return list[static_cast<std::size_t>(a)].frequency < list[static_cast<std::size_t>(b)].frequency;
    });
}

void VirtualReceiver::Tune(std::optional<double> tuned)
{
    tuned_ = tuned;
    // The in-band state is cleared even when tuning to nothing, so an unlatched or bad word hears
    // no station.
    inBand_.clear();
    alwaysHeard_ = -1;
    if (!tuned_) return;
    // A load costs the same however long the list: only the stations near
    // the tuned frequency are looked at. The window is a little wider than
    // the passband, and the passband test below is the exact one.
    const auto& list = stations_.stations;
    const double t = *tuned_;
    // A NaN compares false with everything, so it would match no station anyway; returning here
    // also keeps it out of the binary search.
    if (std::isnan(t)) return;
    // At 145500 kHz the search starts at the first station at or above 145496.5 kHz and stops past
    // 145503.5 kHz. The exact test then keeps 145502.5 kHz and drops 145503 kHz.
    auto it = std::lower_bound(byFrequency_.begin(), byFrequency_.end(), t - kStationHalfBandwidth - 1,
                               [&list](int i, double f) { return list[static_cast<std::size_t>(i)].frequency < f; });
    for (; it != byFrequency_.end(); ++it) {
        const Station& s = list[static_cast<std::size_t>(*it)];
        if (s.frequency > t + kStationHalfBandwidth + 1) break;
        if (std::fabs(t - s.frequency) <= kStationHalfBandwidth) inBand_.push_back(*it);
    }
    // The first station of the list on the air is the one heard.
    std::sort(inBand_.begin(), inBand_.end());
    // The first always-on station in band is cached. HeardStation returns it without consulting
    // the clock or any timed stations.
    for (int i : inBand_) {
        if (list[static_cast<std::size_t>(i)].AlwaysOn()) {
            alwaysHeard_ = i;
            break;
        }
    }
}

const Station* VirtualReceiver::HeardStation() const
{
    if (alwaysHeard_ >= 0) return &stations_.stations[static_cast<std::size_t>(alwaysHeard_)];
    if (inBand_.empty()) return nullptr;
    // Time is counted from origin_, so every pattern starts in its ON phase at construction. The
    // clock is read only when timed stations are in band.
    const qint64 sinceStart = clock_() - origin_;
    for (int i : inBand_) {
        const Station& s = stations_.stations[static_cast<std::size_t>(i)];
        if (s.OnAir(sinceStart)) return &s;
    }
    return nullptr;
}

std::uint8_t VirtualReceiver::ReadStatus()
{
    // Carrier is reported whenever HeardStation finds a station, the same test the audio uses.
    return HeardStation() ? kStatusCarrier : kStatusIdle;
}

std::optional<std::uint32_t> VirtualReceiver::LastWord() const
{
    // Returns the word of the last load, even one whose pulse count was wrong.
    if (!lastLoad_) return std::nullopt;
    return lastLoad_->word;
}

AudioSource& VirtualReceiver::Audio()
{
    return *audio_;
}

VirtualReceiver* FindVirtualReceiver(ParallelPort& port)
{
    // Follows the Wrapped() chain from the given port until it ends, returning the first layer
    // that is a VirtualReceiver.
    for (ParallelPort* p = &port; p; p = p->Wrapped())
        if (auto* receiver = dynamic_cast<VirtualReceiver*>(p)) return receiver;
    return nullptr;
}

} // namespace radio
