// The station log on the main window: the log line and the recording of
// every carrier at a new frequency, the "REC" indicator, and what happens
// when the log or the input fails.

#include "log_fixture.h"
#include "wav_check.h"

#include "vreceiver/virtual_receiver.h"

#include <QAudioDevice>
#include <QLabel>
#include <QMediaDevices>
#include <QSlider>
#include <gtest/gtest.h>

using namespace testsupport;
using stationlog::RecorderMode;

using Commands = std::vector<std::string>;

TEST(StationLog, CarrierAtANewFrequencyGivesOneLineAndOneRecordingForAsLongAsItLasts)
{
    LogHarness t;
    t.Ticks();   // quiet: nothing happens, nothing is shown
    EXPECT_EQ(t.notes.Effective(), Commands{});
    EXPECT_EQ(t.form->Label18->text(), "");

    t.Carrier(true);
    EXPECT_EQ(t.form->Label18->text(), "REC");
    for (int i = 0; i < 5; ++i) t.Carrier(true);   // the carrier stays
    t.TuneBy(3);                                   // and stays while the frequency changes
    t.Carrier(true);
    EXPECT_EQ(t.LogContents(), Line("25.03.2005", "14:07:31", 145500));
    EXPECT_EQ(t.notes.Effective(), (Commands{"file 25_03_2005_14_07_31.wav", "Open", "Record"}));
    EXPECT_EQ(t.form->State().LastLoggedFreq, 145500);

    t.notes.Clear();
    t.Carrier(false);
    EXPECT_EQ(t.notes.Effective(), (Commands{"Save", "Close"}));
    EXPECT_EQ(t.form->Label18->text(), "");
    EXPECT_EQ(t.form->State().LastLoggedFreq, 0);
    EXPECT_EQ(t.form->StatusLabel->text(), "");
    EXPECT_TRUE(t.h.toolkit.shown.empty());
}

TEST(StationLog, CarrierThatDropsAndReturnsIsANewEventUnlessWithinOneTick)
{
    LogHarness t;
    t.Carrier(true);
    t.Carrier(false);
    t.now = t.now.addSecs(1);
    t.Carrier(true);
    EXPECT_EQ(t.LogContents(), Line("25.03.2005", "14:07:31", 145500) + Line("25.03.2005", "14:07:32", 145500));
    EXPECT_EQ(t.notes.Effective(), (Commands{"file 25_03_2005_14_07_31.wav", "Open", "Record", "Save", "Close",
                                             "file 25_03_2005_14_07_32.wav", "Open", "Record"}));

    // Gone for one poll between two ticks: the same event, the recording goes on.
    t.notes.Clear();
    t.Poll(127);
    t.Carrier(true);
    EXPECT_EQ(t.notes.Effective(), Commands{});
    EXPECT_EQ(t.LogContents().count('\n'), 2);
    EXPECT_EQ(t.form->Label18->text(), "REC");
}

TEST(StationLog, SwitchesDecideLineAndRecordingEach)
{
    const struct { bool log, wav; } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Log=" << c.log << " WavLog=" << c.wav);
        LogSetup setup;
        setup.log = c.log;
        setup.wavLog = c.wav;
        LogHarness t(setup);
        t.Carrier(true);
        EXPECT_EQ(t.LogContents(), c.log ? Line("25.03.2005", "14:07:31", 145500) : QByteArray());
        EXPECT_EQ(QFile::exists(t.Path("logfile.log")), c.log);
        EXPECT_EQ(t.form->Label18->text(), c.wav ? "REC" : "");
        EXPECT_EQ(t.notes.Effective(),
                  (c.wav ? Commands{"file 25_03_2005_14_07_31.wav", "Open", "Record"} : Commands{}));
    }
}

// The switch turned off in the settings while a recording runs: the
// recording still ends with its carrier instead of growing on.
TEST(StationLog, RecordingEndsWithTheCarrierAfterWavLogWasSwitchedOff)
{
    LogHarness t;
    t.Carrier(true);
    t.h.store->WriteSetting(radio::kFlags, radio::kWavLog, "0");
    t.form->Form_Activate();
    ASSERT_EQ(t.form->State().WavLogEnabled, 0);
    t.notes.Clear();
    t.Carrier(false);
    EXPECT_EQ(t.notes.Effective(), (Commands{"Save", "Close"}));
    EXPECT_EQ(t.form->Label18->text(), "");
}

