// How often the carrier monitor polls the port with its 1 ms timer, and what
// the idle program costs in CPU: the real main window (offscreen) for a few
// seconds per row, and a table.
//
//   ./build/bench/idle_poll [seconds each way] [rows whose name holds this]
//
// Each row is one window whose timers take turns, a quarter second at a time,
// between the absolute schedule the program uses and Qt's plain QTimer; each
// way gets the seconds asked, and a line of its own.
//
// Rows: the logs off on a plain simulated port; both logs on with the
// virtual receiver tuned where nothing is heard (the station log ticking,
// nothing to record); both logs on with a station that is on 2 s and off
// 2 s (a line and a WAV recording every 4 s), recorded from the receiver and
// from the sound input. The last column is the longest tick of the station
// log's timer (a whole event: line, file, input started or stopped).
//
//   scripts/pulse-null-source.sh run ./build/bench/idle_poll   # with a sound input

#include "bench_support.h"
#include "window_support.h"
#include "channels/recall.h"
#include "mainwin/form1.h"
#include "mainwin/scheduled_timer.h"
#include "mainwin/toolkit.h"
#include "rig/inpout.h"
#include "store/settings_store.h"
#include "vreceiver/sim_port.h"
#include "store/store_names.h"
#include "vreceiver/virtual_receiver.h"
#include "stationlog/attach.h"
#include "stationlog/recorder_factory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using bench::CountingReceiver;
using bench::CpuSeconds;
using bench::ManyStations;
using bench::SilentToolkit;
using bench::Wait;

class CountingPort : public radio::SimPort {
public:
    std::uint8_t ReadStatus() override
    {
        ++reads;
        return radio::SimPort::ReadStatus();
    }
    long reads = 0;
};

struct Row {
    const char* name;
    bool logs;             // Log=1, WavLog=1 and the station log attached
    const char* stations;  // null: the plain simulated port
    bool soundInput = false;   // record from the default sound input, not the receiver
    int manyStations = 0;  // instead of `stations`: this many, spread over the band
};

void Measure(const Row& row, double seconds)
{
    QTemporaryDir dir;
    radio::SettingsStore store(dir.filePath("Telvaro.ini"));
    store.WriteSetting(radio::kFlags, radio::kNew, "1");
    store.WriteSetting(radio::kFlags, radio::kBack, "145500");
    store.WriteSetting(radio::kFlags, radio::kLog, row.logs ? "1" : "0");
    store.WriteSetting(radio::kFlags, radio::kWavLog, row.logs ? "1" : "0");
    store.WriteSetting(radio::kSettings, radio::kBottomBoundary, "47000");
    store.WriteSetting(radio::kSettings, radio::kTopBoundary, "220000");
    store.WriteSetting(radio::kSettings, radio::kIntermediateFreq, "37490");
    if (row.soundInput)
        store.WriteSetting(stationlog::kAudio, stationlog::kAudioInput, QMediaDevices::defaultAudioInput().description());

    std::unique_ptr<radio::ParallelPort> port;
    const long* reads = nullptr;
    if (row.stations || row.manyStations) {
        radio::VirtualReceiverConfig config;
        if (row.manyStations) config.stations = ManyStations(row.manyStations);
        else if (std::strcmp(row.stations, "built-in") != 0) config.stations = QString::fromLatin1(row.stations);
        auto receiver = std::make_unique<CountingReceiver>(config);
        reads = &receiver->reads;
        port = std::move(receiver);
    } else {
        auto counting = std::make_unique<CountingPort>();
        reads = &counting->reads;
        port = std::move(counting);
    }
    radio::Inpout io(std::move(port));
    SilentToolkit toolkit;
    mainwin::ActivationTracker activation;
    mainwin::Form1 form(store, io, toolkit, activation);
    channels::AttachChannelRecall(form);
    // The longest tick of the station log: timed by one slot connected
    // before it and one after (Qt calls them in that order).
    QElapsedTimer tick;
    qint64 longestTickNs = 0;
    if (row.logs) {
        QObject::connect(form.Timer7, &QTimer::timeout, [&] { tick.start(); });
        stationlog::StationLogOptions options;
        options.directory = dir.path();
        stationlog::AttachStationLog(form, options);
        QObject::connect(form.Timer7, &QTimer::timeout,
                         [&] { longestTickNs = std::max(longestTickNs, tick.nsecsElapsed()); });
    }
    form.Form_Load();
    form.show();
    Wait(500);   // let start-up settle

    // The two ways take turns in slices of a quarter second (in the order
    // schedule, QTimer, QTimer, schedule, ...), so a change in what else the
    // machine does falls on both alike.
    constexpr int kSliceMs = 250;
    const int slices = std::max(1, static_cast<int>(seconds * 1000 / kSliceMs));
    struct Sum {
        double wall = 0, cpu = 0;
        long polls = 0;
    } sums[2];
    const auto timers = form.findChildren<mainwin::ScheduledTimer*>();
    for (int i = 0; i < 2 * slices; ++i) {
        const bool plain = (i % 4 == 1 || i % 4 == 2);
        for (auto* timer : timers) timer->SetAbsoluteSchedule(!plain);
        Wait(20);   // the timers restarted: a few ticks before counting
        const long reads0 = *reads;
        const double cpu0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        Wait(kSliceMs);
        Sum& sum = sums[plain ? 1 : 0];
        sum.wall += wall.nsecsElapsed() / 1e9;
        sum.cpu += CpuSeconds() - cpu0;
        sum.polls += *reads - reads0;
    }
    const auto recordings = QDir(dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files).size();
    for (bool plain : {false, true}) {
        const Sum& sum = sums[plain ? 1 : 0];
        std::printf("%-46s %-8s %8.1f %10.0f %8.2f %6lld %10.2f\n", row.name, plain ? "QTimer" : "schedule", sum.wall,
                    sum.polls / sum.wall, sum.cpu / sum.wall * 100.0, static_cast<long long>(recordings),
                    longestTickNs / 1e6);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    const Row rows[] = {
        {"logs off, simulated port", false, nullptr},
        {"logs off, virtual receiver, built-in stations", false, "built-in"},
        {"logs off, virtual receiver, 100000 stations", false, nullptr, false, 100000},
        {"Log=1 WavLog=1, virtual receiver, no station", true, "101700 on"},
        {"Log=1 WavLog=1, virtual receiver, 2 s on/off", true, "145500 2/2"},
        {"Log=1 WavLog=1, sound input, 2 s on/off", true, "145500 2/2", true},
    };
    std::printf("%-46s %-8s %8s %10s %8s %6s %10s\n", "program", "timers", "wall s", "polls/s", "CPU %", "WAVs",
                "Timer7 ms");
    for (const Row& row : rows) {
        if (!only.isEmpty() && !QString::fromLatin1(row.name).contains(only)) continue;
        if (row.soundInput && QMediaDevices::audioInputs().isEmpty()) {
            std::printf("%-44s (no sound input: run under scripts/pulse-null-source.sh run)\n", row.name);
            continue;
        }
        Measure(row, seconds);
    }
    return 0;
}
