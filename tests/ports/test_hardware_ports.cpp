// The GPIO and FTDI backends through fakes at their library seams: loads
// line for line against the parallel port, the FTDI transfer, the carrier
// status, pin maps, and devices that are missing, refuse us or go away.

#include "support/hardware_fakes.h"

#include "ports/fallback_port.h"
#include "ports/hardware_ports.h"
#include "rig/inpout.h"
#include "ports/pin_map.h"
#include "ports/port_factory.h"
#include "rig/synth_decoder.h"
#include "rig/synth_load.h"
#include "ports/trace_port.h"
#include "formats/trace_report.h"
#include "vreceiver/virtual_receiver.h"

#include "support/first_start_tuner.h"
#include "support/qt_printers.h"
#include "support/recording_port.h"
#include "support/temp_store.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace radio;
using fakes::FakeFtdi;
using fakes::FakeGpio;
using fakes::FtdiState;
using fakes::GpioState;
using fakes::PortEvent;
using fakes::PortLog;
using telvaro_test::FirstStartTuner;

// One reference load: a slider position, the load sequence and the two delays given to
// FirstStartTuner. The kLoads table drives both the GPIO and the FTDI tests.
struct LoadCase {
    const char* name;
    std::int32_t position;
    LoadSequence sequence;
    double delay1, delay2;
};

// Position 0: LO 84490, band line low. Position 10700: LO 137990, band line high.
const LoadCase kLoads[] = {
    {"sent1 band low", 0, LoadSequence::Sent1, 0, 0},
    {"sent1 band high", 10700, LoadSequence::Sent1, 2, 3},
    {"sent2", 1234, LoadSequence::Sent2, 1, 0},
};

// The load on the parallel port: writes and sleeps in order.
std::vector<PortEvent> Reference(const LoadCase& c)
{
    // Runs the load against a recording inpout, so the returned events are exactly the writes and
    // sleeps LoadPosition emits on the parallel port.
    auto log = std::make_shared<PortLog>();
    auto io = fakes::MakeRecordingInpout(log);
    TunerState s = FirstStartTuner(c.delay1, c.delay2);
    LoadPosition(s, *io, c.position, c.sequence);
    return log->events;
}

// Keeps only write values and drops sleeps. This lets the GPIO and FTDI output be compared with
// the reference even though neither backend sleeps the same way.
std::vector<int> WritesOf(const std::vector<PortEvent>& events)
{
    std::vector<int> out;
    for (const auto& e : events)
        if (e.kind == PortEvent::Write) out.push_back(e.value);
    return out;
}

// Feeds the bytes to SynthDecoder one at a time and keeps the last DecodedLoad it reports. If none
// appears the test fails, and a default DecodedLoad comes back so the later comparisons still run.
DecodedLoad Decode(const std::vector<int>& values)
{
    SynthDecoder decoder;
    std::optional<DecodedLoad> load;
    for (int v : values)
        if (auto event = decoder.Feed(static_cast<std::uint8_t>(v)))
            if (auto* l = std::get_if<DecodedLoad>(&*event)) load = *l;
    EXPECT_TRUE(load.has_value());
    return load.value_or(DecodedLoad{});
}

// Fails the test with the parser's message when the text doesn't parse. It then falls back to the
// naming's default map so the test can go on.
PinMap Pins(const char* text, PinNaming naming)
{
    QString error;
    auto map = ParsePinMap(QString::fromUtf8(text), naming, &error);
    EXPECT_TRUE(map.has_value()) << error.toStdString();
    return map.value_or(DefaultPinMap(naming));
}

// The data-register value that output levels stand for under `pins`.
int RegisterOf(const std::vector<int>& levels, const PinMap& pins)
{
    // Bit i is set when output line i's level differs from that line's inversion flag. So if the
    // first output line is inverted and every level is 0, the register is 1.
    int value = 0;
    for (std::size_t i = 0; i < kOutputLines.size(); ++i)
        if ((levels[i] != 0) != pins[kOutputLines[i]].inverted) value |= 1 << i;
    return value;
}

// Like RegisterOf, but it reads each output line's bit out of a whole pins byte at the line's
// mapped pin before applying inversion. With the outputs uninverted on D0..D3, byte 0x05 gives
// register 5.
int RegisterOfPins(std::uint8_t pinsByte, const PinMap& pins)
{
    int value = 0;
    for (std::size_t i = 0; i < kOutputLines.size(); ++i) {
        const auto& a = pins[kOutputLines[i]];
        if ((((pinsByte >> a.pin) & 1) != 0) != a.inverted) value |= 1 << i;
    }
    return value;
}

