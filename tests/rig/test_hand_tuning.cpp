// Tuning by hand without the slider: typed frequencies, wheel and key steps.

#include "rig/hand_tuning.h"
#include "rig/transceiver.h"
#include "rig/tuning.h"
#include "support/recording_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Builds a band from lower to upper kHz with IF 37490. The cases below show a step of 5 kHz times
// factor, so 145500 kHz is (145500 − 47000) / 5 = position 19700 at factor 1, and 3940 at factor
// 5.
radio::TunerState Band(std::int32_t lower = 47000, double upper = 220000, int factor = 1)
{
    radio::TunerState s;
    s.LowerBound = lower;
    s.UpperBound = upper;
    s.IntermediateFreq = 37490;
    s.StepFactor = factor;
    return s;
}

// A transceiver on a recording port, set to Band() and parked at position. Building it writes
// nothing to the port, which the step cases rely on when they expect an empty log.
struct Model {
    std::shared_ptr<fakes::PortLog> log = std::make_shared<fakes::PortLog>();
    std::unique_ptr<radio::Inpout> io = fakes::MakeRecordingInpout(log);
    // Declared after io because members are built in declaration order and radio binds to *io.
    radio::Transceiver radio{*io};
    explicit Model(std::int32_t position = 19700)
    {
        radio.State() = Band();
        // The top, 34600 for this band, is taken from the new band before any position is set
        // within it.
        radio.UpdateMaximum();
        radio.SetPosition(position);
    }
};

// The port's record of a slider movement to `position`, from a fresh model.
std::vector<fakes::PortEvent> HandLoad(std::int32_t position)
{
    // A fresh model, so the log holds only the writes of this one movement.
    Model m;
    m.radio.TuneByHand(position);
    return m.log->events;
}

} // namespace

TEST(TypedFrequency, ReadsMhzAndKhzForms)
{
    // A bare number below 1000 is read as MHz and from 1000 up as kHz, so 999.999 gives 999999 and
    // 1000 gives 1000. A comma works as the decimal point, inner spaces are dropped and a leading
    // zero is allowed. A unit overrides the magnitude: 145500mhz is 145500000 and 1 MHz is 1000.
    // Signs, exponents, hex, a leading point, GHz, text after the unit and non-ASCII digits are
    // rejected.
    const struct {
        const char* text;
        std::optional<double> khz;
    } cases[] = {
        {"145.5", 145500},      {"145,5", 145500},     {"145.500", 145500},   {"145500", 145500},
        {" 145 500 ", 145500},  {"145", 145000},       {"145.", 145000},      {"999.999", 999999},
        {"1000", 1000},         {"145500.5", 145500.5}, {"145.5 MHz", 145500}, {"145.5m", 145500},
        {"145500kHz", 145500},  {"145500 K", 145500},  {"1 MHz", 1000},       {"145500mhz", 145500000},
        {"0145.5", 145500},
        // Not a frequency.
        {"", std::nullopt},      {"   ", std::nullopt},     {"abc", std::nullopt},   {"145.5.5", std::nullopt},
        {"145,5.0", std::nullopt}, {"-145.5", std::nullopt}, {"+145.5", std::nullopt}, {"1e5", std::nullopt},
        {"&H10", std::nullopt},  {".5", std::nullopt},      {"145.5 GHz", std::nullopt}, {"145 kHz 5", std::nullopt},
        {"145.5MHzz", std::nullopt}, {"\u0661\u0664\u0665", std::nullopt},   // digits of another script
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto khz = radio::ReadTypedKhz(QString::fromUtf8(c.text));
        // ASSERT ends the test before *c.khz is read when a result has a value the table does not
        // expect.
        ASSERT_EQ(khz.has_value(), c.khz.has_value());
        if (khz) {
            EXPECT_DOUBLE_EQ(*khz, *c.khz);
        }
    }
}