TEST(StationLog, ExistingLogOnlyGrows)
{
    LogHarness t;
    {
        QFile file(t.Path("logfile.log"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("24.03.2005 09:00:00 - 101700 - Unkown channel\r\n");
    }
    t.Carrier(true);
    EXPECT_EQ(t.LogContents(),
              "24.03.2005 09:00:00 - 101700 - Unkown channel\r\n" + Line("25.03.2005", "14:07:31", 145500));
}

TEST(StationLog, ChannelTextIsUnknownAlsoOnAMemoryChannel)
{
    LogSetup setup;
    setup.prepare = [](MainWindowHarness& h) {
        h.store->WriteSetting(radio::kChannelsRx, radio::ChannelKey(1), "145500");
        h.store->WriteSetting(radio::kChannelsComment, radio::ChannelKey(1), "Репитер");
    };
    LogHarness t(setup);
    t.form->Timer5_Timer();
    ASSERT_NE(t.form->Label17->text(), mainwin::kNoChannel);
    t.Carrier(true);
    EXPECT_EQ(t.LogContents(), Line("25.03.2005", "14:07:31", 145500));
}

// During a scan hold the slider may stand elsewhere than the frequency the
// receiver holds: one step ahead in the from-to scan, at 0 after the range
// scan loaded the upper edge. The log names the held frequency.
TEST(StationLog, ScanHoldsLogTheHeldFrequency)
{
    {
        SCOPED_TRACE("from-to scan");
        LogHarness t;
        t.form->Check1->setChecked(true);
        t.form->Text2->setText("145000");
        t.form->Text6->setText("145020");
        t.scanner->Command2_Click();
        t.scanner->Timer2_Timer();
        ASSERT_EQ(t.form->Label1->text(), "145000");
        t.Carrier(true);
        ASSERT_EQ(t.form->State().BusyFreq, 145005);
        t.scanner->Timer2_Timer();   // holds
        t.Ticks();
        EXPECT_EQ(t.LogContents(), Line("25.03.2005", "14:07:31", 145000));
    }
    {
        SCOPED_TRACE("range scan at the upper edge");
        LogHarness t(LogSetup{.back = "220000"});
        t.scanner->Command2_Click();
        t.scanner->Timer1_Timer();
        ASSERT_EQ(t.form->Label1->text(), "220000");
        ASSERT_EQ(t.form->Slider1->value(), 0);
        t.Carrier(true);
        ASSERT_EQ(t.form->State().BusyFreq, 47000);
        EXPECT_EQ(t.LogContents(), Line("25.03.2005", "14:07:31", 220000));
    }
}

TEST(StationLog, FilesAreNamedInTheRegionalFormsAndLieInTheFolder)
{
    const struct {
        QLocale locale;
        QByteArray line;
        const char* file;
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), Line("25.03.2005", "14:07:31", 145500), "25_03_2005_14_07_31.wav"},
        {QLocale(QLocale::English, QLocale::UnitedStates), Line("3/25/05", "2:07:31 PM", 145500),
         "3_25_05_2_07_31 PM.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        LogHarness t(LogSetup{.backend = Backend::Tone, .locale = c.locale});
        t.Carrier(true);
        t.ms += 500;
        t.Carrier(false);
        EXPECT_EQ(t.LogContents(), c.line);
        EXPECT_EQ(t.WavFiles(), QStringList{QString::fromUtf8(c.file)});
        const auto wav = ReadWav(t.Path(QString::fromUtf8(c.file)));
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->frames, 4000);
        ExpectSoxiAgrees(t.Path(QString::fromUtf8(c.file)), *wav);
    }
}

// Two events within one second give the same name: the second recording
// goes into name_2.wav and the first stays as it was.
TEST(StationLog, SameSecondNeverOverwritesTheEarlierRecording)
{
    LogHarness t(LogSetup{.backend = Backend::Tone});
    t.Carrier(true);
    t.ms += 500;
    t.Carrier(false);
    t.Carrier(true);
    t.ms += 250;
    t.Carrier(false);
    EXPECT_EQ(t.WavFiles(), (QStringList{"25_03_2005_14_07_31.wav", "25_03_2005_14_07_31_2.wav"}));
    const auto first = ReadWav(t.Path("25_03_2005_14_07_31.wav"));
    const auto second = ReadWav(t.Path("25_03_2005_14_07_31_2.wav"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->frames, 4000);
    EXPECT_EQ(second->frames, 2000);
    EXPECT_EQ(t.LogContents().count('\n'), 2);
}

// A new carrier elsewhere before the log's next tick saw the old one drop:
// the old recording is saved and closed before the new one opens.
TEST(StationLog, NewCarrierWithinOneTickEndsTheOpenRecordingFirst)
{
    {
        LogHarness t;
        t.Carrier(true);
        t.notes.Clear();
        t.Poll(127);
        t.TuneBy(1);
        t.Poll(63);
        t.now = t.now.addMSecs(20);
        t.Ticks();
        EXPECT_EQ(t.notes.Effective(), (Commands{"Save", "Close", "file 25_03_2005_14_07_31.wav", "Open", "Record"}));
        EXPECT_EQ(t.LogContents(), Line("25.03.2005", "14:07:31", 145500) + Line("25.03.2005", "14:07:31", 145505));
    }
    {
        LogHarness t(LogSetup{.backend = Backend::Tone});
        t.Carrier(true);
        t.ms += 500;
        t.Poll(127);
        t.TuneBy(1);
        t.Poll(63);
        t.Ticks();
        t.ms += 100;
        const auto first = ReadWav(t.Path("25_03_2005_14_07_31.wav"));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->frames, 4000) << "complete when the next one started";
        EXPECT_EQ(t.form->Label18->text(), "REC");
    }
}

