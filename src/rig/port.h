#pragma once
// The parallel port as the program sees it: a data register it writes and a
// status register it reads. Backends: the simulated receiver, Linux ppdev,
// Linux GPIO lines, an FTDI chip in bit-bang mode, and a tracing wrapper
// around any of them.

#include "carrier_detect.h"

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

    // A load's writes come between BeginLoad and EndLoad. A port that clocks
    // a whole load out by itself (a USB chip in bit-bang mode) gathers them
    // and takes the load's sleeps into its own timing through TakeDelay; the
    // others need none of the three.
    virtual void BeginLoad() {}
    virtual void EndLoad() {}
    // True when the port has taken `ms` into its own timing (nobody sleeps);
    // false: the caller sleeps as usual.
    virtual bool TakeDelay(int /*ms*/) { return false; }

    // A port that passes everything on to another (a trace, a stand-in for
    // lost hardware) names the one it passes to now, so a caller can look
    // through wrappers without knowing their types; null for the others.
    virtual ParallelPort* Wrapped() { return nullptr; }
};

} // namespace radio
