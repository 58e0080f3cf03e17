/*
 * Turns a slider position into its control word and shifts it out on the data port, between the
 * port's load start and finish notices. Sent1 holds the band line at the level the position's LO
 * calls for. Sent2 raises it with every clock and data set-up.
 */
#include "synth_load.h"

#include "inpout.h"
#include "base/leading_number.h"
#include "tuning.h"

namespace radio {

bool BandLineFor(const TunerState& s, std::int32_t position)
{
    return LoFrequency(s, position) > kBandThreshold;
}

void WriteSent1Sequence(const TunerState& s, Inpout& io, bool bandLine)
{
    const std::int16_t b = bandLine ? 8 : 0;
    // In the decoder's line values, 1 is enable alone, 5 adds data, 7 adds the clock to that and 3
    // is enable with the clock. Each bit therefore sets data up, clocks it and drops back.
    io.Out32(kDataPort, b + 1);
    for (char bit : s.WordBits) {
        if (bit == '1') io.Out32(kDataPort, b + 5);
        io.Sleep(s.Delay1);
        io.Out32(kDataPort, bit == '1' ? b + 7 : b + 3);
        io.Sleep(s.Delay2);
        io.Out32(kDataPort, b + 1);
    }
    io.Out32(kDataPort, b);
}

void WriteSent2Sequence(const TunerState& s, Inpout& io)
{
    io.Out32(kDataPort, 1);
    for (char bit : s.WordBits) {
        if (bit == '1') io.Out32(kDataPort, 13);
        io.Sleep(s.Delay1);
        io.Out32(kDataPort, bit == '1' ? 15 : 11);
        io.Sleep(s.Delay2);
        io.Out32(kDataPort, 1);
    }
    // Ending on 8 leaves enable low with the band line up, which is the closing write the decoder
    // expects of sent2.
    io.Out32(kDataPort, 8);
}

LoadDisplays LoadPosition(TunerState& s, Inpout& io, std::int32_t position, LoadSequence sequence)
{
    LoadDisplays shown;
    shown.shownFrequency = QString::number(ShownFrequency(s, position));
    shown.position = QString::number(position);
    // Getbin fills s.WordBits, which both sequences read, so it must run before them.
    Getbin(s, ControlWordText(s, position), 32);
    shown.wordBits = WordBitsText(s);
    shown.loFrequency = PlainNumber(LoFrequency(s, position));
    io.LoadStarting();
    if (sequence == LoadSequence::Sent1) WriteSent1Sequence(s, io, BandLineFor(s, position));
    else WriteSent2Sequence(s, io);
    io.LoadFinished();
    return shown;
}

} // namespace radio
