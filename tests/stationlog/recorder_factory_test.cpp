/*
 * Checks which recorder MakeRecorder builds from an input setting and a port string, given
 * directly or read from a settings store. Chosen tells the two backends apart by dynamic_cast, so
 * a failure shows which kind was picked and, for capture, the device description it was handed.
 */
#include "stationlog/recorder_factory.h"

#include "stationlog/capture_recorder.h"
#include "stationlog/source_recorder.h"

#include "store/settings_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace stationlog;

namespace {

// Stands in for the receiver's audio at 8000 Hz; every Read fills the whole request with zeros and
// reports it all as read.
class SilentSource : public PcmSource {
public:
    int SampleRate() const override { return 8000; }
    qint64 Read(qint16* out, qint64 frames) override
    {
        std::fill(out, out + frames, qint16(0));
        return frames;
    }
};

// "virtual" for the simulated receiver, else the capture device's description.
QString Chosen(const Recorder* recorder)
{
    if (dynamic_cast<const SourceRecorder*>(recorder)) return QStringLiteral("virtual");
    if (auto capture = dynamic_cast<const CaptureRecorder*>(recorder))
        return QStringLiteral("capture:") + capture->DeviceDescription();
    return QStringLiteral("?");
}

} // namespace

TEST(RecorderFactory, InputSettingAndPortPickTheBackend)
{
    struct Case { const char* input; const char* port; const char* expected; };
    // Auto or empty input gives the simulated receiver on the sim port and the default capture
    // device (empty description) on a parallel port; the words match regardless of case and
    // surrounding blanks, virtual gives the receiver on any port, and other text names a capture
    // device.
    const Case cases[] = {
        {"auto", "sim", "virtual"},
        {"", "sim", "virtual"},
        {" AUTO ", "ppdev:/dev/parport0", "capture:"},
        {"virtual", "ppdev:/dev/parport0", "virtual"},
        {"Virtual", "sim", "virtual"},
        {"Null Input", "sim", "capture:Null Input"},
        {"Встроенный микрофон", "ppdev:/dev/parport0", "capture:Встроенный микрофон"},
    };
    SilentSource source;
    for (const Case& c : cases) {
        const auto recorder = MakeRecorder(QString::fromUtf8(c.input), QString::fromUtf8(c.port), &source);
        EXPECT_EQ(Chosen(recorder.get()), QString::fromUtf8(c.expected)) << c.input << " / " << c.port;
    }
}

TEST(RecorderFactory, ReadsTheAudioSectionOfTheStore)
{
    QTemporaryDir dir;
    radio::SettingsStore store(dir.filePath(QStringLiteral("Telvaro.ini")));
    SilentSource source;
    // With no INPUT key in the store, the sim port still gives the receiver, as auto does.
    EXPECT_EQ(Chosen(MakeRecorder(store, QStringLiteral("sim"), &source).get()), QStringLiteral("virtual"))
        << "absent means auto";
    ASSERT_TRUE(store.WriteSetting(QStringLiteral("audio"), QStringLiteral("INPUT"), QStringLiteral("Mic 2")));
    EXPECT_EQ(Chosen(MakeRecorder(store, QStringLiteral("sim"), &source).get()), QStringLiteral("capture:Mic 2"));
}
