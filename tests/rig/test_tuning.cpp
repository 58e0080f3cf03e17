// Tuning grid, control word, Getbin and FromDEC.

#include "base/leading_number.h"
#include "rig/tuning.h"

#include "support/first_start_tuner.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace radio;

constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

// The state after the first start and the main window's load.
TunerState Defaults(std::int32_t stepFactor = 1)
{
    TunerState s = telvaro_test::FirstStartTuner();
    s.StepFactor = stepFactor;
    return s;
}

// The expected values fit one chain. The shown frequency is the lower edge 47000 plus the position
// times 5 times the step factor. The LO adds 37490, giving 84490. The control word is 1258815488
// plus 0.4 times the LO: 1258815488 + 33796 = 1258849284.
TEST(Tuning, WorkedExampleAtPositionZero)
{
    TunerState s = Defaults();
    EXPECT_EQ(ShownFrequency(s, 0), 47000);
    EXPECT_EQ(LoFrequency(s, 0), 84490);
    EXPECT_EQ(ControlWordValue(s, 0), 1258849284.0);
    EXPECT_EQ(ControlWordText(s, 0), "1258849284");
    EXPECT_EQ(Getbin(s, ControlWordText(s, 0), 32), "01001011000010001000010000000100");
    // WordBitsText reads the bits that the Getbin call just above stored in the state, so this
    // check depends on that call having run first.
    EXPECT_EQ(WordBitsText(s), "01001011000010001000010000000100");
}

TEST(Tuning, UpperEdgeOfTheDefaultBand)
{
    TunerState s = Defaults();
    // (220000 - 47000) / 5 gives 34600 positions at the default step factor of 1.
    const std::int32_t top = SliderMaximum(s);
    ASSERT_EQ(top, 34600);
    EXPECT_EQ(ShownFrequency(s, top), 220000);
    EXPECT_EQ(LoFrequency(s, top), 257490);
    EXPECT_EQ(ControlWordText(s, top), "1258918484");
    // The return value is not checked here. The call is made so that it stores the bits that
    // WordBitsText reads next.
    Getbin(s, ControlWordText(s, top), 32);
    EXPECT_EQ(WordBitsText(s), "01001011000010011001001001010100");   // 4B099254
}

TEST(Tuning, ShownFrequencyFollowsTheStep)
{
    const struct { std::int32_t factor; std::int64_t position; std::int32_t shown; } cases[] = {
        {1, 1, 47005}, {2, 1, 47010}, {5, 1, 47025}, {2, 17300, 220000}, {5, 6920, 220000},
    };
    // Position 17300 at a 10 kHz step and 6920 at a 25 kHz step both land on the 220000 upper
    // edge, since 17300 x 10 = 6920 x 25 = 173000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor * 5);
        EXPECT_EQ(ShownFrequency(Defaults(c.factor), c.position), c.shown);
    }
}

TEST(Tuning, ShownFrequencyNeverOverflows)
{
    TunerState s = Defaults(5);
    // With the lower edge only 10 below the int32 limit, any larger step would overflow. The
    // expectation is a clamp at kMax32 instead, even for the largest int64 position.
    s.LowerBound = kMax32 - 10;
    EXPECT_EQ(ShownFrequency(s, 1000), kMax32);
    EXPECT_EQ(ShownFrequency(s, std::numeric_limits<std::int64_t>::max()), kMax32);
    s.LowerBound = kMin32 + 10;
    EXPECT_EQ(ShownFrequency(s, -1000), kMin32);
}

// One slider-range case: the band edges as doubles so that saturating uppers can be written, the
// step factor, and the expected SliderMaximum.
struct Band {
    double lower, upper;
    std::int32_t factor;
    std::int32_t maximum;
};

