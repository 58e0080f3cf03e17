// Reading text as a number, and rounding readings into whole numbers.

#include "base/leading_number.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

using radio::LeadingNumber;

// Marks cases whose reading overflows. The test loop compares these exactly.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

struct TextCase {
    const char16_t* text;
    double expected;
};

// Each text with the value LeadingNumber must read from it. Blanks anywhere are skipped, and
// reading stops at the first character that cannot continue a number. Text that does not start a
// number gives 0. E or D starts an exponent only when digits follow, and &H starts a hexadecimal
// number.
const TextCase kLeadingNumberCases[] = {
    {u"", 0},
    {u"47000", 47000},
    {u"47 000", 47000},                 // blanks between digits
    {u" \t4\n7 0\t00 ", 47000},         // tabs and line feeds too
    {u"12.5kHz", 12.5},                 // stops at the first non-number character
    {u"145500abc", 145500},
    {u"-600", -600},
    {u"+7", 7},
    {u"- 6 0 0", -600},
    {u"kHz12", 0},                      // begins with a letter
    {u"-", 0},
    {u".", 0},
    {u".5", 0.5},
    {u"5.", 5},
    {u"-.25", -0.25},
    {u"1.2.3", 1.2},
    {u"1,5", 1},                        // "," is never a decimal separator
    {u"0x10", 0},
    {u"inf", 0},
    {u"nan", 0},
    {u"\u0661\u0662", 0},               // non-ASCII digits are not digits
    {u"9E9", 9e9},
    {u"9e9", 9e9},
    {u"2.5E-1", 0.25},
    {u"1D3", 1000},                     // "D" exponent
    {u"1 E 3", 1000},
    {u"1E", 1},                         // an exponent without digits is not read
    {u"1E+", 1},
    {u"1Ex", 1},
    {u"1E300", 1e300},
    {u"9E99999", kInf},
    {u"-9E99999", -kInf},
    {u"1E-99999", 0},
    {u"&H4B", 75},
    {u"&hff", 255},
    {u"& H 1 0", 16},
    {u"&H", 0},
    {u"&HZZ", 0},
    {u"&H1G", 1},
};

TEST(LeadingNumber, ReadsTheLeadingDecimalNumber)
{
    for (const auto& c : kLeadingNumberCases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const double got = LeadingNumber(text);
        // Infinite expectations are compared exactly, since a tolerance relative to infinity means
        // nothing.
        if (std::isinf(c.expected)) EXPECT_EQ(got, c.expected);
        else EXPECT_DOUBLE_EQ(got, c.expected);
    }
}

// Switches LC_NUMERIC to a locale whose decimal separator is ",". When none
// is installed, builds ru_RU from the system's locale sources into a
// temporary folder (glibc looks there through LOCPATH).
class CommaLocale {
public:
    // saved_ copies the current LC_NUMERIC name, because the buffer setlocale returns may be
    // overwritten by later calls.
    CommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr))
    {
        if (TryInstalled()) return;
        // Without a temporary folder or the ru_RU locale source, name_ stays null and the test
        // skips.
        if (!dir_.isValid() || !QFileInfo::exists("/usr/share/i18n/locales/ru_RU")) return;
        const QString out = dir_.path() + "/ru_RU.UTF-8";
        // localedef's exit status is ignored. Whether its output exists decides.
        QProcess::execute("localedef", {"-c", "-i", "ru_RU", "-f", "UTF-8", out});
        if (!QFileInfo::exists(out)) return;
        // LOCPATH makes glibc look in the temporary folder. usedLocpath_ records it so that only
        // this object unsets it.
        qputenv("LOCPATH", dir_.path().toLocal8Bit());
        usedLocpath_ = true;
        if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) name_ = "ru_RU.UTF-8 (built)";
    }
    ~CommaLocale()
    {
        // Puts back the LC_NUMERIC in force at construction, then drops LOCPATH if this object set
        // it.
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (usedLocpath_) qunsetenv("LOCPATH");
    }
    const char* Name() const { return name_; }

private:
    bool TryInstalled()
    {
        // Locales whose decimal separator is a comma are tried in order, and the first one
        // setlocale accepts is kept.
        for (const char* name : {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name)) {
                name_ = name;
                return true;
            }
        }
        return false;
    }

    std::string saved_;
    QTemporaryDir dir_;
    bool usedLocpath_ = false;
    const char* name_ = nullptr;
};

