#pragma once
// The parallel port as the program sees it: a data register it writes and a
// status register it reads. Backends: the simulated receiver, Linux ppdev,
// and a tracing wrapper around either.

#include <QString>
#include <cstdint>

namespace radio {

class ParallelPort {
public:
    virtual ~ParallelPort() = default;
    virtual void WriteData(std::uint8_t value) = 0;
    virtual std::uint8_t ReadStatus() = 0;
    // What a user is shown as "the port in use", e.g. "sim" or "ppdev:/dev/parport0".
    virtual QString Describe() const = 0;
    // Called after every load and before the program ends.
    virtual void Flush() {}
};

inline constexpr std::uint8_t kStatusIdle = 127;   //!< no carrier

} // namespace radio
