#include "remote_radio.h"

#include "tuning.h"

#include <cmath>

namespace radio {

std::optional<std::int32_t> RemoteTunePosition(const TunerState& s, double hz, std::int32_t sliderMaximum)
{
    const double khz = hz / 1000.0;
    if (!std::isfinite(khz) || khz < s.LowerBound || khz > s.UpperBound) return std::nullopt;
    return ClampPosition(PositionOf(s, khz), sliderMaximum);
}

} // namespace radio
