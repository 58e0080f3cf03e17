#pragma once
// What the scans do beyond holding on a carrier: frequencies they pass over
// (lockouts), a priority channel they look at every few seconds, and a delay
// before moving on after a held carrier drops. All off by default. Read from
// section "Scan" of the store; the settings dialog checks the typed texts
// with the same rules.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>

namespace radio {

class SettingsStore;

inline constexpr double kDefaultPriorityIntervalS = 2;
inline constexpr double kMinPriorityIntervalS = 0.1;
inline constexpr double kMaxPriorityIntervalS = 3600;
inline constexpr int kDefaultPrioritySettleMs = 50;
inline constexpr int kMaxPrioritySettleMs = 10000;
inline constexpr int kMaxResumeDelayMs = 3600000;

struct ScanOptions {
    std::set<std::int32_t> lockouts;       //!< kHz
    int priorityChannel = 0;               //!< 1..10, 0 = off
    int priorityIntervalMs = 2000;
    int prioritySettleMs = kDefaultPrioritySettleMs;
    int resumeDelayMs = 0;

    bool LockedOut(std::int32_t kHz) const { return lockouts.count(kHz) != 0; }
};

struct LockoutList {
    std::set<std::int32_t> kHz;
    QStringList problems;   // entries that are no frequency, quoted
};

// A list of kHz separated by ";" or "," (and blanks), as typed by hand or
// as QSettings hands back a value with unquoted commas.
LockoutList ParseLockouts(const QString& text);
// The stored form: "145500; 146000".
QString LockoutText(const std::set<std::int32_t>& kHz);

// Stored values that cannot be used fall back to the defaults (a priority
// channel outside 1..10 is off); lockout entries that are no frequency are
// left out.
ScanOptions ReadScanOptions(const SettingsStore& store);

// Adds or removes one lockout in the store; true when the store took it.
bool SetLockedOut(SettingsStore& store, std::int32_t kHz, bool locked);

// The texts of the settings dialog's scan group.
struct ScanFieldTexts {
    QString priorityChannel;
    QString priorityInterval;
    QString prioritySettle;
    QString resumeDelay;
};

struct ScanFieldProblem {
    int field;   // 0..3 in the order above
    QString message;
};

// The first text that cannot be held, or none. Empty texts mean the defaults.
std::optional<ScanFieldProblem> FirstInvalidScanField(const ScanFieldTexts& texts);

} // namespace radio
