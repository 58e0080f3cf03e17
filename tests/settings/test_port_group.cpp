// The port group of the settings dialog: choosing the device and the trace,
// switching at once, and saving apart from the radio's own settings.

#include "settings/dialog_harness.h"

#include "settings/audio_group.h"
#include "settings/port_group.h"
#include "settings/port_switch.h"

#include "ports/ppdev_port.h"
#include "vreceiver/virtual_receiver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

#include "ports/trace_port.h"
#include "support/temp_store.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <map>

using namespace testsupport;
using radio::kFlags;
using radio::kSettings;

namespace {

// Parallel ports that exist only here. A port already claimed cannot be
// claimed again (the real claim would wait for its holder).
struct FakeParports {
    QStringList present;
    std::map<int, QString> open;    // fd -> path
    std::map<QString, bool> claimed;
    std::map<QString, std::vector<int>> writes;
    int nextFd = 10;
};

class FakePpdevSystem : public radio::PpdevSystem {
public:
    explicit FakePpdevSystem(FakeParports& ports) : ports_(ports) {}
    int Open(const QString& path) override
    {
        if (!ports_.present.contains(path)) { errno = ENOENT; return -1; }
        ports_.open[ports_.nextFd] = path;
        return ports_.nextFd++;
    }
    int Claim(int fd) override
    {
        bool& claimed = ports_.claimed[ports_.open[fd]];
        if (claimed) { errno = EBUSY; return -1; }
        claimed = true;
        return 0;
    }
    void Release(int fd) override { ports_.claimed[ports_.open[fd]] = false; }
    void Close(int fd) override { ports_.open.erase(fd); }
    int WriteData(int fd, unsigned char value) override
    {
        ports_.writes[ports_.open[fd]].push_back(value);
        return 0;
    }
    int ReadStatus(int, unsigned char* value) override
    {
        *value = radio::kStatusIdle;
        return 0;
    }

private:
    FakeParports& ports_;
};

QStringList ItemData(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemData(i).toString();
    return items;
}

void Choose(QComboBox* box, const QString& data)
{
    box->setCurrentIndex(box->findData(data));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PortGroup, NewTraceSwitchesAtOnceLoadsThePresentPositionAndLeavesLockAlone)
{
    DialogHarness t;
    t.h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = t.Start();
    auto& d = t.Open();
    t.h.log.Clear();
    const QString trace = t.h.dir.filePath("new.vcd");
    t.Port->Trace->setText(trace);
    t.Save();

    EXPECT_TRUE(t.h.toolkit.shown.empty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(t.h.Read("Port", "Trace"), trace);
    EXPECT_EQ(t.h.Read("Port", "Device"), "<absent>");   // the device choice did not change
    // The new port gets the frequency the window shows, once; the old one nothing.
    EXPECT_EQ(t.newLog.writes, Sent1Writes(WordFor(145500), 8));
    EXPECT_TRUE(t.h.log.writes.empty());
    EXPECT_EQ(f.Label1->text(), "145500");
    EXPECT_EQ(t.h.Read(kFlags, "LOCK"), "1");
    EXPECT_EQ(settings::TracePathOf(f.Io().Port()), trace);
    EXPECT_TRUE(ReadFile(trace).startsWith("$date"));
    EXPECT_EQ(f.PortLabel->text(), "Порт: test");

    // Next visit: nothing changed, nothing switched.
    t.newLog.Clear();
    t.Open();
    EXPECT_EQ(t.Port->Trace->text(), trace);
    t.Save();
    EXPECT_TRUE(t.newLog.writes.empty());
}

TEST(PortGroup, OffersAutoSimThePortsPresentAndKeepsAnUnknownStoredChoice)
{
    DialogHarness t;
    t.hooks.listDevices = [] { return QStringList{"/dev/parport0", "/dev/parport1"}; };
    t.h.store->WriteSetting("Port", "Device", "/dev/parport3");
    t.Start();
    t.Open();
    EXPECT_EQ(ItemData(t.Port->Device),
              (QStringList{"auto", "sim", "ppdev:/dev/parport0", "ppdev:/dev/parport1", "/dev/parport3"}));
    EXPECT_EQ(t.Port->ChosenDevice(), "/dev/parport3");
    EXPECT_TRUE(t.Port->InUse->text().contains("test"));

    // The simulated stations are offered only for the simulated receiver.
    EXPECT_FALSE(t.Port->Stations->isVisibleTo(t.Port));
    Choose(t.Port->Device, "sim");
    EXPECT_TRUE(t.Port->Stations->isVisibleTo(t.Port));
    Choose(t.Port->Device, "auto");   // auto, but the port in use is not the simulator
    EXPECT_FALSE(t.Port->Stations->isVisibleTo(t.Port));

    // A save without touching the group writes nothing of it.
    Choose(t.Port->Device, "/dev/parport3");
    const QByteArray before = t.StoreFile();
    t.Save();
    EXPECT_EQ(t.StoreFile(), before);
}

TEST(PortGroup, PortThatCannotOpenIsReportedAndNothingIsSaved)
{
    FakeParports ports;   // none present; outlives the window
    DialogHarness t;
    t.hooks.listDevices = [] { return QStringList{"/dev/parport0"}; };
    t.hooks.ppdevSystem = [&ports] { return std::make_unique<FakePpdevSystem>(ports); };
    auto& f = t.Start();
    auto& d = t.Open();
    t.h.log.Clear();
    const QByteArray before = t.StoreFile();

    d.Text1->setText("100000");
    Choose(t.Port->Device, "ppdev:/dev/parport0");
    t.Save();

    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("/dev/parport0"));
    EXPECT_EQ(t.h.toolkit.shown[0].title, "Ошибка");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), t.Port->Device);
    EXPECT_EQ(t.StoreFile(), before);
    EXPECT_EQ(f.Io().Port().Describe(), "test");
    EXPECT_TRUE(t.h.log.writes.empty());
}