// ---------------------------------------------------------------------------
// Pin maps.

TEST(PinMapTest, ReadsBothNamingsWithInversionAndAnySeparator)
{
    // Empty or blank text yields the naming's default pins. Entries may come in any order and may
    // be separated by spaces or commas, with "!" marking inversion. FtdiBit also accepts D, AD and
    // ADBUS prefixes in either case. `lines[]` is indexed enable, clock, data, band, carrier.
    const struct {
        const char* text;
        PinNaming naming;
        std::array<int, 5> pins;
        std::array<bool, 5> inverted;
    } cases[] = {
        {"", PinNaming::GpioOffset, {17, 27, 22, 23, 24}, {}},
        {"  ", PinNaming::FtdiBit, {0, 1, 2, 3, 4}, {}},
        {"enable=17 clock=27 data=22 band=23 carrier=!24", PinNaming::GpioOffset, {17, 27, 22, 23, 24},
         {false, false, false, false, true}},
        {"carrier=5, band=4, data=3, clock=2, enable=1", PinNaming::GpioOffset, {1, 2, 3, 4, 5}, {}},
        {"ENABLE=d7 clock=ADBUS6 data=AD5 band=!D4 carrier=D0", PinNaming::FtdiBit, {7, 6, 5, 4, 0},
         {false, false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PinMap map = Pins(c.text, c.naming);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(map.lines[i].pin, c.pins[i]) << i;
            EXPECT_EQ(map.lines[i].inverted, c.inverted[i]) << i;
        }
        // What FormatPinMap writes reads back the same.
        QString error;
        EXPECT_EQ(ParsePinMap(FormatPinMap(map, c.naming), c.naming, &error), map);
    }
}

TEST(PinMapTest, FaultsNameTheEntry)
{
    // Each bad map must give no value and an error that starts with the settings prefix and
    // contains a hint naming the offending entry. The faults are an unknown line, two lines on one
    // pin (even when one is inverted), missing lines, a repeated line, a pin out of range or
    // malformed, and text not of the line=pin form.
    const struct {
        const char* text;
        PinNaming naming;
        const char* hint;
    } cases[] = {
        {"enable=17 clock=27 data=22 band=23 carrier=24 squelch=5", PinNaming::GpioOffset, "неизвестная линия \"squelch\""},
        {"enable=17 clock=17 data=22 band=23 carrier=24", PinNaming::GpioOffset, "линии enable и clock на одном выводе 17"},
        {"enable=D0 clock=D1 data=D2 band=D3 carrier=!D0", PinNaming::FtdiBit, "на одном выводе D0"},
        {"enable=17 clock=27 data=22 band=23", PinNaming::GpioOffset, "не указаны линии: carrier"},
        {"clock=27", PinNaming::GpioOffset, "не указаны линии: enable, data, band, carrier"},
        {"enable=1 enable=2", PinNaming::GpioOffset, "линия enable указана дважды"},
        {"enable=D8 clock=D1 data=D2 band=D3 carrier=D4", PinNaming::FtdiBit, "вывод \"D8\" линии enable"},
        {"enable=GPIO17 clock=27 data=22 band=23 carrier=24", PinNaming::GpioOffset, "вывод \"GPIO17\""},
        {"enable=-1 clock=27 data=22 band=23 carrier=24", PinNaming::GpioOffset, "вывод \"-1\""},
        {"enable 17", PinNaming::GpioOffset, "запись \"enable\" не имеет вида линия=вывод"},
        {"=17", PinNaming::GpioOffset, "не имеет вида"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_FALSE(ParsePinMap(QString::fromUtf8(c.text), c.naming, &error).has_value());
        EXPECT_TRUE(error.startsWith("Ошибка в настройке [Port] Pins")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.hint))) << error.toStdString();
    }
}

// ---------------------------------------------------------------------------
// GPIO.

struct GpioFixture : ::testing::Test {
    // Shared with the fake, so the test can arm failures and read the recorded sets after the port
    // owns the fake.
    std::shared_ptr<GpioState> gpio = std::make_shared<GpioState>();
    std::unique_ptr<GpioPort> Open(const PinMap& pins, QString* error = nullptr)
    {
        QString ignored;
        // When the caller passes no error string, a local one is used, so Open always has
        // somewhere to write its message.
        return GpioPort::Open("/dev/gpiochip0", pins, error ? error : &ignored, std::make_unique<FakeGpio>(gpio));
    }
};

