// What a synthesizer load costs through the GPIO and FTDI backends (their
// library layers replaced by do-nothing fakes, so the figure is the
// program's own CPU time), how large the FTDI transfer of a load is, and
// what carrier-poll rate an FTDI chip's pin read allows.
//
//   ./build/bench/hw_port_bench [loads per row]
//
// Table 1: CPU per load (sleeps not slept), data-register writes, and for
// FTDI the bytes of the one transfer and the bit-bang rate it goes at.
// Table 2: the carrier timer's 1 ms ticks for one second against a pin read
// that takes a USB round trip (busy-waited here): reads made, the share of
// the window's time spent waiting on USB, and the longest single wait.

#include "bench_support.h"
#include "ports/ftdi_port.h"
#include "ports/gpio_port.h"
#include "rig/inpout.h"
#include "ports/ppdev_port.h"
#include "rig/synth_load.h"

#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

using namespace radio;

class NullGpio : public GpioLibrary {
public:
    int OpenChip(const QString&, GpioChipInfo* info) override
    {
        info->lines = 54;
        return 0;
    }
    int RequestLines(const std::vector<unsigned>&, const std::vector<int>&, unsigned, const QByteArray&) override
    {
        return 0;
    }
    int SetOutputs(const std::vector<int>& levels) override
    {
        sets += levels[0];
        return 0;
    }
    int GetInput(int* level) override
    {
        *level = 1;
        return 0;
    }
    void Close() override {}
    long sets = 0;
};

class NullFtdi : public FtdiLibrary {
public:
    explicit NullFtdi(qint64 readTripNs = 0) : readTripNs_(readTripNs) {}
    FtdiResult List(int, int, std::vector<FtdiDeviceInfo>* devices) override
    {
        devices->push_back({0x0403, 0x6001, 1, 2, "FTDI", "FT232R USB UART", "BENCH", false});
        return {};
    }
    FtdiResult Open(int, int) override { return {}; }
    FtdiResult StartBitBang(std::uint8_t) override { return {}; }
    FtdiResult SetByteRate(int) override { return {}; }
    FtdiResult Write(const std::vector<std::uint8_t>& bytes, int) override
    {
        ++transfers;
        bytesSent += long(bytes.size());
        return {};
    }
    FtdiResult ReadPins(std::uint8_t* pins) override
    {
        // A control transfer: the thread waits one round trip.
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < readTripNs_) {
        }
        *pins = 0xFF;
        return {};
    }
    void Close() override {}
    long transfers = 0;
    long bytesSent = 0;

private:
    qint64 readTripNs_;
};

class NullPpdev : public PpdevSystem {
public:
    int Open(const QString&) override { return 3; }
    int Claim(int) override { return 0; }
    void Release(int) override {}
    void Close(int) override {}
    int WriteData(int, unsigned char) override { return 0; }
    int ReadStatus(int, unsigned char* v) override
    {
        *v = 127;
        return 0;
    }
};

struct Counting : ParallelPort {
    explicit Counting(std::unique_ptr<ParallelPort> inner) : inner_(std::move(inner)) {}
    void WriteData(std::uint8_t v) override
    {
        ++writes;
        inner_->WriteData(v);
    }
    std::uint8_t ReadStatus() override { return inner_->ReadStatus(); }
    QString Describe() const override { return inner_->Describe(); }
    void BeginLoad() override { inner_->BeginLoad(); }
    void EndLoad() override { inner_->EndLoad(); }
    bool TakeDelay(int ms) override { return inner_->TakeDelay(ms); }
    std::unique_ptr<ParallelPort> inner_;
    long writes = 0;
};

