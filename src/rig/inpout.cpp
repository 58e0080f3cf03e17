#include "inpout.h"

#include "base/leading_number.h"
#include "base/precise_sleep.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace radio {

int DelayMilliseconds(double delay)
{
    const std::int32_t ms = RoundToInt32(delay);
    return std::clamp<std::int32_t>(ms, 0, kMaxDelayMs);
}

void SystemSleep(int ms)
{
    if (ms <= 0) std::this_thread::yield();
    else SleepAtLeast(std::chrono::milliseconds(ms));
}

Inpout::Inpout(std::unique_ptr<ParallelPort> port, Sleeper sleeper)
    : port_(std::move(port)), sleeper_(sleeper ? std::move(sleeper) : Sleeper(SystemSleep))
{
}

void Inpout::Out32(std::int16_t port, std::int16_t value)
{
    if (port == kDataPort) port_->WriteData(static_cast<std::uint8_t>(value & 0xFF));
}

std::int16_t Inpout::Inp32(std::int16_t port)
{
    if (port == kStatusPort) return port_->ReadStatus();
    return 0xFF;
}

void Inpout::Sleep(double milliseconds)
{
    const int ms = DelayMilliseconds(milliseconds);
    // A port that clocks the load out itself makes the delay exact there.
    if (port_->TakeDelay(ms)) return;
    sleeper_(ms);
}

void Inpout::LoadStarting()
{
    port_->BeginLoad();
}

void Inpout::LoadFinished()
{
    port_->EndLoad();
    port_->Flush();
}

std::unique_ptr<ParallelPort> Inpout::ReplacePort(std::unique_ptr<ParallelPort> port)
{
    std::swap(port, port_);
    return port;
}

} // namespace radio
