// Port backends: ppdev through a fake system layer and on real files, the
// factory that picks a backend, and the VCD trace.

#include "ports/port_factory.h"
#include "ports/ppdev_port.h"
#include "vreceiver/sim_port.h"
#include "ports/trace_port.h"

#include "support/qt_printers.h"
#include "support/recording_port.h"
#include "support/temp_store.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace radio;
using fakes::PortLog;
using fakes::RecordingPort;

// ---------------------------------------------------------------------------
// A scripted ppdev system layer.

struct FakePpdev {
    std::map<QString, int> openErrno;    // device -> errno its open fails with
    std::map<QString, int> claimErrno;   // device -> errno its claim fails with
    std::deque<int> statusResults;       // values to read; -1 = the read fails
    std::vector<std::string> calls;
    std::map<int, QString> devices;      // fd -> device
    int nextFd = 3;
};

class FakePpdevSystem : public PpdevSystem {
public:
    explicit FakePpdevSystem(std::shared_ptr<FakePpdev> st) : st_(std::move(st)) {}

    int Open(const QString& path) override
    {
        st_->calls.push_back("open " + path.toStdString());
        if (auto it = st_->openErrno.find(path); it != st_->openErrno.end()) {
            errno = it->second;
            return -1;
        }
        const int fd = st_->nextFd++;
        st_->devices[fd] = path;
        return fd;
    }
    int Claim(int fd) override
    {
        st_->calls.push_back("claim " + std::to_string(fd));
        if (auto it = st_->claimErrno.find(st_->devices[fd]); it != st_->claimErrno.end()) {
            errno = it->second;
            return -1;
        }
        return 0;
    }
    void Release(int fd) override { st_->calls.push_back("release " + std::to_string(fd)); }
    void Close(int fd) override { st_->calls.push_back("close " + std::to_string(fd)); }
    int WriteData(int fd, unsigned char value) override
    {
        st_->calls.push_back("write " + std::to_string(fd) + " " + std::to_string(value));
        return 0;
    }
    int ReadStatus(int fd, unsigned char* value) override
    {
        st_->calls.push_back("status " + std::to_string(fd));
        if (st_->statusResults.empty()) return -1;
        const int v = st_->statusResults.front();
        st_->statusResults.pop_front();
        if (v < 0) return -1;
        *value = static_cast<unsigned char>(v);
        return 0;
    }

private:
    std::shared_ptr<FakePpdev> st_;
};

class PpdevTest : public ::testing::Test {
protected:
    std::unique_ptr<PpdevSystem> System() { return std::make_unique<FakePpdevSystem>(fake); }
    PortFactoryHooks Hooks()
    {
        PortFactoryHooks h;
        h.ppdevSystem = [this] { return System(); };
        h.listDevices = [this] { return devices; };
        return h;
    }

    std::shared_ptr<FakePpdev> fake = std::make_shared<FakePpdev>();
    QStringList devices;
};

QString Strerror(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

TEST_F(PpdevTest, OpenAndClaimFailuresNameTheDeviceAndTheReason)
{
    const struct { bool onClaim; int err; std::vector<const char*> hints; } cases[] = {
        {false, EACCES, {"Не удалось открыть порт /dev/parport0", "usermod -aG lp", "группу lp"}},
        {false, EPERM, {"Не удалось открыть порт /dev/parport0", "usermod -aG lp"}},
        {false, ENOENT, {"Не удалось открыть порт /dev/parport0", "modprobe ppdev"}},
        {false, ENODEV, {"Не удалось открыть порт /dev/parport0", "modprobe ppdev"}},
        {false, EIO, {"Не удалось открыть порт /dev/parport0"}},
        {true, EBUSY, {"Не удалось занять порт /dev/parport0", "занят"}},
        {true, EACCES, {"Не удалось занять порт /dev/parport0", "usermod -aG lp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.onClaim ? "claim " : "open ") << std::strerror(c.err));
        fake = std::make_shared<FakePpdev>();
        (c.onClaim ? fake->claimErrno : fake->openErrno)["/dev/parport0"] = c.err;
        QString error;
        EXPECT_EQ(PpdevPort::Open("/dev/parport0", &error, System()), nullptr);
        EXPECT_TRUE(error.contains(Strerror(c.err))) << error.toStdString();
        for (const char* hint : c.hints) EXPECT_TRUE(error.contains(QString::fromUtf8(hint))) << error.toStdString();
    }
}

TEST_F(PpdevTest, FailedClaimClosesTheDevice)
{
    fake->claimErrno["/dev/parport0"] = EBUSY;
    QString error;
    ASSERT_EQ(PpdevPort::Open("/dev/parport0", &error, System()), nullptr);
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"open /dev/parport0", "claim 3", "close 3"}));
}