TEST(PortGroup, ParallelPortInUseIsGivenUpBeforeItIsOpenedAgain)
{
    FakeParports ports;   // outlives the window, whose port releases it
    DialogHarness t;
    ports.present = {"/dev/parport0"};
    t.hooks.listDevices = [&ports] { return ports.present; };
    t.hooks.ppdevSystem = [&ports] { return std::make_unique<FakePpdevSystem>(ports); };
    t.h.store->WriteSetting(kFlags, "BACK", "145500");
    auto& f = t.Start();
    f.Io().ReplacePort(radio::OpenPortStrict("ppdev:/dev/parport0", QString(), t.hooks).port);
    ASSERT_TRUE(ports.claimed["/dev/parport0"]);

    // Only the trace changes: the same port must be opened anew.
    t.Open();
    const QString trace = t.h.dir.filePath("pp.vcd");
    t.Port->Trace->setText(trace);
    t.Save();
    EXPECT_TRUE(t.h.toolkit.shown.empty());
    EXPECT_EQ(f.Io().Port().Describe(), "ppdev:/dev/parport0");
    EXPECT_EQ(settings::TracePathOf(f.Io().Port()), trace);
    EXPECT_EQ(ports.writes["/dev/parport0"], Sent1Writes(WordFor(145500), 8));

    // A choice that fails takes the port in use back.
    ports.writes.clear();
    t.Open();
    t.Port->Device->addItem("/dev/parport9", "ppdev:/dev/parport9");
    Choose(t.Port->Device, "ppdev:/dev/parport9");
    t.Save();
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("/dev/parport9"));
    EXPECT_EQ(f.Io().Port().Describe(), "ppdev:/dev/parport0");
    EXPECT_TRUE(ports.claimed["/dev/parport0"]);
    EXPECT_EQ(t.h.Read("Port", "Device"), "<absent>");
}

TEST(PortGroup, NewDeviceOnTheSameTraceFileStartsItCleanly)
{
    DialogHarness t;
    const QString trace = t.h.dir.filePath("same.vcd");
    t.h.store->WriteSetting("Port", "Trace", trace);
    auto& f = t.Start();
    f.Io().ReplacePort(radio::OpenPortStrict("sim", trace, t.hooks).port);
    // The old trace runs ahead of the new one, with a status change still waiting.
    f.LoadPresentPosition();
    f.LoadPresentPosition();
    f.Io().Inp32(radio::kStatusPort);

    t.Open();
    t.newLog.Clear();
    Choose(t.Port->Device, "sim");
    t.Save();
    ASSERT_TRUE(t.h.toolkit.shown.empty());
    EXPECT_EQ(t.h.Read("Port", "Device"), "sim");
    f.Io().Port().Flush();
    const QByteArray text = ReadFile(trace);
    EXPECT_TRUE(text.startsWith("$date"));
    EXPECT_EQ(text.count("$enddefinitions"), 1);
    EXPECT_FALSE(text.contains('\0'));
    // One load in the new trace: 74 writes, and no 75th.
    EXPECT_EQ(text.count("b1001010 '"), 1);
    EXPECT_EQ(text.count("b1001011 '"), 0);
    EXPECT_EQ(t.newLog.writes.size(), 74u);
}

