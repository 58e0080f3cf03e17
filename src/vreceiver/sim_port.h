#pragma once
// The simulated port: keeps what was written, reports no carrier.

#include "rig/port.h"

namespace radio {

class SimPort : public ParallelPort {
public:
    void WriteData(std::uint8_t value) override { data_ = value; }
    std::uint8_t ReadStatus() override { return kStatusIdle; }
    QString Describe() const override { return QStringLiteral("sim"); }
    std::uint8_t Data() const { return data_; }

private:
    std::uint8_t data_ = 0;
};

} // namespace radio
