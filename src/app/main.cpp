// Telvaro: control program for a home-built VHF receiver and transmitter.

#include "activity/attach.h"
#include "app/activity_command.h"
#include "channels/channel_windows.h"
#include "channels/recall.h"
#include "mainwin/form1.h"
#include "mainwin/toolkit.h"

#include "radio/inpout.h"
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
    // Options that need no window run before any widget exists.
    bool exportActivity = false;
    const QString activityFile = FindExportActivityOption(argc, argv, exportActivity);
    if (exportActivity) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Telvaro"));
        QTextStream err(stderr);
        if (activityFile.isEmpty()) {
            err << "telvaro: --export-activity needs a file name (- for standard output)\n";
            return 2;
        }
        return ExportActivityCommand(activityFile, err);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvaro"));

    // Standard buttons in the user's language ("Да"/"Нет" on a Russian desktop).
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    mainwin::QtToolkit toolkit;
    mainwin::ActivationTracker activation;

    radio::SettingsStore store(radio::SettingsStore::DefaultPath());
    store.SetProblemReporter([&toolkit](const QString& message) { toolkit.Error(nullptr, message); });

    radio::PortFactoryHooks portHooks;
    portHooks.simulator = radio::ReadVirtualReceiverConfig(store);
    radio::PortChoice choice = radio::OpenPort(store.ReadSetting(radio::kPort, radio::kPortDevice),
                                               store.ReadSetting(radio::kPort, radio::kPortTrace), portHooks);
    for (const QString& problem : choice.problems) toolkit.Error(nullptr, problem);
    radio::Inpout io(std::move(choice.port));

    mainwin::Form1 form1(store, io, toolkit, activation);
    channels::AttachChannelRecall(form1);
    scan::AttachScanner(form1);
    settings::AttachSettingsDialog(form1);
    channels::AttachChannelWindows(form1);
    stationlog::AttachStationLog(form1);
    activity::AttachActivity(form1);
    toolkit.AddShutdownHook([&store] { store.Flush(); });
    toolkit.AddShutdownHook([&io] { io.Port().Flush(); });
    form1.RefreshPortLine();

    if (!form1.Form_Load()) return 0;
    form1.show();
    return app.exec();
}
