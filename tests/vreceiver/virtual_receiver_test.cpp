/*
 * Tests the simulated receiver: how station lists are read from text and from the settings store,
 * which station a tuning hears, when on/off patterns put a station on the air, how the port
 * factory hands back the simulated set, and what audio it plays. A Rig drives the receiver with a
 * clock the test sets by hand, so timing is checked at exact milliseconds. Tuning goes through the
 * same data writes a real load would make, built by LoadWrites. Audio checks measure level as RMS
 * in dBFS and pitch with a Goertzel filter.
 */
#include "support/load_writes.h"

#include "ports/port_factory.h"
#include "store/settings_store.h"
#include "ports/trace_port.h"
#include "vreceiver/virtual_receiver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace radio {
namespace {

using telvaro_test::LoadWrites;
using telvaro_test::WordForLo;

// A receiver on a hand-driven clock.
struct Rig {
    // The receiver's clock callback reads `now` through `this`, so a test moves time just by
    // assigning to now. now is declared before receiver, so it is set before the receiver is built
    // and can first read the clock.
    explicit Rig(const QString& stations, double intermediateFreq = kVirtualReceiverIf, qint64 start = 0)
        : now(start), receiver({intermediateFreq, stations}, [this] { return now; })
    {
    }
    // Builds the write sequence for the word of a local-oscillator frequency and feeds each value
    // to WriteData in order, as the control line would carry it.
    void TuneLo(double loKhz, int pulses = 32)
    {
        auto writes = LoadWrites(WordForLo(loKhz), LoadSequence::Sent1);
        // With pulses 31, the two writes just before the final one are removed, leaving a load one
        // clock short; HearsNothingUntilAWellFormedLoad then expects clockPulses 31 and no tuning.
        if (pulses == 31) writes.erase(writes.end() - 3, writes.end() - 1);   // last bit's clock pulse
        for (auto w : writes) receiver.WriteData(w);
    }
    // Hearing a station means setting the LO kVirtualReceiverIf above it. A Rig built with another
    // IF would tune elsewhere, so that case calls TuneLo directly.
    void Tune(double tunedKhz) { TuneLo(tunedKhz + kVirtualReceiverIf); }

