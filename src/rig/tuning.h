#pragma once
// Tuning arithmetic and the synthesizer's control word.

#include "tuner_state.h"

#include <QString>
#include <cstdint>

namespace radio {

inline constexpr double kBandThreshold = 137975.0;   //!< kHz of LO; above it the band line is set

// LowerBound + position x StepFactor x BaseStep, saturated to 32 bits.
std::int32_t ShownFrequency(const TunerState& s, std::int64_t position);

// (frequency - LowerBound) / step, rounded half to even. The result may lie
// outside the slider's range; callers clamp.
std::int32_t PositionOf(const TunerState& s, double frequency);

double LoFrequency(const TunerState& s, std::int64_t position);

// (UpperBound - LowerBound) / step, rounded half to even. Negative for an
// inverted band.
std::int32_t SliderMaximum(const TunerState& s);

// The control word of a position, WordBase + 2 x (LO / BaseStep), before it
// is made whole. A fraction arises only with an intermediate frequency that
// is not a multiple of 5 kHz; Getbin rounds it half to even.
double ControlWordValue(const TunerState& s, std::int64_t position);

// The control word as decimal text (with "." for a fraction), as handed to
// Getbin.
QString ControlWordText(const TunerState& s, std::int64_t position);

// The digits of a byte value 0..255 in the given base, most significant first.
QString FromDEC(int base, int byteValue);

// The value's base-2 digits padded to `width`; fills s.WordBits.
// The value is read with LeadingNumber and rounded half to even to a 32-bit
// signed number (saturating); a negative number gives its two's complement.
QString Getbin(TunerState& s, const QString& value, int width);

// The bits of WordBits as one text, index 1 (most significant) first.
QString WordBitsText(const TunerState& s);

// Position clamped into 0..maximum (an inverted band has maximum 0).
std::int32_t ClampPosition(std::int64_t position, std::int32_t maximum);

} // namespace radio
