#pragma once
// The main window with the settings dialog attached and its pages added as
// the program adds them, on a store of its own. A port the dialog opens as
// "sim" records into `newLog`, unless `realSimulator` asks for the program's
// own virtual receiver.

#include "support/gui_fixture.h"

#include "rigctl/page/rigctl_page.h"
#include "settings/attach.h"
#include "settings/audio_group.h"
#include "settings/form5.h"
#include "settings/port_group.h"
#include "settings/scan_group.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>

namespace testsupport {

class DialogHarness {
public:
    DialogHarness() { WriteDefaults(*h.store); }

    mainwin::Form1& Start()
    {
        h.Start();
        if (!realSimulator) hooks.simPort = [this] { return std::make_unique<RecordingPort>(newLog); };
        if (!hooks.listDevices) hooks.listDevices = [] { return QStringList(); };
        // No GPIO chip or FTDI chip of the machine running the tests shows up.
        if (!hooks.hardware.listGpioChips) hooks.hardware.listGpioChips = [] { return std::vector<radio::GpioChipInfo>{}; };
        if (!hooks.hardware.listFtdiDevices)
            hooks.hardware.listFtdiDevices = [] { return std::vector<radio::FtdiDeviceInfo>{}; };
        host = settings::AttachSettingsDialog(*h.form);
        Port = host->AddPage(std::make_unique<settings::PortGroup>(*h.form, hooks));
        Audio = host->AddPage(std::make_unique<settings::AudioGroup>(*h.store));
        Remote = host->AddPage(std::make_unique<remote::RigctlPage>(*h.form));
        ScanExtras = host->AddPage(std::make_unique<settings::ScanGroup>(*h.store));
        return *h.form;
    }

    // "Config", then the activation that follows it.
    settings::Form5& Open()
    {
        h.form->Command17->click();
        Settle();
        return *host->Dialog();
    }

    void Save()
    {
        host->Dialog()->Command1->click();
        Settle();
    }

    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    QByteArray StoreFile() const
    {
        QFile file(h.storePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    MainWindowHarness h;
    PortLog newLog;
    bool realSimulator = false;
    radio::PortFactoryHooks hooks;
    settings::SettingsDialogHost* host = nullptr;
    settings::PortGroup* Port = nullptr;
    settings::AudioGroup* Audio = nullptr;
    remote::RigctlPage* Remote = nullptr;
    settings::ScanGroup* ScanExtras = nullptr;
};

} // namespace testsupport
