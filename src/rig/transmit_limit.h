#pragma once
// How long a remote client's transmission may last, and the timer that
// ends it: a seam so tests fire it by hand.

#include <chrono>
#include <functional>
#include <memory>

namespace radio {

inline constexpr int kDefaultTransmitLimitSeconds = 180;

class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // Calls `fired` once after `after`, unless stopped or started again first.
    virtual void Start(std::chrono::milliseconds after, std::function<void()> fired) = 0;
    virtual void Stop() = 0;
};

// On the event loop of the calling thread.
std::unique_ptr<OneShotTimer> MakeOneShotTimer();

} // namespace radio