TEST(StationLog, ExitSavesTheOpenRecording)
{
    LogHarness t(LogSetup{.backend = Backend::Tone});
    t.Carrier(true);
    t.ms += 300;
    t.form->Command1_Click();
    ASSERT_TRUE(t.h.toolkit.ended);
    EXPECT_EQ(t.log->CurrentRecorder().Mode(), RecorderMode::NotOpen);
    const auto wav = ReadWav(t.Path("25_03_2005_14_07_31.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->frames, 2400);
}

// Quiet ticks give Save and Close to a recorder that has nothing open:
// no file, no indicator, no message.
TEST(StationLog, QuietTicksLeaveAClosedRecorderAlone)
{
    LogHarness t(LogSetup{.backend = Backend::Tone});
    for (int i = 0; i < 50; ++i) t.Carrier(false);
    EXPECT_EQ(t.Files(), QStringList{});
    EXPECT_EQ(t.form->Label18->text(), "");
    EXPECT_EQ(t.form->StatusLabel->text(), "");
    EXPECT_EQ(t.log->CurrentRecorder().Mode(), RecorderMode::NotOpen);
}

// An input that is not there: the line is still written, "REC" stays dark,
// no message box, and the lower frame says why nothing is recorded.
TEST(StationLog, FailingInputIsSaidInTheStatusLineOnly)
{
    LogSetup setup;
    setup.backend = Backend::Factory;
    setup.prepare = [](MainWindowHarness& h) {
        h.store->WriteSetting(stationlog::kAudio, stationlog::kAudioInput, "Микрофон, которого нет");
    };
    LogHarness t(setup);
    t.form->ShowStatusLine(QString());
    t.Carrier(true);
    EXPECT_EQ(t.LogContents(), Line("25.03.2005", "14:07:31", 145500));
    EXPECT_EQ(t.form->Label18->text(), "");
    EXPECT_TRUE(t.h.toolkit.shown.empty());
    const QString status = t.form->StatusLabel->text();
    EXPECT_TRUE(status.startsWith("Звук не записывается")) << status.toStdString();
    EXPECT_TRUE(status.contains("Микрофон, которого нет")) << status.toStdString();
    EXPECT_FALSE(status.contains(u'\n'));
    EXPECT_EQ(t.WavFiles(), QStringList{});
    EXPECT_TRUE(t.form->Timer7->isActive());
}

TEST(StationLog, StatusLineFollowsTheRecorderAndLeavesOtherTextsAlone)
{
    LogHarness t;
    t.notes.failOpen = "Нет устройства ввода звука.";
    t.Carrier(true);
    EXPECT_EQ(t.form->StatusLabel->text(), "Звук не записывается: Нет устройства ввода звука.");
    t.Carrier(false);

    // The next event records: the line goes.
    t.notes.failOpen.clear();
    t.TuneBy(1);
    t.Carrier(true);
    EXPECT_EQ(t.form->Label18->text(), "REC");
    EXPECT_EQ(t.form->StatusLabel->text(), "");

    // The input gives out in the middle: the indicator goes dark and says why.
    t.fake->FailNow("Запись с устройства \"X\" прервана: ошибка ввода-вывода.");
    t.log->Timer4_Timer();
    EXPECT_EQ(t.form->Label18->text(), "");
    EXPECT_EQ(t.form->StatusLabel->text(), "Запись прервана: Запись с устройства \"X\" прервана: ошибка ввода-вывода.");
    t.Carrier(false);

    // A line someone else wrote meanwhile is not taken back by a good event.
    t.form->ShowStatusLine("Порт: sim");
    t.TuneBy(1);
    t.Carrier(true);
    EXPECT_EQ(t.form->StatusLabel->text(), "Порт: sim");
    EXPECT_TRUE(t.h.toolkit.shown.empty());
}

TEST(StationLog, UnwritableLogStopsNeitherTheRecordingNorTheTimer)
{
    LogHarness t;
    ASSERT_TRUE(QDir(t.folder.path()).mkdir("logfile.log"));   // a folder where the file should be
    t.Carrier(true);
    EXPECT_EQ(t.form->Label18->text(), "REC");
    EXPECT_TRUE(t.form->StatusLabel->text().contains("logfile.log")) << t.form->StatusLabel->text().toStdString();
    EXPECT_TRUE(t.form->Timer7->isActive());
    EXPECT_TRUE(t.h.toolkit.shown.empty());
    t.Carrier(false);
    EXPECT_EQ(t.notes.Effective().back(), "Close");
}

// The input chosen in the settings takes effect at the next event; a
// recording running meanwhile is not cut.
TEST(StationLog, RecorderFollowsTheChosenInputFromTheNextEvent)
{
    LogHarness t;
    EXPECT_EQ(t.notes.made, Commands{"auto|test"});
    t.Carrier(true);
    t.h.store->WriteSetting(stationlog::kAudio, stationlog::kAudioInput, "virtual");
    t.notes.Clear();
    t.Carrier(true);
    EXPECT_EQ(t.notes.made, Commands{"auto|test"});
    EXPECT_EQ(t.notes.Effective(), Commands{});
    t.Carrier(false);
    t.TuneBy(1);
    t.Carrier(true);
    EXPECT_EQ(t.notes.made, (Commands{"auto|test", "virtual|test"}));
    EXPECT_EQ(t.form->Label18->text(), "REC");
}

// On the real timers with the simulated receiver: its station is found,
// recorded with its audio, and the recording ends when the user tunes away.
TEST(StationLog, RecordsTheVirtualReceiversStationOnTheRealTimers)
{
    LogSetup setup;
    setup.backend = Backend::Factory;
    setup.prepare = [](MainWindowHarness& h) {
        radio::VirtualReceiverConfig config;
        config.stations = QStringLiteral("145500 on");
        h.io->ReplacePort(std::make_unique<radio::VirtualReceiver>(config));
    };
    LogHarness t(setup);
    RunEventLoop(700);
    EXPECT_EQ(t.form->Label18->text(), "REC");
    EXPECT_EQ(t.LogContents(), Line("25.03.2005", "14:07:31", 145500));
    t.TuneBy(20);
    RunEventLoop(200);
    EXPECT_EQ(t.form->Label18->text(), "");
    EXPECT_EQ(t.log->CurrentRecorder().Mode(), RecorderMode::NotOpen);

    const auto wav = ReadWav(t.Path("25_03_2005_14_07_31.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, radio::kVirtualAudioRate);
    EXPECT_GT(wav->frames, radio::kVirtualAudioRate / 4);
    double sum = 0;
    for (qint16 s : wav->samples) sum += double(s) * s;
    const double rmsDbfs = 10 * std::log10(sum / double(wav->samples.size())) - 20 * std::log10(32767.0);
    EXPECT_GT(rmsDbfs, radio::kQuietNoiseDbfs + 12) << "station audio, not the quiet noise";
}

// Through the sound input for real (the test command provides a PulseAudio
// null source).
TEST(StationLog, RecordsFromTheSoundInput)
{
    if (QMediaDevices::audioInputs().isEmpty()) {
        if (qEnvironmentVariableIsSet("PULSE_SERVER")) FAIL() << "PULSE_SERVER is set, yet Qt sees no sound input";
        GTEST_SKIP() << "no sound input (see scripts/pulse-null-source.sh)";
    }
    LogHarness t(LogSetup{.backend = Backend::Factory});
    t.h.log.idleStatus = 63;   // a carrier the whole time
    RunEventLoop(600);
    EXPECT_EQ(t.form->Label18->text(), "REC") << t.form->StatusLabel->text().toStdString();
    t.h.log.idleStatus = radio::kStatusIdle;
    RunEventLoop(150);
    EXPECT_EQ(t.form->Label18->text(), "");
    const auto wav = ReadWav(t.Path("25_03_2005_14_07_31.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_GT(wav->frames, 0);
    ExpectSoxiAgrees(t.Path("25_03_2005_14_07_31.wav"), *wav);
}
