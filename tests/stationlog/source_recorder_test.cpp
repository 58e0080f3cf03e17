#include "stationlog/source_recorder.h"

#include "wav_check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using stationlog::RecorderMode;
using stationlog::SourceRecorder;

namespace {

// Sample n of the synthetic receiver's audio: a saw tooth of known levels.
qint16 Level(qint64 n)
{
    return qint16(n % 2000 * 30 - 30000);
}

class SawSource : public stationlog::PcmSource {
public:
    explicit SawSource(int rate = 8000) : rate_(rate) {}
    int SampleRate() const override { return rate_; }
    qint64 Read(qint16* out, qint64 frames) override
    {
        for (qint64 i = 0; i < frames; ++i) out[i] = Level(next_++);
        return frames;
    }

private:
    int rate_;
    qint64 next_ = 0;
};

std::vector<qint16> Levels(qint64 from, qint64 count)
{
    std::vector<qint16> result;
    for (qint64 n = from; n < from + count; ++n) result.push_back(Level(n));
    return result;
}

struct FakeClock {
    qint64 ms = 1000;
    std::function<qint64()> Function() { return [this] { return ms; }; }
};

} // namespace

TEST(SourceRecorder, RecordsAsManyFramesAsTheClockAsksFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("25_03_2005_14_07_31.wav"));
    SawSource source;
    FakeClock clock;
    SourceRecorder recorder(&source, clock.Function());

    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    recorder.SetFileName(path);
    recorder.Open();
    EXPECT_EQ(recorder.Mode(), RecorderMode::Open);
    recorder.Record();
    EXPECT_EQ(recorder.Mode(), RecorderMode::Recording);
    EXPECT_EQ(recorder.RecordingPath(), path);
    EXPECT_TRUE(recorder.LastError().isEmpty());

    clock.ms += 125;
    recorder.Pull();
    auto wav = ReadWav(path);
    ASSERT_TRUE(wav) << "the file is valid while recording";
    EXPECT_EQ(wav->frames, 1000);

    // A tick held up for three seconds (a long synthesizer load) catches up.
    clock.ms += 3000;
    recorder.Pull();
    clock.ms += 10;
    recorder.Save();   // takes what is due up to now
    EXPECT_EQ(recorder.Mode(), RecorderMode::Stopped);
    clock.ms += 500;   // nothing is recorded while stopped
    recorder.Pull();

    wav = ReadWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, 8000);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->frames, 1000 + 24000 + 80);
    EXPECT_EQ(wav->samples, Levels(0, 25080));
    ExpectSoxiAgrees(path, *wav);

    // Record after Save goes on in the same file.
    recorder.Record();
    EXPECT_EQ(recorder.Mode(), RecorderMode::Recording);
    clock.ms += 50;
    recorder.Close();
    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    wav = ReadWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, Levels(0, 25080 + 400));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(SourceRecorder, SaveAndCloseWithNothingOpenAreHarmless)
{
    QTemporaryDir dir;
    SawSource source;
    FakeClock clock;
    SourceRecorder recorder(&source, clock.Function());
    recorder.SetFileName(dir.filePath(QStringLiteral("never.wav")));

    // The station log's quiet ticks, and a Record that was never opened.
    for (int tick = 0; tick < 3; ++tick) {
        recorder.Save();
        recorder.Close();
    }
    recorder.Record();
    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);

    // Opened but never recording: Save does not invent a recording.
    recorder.Open();
    recorder.Save();
    EXPECT_EQ(recorder.Mode(), RecorderMode::Open);
    recorder.Close();
    recorder.Close();

    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    EXPECT_TRUE(recorder.LastError().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Two carriers in the same second give the same name; a new carrier within
// one tick of the old one dropping opens a new recording before the old one
// was saved. Both recordings must survive, complete.
TEST(SourceRecorder, BackToBackEventsKeepEveryRecording)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("25_03_2005_14_07_31.wav"));
    SawSource source;
    FakeClock clock;
    SourceRecorder recorder(&source, clock.Function());

    recorder.SetFileName(path);
    recorder.Open();
    recorder.Record();
    clock.ms += 100;
    recorder.SetFileName(path);
    recorder.Open();   // neither saved nor closed before
    EXPECT_EQ(recorder.Mode(), RecorderMode::Open);
    recorder.Record();
    EXPECT_EQ(recorder.RecordingPath(), stationlog::NumberedFileName(path, 2));
    clock.ms += 50;
    recorder.Save();
    recorder.Close();

    const auto first = ReadWav(path);
    const auto second = ReadWav(stationlog::NumberedFileName(path, 2));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->samples, Levels(0, 800));
    EXPECT_EQ(second->samples, Levels(800, 400));
}

TEST(SourceRecorder, FullDiskStopsTheRecordingWithAReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.wav"));
    SawSource source;
    FakeClock clock;
    SourceRecorder recorder(&source, clock.Function());
    recorder.SetFileName(path);
    recorder.Open();
    recorder.Record();
    {
        FileSizeLimit limit(4044);   // header and 2000 frames
        clock.ms += 1000;
        recorder.Pull();
        EXPECT_EQ(recorder.Mode(), RecorderMode::Stopped) << "the indicator must not go on showing REC";
        EXPECT_TRUE(recorder.LastError().contains(path)) << recorder.LastError().toStdString();
        clock.ms += 1000;
        recorder.Pull();
    }
    recorder.Close();
    const auto wav = ReadWav(path);
    ASSERT_TRUE(wav) << "what fitted is still a valid file";
    EXPECT_EQ(wav->samples, Levels(0, 2000));
}

TEST(SourceRecorder, WithoutASourceItSaysWhyItDoesNotRecord)
{
    QTemporaryDir dir;
    SourceRecorder recorder(nullptr);
    recorder.SetFileName(dir.filePath(QStringLiteral("x.wav")));
    recorder.Open();
    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    EXPECT_FALSE(recorder.LastError().isEmpty());
    EXPECT_FALSE(recorder.LastError().contains(u'\n'));
    recorder.Record();
    recorder.Save();
    recorder.Close();
    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// On the real event loop the timer keeps the file growing, and what ends up
// in it matches the wall-clock time between Record and Save.
TEST(SourceRecorder, TimerPullsWhileTheEventLoopRuns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loop.wav"));
    SawSource source(16000);
    SourceRecorder recorder(&source);
    recorder.SetFileName(path);
    recorder.Open();

    QElapsedTimer outer;
    outer.start();
    recorder.Record();
    QElapsedTimer inner;
    inner.start();
    RunEventLoop(300);
    const auto during = ReadWav(path);
    const qint64 innerMs = inner.elapsed();
    recorder.Save();
    const qint64 outerMs = outer.elapsed();

    ASSERT_TRUE(during);
    EXPECT_GT(during->frames, 0) << "pulled by the timer before Save";
    const auto wav = ReadWav(path);
    ASSERT_TRUE(wav);
    EXPECT_GE(wav->frames, innerMs * 16);
    EXPECT_LE(wav->frames, outerMs * 16 + 16);
    EXPECT_EQ(wav->samples, Levels(0, wav->frames));
}
