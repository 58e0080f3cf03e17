/*
 * Converts between slider positions and frequencies in kHz using the step StepFactor x BaseStep,
 * and builds the synthesizer's control word from a position. ControlWordValue gives the number,
 * ControlWordText clamps it into 32 bits as text, and Getbin turns that text into bits and records
 * them in TunerState::WordBits, which WordBitsText reads back.
 */
#include "tuning.h"

#include "base/leading_number.h"

#include <algorithm>
#include <cmath>

namespace radio {

namespace {

long double Step(const TunerState& s)
{
    return static_cast<long double>(s.StepFactor) * s.BaseStep;
}

} // namespace

std::int32_t ShownFrequency(const TunerState& s, std::int64_t position)
{
    // Example: LowerBound 144000, StepFactor 2 and BaseStep 5 give a step of 10, so position 3
    // shows 144030.
    return SaturateToInt32(s.LowerBound + static_cast<long double>(position) * Step(s));
}

std::int32_t PositionOf(const TunerState& s, double frequency)
{
    const long double step = Step(s);
    // A zero step would divide by zero, so 0 is returned instead.
    if (step == 0) return 0;
    return RoundToInt32(static_cast<double>((frequency - static_cast<long double>(s.LowerBound)) / step));
}

double LoFrequency(const TunerState& s, std::int64_t position)
{
    return s.IntermediateFreq + static_cast<double>(ShownFrequency(s, position));
}

std::int32_t SliderMaximum(const TunerState& s)
{
    const long double step = Step(s);
    if (step == 0) return 0;
    return RoundToInt32(static_cast<double>((s.UpperBound - static_cast<long double>(s.LowerBound)) / step));
}

double ControlWordValue(const TunerState& s, std::int64_t position)
{
    const double lo = LoFrequency(s, position);
    // Example: an LO of 145000 kHz with BaseStep 5 adds 2 x 29000 = 58000 to WordBase.
    return static_cast<double>(s.WordBase) + 2.0 * (lo / s.BaseStep);
}

QString ControlWordText(const TunerState& s, std::int64_t position)
{
    // Keep the word within what a 32-bit word can hold before it becomes text.
    // Saturate like every other rounding to 32 bits: -inf to the bottom, NaN to 0.
    double word = ControlWordValue(s, position);
    if (std::isnan(word)) word = 0;
    if (word > 2147483647.0) word = 2147483647.0;
    if (word < -2147483648.0) word = -2147483648.0;
    return PlainNumber(word);
}

QString FromDEC(int base, int byteValue)
{
    QString text;
    // A do-while, so a zero value still yields the single digit "0"; remainders above 9 become
    // letters. Example: 5 in base 2 gives "101".
    do {
        const int r = byteValue % base;
        byteValue = (byteValue - r) / base;
        const QChar digit = r <= 9 ? QChar(u'0' + r) : QChar(u'A' + (r - 10));
        text.prepend(digit);
    } while (byteValue != 0);
    return text;
}

QString Getbin(TunerState& s, const QString& value, int width)
{
    const std::int32_t number = RoundToInt32(LeadingNumber(value));
    QString hex = QString::number(static_cast<std::uint32_t>(number), 16).toUpper();
    if (hex.size() % 2 != 0) hex.prepend(u'0');

    QString bits;
    for (qsizetype end = hex.size(); end >= 2; end -= 2) {
        const int byteValue = hex.mid(end - 2, 2).toInt(nullptr, 16);
        bits.prepend(FromDEC(2, byteValue).rightJustified(8, u'0'));
    }
    // Example: "10" gives hex 0A, then bits 00001010, stripped to 1010, then padded back to
    // 00001010 for width 8. Zero has no '1', so it keeps all its zeros.
    const qsizetype firstOne = bits.indexOf(u'1');
    if (firstOne > 0) bits.remove(0, firstOne);
    if (bits.size() < width) bits = bits.rightJustified(width, u'0');

    for (int i = 0; i < 32; ++i)
        s.WordBits[static_cast<std::size_t>(i)] = i < bits.size() ? static_cast<char>(bits[i].unicode()) : '0';
    return bits;
}

QString WordBitsText(const TunerState& s)
{
    return QString::fromLatin1(s.WordBits.data(), static_cast<qsizetype>(s.WordBits.size()));
}

std::int32_t ClampPosition(std::int64_t position, std::int32_t maximum)
{
    const std::int64_t top = std::max<std::int32_t>(maximum, 0);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, top));
}

} // namespace radio
