/*
 * Recognises device texts that name a GPIO chip or an FTDI chip, opens the matching port and lists
 * the hardware present. OpenHardware canonicalises the text, parses the pin map with the naming
 * that suits the kind, and hands the rest to GpioPort::Open or FtdiPort::Open. HardwareHooks lets
 * tests replace the libraries and the listings, and any hook left empty falls back to the real
 * one.
 */
#include "hardware_ports.h"

#include <algorithm>

namespace radio {

namespace {

const QString kGpio = QStringLiteral("gpio:");
const QString kFtdi = QStringLiteral("ftdi:");

} // namespace

bool IsHardwareDevice(const QString& device)
{
    const QString d = device.trimmed();
    return d.startsWith(kGpio, Qt::CaseInsensitive) || d.startsWith(kFtdi, Qt::CaseInsensitive);
}

// Both prefixes are five characters long, so the first five are lowercased and the rest is
// trimmed: " FTDI: s:AB " becomes "ftdi:s:AB".
QString CanonicalHardwareDevice(const QString& device)
{
    const QString d = device.trimmed();
    return d.left(5).toLower() + d.mid(5).trimmed();
}

std::unique_ptr<DevicePort> OpenHardware(const QString& deviceText, const HardwareHooks& hooks, QString* error)
{
    const QString device = CanonicalHardwareDevice(deviceText);
    const QString rest = device.mid(5);
    // Any text that does not start with "gpio:" takes the FTDI path.
    const bool gpio = device.startsWith(kGpio);
    const PinNaming naming = gpio ? PinNaming::GpioOffset : PinNaming::FtdiBit;
    QString pinError;
    const std::optional<PinMap> pins = ParsePinMap(hooks.pins, naming, &pinError);
    if (!pins) {
        if (error) *error = QStringLiteral("Устройство %1 не открыто. %2").arg(device, pinError);
        return nullptr;
    }
    if (gpio) {
        // An empty chip is refused here, whereas an empty FTDI selector means the first chip
        // found.
        if (rest.isEmpty()) {
            if (error)
                *error = QStringLiteral("Не указан GPIO-чип: нужно gpio:/dev/gpiochipN или gpio:МЕТКА "
                                        "(список чипов показывает команда gpiodetect).");
            return nullptr;
        }
        return GpioPort::Open(rest, *pins, error, hooks.gpioLibrary ? hooks.gpioLibrary() : MakeLibgpiod());
    }
    return FtdiPort::Open(rest, *pins, error, hooks.ftdiLibrary ? hooks.ftdiLibrary() : MakeLibftdi());
}

std::vector<HardwareChoice> ListHardware(const HardwareHooks& hooks)
{
    std::vector<HardwareChoice> choices;
    const std::vector<GpioChipInfo> chips = hooks.listGpioChips ? hooks.listGpioChips() : ListGpioChips();
    for (const GpioChipInfo& chip : chips) {
        QString label = kGpio + chip.path;
        if (chip.openError != 0) label += QStringLiteral(" (нет доступа)");
        else if (!chip.label.isEmpty()) label += QStringLiteral(" (%1, %2 линий)").arg(chip.label).arg(chip.lines);
        choices.push_back({kGpio + chip.path, label});
    }
    std::vector<FtdiDeviceInfo> devices;
    if (hooks.listFtdiDevices) {
        devices = hooks.listFtdiDevices();
    } else {
        std::unique_ptr<FtdiLibrary> ftdi = hooks.ftdiLibrary ? hooks.ftdiLibrary() : MakeLibftdi();
        // A failed listing gives no FTDI entries rather than an error, and the library is closed
        // either way.
        if (!ftdi->List(0, 0, &devices).Ok()) devices.clear();
        ftdi->Close();
    }
    std::vector<std::pair<int, int>> seen;
    for (const FtdiDeviceInfo& d : devices) {
        // The index counts earlier chips with the same ids, matching the index of the Ids
        // selector: two serial-less 0403:6001 chips get 0 and 1.
        const int index = static_cast<int>(std::count(seen.begin(), seen.end(), std::make_pair(d.vendor, d.product)));
        seen.emplace_back(d.vendor, d.product);
        const QString device = FtdiDeviceText(d, index);
        QString label = device;
        if (d.stringsUnreadable) label += QStringLiteral(" (нет доступа)");
        else if (!d.description.isEmpty()) label += QStringLiteral(" (%1)").arg(d.description);
        choices.push_back({device, label});
    }
    return choices;
}

} // namespace radio
