#include "stationlog/capture_recorder.h"
#include "stationlog/recorder_factory.h"

#include "wav_check.h"

#include <QDir>
#include <QMediaDevices>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using stationlog::CaptureRecorder;
using stationlog::RecorderMode;

namespace {

// The capture tests need a real sound input. The test command provides a
// PulseAudio null source (PULSE_SERVER); only where there is no PulseAudio
// at all are they skipped.
class CaptureTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QMediaDevices::audioInputs().isEmpty()) return;
        if (qEnvironmentVariableIsSet("PULSE_SERVER"))
            FAIL() << "PULSE_SERVER is set, yet Qt sees no sound input";
        GTEST_SKIP() << "no sound input and no PulseAudio server (see scripts/pulse-null-source.sh)";
    }
};

} // namespace

TEST_F(CaptureTest, RecordsFromTheInputIntoAValidWav)
{
    const QString defaultInput = QMediaDevices::defaultAudioInput().description();
    for (const QString& description : {QString(), defaultInput}) {
        SCOPED_TRACE("device \"" + description.toStdString() + "\"");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capture.wav"));
        CaptureRecorder recorder(description);
        recorder.SetFileName(path);
        recorder.Open();
        ASSERT_EQ(recorder.Mode(), RecorderMode::Open) << recorder.LastError().toStdString();
        recorder.Record();
        ASSERT_EQ(recorder.Mode(), RecorderMode::Recording) << recorder.LastError().toStdString();

        RunEventLoop(500);
        const auto during = ReadWav(path);
        ASSERT_TRUE(during) << "the file is valid while recording";
        EXPECT_GT(during->frames, 0) << "audio is written as it arrives, not at Save";

        recorder.Save();
        EXPECT_EQ(recorder.Mode(), RecorderMode::Stopped);
        const auto wav = ReadWav(path);
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->channels, 1);
        EXPECT_EQ(wav->sampleRate, QMediaDevices::defaultAudioInput().preferredFormat().sampleRate());
        // About half a second arrived. The bounds are generous: the server
        // starts streams lazily and hands over what it buffered while a
        // loaded machine kept the event loop away.
        EXPECT_GT(wav->frames, wav->sampleRate / 5);
        EXPECT_LT(wav->frames, wav->sampleRate * 10);
        ExpectSoxiAgrees(path, *wav);

        recorder.Close();
        EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
        EXPECT_TRUE(recorder.LastError().isEmpty());
    }
}

// A running input must be stopped before it is destroyed (libpulse aborts
// the whole program otherwise), and the file must still be complete.
TEST_F(CaptureTest, EndingWhileRecordingStopsTheInputAndKeepsTheFile)
{
    QTemporaryDir dir;
    const QString closed = dir.filePath(QStringLiteral("closed.wav"));
    const QString destroyed = dir.filePath(QStringLiteral("destroyed.wav"));
    {
        CaptureRecorder recorder;
        recorder.SetFileName(closed);
        recorder.Open();
        recorder.Record();
        RunEventLoop(200);
        recorder.Close();   // no Save before
        EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);

        recorder.SetFileName(destroyed);
        recorder.Open();
        recorder.Record();
        ASSERT_EQ(recorder.Mode(), RecorderMode::Recording);
        RunEventLoop(200);
    }
    RunEventLoop(50);   // anything Qt still had queued for the input
    for (const QString& path : {closed, destroyed}) {
        const auto wav = ReadWav(path);
        ASSERT_TRUE(wav) << path.toStdString();
        EXPECT_GT(wav->frames, 0) << path.toStdString();
    }
}

// The failure is met inside the input's own readyRead: the input has to be
// stopped and let go without pulling it from under Qt.
TEST_F(CaptureTest, FullDiskStopsTheRecordingWithAReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.wav"));
    CaptureRecorder recorder;
    recorder.SetFileName(path);
    recorder.Open();
    {
        FileSizeLimit limit(10044);
        recorder.Record();
        ASSERT_EQ(recorder.Mode(), RecorderMode::Recording);
        RunEventLoop(500);
        EXPECT_EQ(recorder.Mode(), RecorderMode::Stopped);
        EXPECT_TRUE(recorder.LastError().contains(path)) << recorder.LastError().toStdString();
        RunEventLoop(50);
    }
    recorder.Close();
    const auto wav = ReadWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->frames, 5000);
}

TEST_F(CaptureTest, InputListOffersTheDefaultFirst)
{
    const QStringList inputs = stationlog::InputDeviceDescriptions();
    ASSERT_FALSE(inputs.isEmpty());
    EXPECT_EQ(inputs.first(), QMediaDevices::defaultAudioInput().description());
    EXPECT_EQ(inputs.size(), QMediaDevices::audioInputs().size());
}

// Runs with or without a sound server.
TEST(CaptureRecorder, UnknownDeviceGivesAReasonAndNoRecording)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("Микрофон, которого нет");
    CaptureRecorder recorder(name);
    recorder.SetFileName(dir.filePath(QStringLiteral("x.wav")));
    recorder.Open();
    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    EXPECT_TRUE(recorder.LastError().contains(name)) << recorder.LastError().toStdString();
    EXPECT_FALSE(recorder.LastError().contains(u'\n'));
    recorder.Record();
    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    recorder.Save();
    recorder.Close();
    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(CaptureRecorder, SaveAndCloseWithNothingOpenAreHarmless)
{
    QTemporaryDir dir;
    CaptureRecorder recorder;
    recorder.SetFileName(dir.filePath(QStringLiteral("never.wav")));
    for (int tick = 0; tick < 3; ++tick) {
        recorder.Save();
        recorder.Close();
    }
    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    EXPECT_TRUE(recorder.LastError().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
