// The web panel's server with ten pages listening over WebSockets while a
// station comes and goes (one second on, one off): how long the carrier's
// change takes to reach each page (median, 99th percentile), the program's
// CPU share and its carrier polls per second, beside the same with the
// server idle. The real main window (offscreen) on the virtual receiver;
// the pages are raw WebSocket clients in a child process, so the CPU share
// is the program's alone. Both sides stamp on CLOCK_MONOTONIC.
//
//   ./build/bench/web_push [seconds per row]      (30 by default)

#include "bench_support.h"
#include "window_support.h"
#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "rig/inpout.h"
#include "rig/transceiver.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "vreceiver/virtual_receiver.h"
#include "web/web_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::CountingReceiver;
using bench::CpuSeconds;
using bench::SilentToolkit;
using bench::Wait;

constexpr int kPages = 10;

long long NowUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

// One page: the upgrade by hand, then every text frame; the time each
// change of "busy" arrived (microseconds, CLOCK_MONOTONIC).
void Page(int port, double seconds, std::vector<long long>& arrivals)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string upgrade = "GET /ws HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    (void)!write(s, upgrade.data(), upgrade.size());
    std::string in;
    bool upgraded = false;
    int busy = -1;
    const long long end = NowUs() + static_cast<long long>(seconds * 1e6);
    char buf[65536];
    while (NowUs() < end) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(s, buf, sizeof buf);
        if (n <= 0) break;
        const long long at = NowUs();
        in.append(buf, static_cast<std::size_t>(n));
        if (!upgraded) {
            const auto head = in.find("\r\n\r\n");
            if (head == std::string::npos) continue;
            if (in.compare(0, 12, "HTTP/1.1 101") != 0) break;
            in.erase(0, head + 4);
            upgraded = true;
        }
        // Unmasked server frames: 0x81, a length of 7, 7+16 or 7+64 bits, the text.
        for (;;) {
            if (in.size() < 2) break;
            std::size_t len = static_cast<unsigned char>(in[1]) & 0x7f, off = 2;
            if (len == 126) {
                if (in.size() < 4) break;
                len = (static_cast<unsigned char>(in[2]) << 8) | static_cast<unsigned char>(in[3]);
                off = 4;
            } else if (len == 127) {
                break;   // never this long here
            }
            if (in.size() < off + len) break;
            const std::string text = in.substr(off, len);
            in.erase(0, off + len);
            const int now = text.find("\"busy\":true") != std::string::npos ? 1 : 0;
            if (busy >= 0 && now != busy) arrivals.push_back(at);
            busy = now;
        }
    }
    close(s);
}

pid_t StartPages(int port, double seconds, int out)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::vector<std::vector<long long>> each(kPages);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPages; ++i)
        threads.emplace_back([&, i] { Page(port, seconds, each[static_cast<std::size_t>(i)]); });
    for (auto& t : threads) t.join();
    // Per page: its count, then its arrivals.
    for (const auto& v : each) {
        const long long count = static_cast<long long>(v.size());
        (void)!write(out, &count, sizeof count);
        if (!v.empty()) (void)!write(out, v.data(), v.size() * sizeof(long long));
    }
    close(out);
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;

    QTemporaryDir dir;
    radio::SettingsStore store(dir.filePath("Telvaro.ini"));
    store.WriteSetting(radio::kFlags, radio::kNew, "1");
    store.WriteSetting(radio::kFlags, radio::kBack, "145500");
    store.WriteSetting(radio::kSettings, radio::kBottomBoundary, "47000");
    store.WriteSetting(radio::kSettings, radio::kTopBoundary, "220000");
    store.WriteSetting(radio::kSettings, radio::kIntermediateFreq, "37490");
    radio::VirtualReceiverConfig config;
    config.stations = QStringLiteral("145500 1/1");
    auto receiver = std::make_unique<CountingReceiver>(config);
    const long* reads = &receiver->reads;
    radio::Inpout io(std::move(receiver));
    SilentToolkit toolkit;
    mainwin::ActivationTracker activation;
    mainwin::Form1 form(store, io, toolkit, activation);
    form.Form_Load();
    form.show();

    // When each change of the carrier happened, as the model saw it.
    std::vector<long long> changes;
    QObject::connect(&form.Radio(), &radio::Transceiver::carrierChanged, [&changes](bool) {
        changes.push_back(NowUs());
    });

    web::WebServer server(form.Remote());
    int port = 0;
    for (int candidate = 18473; candidate < 18573 && port == 0; ++candidate) {
        web::WebOptions o;
        o.address = QStringLiteral("127.0.0.1:%1").arg(candidate);
        if (server.Listen(o).isEmpty()) port = candidate;
    }
    if (port == 0) {
        std::fprintf(stderr, "cannot listen on the loopback address\n");
        return 1;
    }
    Wait(500);

    std::printf("%-24s %8s %12s %8s %10s %10s %10s %10s\n", "server", "wall s", "carrier/s", "CPU %", "changes",
                "delivered", "median ms", "p99 ms");
    for (const bool loaded : {false, true}) {
        int pipeFds[2] = {-1, -1};
        pid_t child = -1;
        if (loaded) {
            if (pipe(pipeFds) != 0) return 1;
            child = StartPages(port, seconds, pipeFds[1]);
            close(pipeFds[1]);
        }
        changes.clear();
        const long reads0 = *reads;
        const double cpu0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QByteArray results;
        if (loaded) {
            bool done = false;
            while (!done) {
                Wait(50);
                for (;;) {
                    pollfd p{pipeFds[0], POLLIN, 0};
                    if (::poll(&p, 1, 0) <= 0) break;
                    char buf[65536];
                    const ssize_t n = read(pipeFds[0], buf, sizeof buf);
                    if (n <= 0) {
                        done = true;
                        break;
                    }
                    results.append(buf, n);
                }
            }
            waitpid(child, nullptr, 0);
            close(pipeFds[0]);
        } else {
            Wait(static_cast<int>(seconds * 1000));
        }
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const double carrier = (*reads - reads0) / elapsed;
        const double cpu = (CpuSeconds() - cpu0) / elapsed * 100.0;
        if (!loaded) {
            std::printf("%-24s %8.1f %12.0f %8.1f %10zu %10s %10s %10s\n", "idle (listening)", elapsed, carrier, cpu,
                        changes.size(), "-", "-", "-");
            continue;
        }
        // Each page's k-th arrival answers the k-th change after it connected:
        // match each arrival to the latest change before it.
        std::vector<long long> latencies;
        const char* at = results.constData();
        const char* endOfResults = at + results.size();
        while (at + static_cast<long>(sizeof(long long)) <= endOfResults) {
            long long count = 0;
            std::memcpy(&count, at, sizeof count);
            at += sizeof count;
            for (long long i = 0; i < count && at + static_cast<long>(sizeof(long long)) <= endOfResults; ++i) {
                long long arrival = 0;
                std::memcpy(&arrival, at, sizeof arrival);
                at += sizeof arrival;
                const auto it = std::upper_bound(changes.begin(), changes.end(), arrival);
                if (it != changes.begin()) latencies.push_back(arrival - *(it - 1));
            }
        }
        std::sort(latencies.begin(), latencies.end());
        auto q = [&](double f) {
            if (latencies.empty()) return 0.0;
            return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(f * latencies.size()))] / 1000.0;
        };
        std::printf("%-24s %8.1f %12.0f %8.1f %10zu %10zu %10.3f %10.3f\n", "10 pages listening", elapsed, carrier,
                    cpu, changes.size(), latencies.size(), q(0.5), q(0.99));
    }
    return 0;
}
