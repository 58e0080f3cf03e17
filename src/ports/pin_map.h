#pragma once
// Which pin carries each synthesizer line on a GPIO chip or an FTDI chip, as
// `[Port] Pins` gives it: "enable=17 clock=27 data=22 band=23 carrier=24"
// (GPIO line offsets) or "enable=D0 clock=D1 data=D2 band=D3 carrier=D4"
// (FTDI ADBUS bits). Entries are separated by blanks (commas and semicolons
// are taken too); a "!" before the pin inverts the line ("carrier=!24").
// An empty text means the default map. Every line must be named once, and
// no two lines may share a pin.

#include <QString>
#include <array>
#include <optional>

namespace radio {

enum class PinLine { Enable, Clock, Data, Band, Carrier };
inline constexpr int kPinLineCount = 5;

// The four output lines in data-register bit order (D0..D3).
inline constexpr std::array<PinLine, 4> kOutputLines = {PinLine::Enable, PinLine::Clock, PinLine::Data,
                                                       PinLine::Band};

enum class PinNaming {
    GpioOffset,   // line offsets on the chip: 0, 1, 2 ...
    FtdiBit,      // D0..D7 (ADBUS0..ADBUS7 and AD0..AD7 are taken too)
};

struct PinAssignment {
    int pin = -1;
    bool inverted = false;   // line high = pin low
    bool operator==(const PinAssignment&) const = default;
};

struct PinMap {
    std::array<PinAssignment, kPinLineCount> lines;

    const PinAssignment& operator[](PinLine line) const { return lines[static_cast<std::size_t>(line)]; }
    PinAssignment& operator[](PinLine line) { return lines[static_cast<std::size_t>(line)]; }
    bool operator==(const PinMap&) const = default;
};

const char* PinLineName(PinLine line);   // "enable", "clock", ...

// Raspberry Pi header: GPIO17, 27, 22, 23 out (header pins 11, 13, 15, 16),
// carrier on GPIO24 (pin 18). FTDI: D0..D3 out, carrier on D4.
PinMap DefaultPinMap(PinNaming naming);

// Reads `text`; on a fault returns nothing with `error` set to a message for
// the user (in Russian) naming the entry at fault.
std::optional<PinMap> ParsePinMap(const QString& text, PinNaming naming, QString* error);

// The map as `[Port] Pins` would give it.
QString FormatPinMap(const PinMap& map, PinNaming naming);

} // namespace radio
