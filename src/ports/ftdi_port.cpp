/*
 * Drives the output lines of an FTDI chip in asynchronous bit-bang mode and reads its carrier
 * input, all through the FtdiLibrary interface. Open parses the selector, lists the chips and
 * picks one, opens it, and starts bit-bang at the fast byte rate with the output pins as the mask.
 * Outside a load, each WriteData goes out as its own one-byte transfer. Between BeginLoad and
 * EndLoad, writes and delays are gathered in load_, and EndLoad expands them into one transfer of
 * repeated bytes. ReadStatus spaces pin reads by a measured round-trip time, and after any failure
 * reported through Fail, writes stop and reads return idle.
 */
#include "ftdi_port.h"

#include "vreceiver/virtual_receiver.h"

#include <QElapsedTimer>
#include <algorithm>

namespace radio {

namespace {

// Used as the floor in ReadStatus: with round trips of 100 us, four of them give 400 us, so the 1
// ms floor wins.
constexpr qint64 kMinPollIntervalNs = 1000000;   // the carrier timer's own tick

const QString kUdevHint = QStringLiteral(
    "установите правило udev из программы (sudo install -m 644 packaging/udev/60-telvaro-ftdi.rules "
    "/etc/udev/rules.d/ && sudo udevadm control --reload-rules && sudo udevadm trigger), добавьте "
    "пользователя в группу plugdev (sudo usermod -aG plugdev $USER), войдите в систему заново и "
    "переподключите устройство.");

// Builds the reason shown for a failed library call: one fixed sentence per error kind, then the
// library's own detail in parentheses when it has one. None gives an empty sentence, so with a
// detail only " (detail)" remains.
QString Reason(const FtdiResult& r)
{
    QString text;
    switch (r.error) {
    case FtdiError::None: break;
    case FtdiError::NoUsb:
        text = QStringLiteral("USB недоступен в этой системе.");
        break;
    case FtdiError::NotFound:
        text = QStringLiteral("FTDI-устройство не найдено; проверьте подключение (lsusb покажет 0403:6001, "
                              "0403:6014 …).");
        break;
    case FtdiError::NoAccess:
        text = QStringLiteral("нет прав доступа к USB-устройству: ") + kUdevHint;
        break;
    case FtdiError::Busy:
        text = QStringLiteral("устройство занято другой программой.");
        break;
    case FtdiError::Failed:
        text = QStringLiteral("ошибка USB.");
        break;
    }
    if (!r.detail.isEmpty()) text += QStringLiteral(" (%1)").arg(r.detail);
    return text;
}

// Four lowercase hex digits, zero-padded: 0x403 gives "0403".
QString Hex4(int value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

// Accepts three forms, with the prefix case-insensitive: empty text picks the first chip, "s:X" a
// serial, and "i:V:P[:N]" ids with an optional index. For example, "i:0x0403:6014:1" gives vendor
// 0x403, product 0x6014 and index 1. On failure `selector` is left untouched, and `error`, if
// given, quotes the rejected text.
bool ParseFtdiSelector(const QString& text, FtdiSelector* selector, QString* error)
{
    const QString t = text.trimmed();
    FtdiSelector s;
    auto fail = [&]() {
        if (error)
            *error = QStringLiteral("Неверное устройство \"ftdi:%1\". Допустимо: ftdi: (первое найденное), "
                                    "ftdi:s:СЕРИЙНЫЙ_НОМЕР или ftdi:i:VID:PID[:N] (например ftdi:i:0403:6014:0).")
                         .arg(t);
        return false;
    };
    if (t.isEmpty()) {
        *selector = s;
        return true;
    }
    if (t.startsWith(QStringLiteral("s:"), Qt::CaseInsensitive)) {
        s.kind = FtdiSelector::Serial;
        s.serial = t.mid(2);
        // A bare "s:" has no serial to compare, so it is rejected.
        if (s.serial.isEmpty()) return fail();
        *selector = s;
        return true;
    }
    if (t.startsWith(QStringLiteral("i:"), Qt::CaseInsensitive)) {
        const QStringList parts = t.mid(2).split(u':');
        // Only two or three fields are allowed: "i:0403" and "i:0403:6014:0:1" both fail.
        if (parts.size() < 2 || parts.size() > 3) return fail();
        bool okV = false, okP = false, okI = true;
        // Strips an optional 0x, then allows at most four hex digits, so the value stays within 16
        // bits; a longer field is marked invalid.
        auto hex = [](QString p, bool* ok) {
            if (p.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) p = p.mid(2);
            return p.size() <= 4 ? p.toInt(ok, 16) : (*ok = false, 0);
        };
        s.kind = FtdiSelector::Ids;
        s.vendor = hex(parts[0], &okV);
        s.product = hex(parts[1], &okP);
        // The index is decimal and limited to three digits; without a third field it stays 0.
        if (parts.size() == 3) s.index = parts[2].size() <= 3 ? parts[2].toInt(&okI, 10) : (okI = false, 0);
        // Zero ids are rejected as well as unparsable ones, since 0, 0 is what First and Serial
        // pass to List.
        if (!okV || !okP || !okI || s.index < 0 || s.vendor <= 0 || s.product <= 0) return fail();
        *selector = s;
        return true;
    }
    return fail();
}

// Prefers the serial when the chip has one. Without it, falls back to the ids plus the position
// among chips with the same ids, which ParseFtdiSelector reads back as Ids. Example: a second
// serial-less 0403:6001 chip gives "ftdi:i:0403:6001:1".
QString FtdiDeviceText(const FtdiDeviceInfo& device, int indexAmongSameIds)
{
    if (!device.serial.isEmpty()) return QStringLiteral("ftdi:s:") + device.serial;
    return QStringLiteral("ftdi:i:%1:%2:%3").arg(Hex4(device.vendor), Hex4(device.product)).arg(indexAmongSameIds);
}

std::unique_ptr<FtdiPort> FtdiPort::Open(const QString& selectorText, const PinMap& pins, QString* error,
                                         std::unique_ptr<FtdiLibrary> library, Clock clock)
{
    const QString selector = selectorText.trimmed();
    const QString name = QStringLiteral("ftdi:") + selector;
    auto fail = [&](const FtdiResult& r) -> std::unique_ptr<FtdiPort> {
        if (error) *error = QStringLiteral("Не удалось открыть %1 — %2").arg(name, Reason(r));
        return nullptr;
    };
    FtdiSelector wanted;
    // A malformed selector reports ParseFtdiSelector's own message, not the "could not open"
    // wording that fail builds.
    if (!ParseFtdiSelector(selector, &wanted, error)) return nullptr;

    std::vector<FtdiDeviceInfo> devices;
    // Only Ids narrows the listing; First and Serial pass 0, 0 and get every chip with the
    // library's usual ids.
    const int vendor = wanted.kind == FtdiSelector::Ids ? wanted.vendor : 0;
    const int product = wanted.kind == FtdiSelector::Ids ? wanted.product : 0;
    if (FtdiResult r = library->List(vendor, product, &devices); !r.Ok()) return fail(r);

    const FtdiDeviceInfo* chosen = nullptr;
    bool unreadable = false;
    // Stops at the first match. For Ids, every listed chip carries the wanted ids, so
    // `wanted.index` counts among them in listing order.
    for (std::size_t i = 0; i < devices.size() && !chosen; ++i) {
        const FtdiDeviceInfo& d = devices[i];
        switch (wanted.kind) {
        case FtdiSelector::First: chosen = &d; break;
        case FtdiSelector::Ids:
            if (static_cast<int>(i) == wanted.index) chosen = &d;
            break;
        case FtdiSelector::Serial:
            // Remembers whether any chip up to the match hid its serial, for the NoAccess choice
            // below.
            unreadable = unreadable || d.stringsUnreadable;
            if (d.serial == wanted.serial) chosen = &d;
            break;
        }
    }
    if (!chosen) {
        // A chip we may not ask for its serial could be the one wanted.
        if (unreadable) return fail({FtdiError::NoAccess, QString()});
        FtdiResult r{FtdiError::NotFound, QString()};
        // The detail gives how many chips were seen, so a wrong serial or index can be told apart
        // from no chip at all.
        if (!devices.empty())
            r.detail = wanted.kind == FtdiSelector::Serial
                           ? QStringLiteral("найдено FTDI-устройств: %1, но ни одного с этим номером").arg(devices.size())
                           : QStringLiteral("найдено устройств %1:%2: %3")
                                 .arg(Hex4(vendor), Hex4(product)).arg(devices.size());
        return fail(r);
    }
    if (FtdiResult r = library->Open(chosen->bus, chosen->address); !r.Ok()) return fail(r);

    std::uint8_t outputs = 0;
    // The direction mask has a bit set at the pin of each output line; every other pin, the
    // carrier among them, stays an input.
    for (PinLine line : kOutputLines) outputs |= static_cast<std::uint8_t>(1u << pins[line].pin);
    // The port owns the library from here, so a failure after this point closes the opened chip
    // through the destructor.
    std::unique_ptr<FtdiPort> port(new FtdiPort(selector, pins, std::move(library), std::move(clock)));
    FtdiResult r = port->library_->StartBitBang(outputs);
    // Starting at the fast rate matches the byteRate_ default, so EndLoad reprograms the chip only
    // when a load needs the slow rate.
    if (r.Ok()) r = port->library_->SetByteRate(kFtdiFastByteRate);
    if (!r.Ok()) return fail(r);   // the port's destructor lets the chip go
    return port;
}

FtdiPort::FtdiPort(QString selector, const PinMap& pins, std::unique_ptr<FtdiLibrary> library, Clock clock)
    : selector_(std::move(selector)), pins_(pins), library_(std::move(library)), clock_(std::move(clock))
{
    // Without an injected clock, a started QElapsedTimer is used, held in a shared_ptr so every
    // copy of the clock reads the same timer.
    if (!clock_) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock_ = [timer] { return timer->nsecsElapsed(); };
    }
    // Until the first load the lines stand as the data register's 0 would set them.
    lastPins_ = PinsOf(0);
}

FtdiPort::~FtdiPort()
{
    library_->Close();
}

// Maps the low bits of a data-register value onto chip pins: bit i drives the pin of
// kOutputLines[i], flipped when that line is inverted. If the first output line sat on pin 2 and
// was not inverted, value 1 would give 0x04. An inverted line is high for a 0 bit, so PinsOf(0)
// need not be 0.
std::uint8_t FtdiPort::PinsOf(std::uint8_t value) const
{
    std::uint8_t pins = 0;
    for (std::size_t i = 0; i < kOutputLines.size(); ++i) {
        const PinAssignment& a = pins_[kOutputLines[i]];
        if ((((value >> i) & 1) != 0) != a.inverted) pins |= static_cast<std::uint8_t>(1u << a.pin);
    }
    return pins;
}

void FtdiPort::Send(const std::vector<std::uint8_t>& bytes, int durationMs)
{
    // Once the port has failed, nothing more is sent; a failed write becomes the port's failure.
    if (!Failure().isEmpty() || bytes.empty()) return;
    const FtdiResult r = library_->Write(bytes, durationMs);
    if (!r.Ok()) Fail(QStringLiteral("USB-передача не удалась%1.").arg(r.detail.isEmpty() ? QString() : " (" + r.detail + ")"));
}

// Remembers the level so that a delay taken next can repeat it. Inside a load, the level is queued
// with no delay; otherwise it is sent at once as a one-byte transfer.
void FtdiPort::WriteData(std::uint8_t value)
{
    lastPins_ = PinsOf(value);
    if (inLoad_) load_.push_back({lastPins_, 0});
    else Send({lastPins_}, 0);
}

// Absorbs a delay into the pending load by lengthening the last queued level. Returns false
// outside a load or after a failure, so the delay is not taken here. A delay before any write in
// the load holds the level left by the previous write, and a negative delay counts as 0.
bool FtdiPort::TakeDelay(int ms)
{
    if (!inLoad_ || !Failure().isEmpty()) return false;
    if (load_.empty()) load_.push_back({lastPins_, 0});
    load_.back().ms += std::max(ms, 0);
    return true;
}

// Starts a fresh load; anything queued by an earlier unfinished load is dropped.
void FtdiPort::BeginLoad()
{
    inLoad_ = true;
    load_.clear();
}

// Expands the load into bytes: h.ms times rate/1000 copies of each level, and at least one. At the
// fast rate, writes with delays 0, 5 and 0 give 1 + 500 + 1 = 502 bytes, which take 5.02 ms and
// are passed on rounded up as 6 ms. The slow rate is chosen when the fast expansion would exceed
// kMaxFastTransfer, about 2.6 s of delay.
void FtdiPort::EndLoad()
{
    if (!inLoad_) return;
    inLoad_ = false;
    if (load_.empty() || !Failure().isEmpty()) return;

    // Every level lasts its delay exactly, a write without a delay one clock.
    auto sizeAt = [this](int rate) {
        std::size_t size = 0;
        for (const Held& h : load_) size += std::max<std::size_t>(1, std::size_t(h.ms) * std::size_t(rate / 1000));
        return size;
    };
    const int rate = sizeAt(kFtdiFastByteRate) <= kMaxFastTransfer ? kFtdiFastByteRate : kFtdiSlowByteRate;
    // The rate is changed only when it differs from the last one set; if setting it fails,
    // byteRate_ keeps the old value and nothing is sent.
    if (rate != byteRate_) {
        if (FtdiResult r = library_->SetByteRate(rate); !r.Ok()) {
            Fail(QStringLiteral("не удалось задать частоту вывода%1.").arg(r.detail.isEmpty() ? QString() : " (" + r.detail + ")"));
            return;
        }
        byteRate_ = rate;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(sizeAt(rate));
    for (const Held& h : load_)
        bytes.insert(bytes.end(), std::max<std::size_t>(1, std::size_t(h.ms) * std::size_t(rate / 1000)), h.pins);
    // Recorded before sending, so it holds the load's size even if the write then fails.
    lastTransferSize_ = bytes.size();
    const int durationMs = static_cast<int>((bytes.size() * 1000 + std::size_t(rate) - 1) / std::size_t(rate));
    load_.clear();
    Send(bytes, durationMs);
}

// Turns the carrier pin into a status byte: after inversion, high reads as idle and low as
// carrier. During a load it returns the last value, since the queued writes have not gone out yet.
std::uint8_t FtdiPort::ReadStatus()
{
    if (!Failure().isEmpty()) return kStatusIdle;
    if (inLoad_) return status_;
    const qint64 now = clock_();
    // Between reads the carrier is taken as last seen: a read costs one
    // USB round trip of the window's time.
    if (statusRead_ && now - lastReadNs_ < pollIntervalNs_) return status_;
    std::uint8_t pins = 0;
    const FtdiResult r = library_->ReadPins(&pins);
    const qint64 after = clock_();
    if (!r.Ok()) {
        Fail(QStringLiteral("чтение линии несущей не удалось%1.").arg(r.detail.isEmpty() ? QString() : " (" + r.detail + ")"));
        return kStatusIdle;
    }
    // A clock that runs backwards counts as a zero trip.
    const qint64 trip = std::max<qint64>(after - now, 0);
    // Averages round trips, weighting the old value three to one; the first read takes its trip as
    // it is. With an average of 400 us and a new trip of 800 us, the average becomes 500 us and
    // the interval max(1 ms, 4 × 500 us) = 2 ms.
    roundTripNs_ = statusRead_ ? (3 * roundTripNs_ + trip) / 4 : trip;
    pollIntervalNs_ = std::max(kMinPollIntervalNs, kPollRoundTrips * roundTripNs_);
    // Timed from the end of the read, so the interval counts from when the answer arrived.
    lastReadNs_ = after;
    statusRead_ = true;
    const PinAssignment& carrier = pins_[PinLine::Carrier];
    const bool high = (((pins >> carrier.pin) & 1) != 0) != carrier.inverted;
    status_ = high ? kStatusIdle : kStatusCarrier;
    return status_;
}

} // namespace radio
