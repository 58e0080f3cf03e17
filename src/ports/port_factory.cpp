/*
 * Turns the store's Device and Trace texts into one ParallelPort together with messages for the
 * user. Open sorts the device text into auto, sim, gpio/ftdi or ppdev, then opens the backend
 * through the injectable hooks. Unless it runs in strict mode, it falls back to the simulated
 * port. Wrap then puts a TracePort on top. If the trace cannot start, Open calls itself once more
 * without a trace, keeping the problems gathered so far. OpenPort and OpenPortStrict differ only
 * in the strict flag.
 */
#include "port_factory.h"

#include "fallback_port.h"
#include "ppdev_port.h"
#include "trace_port.h"

#include <QDir>

namespace radio {

namespace {

std::unique_ptr<ParallelPort> MakeSim(const PortFactoryHooks& hooks)
{
    // A hook, when given, replaces the VirtualReceiver built from hooks.simulator.
    if (hooks.simPort) return hooks.simPort();
    return std::make_unique<VirtualReceiver>(hooks.simulator);
}

std::unique_ptr<PpdevSystem> MakeSystem(const PortFactoryHooks& hooks)
{
    // PpdevPort::Open takes ownership of the system layer, so each open attempt needs a fresh one
    // from here.
    if (hooks.ppdevSystem) return hooks.ppdevSystem();
    return MakeLinuxPpdevSystem();
}

std::unique_ptr<ParallelPort> Wrap(std::unique_ptr<ParallelPort> port, const QString& tracePath,
                                   QStringList& problems)
{
    // A blank trace path returns the port unchanged. Only here can Wrap return the port it was
    // given.
    if (tracePath.trimmed().isEmpty()) return port;
    QString error;
    auto* raw = port.release();
    auto traced = TracePort::Create(std::unique_ptr<ParallelPort>(raw), tracePath, &error);
    if (traced) return traced;
    // Create() failed and destroyed the inner port with itself; start again untraced.
    problems << error;
    return nullptr;
}

// In strict mode every failure returns at once with a null port and its message. Otherwise each
// failure is followed by a fallback to sim, and the message says so.
PortChoice Open(const QString& deviceText, const QString& tracePath, const PortFactoryHooks& hooks, bool strict)
{
    PortChoice choice;
    const QString device = deviceText.trimmed();
    std::unique_ptr<ParallelPort> port;
    bool simulated = false;

    if (device.isEmpty() || device.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) {
        // Each candidate is tried in list order and its error is dropped. If none opens, auto
        // quietly settles on sim and adds no problem.
        const QStringList candidates = hooks.listDevices ? hooks.listDevices() : ListParportDevices();
        for (const QString& candidate : candidates) {
            QString ignored;
            if (auto p = PpdevPort::Open(candidate, &ignored, MakeSystem(hooks))) { port = std::move(p); break; }
        }
        if (!port) { port = MakeSim(hooks); simulated = true; }
    } else if (device.compare(QStringLiteral("sim"), Qt::CaseInsensitive) == 0) {
        port = MakeSim(hooks);
        simulated = true;
    } else if (IsHardwareDevice(device)) {
        QString error;
        // The lambda holds its own copy of the hooks, because FallbackPort keeps makeSim after
        // this call returns and the caller's hooks may be gone by then.
        const PortFactoryHooks copy = hooks;
        auto makeSim = [copy] { return MakeSim(copy); };
        if (auto hardware = OpenHardware(device, hooks.hardware, &error)) {
            port = std::make_unique<FallbackPort>(std::move(hardware), makeSim, hooks.hardware.deviceLost);
        } else {
            choice.problems << error;
            if (strict) return choice;
            choice.problems.last() += QStringLiteral(" Программа работает с виртуальным приёмником (sim).");
            // The port still reports the hardware device by its canonical text, even though it
            // runs on the simulator from the start.
            port = std::make_unique<FallbackPort>(CanonicalHardwareDevice(device), makeSim);
            simulated = true;
        }
    } else {
        QString path = device;
        // The prefix is matched case-blind and stripped, so "PPDEV:/dev/parport0" and
        // "/dev/parport0" open the same path. Text without a leading slash is not taken as a path.
        if (path.startsWith(QStringLiteral("ppdev:"), Qt::CaseInsensitive)) path = path.mid(6);
        if (!path.startsWith(u'/')) {
            choice.problems << QStringLiteral("Неизвестное устройство порта \"%1\". Допустимые значения: "
                                              "auto, sim или ppdev:/dev/parportN, "
                                              "а также gpio:/dev/gpiochipN (gpio:МЕТКА) и ftdi: (ftdi:s:СЕРИЙНЫЙ_НОМЕР, "
                                              "ftdi:i:VID:PID[:N]).").arg(device);
        } else {
            QString error;
            port = PpdevPort::Open(path, &error, MakeSystem(hooks));
            if (!port) choice.problems << error;
        }
        if (!port) {
            if (strict) return choice;
            // Both branches above add a message before reaching here whenever port is null, so
            // last() always has an entry to extend.
            choice.problems.last() += QStringLiteral(" Программа работает с виртуальным приёмником (sim).");
            port = MakeSim(hooks);
            simulated = true;
        }
    }

    // What to open again should the trace fail (a substitute simulator need
    // not describe itself as "sim").
    const QString description = simulated ? QStringLiteral("sim") : port->Describe();
    auto wrapped = Wrap(std::move(port), tracePath, choice.problems);
    if (!wrapped) {
        if (strict) return choice;
        // Reopen untraced.
        PortChoice again = Open(description, QString(), hooks, false);
        again.problems = choice.problems + again.problems;
        return again;
    }
    // FindVirtualReceiver gets the wrapped port. When it finds a receiver, that receiver's own
    // problems are reported as well.
    if (auto* receiver = FindVirtualReceiver(*wrapped)) choice.problems << receiver->Problems();
    choice.port = std::move(wrapped);
    return choice;
}

} // namespace

QStringList ListParportDevices()
{
    QStringList result;
    const QDir dev(QStringLiteral("/dev"));
    // Device nodes are not ordinary files, so QDir::System is needed for them to be listed at all.
    const QStringList names = dev.entryList({QStringLiteral("parport*")}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) result << dev.filePath(name);
    return result;
}

PortChoice OpenPort(const QString& device, const QString& tracePath, const PortFactoryHooks& hooks)
{
    return Open(device, tracePath, hooks, false);
}

PortChoice OpenPortStrict(const QString& device, const QString& tracePath, const PortFactoryHooks& hooks)
{
    return Open(device, tracePath, hooks, true);
}

} // namespace radio
