#pragma once
// The synthesizer on an FTDI chip (FT232R, FT232H, FT2232) in asynchronous
// bit-bang mode, through libftdi1. The ADBUS bits named in `[Port] Pins`
// follow D0..D3 of the data register; the carrier bit is an input.
//
// A USB round trip per write would stretch a load to tens of milliseconds,
// so a load is gathered and goes out as one transfer that the chip clocks
// out at its bit-bang rate, the load's delays turned into repeated bytes:
// every level lasts exactly its delay (or one clock when the delay is 0).
//
// Device text after "ftdi:": empty (the first FTDI chip found),
// "s:SERIAL", or "i:VID:PID[:INDEX]" (hexadecimal ids as lsusb shows them,
// INDEX counting from 0 among chips with those ids).

#include "fallback_port.h"
#include "pin_map.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace radio {

struct FtdiDeviceInfo {
    int vendor = 0;
    int product = 0;
    int bus = 0;
    int address = 0;
    QString manufacturer;
    QString description;
    QString serial;
    bool stringsUnreadable = false;   // no permission to ask the chip its serial
};

enum class FtdiError {
    None,
    NoUsb,      // libusb cannot start (no USB support at all)
    NotFound,
    NoAccess,
    Busy,       // claimed by another program
    Failed,     // anything else, also a device gone in the middle of a transfer
};

struct FtdiResult {
    FtdiError error = FtdiError::None;
    QString detail;   // libftdi's or libusb's own words
    bool Ok() const { return error == FtdiError::None; }
};

// The libftdi calls, so the port can be tested without USB.
class FtdiLibrary {
public:
    virtual ~FtdiLibrary() = default;
    // FTDI chips with these ids; 0, 0 = FTDI's usual ids (6001, 6010, 6011, 6014, 6015).
    virtual FtdiResult List(int vendor, int product, std::vector<FtdiDeviceInfo>* devices) = 0;
    virtual FtdiResult Open(int bus, int address) = 0;
    // Asynchronous bit-bang with `outputs` as the output mask.
    virtual FtdiResult StartBitBang(std::uint8_t outputs) = 0;
    // Bytes the chip clocks out per second.
    virtual FtdiResult SetByteRate(int bytesPerSecond) = 0;
    // One transfer; `durationMs` is how long the chip takes to clock it out.
    virtual FtdiResult Write(const std::vector<std::uint8_t>& bytes, int durationMs) = 0;
    virtual FtdiResult ReadPins(std::uint8_t* pins) = 0;
    // Lets the interface go; the pins keep their last levels.
    virtual void Close() = 0;
};

std::unique_ptr<FtdiLibrary> MakeLibftdi();

// Bit-bang clock of a load: fast, unless the load's delays would make the
// transfer larger than kMaxFastTransfer bytes. Both are whole kHz, so every
// whole-millisecond delay is an exact number of bytes.
inline constexpr int kFtdiFastByteRate = 100000;   //!< bytes/s, 10 us per write
inline constexpr int kFtdiSlowByteRate = 10000;    //!< bytes/s, 100 us per write
inline constexpr std::size_t kMaxFastTransfer = 256 * 1024;

// The carrier poll keeps the window's share of USB waiting at a quarter at
// most: pin reads at least this many round trips apart (and 1 ms at least).
inline constexpr int kPollRoundTrips = 4;

class FtdiPort : public DevicePort {
public:
    using Clock = std::function<qint64()>;   // nanoseconds, monotonic

    // `selector` as after "ftdi:" in the device text. Null with `error` set
    // (in Russian, with the fix) when no chip can be opened.
    static std::unique_ptr<FtdiPort> Open(const QString& selector, const PinMap& pins, QString* error,
                                          std::unique_ptr<FtdiLibrary> library = MakeLibftdi(), Clock clock = {});
    ~FtdiPort() override;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;
    QString Describe() const override { return QStringLiteral("ftdi:") + selector_; }
    void BeginLoad() override;
    void EndLoad() override;
    bool TakeDelay(int ms) override;

    // Bytes of the last load's transfer, and the rate it went at.
    std::size_t LastTransferSize() const { return lastTransferSize_; }
    int ByteRate() const { return byteRate_; }
    // Least time between two pin reads, from the round trips measured so far.
    qint64 PollIntervalNs() const { return pollIntervalNs_; }
    qint64 RoundTripNs() const { return roundTripNs_; }

private:
    FtdiPort(QString selector, const PinMap& pins, std::unique_ptr<FtdiLibrary> library, Clock clock);
    std::uint8_t PinsOf(std::uint8_t value) const;
    void Send(const std::vector<std::uint8_t>& bytes, int durationMs);

    struct Held {
        std::uint8_t pins;
        int ms;   // delay taken after the write
    };

    QString selector_;
    PinMap pins_;
    std::unique_ptr<FtdiLibrary> library_;
    Clock clock_;
    bool inLoad_ = false;
    std::vector<Held> load_;
    std::uint8_t lastPins_ = 0;
    int byteRate_ = kFtdiFastByteRate;
    std::size_t lastTransferSize_ = 0;
    std::uint8_t status_ = kStatusIdle;
    bool statusRead_ = false;
    qint64 lastReadNs_ = 0;
    qint64 roundTripNs_ = 0;
    qint64 pollIntervalNs_ = 0;
};

// Reads the text after "ftdi:". False with `error` set when it is malformed.
struct FtdiSelector {
    enum Kind { First, Serial, Ids } kind = First;
    QString serial;
    int vendor = 0;
    int product = 0;
    int index = 0;
};
bool ParseFtdiSelector(const QString& text, FtdiSelector* selector, QString* error);

// "ftdi:s:SERIAL" (or "ftdi:i:VID:PID:N" for a chip without a serial).
QString FtdiDeviceText(const FtdiDeviceInfo& device, int indexAmongSameIds);

} // namespace radio
