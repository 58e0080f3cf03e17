#pragma once
// The memory channels and the library as CHIRP CSV rows, and a CSV import
// written into the library's free entries.

#include "chirp_csv.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace radio {

class SettingsStore;

inline constexpr int kMemoryChannels = 10;
inline constexpr int kLibraryEntries = 100;

// A stored kHz text ("145500", "145 500") in Hz; none for an empty channel
// (the text reads as 0 or less).
std::optional<qint64> StoredKHzToHz(const QString& text);

// The ten memory channels, Location = channel number, empty ones left out.
QList<CsvChannel> ChannelsForCsv(const SettingsStore& store);

// Library lines, Location = entry number from 1 (empty lines keep their
// number but are left out).
QList<CsvChannel> LibraryLinesForCsv(const QStringList& lines);

// The stored library, keys $1 to $100.
QStringList StoredLibrary(const SettingsStore& store);

// Band edges and the stored library as an import target.
CsvImportTarget LibraryImportTarget(const SettingsStore& store, const QStringList& libraryLines);

// Puts `entries` into the library keys whose text is empty, in key order.
// Never writes over an entry. False when a write failed or there was no room
// for all of them (`written` tells how many went in).
bool AddToStoredLibrary(SettingsStore& store, const QStringList& entries, int* written = nullptr);

} // namespace radio
