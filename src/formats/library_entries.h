#pragma once
// The library's entries as remote faces list them: each stored line split
// into its receive and transmit frequencies and its comment.

#include "rig/remote_radio.h"

#include <vector>

namespace radio {

class SettingsStore;

// Entries 1..100 of the "Library" section, empty ones left out; `number`
// is the entry's place.
std::vector<RemoteChannel> ReadLibraryEntries(const SettingsStore& store);

} // namespace radio
