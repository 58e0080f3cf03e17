// Fuzz target: the readers of the activity file and of the lockout list.
// Whatever the bytes, they must read without a crash, and what was read must
// write back and read again to the same records.

#include "formats/activity_log.h"
#include "store/scan_options.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const radio::ActivityData first = radio::ParseActivity(bytes);
    const radio::ActivityData again = radio::ParseActivity(radio::FormatActivity(first));
    if (!again.problems.isEmpty() || again.records != first.records) std::abort();
    for (const auto& [khz, totals] : first.folded)
        if (again.folded.at(khz).count != totals.count) std::abort();

    const radio::LockoutList lockouts = radio::ParseLockouts(QString::fromUtf8(bytes));
    if (radio::ParseLockouts(radio::LockoutText(lockouts.kHz)).kHz != lockouts.kHz) std::abort();
    return 0;
}
