// Band activity: the cost of the picture and of the window during a scan.
//
//   activity_bench [seconds]     (offscreen unless QT_QPA_PLATFORM says otherwise)
//
// 1. A day of records as a 1 ms range scan over the built-in stations
//    leaves them (one carrier about every two seconds): reading the file,
//    building the table, drawing the day at the window's size.
// 2. CPU share of the program during a 1 ms range scan on the virtual
//    receiver (its stations that come and go), without and with the
//    activity window open.

#include "bench_support.h"
#include "activity/activity_picture.h"
#include "activity/activity_window.h"
#include "activity/attach.h"
#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "formats/activity_log.h"
#include "rig/inpout.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "vreceiver/virtual_receiver.h"
#include "scan/scanner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

using bench::CpuSeconds;

constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// Carriers on the 20 built-in stations, one after another, each lasting
// 0.1 s to `lengths` ms with up to `gaps` ms between them.
std::deque<radio::CarrierRecord> ADay(qint64 end, int lengths = 7000, int gaps = 1000)
{
    const std::int32_t stations[] = {101200, 101700, 102400, 103100, 103800, 118100, 118450, 118900, 119150, 121500,
                                     144300, 144450, 144800, 145500, 145600, 156300, 156800, 161975, 162400, 162550};
    std::mt19937 random(7);
    std::deque<radio::CarrierRecord> records;
    for (qint64 t = end - kDayMs; t < end;) {
        const auto f = stations[random() % 20];
        const qint64 length = 100 + random() % lengths;
        records.push_back({f, t, t + length});
        t += length + 200 + random() % gaps;
    }
    return records;
}

template <typename F>
double BestOf(int runs, F f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void DayOfRecords(const QString& folder)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto day = ADay(now);
    radio::ActivityData data;
    data.records = day;
    const QString path = folder + "/day.csv";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(radio::FormatActivity(data));
    file.close();

    radio::ActivityLog log(path, 1000000);
    const double load = BestOf(3, [&] { log.Load(); });
    std::vector<radio::FrequencyTotals> table;
    const double tableMs = BestOf(5, [&] { table = log.Table(); });
    activity::PictureView view{47000, 220000, now, kDayMs};
    QImage image;
    const double draw = BestOf(5, [&] { image = activity::RenderActivity(log.Records(), std::nullopt, view, {740, 300}); });
    view.spanMs = 3600000;
    const double drawHour = BestOf(5, [&] { image = activity::RenderActivity(log.Records(), std::nullopt, view, {740, 300}); });

    std::printf("A day of records: %zu carriers, file %.1f MB\n", log.Records().size(), QFileInfo(path).size() / 1e6);
    std::printf("  %-44s %9.1f ms\n", "read the file (ActivityLog::Load)", load);
    std::printf("  %-44s %9.2f ms\n", "table of busiest frequencies", tableMs);
    std::printf("  %-44s %9.2f ms\n", "draw the day, 740 x 300 px", draw);
    std::printf("  %-44s %9.2f ms\n", "draw the last hour of it, 740 x 300 px", drawHour);
}

// The built-in stations that come and go (one always on would hold the scan for good).
radio::VirtualReceiverConfig StationsThatComeAndGo()
{
    radio::VirtualReceiverConfig config;
    config.stations = QStringLiteral("101200 2/3; 118100 3/7; 118900 4/6; 121500 2/6; 144300 3/9; 144800 1/4; "
                                     "145500 4/4; 145600 6/6; 156300 3/5; 156800 2/6; 161975 1/3");
    return config;
}

struct Rig {
    QTemporaryDir dir;
    radio::SettingsStore store{dir.filePath("Telvaro/Telvaro.ini")};
    radio::Inpout io{std::make_unique<radio::VirtualReceiver>(StationsThatComeAndGo())};
    mainwin::QtToolkit toolkit;
    mainwin::ActivationTracker activation;
    std::unique_ptr<mainwin::Form1> form;
    scan::Scanner* scanner = nullptr;
    activity::ActivityHost* host = nullptr;

    explicit Rig(const QString& activityFile = {})
    {
        bench::WriteScanStore(store);
        form = std::make_unique<mainwin::Form1>(store, io, toolkit, activation);
        scanner = scan::AttachScanner(*form);
        host = activity::AttachActivity(*form, activityFile.isEmpty() ? dir.filePath("activity.csv") : activityFile);
        form->Form_Load();
        form->show();
        activation.NoteActive(form.get());
        QApplication::processEvents();
    }
};

// The whole window painted (picture, ruler, table) with a day of records
// in its file, as the user sees it on opening.
void WindowWithADay(int lengths, int gaps, const char* what)
{
    QTemporaryDir dir;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    radio::ActivityData data;
    data.records = ADay(now, lengths, gaps);
    QFile file(dir.filePath("activity.csv"));
    file.open(QIODevice::WriteOnly);
    file.write(radio::FormatActivity(data));
    file.close();

    Rig rig(dir.filePath("activity.csv"));   // reads the file, folds it when over the bound
    const double load = BestOf(3, [&] { rig.host->Log().Load(); });
    QElapsedTimer opening;
    opening.start();
    rig.host->ShowWindow();
    auto* window = rig.host->Window();
    window->Span->setCurrentIndex(3);   // 24 hours
    window->grab();
    const double open = opening.nsecsElapsed() / 1e6;
    const double paint = BestOf(5, [&] { window->Refresh(); window->grab(); });
    std::printf("  %-44s %9zu %9.1f %9.1f %9.1f\n", what, rig.host->Log().Records().size(), load, open, paint);
}

void ScanShare(double seconds, bool window)
{
    Rig rig;
    if (window) rig.host->ShowWindow();
    rig.form->Command2->click();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    const double cpu = CpuSeconds() - cpu0;
    const double s = wall.nsecsElapsed() / 1e9;
    rig.form->Command2->click();
    std::printf("  %-44s %8.1f s %8.1f %% %8zu\n", window ? "1 ms range scan, activity window open" : "1 ms range scan, window closed",
                s, 100 * cpu / s, rig.host->Log().Records().size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;

    QTemporaryDir dir;
    DayOfRecords(dir.path());
    std::printf("\nThe window on a day of records (ms):\n  %-44s %9s %9s %9s %9s\n", "records", "carriers",
                "read", "open", "repaint");
    WindowWithADay(7000, 1000, "a carrier about every 5 s");
    WindowWithADay(400, 100, "one every 0.6 s, folded to the bound at start");
    std::printf("\nCPU share of one core (platform %s):\n", qPrintable(QApplication::platformName()));
    std::printf("  %-44s %10s %10s %8s\n", "run", "wall", "cpu", "carriers");
    ScanShare(seconds, false);
    ScanShare(seconds, true);
    return 0;
}
