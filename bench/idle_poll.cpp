// How often the carrier monitor polls the port with its 1 ms timer, and what
// the idle program costs in CPU. Runs the real main window (offscreen) on a
// simulated port for a few seconds and prints a table.
//
//   ./build/bench/idle_poll [seconds]

#include "channels/recall.h"
#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "radio/inpout.h"
#include "radio/settings_store.h"
#include "radio/sim_port.h"
#include "radio/store_names.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

class CountingPort : public radio::SimPort {
public:
    std::uint8_t ReadStatus() override
    {
        ++reads;
        return radio::SimPort::ReadStatus();
    }
    long reads = 0;
};

class SilentToolkit : public mainwin::Toolkit {
public:
    bool ShowMessage(QWidget*, const QString&, const QString&, mainwin::MessageIcon, mainwin::MessageButtons) override
    {
        return true;
    }
    void EndProgram() override {}
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    QTemporaryDir dir;
    radio::SettingsStore store(dir.filePath("Telvaro.ini"));
    store.WriteSetting(radio::kFlags, radio::kNew, "1");
    store.WriteSetting(radio::kFlags, radio::kBack, "145500");
    store.WriteSetting(radio::kSettings, radio::kBottomBoundary, "47000");
    store.WriteSetting(radio::kSettings, radio::kTopBoundary, "220000");
    store.WriteSetting(radio::kSettings, radio::kIntermediateFreq, "37490");

    auto port = std::make_unique<CountingPort>();
    CountingPort* counter = port.get();
    radio::Inpout io(std::move(port));
    SilentToolkit toolkit;
    mainwin::ActivationTracker activation;
    mainwin::Form1 form(store, io, toolkit, activation);
    channels::AttachChannelRecall(form);
    form.Form_Load();
    form.show();

    // Let start-up settle, then measure.
    QTimer::singleShot(500, [&] {
        const long reads0 = counter->reads;
        const double cpu0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(static_cast<int>(seconds * 1000), [&, reads0, cpu0, wall] {
            const double elapsed = wall.nsecsElapsed() / 1e9;
            const double polls = (counter->reads - reads0) / elapsed;
            const double cpu = (CpuSeconds() - cpu0) / elapsed * 100.0;
            std::printf("%-34s %12s\n", "measure", "value");
            std::printf("%-34s %12.1f\n", "wall time (s)", elapsed);
            std::printf("%-34s %12.0f\n", "status polls per second", polls);
            std::printf("%-34s %12.1f\n", "CPU of one core, idle program (%)", cpu);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    return app.exec();
}
