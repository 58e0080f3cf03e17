// The synthesizer load: displays, and the sent1/sent2 sequences byte for
// byte with the sleeps between them.

#include "base/leading_number.h"
#include "rig/synth_load.h"
#include "rig/tuning.h"

#include "support/first_start_tuner.h"
#include "support/qt_printers.h"
#include "support/recording_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace radio;
using fakes::PortEvent;
using fakes::PortLog;
using telvaro_test::FirstStartTuner;
using W = PortEvent;

// The word 1258849284 at position 0 of the first-start tuner, most significant bit first. Each of
// its eight 1 bits adds a data set-up write.
const std::string kWorkedExampleBits = "01001011000010001000010000000100";

// What the wire protocol prescribes for `bits`, line by line: enable up,
// then per bit data set-up (1 bits only), clock high, clock low; enable down.
std::vector<PortEvent> Expected(const std::string& bits, int start, int dataSetUp, int clockHigh0,
                                int clockHigh1, int clockLow, int end, int sleep1, int sleep2)
{
    std::vector<PortEvent> e{W::W(start)};
    // Two sleeps per bit, sleep1 before the clock rises and sleep2 after, so a load holds 64
    // sleeps. Only 1 bits get the set-up write.
    for (char bit : bits) {
        if (bit == '1') e.push_back(W::W(dataSetUp));
        e.push_back(W::S(sleep1));
        e.push_back(W::W(bit == '1' ? clockHigh1 : clockHigh0));
        e.push_back(W::S(sleep2));
        e.push_back(W::W(clockLow));
    }
    e.push_back(W::W(end));
    return e;
}

std::vector<PortEvent> ExpectedSent1(const std::string& bits, int b, int sleep1 = 0, int sleep2 = 0)
{
    // b is the band line, 0 or 8, held on every write. The enable adds 1, the clock 2 and the data
    // 4, and the end write drops the enable but keeps b.
    return Expected(bits, b + 1, b + 5, b + 3, b + 7, b + 1, b, sleep1, sleep2);
}

std::vector<PortEvent> ExpectedSent2(const std::string& bits, int sleep1 = 0, int sleep2 = 0)
{
    // sent2 raises 8 together with the clock (11 and 15) and with the data set-up (13), and ends
    // on 8.
    return Expected(bits, 1, 13, 11, 15, 1, 8, sleep1, sleep2);
}

class SynthLoadTest : public ::testing::Test {
protected:
    std::shared_ptr<PortLog> log = std::make_shared<PortLog>();
    std::unique_ptr<Inpout> io = fakes::MakeRecordingInpout(log);
    TunerState s = FirstStartTuner();
};

TEST_F(SynthLoadTest, WorkedExampleSent1)
{
    const LoadDisplays shown = LoadPosition(s, *io, 0, LoadSequence::Sent1);
    EXPECT_EQ(shown.shownFrequency, "47000");
    EXPECT_EQ(shown.position, "0");
    EXPECT_EQ(shown.wordBits, QString::fromStdString(kWorkedExampleBits));
    EXPECT_EQ(shown.loFrequency, "84490");

    // Bits 0, 1, 0 as the port sees them.
    const std::vector<PortEvent> head{
        W::W(1),
        W::S(0), W::W(3), W::S(0), W::W(1),
        W::W(5), W::S(0), W::W(7), W::S(0), W::W(1),
        W::S(0), W::W(3), W::S(0), W::W(1),
    };
    ASSERT_GE(log->events.size(), head.size());
    EXPECT_EQ(std::vector<PortEvent>(log->events.begin(), log->events.begin() + head.size()), head);

    EXPECT_EQ(log->Writes().size(), 74u);   // 2 + 2 x 32 + eight 1 bits
    // One sleep on each side of every clock rise, all of 0 ms for the first-start tuner.
    EXPECT_EQ(log->Sleeps(), std::vector<int>(64, 0));
    EXPECT_EQ(log->Writes().back(), 0);
    EXPECT_EQ(log->events, ExpectedSent1(kWorkedExampleBits, 0));
    // One flush per load.
    EXPECT_EQ(log->flushes, 1);
}