TEST(TypedFrequency, TunesToTheNearestPositionOfTheStepInsideTheBand)
{
    using radio::TypedVerdict;
    // Positions round to the nearest, ties to even. 145.5025 at 5 kHz is (145502.5 − 47000) / 5 =
    // 19700.5 and goes to 19700, while 145.5075 is 19701.5 and goes to 19702. At factor 5,
    // 145.5375 is 98537.5 / 25 = 3941.5, giving 3942. Both edges count as inside the band.
    const struct {
        const char* text;
        int factor;
        TypedVerdict verdict;
        std::int32_t position;
    } cases[] = {
        {"145.5", 1, TypedVerdict::Tuned, 19700},
        {"145.502", 1, TypedVerdict::Tuned, 19700},    // off the grid: the nearest position
        {"145.503", 1, TypedVerdict::Tuned, 19701},
        {"145.5025", 1, TypedVerdict::Tuned, 19700},   // half way: to the even position
        {"145.5075", 1, TypedVerdict::Tuned, 19702},
        {"145.505", 2, TypedVerdict::Tuned, 9850},
        {"145.510", 5, TypedVerdict::Tuned, 3940},
        {"145.5375", 5, TypedVerdict::Tuned, 3942},
        {"47", 1, TypedVerdict::Tuned, 0},             // the edges themselves
        {"220000", 1, TypedVerdict::Tuned, 34600},
        {"220", 5, TypedVerdict::Tuned, 6920},
        {"46.999", 1, TypedVerdict::OutOfBand, 0},
        {"220001", 1, TypedVerdict::OutOfBand, 0},
        {"300", 1, TypedVerdict::OutOfBand, 0},
        {"10", 1, TypedVerdict::OutOfBand, 0},
        {"0", 1, TypedVerdict::OutOfBand, 0},
        {"145.5.5", 1, TypedVerdict::NotFrequency, 0},
        {"x", 1, TypedVerdict::NotFrequency, 0},
        {" ", 1, TypedVerdict::Empty, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at factor " + std::to_string(c.factor));
        const radio::TunerState s = Band(47000, 220000, c.factor);
        const auto t = radio::JudgeTyped(s, radio::SliderMaximum(s), QString::fromUtf8(c.text));
        EXPECT_EQ(t.verdict, c.verdict);
        if (c.verdict == TypedVerdict::Tuned) {
            EXPECT_EQ(t.position, c.position);
        }
        // Only OutOfBand and NotFrequency carry a message; a tuned or empty entry is silent.
        EXPECT_EQ(t.message.isEmpty(), c.verdict == TypedVerdict::Tuned || c.verdict == TypedVerdict::Empty);
    }
}

TEST(TypedFrequency, OutOfBandNamesTheEdgesAndAnOffGridTopStaysInRange)
{
    const radio::TunerState s = Band(47000, 220000);
    const auto t = radio::JudgeTyped(s, radio::SliderMaximum(s), u"300.5");
    EXPECT_EQ(t.message, QStringLiteral("Частота 300500 kHz не входит в заданный диапазон (от 47000 до 220000 kHz)!"));

    // At 10 kHz a band 125 kHz wide has 12 positions, the top 5 kHz below
    // the edge: the edge itself takes the top position, not one beyond.
    const radio::TunerState narrow = Band(145000, 145125, 2);
    // (145125 − 145000) / 10 = 12.5, which gives a top of 12.
    const std::int32_t top = radio::SliderMaximum(narrow);
    ASSERT_EQ(top, 12);
    EXPECT_EQ(radio::JudgeTyped(narrow, top, u"145125").position, 12);
}

TEST(TypedFrequency, TunesAsTheSliderWouldOrNotAtAll)
{
    Model m(0);
    // A channel and a comment are set first so the test can see a typed tuning drop both.
    m.radio.State().CurrentChannel = 4;
    m.radio.SetComment("cmt");
    const auto t = radio::TuneTypedByHand(m.radio, u"145.5");
    EXPECT_EQ(t.verdict, radio::TypedVerdict::Tuned);
    // The model started at 0 and HandLoad's at 19700, yet the writes match: a load depends only on
    // its target position.
    EXPECT_EQ(m.log->events, HandLoad(19700));   // one load, the slider's
    EXPECT_EQ(m.radio.Shown(), "145500");
    EXPECT_EQ(m.radio.State().CurrentChannel, 0);
    EXPECT_EQ(m.radio.Comment(), "");

    m.log->Clear();
    EXPECT_EQ(radio::TuneTypedByHand(m.radio, u"300").verdict, radio::TypedVerdict::OutOfBand);
    EXPECT_EQ(radio::TuneTypedByHand(m.radio, u"junk").verdict, radio::TypedVerdict::NotFrequency);
    EXPECT_EQ(radio::TuneTypedByHand(m.radio, u"").verdict, radio::TypedVerdict::Empty);
    // Locked comes both when tuning is withheld and when the model is unreachable. 146 lies inside
    // the band, so only the lock refuses it.
    m.radio.OfferTuning(false);
    EXPECT_EQ(radio::TuneTypedByHand(m.radio, u"146").verdict, radio::TypedVerdict::Locked);
    m.radio.OfferTuning(true);
    m.radio.SetReachable(false);
    EXPECT_EQ(radio::TuneTypedByHand(m.radio, u"146").verdict, radio::TypedVerdict::Locked);
    EXPECT_TRUE(m.log->events.empty());
    EXPECT_EQ(m.radio.Shown(), "145500");
}

TEST(HandSteps, EachStepIsTheSliderLoadOfItsPosition)
{
    // SteppedPosition gives nullopt for a zero step, or when the position already sits on the edge
    // it moves toward. A page that would overshoot stops at the edge: 34595 + 10 gives 34600 and 5
    // − 10 gives 0. 34600 is the top of this band.
    const struct {
        std::int32_t from;
        int steps;
        std::optional<std::int32_t> to;
    } cases[] = {
        {19700, 1, 19701},  {19700, -1, 19699}, {19700, 10, 19710}, {19700, -10, 19690},
        {34600, 1, {}},     {0, -1, {}},        {34595, 10, 34600}, {5, -10, 0},   // a page stops at the edge
        {34600, 10, {}},    {0, -10, {}},       {19700, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.steps));
        EXPECT_EQ(radio::SteppedPosition(c.from, 34600, c.steps), c.to);
        Model m(c.from);
        // StepByHand returns whether it moved. When it did, its writes equal a slider load of the
        // new position.
        EXPECT_EQ(radio::StepByHand(m.radio, c.steps), c.to.has_value());
        if (c.to) {
            EXPECT_EQ(m.log->events, HandLoad(*c.to));
        } else {
            EXPECT_TRUE(m.log->events.empty());
        }
    }
}