TEST_F(GpioFixture, LoadChangesTheLinesAsOnTheParallelPort)
{
    // Every reference load runs under the default map and under one with moved and inverted pins.
    // A new GpioState per load keeps `sets` from piling up across loads.
    for (const char* map : {"", "enable=!5 clock=6 data=!13 band=19 carrier=26"}) {
        const PinMap pins = Pins(map, PinNaming::GpioOffset);
        for (const LoadCase& c : kLoads) {
            SCOPED_TRACE(std::string(map) + " / " + c.name);
            gpio = std::make_shared<GpioState>();
            std::vector<int> sleeps;
            // The sleep callback only records. The GPIO port must leave every sleep to Inpout: 64
            // per load in each case, 32 for each delay.
            Inpout io(Open(pins), [&sleeps](int ms) { sleeps.push_back(ms); });
            TunerState s = FirstStartTuner(c.delay1, c.delay2);
            LoadPosition(s, io, c.position, c.sequence);

            // One bulk set per write, in the same order, standing for the same values.
            const std::vector<PortEvent> reference = Reference(c);
            std::vector<int> seen;
            // Each bulk set of levels is turned back into the register value it stands for, so it
            // compares directly with the reference writes.
            for (const auto& levels : gpio->sets) seen.push_back(RegisterOf(levels, pins));
            EXPECT_EQ(seen, WritesOf(reference));
            // The sleeps stay with the program.
            EXPECT_EQ(sleeps.size(), 64u);
            // Decoding both sequences checks that the word and kind reach a synthesizer intact,
            // not only that the bytes match.
            const DecodedLoad got = Decode(seen);
            const DecodedLoad want = Decode(WritesOf(reference));
            EXPECT_EQ(got.word, want.word);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_TRUE(got.WellFormed());
        }
        // Requested: outputs in D0..D3 order at the register's 0, the carrier as input, our name.
        EXPECT_EQ(gpio->outputs, (std::vector<unsigned>{unsigned(pins[PinLine::Enable].pin), unsigned(pins[PinLine::Clock].pin),
                                                        unsigned(pins[PinLine::Data].pin), unsigned(pins[PinLine::Band].pin)}));
        // The initial levels must stand for register 0 under the map, so an inverted output starts
        // high and a plain one starts low.
        EXPECT_EQ(RegisterOf(gpio->initial, pins), 0);
        EXPECT_EQ(gpio->inputOffset, unsigned(pins[PinLine::Carrier].pin));
        EXPECT_EQ(gpio->consumer, "telvaro");
    }
}

TEST_F(GpioFixture, StatusComesFromTheCarrierLineInEitherPolarity)
{
    // On a plain carrier line, level 0 gives status 63 and level 1 gives 127. An inverted line
    // swaps the two.
    const struct { const char* carrier; int level; int status; } cases[] = {
        {"24", 0, 63}, {"24", 1, 127}, {"!24", 1, 63}, {"!24", 0, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.carrier) + " level " + std::to_string(c.level));
        const std::string map = std::string("enable=17 clock=27 data=22 band=23 carrier=") + c.carrier;
        auto port = Open(Pins(map.c_str(), PinNaming::GpioOffset));
        gpio->input = c.level;
        EXPECT_EQ(port->ReadStatus(), c.status);
    }
}