TEST_F(SynthLoadTest, BandLineSwitchesStrictlyAboveTheThreshold)
{
    // Shown 100485 kHz is LO 137975: band line low; one step up is LO 137980.
    const std::int32_t atThreshold = PositionOf(s, 100485);
    // Shown 100485 plus IF 37490 is LO 137975; the band line goes up only when the LO is above
    // that.
    ASSERT_EQ(LoFrequency(s, atThreshold), 137975);
    ASSERT_EQ(LoFrequency(s, atThreshold + 1), 137980);

    const struct { std::int32_t position; int b; } cases[] = {{atThreshold, 0}, {atThreshold + 1, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        log->Clear();
        const LoadDisplays shown = LoadPosition(s, *io, c.position, LoadSequence::Sent1);
        EXPECT_EQ(log->events, ExpectedSent1(shown.wordBits.toStdString(), c.b));
        // Every write of the load carries the band bit, not just the first.
        for (int value : log->Writes()) EXPECT_EQ(value & 8, c.b) << "write " << value;
        EXPECT_EQ(log->Writes().back(), c.b);
    }
}

TEST_F(SynthLoadTest, Sent2PulsesD3AndAlwaysEndsWith8)
{
    const LoadDisplays shown = LoadPosition(s, *io, 0, LoadSequence::Sent2);
    EXPECT_EQ(shown.wordBits, QString::fromStdString(kWorkedExampleBits));
    const std::vector<PortEvent> head{
        W::W(1),
        W::S(0), W::W(11), W::S(0), W::W(1),
        W::W(13), W::S(0), W::W(15), W::S(0), W::W(1),
    };
    EXPECT_EQ(std::vector<PortEvent>(log->events.begin(), log->events.begin() + head.size()), head);
    EXPECT_EQ(log->events, ExpectedSent2(kWorkedExampleBits));

    // Above the band threshold sent2 does not hold D3: still 1 ... 1, 8.
    log->Clear();
    // 34600 is the top of the band, LO 257490, above the threshold.
    const LoadDisplays high = LoadPosition(s, *io, 34600, LoadSequence::Sent2);
    EXPECT_EQ(log->events, ExpectedSent2(high.wordBits.toStdString()));
    EXPECT_EQ(log->Writes().front(), 1);
    EXPECT_EQ(log->Writes().back(), 8);
}

TEST_F(SynthLoadTest, WordWithoutOneBitsWrites66Bytes)
{
    // With word base, lower bound and IF all 0, position 0 gives the word 0. That is 1, then 3 and
    // 1 for each of the 32 bits, then 0: 66 writes.
    s.WordBase = 0;
    s.LowerBound = 0;
    s.IntermediateFreq = 0;
    const LoadDisplays shown = LoadPosition(s, *io, 0, LoadSequence::Sent1);
    EXPECT_EQ(shown.wordBits, QString(32, u'0'));
    std::vector<int> expected{1};
    for (int i = 0; i < 32; ++i) { expected.push_back(3); expected.push_back(1); }
    expected.push_back(0);
    EXPECT_EQ(log->Writes(), expected);
}

TEST_F(SynthLoadTest, DelaysAreRoundedHalfToEvenAndBounded)
{
    // Delays are read by LeadingNumber and rounded half to even: 2.5 to 2, 3.5 to 4, 0.5 to 0.
    // Negatives give 0, and a huge exponent is held at kMaxDelayMs.
    const struct { const char16_t* delay1; const char16_t* delay2; int sleep1, sleep2; } cases[] = {
        {u"2.5", u"3.5", 2, 4},
        {u"0.5", u"1.5", 0, 2},
        {u"-3", u"-0.4", 0, 0},
        {u"1E9", u"9E99999", kMaxDelayMs, kMaxDelayMs},
        {u"7", u"0", 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.delay1).toStdString() + " / " + QString::fromUtf16(c.delay2).toStdString());
        log->Clear();
        s.Delay1 = LeadingNumber(QString::fromUtf16(c.delay1));
        s.Delay2 = LeadingNumber(QString::fromUtf16(c.delay2));
        LoadPosition(s, *io, 0, LoadSequence::Sent1);
        EXPECT_EQ(log->events, ExpectedSent1(kWorkedExampleBits, 0, c.sleep1, c.sleep2));
    }
}

TEST_F(SynthLoadTest, SamePositionTwiceWritesTheSequenceTwice)
{
    LoadPosition(s, *io, 0, LoadSequence::Sent1);
    LoadPosition(s, *io, 0, LoadSequence::Sent1);
    std::vector<PortEvent> twice = ExpectedSent1(kWorkedExampleBits, 0);
    // once is a separate copy because inserting a vector's own range into itself is undefined.
    const auto once = twice;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(log->events, twice);
    // A repeated position is not skipped: both loads are written and flushed.
    EXPECT_EQ(log->flushes, 2);
}

TEST_F(SynthLoadTest, DisplaysAtOtherSteps)
{
    s.StepFactor = 5;
    // At factor 5 (25 kHz), 145500 is (145500 − 47000) / 25 = position 3940. The LO, 145500 +
    // 37490.5 = 182990.5, keeps its half kHz.
    s.IntermediateFreq = 37490.5;
    const LoadDisplays shown = LoadPosition(s, *io, 3940, LoadSequence::Sent1);
    EXPECT_EQ(shown.shownFrequency, "145500");
    EXPECT_EQ(shown.position, "3940");
    EXPECT_EQ(shown.loFrequency, "182990.5");
}

} // namespace