void LoadRow(const char* name, std::unique_ptr<ParallelPort> port, double d1, double d2, int loads,
             const NullFtdi* ftdi, const FtdiPort* ftdiPort)
{
    auto counting = std::make_unique<Counting>(std::move(port));
    Counting* c = counting.get();
    Inpout io(std::move(counting), [](int) {});
    TunerState s = bench::DefaultBand(d1, d2);
    const double start = bench::CpuSeconds();
    for (int i = 0; i < loads; ++i) LoadPosition(s, io, (i * 7919) % 34600, LoadSequence::Sent1);
    const double perLoadUs = (bench::CpuSeconds() - start) / loads * 1e6;
    if (ftdi)
        std::printf("%-6s %5.0f/%-5.0f %12.2f %10.1f %10ld %14.0f %10d\n", name, d1, d2, perLoadUs,
                    double(c->writes) / loads, ftdi->transfers / loads, double(ftdi->bytesSent) / loads,
                    ftdiPort->ByteRate());
    else
        std::printf("%-6s %5.0f/%-5.0f %12.2f %10.1f %10s %14s %10s\n", name, d1, d2, perLoadUs,
                    double(c->writes) / loads, "-", "-", "-");
}

} // namespace

int main(int argc, char** argv)
{
    const int loads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const PinMap gpioPins = DefaultPinMap(PinNaming::GpioOffset);
    const PinMap ftdiPins = DefaultPinMap(PinNaming::FtdiBit);

    std::printf("Load through each backend's fake (%d loads per row, sleeps not slept)\n", loads);
    std::printf("%-6s %11s %12s %10s %10s %14s %10s\n", "port", "delay1/2 ms", "CPU us/load", "writes", "transfers",
                "transfer bytes", "bytes/s");
    for (const auto& [d1, d2] : {std::pair{0.0, 0.0}, {1.0, 1.0}, {5.0, 5.0}}) {
        QString error;
        LoadRow("ppdev", PpdevPort::Open("/dev/parport0", &error, std::make_unique<NullPpdev>()), d1, d2, loads,
                nullptr, nullptr);
        LoadRow("gpio", GpioPort::Open("/dev/gpiochip0", gpioPins, &error, std::make_unique<NullGpio>()), d1, d2,
                loads, nullptr, nullptr);
        auto lib = std::make_unique<NullFtdi>();
        NullFtdi* raw = lib.get();
        auto port = FtdiPort::Open(QString(), ftdiPins, &error, std::move(lib));
        FtdiPort* ftdiPort = port.get();
        // Fewer loads where each builds a large buffer.
        LoadRow("ftdi", std::move(port), d1, d2, d1 > 1 ? std::max(1, loads / 20) : loads, raw, ftdiPort);
    }
    {
        // The largest load: 64 sleeps of the longest delay.
        QString error;
        auto lib = std::make_unique<NullFtdi>();
        NullFtdi* raw = lib.get();
        auto port = FtdiPort::Open(QString(), ftdiPins, &error, std::move(lib));
        FtdiPort* ftdiPort = port.get();
        LoadRow("ftdi", std::move(port), kMaxDelayMs, kMaxDelayMs, 3, raw, ftdiPort);
    }

    std::printf("\nCarrier poll: 1 ms timer ticks for 1 s against an FTDI pin read of one round trip\n");
    std::printf("%-14s %12s %10s %14s %14s %14s\n", "round trip us", "reads/s", "max /s", "poll every ms",
                "USB share %", "longest wait us");
    for (qint64 tripUs : {125, 250, 1000, 2000}) {
        QString error;
        auto port = FtdiPort::Open(QString(), ftdiPins, &error, std::make_unique<NullFtdi>(tripUs * 1000));
        QElapsedTimer wall;
        wall.start();
        qint64 waited = 0, longest = 0;
        long reads = 0;
        auto next = std::chrono::steady_clock::now();
        while (wall.nsecsElapsed() < 1000000000LL) {
            QElapsedTimer t;
            t.start();
            port->ReadStatus();
            const qint64 w = t.nsecsElapsed();
            if (w > tripUs * 500) {   // a real read, not the value kept from the last one
                ++reads;
                waited += w;
                longest = std::max(longest, w);
            }
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
        const double seconds = double(wall.nsecsElapsed()) * 1e-9;
        std::printf("%-14lld %12.0f %10.0f %14.2f %14.1f %14.0f\n", static_cast<long long>(tripUs), reads / seconds,
                    1e6 / double(tripUs), double(port->PollIntervalNs()) * 1e-6, 100.0 * double(waited) * 1e-9 / seconds,
                    double(longest) * 1e-3);
    }
    return 0;
}
