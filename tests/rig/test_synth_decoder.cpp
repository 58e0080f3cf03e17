/*
 * Checks that SynthDecoder, fed port writes one byte at a time, rebuilds each synthesizer load:
 * its 32-bit word, the clock pulses, any data changes while the clock was high, whether it was a
 * sent1 or sent2 sequence, and the band line. Bytes between loads come back as single writes.
 * FeedAll gathers the events the decoder emits, and OnlyLoad insists on exactly one load with the
 * decoder left outside a transfer. Words are also turned into divider and LO frequency, and bad
 * framing is reported as a load that is not well formed rather than dropped.
 */
#include "support/load_writes.h"

#include <gtest/gtest.h>

namespace radio {
namespace {

using telvaro_test::LoadWrites;

// Feed returns an event only on the byte that completes one, a finished load or a lone write;
// other bytes give nothing.
std::vector<SynthEvent> FeedAll(SynthDecoder& decoder, const std::vector<std::uint8_t>& writes)
{
    std::vector<SynthEvent> events;
    for (std::uint8_t w : writes)
        if (auto e = decoder.Feed(w)) events.push_back(*e);
    return events;
}

// On a wrong count or kind, a default DecodedLoad comes back, so the caller's checks fail instead
// of std::get throwing.
DecodedLoad OnlyLoad(const std::vector<std::uint8_t>& writes)
{
    SynthDecoder decoder;
    const auto events = FeedAll(decoder, writes);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(decoder.InTransfer());
    if (events.size() != 1 || !std::holds_alternative<DecodedLoad>(events[0])) return {};
    return std::get<DecodedLoad>(events[0]);
}

TEST(SynthDecoder, EveryLoadTheProgramWritesGivesBackItsWord)
{
    const std::uint32_t words[] = {
        1258849284u,   // default position 0: LO 84490
        1258918484u,   // top of the default band: LO 257490
        1258849285u,   // odd word: half-step LO
        0u,            // no 1 bits
        0x7FFFFFFFu,   // 31 ones
        0xFFFFFFFFu,   // all ones, first bit 1
    };
    struct Sequence { LoadSequence kind; bool band; LoadKind expectedKind; bool expectedBand; };
    // A sent2 load comes back with the band flag set even when written with band false, as that
    // sequence raises 8 with each clock and ends on 8.
    const Sequence sequences[] = {
        {LoadSequence::Sent1, false, LoadKind::Sent1, false},
        {LoadSequence::Sent1, true, LoadKind::Sent1, true},
        {LoadSequence::Sent2, false, LoadKind::Sent2, true},
    };
    for (std::uint32_t word : words) {
        for (const Sequence& seq : sequences) {
            SCOPED_TRACE(::testing::Message() << "word " << word << " sequence " << int(seq.kind) << " band "
                                              << seq.band);
            const DecodedLoad load = OnlyLoad(LoadWrites(word, seq.kind, seq.band));
            EXPECT_EQ(load.word, word);
            EXPECT_EQ(load.clockPulses, 32);
            EXPECT_EQ(load.dataChangesWhileClockHigh, 0);
            EXPECT_TRUE(load.WellFormed());
            EXPECT_EQ(load.kind, seq.expectedKind);
            EXPECT_EQ(load.band, seq.expectedBand);
        }
    }
}

// Each unit of the word above kSynthWordBase is half a divider step, and the LO is 5 kHz times the
// divider. One more than 1258849284 gives divider 16898.5 and LO 84492.5.
TEST(SynthDecoder, WordGivesDividerAndLo)
{
    struct Case { std::uint32_t word; double divider; double lo; };
    const Case cases[] = {
        {1258849284u, 16898, 84490},
        {1258849285u, 16898.5, 84492.5},
        {1258918484u, 51498, 257490},
        {kSynthWordBase, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(SynthDivider(c.word), c.divider) << c.word;
        EXPECT_DOUBLE_EQ(SynthLoFrequency(c.word), c.lo) << c.word;
    }
}

TEST(SynthDecoder, IntermediateFrequencyOffTheGridGivesHalfStepLo)
{
    // IF 37493: LO 84493, the word rounds to an odd value.
    TunerState s = telvaro_test::FirstStartTuner();
    // IF 37493 puts the LO at 84493 kHz for position 0, off the 2.5 kHz grid of the word, so the
    // load carries the odd word whose LO is 84492.5.
    s.IntermediateFreq = 37493;
    auto log = std::make_shared<fakes::PortLog>();
    Inpout io = telvaro_test::MakeIo(std::make_unique<fakes::RecordingPort>(log));
    LoadPosition(s, io, 0, LoadSequence::Sent1);
    const std::vector<int> writes = log->Writes();
    const DecodedLoad load = OnlyLoad({writes.begin(), writes.end()});
    EXPECT_EQ(load.word, 1258849285u);
    EXPECT_DOUBLE_EQ(SynthLoFrequency(load.word), 84492.5);
}

TEST(SynthDecoder, TransmitSwitchWritesAreSingleWritesBetweenLoads)
{
    // Switch to transmit: 8, sent2; back: sent2, 0; then an ordinary retune.
    std::vector<std::uint8_t> writes{8};
    auto append = [&](const std::vector<std::uint8_t>& more) { writes.insert(writes.end(), more.begin(), more.end()); };
    append(LoadWrites(1258849284u, LoadSequence::Sent2));
    append(LoadWrites(1258849300u, LoadSequence::Sent2));
    writes.push_back(0);
    writes.push_back(0);
    append(LoadWrites(1258918484u, LoadSequence::Sent1, true));

    SynthDecoder decoder;
    // The lone 8 and the two 0s, all with bit 0 low, come back as single writes between the three
    // loads rather than being taken into one.
    const auto events = FeedAll(decoder, writes);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(std::get<SingleWrite>(events[0]).value, 8);
    EXPECT_EQ(std::get<DecodedLoad>(events[1]).kind, LoadKind::Sent2);
    EXPECT_EQ(std::get<DecodedLoad>(events[2]).word, 1258849300u);
    EXPECT_EQ(std::get<SingleWrite>(events[3]).value, 0);
    EXPECT_EQ(std::get<SingleWrite>(events[4]).value, 0);
    EXPECT_EQ(std::get<DecodedLoad>(events[5]).word, 1258918484u);
}

TEST(SynthDecoder, ReportsFramingFaults)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> writes;
        std::uint32_t word;
        int pulses;
        int dataChanges;
        LoadKind kind;
    };
    // Bit 0 is the enable, bit 1 the clock, bit 2 the data and 8 the band line. In 1, 3, 7, 1, 0
    // the data rises while the clock is high; in 1, 3, 2 the enable drops with the clock still
    // high. Each case still yields one load.
    const Case cases[] = {
        {"no clock pulse", {1, 0}, 0, 0, 0, LoadKind::Sent1},
        {"three bits 101", {1, 5, 7, 1, 3, 1, 5, 7, 1, 0}, 5, 3, 0, LoadKind::Sent1},
        {"data rises while clock high", {1, 3, 7, 1, 0}, 0, 1, 1, LoadKind::Sent1},
        {"data falls while clock high", {1, 5, 7, 3, 1, 0}, 1, 1, 1, LoadKind::Sent1},
        {"enable falls with clock high", {1, 3, 2}, 0, 1, 0, LoadKind::Sent1},
        {"band line wanders", {1, 3, 1, 11, 9, 0}, 0, 2, 0, LoadKind::Irregular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedLoad load = OnlyLoad(c.writes);
        EXPECT_EQ(load.word, c.word);
        EXPECT_EQ(load.clockPulses, c.pulses);
        EXPECT_EQ(load.dataChangesWhileClockHigh, c.dataChanges);
        EXPECT_EQ(load.kind, c.kind);
        EXPECT_FALSE(load.WellFormed());
    }
}

TEST(SynthDecoder, ExtraBitsLeaveTheLastThirtyTwo)
{
    std::vector<std::uint8_t> writes = LoadWrites(1258849284u, LoadSequence::Sent1);
    // One more 1 bit before the end write.
    writes.insert(writes.end() - 1, {5, 7, 1});
    const DecodedLoad load = OnlyLoad(writes);
    // The word keeps the last 32 bits shifted in, so the top bit of 1258849284 falls off.
    EXPECT_EQ(load.clockPulses, 33);
    EXPECT_EQ(load.word, (1258849284u << 1) | 1u);
    EXPECT_TRUE(load.WrongPulseCount());
}

TEST(SynthDecoder, CaptureStartingInsideATransferCountsOnlyWhatItSees)
{
    SynthDecoder decoder;
    // SetLines sets the lines as if the enable were already up, so the decoder starts inside a
    // transfer and counts only the one pulse it sees.
    decoder.SetLines(1);
    EXPECT_TRUE(decoder.InTransfer());
    const auto events = FeedAll(decoder, {3, 1, 0});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<DecodedLoad>(events[0]).clockPulses, 1);
}

} // namespace
} // namespace radio