TEST(PortGroup, WhileTransmittingThePortStaysAsItIs)
{
    DialogHarness t;
    auto& f = t.Start();
    f.Radio().SetTransmitting(true);   // transmitting
    t.Open();
    EXPECT_FALSE(t.Port->Device->isEnabled());
    EXPECT_FALSE(t.Port->Trace->isEnabled());
    EXPECT_TRUE(t.Port->TxNote->isVisibleTo(t.Port));

    t.Port->Trace->setText(t.h.dir.filePath("tx.vcd"));
    t.Save();
    EXPECT_TRUE(t.newLog.writes.empty());
    EXPECT_EQ(f.Io().Port().Describe(), "test");
    EXPECT_EQ(t.h.Read("Port", "Trace"), "<absent>");

    f.Radio().SetTransmitting(false);
    t.Open();
    EXPECT_TRUE(t.Port->Device->isEnabled());
    EXPECT_FALSE(t.Port->TxNote->isVisibleTo(t.Port));
}

TEST(PortGroup, StationsAndAudioInputAreSavedOnlyWhenEdited)
{
    DialogHarness t;
    t.h.store->WriteSetting("Port", "Device", "sim");
    t.Start();
    t.Open();
    EXPECT_TRUE(t.Port->Stations->isVisibleTo(t.Port));
    ASSERT_GE(t.Audio->Input->count(), 2);
    EXPECT_EQ(t.Audio->Input->itemText(0), "auto");
    EXPECT_EQ(t.Audio->Input->itemText(1), "virtual");
    EXPECT_EQ(t.Audio->Input->currentText(), "auto");

    const QByteArray before = t.StoreFile();
    t.Save();
    EXPECT_EQ(t.StoreFile(), before);

    t.Open();
    t.Port->Stations->setText("145500 text");
    t.Audio->Input->setCurrentIndex(1);
    t.Save();
    EXPECT_EQ(t.h.Read("Simulator", "Stations"), "145500 text");
    EXPECT_EQ(t.h.Read("Audio", "Input"), "virtual");
    EXPECT_EQ(t.h.Read(kFlags, "LOCK"), "1");
    EXPECT_EQ(t.h.Read(kSettings, "Buttom_boundary"), "47000");

    // A stored input that is not there now stays the choice.
    t.h.store->WriteSetting("Audio", "Input", "USB Audio Device");
    t.Open();
    EXPECT_EQ(t.Audio->Input->currentText(), "USB Audio Device");
}

// A virtual receiver the dialog opens is set up as the store says (its IF
// and stations), with the stations as typed in this very save.
TEST(PortGroup, VirtualReceiverOpenedHereTakesTheStoredSettings)
{
    DialogHarness t;
    t.realSimulator = true;
    t.h.store->WriteSetting("Simulator", "IF", "10700");
    t.h.store->WriteSetting("Simulator", "Stations", "60000 on");
    auto& f = t.Start();
    t.Open();
    Choose(t.Port->Device, "sim");
    t.Save();
    ASSERT_TRUE(t.h.toolkit.shown.empty());
    const radio::VirtualReceiver* receiver = radio::FindVirtualReceiver(f.Io().Port());
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->IntermediateFreq(), 10700);
    ASSERT_EQ(receiver->Stations().size(), 1u);
    EXPECT_EQ(receiver->Stations()[0].frequency, 60000);

    t.Open();
    t.Port->Stations->setText("61000 on; 62000 2/2");
    t.Port->Trace->setText(t.h.dir.filePath("sim.vcd"));
    t.Save();
    ASSERT_TRUE(t.h.toolkit.shown.empty());
    receiver = radio::FindVirtualReceiver(f.Io().Port());
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->IntermediateFreq(), 10700);
    ASSERT_EQ(receiver->Stations().size(), 2u);
    EXPECT_EQ(receiver->Stations()[0].frequency, 61000);
    EXPECT_EQ(t.h.Read("Simulator", "Stations"), "61000 on; 62000 2/2");
}

// Stations edited alone reach the virtual receiver in use at once: it keeps
// its tuning and hears a new station on the shown frequency.
TEST(PortGroup, StationsEditedAloneTakeEffectAtOnce)
{
    DialogHarness t;
    t.realSimulator = true;
    t.h.store->WriteSetting("Simulator", "Stations", "60000 on");
    auto& f = t.Start();
    t.Open();
    Choose(t.Port->Device, "sim");
    t.Save();
    radio::VirtualReceiver* receiver = radio::FindVirtualReceiver(f.Io().Port());
    ASSERT_NE(receiver, nullptr);
    const auto tuned = receiver->TunedFrequency();
    ASSERT_TRUE(tuned.has_value());
    EXPECT_EQ(receiver->ReadStatus(), radio::kStatusIdle);

    t.Open();
    t.Port->Stations->setText(f.Label1->text() + " on; nonsense");
    t.Save();
    EXPECT_EQ(radio::FindVirtualReceiver(f.Io().Port()), receiver);   // not reopened
    EXPECT_EQ(receiver->TunedFrequency(), tuned);
    ASSERT_EQ(receiver->Stations().size(), 1u);
    EXPECT_EQ(receiver->ReadStatus(), 63);
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);   // the entry that cannot be read
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("nonsense"));
    EXPECT_EQ(t.h.Read("Simulator", "Stations"), f.Label1->text() + " on; nonsense");
}