TEST(HandSteps, RefusedWhereTheSliderIs)
{
    Model m;
    m.radio.OfferTuning(false);   // a scan, or transmit
    EXPECT_FALSE(radio::StepByHand(m.radio, 1));
    m.radio.OfferTuning(true);
    m.radio.SetReachable(false);  // another window holds the user
    EXPECT_FALSE(radio::StepByHand(m.radio, -1));
    EXPECT_TRUE(m.log->events.empty());
    EXPECT_EQ(m.radio.Position(), 19700);
}

TEST(WheelNotches, WholeNotchesOnlyAndAFreshStartOnReversal)
{
    // Add counts whole notches of 120 and keeps the rest: 100 then 30 make 130, one notch with 10
    // kept, and 10 + 100 gives none. A delta of the other sign drops the rest, so 60 then −60
    // gives 0, and another −60 reaches −120, one notch down. 2147483647 is 17895697 notches with 7
    // left, and 7 plus another 2147483647 gives 17895697 again rather than wrapping.
    const struct {
        std::vector<int> deltas;
        std::vector<int> notches;
    } cases[] = {
        {{120, 120}, {1, 1}},
        {{240}, {2}},
        {{-120}, {-1}},
        {{40, 40, 40, 40}, {0, 0, 1, 0}},   // a touchpad's small deltas
        {{100, 30, 100}, {0, 1, 0}},        // the rest carries over
        {{60, -60, -60}, {0, 0, -1}},       // the other way starts afresh
        {{2147483647, 2147483647}, {17895697, 17895697}},
    };
    for (const auto& c : cases) {
        radio::WheelNotches wheel;
        std::vector<int> got;
        for (int d : c.deltas) got.push_back(wheel.Add(d));
        EXPECT_EQ(got, c.notches);
    }
}
