#include "port_group.h"

#include <limits>
#include <utility>

#include "port_switch.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "ports/fallback_port.h"
#include "mainwin/trace_choice.h"
#include "rig/inpout.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "vreceiver/virtual_receiver.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace settings {

using mainwin::PlaceFU;

namespace {

QLabel* Caption(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    PlaceFU(label, left, top, width, 300);
    return label;
}

} // namespace

PortGroup::PortGroup(mainwin::Form1& main, radio::PortFactoryHooks hooks)
    : QGroupBox(QStringLiteral("Порт")), main_(main), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("FramePort"));
    resize(mainwin::Px(10845), mainwin::Px(1980));
    InUse = Caption(this, "PortInUse", QString(), 120, 300, 10560);

    Caption(this, "PortDeviceLabel", QStringLiteral("Устройство:"), 120, 690, 1800);
    Device = new QComboBox(this);
    Device->setObjectName(QStringLiteral("PortDevice"));
    PlaceFU(Device, 1980, 645, 3000, 360);
    TxNote = Caption(this, "PortTxNote", QStringLiteral("Во время передачи порт сменить нельзя."), 5160, 690, 5520);
    TxNote->setStyleSheet(QStringLiteral("color: rgb(192,0,0);"));
    TxNote->hide();

    Caption(this, "PortTraceLabel", QStringLiteral("Файл трассировки:"), 120, 1110, 1800);
    Trace = new QLineEdit(this);
    Trace->setObjectName(QStringLiteral("PortTrace"));
    Trace->setPlaceholderText(QStringLiteral("пусто: без трассировки"));
    PlaceFU(Trace, 1980, 1080, 7980, 330);
    TraceBrowse = new QPushButton(QStringLiteral("..."), this);
    TraceBrowse->setObjectName(QStringLiteral("PortTraceBrowse"));
    PlaceFU(TraceBrowse, 10020, 1065, 660, 360);

    StationsLabel = Caption(this, "PortStationsLabel", QStringLiteral("Станции (sim):"), 120, 1530, 1800);
    Stations = new QLineEdit(this);
    Stations->setObjectName(QStringLiteral("PortStations"));
    // A long list is shown whole: cut to the default 32767 characters, the
    // next save would write the cut list over the stored one.
    Stations->setMaxLength(std::numeric_limits<int>::max());
    PlaceFU(Stations, 1980, 1500, 8700, 330);

    connect(Device, &QComboBox::currentIndexChanged, this, [this](int) { ShowStationsWhenSimulated(); });
    connect(TraceBrowse, &QPushButton::clicked, this, &PortGroup::BrowseTrace);
}

bool PortGroup::Transmitting() const
{
    return main_.Transmitting();
}

QString PortGroup::ChosenDevice() const
{
    return Device->currentData().toString();
}

void PortGroup::Fill()
{
    radio::SettingsStore& store = main_.Store();
    storedDevice_ = store.ReadSetting(radio::kPort, radio::kPortDevice);
    storedTrace_ = store.ReadSetting(radio::kPort, radio::kPortTrace);
    storedStations_ = store.ReadSetting(kSimulator, kSimStations);

    radio::ParallelPort& port = main_.Io().Port();
    const QString trace = TracePathOf(port);
    InUse->setText(trace.isEmpty()
                       ? QStringLiteral("Используется: %1").arg(port.Describe())
                       : QStringLiteral("Используется: %1, трассировка в %2").arg(port.Describe(), trace));

    // The choices: auto, sim, every parallel port, GPIO chip and FTDI chip
    // present, and whatever the store names if it is none of these (a
    // device unplugged for now).
    const QSignalBlocker quiet(Device);
    Device->clear();
    Device->addItem(QStringLiteral("auto"), QStringLiteral("auto"));
    Device->addItem(QStringLiteral("sim"), QStringLiteral("sim"));
    const QStringList present = hooks_.listDevices ? hooks_.listDevices() : radio::ListParportDevices();
    for (const QString& path : present) Device->addItem(path, QStringLiteral("ppdev:") + path);
    for (const radio::HardwareChoice& hardware : radio::ListHardware(hooks_.hardware))
        Device->addItem(hardware.label, hardware.device);
    const QString wanted = NormalDevice(storedDevice_);
    int index = -1;
    for (int i = 0; i < Device->count(); ++i)
        if (NormalDevice(Device->itemData(i).toString()) == wanted) index = i;
    if (index < 0) {
        Device->addItem(storedDevice_.trimmed(), storedDevice_.trimmed());
        index = Device->count() - 1;
    }
    Device->setCurrentIndex(index);
    Trace->setText(storedTrace_);
    Stations->setText(storedStations_);

    const bool locked = Transmitting();
    Device->setEnabled(!locked);
    Trace->setEnabled(!locked);
    TraceBrowse->setEnabled(!locked);
    TxNote->setVisible(locked);
    ShowStationsWhenSimulated();
}

void PortGroup::ShowStationsWhenSimulated()
{
    const QString chosen = NormalDevice(ChosenDevice());
    const bool simulated = chosen == QStringLiteral("sim")
        || (chosen == QStringLiteral("auto") && main_.Io().Port().Describe() == QStringLiteral("sim"));
    StationsLabel->setVisible(simulated);
    Stations->setVisible(simulated);
}

