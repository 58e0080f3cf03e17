// The real FTDI layer: libftdi1 over libusb-1.0.

#include "ftdi_port.h"

#include <ftdi.h>
#include <libusb.h>

namespace radio {

namespace {

// In asynchronous bit-bang the chip clocks out one byte per 16 periods of
// its baud-rate generator, and libftdi already scales the rate it is given
// for bit-bang mode; what it takes is the byte rate / 16.
constexpr int kBytesPerBaud = 16;
constexpr int kReadTimeoutMs = 250;

QString ErrorText(ftdi_context* ctx)
{
    return ctx ? QString::fromLocal8Bit(ftdi_get_error_string(ctx)) : QString();
}

FtdiError FromLibusb(int code)
{
    switch (code) {
    case LIBUSB_ERROR_ACCESS: return FtdiError::NoAccess;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND: return FtdiError::NotFound;
    case LIBUSB_ERROR_BUSY: return FtdiError::Busy;
    default: return FtdiError::Failed;
    }
}

class Libftdi : public FtdiLibrary {
public:
    ~Libftdi() override { Close(); }

    FtdiResult List(int vendor, int product, std::vector<FtdiDeviceInfo>* devices) override
    {
        if (FtdiResult r = Start(); !r.Ok()) return r;
        ftdi_device_list* list = nullptr;
        const int n = ftdi_usb_find_all(ctx_, &list, vendor, product);
        if (n < 0) return {FtdiError::NoUsb, ErrorText(ctx_)};
        for (ftdi_device_list* d = list; d; d = d->next) {
            FtdiDeviceInfo info;
            libusb_device_descriptor desc{};
            if (libusb_get_device_descriptor(d->dev, &desc) == 0) {
                info.vendor = desc.idVendor;
                info.product = desc.idProduct;
            }
            info.bus = libusb_get_bus_number(d->dev);
            info.address = libusb_get_device_address(d->dev);
            char manufacturer[128] = {}, description[128] = {}, serial[128] = {};
            if (ftdi_usb_get_strings2(ctx_, d->dev, manufacturer, sizeof manufacturer, description,
                                      sizeof description, serial, sizeof serial) == 0) {
                info.manufacturer = QString::fromLocal8Bit(manufacturer);
                info.description = QString::fromLocal8Bit(description);
                info.serial = QString::fromLocal8Bit(serial);
            } else {
                info.stringsUnreadable = true;
            }
            devices->push_back(info);
        }
        ftdi_list_free(&list);
        return {};
    }

    FtdiResult Open(int bus, int address) override
    {
        if (FtdiResult r = Start(); !r.Ok()) return r;
        const int rc = ftdi_usb_open_bus_addr(ctx_, static_cast<uint8_t>(bus), static_cast<uint8_t>(address));
        if (rc == 0) {
            open_ = true;
            ctx_->usb_read_timeout = kReadTimeoutMs;
            return {};
        }
        const QString detail = ErrorText(ctx_);
        if (rc == -3) return {FtdiError::NotFound, detail};
        if (rc == -5) return {FtdiError::Busy, detail};
        if (rc == -4) return {Probe(bus, address), detail};
        return {FtdiError::Failed, detail};
    }

    FtdiResult StartBitBang(std::uint8_t outputs) override
    {
        if (ftdi_set_bitmode(ctx_, outputs, BITMODE_BITBANG) < 0) return {FtdiError::Failed, ErrorText(ctx_)};
        return {};
    }

    FtdiResult SetByteRate(int bytesPerSecond) override
    {
        if (ftdi_set_baudrate(ctx_, bytesPerSecond / kBytesPerBaud) < 0) return {FtdiError::Failed, ErrorText(ctx_)};
        return {};
    }

    FtdiResult Write(const std::vector<std::uint8_t>& bytes, int durationMs) override
    {
        // One bulk transfer for the whole load, with time to clock it out.
        ctx_->usb_write_timeout = durationMs + 1000;
        ftdi_write_data_set_chunksize(ctx_, static_cast<unsigned>(bytes.size()));
        const int rc = ftdi_write_data(ctx_, bytes.data(), static_cast<int>(bytes.size()));
        if (rc != static_cast<int>(bytes.size())) return {FtdiError::Failed, ErrorText(ctx_)};
        return {};
    }

    FtdiResult ReadPins(std::uint8_t* pins) override
    {
        unsigned char value = 0;
        if (ftdi_read_pins(ctx_, &value) < 0) return {FtdiError::Failed, ErrorText(ctx_)};
        *pins = value;
        return {};
    }

    void Close() override
    {
        if (ctx_ && open_) ftdi_usb_close(ctx_);
        open_ = false;
        if (ctx_) ftdi_free(ctx_);
        ctx_ = nullptr;
    }

private:
    FtdiResult Start()
    {
        if (ctx_) return {};
        ctx_ = ftdi_new();   // null when libusb cannot start
        if (!ctx_) return {FtdiError::NoUsb, QStringLiteral("libusb_init")};
        return {};
    }

    // libftdi says only "unable to open device": ask libusb why.
    FtdiError Probe(int bus, int address)
    {
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(ctx_->usb_ctx, &list);
        FtdiError error = FtdiError::NotFound;
        for (ssize_t i = 0; i < n; ++i) {
            if (libusb_get_bus_number(list[i]) != bus || libusb_get_device_address(list[i]) != address) continue;
            libusb_device_handle* handle = nullptr;
            const int rc = libusb_open(list[i], &handle);
            if (rc == 0) {
                libusb_close(handle);
                error = FtdiError::Failed;
            } else {
                error = FromLibusb(rc);
            }
        }
        if (list) libusb_free_device_list(list, 1);
        return error;
    }

    ftdi_context* ctx_ = nullptr;
    bool open_ = false;
};

} // namespace

std::unique_ptr<FtdiLibrary> MakeLibftdi()
{
    return std::make_unique<Libftdi>();
}

} // namespace radio
