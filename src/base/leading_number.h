#pragma once
// Reading stored or typed text as a number, and turning readings into whole
// numbers. Every number the program takes from text goes through here.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace radio {

// The leading decimal number of a text: blanks, tabs and line feeds anywhere
// are ignored, "." is always the decimal separator, an exponent may follow
// ("E" or "D"), "&H" introduces hexadecimal digits. No number reads as 0.
// A value too large for a double reads as +/- infinity.
double LeadingNumber(QStringView text);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Half-to-even rounding into a fixed-width integer. Values beyond the range,
// infinities included, saturate at its ends; NaN gives 0.
std::int32_t RoundToInt32(double value);
std::int16_t RoundToInt16(double value);

// Saturating conversions for arithmetic done in wider types.
std::int32_t SaturateToInt32(long double value);

// A double written as plain decimal text, without exponent: 84490, 84490.5,
// -600. Used where a display shows a computed number.
QString PlainNumber(double value);

} // namespace radio
