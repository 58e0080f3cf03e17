/*
 * Only "1" or "true" in any case, after trimming, is on; an absent key reads as empty text, so
 * off.
 */
#include "store_switch.h"

#include "settings_store.h"

namespace radio {

bool SwitchIsOn(const QString& text)
{
    const QString t = text.trimmed();
    return t == QStringLiteral("1") || t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

bool ReadSwitch(const SettingsStore& store, const QString& section, const QString& key)
{
    return SwitchIsOn(store.ReadSetting(section, key));
}

} // namespace radio
