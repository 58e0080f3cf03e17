#include "first_run.h"

#include "settings_store.h"
#include "store_names.h"

namespace radio {

FirstRunResult FirstRunSetup(SettingsStore& store, const FirstRunPrompts& prompts)
{
    if (store.Readable() && store.ReadSetting(kFlags, kNew, QStringLiteral("!!!")) == QStringLiteral("!!!")) {
        const bool yes = prompts.askYesNo && prompts.askYesNo(kWarningTitle, kFirstRunQuestion);
        if (!yes) return FirstRunResult::EndProgram;

        for (int k = 1; k <= 10; ++k) store.WriteSetting(kChannelsTx, ChannelKey(k), QString());
        for (int k = 1; k <= 10; ++k) store.WriteSetting(kChannelsRx, ChannelKey(k), QString());
        for (int k = 1; k <= 10; ++k) store.WriteSetting(kChannelsComment, ChannelKey(k), QString());
        for (int k = 1; k <= 100; ++k) store.WriteSetting(kLibrary, ChannelKey(k), QString());

        store.WriteSetting(kFlags, kBack, QStringLiteral("47000"));
        store.WriteSetting(kFlags, kLock, QStringLiteral("1"));
        store.WriteSetting(kFlags, kNew, QStringLiteral("1"));
        store.WriteSetting(kFlags, kLog, QStringLiteral("0"));
        store.WriteSetting(kFlags, kWavLog, QStringLiteral("0"));

        store.WriteSetting(kSettings, kScanSpeed, QStringLiteral("400"));
        store.WriteSetting(kSettings, kScanSpeedFromTo, QStringLiteral("400"));
        store.WriteSetting(kSettings, kChannelScanSpeed, QStringLiteral("400"));
        store.WriteSetting(kSettings, kTopBoundary, QStringLiteral("220000"));
        store.WriteSetting(kSettings, kBottomBoundary, QStringLiteral("47000"));
        store.WriteSetting(kSettings, kDelay1, QStringLiteral("0"));
        store.WriteSetting(kSettings, kDelay2, QStringLiteral("0"));
        store.WriteSetting(kSettings, kTxOffset, QStringLiteral("-600"));
        store.WriteSetting(kSettings, kIntermediateFreq, QStringLiteral("37490"));

        if (prompts.inform) prompts.inform(kMessageTitle, kFirstRunDone);
    }
    store.WriteSetting(kFlags, kLock, QStringLiteral("1"));
    return FirstRunResult::Continue;
}

} // namespace radio