TEST(Tuning, SliderMaximumRoundsHalfToEvenAndSaturates)
{
    const Band cases[] = {
        {47000, 220000, 1, 34600},
        {47000, 220000, 2, 17300},
        {47000, 220000, 5, 6920},
        {47000, 47175, 2, 18},      // 17.5: top lies 5 kHz above the upper edge
        {47000, 47125, 2, 12},      // 12.5: top lies 5 kHz below it
        {47000, 47000, 1, 0},
        {47000, 46000, 1, -200},    // inverted band
        {0, LeadingNumber(u"9E99999"), 1, kMax32},
        {0, LeadingNumber(u"-9E99999"), 1, kMin32},
        {0, 1e300, 5, kMax32},
        {-2147483648.0, 2147483647.0, 1, 858993459},
    };
    // Each case divides the band width by 5 x factor. 175 / 10 = 17.5 rounds to the even 18, and
    // 125 / 10 = 12.5 rounds to 12, so the top position can fall half a step on either side of the
    // upper edge.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " step " << c.factor * 5);
        TunerState s = Defaults(c.factor);
        // LowerBound is an int32 while UpperBound stays a double, so only the upper edge carries
        // the huge values. The full int32 band gives 4294967295 / 5 = 858993459 exactly.
        s.LowerBound = static_cast<std::int32_t>(c.lower);
        s.UpperBound = c.upper;
        EXPECT_EQ(SliderMaximum(s), c.maximum);
    }
}

TEST(Tuning, PositionOfRoundsHalfToEven)
{
    const struct { std::int32_t factor; double frequency; std::int32_t position; } cases[] = {
        {2, 47025, 2},    // 2.5
        {2, 47015, 2},    // 1.5
        {2, 47035, 4},    // 3.5
        {2, 47005, 0},    // 0.5
        {2, 46995, 0},    // -0.5
        {1, 47000, 0},
        {1, 145500, 19700},
        {5, 145500, 3940},
        {1, 145502.5, 19700},   // 19700.5
        {1, 46000, -200},       // below the band: callers clamp
        {1, 1e300, kMax32},
        {1, -1e300, kMin32},
    };
    // PositionOf is (frequency - 47000) / (5 x factor) rounded half to even. For example, 47025
    // gives 25 / 10 = 2.5, which becomes 2, and 47035 gives 3.5, which becomes 4. Results below
    // zero come back unclamped.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " step " << c.factor * 5);
        EXPECT_EQ(PositionOf(Defaults(c.factor), c.frequency), c.position);
    }
}

TEST(Tuning, ClampPositionKeepsTheSliderRange)
{
    // The range runs from 0 to the maximum. A negative maximum from an inverted band still yields
    // 0, because the lower bound wins.
    EXPECT_EQ(ClampPosition(-5, 100), 0);
    EXPECT_EQ(ClampPosition(50, 100), 50);
    EXPECT_EQ(ClampPosition(101, 100), 100);
    EXPECT_EQ(ClampPosition(std::numeric_limits<std::int64_t>::max(), 100), 100);
    EXPECT_EQ(ClampPosition(5, -200), 0);   // inverted band
}

TEST(ControlWord, NegativeIntermediateFrequency)
{
    TunerState s = Defaults();
    s.LowerBound = 147000;
    // With a negative intermediate frequency the LO lies below the shown frequency: 147000 - 37490
    // = 109510, and 0.4 x 109510 = 43804.
    s.IntermediateFreq = -37490;
    EXPECT_EQ(LoFrequency(s, 0), 109510);
    EXPECT_EQ(ControlWordText(s, 0), "1258859292");   // 1258815488 + 2 x 21902
}

TEST(ControlWord, FractionIsRoundedHalfToEvenByGetbin)
{
    const struct { double intermediate; const char* text; const char* bits; } cases[] = {
        // LO 84491.25 -> word ...284.5 -> 1258849284
        {37491.25, "1258849284.5", "01001011000010001000010000000100"},
        // LO 84493.75 -> word ...285.5 -> 1258849286
        {37493.75, "1258849285.5", "01001011000010001000010000000110"},
        // LO 84492 -> word ...284.8 -> 1258849285
        {37492, "1258849284.8", "01001011000010001000010000000101"},
    };
    // A fractional intermediate frequency gives the word text a decimal part. Getbin rounds it
    // half to even, so ...284.5 goes down and ...285.5 goes up, while .8 rounds up as usual.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intermediate);
        TunerState s = Defaults();
        s.IntermediateFreq = c.intermediate;
        EXPECT_EQ(ControlWordText(s, 0), c.text);
        EXPECT_EQ(Getbin(s, ControlWordText(s, 0), 32), c.bits);
    }
}

