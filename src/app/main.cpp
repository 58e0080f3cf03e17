// Telvaro: control program for a home-built VHF receiver and transmitter.

#include "command_line.h"
#include "no_window.h"

#include "activity/attach.h"
#include "channels/channel_windows.h"
#include "channels/recall.h"
#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "mainwin/trace_choice.h"

#include "formats/library_entries.h"
#include "rig/inpout.h"
#include "store/instance_lock.h"
#include "ports/port_factory.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "vreceiver/virtual_receiver.h"
#include "rigctl/page/rigctl_page.h"
#include "rigctl/window/window_link.h"
#include "web/page/web_page.h"
#include "web/window/web_link.h"
#include "scan/scanner.h"
#include "settings/attach.h"
#include "settings/audio_group.h"
#include "settings/port_group.h"
#include "settings/scan_group.h"
#include "stationlog/attach.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    // Read before any window exists: help, version and the batch commands
    // run without a display.
    const app::CommandLine commandLine = app::ParseCommandLine(app::ArgumentList(argc, argv));
    if (commandLine.action != app::CommandLine::Action::OpenWindow)
        return app::RunWithoutWindow(commandLine, argc, argv);
    const app::RunPaths paths = app::PathsFor(commandLine);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvaro"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.telvaro.Telvaro"));   // the menu entry

    // Standard buttons in the user's language ("Да"/"Нет" on a Russian desktop).
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    mainwin::QtToolkit toolkit;
    mainwin::ActivationTracker activation;

    // One program per radio: a second start ends before the store, port or trace is touched.
    radio::InstanceLock instance(paths.store);
    if (!instance.Acquire()) {
        toolkit.Error(nullptr, instance.Problem());
        return 1;
    }
    // No lock could be made (a read-only folder): the program runs unguarded, and says so.
    if (!instance.Problem().isEmpty())
        toolkit.ShowMessage(nullptr, instance.Problem(), QStringLiteral("Предупреждение!"),
                            mainwin::MessageIcon::Warning, mainwin::MessageButtons::Ok);

    radio::SettingsStore store(paths.store);
    store.SetProblemReporter([&toolkit](const QString& message) { toolkit.Error(nullptr, message); });

    radio::PortFactoryHooks portHooks;
    portHooks.simulator = radio::ReadVirtualReceiverConfig(store);
    portHooks.hardware.pins = store.ReadSetting(radio::kPort, radio::kPortPins);
    mainwin::Form1* mainWindow = nullptr;
    portHooks.hardware.deviceLost = [&mainWindow](const QString& message) {
        if (mainWindow) mainWindow->ReportDeviceLost(message);
    };
    QString tracePath = store.ReadSetting(radio::kPort, radio::kPortTrace);
    if (!mainwin::ConfirmTracePath(toolkit, nullptr, tracePath, store.FilePath())) tracePath.clear();
    radio::PortChoice choice =
        radio::OpenPort(store.ReadSetting(radio::kPort, radio::kPortDevice), tracePath, portHooks);
    for (const QString& problem : choice.problems) toolkit.Error(nullptr, problem);
    radio::Inpout io(std::move(choice.port));

    mainwin::Form1 form1(store, io, toolkit, activation);
    mainWindow = &form1;
    form1.RemoteModel().SetLibrary([&store] { return radio::ReadLibraryEntries(store); });
    channels::AttachChannelRecall(form1);
    scan::AttachScanner(form1);
    settings::SettingsDialogHost* settingsHost = settings::AttachSettingsDialog(form1);
    settingsHost->AddPage(std::make_unique<settings::PortGroup>(form1, portHooks));
    settingsHost->AddPage(std::make_unique<settings::AudioGroup>(store));
    settingsHost->AddPage(std::make_unique<remote::RigctlPage>(form1));
    settingsHost->AddPage(std::make_unique<web::WebPage>(form1));
    settingsHost->AddPage(std::make_unique<settings::ScanGroup>(store));
    channels::AttachChannelWindows(form1);
    stationlog::StationLogOptions logOptions;
    logOptions.directory = paths.logDirectory;
    stationlog::AttachStationLog(form1, logOptions);
    activity::AttachActivity(form1, paths.activityFile);
    toolkit.AddShutdownHook([&store] { store.Flush(); });
    toolkit.AddShutdownHook([&io] { io.Port().Flush(); });
    toolkit.AddShutdownHook([&instance] { instance.Release(); });
    form1.RefreshPortLine();

    if (!form1.Form_Load()) return 0;
    remote::AttachRigctl(form1.Remote(), form1);   // after the load: clients find the window ready
    web::AttachWeb(form1.Remote(), form1);
    form1.show();
    return app.exec();
}
