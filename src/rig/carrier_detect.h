#pragma once
// The receiver's carrier-detect line as seen in the status register.

#include <cstdint>

namespace radio {

inline constexpr std::uint8_t kStatusIdle = 127;      //!< what a receiver hearing nothing gives
inline constexpr std::uint8_t kStatusCarrier = 63;    //!< what it gives while it hears a station

// 127 or more reads as no carrier: every value with bit 7 set, and 127
// itself (bits 0..6 all set). Anything below 127 is a carrier.
inline constexpr int kStatusIdleThreshold = 127;

constexpr bool IsCarrier(int status) { return status < kStatusIdleThreshold; }

} // namespace radio
