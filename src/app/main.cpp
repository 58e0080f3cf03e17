// Telvaro: control program for a home-built VHF receiver and transmitter.

#include "channels/channel_windows.h"
#include "channels/recall.h"
#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "mainwin/trace_choice.h"

#include "radio/inpout.h"
#include "radio/instance_lock.h"
#include "radio/port_factory.h"
#include "radio/settings_store.h"
#include "radio/store_names.h"
#include "radio/virtual_receiver.h"
#include "scan/scanner.h"
#include "settings/attach.h"
#include "stationlog/attach.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvaro"));

    // Standard buttons in the user's language ("Да"/"Нет" on a Russian desktop).
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    mainwin::QtToolkit toolkit;
    mainwin::ActivationTracker activation;

    // One program per radio: a second start ends before the store, port or trace is touched.
    radio::InstanceLock instance(radio::SettingsStore::DefaultPath());
    if (!instance.Acquire()) {
        toolkit.Error(nullptr, instance.Problem());
        return 1;
    }

    radio::SettingsStore store(radio::SettingsStore::DefaultPath());
    store.SetProblemReporter([&toolkit](const QString& message) { toolkit.Error(nullptr, message); });

    radio::PortFactoryHooks portHooks;
    portHooks.simulator = radio::ReadVirtualReceiverConfig(store);
    QString tracePath = store.ReadSetting(radio::kPort, radio::kPortTrace);
    if (!mainwin::ConfirmTracePath(toolkit, nullptr, tracePath, store.FilePath())) tracePath.clear();
    radio::PortChoice choice =
        radio::OpenPort(store.ReadSetting(radio::kPort, radio::kPortDevice), tracePath, portHooks);
    for (const QString& problem : choice.problems) toolkit.Error(nullptr, problem);
    radio::Inpout io(std::move(choice.port));

    mainwin::Form1 form1(store, io, toolkit, activation);
    channels::AttachChannelRecall(form1);
    scan::AttachScanner(form1);
    settings::AttachSettingsDialog(form1);
    channels::AttachChannelWindows(form1);
    stationlog::AttachStationLog(form1);
    toolkit.AddShutdownHook([&store] { store.Flush(); });
    toolkit.AddShutdownHook([&io] { io.Port().Flush(); });
    toolkit.AddShutdownHook([&instance] { instance.Release(); });
    form1.RefreshPortLine();

    if (!form1.Form_Load()) return 0;
    form1.show();
    return app.exec();
}
