#include "leading_number.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace radio {

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double ReadHex(const std::string& s, std::size_t pos)
{
    double value = 0;
    bool any = false;
    for (; pos < s.size(); ++pos) {
        const char c = s[pos];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = value * 16 + digit;
        any = true;
    }
    return any ? value : 0.0;
}

// strtod follows LC_NUMERIC, which a Qt application takes from the user's
// desktop (a Russian or German one reads "12.5" as 12). Always read with C.
double ParseCNumber(const std::string& number)
{
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return ::strtod_l(number.c_str(), nullptr, cLocale);
}

} // namespace

double LeadingNumber(QStringView text)
{
    // Keep only the characters that can matter, as plain ASCII.
    std::string s;
    s.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        if (IsBlank(c)) continue;
        const char16_t u = c.unicode();
        s.push_back(u < 128 ? static_cast<char>(u) : '\x7f');
    }

    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h'))
        return ReadHex(s, 2);

    std::size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number.push_back(s[i++]);
    std::size_t mantissaDigits = 0;
    while (i < s.size() && IsDigit(s[i])) { number.push_back(s[i++]); ++mantissaDigits; }
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1;
        std::string fraction;
        while (j < s.size() && IsDigit(s[j])) fraction.push_back(s[j++]);
        if (!fraction.empty() || mantissaDigits > 0) {
            number += '.';
            number += fraction;
            mantissaDigits += fraction.size();
            i = j;
        }
    }
    if (mantissaDigits == 0) return 0.0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
        std::size_t expDigits = 0;
        while (j < s.size() && IsDigit(s[j])) { exponent.push_back(s[j++]); ++expDigits; }
        if (expDigits > 0) number += exponent;
    }
    // strtod gives HUGE_VAL (infinity) on overflow and 0 on underflow.
    return ParseCNumber(number);
}

double RoundHalfEven(double value)
{
    if (!std::isfinite(value)) return value;
    const int saved = std::fegetround();
    if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    if (saved != FE_TONEAREST) std::fesetround(saved);
    return r;
}

std::int32_t RoundToInt32(double value)
{
    if (std::isnan(value)) return 0;
    const double r = RoundHalfEven(value);
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

std::int16_t RoundToInt16(double value)
{
    if (std::isnan(value)) return 0;
    const double r = RoundHalfEven(value);
    if (r >= 32767.0) return 32767;
    if (r <= -32768.0) return -32768;
    return static_cast<std::int16_t>(r);
}

std::int32_t SaturateToInt32(long double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<long double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<long double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

QString PlainNumber(double value)
{
    if (std::isnan(value)) return QStringLiteral("0");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

} // namespace radio
