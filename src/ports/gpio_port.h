#pragma once
// The synthesizer on Linux GPIO lines (a Raspberry Pi header, or a USB GPIO
// bridge such as the MCP2221A or CP2112, which Linux shows as GPIO chips),
// through libgpiod. The four output lines follow D0..D3 of every data
// register write, set together in one request; the status register is made
// from the carrier line as pin 10 of a parallel port would give it: line low
// = 63 (carrier), high = 127 (none), so the usual thresholds apply.
// Access needs no root: membership of group "gpio" (or the udev rule in
// packaging/udev) is enough.

#include "fallback_port.h"
#include "pin_map.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace radio {

struct GpioChipInfo {
    QString path;    // "/dev/gpiochip0"
    QString name;    // "gpiochip0"
    QString label;   // "pinctrl-bcm2711", "mcp2221_gpio" ...
    unsigned lines = 0;
    int openError = 0;   // errno when the chip could not be opened to look at it
};

// The libgpiod calls of one opened chip, so the port can be tested without
// GPIO hardware. Calls return 0 or an errno value.
class GpioLibrary {
public:
    virtual ~GpioLibrary() = default;
    // `chip`: a path ("/dev/gpiochip0"), a name ("gpiochip0"), a number or a label.
    virtual int OpenChip(const QString& chip, GpioChipInfo* info) = 0;
    // Requests `outputs` as outputs at `levels` and `input` as input, for `consumer`.
    virtual int RequestLines(const std::vector<unsigned>& outputs, const std::vector<int>& levels,
                             unsigned input, const QByteArray& consumer) = 0;
    virtual int SetOutputs(const std::vector<int>& levels) = 0;   // one bulk set
    virtual int GetInput(int* level) = 0;
    // Releases the lines and closes the chip.
    virtual void Close() = 0;
};

std::unique_ptr<GpioLibrary> MakeLibgpiod();

// The GPIO chips present, /dev/gpiochip* in order.
std::vector<GpioChipInfo> ListGpioChips();

inline const QByteArray kGpioConsumer = "telvaro";

class GpioPort : public DevicePort {
public:
    // `chip` as after "gpio:" in the device text. Null with `error` set (in
    // Russian, naming the chip, the reason and the fix) when that fails.
    static std::unique_ptr<GpioPort> Open(const QString& chip, const PinMap& pins, QString* error,
                                          std::unique_ptr<GpioLibrary> library = MakeLibgpiod());
    ~GpioPort() override;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;
    QString Describe() const override { return QStringLiteral("gpio:") + chip_; }

private:
    GpioPort(QString chip, const PinMap& pins, std::unique_ptr<GpioLibrary> library);

    QString chip_;
    PinMap pins_;
    std::unique_ptr<GpioLibrary> library_;
    std::vector<int> levels_;
};

// Why a GPIO call failed, with the fix where there is one.
QString GpioReason(int err, const QString& chip);

} // namespace radio
