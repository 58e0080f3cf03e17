#pragma once
// The port-access routines the load procedures call: Out32 and Inp32 on the
// classic I/O addresses (888 data register, 889 status register) and a
// millisecond Sleep. They map onto whichever ParallelPort backend is in use.

#include "port.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace radio {

inline constexpr std::int16_t kDataPort = 888;     // 0x378
inline constexpr std::int16_t kStatusPort = 889;   // 0x379

// Longest single sleep of a load, in ms. A load sleeps 64 times, so this
// bounds a load at about a minute however large a stored delay is.
inline constexpr int kMaxDelayMs = 1000;

// A delay setting as slept: rounded half to even, negative as 0, capped.
int DelayMilliseconds(double delay);

class Inpout {
public:
    using Sleeper = std::function<void(int ms)>;   // 0 = give up the time slice

    explicit Inpout(std::unique_ptr<ParallelPort> port, Sleeper sleeper = {});

    void Out32(std::int16_t port, std::int16_t value);
    std::int16_t Inp32(std::int16_t port);
    void Sleep(double milliseconds);

    // Start of a load's writes (see ParallelPort::BeginLoad).
    void LoadStarting();
    // End of a load: a port that gathers loads sends it, and the trace (if
    // any) reaches the disk.
    void LoadFinished();

    ParallelPort& Port() { return *port_; }
    // Swaps the backend; returns the old one.
    std::unique_ptr<ParallelPort> ReplacePort(std::unique_ptr<ParallelPort> port);

private:
    std::unique_ptr<ParallelPort> port_;
    Sleeper sleeper_;
};

// The sleep of a load: at least `ms` and close to it (precise_sleep.h);
// 0 gives up the time slice.
void SystemSleep(int ms);

} // namespace radio