// A virtual receiver opened by the dialog says which station entries it
// could not read, as one opened at start-up does.
TEST(PortGroup, VirtualReceiverOpenedHereReportsUnreadableStations)
{
    DialogHarness t;
    t.realSimulator = true;
    t.h.store->WriteSetting("Simulator", "Stations", "60000 on; 61000 sometimes");
    t.Start();
    t.Open();
    Choose(t.Port->Device, "sim");
    t.Save();
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("61000 sometimes"));
    EXPECT_EQ(t.h.Read("Port", "Device"), "sim");
}

// The trace is started afresh: typed as the store's own path it would wipe
// every channel and setting. Refused, and the store stays as it was; someone
// else's file is overwritten only after a Yes.
TEST(PortGroup, TracePathThatWouldWipeTheStoreIsRefusedAnotherFileIsAskedAbout)
{
    DialogHarness t;
    auto& f = t.Start();
    auto& d = t.Open();
    const QByteArray before = t.StoreFile();
    ASSERT_FALSE(before.isEmpty());

    t.Port->Trace->setText(t.h.storePath);
    t.Save();
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("файл настроек")) << t.h.toolkit.shown[0].text.toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(t.StoreFile(), before);
    EXPECT_EQ(settings::TracePathOf(f.Io().Port()), "");

    const QString notes = t.h.dir.filePath("notes.txt");
    ASSERT_TRUE(telvaro_test::WriteFile(notes, "keep me\n"));
    t.Port->Trace->setText(notes);
    t.h.toolkit.answers = {false};
    t.Save();
    ASSERT_EQ(t.h.toolkit.shown.size(), 2u);
    EXPECT_EQ(t.h.toolkit.shown[1].buttons, mainwin::MessageButtons::YesNo);
    EXPECT_EQ(ReadFile(notes), "keep me\n");
    EXPECT_EQ(t.h.Read("Port", "Trace"), "<absent>");

    t.h.toolkit.answers = {true};
    t.Save();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(ReadFile(notes).startsWith("$date"));
    EXPECT_EQ(t.h.Read("Port", "Trace"), notes);
}

// A trace that stops writing (full disk) is said once, and the port line
// keeps saying it.
TEST(PortGroup, TraceThatStopsWritingIsReportedOnceAndShownOnThePortLine)
{
    DialogHarness t;
    auto& f = t.Start();
    t.Open();
    const QString trace = t.h.dir.filePath("t.vcd");
    t.Port->Trace->setText(trace);
    t.Save();
    auto* port = dynamic_cast<radio::TracePort*>(&f.Io().Port());
    ASSERT_NE(port, nullptr);

    // The disk fills: a file size limit fails every further write as a
    // full disk does.
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = saved;
    none.rlim_cur = 1;
    ::setrlimit(RLIMIT_FSIZE, &none);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 400; ++k) f.LoadPresentPosition();
        f.Io().Port().Flush();
        f.LoadPresentPosition();
        DialogHarness::Settle();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(f.PortLabel->text().contains("трассировка остановлена")) << f.PortLabel->text().toStdString();
    std::size_t reports = 0;
    for (const auto& m : t.h.toolkit.shown) reports += m.text.contains("трассировк") ? 1 : 0;
    EXPECT_EQ(reports, 1u);
}

// A list with thousands of entries it cannot read gives one box, whether the
// receiver is opened by the dialog or takes the list while running; a list
// longer than a line edit's default limit is kept whole.
TEST(PortGroup, ManyUnreadableStationsGiveOneBox)
{
    QStringList bad;
    for (int i = 0; i < 5000; ++i) bad << QStringLiteral("x%1").arg(i);
    const QString list = QStringLiteral("60000 on; ") + bad.join(QStringLiteral("; "));
    for (bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "receiver opened by the dialog" : "list edited alone");
        DialogHarness t;
        t.realSimulator = true;
        if (opened) t.h.store->WriteSetting("Simulator", "Stations", list);
        t.Start();
        t.Open();
        if (opened) {
            Choose(t.Port->Device, "sim");
        } else {
            Choose(t.Port->Device, "sim");
            t.Save();
            t.h.toolkit.shown.clear();
            t.Open();
            t.Port->Stations->setText(list);
        }
        t.Save();
        ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
        EXPECT_TRUE(t.h.toolkit.shown[0].text.contains(QStringLiteral(": 5000 (\"x0\""))) << t.h.toolkit.shown[0].text.toStdString();
        EXPECT_EQ(t.h.Read("Simulator", "Stations"), list);
    }
}
