#pragma once
// The synthesizer's side of the wire: fed with data-register writes, it
// rebuilds what the chip latches. While the enable line (D0) is high every
// rising edge of the clock (D1) shifts in the data line (D2); when enable
// falls, the bits shifted in since it rose form the latched word. Writes made
// with enable low outside a transfer (the transmit switch's 8 and 0) come out
// as single writes.

#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <variant>

namespace radio {

// Lines of the data register, by the value each adds to a written byte.
inline constexpr std::uint8_t kLineEnable = 1;   // D0
inline constexpr std::uint8_t kLineClock = 2;    // D1
inline constexpr std::uint8_t kLineData = 4;     // D2
inline constexpr std::uint8_t kLineBand = 8;     // D3

inline constexpr std::uint32_t kSynthWordBase = 1258815488;   // 0x4B080000, fixed upper bits
inline constexpr double kSynthDividerStep = 5.0;              //!< kHz of LO per divider step
inline constexpr int kSynthWordBits = 32;

enum class LoadKind {
    Sent1,      // band line held at one level throughout
    Sent2,      // band line up with every data set-up and clock-high write; starts with 1, ends with 8
    Irregular,  // neither
};

struct DecodedLoad {
    std::uint32_t word = 0;     // the last 32 bits shifted in (fewer pulses leave upper bits 0)
    int clockPulses = 0;        // rising clock edges while enable was high
    int dataChangesWhileClockHigh = 0;
    LoadKind kind = LoadKind::Irregular;
    bool band = false;          // D3 at the last rising clock edge (at the start write if none)
    qint64 startTime = 0;       // time stamps as handed to Feed
    qint64 endTime = 0;

    bool WrongPulseCount() const { return clockPulses != kSynthWordBits; }
    bool WellFormed() const { return !WrongPulseCount() && dataChangesWhileClockHigh == 0; }
};

struct SingleWrite {
    std::uint8_t value = 0;
    qint64 time = 0;
};

using SynthEvent = std::variant<DecodedLoad, SingleWrite>;

class SynthDecoder {
public:
    // One write to the data register. Returns the load that a falling enable
    // line ends, or the single write made outside a transfer; nothing while a
    // transfer runs.
    std::optional<SynthEvent> Feed(std::uint8_t value, qint64 time = 0);

    // The line levels already present before the first write (for a capture
    // that starts mid-way); produces no event.
    void SetLines(std::uint8_t value);

    bool InTransfer() const { return inTransfer_; }
    // The transfer running now, as far as it went.
    const DecodedLoad& Pending() const { return pending_; }

private:
    std::uint8_t lines_ = 0;
    bool inTransfer_ = false;
    bool bandConstant_ = true;
    bool sent2Pattern_ = true;
    std::uint8_t startValue_ = 0;
    DecodedLoad pending_;
};

// Divider N of a word: (word - base) / 2. Half a step when the word is odd.
double SynthDivider(std::uint32_t word);

// LO frequency in kHz: N x 5 (84492.5 for an odd word next to 84490).
double SynthLoFrequency(std::uint32_t word);

const char* LoadKindName(LoadKind kind);   // "sent1", "sent2", "load"

} // namespace radio
