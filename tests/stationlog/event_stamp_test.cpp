#include "stationlog/audio_source_pcm.h"
#include "stationlog/event_stamp.h"
#include "stationlog/source_recorder.h"

#include "rig/inpout.h"
#include "vreceiver/sim_port.h"
#include "vreceiver/virtual_receiver.h"

#include "wav_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace stationlog;

namespace {

const QDateTime kEvent(QDate(2005, 3, 25), QTime(14, 7, 31));

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(EventStamp, LogLineAndFileNameInRegionalForms)
{
    const struct {
        QLocale locale;
        const char* line;
        const char* file;
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), "25.03.2005 14:07:31 - 145500 - Unkown channel\r\n",
         "25_03_2005_14_07_31.wav"},
        // "/" in the date cannot stand in a file name; the blank before PM stays.
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/25/05 2:07:31 PM - 145500 - Unkown channel\r\n",
         "3_25_05_2_07_31 PM.wav"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "25/03/2005 14:07:31 - 145500 - Unkown channel\r\n",
         "25_03_2005_14_07_31.wav"},
        {QLocale(QLocale::German, QLocale::Germany), "25.03.05 14:07:31 - 145500 - Unkown channel\r\n",
         "25_03_05_14_07_31.wav"},
        // The zone leads in Chinese: it goes, and no blank is left in front.
        {QLocale(QLocale::Chinese, QLocale::China), "2005/3/25 14:07:31 - 145500 - Unkown channel\r\n",
         "2005_3_25_14_07_31.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const EventStamp stamp = StampOf(kEvent, c.locale);
        EXPECT_EQ(LogLine(stamp, 145500).toStdString(), c.line);
        EXPECT_EQ(WavFileName(stamp).toStdString(), c.file);
    }
}

// Qt's long time form carries a zone name; the log's time of day must not,
// in any locale, and no file name may hold a "/".
TEST(EventStamp, NoLocaleGivesAZoneNameOrASlashInTheFileName)
{
    const QDateTime moment = QDateTime::currentDateTime();
    const QString zone = moment.timeZoneAbbreviation();
    ASSERT_FALSE(zone.isEmpty());
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(locales.size(), 100);
    for (const QLocale& locale : locales) {
        const EventStamp stamp = StampOf(moment, locale);
        const QString name = WavFileName(stamp);
        EXPECT_FALSE(stamp.time.contains(zone)) << locale.name().toStdString() << ": " << stamp.time.toStdString();
        EXPECT_EQ(stamp.time, stamp.time.trimmed()) << locale.name().toStdString();
        EXPECT_FALSE(name.contains(u'/')) << locale.name().toStdString() << ": " << name.toStdString();
        EXPECT_TRUE(name.endsWith(QStringLiteral(".wav")));
    }
}

TEST(LogFile, MissingFileIsCreatedAndAnExistingOneOnlyGrows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kLogFileName);
    EXPECT_EQ(AppendToLog(path, QStringLiteral("first\r\n")), QString());
    EXPECT_EQ(Contents(path), QByteArray("first\r\n"));
    EXPECT_EQ(AppendToLog(path, QStringLiteral("second\r\n")), QString());
    EXPECT_EQ(Contents(path), QByteArray("first\r\nsecond\r\n"));
}

TEST(LogFile, FailureIsReturnedAsOneLineNamingTheFile)
{
    QTemporaryDir dir;
    const QString asFolder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(asFolder));
    const QString noFolder = dir.filePath(QStringLiteral("missing/logfile.log"));
    for (const QString& path : {asFolder, noFolder}) {
        const QString error = AppendToLog(path, QStringLiteral("line\r\n"));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(error.contains(u'\n'));
    }
    EXPECT_FALSE(QFile::exists(noFolder));
}

// A FIFO or a device at the log's name is refused at once: no open that
// waits for a reader, no lines lost into /dev/null.
TEST(LogFile, SomethingThatIsNotARegularFileIsRefusedWithoutBlocking)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("null.log"));
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(device).constData()), 0);
    const QString readFifo = dir.filePath(QStringLiteral("read.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(readFifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(readFifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const QString& path : {fifo, device, readFifo}) {
        const QString error = AppendToLog(path, QStringLiteral("line\r\n"));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
    char buffer[16];
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);   // nothing reached the reader
    ::close(reader);
    EXPECT_TRUE(QFileInfo(device).isSymLink());
}

// The recorder reaches the simulated receiver's audio through the port in
// use. When the port is switched during a recording, nothing may point into
// the receiver that is gone: the recording simply gets no more audio.
TEST(AudioSourcePcm, FollowsThePortInUse)
{
    radio::VirtualReceiverConfig config;
    config.stations = QStringLiteral("145500 on");
    radio::Inpout io(std::make_unique<radio::VirtualReceiver>(config));
    AudioSourcePcm audio(VirtualReceiverAudio(io));
    EXPECT_EQ(audio.SampleRate(), radio::kVirtualAudioRate);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("switch.wav"));
    qint64 ms = 0;
    SourceRecorder recorder(&audio, [&ms] { return ms; });
    recorder.SetFileName(path);
    recorder.Open();
    recorder.Record();
    ms = 500;
    recorder.Pull();
    ASSERT_EQ(recorder.Mode(), RecorderMode::Recording);

    io.ReplacePort(std::make_unique<radio::SimPort>());   // the receiver is destroyed
    EXPECT_EQ(audio.SampleRate(), 0);
    qint16 sample = 0;
    EXPECT_EQ(audio.Read(&sample, 1), 0);
    ms = 1000;
    recorder.Pull();
    recorder.Save();
    recorder.Close();
    const auto wav = ReadWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->frames, radio::kVirtualAudioRate / 2) << "only the audio from before the switch";

    // A new Open on a port without the receiver says why, instead of recording silence.
    recorder.Open();
    EXPECT_EQ(recorder.Mode(), RecorderMode::NotOpen);
    EXPECT_TRUE(recorder.LastError().contains(QStringLiteral("Виртуальный приёмник"))) << recorder.LastError().toStdString();
}