// A process with a Qt application takes the user's locale (setlocale(LC_ALL,
// "")); on a Russian or German desktop the C library's decimal separator is
// ",". The program's numbers must still read "." as the separator.
TEST(LeadingNumber, DecimalPointDoesNotDependOnTheSystemLocale)
{
    // The readings are taken inside the scope but checked after it, so every check runs with the
    // original locale restored.
    double decimal = 0, exponent = 0, word = 0;
    const char* commaLocale = nullptr;
    {
        CommaLocale locale;
        commaLocale = locale.Name();
        if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma could be set";
        // Confirms the C library really uses "," now, so the readings below test what they claim
        // to.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        decimal = LeadingNumber(u"12.5");
        exponent = LeadingNumber(u"2.5E-1");
        word = LeadingNumber(u"1258849284.5");
    }

    EXPECT_DOUBLE_EQ(decimal, 12.5) << "in locale " << commaLocale;
    EXPECT_DOUBLE_EQ(exponent, 0.25) << "in locale " << commaLocale;
    EXPECT_DOUBLE_EQ(word, 1258849284.5) << "in locale " << commaLocale;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    // Exact halves go to the even neighbour for both signs, while values just off a half round as
    // usual. At 1258849284.5 the even neighbour is below, and at 1258849285.5 it is above.
    const struct { double in, out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {1258849284.5, 1258849284}, {1258849285.5, 1258849286},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(radio::RoundHalfEven(c.in), c.out);
    }
}

TEST(RoundHalfEven, IgnoresTheCurrentFloatingPointRoundingMode)
{
    // Under FE_UPWARD, 2.5 must still give 2, and RoundHalfEven must leave the mode as it found
    // it. The old mode is restored before the checks, so a failure cannot leak the mode into later
    // tests.
    const int saved = std::fegetround();
    std::fesetround(FE_UPWARD);
    const double up = radio::RoundHalfEven(2.5);
    const int modeAfter = std::fegetround();
    std::fesetround(saved);
    EXPECT_EQ(up, 2);
    EXPECT_EQ(modeAfter, FE_UPWARD);
}

TEST(RoundToInt, SaturatesAtTheEndsOfTheRange)
{
    // Each value is rounded half to even and then clamped. 32767.5 gives 32768 in 32 bits but
    // exceeds int16 and becomes 32767. Infinities clamp to the ends and NaN gives 0.
    const struct { double in; std::int32_t out32; std::int16_t out16; } cases[] = {
        {2.5, 2, 2},
        {-2.5, -2, -2},
        {32767.5, 32768, 32767},
        {-32768.5, -32768, -32768},
        {40000, 40000, 32767},
        {-40000, -40000, -32768},
        {2147483646.5, 2147483646, 32767},
        {2147483647.4, kMax32, 32767},
        {2147483647.5, kMax32, 32767},
        {2147483648.0, kMax32, 32767},
        {-2147483648.5, kMin32, -32768},
        {-2147483649.0, kMin32, -32768},
        {1e300, kMax32, 32767},
        {-1e300, kMin32, -32768},
        {kInf, kMax32, 32767},
        {-kInf, kMin32, -32768},
        {kNaN, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(radio::RoundToInt32(c.in), c.out32);
        EXPECT_EQ(radio::RoundToInt16(c.in), c.out16);
    }
}

TEST(RoundToInt, ReadingsWithHugeExponentsSaturate)
{
    // 9E9 reads as 9000000000, beyond int32, so it clamps to kMax32 instead of wrapping.
    EXPECT_EQ(radio::RoundToInt32(LeadingNumber(u"9E9")), kMax32);
    EXPECT_EQ(radio::RoundToInt32(LeadingNumber(u"1E300")), kMax32);
    EXPECT_EQ(radio::RoundToInt32(LeadingNumber(u"9E99999")), kMax32);
    EXPECT_EQ(radio::RoundToInt32(LeadingNumber(u"-9E99999")), kMin32);
    EXPECT_EQ(radio::RoundToInt16(LeadingNumber(u"9E99999")), 32767);
    EXPECT_EQ(radio::RoundToInt16(LeadingNumber(u"-1E300")), -32768);
}

TEST(SaturateToInt32, ClampsWideValues)
{
    // SaturateToInt32 takes a long double. Values beyond the range and infinity clamp to an end,
    // NaN gives 0, and values in range pass unchanged.
    EXPECT_EQ(radio::SaturateToInt32(1e30L), kMax32);
    EXPECT_EQ(radio::SaturateToInt32(-1e30L), kMin32);
    EXPECT_EQ(radio::SaturateToInt32(static_cast<long double>(kInf)), kMax32);
    EXPECT_EQ(radio::SaturateToInt32(static_cast<long double>(kNaN)), 0);
    EXPECT_EQ(radio::SaturateToInt32(2147483647.0L), kMax32);
    EXPECT_EQ(radio::SaturateToInt32(-123456.0L), -123456);
}

TEST(PlainNumber, WritesDecimalTextWithoutExponent)
{
    // Negative zero prints "0", and 1e20 is written as its full digits with no exponent.
    const struct { double in; const char* out; } cases[] = {
        {84490, "84490"}, {84490.5, "84490.5"}, {-600, "-600"}, {0, "0"}, {-0.0, "0"},
        {0.25, "0.25"}, {1258849284.5, "1258849284.5"}, {1e20, "100000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(radio::PlainNumber(c.in).toStdString(), c.out);
    }
}

} // namespace