TEST_F(GpioFixture, OpenFailuresSayWhyAndHowToFixIt)
{
    const struct { int openErr; int requestErr; unsigned lines; std::vector<const char*> hints; } cases[] = {
        {ENOENT, 0, 54, {"Не удалось открыть GPIO /dev/gpiochip0", "gpiodetect"}},
        {EACCES, 0, 54, {"группу gpio", "usermod -aG gpio", "60-telvaro-gpio.rules"}},
        {0, EBUSY, 54, {"Не удалось занять линии GPIO /dev/gpiochip0", "заняты другой программой", "gpioinfo"}},
        {0, EINVAL, 54, {"[Port] Pins"}},
        {0, 0, 16, {"у чипа 16 линий (0…15)", "линия 17"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hints.front());
        gpio = std::make_shared<GpioState>();
        gpio->openErr = c.openErr;
        gpio->requestErr = c.requestErr;
        gpio->chipLines = c.lines;
        QString error;
        EXPECT_EQ(Open(DefaultPinMap(PinNaming::GpioOffset), &error), nullptr);
        for (const char* hint : c.hints) EXPECT_TRUE(error.contains(QString::fromUtf8(hint))) << error.toStdString();
        // A chip opened and then refused is let go again.
        EXPECT_EQ(gpio->closes, c.openErr ? 0 : 1);
    }
}

// ---------------------------------------------------------------------------
// FTDI.

struct FtdiFixture : ::testing::Test {
    // Open's clock lambda captures a copy of the shared pointer, as does the fake. Replacing
    // `ftdi` later therefore doesn't touch an already open port's clock or state.
    std::shared_ptr<FtdiState> ftdi = std::make_shared<FtdiState>();
    std::unique_ptr<FtdiPort> Open(const PinMap& pins, const QString& selector = QString(), QString* error = nullptr)
    {
        QString ignored;
        auto state = ftdi;
        return FtdiPort::Open(selector, pins, error ? error : &ignored, std::make_unique<FakeFtdi>(ftdi),
                              [state] { return state->now; });
    }
};

// What one transfer must hold for a load: every write's level for its delay,
// or one clock when there is none.
std::vector<std::uint8_t> Expanded(const std::vector<PortEvent>& events, const PinMap& pins, int rate)
{
    // Each write becomes the pins byte it stands for under the map, and each following sleep adds
    // its milliseconds to the last write. This assumes a write comes before any sleep.
    std::vector<std::pair<std::uint8_t, int>> held;
    for (const auto& e : events) {
        if (e.kind == PortEvent::Write) {
            std::uint8_t byte = 0;
            for (std::size_t i = 0; i < kOutputLines.size(); ++i)
                if ((((e.value >> i) & 1) != 0) != pins[kOutputLines[i]].inverted)
                    byte |= std::uint8_t(1u << pins[kOutputLines[i]].pin);
            held.push_back({byte, 0});
        } else {
            held.back().second += e.value;
        }
    }
    std::vector<std::uint8_t> bytes;
    // Each byte is repeated ms*rate/1000 times, with integer division, but at least once. At 10
    // kHz, a write held 3 ms gives 30 bytes and one with no delay gives 1.
    for (const auto& [byte, ms] : held) bytes.insert(bytes.end(), std::max(1, ms * rate / 1000), byte);
    return bytes;
}

TEST_F(FtdiFixture, LoadGoesOutAsOneTransferWithTheDelaysExpandedExactly)
{
    for (const char* map : {"", "enable=D7 clock=!D6 data=D5 band=D4 carrier=D3"}) {
        const PinMap pins = Pins(map, PinNaming::FtdiBit);
        for (const LoadCase& c : kLoads) {
            SCOPED_TRACE(std::string(map) + " / " + c.name);
            ftdi = std::make_shared<FtdiState>();
            int sleeps = 0;
            auto owned = Open(pins);
            // The raw pointer is taken before ownership moves into Inpout, so LastTransferSize can
            // still be read afterwards.
            FtdiPort* port = owned.get();
            Inpout io(std::move(owned), [&sleeps](int) { ++sleeps; });
            TunerState s = FirstStartTuner(c.delay1, c.delay2);
            LoadPosition(s, io, c.position, c.sequence);

            EXPECT_EQ(sleeps, 0);   // the chip's clock times the load
            ASSERT_EQ(ftdi->transfers.size(), 1u);
            const std::vector<PortEvent> reference = Reference(c);
            EXPECT_EQ(ftdi->transfers[0], Expanded(reference, pins, kFtdiFastByteRate));
            EXPECT_EQ(port->LastTransferSize(), ftdi->transfers[0].size());
            // Each load sleeps 32 times for each delay. For the band-high case (2 and 3 ms) that
            // is 160 ms, which the transfer's duration must at least cover.
            const int delaysMs = 32 * (int(c.delay1) + int(c.delay2));
            EXPECT_GE(ftdi->durations[0], delaysMs);

            std::vector<int> values;
            for (std::uint8_t b : ftdi->transfers[0]) values.push_back(RegisterOfPins(b, pins));
            const DecodedLoad got = Decode(values);
            const DecodedLoad want = Decode(WritesOf(reference));
            EXPECT_EQ(got.word, want.word);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_TRUE(got.WellFormed());
        }
        // The direction mask must hold exactly the four output pins.
        std::uint8_t outputs = 0;
        for (PinLine l : kOutputLines) outputs |= std::uint8_t(1u << pins[l].pin);
        EXPECT_EQ(ftdi->mask, outputs);   // the carrier bit stays an input
    }
}

TEST_F(FtdiFixture, LongDelaysSlowTheClockAndStayExact)
{
    // Delays of 100 ms each make 32*(100+100) = 6400 ms of holding. The port must switch to the
    // slow rate rather than sleep, and the callback fails the test if it is called.
    const LoadCase c{"long delays", 0, LoadSequence::Sent1, 100, 100};
    auto owned = Open(DefaultPinMap(PinNaming::FtdiBit));
    FtdiPort* port = owned.get();
    Inpout io(std::move(owned), [](int) { ADD_FAILURE() << "slept"; });
    TunerState s = FirstStartTuner(c.delay1, c.delay2);
    LoadPosition(s, io, c.position, c.sequence);
    ASSERT_EQ(ftdi->transfers.size(), 1u);
    EXPECT_EQ(port->ByteRate(), kFtdiSlowByteRate);
    EXPECT_EQ(ftdi->rates.back(), kFtdiSlowByteRate);
    EXPECT_EQ(ftdi->transfers[0], Expanded(Reference(c), DefaultPinMap(PinNaming::FtdiBit), kFtdiSlowByteRate));
    EXPECT_EQ(ftdi->transfers[0].size(), 64000u + 10u);   // 6.4 s at 10 kHz, plus the writes without a delay
}

TEST_F(FtdiFixture, WritesOutsideALoadGoOutAtOnce)
{
    Inpout io(Open(DefaultPinMap(PinNaming::FtdiBit)));
    // A write made outside LoadPosition must reach the chip as its own one-byte transfer.
    io.Out32(kDataPort, 8);   // the transmit switch's single write
    io.LoadFinished();
    ASSERT_EQ(ftdi->transfers.size(), 1u);
    EXPECT_EQ(ftdi->transfers[0], (std::vector<std::uint8_t>{8}));
}

TEST_F(FtdiFixture, StatusComesFromTheCarrierBitInEitherPolarity)
{
    // With the carrier on D4, 0xEF (D4 clear) gives 63 and 0x10 (D4 set) gives 127, and "!" swaps
    // them. The D6 case with 0xBF (only D6 clear) shows the bit is read from the mapped pin.
    const struct { const char* carrier; std::uint8_t pins; int status; } cases[] = {
        {"D4", 0xEF, 63}, {"D4", 0x10, 127}, {"!D4", 0x10, 63}, {"!D4", 0xEF, 127}, {"D6", 0xBF, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carrier);
        ftdi = std::make_shared<FtdiState>();
        const std::string map = std::string("enable=D0 clock=D1 data=D2 band=D3 carrier=") + c.carrier;
        auto port = Open(Pins(map.c_str(), PinNaming::FtdiBit));
        ftdi->pins = c.pins;
        EXPECT_EQ(port->ReadStatus(), c.status);
    }
}

TEST_F(FtdiFixture, CarrierPollReadsThePinsOnlyAsOftenAsTheRoundTripAllows)
{
    // Both cases fit an interval of four round trips that is never shorter than the 1 ms timer
    // tick. So 1 ms trips give 4 ms, and 0.125 ms trips give 1 ms.
    const struct { qint64 tripNs; qint64 intervalNs; } cases[] = {
        {1000000, 4000000},   // full-speed chip: 1 ms a read, one read in 4 ms
        {125000, 1000000},    // high-speed chip: the timer's own 1 ms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tripNs);
        ftdi = std::make_shared<FtdiState>();
        ftdi->readTripNs = c.tripNs;
        auto port = Open(DefaultPinMap(PinNaming::FtdiBit));
        // The carrier timer ticks every millisecond for one second.
        for (int tick = 0; tick < 1000; ++tick) {
            const int before = ftdi->reads;
            port->ReadStatus();
            EXPECT_LE(ftdi->reads - before, 1);   // never more than one round trip per poll
            // The fake clock advances 1 ms per tick, standing in for the carrier timer.
            ftdi->now += 1000000;
        }
        EXPECT_EQ(port->PollIntervalNs(), c.intervalNs);
        // Over one second: no more reads than the interval allows, and not far fewer.
        EXPECT_LE(ftdi->reads, 1e9 / double(c.intervalNs) + 1);
        EXPECT_GE(ftdi->reads, 1e9 / double(c.intervalNs + c.tripNs + 1000000) - 1);
        // A carrier appearing is seen within one interval.
        ftdi->pins = 0;
        int polls = 0;
        // The loop stops after 100 polls, so a port that never reports the carrier fails the check
        // below instead of hanging.
        while (port->ReadStatus() != kStatusCarrier && polls < 100) {
            ftdi->now += 1000000;
            ++polls;
        }
        EXPECT_LE(qint64(polls) * 1000000, c.intervalNs);
    }
}

TEST_F(FtdiFixture, ChoosesTheChipTheDeviceTextNames)
{
    // Three fake chips, two sharing the 0403:6014 ids and one of those with no serial.
    ftdi->devices = {
        {0x0403, 0x6001, 1, 4, "FTDI", "FT232R USB UART", "AAA", false},
        {0x0403, 0x6014, 1, 7, "FTDI", "Single RS232-HS", "BBB", false},
        {0x0403, 0x6014, 2, 3, "FTDI", "Single RS232-HS", "", false},
    };
    const struct { const char* selector; int address; } cases[] = {
        {"", 4}, {"s:BBB", 7}, {"i:0403:6014", 7}, {"i:0x0403:0x6014:1", 3}, {"I:403:6001:0", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        QString error;
        auto port = Open(DefaultPinMap(PinNaming::FtdiBit), c.selector, &error);
        ASSERT_NE(port, nullptr) << error.toStdString();
        EXPECT_EQ(ftdi->openedAddress, c.address);
        EXPECT_EQ(port->Describe(), QStringLiteral("ftdi:") + c.selector);
    }
    // The settings dialog's names for them open the same chips.
    HardwareHooks hooks;
    hooks.listGpioChips = [] { return std::vector<GpioChipInfo>{}; };
    auto state = ftdi;
    hooks.ftdiLibrary = [state] { return std::make_unique<FakeFtdi>(state); };
    // With no GPIO chips the list holds just the three FTDI chips. A chip with a serial is named
    // s:serial, with its description in the label. The one without a serial is named
    // i:vendor:product:index.
    const auto choices = ListHardware(hooks);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].device, "ftdi:s:AAA");
    EXPECT_EQ(choices[0].label, "ftdi:s:AAA (FT232R USB UART)");
    EXPECT_EQ(choices[2].device, "ftdi:i:0403:6014:1");
}

