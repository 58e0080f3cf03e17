/*
 * Gives the recorder tests independent ways to inspect a sound file. libsndfile decodes it into a
 * WavContents, and soxi, when installed, cross-checks the rate, channels and length against those
 * numbers. RunEventLoop lets real Qt timers fire for a fixed time. FileSizeLimit lowers the
 * process's file size limit for its lifetime and puts back both the limit and the SIGXFSZ handler
 * when destroyed.
 */
#include "wav_check.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <csignal>

std::optional<WavContents> ReadWav(const QString& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) return std::nullopt;
    WavContents contents;
    contents.sampleRate = info.samplerate;
    contents.channels = info.channels;
    contents.format = info.format;
    contents.frames = info.frames;
    // Samples are interleaved, so the buffer holds frames times channels values: 1000 stereo
    // frames take 2000 shorts.
    contents.samples.resize(std::size_t(info.frames * info.channels));
    const sf_count_t read = sf_readf_short(file, contents.samples.data(), info.frames);
    sf_close(file);
    // A short read means the header claims more frames than the data holds; that counts as an
    // unreadable file rather than a partial result.
    if (read != info.frames) return std::nullopt;
    return contents;
}

void ExpectSoxiAgrees(const QString& path, const WavContents& expected)
{
    const QString soxi = QStandardPaths::findExecutable(QStringLiteral("soxi"));
    // Without soxi the cross-check is skipped silently, not failed.
    if (soxi.isEmpty()) return;
    auto ask = [&](const char* option) {
        QProcess process;
        process.start(soxi, {QString::fromLatin1(option), path});
        // Waits at most 10 seconds; a hung soxi then shows up as a nonzero exit code or an empty
        // answer.
        process.waitForFinished(10000);
        EXPECT_EQ(process.exitCode(), 0) << "soxi " << option << " " << path.toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(ask("-t"), QStringLiteral("wav"));
    EXPECT_EQ(ask("-r").toInt(), expected.sampleRate);
    EXPECT_EQ(ask("-c").toInt(), expected.channels);
    // soxi -s counts samples per channel, so it is compared with frames, not with the interleaved
    // sample total.
    EXPECT_EQ(ask("-s").toLongLong(), expected.frames);
}

void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // The old limit is kept for the destructor.
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);   // a failing write, not a dead process
    rlimit limit = saved_;
    // Only the soft limit is lowered, so the destructor can raise it back without privileges.
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit is restored before the handler, so no later write can raise SIGXFSZ while it is
    // still ignored.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}
