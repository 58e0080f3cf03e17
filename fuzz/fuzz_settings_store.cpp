// The store file as the program reads it at start-up: opened through the
// store's public interface on a file holding the input, then read the way the
// windows and the port factory read it.

#include "store/settings_store.h"
#include "store/store_names.h"
#include "vreceiver/virtual_receiver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // QSettings warns about every odd value; the warnings only slow the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static quint64 serial = 0;
    if (!dir.isValid()) std::abort();
    // A new name each time: QSettings caches files it has read by name.
    const QString path = dir.filePath(QStringLiteral("Telvaro-%1.ini").arg(++serial));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        radio::SettingsStore store(path);
        store.Readable();
        using namespace radio;
        for (const QString& key : {kNew, kBack, kLock, kLog, kWavLog})
            store.ReadSetting(kFlags, key);
        for (const QString& key : {kBottomBoundary, kTopBoundary, kIntermediateFreq, kTxOffset, kScanSpeed,
                                   kScanSpeedFromTo, kChannelScanSpeed, kDelay1, kDelay2, kFreq})
            store.ReadSetting(kSettings, key);
        for (const QString& section : {kChannelsRx, kChannelsTx, kChannelsComment})
            for (int k = 1; k <= 10; ++k) store.ReadSetting(section, ChannelKey(k));
        for (int k = 1; k <= 100; ++k) store.ReadSetting(kLibrary, ChannelKey(k));
        store.ReadSetting(kPort, kPortDevice);
        store.ReadSetting(kPort, kPortTrace);
        const VirtualReceiverConfig config = ReadVirtualReceiverConfig(store);
        if (config.stations) ParseStations(*config.stations);
    }
    QFile::remove(path);
    return 0;
}
