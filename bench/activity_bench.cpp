// Band activity: the cost of the picture and of the window during a scan.
//
//   activity_bench [seconds]     (offscreen unless QT_QPA_PLATFORM says otherwise)
//
// 1. A day of records as a 1 ms range scan over the built-in stations
//    leaves them (one carrier about every two seconds): reading the file,
//    building the table, drawing the day at the window's size.
// 2. CPU share of the program during a 1 ms range scan on the virtual
//    receiver, without and with the activity window open.

#include "activity/activity_picture.h"
#include "activity/activity_window.h"
#include "activity/attach.h"
#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "radio/activity_log.h"
#include "radio/inpout.h"
#include "radio/settings_store.h"
#include "radio/store_names.h"
#include "radio/virtual_receiver.h"
#include "scan/scanner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// About one carrier every two seconds over the 20 built-in stations, each
// lasting one to eight seconds.
std::deque<radio::CarrierRecord> ADay(qint64 end)
{
    const std::int32_t stations[] = {101200, 101700, 102400, 103100, 103800, 118100, 118450, 118900, 119150, 121500,
                                     144300, 144450, 144800, 145500, 145600, 156300, 156800, 161975, 162400, 162550};
    std::mt19937 random(7);
    std::deque<radio::CarrierRecord> records;
    for (qint64 t = end - kDayMs; t < end;) {
        const auto f = stations[random() % 20];
        const qint64 length = 1000 + random() % 7000;
        records.push_back({f, t, t + length});
        t += length + 200 + random() % 1000;
    }
    return records;
}

void WriteStore(radio::SettingsStore& store)
{
    using namespace radio;
    for (int k = 1; k <= 10; ++k) {
        store.WriteSetting(kChannelsRx, ChannelKey(k), QString());
        store.WriteSetting(kChannelsTx, ChannelKey(k), QString());
        store.WriteSetting(kChannelsComment, ChannelKey(k), QString());
    }
    store.WriteSetting(kFlags, kNew, "1");
    store.WriteSetting(kFlags, kBack, "47000");
    store.WriteSetting(kFlags, kLock, "1");
    store.WriteSetting(kFlags, kLog, "0");
    store.WriteSetting(kFlags, kWavLog, "0");
    store.WriteSetting(kSettings, kBottomBoundary, "47000");
    store.WriteSetting(kSettings, kTopBoundary, "220000");
    store.WriteSetting(kSettings, kIntermediateFreq, "37490");
    store.WriteSetting(kSettings, kScanSpeed, "1");
    store.WriteSetting(kSettings, kScanSpeedFromTo, "1");
    store.WriteSetting(kSettings, kChannelScanSpeed, "1");
    store.WriteSetting(kSettings, kDelay1, "0");
    store.WriteSetting(kSettings, kDelay2, "0");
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

struct Rig {
    QTemporaryDir dir;
    radio::SettingsStore store{dir.filePath("Telvaro/Telvaro.ini")};
    radio::Inpout io{std::make_unique<radio::VirtualReceiver>()};
    mainwin::QtToolkit toolkit;
    mainwin::ActivationTracker activation;
    std::unique_ptr<mainwin::Form1> form;
    scan::Scanner* scanner = nullptr;
    activity::ActivityHost* host = nullptr;

    Rig()
    {
        WriteStore(store);
        form = std::make_unique<mainwin::Form1>(store, io, toolkit, activation);
        scanner = scan::AttachScanner(*form);
        host = activity::AttachActivity(*form, dir.filePath("activity.csv"));
        form->Form_Load();
        form->show();
        activation.NoteActive(form.get());
        QApplication::processEvents();
    }
};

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
    std::printf("\nCPU share of one core (platform %s):\n", qPrintable(QApplication::platformName()));
    std::printf("  %-44s %10s %10s %8s\n", "run", "wall", "cpu", "carriers");
    ScanShare(seconds, false);
    ScanShare(seconds, true);
    return 0;
}