TEST_F(PpdevTest, OpenedPortWritesReadsAndReleasesOnDestruction)
{
    fake->statusResults = {126, -1, 127};
    QString error;
    auto port = PpdevPort::Open("/dev/parport0", &error, System());
    ASSERT_NE(port, nullptr) << error.toStdString();
    EXPECT_EQ(port->Describe(), "ppdev:/dev/parport0");
    port->WriteData(9);
    EXPECT_EQ(port->ReadStatus(), 126);
    EXPECT_EQ(port->ReadStatus(), 126);   // a failed read repeats the last value
    EXPECT_EQ(port->ReadStatus(), 127);
    port.reset();
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"open /dev/parport0", "claim 3", "write 3 9", "status 3",
                                                     "status 3", "status 3", "release 3", "close 3"}));
}

TEST_F(PpdevTest, StatusBeforeAnySuccessfulReadIsIdle)
{
    auto port = PpdevPort::Open("/dev/parport0", nullptr, System());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->ReadStatus(), kStatusIdle);
}

TEST_F(PpdevTest, FactoryChoosesTheConfiguredBackend)
{
    devices = {"/dev/parport0", "/dev/parport1"};
    fake->openErrno["/dev/parport0"] = EACCES;
    const struct { const char* device; const char* describe; } cases[] = {
        {"sim", "sim"},
        {" SIM ", "sim"},
        {"auto", "ppdev:/dev/parport1"},   // the first device that opens
        {"AUTO", "ppdev:/dev/parport1"},
        {"", "ppdev:/dev/parport1"},
        {"ppdev:/dev/parport1", "ppdev:/dev/parport1"},
        {"PPDEV:/dev/parport1", "ppdev:/dev/parport1"},
        {"/dev/parport1", "ppdev:/dev/parport1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        PortChoice choice = OpenPort(c.device, QString(), Hooks());
        ASSERT_NE(choice.port, nullptr);
        EXPECT_EQ(choice.port->Describe(), c.describe);
        EXPECT_TRUE(choice.problems.isEmpty()) << choice.problems.join('\n').toStdString();
    }
}

TEST_F(PpdevTest, AutoWithoutAUsableDeviceQuietlyUsesSim)
{
    devices = {"/dev/parport0"};
    fake->claimErrno["/dev/parport0"] = EBUSY;
    PortChoice choice = OpenPort("auto", QString(), Hooks());
    ASSERT_NE(choice.port, nullptr);
    EXPECT_EQ(choice.port->Describe(), "sim");
    EXPECT_TRUE(choice.problems.isEmpty());

    devices.clear();
    choice = OpenPort("auto", QString(), Hooks());
    ASSERT_NE(choice.port, nullptr);
    EXPECT_EQ(choice.port->Describe(), "sim");
}

TEST_F(PpdevTest, ConfiguredDeviceThatFailsGivesOneMessageThenSim)
{
    fake->openErrno["/dev/parport0"] = EACCES;
    const struct { const char* device; std::vector<const char*> hints; } cases[] = {
        {"ppdev:/dev/parport0", {"/dev/parport0", "usermod -aG lp", "(sim)"}},
        {"lpt1", {"lpt1", "auto, sim или ppdev:/dev/parportN", "(sim)"}},
        {"ppdev:parport0", {"parport0", "(sim)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        PortChoice choice = OpenPort(c.device, QString(), Hooks());
        ASSERT_NE(choice.port, nullptr);
        EXPECT_EQ(choice.port->Describe(), "sim");
        ASSERT_EQ(choice.problems.size(), 1);
        for (const char* hint : c.hints)
            EXPECT_TRUE(choice.problems[0].contains(QString::fromUtf8(hint))) << choice.problems[0].toStdString();

        PortChoice strict = OpenPortStrict(c.device, QString(), Hooks());
        EXPECT_EQ(strict.port, nullptr);
        EXPECT_EQ(strict.problems.size(), 1);
    }
}

// The real system layer on paths that exist on any machine.
TEST(PpdevOnRealFiles, MissingDeviceFallsBackToSimWithAMessage)
{
    telvaro_test::TempStoreDir dir;
    const QString missing = dir.Path("parport9");
    PortChoice choice = OpenPort("ppdev:" + missing, QString());
    ASSERT_NE(choice.port, nullptr);
    EXPECT_EQ(choice.port->Describe(), "sim");
    ASSERT_EQ(choice.problems.size(), 1);
    const QString& m = choice.problems[0];
    EXPECT_TRUE(m.contains("Не удалось открыть порт " + missing)) << m.toStdString();
    EXPECT_TRUE(m.contains(Strerror(ENOENT))) << m.toStdString();
    EXPECT_TRUE(m.contains("modprobe ppdev")) << m.toStdString();
}

TEST(PpdevOnRealFiles, FileThatIsNotAParallelPortCannotBeClaimed)
{
    telvaro_test::TempStoreDir dir;
    const QString plain = dir.Path("not-a-port");
    ASSERT_TRUE(telvaro_test::WriteFile(plain, "x"));
    PortChoice choice = OpenPort("ppdev:" + plain, QString());
    ASSERT_NE(choice.port, nullptr);
    EXPECT_EQ(choice.port->Describe(), "sim");
    ASSERT_EQ(choice.problems.size(), 1);
    EXPECT_TRUE(choice.problems[0].contains("Не удалось занять порт " + plain)) << choice.problems[0].toStdString();
    EXPECT_EQ(telvaro_test::ReadFile(plain), "x");
}

// ---------------------------------------------------------------------------
// VCD trace.

struct VcdVar {
    std::string name;
    int width = 0;
};

struct VcdBlock {
    long long time = 0;
    std::map<std::string, std::string> changes;   // variable name -> value ("1", "b101", ...)
};

struct Vcd {
    std::string timescale;
    std::map<std::string, VcdVar> vars;   // by identifier
    std::vector<VcdBlock> blocks;
    std::string error;
};

Vcd ParseVcd(const QByteArray& text)
{
    Vcd vcd;
    std::istringstream in(text.toStdString());
    std::string token;
    // Declarations: whitespace-separated tokens up to $enddefinitions.
    while (in >> token && token != "$enddefinitions") {
        if (token == "$timescale") {
            std::string t;
            while (in >> t && t != "$end") vcd.timescale += t;
        } else if (token == "$var") {
            std::string type, width, id, name, t;
            in >> type >> width >> id >> name;
            while (in >> t && t != "$end") {}
            vcd.vars[id] = {name, std::stoi(width)};
        }
    }
    in >> token;   // $end of $enddefinitions
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "$dumpvars" || line == "$end") continue;
        if (line[0] == '#') {
            vcd.blocks.push_back({std::stoll(line.substr(1)), {}});
            continue;
        }
        if (vcd.blocks.empty()) { vcd.error = "value before the first time: " + line; break; }
        std::string value, id;
        if (line[0] == 'b') {
            const auto space = line.find(' ');
            value = line.substr(0, space);
            id = line.substr(space + 1);
        } else {
            value = line.substr(0, 1);
            id = line.substr(1);
        }
        if (!vcd.vars.count(id)) { vcd.error = "unknown identifier in: " + line; break; }
        vcd.blocks.back().changes[vcd.vars[id].name] = value;
    }
    return vcd;
}

std::string Binary(unsigned value)
{
    std::string s;
    do { s.insert(s.begin(), char('0' + (value & 1))); value >>= 1; } while (value);
    return "b" + s;
}

class TraceTest : public ::testing::Test {
protected:
    telvaro_test::TempStoreDir dir;
    QString path = dir.Path("trace.vcd");
    std::shared_ptr<PortLog> log = std::make_shared<PortLog>();
};

TEST_F(TraceTest, RecordsEveryWriteAndEveryStatusChangeAsVcd)
{
    // A clock that stalls and even goes back: stamps must still rise.
    std::deque<qint64> times{0, 0, 5, 5, 3, 100, 100, 90, 200, 200, 200};
    auto clock = [&times] {
        const qint64 t = times.empty() ? 1000 : times.front();
        if (!times.empty()) times.pop_front();
        return t;
    };
    QString error;
    auto trace = TracePort::Create(std::make_unique<RecordingPort>(log), path, &error, clock);
    ASSERT_NE(trace, nullptr) << error.toStdString();

    // Writes and status reads interleaved; the status changes twice.
    const std::vector<int> writes{1, 5, 7, 1, 1, 0};
    std::vector<int> statusSeen;
    log->status = 127;
    int w = 0;
    for (int step = 0; step < 6; ++step) {
        trace->WriteData(static_cast<std::uint8_t>(writes[w++]));
        if (step == 2) log->status = 126;
        if (step == 4) log->status = 127;
        statusSeen.push_back(trace->ReadStatus());
    }
    trace->Flush();
    EXPECT_EQ(log->Writes(), writes);   // the inner port got every write
    EXPECT_EQ(statusSeen, (std::vector<int>{127, 127, 126, 126, 127, 127}));

    const Vcd vcd = ParseVcd(telvaro_test::ReadFile(path));
    ASSERT_TRUE(vcd.error.empty()) << vcd.error;
    EXPECT_EQ(vcd.timescale, "1ns");

    std::map<std::string, int> widths;
    for (const auto& [id, var] : vcd.vars) widths[var.name] = var.width;
    EXPECT_EQ(widths, (std::map<std::string, int>{{"enable", 1}, {"clock", 1}, {"data", 1}, {"band", 1},
                                                  {"data_register", 8}, {"status_register", 8},
                                                  {"write_count", 32}}));

    ASSERT_FALSE(vcd.blocks.empty());
    EXPECT_EQ(vcd.blocks[0].time, 0);
    EXPECT_EQ(vcd.blocks[0].changes.at("write_count"), "b0");

    // Replay the dump and collect the state after every write and status change.
    std::map<std::string, std::string> state;
    std::vector<int> dataAtWrites;
    std::vector<std::string> statusChanges;
    long long lastTime = -1;
    unsigned expectedCount = 0;
    for (const VcdBlock& block : vcd.blocks) {
        EXPECT_GT(block.time, lastTime) << "time stamps must rise strictly";
        lastTime = block.time;
        for (const auto& [name, value] : block.changes) state[name] = value;
        if (&block == &vcd.blocks[0]) continue;   // initial values
        if (block.changes.count("status_register")) statusChanges.push_back(state["status_register"]);
        if (!block.changes.count("write_count")) continue;
        EXPECT_EQ(state["write_count"], Binary(++expectedCount));
        const int data = std::stoi(state["data_register"].substr(1), nullptr, 2);
        dataAtWrites.push_back(data);
        EXPECT_EQ(state["enable"], std::to_string(data & 1));
        EXPECT_EQ(state["clock"], std::to_string((data >> 1) & 1));
        EXPECT_EQ(state["data"], std::to_string((data >> 2) & 1));
        EXPECT_EQ(state["band"], std::to_string((data >> 3) & 1));
    }
    EXPECT_EQ(dataAtWrites, writes);
    EXPECT_EQ(statusChanges, (std::vector<std::string>{Binary(127), Binary(126), Binary(127)}));
}

TEST_F(TraceTest, RealClockStampsRiseStrictly)
{
    {
        auto trace = TracePort::Create(std::make_unique<RecordingPort>(log), path, nullptr);
        ASSERT_NE(trace, nullptr);
        for (int i = 0; i < 500; ++i) trace->WriteData(static_cast<std::uint8_t>(i & 15));
    }   // the destructor writes out what is pending
    const Vcd vcd = ParseVcd(telvaro_test::ReadFile(path));
    ASSERT_TRUE(vcd.error.empty()) << vcd.error;
    ASSERT_EQ(vcd.blocks.size(), 501u);
    for (std::size_t i = 1; i < vcd.blocks.size(); ++i) ASSERT_GT(vcd.blocks[i].time, vcd.blocks[i - 1].time);
    EXPECT_EQ(vcd.blocks.back().changes.at("write_count"), Binary(500));
}

TEST_F(TraceTest, FileThatCannotBeCreatedIsAnError)
{
    QString error;
    const QString bad = dir.Path("no-such-folder/trace.vcd");
    EXPECT_EQ(TracePort::Create(std::make_unique<SimPort>(), bad, &error), nullptr);
    EXPECT_TRUE(error.contains(bad)) << error.toStdString();
}

TEST_F(TraceTest, FactoryWrapsThePortInATrace)
{
    PortChoice choice = OpenPort("sim", path);
    ASSERT_NE(choice.port, nullptr);
    EXPECT_TRUE(choice.problems.isEmpty());
    EXPECT_EQ(choice.port->Describe(), "sim");
    ASSERT_NE(dynamic_cast<TracePort*>(choice.port.get()), nullptr);
    choice.port->WriteData(9);
    choice.port->Flush();
    EXPECT_TRUE(telvaro_test::ReadFile(path).contains("b1001 %")) << telvaro_test::ReadFile(path).constData();
}

TEST_F(TraceTest, TraceThatCannotBeCreatedLeavesThePortUntraced)
{
    auto fake = std::make_shared<FakePpdev>();
    PortFactoryHooks hooks;
    hooks.ppdevSystem = [fake] { return std::make_unique<FakePpdevSystem>(fake); };
    // A substitute simulator, as GUI tests plug in, describes itself otherwise.
    hooks.simPort = [this] { return std::make_unique<RecordingPort>(log); };
    const QString bad = dir.Root();   // a folder
    const struct { const char* device; const char* describe; } cases[] = {
        {"sim", "recording"},
        {"ppdev:/dev/parport0", "ppdev:/dev/parport0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        PortChoice choice = OpenPort(c.device, bad, hooks);
        ASSERT_NE(choice.port, nullptr);
        EXPECT_EQ(choice.port->Describe(), c.describe);
        EXPECT_EQ(dynamic_cast<TracePort*>(choice.port.get()), nullptr);
        ASSERT_EQ(choice.problems.size(), 1);
        EXPECT_TRUE(choice.problems[0].contains(bad)) << choice.problems[0].toStdString();

        PortChoice strict = OpenPortStrict(c.device, bad, hooks);
        EXPECT_EQ(strict.port, nullptr);
        EXPECT_EQ(strict.problems.size(), 1);
    }
}

} // namespace
