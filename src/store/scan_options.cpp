/*
 * Converts the Scan section's stored texts into ScanOptions and back. ReadScanOptions keeps each
 * stored number in its range or uses the default, and SetLockedOut edits one lockout through the
 * store. FirstInvalidScanField holds the dialog's texts to the same ranges, but rejects a bad
 * value where reading would fall back.
 */
#include "scan_options.h"

#include "base/leading_number.h"
#include "settings_store.h"
#include "store_names.h"

#include <QRegularExpression>
#include <cmath>

namespace radio {

namespace {

// A whole or decimal number and nothing else (blanks around allowed).
std::optional<double> PlainNumber(const QString& text)
{
    // Digits only, with no sign or exponent: "-5" and "1e3" fail, while "  12.5 " passes.
    static const QRegularExpression form(QStringLiteral(R"(^\s*\d+(?:\.\d+)?\s*$)"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    return text.trimmed().toDouble();
}

double StoredNumber(const SettingsStore& store, const QString& key, double fallback)
{
    const QString text = store.ReadSetting(kScan, key);
    // Blank or absent text never reaches LeadingNumber; a non-finite result from it also gives the
    // fallback.
    if (text.trimmed().isEmpty()) return fallback;
    const double v = LeadingNumber(text);
    return std::isfinite(v) ? v : fallback;
}

} // namespace

LockoutList ParseLockouts(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    LockoutList list;
    // A run of separators counts as one and empty parts are skipped, so "145500,, 146000;x" yields
    // kHz {145500, 146000} and problems ["x"].
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const auto n = PlainNumber(part);
        // The upper bound is the largest int32, so the value fits before rounding; a repeated
        // frequency collapses into one set entry.
        if (!n || *n < 1 || *n > 2147483647.0) {
            list.problems << part;
            continue;
        }
        list.kHz.insert(RoundToInt32(*n));
    }
    return list;
}

QString LockoutText(const std::set<std::int32_t>& kHz)
{
    QStringList parts;
    // The set iterates in ascending order, so the stored text is always sorted.
    for (std::int32_t f : kHz) parts << QString::number(f);
    return parts.join(QStringLiteral("; "));
}

ScanOptions ReadScanOptions(const SettingsStore& store)
{
    ScanOptions o;
    o.lockouts = ParseLockouts(store.ReadSetting(kScan, kScanLockout)).kHz;

    const double channel = StoredNumber(store, kScanPriorityChannel, 0);
    const std::int32_t k = RoundToInt32(channel);
    // The value is rounded first and then only 1..10 is kept: a stored "12" turns the priority
    // channel off.
    o.priorityChannel = (k >= 1 && k <= 10) ? k : 0;

    double interval = StoredNumber(store, kScanPriorityInterval, kDefaultPriorityIntervalS);
    // Seconds outside 0.1..3600 fall back to 2; a stored "0.25" becomes 250 ms.
    if (interval < kMinPriorityIntervalS || interval > kMaxPriorityIntervalS) interval = kDefaultPriorityIntervalS;
    o.priorityIntervalMs = RoundToInt32(interval * 1000);

    const double settle = StoredNumber(store, kScanPrioritySettle, kDefaultPrioritySettleMs);
    o.prioritySettleMs = (settle < 0 || settle > kMaxPrioritySettleMs) ? kDefaultPrioritySettleMs : RoundToInt32(settle);

    const double resume = StoredNumber(store, kScanResumeDelay, 0);
    o.resumeDelayMs = (resume < 0 || resume > kMaxResumeDelayMs) ? 0 : RoundToInt32(resume);
    return o;
}

bool SetLockedOut(SettingsStore& store, std::int32_t kHz, bool locked)
{
    // Entries that are no frequency are kept as they were written, so a
    // typing slip in the file is not silently thrown away.
    LockoutList list = ParseLockouts(store.ReadSetting(kScan, kScanLockout));
    if (locked) list.kHz.insert(kHz);
    else list.kHz.erase(kHz);
    // Valid frequencies come first in ascending order, then the unreadable entries in their old
    // order, so a toggle can reorder the line.
    QString text = LockoutText(list.kHz);
    for (const QString& bad : list.problems) text += (text.isEmpty() ? QString() : QStringLiteral("; ")) + bad;
    // WriteSettings returns true without writing when the text is unchanged and no earlier write
    // is pending.
    return store.WriteSetting(kScan, kScanLockout, text);
}

std::optional<ScanFieldProblem> FirstInvalidScanField(const ScanFieldTexts& t)
{
    auto check = [](const QString& text, double min, double max) {
        if (text.trimmed().isEmpty()) return true;
        const auto n = PlainNumber(text);
        return n && *n >= min && *n <= max;
    };
    // A blank text passes as the default (value_or(0) gives fmod 0). "2.5" is in range but has a
    // fraction, so field 0 is reported.
    if (!check(t.priorityChannel, 0, 10) || std::fmod(PlainNumber(t.priorityChannel).value_or(0), 1) != 0)
        return ScanFieldProblem{0, QStringLiteral("Приоритетный канал: номер канала от 1 до 10, 0 или пусто — выключен.")};
    if (!check(t.priorityInterval, kMinPriorityIntervalS, kMaxPriorityIntervalS))
        return ScanFieldProblem{1, QStringLiteral("Интервал приоритетного канала: от 0.1 до 3600 секунд.")};
    if (!check(t.prioritySettle, 0, kMaxPrioritySettleMs))
        return ScanFieldProblem{2, QStringLiteral("Ожидание на приоритетном канале: от 0 до 10000 миллисекунд.")};
    if (!check(t.resumeDelay, 0, kMaxResumeDelayMs))
        return ScanFieldProblem{3, QStringLiteral("Задержка продолжения: от 0 до 3600000 миллисекунд.")};
    return std::nullopt;
}

} // namespace radio
