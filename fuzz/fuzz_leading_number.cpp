// The number reader, on any text a user can type or a store can hold.

#include "base/leading_number.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const double value = radio::LeadingNumber(text);
    radio::RoundToInt32(value);
    radio::RoundToInt16(value);
    radio::SaturateToInt32(value);
    const QString shown = radio::PlainNumber(value);
    // A whole number a display shows must read back as itself.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15
        && radio::LeadingNumber(shown) != value)
        std::abort();
    return 0;
}
