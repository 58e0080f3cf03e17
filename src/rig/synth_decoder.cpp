/*
 * Rebuilds synthesizer loads from a stream of data-register writes. Feed compares each write with
 * the previous line levels. It opens a transfer when enable rises, shifts in data on every rising
 * clock, and closes the transfer when enable falls, classing it by how the band line moved.
 * SetLines primes those levels for a capture that starts mid-transfer.
 */
#include "synth_decoder.h"

namespace radio {

namespace {

bool High(std::uint8_t lines, std::uint8_t line) { return (lines & line) != 0; }

} // namespace

void SynthDecoder::SetLines(std::uint8_t value)
{
    lines_ = value;
    // A capture that starts mid-way keeps startTime at 0. It cannot count as sent2, because the
    // opening write was not seen.
    inTransfer_ = High(value, kLineEnable);
    if (inTransfer_) {
        // Its start was not seen: the pulse count will tell the rest.
        pending_ = DecodedLoad{};
        pending_.band = High(value, kLineBand);
        startValue_ = value;
        bandConstant_ = true;
        sent2Pattern_ = false;
    }
}

std::optional<SynthEvent> SynthDecoder::Feed(std::uint8_t value, qint64 time)
{
    const std::uint8_t before = lines_;
    lines_ = value;
    const bool enable = High(value, kLineEnable);
    const bool clockRose = !High(before, kLineClock) && High(value, kLineClock);

    if (!inTransfer_) {
        if (!enable) return SingleWrite{value, time};
        inTransfer_ = true;
        pending_ = DecodedLoad{};
        pending_.startTime = time;
        pending_.band = High(value, kLineBand);
        startValue_ = value;
        bandConstant_ = true;
        // Sent2 must open with enable alone (value 1). Any other opening write rules it out for
        // this transfer.
        sent2Pattern_ = value == kLineEnable;
    } else {
        if (High(before, kLineClock) && High(value, kLineClock) && ((before ^ value) & kLineData))
            ++pending_.dataChangesWhileClockHigh;
        if (High(value, kLineBand) != High(startValue_, kLineBand)) bandConstant_ = false;
    }

    if (enable) {
        // sent2 raises the band line exactly while clock or data is up.
        if (High(value, kLineBand) != High(value, kLineClock | kLineData)) sent2Pattern_ = false;
        if (clockRose) {
            // Bits enter at the bottom, so data 1, 0, 1 on three edges gives word 5. Past 32 edges
            // the oldest bits drop off the top.
            pending_.word = (pending_.word << 1) | (High(value, kLineData) ? 1u : 0u);
            ++pending_.clockPulses;
            pending_.band = High(value, kLineBand);
        }
        return std::nullopt;
    }

    inTransfer_ = false;
    pending_.endTime = time;
    // A constant band line wins first. Sent2 also needs the closing write to be exactly the band
    // line.
    if (bandConstant_) pending_.kind = LoadKind::Sent1;
    else if (sent2Pattern_ && value == kLineBand) pending_.kind = LoadKind::Sent2;
    else pending_.kind = LoadKind::Irregular;
    return pending_;
}

double SynthDivider(std::uint32_t word)
{
    // The subtraction is done in double, so a word below the base gives a negative divider instead
    // of wrapping. The base plus 10 gives divider 5, which is 25 kHz.
    return (static_cast<double>(word) - static_cast<double>(kSynthWordBase)) / 2.0;
}

double SynthLoFrequency(std::uint32_t word)
{
    return SynthDivider(word) * kSynthDividerStep;
}

const char* LoadKindName(LoadKind kind)
{
    switch (kind) {
    case LoadKind::Sent1: return "sent1";
    case LoadKind::Sent2: return "sent2";
    case LoadKind::Irregular: break;
    }
    return "load";
}

} // namespace radio
