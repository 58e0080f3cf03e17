/*
 * Reads library keys 1 to 100, skips lines that are blank after trimming, and splits each other
 * line into a RemoteChannel with its key number, receive and transmit Hz and trimmed comment.
 */
#include "library_entries.h"

#include "channel_line.h"

#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <cmath>

namespace radio {

namespace {

constexpr int kLibraryEntries = 100;

std::int64_t KhzTextToHz(const QString& text)
{
    // Halves of a Hz round away from zero.
    return std::llround(LeadingNumber(text) * 1000.0);
}

} // namespace

std::vector<RemoteChannel> ReadLibraryEntries(const SettingsStore& store)
{
    std::vector<RemoteChannel> entries;
    for (int k = 1; k <= kLibraryEntries; ++k) {
        const QString line = store.ReadSetting(kLibrary, ChannelKey(k));
        if (line.trimmed().isEmpty()) continue;
        const ChannelParts parts = SplitChannelLine(line);
        entries.push_back({k, KhzTextToHz(parts.rx), KhzTextToHz(parts.tx), parts.comment.trimmed()});
    }
    return entries;
}

} // namespace radio
