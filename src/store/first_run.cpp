/*
 * Runs the first-start setup against the settings store. When the store is readable and has no
 * "NEW" flag, it asks the user, writes all the defaults in one batch and confirms. Every path that
 * continues then sets "LOCK" to "1".
 */
#include "first_run.h"

#include "settings_store.h"
#include "store_names.h"

namespace radio {

FirstRunResult FirstRunSetup(SettingsStore& store, const FirstRunPrompts& prompts)
{
    // The default passed to ReadSetting comes back only when the key is absent, which marks a
    // fresh store; a store that cannot be read skips the whole block.
    if (store.Readable() && store.ReadSetting(kFlags, kNew, QStringLiteral("!!!")) == QStringLiteral("!!!")) {
        // A missing askYesNo hook counts as No, so the program ends.
        const bool yes = prompts.askYesNo && prompts.askYesNo(kWarningTitle, kFirstRunQuestion);
        if (!yes) return FirstRunResult::EndProgram;

        // One write: a crash or power cut leaves either no defaults (and the
        // question comes again) or all of them, never "NEW" without the band.
        QList<SettingsStore::Entry> defaults;
        // Empty values for channel keys 1 to 10 in three sections, and 1 to 100 in the library.
        for (int k = 1; k <= 10; ++k) defaults.append({kChannelsTx, ChannelKey(k), QString()});
        for (int k = 1; k <= 10; ++k) defaults.append({kChannelsRx, ChannelKey(k), QString()});
        for (int k = 1; k <= 10; ++k) defaults.append({kChannelsComment, ChannelKey(k), QString()});
        for (int k = 1; k <= 100; ++k) defaults.append({kLibrary, ChannelKey(k), QString()});

        defaults.append({kFlags, kBack, QStringLiteral("47000")});
        defaults.append({kFlags, kLock, QStringLiteral("1")});
        defaults.append({kFlags, kLog, QStringLiteral("0")});
        defaults.append({kFlags, kWavLog, QStringLiteral("0")});

        defaults.append({kSettings, kScanSpeed, QStringLiteral("400")});
        defaults.append({kSettings, kScanSpeedFromTo, QStringLiteral("400")});
        defaults.append({kSettings, kChannelScanSpeed, QStringLiteral("400")});
        defaults.append({kSettings, kTopBoundary, QStringLiteral("220000")});
        defaults.append({kSettings, kBottomBoundary, QStringLiteral("47000")});
        defaults.append({kSettings, kDelay1, QStringLiteral("0")});
        defaults.append({kSettings, kDelay2, QStringLiteral("0")});
        defaults.append({kSettings, kTxOffset, QStringLiteral("-600")});
        defaults.append({kSettings, kIntermediateFreq, QStringLiteral("37490")});
        defaults.append({kFlags, kNew, QStringLiteral("1")});

        // A failed write is reported by the store with its reason; claiming
        // success then would be false.
        if (!store.WriteSettings(defaults)) {
            // After a failed batch the lock is still written and the program continues, but no
            // confirmation is shown.
            store.WriteSetting(kFlags, kLock, QStringLiteral("1"));
            return FirstRunResult::Continue;
        }
        if (prompts.inform) prompts.inform(kMessageTitle, kFirstRunDone);
    }
    store.WriteSetting(kFlags, kLock, QStringLiteral("1"));
    return FirstRunResult::Continue;
}

} // namespace radio
