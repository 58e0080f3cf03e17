// The remote-control server under the load of ten clients, each polling
// "f m t \get_dcd" 20 times a second: reply latency (median, 99th
// percentile), the polls answered per second, and the carrier monitor's
// poll rate and the program's CPU share meanwhile, beside the same figures
// with the server idle. The real main window (offscreen) on the virtual
// receiver; the clients run in a child process, so the CPU share is the
// program's alone.
//
//   ./build/bench/rigctl_poll [seconds per row]      (30 by default)

#include "bench_support.h"
#include "window_support.h"
#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "rig/inpout.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "vreceiver/virtual_receiver.h"
#include "rigctl/window/window_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bench::CountingReceiver;
using bench::CpuSeconds;
using bench::SilentToolkit;
using bench::Wait;

constexpr int kClients = 10;
constexpr int kPollHz = 20;

// One client: polls at 20 Hz on an absolute schedule, records each reply's
// latency in microseconds (-1 for a poll that failed).
void Client(int port, double seconds, std::vector<long>& latencies)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        latencies.push_back(-1);
        return;
    }
    const int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const char poll[] = "f m t \\get_dcd\n";
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    const auto period = std::chrono::microseconds(1000000 / kPollHz);
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_until(next);
        next += period;
        const auto sent = Clock::now();
        if (write(s, poll, sizeof poll - 1) != static_cast<ssize_t>(sizeof poll - 1)) break;
        // Five lines: frequency, mode, passband, PTT, DCD.
        int lines = 0;
        char buf[512];
        while (lines < 5) {
            const ssize_t n = read(s, buf, sizeof buf);
            if (n <= 0) {
                lines = -1;
                break;
            }
            lines += static_cast<int>(std::count(buf, buf + n, '\n'));
        }
        if (lines < 0) {
            latencies.push_back(-1);
            break;
        }
        latencies.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count());
    }
    const char quit[] = "q\n";
    (void)!write(s, quit, sizeof quit - 1);
    close(s);
}

// Runs the clients in a child process; returns every latency.
pid_t StartClients(int port, double seconds, int out)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::vector<std::vector<long>> each(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] { Client(port, seconds, each[static_cast<std::size_t>(i)]); });
    for (auto& t : threads) t.join();
    for (const auto& v : each)
        if (!v.empty()) (void)!write(out, v.data(), v.size() * sizeof(long));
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
    config.stations = QStringLiteral("145500 on");
    auto receiver = std::make_unique<CountingReceiver>(config);
    const long* reads = &receiver->reads;
    radio::Inpout io(std::move(receiver));
    SilentToolkit toolkit;
    mainwin::ActivationTracker activation;
    mainwin::Form1 form(store, io, toolkit, activation);
    form.Form_Load();
    form.show();
    auto* host = new remote::RemoteControlHost(form.Remote(), form);
    if (!host->Configure(true, QStringLiteral("127.0.0.1:0")).isEmpty()) {
        std::fprintf(stderr, "cannot listen on the loopback address\n");
        return 1;
    }
    const int port = host->Server().Address().section(QLatin1Char(':'), -1).toInt();
    Wait(500);

    std::printf("%-28s %8s %12s %8s %10s %10s %10s\n", "server", "wall s", "carrier/s", "CPU %", "polls/s",
                "median ms", "p99 ms");
    for (const bool loaded : {false, true}) {
        int pipeFds[2] = {-1, -1};
        pid_t child = -1;
        std::vector<long> latencies;
        if (loaded) {
            if (pipe(pipeFds) != 0) return 1;
            child = StartClients(port, seconds, pipeFds[1]);
            close(pipeFds[1]);
        }
        const long reads0 = *reads;
        const double cpu0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        if (loaded) {
            // Serve until the clients are done; their results come through the pipe.
            QByteArray results;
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
            latencies.resize(static_cast<std::size_t>(results.size()) / sizeof(long));
            std::memcpy(latencies.data(), results.constData(), latencies.size() * sizeof(long));
        } else {
            Wait(static_cast<int>(seconds * 1000));
        }
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const double carrier = (*reads - reads0) / elapsed;
        const double cpu = (CpuSeconds() - cpu0) / elapsed * 100.0;
        if (!loaded) {
            std::printf("%-28s %8.1f %12.0f %8.1f %10s %10s %10s\n", "idle (listening)", elapsed, carrier, cpu, "-",
                        "-", "-");
            continue;
        }
        const auto failed = std::count(latencies.begin(), latencies.end(), -1L);
        latencies.erase(std::remove(latencies.begin(), latencies.end(), -1L), latencies.end());
        std::sort(latencies.begin(), latencies.end());
        auto at = [&](double q) {
            if (latencies.empty()) return 0.0;
            return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(q * latencies.size()))] / 1000.0;
        };
        std::printf("%-28s %8.1f %12.0f %8.1f %10.1f %10.3f %10.3f\n", "10 clients x 20 Hz", elapsed, carrier, cpu,
                    latencies.size() / elapsed, at(0.5), at(0.99));
        if (failed) std::printf("  %lld polls failed\n", static_cast<long long>(failed));
    }
    return 0;
}
