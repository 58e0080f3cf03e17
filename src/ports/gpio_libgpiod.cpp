// The real GPIO layer: libgpiod 1.6.

#include "gpio_port.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <gpiod.h>

namespace radio {

namespace {

// Never returns 0 for a failure: when a libgpiod call fails without setting errno, EIO is reported
// instead.
int LastError()
{
    return errno != 0 ? errno : EIO;
}

// Holds one opened chip, its output lines as one bulk and the carrier input line; OpenChip first
// closes whatever was held before.
class Libgpiod : public GpioLibrary {
public:
    ~Libgpiod() override { Close(); }

    int OpenChip(const QString& chip, GpioChipInfo* info) override
    {
        Close();
        errno = 0;
        const QByteArray name = chip.toLocal8Bit();
        // A path is opened as a file, and anything else goes to the lookup by name, number or
        // label. errno is cleared first so that a stale value is not reported, and ENOENT is used
        // when a failed open sets none.
        chip_ = chip.startsWith(u'/') ? gpiod_chip_open(name.constData()) : gpiod_chip_open_lookup(name.constData());
        if (!chip_) return errno != 0 ? errno : ENOENT;
        if (info) {
            info->name = QString::fromLocal8Bit(gpiod_chip_name(chip_));
            info->label = QString::fromLocal8Bit(gpiod_chip_label(chip_));
            // The path is rebuilt from the chip's own name, which can differ from the text passed
            // in, for example after a label lookup.
            info->path = QStringLiteral("/dev/") + info->name;
            info->lines = gpiod_chip_num_lines(chip_);
        }
        return 0;
    }

    int RequestLines(const std::vector<unsigned>& outputs, const std::vector<int>& levels, unsigned input,
                     const QByteArray& consumer) override
    {
        if (!chip_) return ENODEV;
        gpiod_line_bulk_init(&outputs_);
        errno = 0;
        if (gpiod_chip_get_lines(chip_, const_cast<unsigned*>(outputs.data()), static_cast<unsigned>(outputs.size()),
                                 &outputs_) != 0)
            return LastError();
        if (gpiod_line_request_bulk_output(&outputs_, consumer.constData(), levels.data()) != 0) {
            const int err = LastError();
            // Reset so that Close does not release lines that were never granted.
            gpiod_line_bulk_init(&outputs_);
            return err;
        }
        outputsHeld_ = true;
        input_ = gpiod_chip_get_line(chip_, input);
        // If the input request fails, the outputs stay held until Close releases them.
        if (!input_ || gpiod_line_request_input(input_, consumer.constData()) != 0) {
            const int err = LastError();
            input_ = nullptr;
            return err;
        }
        return 0;
    }

    int SetOutputs(const std::vector<int>& levels) override
    {
        if (!outputsHeld_) return ENODEV;
        errno = 0;
        // Levels are taken in the order of the outputs given to RequestLines.
        return gpiod_line_set_value_bulk(&outputs_, levels.data()) == 0 ? 0 : LastError();
    }

    int GetInput(int* level) override
    {
        if (!input_) return ENODEV;
        errno = 0;
        const int value = gpiod_line_get_value(input_);
        if (value < 0) return LastError();
        *level = value;
        return 0;
    }

    // Can be called more than once, since each handle is reset after release; the lines are
    // released before the chip that owns them is closed.
    void Close() override
    {
        if (input_) gpiod_line_release(input_);
        input_ = nullptr;
        if (outputsHeld_) gpiod_line_release_bulk(&outputs_);
        outputsHeld_ = false;
        if (chip_) gpiod_chip_close(chip_);
        chip_ = nullptr;
    }

private:
    gpiod_chip* chip_ = nullptr;
    gpiod_line_bulk outputs_{};
    bool outputsHeld_ = false;
    gpiod_line* input_ = nullptr;
};

} // namespace

std::unique_ptr<GpioLibrary> MakeLibgpiod()
{
    return std::make_unique<Libgpiod>();
}

// Each chip is opened only to read its label and line count, and it is closed again when `chip`
// leaves scope. A chip that cannot be opened is still listed, with its errno.
std::vector<GpioChipInfo> ListGpioChips()
{
    std::vector<GpioChipInfo> chips;
    const QDir dev(QStringLiteral("/dev"));
    const QStringList names = dev.entryList({QStringLiteral("gpiochip*")}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) {
        GpioChipInfo info;
        info.path = dev.filePath(name);
        info.name = name;
        Libgpiod chip;
        info.openError = chip.OpenChip(info.path, &info);
        // Restored because OpenChip overwrote it with "/dev/" plus the chip's own name.
        info.path = dev.filePath(name);
        chips.push_back(info);
    }
    // gpiochip10 after gpiochip9.
    std::sort(chips.begin(), chips.end(), [](const GpioChipInfo& a, const GpioChipInfo& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    return chips;
}

} // namespace radio
