#pragma once
// Opening the GPIO and FTDI backends from a device text, and listing what
// hardware of either kind is present.

#include "fallback_port.h"
#include "ftdi_port.h"
#include "gpio_port.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace radio {

struct HardwareHooks {
    // [Port] Pins; empty = the backend's default map.
    QString pins;
    // The library layers (default: the real ones).
    std::function<std::unique_ptr<GpioLibrary>()> gpioLibrary;
    std::function<std::unique_ptr<FtdiLibrary>()> ftdiLibrary;
    // What is present (default: /dev/gpiochip*, and FTDI's usual USB ids).
    std::function<std::vector<GpioChipInfo>()> listGpioChips;
    std::function<std::vector<FtdiDeviceInfo>()> listFtdiDevices;
    // Told once when a device in use fails; the program then runs on the virtual receiver.
    std::function<void(const QString&)> deviceLost;
};

// "gpio:..." or "ftdi:..." (any case).
bool IsHardwareDevice(const QString& device);
// The device text with its prefix in lower case and blanks trimmed.
QString CanonicalHardwareDevice(const QString& device);

// Opens a "gpio:" or "ftdi:" device with the pin map of `hooks`. Null with
// `error` set (naming the device, the reason and the fix) when that fails.
std::unique_ptr<DevicePort> OpenHardware(const QString& device, const HardwareHooks& hooks, QString* error);

// A device of the settings dialog's list.
struct HardwareChoice {
    QString device;   // what the store keeps: "gpio:/dev/gpiochip0", "ftdi:s:A5XK3RJT"
    QString label;    // what the list shows
};
std::vector<HardwareChoice> ListHardware(const HardwareHooks& hooks);

} // namespace radio
