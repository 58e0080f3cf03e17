#pragma once
// Picks the port backend from the store's "Port" section.
//   Device: "auto" (or absent) - the first /dev/parport* that opens, else sim
//           "sim"              - the virtual receiver (configured by hooks.simulator)
//           "ppdev:/dev/parportN" (a bare /dev/parportN is taken as well)
//           "gpio:/dev/gpiochipN" or "gpio:LABEL" - Linux GPIO lines
//           "ftdi:", "ftdi:s:SERIAL", "ftdi:i:VID:PID[:INDEX]" - an FTDI chip in bit-bang mode
//   Pins:   the pin map of the GPIO and FTDI backends (pin_map.h)
//   Trace:  a file path; empty or absent = no trace

#include "hardware_ports.h"
#include "rig/port.h"
#include "vreceiver/virtual_receiver.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace radio {

class PpdevSystem;

struct PortChoice {
    std::unique_ptr<ParallelPort> port;
    QStringList problems;   // messages for the user; the program goes on with `port`
};

struct PortFactoryHooks {
    // Lists candidate devices for "auto" (default: /dev/parport* sorted).
    std::function<QStringList()> listDevices;
    // Makes the system-call layer for ppdev (default: the real one).
    std::function<std::unique_ptr<PpdevSystem>()> ppdevSystem;
    // Makes the simulated port (default: a VirtualReceiver set up from `simulator`).
    std::function<std::unique_ptr<ParallelPort>()> simPort;
    // The virtual receiver's settings; ReadVirtualReceiverConfig(store) gives the stored ones.
    VirtualReceiverConfig simulator;
    // The GPIO and FTDI backends: pin map, library layers, device-lost report.
    HardwareHooks hardware;
};

QStringList ListParportDevices();

// Opens `device`. A device that cannot be opened falls back to the simulated
// port with a message in `problems`; so do the virtual receiver's own
// problems (stations it could not read). When `tracePath` is set, the result is
// wrapped in a TracePort writing that file (a trace that cannot be created is
// a problem too; the port then runs untraced).
PortChoice OpenPort(const QString& device, const QString& tracePath, const PortFactoryHooks& hooks = {});

// Like OpenPort, but fails (null port) instead of falling back, for a device
// the user has just chosen.
PortChoice OpenPortStrict(const QString& device, const QString& tracePath, const PortFactoryHooks& hooks = {});

} // namespace radio
