#pragma once
// The synthesizer load: the control word of a slider position and the bit
// sequences that shift it out on the data register.

#include "tuner_state.h"

#include <QString>
#include <cstdint>

namespace radio {

class Inpout;

enum class LoadSequence { Sent1, Sent2 };

// What the displays show after a load.
struct LoadDisplays {
    QString shownFrequency;   // Label1
    QString position;         // Label2
    QString wordBits;         // Label14
    QString loFrequency;      // Label16
};

// Works out the control word of `position` (filling s.WordBits) and writes
// the chosen sequence. The position must already lie in the slider's range.
LoadDisplays LoadPosition(TunerState& s, Inpout& io, std::int32_t position, LoadSequence sequence);

// The two sequences on their own, from s.WordBits.
void WriteSent1Sequence(const TunerState& s, Inpout& io, bool bandLine);
void WriteSent2Sequence(const TunerState& s, Inpout& io);

// True when the LO of `position` lies above the band threshold.
bool BandLineFor(const TunerState& s, std::int32_t position);

} // namespace radio
