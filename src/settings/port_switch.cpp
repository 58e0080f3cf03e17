#include "port_switch.h"

#include "rig/inpout.h"
#include "vreceiver/sim_port.h"
#include "ports/trace_port.h"

namespace settings {

QString NormalDevice(const QString& device)
{
    const QString d = device.trimmed();
    if (d.isEmpty() || d.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) return QStringLiteral("auto");
    if (d.compare(QStringLiteral("sim"), Qt::CaseInsensitive) == 0) return QStringLiteral("sim");
    if (d.startsWith(QStringLiteral("ppdev:"), Qt::CaseInsensitive)) return QStringLiteral("ppdev:") + d.mid(6);
    if (d.startsWith(u'/')) return QStringLiteral("ppdev:") + d;
    if (radio::IsHardwareDevice(d)) return radio::CanonicalHardwareDevice(d);
    return d;
}

QString TracePathOf(radio::ParallelPort& port)
{
    if (auto* traced = dynamic_cast<radio::TracePort*>(&port)) return traced->Path();
    return QString();
}

QStringList SwitchPort(radio::Inpout& io, const QString& device, const QString& tracePath,
                       const radio::PortFactoryHooks& hooks, std::unique_ptr<radio::ParallelPort>* previous)
{
    // What the old trace still holds goes to disk first: the new trace may
    // start the very same file afresh.
    io.Port().Flush();

    const QString inUse = io.Port().Describe();
    const bool holdsHardware = inUse.startsWith(QStringLiteral("ppdev:")) || radio::IsHardwareDevice(inUse);
    if (!holdsHardware || NormalDevice(device) == QStringLiteral("sim")) {
        radio::PortChoice choice = radio::OpenPortStrict(device, tracePath, hooks);
        if (!choice.port) return choice.problems;
        std::unique_ptr<radio::ParallelPort> old = io.ReplacePort(std::move(choice.port));
        if (previous) *previous = std::move(old);
        return {};
    }

    // A parallel port we hold cannot be claimed a second time (the claim
    // would wait for ourselves), nor can GPIO lines or an FTDI chip under
    // another of their names, so let it go before opening, and take it back
    // if the new choice fails. Nothing is written in between.
    const QString oldDevice = io.Port().Describe();
    const QString oldTrace = TracePathOf(io.Port());
    io.ReplacePort(std::make_unique<radio::SimPort>());
    radio::PortChoice choice = radio::OpenPortStrict(device, tracePath, hooks);
    if (choice.port) {
        io.ReplacePort(std::move(choice.port));
        return {};
    }
    radio::PortChoice back = radio::OpenPort(oldDevice, oldTrace, hooks);
    io.ReplacePort(std::move(back.port));
    return choice.problems + back.problems;
}

} // namespace settings
