// Range-scan throughput: how many ticks a second a 1 ms scan interval gives,
// and how long a full sweep of the default band at 5 kHz takes (positions 0
// to 34600, 34601 loads, nothing busy) against 34601 intervals.
//
//   scan_throughput [--pair | --quick]   (offscreen unless QT_QPA_PLATFORM says otherwise)
//
// The timed sweeps run with Qt's plain QTimer under the scan timer and with
// the absolute schedule the program uses. --pair: only the two sweeps with
// the window hidden; --quick: only the one on the schedule.

#include "bench_support.h"
#include "mainwin/form1.h"
#include "mainwin/scheduled_timer.h"
#include "mainwin/toolkit.h"
#include "rig/inpout.h"
#include "store/settings_store.h"
#include "vreceiver/sim_port.h"
#include "store/store_names.h"
#include "scan/scanner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kLoads = 34601;             // positions 0..34600 of 47000..220000 at 5 kHz
constexpr double kIdealSeconds = kLoads * 0.001;

// The main window as the program builds it, on the simulated port.
struct Rig {
    QTemporaryDir dir;
    radio::SettingsStore store{dir.filePath("Telvaro/Telvaro.ini")};
    radio::Inpout io{std::make_unique<radio::SimPort>()};
    mainwin::QtToolkit toolkit;
    mainwin::ActivationTracker activation;
    std::unique_ptr<mainwin::Form1> form;
    scan::Scanner* scanner = nullptr;

    explicit Rig(bool shown, bool plainTimers = false)
    {
        bench::WriteScanStore(store);
        form = std::make_unique<mainwin::Form1>(store, io, toolkit, activation);
        for (auto* timer : form->findChildren<mainwin::ScheduledTimer*>()) timer->SetAbsoluteSchedule(!plainTimers);
        scanner = scan::AttachScanner(*form);
        form->Form_Load();
        if (shown) form->show();
        activation.NoteActive(form.get());
        QApplication::processEvents();
    }
};

struct Row {
    const char* what;
    long long ticks;
    double seconds;
};

void Print(const Row& r)
{
    std::printf("%-44s %8lld %10.3f %10.1f %9.3f %8.2f\n", r.what, r.ticks, r.seconds, r.ticks / r.seconds,
                r.seconds * kLoads / r.ticks, r.seconds * kLoads / r.ticks / kIdealSeconds);
}

// Ticks called back to back: the cost of a tick itself (a load of 74..98
// port writes and 64 zero sleeps, plus the labels).
Row DirectTicks()
{
    Rig rig(false);
    rig.form->Command2->click();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kLoads; ++i) rig.scanner->Timer1_Timer();
    const double s = clock.nsecsElapsed() / 1e9;
    if (rig.form->Label1->text() != "220000") std::fprintf(stderr, "direct sweep ended at %s\n", qPrintable(rig.form->Label1->text()));
    return {"tick handler called back to back", kLoads, s};
}

// The scan on Timer1 at 1 ms, from position 0 until the tick that loads the
// upper edge.
Row TimedSweep(bool shown, bool plainTimers)
{
    Rig rig(shown, plainTimers);
    auto& f = *rig.form;
    long long ticks = 0;
    QEventLoop loop;
    QObject::connect(f.Timer1, &QTimer::timeout, &loop, [&] {
        ++ticks;   // runs after the scanner's own tick
        if (f.Label1->text() == QLatin1String("220000")) loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    f.Command2->click();
    loop.exec();
    const double s = clock.nsecsElapsed() / 1e9;
    f.Command2->click();
    static const char* const names[2][2] = {
        {"Timer1 at 1 ms, schedule, window hidden", "Timer1 at 1 ms, schedule, window shown"},
        {"Timer1 at 1 ms, QTimer, window hidden", "Timer1 at 1 ms, QTimer, window shown"}};
    return {names[plainTimers][shown], ticks, s};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);

    std::printf("Range scan, default band at 5 kHz: %d loads; ideal at 1 ms = %.3f s (platform %s)\n\n", kLoads,
                kIdealSeconds, qPrintable(QApplication::platformName()));
    std::printf("%-44s %8s %10s %10s %9s %8s\n", "run", "ticks", "seconds", "ticks/s", "sweep s", "x ideal");
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const bool pair = argc > 1 && std::strcmp(argv[1], "--pair") == 0;
    if (!quick && !pair) Print(DirectTicks());
    if (!quick) Print(TimedSweep(false, true));
    Print(TimedSweep(false, false));
    if (!quick && !pair) Print(TimedSweep(true, false));
    return 0;
}