    // Milliseconds as the receiver sees them; patterns are in seconds, so a 4/4 station changes
    // state every 4000.
    qint64 now;
    VirtualReceiver receiver;
};

// Entries split on ';' or ',', with blanks around tokens and empty entries ignored; 'on' in any
// case means always on and is stored as 0/0. In the last case, five entries are skipped: no
// frequency, a single number after the frequency, an explicit 0/0, fractional seconds, and 'on'
// alone.
TEST(Stations, ReadsEntriesWhateverTheSeparator)
{
    // skipped counts rejected entries; problems must then hold exactly one message, and none when
    // nothing was rejected.
    struct Case { const char* text; std::vector<Station> expected; int skipped; };
    const Case cases[] = {
        {"145500 4/4; 121500 2/6; 101700 on", {{145500, 4, 4}, {121500, 2, 6}, {101700, 0, 0}}, 0},
        {"145500 4/4,121500 2/6 ,101700 ON", {{145500, 4, 4}, {121500, 2, 6}, {101700, 0, 0}}, 0},
        // What the store gives for an unquoted comma list.
        {"145500 4/4, 121500 2/6, 101700 on", {{145500, 4, 4}, {121500, 2, 6}, {101700, 0, 0}}, 0},
        {" 145500   4 / 4 ;; , ", {{145500, 4, 4}}, 0},
        {"145512.5 on; 145500 3/0", {{145512.5, 0, 0}, {145500, 3, 0}}, 0},
        {"", {}, 0},
        {"abc; 145500 4; 145500 0/0; 145500 2.5/4; on; 101700 on", {{101700, 0, 0}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const StationList list = ParseStations(QString::fromUtf8(c.text));
        ASSERT_EQ(list.stations.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(list.stations[i].frequency, c.expected[i].frequency);
            EXPECT_EQ(list.stations[i].onSeconds, c.expected[i].onSeconds);
            EXPECT_EQ(list.stations[i].offSeconds, c.expected[i].offSeconds);
        }
        EXPECT_EQ(list.skipped.size(), c.skipped);
        EXPECT_EQ(list.problems.size(), c.skipped ? 1 : 0);   // one message for them all
    }
}

// However many entries are bad, and however long, one message of bounded
// size says how many and names the first few.
TEST(Stations, SkippedEntriesMakeOneBoundedMessage)
{
    // 100 000 bad entries after one good one: the message gives the count, quotes the first
    // kSkippedEntriesNamed entries and not the next, and stays under 600 characters.
    QStringList bad;
    for (int i = 0; i < 100'000; ++i) bad << QStringLiteral("bad%1").arg(i);
    const StationList many = ParseStations(QStringLiteral("145500 on; ") + bad.join(QStringLiteral("; ")));
    EXPECT_EQ(many.stations.size(), 1u);
    EXPECT_EQ(many.skipped.size(), 100'000);
    ASSERT_EQ(many.problems.size(), 1);
    const QString& m = many.problems.front();
    EXPECT_TRUE(m.contains(QStringLiteral(": 100000 ("))) << m.toStdString();
    for (int i = 0; i < kSkippedEntriesNamed; ++i) EXPECT_TRUE(m.contains(QStringLiteral("\"bad%1\"").arg(i)));
    EXPECT_FALSE(m.contains(QStringLiteral("\"bad%1\"").arg(kSkippedEntriesNamed)));
    EXPECT_LT(m.size(), 600);

    // A single huge entry is shown shortened; "%1" in an entry stays as typed.
    const QString huge = QStringLiteral("%1 ") + QString(100'000, u'x');
    // One entry of 100 000 characters starting with '%1': the message begins with the entry as
    // typed, '%1' unreplaced, and is cut to under 300 characters, while skipped keeps the entry
    // whole.
    const StationList one = ParseStations(huge);
    ASSERT_EQ(one.problems.size(), 1);
    EXPECT_TRUE(one.problems.front().startsWith(QStringLiteral("Станция \"%1 xxx")));
    EXPECT_LT(one.problems.front().size(), 300);
    EXPECT_EQ(one.skipped.front(), huge);
    // Two short bad entries: the count, then both quoted and comma-separated in brackets, ending
    // with a period.
    EXPECT_TRUE(ParseStations(QStringLiteral("a; b")).problems.front().contains(QStringLiteral(": 2 (\"a\", \"b\").")));
}

TEST(Stations, ProblemNamesTheEntrySkipped)
{
    // A letter O in place of a zero makes the second entry unreadable; the first station stays and
    // the problem quotes the skipped entry as written.
    Rig rig(QStringLiteral("145500 on; 14550O on"));
    ASSERT_EQ(rig.receiver.Problems().size(), 1);
    EXPECT_TRUE(rig.receiver.Problems().front().contains(QStringLiteral("\"14550O on\"")));
    EXPECT_EQ(rig.receiver.Stations().size(), 1u);
}

// The passband is ±2.5 kHz and inclusive: 145502.5 and 145497.5 still hear the 145500 station,
// 145505 and 145495 do not. The tests treat status 63 as heard and 127 as silent. TunedFrequency
// is set whether or not anything is heard.
TEST(VirtualReceiver, HearsAStationWithinTwoAndAHalfKilohertz)
{
    struct Case { double tuned; std::uint8_t status; };
    const Case cases[] = {
        {145500, 63}, {145502.5, 63}, {145497.5, 63}, {145505, 127}, {145495, 127}, {101700, 127},
    };
    Rig rig(QStringLiteral("145500 on"));
    for (const Case& c : cases) {
        rig.Tune(c.tuned);
        EXPECT_EQ(rig.receiver.ReadStatus(), c.status) << c.tuned;
        ASSERT_TRUE(rig.receiver.TunedFrequency());
        EXPECT_DOUBLE_EQ(*rig.receiver.TunedFrequency(), c.tuned);
    }
}

TEST(VirtualReceiver, TunedIsLoMinusItsOwnIntermediateFrequency)
{
    // The program thinks IF 37490; the simulated set has 10.7 MHz.
    Rig rig(QStringLiteral("73790 on"), 10700);
    // The receiver subtracts its own IF: 84490 − 10700 = 73790, the station's frequency, while
    // LastWord keeps the word as the program sent it.
    rig.TuneLo(84490);
    EXPECT_DOUBLE_EQ(*rig.receiver.TunedFrequency(), 73790);
    EXPECT_EQ(rig.receiver.ReadStatus(), 63);
    EXPECT_EQ(rig.receiver.LastWord(), WordForLo(84490));
}

TEST(VirtualReceiver, HearsNothingUntilAWellFormedLoad)
{
    // Before any complete load there is no tuned frequency and no word, and the status is silent.
    Rig rig(QStringLiteral("47000 on"));
    EXPECT_FALSE(rig.receiver.TunedFrequency());
    EXPECT_FALSE(rig.receiver.LastWord());
    EXPECT_EQ(rig.receiver.ReadStatus(), 127);
    rig.receiver.WriteData(8);   // a single write tunes nothing
    EXPECT_EQ(rig.receiver.ReadStatus(), 127);

    rig.Tune(47000);
    EXPECT_EQ(rig.receiver.ReadStatus(), 63);
    // A load one clock pulse short drops the earlier tuning instead of keeping it: TunedFrequency
    // empties and the status goes silent, yet LastLoad still records the 31 pulses.
    rig.TuneLo(84490, 31);
    EXPECT_FALSE(rig.receiver.TunedFrequency());
    EXPECT_EQ(rig.receiver.ReadStatus(), 127);
    EXPECT_EQ(rig.receiver.LastLoad()->clockPulses, 31);
}

TEST(VirtualReceiver, PatternsRunFromCreationOnFirst)
{
    struct Case { qint64 sinceCreation; std::uint8_t status; };
    // Patterns run from creation, on-phase first. For 4/4 the cycle is 8000 ms: 0–3999 on,
    // 4000–7999 off, 8000 on again; 84 500 is ten cycles plus 4500, which falls in the off half.
    const Case fourFour[] = {{0, 63}, {3999, 63}, {4000, 127}, {7999, 127}, {8000, 63}, {80000 + 4500, 127}};
    // Creating the receiver at 1 000 000 ms shows the phase counts from creation, not from clock
    // zero.
    Rig rig(QStringLiteral("145500 4/4; 121500 2/6; 101700 0/5"), kVirtualReceiverIf, 1'000'000);
    rig.Tune(145500);
    for (const Case& c : fourFour) {
        rig.now = 1'000'000 + c.sinceCreation;
        EXPECT_EQ(rig.receiver.ReadStatus(), c.status) << "4/4 at " << c.sinceCreation;
    }
    // 2/6 has an 8000 ms cycle: on for 0–1999, off for 2000–7999.
    const Case twoSix[] = {{1999, 63}, {2000, 127}, {7999, 127}, {8000, 63}};
    rig.Tune(121500);
    for (const Case& c : twoSix) {
        rig.now = 1'000'000 + c.sinceCreation;
        EXPECT_EQ(rig.receiver.ReadStatus(), c.status) << "2/6 at " << c.sinceCreation;
    }
    // 0/5 is zero seconds on in each cycle, so this station is never heard, whereas 'on', also
    // stored as 0/0, always is.
    rig.Tune(101700);
    rig.now = 1'000'000;
    EXPECT_EQ(rig.receiver.ReadStatus(), 127) << "never on the air";
}

TEST(VirtualReceiver, AnyStationOnTheAirInThePassbandIsHeard)
{
    // Both stations lie in the passband of 145500. At 2500 ms the 2/2 one is in its off half
    // (2000–3999 of 4000) and the 1/1 one is on (500 into its 2000 cycle); at 3500 the 1/1 one is
    // 1500 in, so off too.
    Rig rig(QStringLiteral("145500 2/2; 145502.5 1/1"));
    rig.Tune(145500);
    rig.now = 2500;   // first off, second on
    EXPECT_EQ(rig.receiver.ReadStatus(), 63);
    EXPECT_DOUBLE_EQ(rig.receiver.HeardStation()->frequency, 145502.5);
    rig.now = 3500;   // both off
    EXPECT_EQ(rig.receiver.ReadStatus(), 127);
}

// The lookup by frequency hears what walking the whole list would: within the
// passband the first always-on station of the list, else the first one on the
// air, on a list out of order,
// with duplicates and stations exactly at the passband's edges.
TEST(VirtualReceiver, LookupByFrequencyHearsWhatTheWholeListWould)
{
    // The list is out of order, repeats 145500 and 145502.5 with different patterns, and has
    // stations exactly 2.5 kHz from tested tunings, so the inclusive edges are hit.
    const QString text = QStringLiteral(
        "145510 3/5; 145497.5 on; 145500 1/1; 145500 on; 145502.5 2/2; 101700 on; 145492.5 on; "
        "145507.5 1/3; 145505 4/4; 47000 on; 220000 1/1; 145502.5 on");
    Rig rig(text);
    const auto& list = rig.receiver.Stations();
    for (double tuned : {145490.0, 145495.0, 145497.5, 145500.0, 145502.5, 145505.0, 145507.5, 145510.0,
                         145512.5, 47000.0, 46997.5, 220002.5, 101700.0, 150000.0}) {
        for (qint64 now : {0, 1500, 2500, 3500, 6500}) {
            SCOPED_TRACE(QStringLiteral("%1 kHz at %2 ms").arg(tuned).arg(now).toStdString());
            rig.now = now;
            rig.Tune(tuned);
            const Station* expected = nullptr;
            // Reference walk: the first pass takes the first always-on station in the band, the
            // second the first one on the air now, and expected is set only once. Tuned to 145500,
            // the always-on 145497.5 wins over the earlier patterned 145510.
            for (bool alwaysOnly : {true, false}) {
                for (const Station& st : list) {
                    if (!expected && std::fabs(tuned - st.frequency) <= kStationHalfBandwidth &&
                        (alwaysOnly ? st.AlwaysOn() : st.OnAir(now)))
                        expected = &st;
                }
            }
            // Compared as pointers, so the receiver must return the very entry of its own Stations
            // list, including the right one among duplicates.
            EXPECT_EQ(rig.receiver.HeardStation(), expected);
        }
    }
    // A new list is looked up as well, keeping the tuning.
    rig.Tune(145500);
    // The tuning stays at 145500 and no new load is made; 145501 is 1 kHz away and always on, so
    // it is heard at once.
    rig.receiver.SetStations(ParseStations(QStringLiteral("101700 on; 145501 on")));
    ASSERT_TRUE(rig.receiver.HeardStation());
    EXPECT_DOUBLE_EQ(rig.receiver.HeardStation()->frequency, 145501);
}

// A range scan at the 5 kHz step, 400 ms per step, polled every 10 ms as the
// carrier monitor would.
TEST(VirtualReceiver, DefaultStationsStopAScanWithinAMinuteInTheirBusySegments)
{
    struct Segment { int from; int to; };
    // Segments in kHz where a scan must meet a station; a scan starts every 50 kHz within each.
    const Segment segments[] = {{100500, 103800}, {117750, 119150}, {143750, 144450}, {161700, 162550}};
    qint64 now = 0;
    // An empty config, with its own clock, gives the built-in stations.
    VirtualReceiver receiver({}, [&now] { return now; });
    // Each load uses the tuner state of a first start and the band line for that position, so the
    // word and line match what the program itself would send.
    const TunerState s = telvaro_test::FirstStartTuner();
    auto load = [&](int kHz) {
        for (auto w : LoadWrites(static_cast<std::uint32_t>(ControlWordValue(s, PositionOf(s, kHz))),
                                 LoadSequence::Sent1, BandLineFor(s, PositionOf(s, kHz))))
            receiver.WriteData(w);
    };
    for (const Segment& seg : segments) {
        for (int start = seg.from; start <= seg.to; start += 50) {
            int steps = 0;
            bool met = false;
            // Steps of 5 kHz, at most 150 (750 kHz). Each step polls 40 times 10 ms apart, a 400
            // ms dwell, and the scan stops at the first poll that reads 63.
            for (int f = start; !met && steps < 150; f += 5, ++steps) {
                load(f);
                for (int poll = 0; poll < 40 && !met; ++poll, now += 10) met = receiver.ReadStatus() == 63;
            }
            EXPECT_TRUE(met) << "scan from " << start;
            now += 1234;   // next scan starts at another phase
        }
    }
}

TEST(VirtualReceiver, DefaultStationsLieInTheDefaultBandAndReadCleanly)
{
    // A default receiver must read its built-in list with no problems, and every station lies
    // within 47–220 MHz.
    VirtualReceiver receiver;
    EXPECT_TRUE(receiver.Problems().isEmpty());
    EXPECT_GE(receiver.Stations().size(), 5u);
    for (const Station& st : receiver.Stations()) {
        EXPECT_GE(st.frequency, 47000);
        EXPECT_LE(st.frequency, 220000);
    }
}

// Writes hand-made INI text to a temporary file and opens a SettingsStore on it. Each call
// replaces and destroys the previous store, so a reference from one call is only used before the
// next.
class StoreConfig : public ::testing::Test {
protected:
    SettingsStore& StoreWith(const QByteArray& ini)
    {
        // A new file each time: QSettings caches a file by name, size and time.
        const QString path = dir_.filePath(QStringLiteral("Telvaro%1.ini").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        store_ = std::make_unique<SettingsStore>(path);
        return *store_;
    }
    QTemporaryDir dir_;
    int files_ = 0;
    std::unique_ptr<SettingsStore> store_;
};

TEST_F(StoreConfig, ReadsHandWrittenStationLists)
{
    struct Case { const char* ini; std::vector<double> frequencies; };
    // Quoted text keeps its ';'; the store's reading of an unquoted comma list still parses;
    // lower-case section and key names still match; an empty value gives no stations and no
    // problem.
    const Case cases[] = {
        {"[Simulator]\nStations=\"145500 4/4; 121500 2/6; 101700 on\"\n", {145500, 121500, 101700}},
        {"[Simulator]\nStations=145500 4/4, 121500 2/6,101700 on\n", {145500, 121500, 101700}},
        // Unquoted, ';' starts a comment: only the first entry survives.
        {"[Simulator]\nStations=145500 4/4; 121500 2/6\n", {145500}},
        {"[simulator]\nstations=145500 on\n", {145500}},
        {"[Simulator]\nStations=\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        const VirtualReceiverConfig config = ReadVirtualReceiverConfig(StoreWith(c.ini));
        VirtualReceiver receiver(config);
        std::vector<double> frequencies;
        for (const Station& st : receiver.Stations()) frequencies.push_back(st.frequency);
        EXPECT_EQ(frequencies, c.frequencies);
        EXPECT_TRUE(receiver.Problems().isEmpty());
    }
}

TEST_F(StoreConfig, AbsentKeysGiveTheDefaults)
{
    // With no [Simulator] section the IF is 37490 and stations stays unset; IF can be set without
    // stations.
    const VirtualReceiverConfig config = ReadVirtualReceiverConfig(StoreWith("[Settings]\nGUN=37490\n"));
    EXPECT_DOUBLE_EQ(config.intermediateFreq, 37490);
    EXPECT_FALSE(config.stations);
    EXPECT_DOUBLE_EQ(ReadVirtualReceiverConfig(StoreWith("[Simulator]\nIF=10700\n")).intermediateFreq, 10700);
}

TEST_F(StoreConfig, SimPortIsTheConfiguredVirtualReceiver)
{
    // No devices are listed, so 'auto' also lands on the simulator. In all three choices,
    // including the one with a trace file, the port found is the configured receiver, with IF
    // 10700, only 73790 kept, one problem, and described as 'sim'.
    PortFactoryHooks hooks;
    hooks.listDevices = [] { return QStringList(); };
    hooks.simulator = ReadVirtualReceiverConfig(StoreWith("[Simulator]\nIF=10700\nStations=\"73790 on; bad\"\n"));
    const QString trace = dir_.filePath(QStringLiteral("t.vcd"));

    struct Case { QString device; QString tracePath; };
    for (const Case& c : {Case{QStringLiteral("sim"), QString()}, Case{QStringLiteral("auto"), QString()},
                          Case{QStringLiteral("sim"), trace}}) {
        SCOPED_TRACE(c.device.toStdString() + " " + c.tracePath.toStdString());
        PortChoice choice = OpenPort(c.device, c.tracePath, hooks);
        ASSERT_TRUE(choice.port);
        VirtualReceiver* receiver = FindVirtualReceiver(*choice.port);
        ASSERT_TRUE(receiver);
        EXPECT_DOUBLE_EQ(receiver->IntermediateFreq(), 10700);
        EXPECT_EQ(receiver->Stations().size(), 1u);
        EXPECT_EQ(choice.problems.size(), 1) << choice.problems.join(u'\n').toStdString();
        EXPECT_EQ(choice.port->Describe(), QStringLiteral("sim"));
    }
    // The old call, without hooks, still gives a receiver with the built-in stations.
    PortChoice plain = OpenPort(QStringLiteral("sim"), QString());
    ASSERT_TRUE(FindVirtualReceiver(*plain.port));
    EXPECT_FALSE(FindVirtualReceiver(*plain.port)->Stations().empty());
}

double Rms(const std::vector<std::int16_t>& samples)
{
    double sum = 0;
    for (auto v : samples) sum += double(v) * v;
    return std::sqrt(sum / samples.size());
}

// Full scale is 32767, so a full-scale sine's peak is 0 dBFS and its RMS about −3 dBFS.
double Dbfs(double rms) { return 20 * std::log10(rms / 32767); }

// Power at one frequency (Goertzel), normalised to the block length.
double PowerAt(const std::vector<std::int16_t>& samples, double hz, int rate)
{
    // k is the Goertzel coefficient 2cos(2πf/rate). The recursion runs over the whole block, and
    // s1² + s2² − k·s1·s2 divided by N² gives a tone's power independent of block length.
    const double k = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double s1 = 0, s2 = 0;
    for (auto v : samples) {
        const double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / (double(samples.size()) * samples.size());
}

TEST(VirtualReceiverAudio, QuietNoiseWhenNothingIsHeard)
{
    Rig rig(QStringLiteral("145500 4/4"));
    AudioSource& audio = rig.receiver.Audio();
    EXPECT_EQ(audio.SampleRate(), 8000);
    // 8000 samples at 8000 Hz are one second; Read returns how many it filled.
    std::vector<std::int16_t> block(8000);
    EXPECT_EQ(audio.Read(block.data(), 8000), 8000);   // nothing tuned
    EXPECT_NEAR(Dbfs(Rms(block)), kQuietNoiseDbfs, 1.0);

    // 4/4 at 5000 ms is in the off half, so tuned to a silent station the noise stays at the same
    // level.
    rig.Tune(145500);
    rig.now = 5000;   // off the air
    audio.Read(block.data(), 8000);
    EXPECT_NEAR(Dbfs(Rms(block)), kQuietNoiseDbfs, 1.0);
}

TEST(VirtualReceiverAudio, StationsSoundAsTheirOwnMotif)
{
    Rig rig(QStringLiteral("145500 on; 101700 on"));
    const Station first = rig.receiver.Stations()[0];
    const Station second = rig.receiver.Stations()[1];
    ASSERT_NE(first.ToneFrequency(), second.ToneFrequency());

    AudioSource& audio = rig.receiver.Audio();
    std::vector<std::int16_t> note(2000);   // the first note of a motif, 250 ms
    rig.Tune(145500);
    audio.Read(note.data(), 2000);
    const double own = PowerAt(note, first.ToneFrequency(), 8000);
    // A factor of 100 demands 20 dB between the station's own tone and the other one.
    EXPECT_GT(own, 100 * PowerAt(note, second.ToneFrequency(), 8000));
    EXPECT_NEAR(Dbfs(Rms(note)), kToneLevelDbfs - 3, 1.0);   // sine RMS is 3 dB below its peak

    std::vector<std::int16_t> rest(6000);   // two more notes, a third higher each
    // The next two notes fill the first 4000 samples; resize drops the unused tail, so samples
    // 2000–3999 are the motif's third note, expected at 1.5 times the first tone.
    audio.Read(rest.data(), 4000);
    rest.resize(4000);
    std::vector<std::int16_t> third(rest.begin() + 2000, rest.end());
    EXPECT_GT(PowerAt(third, first.ToneFrequency() * 1.5, 8000), 100 * PowerAt(third, first.ToneFrequency(), 8000));

    rig.Tune(101700);
    // After retuning, one note length of the motif's pause is read and discarded before the next
    // note is checked for the second station's tone.
    audio.Read(rest.data(), 2000);   // the pause of the motif
    audio.Read(note.data(), 2000);
    EXPECT_GT(PowerAt(note, second.ToneFrequency(), 8000), 100 * PowerAt(note, first.ToneFrequency(), 8000));
}

} // namespace
} // namespace radio