void PortGroup::BrowseTrace()
{
    const QString path = QFileDialog::getSaveFileName(
        window(), QStringLiteral("Файл трассировки"), Trace->text(),
        QStringLiteral("VCD (*.vcd);;Все файлы (*)"));
    if (!path.isEmpty()) Trace->setText(path);
}

bool PortGroup::TraceChanged() const
{
    return Trace->text().trimmed() != storedTrace_.trimmed();
}

bool PortGroup::Confirm()
{
    if (TraceChanged()
        && !mainwin::ConfirmTracePath(main_.Kit(), window(), Trace->text(), main_.Store().FilePath())) {
        Trace->setFocus();
        return false;
    }
    return true;
}

std::optional<PageProblem> PortGroup::Apply(StoreWrites& writes)
{
    radio::SettingsStore& store = main_.Store();
    undo_ = {};
    const QString device = ChosenDevice();
    const bool deviceChanged = NormalDevice(device) != NormalDevice(storedDevice_);
    const bool traceChanged = TraceChanged();
    const bool stationsChanged = Stations->text() != storedStations_;
    // A device the virtual receiver stands in for (missing at start, or lost
    // since) is tried again when it is saved as the choice once more.
    const QString standsInFor = radio::StandsInFor(main_.Io().Port());
    const bool retry = !standsInFor.isEmpty() && NormalDevice(device) == NormalDevice(standsInFor);

    // A new port must never receive a receive load while the set transmits.
    if ((deviceChanged || traceChanged || retry) && !Transmitting()) {
        // A virtual receiver opened now is set up as the store says, with
        // the stations as typed in this save.
        radio::PortFactoryHooks hooks = hooks_;
        hooks.simulator = radio::ReadVirtualReceiverConfig(store);
        hooks.hardware.pins = store.ReadSetting(radio::kPort, radio::kPortPins);
        const QString before = main_.Io().Port().Describe();
        const QString traceBefore = TracePathOf(main_.Io().Port());
        if (stationsChanged) hooks.simulator.stations = Stations->text();
        std::unique_ptr<radio::ParallelPort> previous;
        const QStringList problems = SwitchPort(main_.Io(), device, Trace->text().trimmed(), hooks, &previous);
        if (!problems.isEmpty())
            return PageProblem{problems.join(QStringLiteral("\n")), deviceChanged ? static_cast<QWidget*>(Device) : Trace};
        undo_.switched = true;
        undo_.device = before;
        undo_.trace = traceBefore;
        undo_.previous = std::move(previous);
        if (deviceChanged) writes.append({radio::kPort, radio::kPortDevice, device});
        if (traceChanged) writes.append({radio::kPort, radio::kPortTrace, Trace->text()});
        // Entries of a newly opened virtual receiver's list that it could
        // not read are said, as at start-up.
        if (const radio::VirtualReceiver* receiver = radio::FindVirtualReceiver(main_.Io().Port()))
            for (const QString& problem : receiver->Problems()) main_.Kit().Error(window(), problem);
        // The new hardware is tuned to what the window shows.
        main_.LoadPresentPosition();
        main_.RefreshPortLine();
    }
    // Written only when edited: an absent entry may mean something of its own to the simulator.
    if (stationsChanged) {
        // A virtual receiver already in use hears the new stations at once.
        if (radio::VirtualReceiver* receiver = radio::FindVirtualReceiver(main_.Io().Port());
            receiver && !undo_.switched && !(deviceChanged || traceChanged || retry)) {
            radio::StationList stations = radio::ParseStations(Stations->text());
            for (const QString& problem : stations.problems) main_.Kit().Error(window(), problem);
            receiver->SetStations(std::move(stations));
            undo_.stationsHeard = true;
        }
        writes.append({kSimulator, kSimStations, Stations->text()});
    }
    return std::nullopt;
}

void PortGroup::Committed()
{
    undo_ = {};
}

void PortGroup::Undo()
{
    Applied undo = std::exchange(undo_, {});
    if (undo.stationsHeard) {
        if (radio::VirtualReceiver* receiver = radio::FindVirtualReceiver(main_.Io().Port()))
            receiver->SetStations(radio::ParseStations(storedStations_));
    }
    if (!undo.switched) return;
    if (undo.previous) {
        // The port that was in use was kept as it was: it goes back.
        main_.Io().Port().Flush();
        main_.Io().ReplacePort(std::move(undo.previous));
    } else {
        // Hardware had to be let go: opened again as it was opened then.
        radio::SettingsStore& store = main_.Store();
        radio::PortFactoryHooks hooks = hooks_;
        hooks.simulator = radio::ReadVirtualReceiverConfig(store);
        hooks.hardware.pins = store.ReadSetting(radio::kPort, radio::kPortPins);
        const QStringList problems = SwitchPort(main_.Io(), undo.device, undo.trace, hooks);
        if (!problems.isEmpty()) main_.Kit().Error(window(), problems.join(QStringLiteral("\n")));
    }
    main_.LoadPresentPosition();
    main_.RefreshPortLine();
}

} // namespace settings
