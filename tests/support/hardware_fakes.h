/*
 * Stands in for the libgpiod and libftdi calls with fakes that record each request into a state
 * struct shared by pointer, so the test can keep reading it after the port takes the fake. A test
 * scripts failures by setting fields before the calls: an errno from opening or requesting lines,
 * the index of the first failing set or write, or a failing read. GpioState::held models exclusive
 * ownership of lines across instances, and FtdiState::now moves forward by readTripNs on every pin
 * read.
 */
#pragma once
// Fakes at the libgpiod and libftdi seams: they keep what the port asked of
// the "library" in a shared state the test inspects and scripts.

#include "ports/ftdi_port.h"
#include "ports/gpio_port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace fakes {

struct GpioState {
    int openErr = 0;
    int requestErr = 0;
    unsigned chipLines = 54;
    int failSetAt = -1;   // the set call (0-based) that fails with ENODEV
    int getErr = 0;
    int input = 1;        // level of the carrier line
    std::vector<unsigned> outputs;
    std::vector<int> initial;
    unsigned inputOffset = 0;
    QByteArray consumer;
    QString openedChip;
    std::vector<std::vector<int>> sets;
    int closes = 0;
    // While held, RequestLines on any instance sharing this state returns EBUSY until the holder
    // closes.
    bool held = false;   // lines requested by an instance not yet closed: another request is refused
};

class FakeGpio : public radio::GpioLibrary {
public:
    explicit FakeGpio(std::shared_ptr<GpioState> s) : s_(std::move(s)) {}
    int OpenChip(const QString& chip, radio::GpioChipInfo* info) override
    {
        s_->openedChip = chip;
        if (s_->openErr) return s_->openErr;
        info->lines = s_->chipLines;
        info->label = QStringLiteral("fake");
        return 0;
    }
    int RequestLines(const std::vector<unsigned>& outputs, const std::vector<int>& levels, unsigned input,
                     const QByteArray& consumer) override
    {
        if (s_->requestErr) return s_->requestErr;
        if (s_->held) return EBUSY;
        s_->held = holding_ = true;
        s_->outputs = outputs;
        s_->initial = levels;
        s_->inputOffset = input;
        s_->consumer = consumer;
        return 0;
    }
    int SetOutputs(const std::vector<int>& levels) override
    {
        // A failed set is not recorded, so sets.size() stays at failSetAt and every later set
        // fails too; with failSetAt 2, two sets pass and all from the third on return ENODEV.
        if (static_cast<int>(s_->sets.size()) == s_->failSetAt) return ENODEV;
        s_->sets.push_back(levels);
        return 0;
    }
    int GetInput(int* level) override
    {
        if (s_->getErr) return s_->getErr;
        *level = s_->input;
        return 0;
    }
    void Close() override
    {
        ++s_->closes;
        // Only the instance whose request succeeded clears held, so closing an instance that was
        // refused with EBUSY leaves the other one's lines held.
        if (holding_) s_->held = holding_ = false;
    }

private:
    std::shared_ptr<GpioState> s_;
    bool holding_ = false;
};

struct FtdiState {
    std::vector<radio::FtdiDeviceInfo> devices{{0x0403, 0x6001, 1, 5, "FTDI", "FT232R USB UART", "A5XK3RJT", false}};
    radio::FtdiResult listResult;
    radio::FtdiResult openResult;
    radio::FtdiResult writeResult;   // from the transfer numbered failWriteAt on
    int failWriteAt = -1;
    bool failRead = false;
    int openedBus = -1, openedAddress = -1;
    int listedVendor = -1, listedProduct = -1;
    std::uint8_t mask = 0;
    std::vector<int> rates;
    std::vector<std::vector<std::uint8_t>> transfers;
    std::vector<int> durations;
    std::uint8_t pins = 0xFF;
    int reads = 0;
    int closes = 0;
    // Latency model: each pin read takes this long on `now`.
    qint64 now = 0;
    qint64 readTripNs = 0;
};

class FakeFtdi : public radio::FtdiLibrary {
public:
    explicit FakeFtdi(std::shared_ptr<FtdiState> s) : s_(std::move(s)) {}
    radio::FtdiResult List(int vendor, int product, std::vector<radio::FtdiDeviceInfo>* devices) override
    {
        s_->listedVendor = vendor;
        s_->listedProduct = product;
        if (!s_->listResult.Ok()) return s_->listResult;
        // Vendor and product both 0 list every device; otherwise both must match exactly.
        for (const auto& d : s_->devices)
            if ((vendor == 0 && product == 0) || (d.vendor == vendor && d.product == product)) devices->push_back(d);
        return {};
    }
    radio::FtdiResult Open(int bus, int address) override
    {
        s_->openedBus = bus;
        s_->openedAddress = address;
        return s_->openResult;
    }
    radio::FtdiResult StartBitBang(std::uint8_t outputs) override
    {
        s_->mask = outputs;
        return {};
    }
    radio::FtdiResult SetByteRate(int rate) override
    {
        s_->rates.push_back(rate);
        return {};
    }
    radio::FtdiResult Write(const std::vector<std::uint8_t>& bytes, int durationMs) override
    {
        // A refused transfer is not appended, so once transfers.size() reaches failWriteAt every
        // later write returns writeResult; failWriteAt 0 fails the first write.
        if (s_->failWriteAt >= 0 && static_cast<int>(s_->transfers.size()) >= s_->failWriteAt) return s_->writeResult;
        s_->transfers.push_back(bytes);
        s_->durations.push_back(durationMs);
        return {};
    }
    radio::FtdiResult ReadPins(std::uint8_t* pins) override
    {
        ++s_->reads;
        // The clock moves and the read is counted before failRead is checked, so a failed read
        // still costs one readTripNs.
        s_->now += s_->readTripNs;
        if (s_->failRead) return {radio::FtdiError::Failed, QStringLiteral("LIBUSB_ERROR_NO_DEVICE")};
        *pins = s_->pins;
        return {};
    }
    void Close() override { ++s_->closes; }

private:
    std::shared_ptr<FtdiState> s_;
};

} // namespace fakes