TEST(ControlWord, SaturatesAtTheEndsOfTheWord)
{
    const struct { const char16_t* intermediate; const char* text; } cases[] = {
        {u"1E300", "2147483647"},
        {u"9E99999", "2147483647"},
        {u"-1E300", "-2147483648"},
        {u"-9E99999", "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.intermediate).toStdString());
        TunerState s = Defaults();
        // The text goes through LeadingNumber so that exponents beyond the double range can be fed
        // in. The word text then clamps to the int32 ends.
        s.IntermediateFreq = LeadingNumber(QString::fromUtf16(c.intermediate));
        EXPECT_EQ(ControlWordText(s, 0), c.text);
    }
}

// The input text, the bit width and the expected result of one Getbin call.
struct GetbinCase {
    const char* value;
    int width;
    const char* bits;
};

TEST(Getbin, GivesTheBase2DigitsPaddedToTheWidth)
{
    const GetbinCase cases[] = {
        {"0", 32, "00000000000000000000000000000000"},
        {"", 32, "00000000000000000000000000000000"},
        {"abc", 32, "00000000000000000000000000000000"},
        {"1", 32, "00000000000000000000000000000001"},
        {"255", 32, "00000000000000000000000011111111"},
        {"256", 32, "00000000000000000000000100000000"},          // odd number of hex digits
        {"4095", 32, "00000000000000000000111111111111"},
        {"268435455", 32, "00001111111111111111111111111111"},    // 7 hex digits
        {"268435456", 32, "00010000000000000000000000000000"},
        {"2147483647", 32, "01111111111111111111111111111111"},
        {"9E99999", 32, "01111111111111111111111111111111"},      // saturates
        {"-1", 32, "11111111111111111111111111111111"},
        {"-2147483648", 32, "10000000000000000000000000000000"},
        {"12.5", 32, "00000000000000000000000000001100"},         // 12
        {"13.5", 32, "00000000000000000000000000001110"},         // 14
        {"1 258 849 284", 32, "01001011000010001000010000000100"},
        {"&H4B088404", 32, "01001011000010001000010000000100"},
        {"5", 8, "00000101"},
        {"0", 8, "00000000"},
        {"1258849284", 8, "1001011000010001000010000000100"},      // longer than the width: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.value << "\" width " << c.width);
        TunerState s;
        // Filling WordBits with '1' first shows that a call overwrites every bit. Text with no
        // leading number reads as 0, and spaces between digits are skipped. &H marks hex, and a
        // negative value gives its 32-bit two's complement.
        s.WordBits.fill('1');
        EXPECT_EQ(Getbin(s, QString::fromUtf8(c.value), c.width), c.bits);
        // Only 32-bit calls are checked against the stored word. The 8-bit cases check only the
        // returned text, which is padded on the left to the width but kept at full length when it
        // is longer.
        if (c.width == 32) {
            EXPECT_EQ(WordBitsText(s), c.bits);
        }
    }
}

TEST(Getbin, ReplacesEveryBitOfTheLastWord)
{
    TunerState s;
    // 4294967295 exceeds int32, so it saturates to 2147483647 instead of giving all ones. The zero
    // call must then clear every bit set before.
    Getbin(s, "4294967295", 32);   // saturates to 2147483647
    EXPECT_EQ(WordBitsText(s), "01111111111111111111111111111111");
    Getbin(s, "0", 32);
    EXPECT_EQ(WordBitsText(s), "00000000000000000000000000000000");
}

TEST(FromDEC, DigitsMostSignificantFirst)
{
    const struct { int base, value; const char* digits; } cases[] = {
        {2, 0, "0"}, {2, 1, "1"}, {2, 2, "10"}, {2, 75, "1001011"}, {2, 128, "10000000"},
        {2, 255, "11111111"}, {16, 255, "FF"}, {16, 10, "A"}, {10, 200, "200"}, {8, 8, "10"},
    };
    // FromDEC(base, value) returns the digits most significant first. It adds no padding, uses
    // upper-case letters above 9, and gives a single 0 for zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " base " << c.base);
        EXPECT_EQ(FromDEC(c.base, c.value), c.digits);
    }
}

} // namespace
