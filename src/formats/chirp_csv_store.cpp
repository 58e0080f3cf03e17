/*
 * Converts between the settings store and the CHIRP CSV records. Export reads stored kHz texts,
 * converts them to Hz with StoredKHzToHz and drops any row whose receive text does not read as a
 * positive number. Import takes its band edges, existing lines and free count from
 * LibraryImportTarget, and AddToStoredLibrary writes only into keys whose text is empty.
 */
#include "chirp_csv_store.h"

#include "channel_line.h"
#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <algorithm>
#include <cmath>

namespace radio {

std::optional<qint64> StoredKHzToHz(const QString& text)
{
    const double kHz = LeadingNumber(text);
    // !(kHz > 0) also rejects NaN, and the 1e12 kHz cap keeps kHz * 1000 far inside qint64, so the
    // cast cannot overflow.
    if (!(kHz > 0) || !std::isfinite(kHz) || kHz > 1e12) return std::nullopt;
    // Stored texts are whole kHz as a rule; a typed fraction keeps its Hz.
    return static_cast<qint64>(RoundHalfEven(kHz * 1000.0));
}

namespace {

std::optional<CsvChannel> ChannelOf(int location, const QString& rx, const QString& tx, const QString& comment)
{
    const std::optional<qint64> rxHz = StoredKHzToHz(rx);
    if (!rxHz) return std::nullopt;
    return CsvChannel{location, *rxHz, StoredKHzToHz(tx), comment};
}

} // namespace

QList<CsvChannel> ChannelsForCsv(const SettingsStore& store)
{
    QList<CsvChannel> out;
    // Location is the channel number, so an empty channel leaves a gap instead of renumbering the
    // ones after it.
    for (int k = 1; k <= kMemoryChannels; ++k) {
        const auto ch = ChannelOf(k, store.ReadSetting(kChannelsRx, ChannelKey(k)),
                                  store.ReadSetting(kChannelsTx, ChannelKey(k)),
                                  store.ReadSetting(kChannelsComment, ChannelKey(k)));
        if (ch) out << *ch;
    }
    return out;
}

QList<CsvChannel> LibraryLinesForCsv(const QStringList& lines)
{
    QList<CsvChannel> out;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const ChannelParts p = SplitChannelLine(lines[i]);
        const auto ch = ChannelOf(i + 1, p.rx, p.tx, p.comment);
        if (ch) out << *ch;
    }
    return out;
}

QStringList StoredLibrary(const SettingsStore& store)
{
    QStringList lines;
    for (int k = 1; k <= kLibraryEntries; ++k) lines << store.ReadSetting(kLibrary, ChannelKey(k));
    return lines;
}

CsvImportTarget LibraryImportTarget(const SettingsStore& store, const QStringList& libraryLines)
{
    CsvImportTarget target;
    // As the main window reads its band: lower edge rounded half to even.
    target.lowerKHz = RoundToInt32(LeadingNumber(store.ReadSetting(kSettings, kBottomBoundary)));
    // The upper edge is clamped before floor and the cast, so an oversized text cannot overflow
    // qint64.
    target.upperKHz = static_cast<qint64>(std::floor(
        std::clamp(LeadingNumber(store.ReadSetting(kSettings, kTopBoundary)), -2e9, 2e9)));
    int used = 0;
    for (const QString& line : libraryLines) {
        if (line.isEmpty()) continue;
        target.existing << line;
        ++used;
    }
    // Only non-empty lines count as used: with 3 filled lines the import may take 97 entries.
    target.freeEntries = kLibraryEntries - used;
    return target;
}

bool AddToStoredLibrary(SettingsStore& store, const QStringList& entries, int* written)
{
    int done = 0;
    bool ok = true;
    qsizetype next = 0;
    // Example: keys 1 and 2 filled, two entries: they land in keys 3 and 4. A failed write stops
    // the loop and keeps earlier writes; true only when every entry found a key.
    for (int k = 1; k <= kLibraryEntries && next < entries.size(); ++k) {
        if (!store.ReadSetting(kLibrary, ChannelKey(k)).isEmpty()) continue;
        if (!store.WriteSetting(kLibrary, ChannelKey(k), entries[next])) {
            ok = false;
            break;
        }
        ++next;
        ++done;
    }
    if (written) *written = done;
    return ok && next == entries.size();
}

} // namespace radio
