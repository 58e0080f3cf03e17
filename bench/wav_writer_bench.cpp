// Cost of one block written by WavFileWriter (data plus header rewrite), the
// work the recorder does on the GUI thread for each arrival of audio.
#include "stationlog/wav_file_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main()
{
    QTemporaryDir dir;
    constexpr int kRate = 48000;
    constexpr int kBlocks = 2000;
    std::printf("%-10s %-8s %12s %12s %12s\n", "block ms", "blocks", "mean us", "p99 us", "max us");
    for (const int blockMs : {10, 50, 200}) {
        const int frames = kRate * blockMs / 1000;
        std::vector<qint16> samples(std::size_t(frames), 1000);
        stationlog::WavFileWriter writer;
        if (!writer.Create(dir.filePath(QStringLiteral("bench.wav")), kRate, 1)) {
            std::fprintf(stderr, "%s\n", qPrintable(writer.Error()));
            return 1;
        }
        std::vector<qint64> ns;
        ns.reserve(kBlocks);
        QElapsedTimer timer;
        for (int i = 0; i < kBlocks; ++i) {
            timer.start();
            writer.Write(samples.data(), frames);
            ns.push_back(timer.nsecsElapsed());
        }
        writer.Close();
        QFile::remove(writer.Path());
        std::sort(ns.begin(), ns.end());
        qint64 total = 0;
        for (qint64 n : ns) total += n;
        std::printf("%-10d %-8d %12.1f %12.1f %12.1f\n", blockMs, kBlocks, total / 1000.0 / kBlocks,
                    ns[std::size_t(kBlocks * 99 / 100)] / 1000.0, ns.back() / 1000.0);
    }
    return 0;
}
