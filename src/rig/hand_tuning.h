#pragma once
// Tuning by hand without the slider: a frequency typed on the display, and
// steps of the mouse wheel and the keys. Each ends in the one load a slider
// movement to the same position makes, and only where the slider could be
// moved.

#include "tuner_state.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace radio {

class Transceiver;

// A typed frequency in kHz. A number below 1000 is MHz ("145.5", "145,5",
// "145.500", "145"), from 1000 up kHz ("145500"); a unit written after it
// ("MHz", "kHz", "M", "k", any case) decides instead. Blanks anywhere are
// ignored; "." or "," is the decimal separator. None for empty text and for
// anything else (signs, exponents, letters, two separators).
std::optional<double> ReadTypedKhz(QStringView text);

// The nearest position of the current step to a frequency inside the band
// (halves to the even one, as a channel recall), held within 0..maximum: at
// the 10 kHz step the top position may lie a little off an upper edge that
// is off the grid. None outside LowerBound..UpperBound.
std::optional<std::int32_t> PositionInBand(const TunerState& s, double khz, std::int32_t maximum);

enum class TypedVerdict {
    Tuned,        // loaded, as a slider movement to `position`
    Empty,        // nothing typed: nothing to do
    NotFrequency, // `message` says how to type one
    OutOfBand,    // `message` names the band's edges
    Locked,       // the hand may not tune now (scan, transmit, another window)
};

struct TypedTuning {
    TypedVerdict verdict = TypedVerdict::Empty;
    double khz = 0;              //!< kHz as typed (Tuned, OutOfBand)
    std::int32_t position = 0;   //!< position loaded (Tuned)
    QString message;             //!< for the user (NotFrequency, OutOfBand)
};

// What a typed frequency does with the present band and step, without a load.
TypedTuning JudgeTyped(const TunerState& s, std::int32_t maximum, QStringView text);

// Tunes to a typed frequency as a slider movement there would (one load,
// the memory channel left); refused exactly when the slider is. Nothing is
// loaded unless the verdict is Tuned.
TypedTuning TuneTypedByHand(Transceiver& radio, QStringView text);

// The position `steps` grid steps away, held within 0..maximum; none when it
// would not move (already at that edge, or no steps).
std::optional<std::int32_t> SteppedPosition(std::int32_t position, std::int32_t maximum, int steps);

// Steps the tuning as a slider movement to the new position would (one
// load). False, and nothing loaded, where the slider could not be moved or
// at the edge the steps lead out of.
bool StepByHand(Transceiver& radio, int steps);

// Whole wheel notches out of angle deltas (eighths of a degree, 120 a
// notch): a touchpad's small deltas add up to a notch before they step, so
// it steps no faster than a wheel; a turn the other way starts afresh.
class WheelNotches {
public:
    // Notches completed by this delta: positive up, negative down.
    int Add(int angleDelta);
    void Reset() { rest_ = 0; }

private:
    int rest_ = 0;
};

} // namespace radio
