/*
 * Converts a remote request from Hz to kHz and finds its slider position.
 */
#include "remote_radio.h"

#include "hand_tuning.h"

namespace radio {

std::optional<std::int32_t> RemoteTunePosition(const TunerState& s, double hz, std::int32_t sliderMaximum)
{
    return PositionInBand(s, hz / 1000.0, sliderMaximum);
}

} // namespace radio
