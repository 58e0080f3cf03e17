#pragma once
// The on/off keys this program added to the store: "1" or "true" (in any
// case, blanks around it ignored) is on, anything else off, so a key
// written by hand as a person would write it does what it says. The keys
// the radio's own settings have always had keep their own reading.

#include <QString>

namespace radio {

class SettingsStore;

bool SwitchIsOn(const QString& text);
// The key's value, off when it is absent.
bool ReadSwitch(const SettingsStore& store, const QString& section, const QString& key);

} // namespace radio
