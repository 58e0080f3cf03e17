#pragma once
// Changing the port the radio is driven through while the program runs.

#include "ports/port_factory.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace radio {
class Inpout;
class ParallelPort;
}

namespace settings {

// The device text as the store holds it, in one form for comparing:
// "auto" for the empty text, "sim", "ppdev:<path>", or "gpio:..."/"ftdi:..."
// with the prefix in lower case.
QString NormalDevice(const QString& device);

// The trace file a port writes, or the empty text.
QString TracePathOf(radio::ParallelPort& port);

// Opens `device` with `tracePath` and puts it in place of the port in use.
// Returns the problems to show when the new port cannot be opened; the
// program then goes on with the port it had. Nothing is loaded here.
// When `previous` is given and the port in use is not hardware (which has to
// be let go before anything else can claim it), the port in use is handed
// over there instead of closed, so that it can be put back as it was.
QStringList SwitchPort(radio::Inpout& io, const QString& device, const QString& tracePath,
                       const radio::PortFactoryHooks& hooks = {},
                       std::unique_ptr<radio::ParallelPort>* previous = nullptr);

} // namespace settings
