#pragma once
// The tuning steps the set offers, in one table: the step options of the
// main window, what a remote face may choose and what it is told the set has.

#include <array>
#include <optional>

namespace radio {

struct StepChoice {
    int factor;          //!< StepFactor: multiple of the 5 kHz grid unit
    int khz;             //!< kHz between two positions
    const char* caption; //!< as the step option and the step display show it
};

inline constexpr std::array<StepChoice, 3> kStepChoices{{{1, 5, "5"}, {2, 10, "10"}, {5, 25, "25"}}};

// The choice with the given step in Hz, if the set has it.
constexpr std::optional<StepChoice> StepChoiceForHz(long long hz)
{
    for (const StepChoice& c : kStepChoices)
        if (static_cast<long long>(c.khz) * 1000 == hz) return c;
    return std::nullopt;
}

} // namespace radio