TEST_F(FtdiFixture, OpenFailuresSayWhyAndHowToFixIt)
{
    // The cases cover failure while listing (no USB) and while opening (not found, no access,
    // busy). They also cover selectors matching no chip, including a chip whose strings can't be
    // read, and malformed selectors.
    const struct {
        const char* selector;
        FtdiResult list;
        FtdiResult open;
        bool unreadable;
        std::vector<const char*> hints;
    } cases[] = {
        {"", {FtdiError::NoUsb, "libusb_init"}, {}, false, {"Не удалось открыть ftdi:", "USB недоступен"}},
        {"", {}, {FtdiError::NotFound, ""}, false, {"не найдено", "lsusb"}},
        {"", {}, {FtdiError::NoAccess, ""}, false,
         {"60-telvaro-ftdi.rules", "udevadm control --reload-rules", "plugdev"}},
        {"", {}, {FtdiError::Busy, "unable to claim device"}, false, {"занято другой программой", "unable to claim"}},
        {"s:ZZZ", {}, {}, false, {"ftdi:s:ZZZ", "ни одного с этим номером"}},
        {"s:ZZZ", {}, {}, true, {"нет прав доступа", "60-telvaro-ftdi.rules"}},
        {"i:0403:6014", {}, {}, false, {"ftdi:i:0403:6014", "не найдено"}},
        {"i:0403", {}, {}, false, {"Неверное устройство \"ftdi:i:0403\"", "ftdi:s:СЕРИЙНЫЙ_НОМЕР"}},
        {"x:1", {}, {}, false, {"Неверное устройство"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hints.back());
        ftdi = std::make_shared<FtdiState>();
        ftdi->listResult = c.list;
        ftdi->openResult = c.open;
        // Indexes `devices[0]` without filling the list, so this relies on a new FtdiState
        // starting with at least one device.
        ftdi->devices[0].stringsUnreadable = c.unreadable;
        if (c.unreadable) ftdi->devices[0].serial.clear();
        QString error;
        EXPECT_EQ(Open(DefaultPinMap(PinNaming::FtdiBit), c.selector, &error), nullptr);
        for (const char* hint : c.hints) EXPECT_TRUE(error.contains(QString::fromUtf8(hint))) << error.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Through the factory: a device missing, and a device that goes away.

struct FactoryFixture : ::testing::Test {
    std::shared_ptr<GpioState> gpio = std::make_shared<GpioState>();
    std::shared_ptr<FtdiState> ftdi = std::make_shared<FtdiState>();
    // Every deviceLost message the factory reports, in order.
    QStringList lost;

    PortFactoryHooks Hooks()
    {
        PortFactoryHooks hooks;
        hooks.listDevices = [] { return QStringList(); };
        // A simulator station at 101700 gives the fallback receiver something to tune to.
        hooks.simulator.stations = QStringLiteral("101700 on");
        // The lambdas capture copies of the pointers as they are when Hooks() is called. A test
        // that replaces `gpio` or `ftdi` must call Hooks() afterwards, as the lost-device test
        // does.
        auto g = gpio;
        auto f = ftdi;
        auto s = ftdi;
        hooks.hardware.gpioLibrary = [g] { return std::make_unique<FakeGpio>(g); };
        hooks.hardware.ftdiLibrary = [f] { return std::make_unique<FakeFtdi>(f); };
        hooks.hardware.deviceLost = [this](const QString& m) { lost << m; };
        return hooks;
    }
};

TEST_F(FactoryFixture, ConfiguredDeviceThatCannotOpenGivesOneMessageAndTheSimulator)
{
    gpio->openErr = ENOENT;
    ftdi->devices.clear();
    // Names are trimmed and lowercased in StandsInFor, so "GPIO: pinctrl-bcm2711 " becomes
    // "gpio:pinctrl-bcm2711". A bare "gpio:" gets a hint showing the expected form, and a bad pin
    // map is reported in place of an open failure.
    const struct { const char* device; const char* pins; const char* standsInFor; const char* hint; } cases[] = {
        {"gpio:/dev/gpiochip0", "", "gpio:/dev/gpiochip0", "gpiodetect"},
        {"GPIO: pinctrl-bcm2711 ", "", "gpio:pinctrl-bcm2711", "gpiodetect"},
        {"gpio:", "", "gpio:", "gpio:/dev/gpiochipN"},
        {"ftdi:", "", "ftdi:", "не найдено"},
        {"ftdi:", "enable=D0", "ftdi:", "не указаны линии"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        PortFactoryHooks hooks = Hooks();
        hooks.hardware.pins = QString::fromUtf8(c.pins);
        PortChoice choice = OpenPort(c.device, QString(), hooks);
        ASSERT_NE(choice.port, nullptr);
        EXPECT_EQ(choice.port->Describe(), "sim");
        EXPECT_EQ(StandsInFor(*choice.port), c.standsInFor);
        ASSERT_NE(FindVirtualReceiver(*choice.port), nullptr);
        ASSERT_EQ(choice.problems.size(), 1) << choice.problems.join('\n').toStdString();
        EXPECT_TRUE(choice.problems[0].contains(QString::fromUtf8(c.hint))) << choice.problems[0].toStdString();
        EXPECT_TRUE(choice.problems[0].endsWith("Программа работает с виртуальным приёмником (sim)."));

        // The strict open gives no port and the same single problem, with no simulator behind it.
        PortChoice strict = OpenPortStrict(c.device, QString(), hooks);
        EXPECT_EQ(strict.port, nullptr);
        EXPECT_EQ(strict.problems.size(), 1);
    }
    EXPECT_TRUE(lost.isEmpty());
}

TEST_F(FactoryFixture, DeviceLostMidLoadIsToldOnceAndTheSimulatorTakesOverTuned)
{
    // The GPIO device fails 20 sets into the next load, and the FTDI device fails its next
    // transfer with a no-device error.
    const struct { const char* device; std::function<void()> breakIt; } cases[] = {
        {"gpio:/dev/gpiochip0", [this] { gpio->failSetAt = int(gpio->sets.size()) + 20; }},   // unplugged mid-load
        {"ftdi:", [this] { ftdi->failWriteAt = int(ftdi->transfers.size()); ftdi->writeResult = {FtdiError::Failed, "LIBUSB_ERROR_NO_DEVICE"}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        lost.clear();
        gpio = std::make_shared<GpioState>();
        ftdi = std::make_shared<FtdiState>();
        PortChoice choice = OpenPort(c.device, QString(), Hooks());
        ASSERT_TRUE(choice.problems.isEmpty());
        EXPECT_EQ(choice.port->Describe(), c.device);
        Inpout io(std::move(choice.port), [](int) {});
        TunerState s = FirstStartTuner();
        LoadPosition(s, io, 0, LoadSequence::Sent1);   // works
        c.breakIt();
        // 101700 kHz: the virtual receiver's station, LO 139190.
        LoadPosition(s, io, (101700 - 47000) / 5, LoadSequence::Sent1);

        ASSERT_EQ(lost.size(), 1);
        EXPECT_TRUE(lost[0].contains(QStringLiteral("Устройство %1 перестало отвечать").arg(c.device))) << lost[0].toStdString();
        EXPECT_TRUE(lost[0].contains("виртуальным приёмником")) << lost[0].toStdString();
        EXPECT_EQ(io.Port().Describe(), "sim");
        EXPECT_EQ(StandsInFor(io.Port()), c.device);
        VirtualReceiver* receiver = FindVirtualReceiver(io.Port());
        ASSERT_NE(receiver, nullptr);
        ASSERT_TRUE(receiver->TunedFrequency().has_value());
        EXPECT_DOUBLE_EQ(*receiver->TunedFrequency(), 101700);
        // After the takeover the status comes from the virtual receiver, which is now tuned to its
        // own station.
        EXPECT_EQ(io.Inp32(kStatusPort), kStatusCarrier);
        // The device was let go at once; later loads and polls say nothing more.
        EXPECT_EQ(gpio->closes + ftdi->closes, 1);
        LoadPosition(s, io, 0, LoadSequence::Sent1);
        io.Inp32(kStatusPort);
        EXPECT_EQ(lost.size(), 1);
    }
}

TEST_F(FactoryFixture, DeviceLostWhilePollingIsToldOnce)
{
    PortChoice choice = OpenPort("ftdi:", QString(), Hooks());
    Inpout io(std::move(choice.port), [](int) {});
    TunerState s = FirstStartTuner();
    LoadPosition(s, io, 0, LoadSequence::Sent1);
    // The first failing read must return kStatusIdle and report the loss. The ten reads after it
    // must add no further message.
    ftdi->failRead = true;
    EXPECT_EQ(io.Inp32(kStatusPort), kStatusIdle);
    for (int i = 0; i < 10; ++i) io.Inp32(kStatusPort);
    ASSERT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost[0].contains("чтение линии несущей")) << lost[0].toStdString();
    ASSERT_NE(FindVirtualReceiver(io.Port()), nullptr);
    // The last load reached the simulator too.
    EXPECT_TRUE(FindVirtualReceiver(io.Port())->TunedFrequency().has_value());
}

TEST_F(FactoryFixture, TraceRecordsEveryLoadOnBothBackends)
{
    telvaro_test::TempStoreDir dir;
    for (const char* device : {"gpio:/dev/gpiochip0", "ftdi:"}) {
        SCOPED_TRACE(device);
        const QString path = dir.Path("trace.vcd");
        {
            PortChoice choice = OpenPort(device, path, Hooks());
            ASSERT_TRUE(choice.problems.isEmpty()) << choice.problems.join('\n').toStdString();
            Inpout io(std::move(choice.port), [](int) {});
            TunerState s = FirstStartTuner(1, 2);
            LoadPosition(s, io, 0, LoadSequence::Sent1);
            LoadPosition(s, io, 10700, LoadSequence::Sent1);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines;
        QString error;
        ASSERT_TRUE(ReportTrace(file, TraceReportOptions{}, [&](const QString& l) { lines << l; }, &error))
            << error.toStdString();
        const QString all = lines.join('\n');
        EXPECT_EQ(all.count("sent1 at"), 2) << all.toStdString();
        EXPECT_TRUE(all.contains("word 1258849284")) << all.toStdString();
        // The second load's position 10700 is shown as 47000 + 10700*5 = 100500 kHz.
        EXPECT_TRUE(all.contains("shown 100500 kHz")) << all.toStdString();
        EXPECT_FALSE(all.contains("fault")) << all.toStdString();
    }
}

// Each port must release its device exactly when the PortChoice holding it goes out of scope.
TEST_F(FactoryFixture, LinesAreReleasedWhenThePortGoes)
{
    {
        PortChoice choice = OpenPort("gpio:/dev/gpiochip0", QString(), Hooks());
        EXPECT_EQ(gpio->closes, 0);
    }
    EXPECT_EQ(gpio->closes, 1);
    {
        PortChoice choice = OpenPort("ftdi:", QString(), Hooks());
        EXPECT_EQ(ftdi->closes, 0);
    }
    EXPECT_EQ(ftdi->closes, 1);
}

} // namespace
