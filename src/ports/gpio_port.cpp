/*
 * Drives the output lines on a GPIO chip and reads its carrier line through the GpioLibrary
 * interface. Open opens the chip, checks every configured offset against the chip's line count,
 * and requests the outputs at their starting levels together with the carrier input. WriteData
 * turns each data-register value into levels and sets them in one bulk call, and ReadStatus turns
 * the carrier level into a status byte. The first failed call is recorded through Fail; after
 * that, writes do nothing and reads return idle.
 */
#include "gpio_port.h"

#include "vreceiver/virtual_receiver.h"

#include <cerrno>
#include <cstring>

namespace radio {

namespace {

// Status as a parallel port would give it with the carrier line on pin 10
// (bit 6): low = carrier.
std::uint8_t StatusOf(bool lineHigh)
{
    return lineHigh ? kStatusIdle : kStatusCarrier;
}

} // namespace

// Adds a hint to strerror's text for the errno values with a usual cause: missing permissions, a
// missing chip, lines in use, or an offset the chip lacks. Any other error gives strerror's text
// alone.
QString GpioReason(int err, const QString& chip)
{
    const QString text = QString::fromLocal8Bit(std::strerror(err));
    if (err == EACCES || err == EPERM)
        return QStringLiteral("%1. Нет прав доступа к %2: добавьте пользователя в группу gpio "
                              "(sudo usermod -aG gpio $USER) и войдите в систему заново; где такой группы нет, "
                              "установите правило udev из packaging/udev/60-telvaro-gpio.rules (см. README).")
            .arg(text, chip);
    if (err == ENOENT || err == ENODEV || err == ENXIO)
        return QStringLiteral("%1. Такого GPIO-чипа нет; список чипов показывает команда gpiodetect.").arg(text);
    if (err == EBUSY)
        return QStringLiteral("%1. Линии заняты другой программой или драйвером (gpioinfo покажет, кем).").arg(text);
    if (err == EINVAL)
        return QStringLiteral("%1. Проверьте номера линий в [Port] Pins: у чипа нет такой линии.").arg(text);
    return text;
}

std::unique_ptr<GpioPort> GpioPort::Open(const QString& chip, const PinMap& pins, QString* error,
                                         std::unique_ptr<GpioLibrary> library)
{
    auto fail = [&](const QString& what, int err) -> std::unique_ptr<GpioPort> {
        if (error) *error = QStringLiteral("%1 GPIO %2: %3").arg(what, chip, GpioReason(err, chip));
        return nullptr;
    };
    GpioChipInfo info;
    if (const int err = library->OpenChip(chip, &info)) return fail(QStringLiteral("Не удалось открыть"), err);

    std::vector<unsigned> outputs;
    for (PinLine line : kOutputLines) outputs.push_back(static_cast<unsigned>(pins[line].pin));
    const unsigned input = static_cast<unsigned>(pins[PinLine::Carrier].pin);
    std::vector<unsigned> all = outputs;
    all.push_back(input);
    // The check is skipped when the chip reports 0 lines. With 54 lines and a pin of 60
    // configured, the message gives the range 0…53 and names 60.
    for (unsigned offset : all)
        if (info.lines > 0 && offset >= info.lines) {
            // The chip is closed here because no port takes over the library on this path.
            library->Close();
            if (error)
                *error = QStringLiteral("Не удалось занять линии GPIO %1: у чипа %2 линий (0…%3), а в [Port] Pins "
                                        "указана линия %4.")
                             .arg(chip).arg(info.lines).arg(info.lines - 1).arg(offset);
            return nullptr;
        }
    // Lines start with the data register at 0: enable low, nothing latched.
    std::vector<int> levels;
    // An inverted line starts high, so every line sits at the level a 0 bit would give it.
    for (PinLine line : kOutputLines) levels.push_back(pins[line].inverted ? 1 : 0);
    if (const int err = library->RequestLines(outputs, levels, input, kGpioConsumer)) {
        library->Close();
        return fail(QStringLiteral("Не удалось занять линии"), err);
    }
    auto port = std::unique_ptr<GpioPort>(new GpioPort(chip, pins, std::move(library)));
    // levels_ is kept in kOutputLines order, the order the outputs were requested in, so WriteData
    // can overwrite it entry by entry.
    port->levels_ = levels;
    return port;
}

GpioPort::GpioPort(QString chip, const PinMap& pins, std::unique_ptr<GpioLibrary> library)
    : chip_(std::move(chip)), pins_(pins), library_(std::move(library))
{
}

GpioPort::~GpioPort()
{
    library_->Close();
}

void GpioPort::WriteData(std::uint8_t value)
{
    if (!Failure().isEmpty()) return;
    // Bit i of `value` sets output i, flipped for an inverted line; bits beyond the output lines
    // are ignored.
    for (std::size_t i = 0; i < kOutputLines.size(); ++i)
        levels_[i] = (((value >> i) & 1) != 0) != pins_[kOutputLines[i]].inverted ? 1 : 0;
    if (const int err = library_->SetOutputs(levels_))
        Fail(QStringLiteral("запись в линии не удалась (%1).").arg(QString::fromLocal8Bit(std::strerror(err))));
}

std::uint8_t GpioPort::ReadStatus()
{
    if (!Failure().isEmpty()) return kStatusIdle;
    int level = 0;
    if (const int err = library_->GetInput(&level)) {
        Fail(QStringLiteral("чтение линии несущей не удалось (%1).").arg(QString::fromLocal8Bit(std::strerror(err))));
        return kStatusIdle;
    }
    // The inversion is applied before StatusOf, so an inverted carrier line reads as carrier when
    // it is high.
    return StatusOf((level != 0) != pins_[PinLine::Carrier].inverted);
}

} // namespace radio
