// Remote control on the main window: what a client's commands write to the
// port, the window's refusals, a keyed transmission ending with its client,
// the server on real loopback sockets with Debian's rigctl, and the group of
// the settings dialog.

#include "support/gui_fixture.h"

#include "channels/recall.h"
#include "rigctl/rigctl_session.h"
#include "rigctl/window/window_link.h"
#include "scan/scanner.h"
#include "rigctl/page/rigctl_page.h"
#include "settings/form5.h"
#include "settings/dialog_harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <random>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace testsupport;

namespace {

// Takes the first vector by value so that the copy can be extended and returned. Tests build
// expected port traffic with it, as in {8} followed by a load's writes.
std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A loopback address no one listens on now (port 0 is not an address the
// server takes).
QString FreeLoopbackAddress()
{
    // Listening on port 0 makes the system choose an unused port, and the probe closes on return
    // so the server under test can bind it. Another process could still take the port in between.
    QTcpServer probe;
    // An empty string is returned when even the probe cannot listen.
    if (!probe.listen(QHostAddress::LocalHost, 0)) return {};
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

// A main window loaded and marked active, with the channel recall and the scanner attached.
// Channel 3 transmits in band and channel 4 does not, so tests can key either one.
struct RemoteFixture {
    MainWindowHarness h;
    mainwin::Form1* f = nullptr;
    channels::ChannelRecall* recall = nullptr;
    scan::Scanner* scanner = nullptr;

    RemoteFixture()
    {
        // The window starts at the kBack frequency of 145500 kHz. The socket tests read this back
        // as 145500000.
        WriteDefaults(*h.store);
        h.store->WriteSetting(radio::kChannelsRx, "$3", "145500");
        h.store->WriteSetting(radio::kChannelsTx, "$3", "144900");
        h.store->WriteSetting(radio::kChannelsRx, "$4", "145600");
        // Gives the refusal tests a channel whose transmit frequency the switch rejects.
        h.store->WriteSetting(radio::kChannelsTx, "$4", "300000");   // outside the band
        h.store->WriteSetting(radio::kFlags, radio::kBack, "145500");
        // The form must be built before the recall and the scanner can attach to it.
        f = &h.Build();
        recall = channels::AttachChannelRecall(*f);
        scanner = scan::AttachScanner(*f);
        f->Form_Load();
        h.tracker->NoteActive(f);
        // Clears the writes made during load, so each test's expected writes start from an empty
        // log.
        h.log.Clear();
    }
};

// A client of the window without sockets: the session on the window's radio.
struct Client {
    // The session is given a fixed peer address. The window's status text names this address when
    // the session is closed.
    explicit Client(mainwin::Form1& f) : radio(f.Remote()), session(radio, QStringLiteral("127.0.0.1:40000")) {}
    // Feeds raw text that may hold several command lines and returns every reply concatenated, for
    // example "T 1\nt\n" gives "RPRT 0\n1\n".
    std::string operator()(const char* line) { return session.Feed(line).reply.toStdString(); }
    radio::RemoteRadio& radio;
    radio::RigctlSession session;
};

} // namespace

// The requested frequency snaps down to the selected step. With the 5 kHz option, 145512345 Hz
// shows as 145510 kHz. With Option3 the same request shows as 145500. Anything below 47000000 Hz
// or above the band is refused with RPRT -1.
TEST(RemoteWindow, SetFrequencyTunesAsTheSliderDoes)
{
    const struct {
        QRadioButton* mainwin::Form1::*option;
        const char* command;
        const char* reply;
        int shown;   // 0: nothing loaded
    } cases[] = {
        {&mainwin::Form1::Option2, "F 145512345\n", "RPRT 0\n", 145510},
        {&mainwin::Form1::Option2, "F 145510055.000000\n", "RPRT 0\n", 145510},
        {&mainwin::Form1::Option1, "F 145512345\n", "RPRT 0\n", 145510},
        {&mainwin::Form1::Option3, "F 145512345\n", "RPRT 0\n", 145500},
        {&mainwin::Form1::Option2, "F 47000000\n", "RPRT 0\n", 47000},
        {&mainwin::Form1::Option2, "F 300000000\n", "RPRT -1\n", 0},
        {&mainwin::Form1::Option2, "F 46999999\n", "RPRT -1\n", 0},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh window, so the step option and the channel state do not carry
        // over between cases.
        RemoteFixture t;
        auto& f = *t.f;
        (f.*c.option)->setChecked(true);
        // A channel is loaded first so the case can show that a remote tune leaves the channel,
        // just as moving the slider does.
        t.recall->NumberButton(3);
        // Captured so that a refused command can be shown to leave the display untouched.
        const QString before = f.Label1->text();
        t.h.log.Clear();
        Client client(f);
        EXPECT_EQ(client(c.command), c.reply) << c.command;
        if (c.shown == 0) {
            EXPECT_TRUE(t.h.log.writes.empty());
            EXPECT_EQ(f.Label1->text(), before);
            continue;
        }
        // The last argument depends on the shown value: 145510 plus 37490 is 183000, above 137975,
        // so it is 8. The case at 47000 gives 84490, so it is 0.
        EXPECT_EQ(t.h.log.writes, Sent1Writes(WordFor(c.shown), c.shown + 37490 > 137975 ? 8 : 0)) << c.command;
        EXPECT_EQ(f.Label1->text(), QString::number(c.shown));
        EXPECT_EQ(f.State().CurrentChannel, 0);   // a hand on the slider leaves the channel
        // The readback is the shown kHz times 1000, not the requested value. After a request of
        // 145512345, f answers 145510000.
        EXPECT_EQ(client("f\n"), std::to_string(c.shown * 1000LL) + "\n");
    }
}

TEST(RemoteWindow, TransmitGoesThroughTheSwitch)
{
    RemoteFixture t;
    auto& f = *t.f;
    Client client(f);
    // Keying writes 8 and then a load made in the transmit switch's sequence. The same feed reads
    // back 1.
    EXPECT_EQ(client("T 1\nt\n"), "RPRT 0\n1\n");
    EXPECT_EQ(t.h.log.writes, Concat({8}, Sent2Writes(WordFor(145500))));
    // While the radio is keyed, the switch's caption reads RX and the slider is disabled, so the
    // user cannot retune during transmission.
    EXPECT_EQ(f.Check4->text(), "RX");
    EXPECT_TRUE(f.Check4->isChecked());
    EXPECT_EQ(f.Label5->text(), "TX");
    EXPECT_FALSE(f.Slider1->isEnabled());
    t.h.log.Clear();
    EXPECT_EQ(client("T 0\nt\n"), "RPRT 0\n0\n");
    // Releasing writes only 0 and reloads nothing, because no channel was loaded.
    EXPECT_EQ(t.h.log.writes, std::vector<int>{0});
    EXPECT_EQ(f.Check4->text(), "TX");
    EXPECT_FALSE(f.Check4->isChecked());
    // Neither keying nor releasing pops up a message box.
    EXPECT_TRUE(t.h.toolkit.shown.empty());
}

TEST(RemoteWindow, AClientGoneWhileKeyedLeavesTransmit)
{
    RemoteFixture t;
    auto& f = *t.f;
    // Channel 3 transmits on 144900 and receives on 145500. The keying load below and the leave
    // sequence after the close use these two values.
    t.recall->NumberButton(3);
    t.h.log.Clear();
    Client client(f);
    EXPECT_EQ(client("T 1\n"), "RPRT 0\n");
    EXPECT_EQ(t.h.log.writes, Concat({8}, Sent2Writes(WordFor(144900))));
    t.h.log.Clear();
    // Closing the session while it holds transmit ends the transmission as though the switch had
    // been released.
    client.session.Closed();
    // The switch's leave sequence: the channel's receive load, then 0.
    EXPECT_EQ(t.h.log.writes, Concat(Sent2Writes(WordFor(145500)), {0}));
    EXPECT_EQ(f.Check4->text(), "TX");
    // The status line names the peer that went away.
    EXPECT_TRUE(f.StatusLabel->text().contains("127.0.0.1:40000"));
    EXPECT_TRUE(f.StatusLabel->text().contains("отключился"));

    // A transmission the user keyed is not the client's to end.
    Client other(f);
    // The user keys first, so the client's T 1 finds transmit already on. The client gets RPRT 0
    // and nothing is written.
    f.Check4->click();
    t.h.log.Clear();
    EXPECT_EQ(other("T 1\n"), "RPRT 0\n");
    other.session.Closed();
    EXPECT_TRUE(f.Transmitting());
    // The closing client does not release a transmission the user started, so no release sequence
    // is written.
    EXPECT_TRUE(t.h.log.writes.empty());
}

TEST(RemoteWindow, RetuningIsRefusedWhereTheWindowLocksItsControls)
{
    const struct {
        const char* what;
        std::function<void(RemoteFixture&)> setUp;
        const char* commands;
        const char* replies;
    } cases[] = {
        {"transmitting", [](RemoteFixture& t) { t.f->Check4->click(); }, "F 145600000\nN 25000\nf\n",
         "RPRT -9\nRPRT -9\n145500000\n"},
        {"range scan", [](RemoteFixture& t) { t.f->Command2->click(); }, "F 145600000\nN 25000\nT 1\nt\n",
         "RPRT -9\nRPRT -9\nRPRT -9\n0\n"},
        {"channel-scan mode", [](RemoteFixture& t) { t.f->Check3->click(); }, "N 25000\nT 1\n",
         "RPRT -9\nRPRT -9\n"},
        {"channel TX outside the band", [](RemoteFixture& t) { t.recall->NumberButton(4); }, "T 1\nt\n",
         "RPRT -9\n0\n"},
    };
    for (const auto& c : cases) {
        RemoteFixture t;
        // The setup's own writes and boxes are cleared next, so the checks see only what the
        // commands caused.
        c.setUp(t);
        t.h.log.Clear();
        t.h.toolkit.shown.clear();
        Client client(*t.f);
        EXPECT_EQ(client(c.commands), c.replies) << c.what;
        EXPECT_TRUE(t.h.log.writes.empty()) << c.what;
        EXPECT_TRUE(t.h.toolkit.shown.empty()) << c.what;   // no box holds the client's answer back
    }
    // The switch's own reason is shown to the user.
    RemoteFixture t;
    // A separate window is used because the loop above checks only the replies. This part checks
    // the reason shown on the status line and that transmit stays off.
    t.recall->NumberButton(4);
    Client client(*t.f);
    client("T 1\n");
    EXPECT_TRUE(t.f->StatusLabel->text().contains("Частота передачи канала 4 (300000) не входит в заданный"));
    EXPECT_FALSE(t.f->Transmitting());
}

TEST(RemoteWindow, UnkeyingWorksWhileTheWindowIsLocked)
{
    // Another window (the library) disables the main window while it is open.
    RemoteFixture t;
    Client client(*t.f);
    EXPECT_EQ(client("T 1\n"), "RPRT 0\n");
    // A disabled window still accepts T 0, so a client can always unkey. F and a new T 1 are
    // refused until the window is enabled again.
    t.f->setEnabled(false);
    t.h.log.Clear();
    EXPECT_EQ(client("F 145600000\nT 0\nt\n"), "RPRT -9\nRPRT 0\n0\n");
    // Only the release is written; the refused F writes nothing.
    EXPECT_EQ(t.h.log.writes, std::vector<int>{0});
    EXPECT_EQ(client("T 1\n"), "RPRT -9\n");
}

TEST(RemoteWindow, StepAndCarrierFollowTheWindow)
{
    RemoteFixture t;
    auto& f = *t.f;
    Client client(f);
    // The step reads 5000 Hz at start. Setting 25000 selects Option3, and that option loads the
    // lower band edge, so f then reads 47000000.
    EXPECT_EQ(client("n\nN 25000\nn\nf\n"), "5000\nRPRT 0\n25000\n47000000\n");
    EXPECT_TRUE(f.Option3->isChecked());
    EXPECT_EQ(f.Label3->text(), "25");
    EXPECT_EQ(t.h.log.writes, Sent1Writes(WordFor(47000), 0));   // the option's own load of the lower edge
    t.h.log.Clear();
    // When the step is already the requested one, no option is re-selected and no load is
    // repeated.
    EXPECT_EQ(client("N 25000\n"), "RPRT 0\n");   // already so: nothing happens
    EXPECT_TRUE(t.h.log.writes.empty());

    EXPECT_EQ(client("\\get_dcd\n"), "0\n");
    // The DCD answer follows the window's own state, which changes only on the Timer6 tick. Both
    // requests in the next feed answer 1 once that tick has read the new idle status.
    t.h.log.idleStatus = 63;
    f.Timer6_Timer();
    EXPECT_EQ(client("\\get_dcd\n\x8b\n"), "1\n1\n");

    // The band edges of the store are the ranges a client is told about.
    t.h.store->WriteSetting(radio::kSettings, radio::kTopBoundary, "174000");
    // Stored settings reach the ranges a client is told only after ApplyStoredSettings. The top
    // boundary of 174000 kHz then appears as 174000000 Hz in dump_state.
    f.ApplyStoredSettings();
    EXPECT_NE(client("\\dump_state\n").find("47000000.000000 174000000.000000 0x20"), std::string::npos);
}

// ---------------------------------------------------------------- sockets

namespace {

// Runs a program while the event loop (and so the server) keeps going.
struct Ran {
    // Stays -1 when the program crashed, was killed or never ran.
    int exitCode = -1;
    QString out;
};
// Runs the child inside a nested event loop so the in-process server keeps answering it. The loop
// ends when the child finishes, fails to start, or 30 seconds pass.
Ran RunWhileServing(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    QEventLoop loop;
    // The connections are made before start, so a start failure still ends the loop.
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
        // Closing stdin after the input lets a program that reads commands from it see the end of
        // its input.
        p.closeWriteChannel();
    }
    loop.exec();
    // A child still running after the timeout is killed and reaped, so the QProcess is not
    // destroyed while running.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput())};
}

// Processes events for about ms milliseconds, letting socket disconnects and the server's reaction
// to them happen before the next check.
void Spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(RemoteServer, DebianRigctlDrivesTheWindow)
{
    const QString rigctl = QStandardPaths::findExecutable(QStringLiteral("rigctl"));
    // The test is skipped, not failed, on machines without rigctl.
    if (rigctl.isEmpty()) GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
    RemoteFixture t;
    auto& f = *t.f;
    auto* host = new remote::RemoteControlHost(f.Remote(), f);
    // Configure returns an empty string on success.
    ASSERT_EQ(host->Configure(true, FreeLoopbackAddress()), "");
    const QString where = host->Server().Address();
    ASSERT_TRUE(where.startsWith("127.0.0.1:"));
    auto run = [&](QStringList commands, const QByteArray& input = {}) {
        // Each run is a new rigctl process against Hamlib's network model 2 at the server's
        // address. Every check below therefore covers a full connect, command and disconnect.
        return RunWhileServing(rigctl, QStringList{"-m", "2", "-r", where} + commands, input);
    };

    Ran r = run({"f"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "145500000\n");
    // Connecting and reading the frequency causes no port writes.
    EXPECT_TRUE(t.h.log.writes.empty());   // opening a session reads only

    // The same snapping as the in-process cases applies: 145512345 becomes 145510 kHz, with the
    // last argument 8.
    r = run({"F", "145512345"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(t.h.log.writes, Sent1Writes(WordFor(145510), 8));
    EXPECT_EQ(f.Label1->text(), "145510");
    EXPECT_EQ(run({"f"}).out, "145510000\n");
    // The mode readback is FM with a passband of 15000.
    EXPECT_EQ(run({"m"}).out, "FM\n15000\n");
    EXPECT_EQ(run({"t"}).out, "0\n");
    EXPECT_EQ(run({"get_dcd"}).out, "0\n");
    t.h.log.idleStatus = 63;
    f.Timer6_Timer();
    EXPECT_EQ(run({"get_dcd"}).out, "1\n");

    // Keyed in one session, read back, and let go when rigctl quits.
    t.h.log.Clear();
    // With "-", rigctl reads its commands from stdin. The session keys and reads back, then ends
    // when rigctl exits at the end of input.
    r = run({"-"}, "T 1\nt\n");
    EXPECT_TRUE(r.out.contains("t 1")) << r.out.toStdString();
    // Gives the server time to notice the disconnect and run the release. Only then do the writes
    // end in 0.
    Spin(200);
    EXPECT_EQ(t.h.log.writes, Concat(Concat({8}, Sent2Writes(WordFor(145510))), {0}));
    EXPECT_FALSE(f.Transmitting());
    // The finished client is no longer counted.
    EXPECT_EQ(host->Server().ClientCount(), 0);

    // What the client made of the state it was told.
    r = run({"1"});
    EXPECT_TRUE(r.out.contains("Mode list: FM")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("VFO list: VFOA"));
    EXPECT_TRUE(r.out.contains("PTT type:\tRig capable"));
    EXPECT_TRUE(r.out.contains("DCD type:\tRig capable"));
    // Hamlib's check of the ranges it was told (a transmit range without a power is "Bad (-3)").
    EXPECT_TRUE(r.out.contains(QRegularExpression("RX ranges #1 status[^\\n]*:\\s*OK"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QRegularExpression("TX ranges #1 status[^\\n]*:\\s*OK")));
    EXPECT_FALSE(r.out.contains(QRegularExpression("Overall backend warnings:[^\\n]*TX")));
}

TEST(RemoteServer, GarbageClosesOnlyThatConnection)
{
    RemoteFixture t;
    auto* host = new remote::RemoteControlHost(t.f->Remote(), *t.f);
    ASSERT_EQ(host->Configure(true, FreeLoopbackAddress()), "");
    // The port is the text after the last colon of the normalized address.
    const quint16 port = host->Server().Address().section(':', -1).toUShort();

    // Connected before the flood, so it shows that one connection's bad input does not drop the
    // others.
    QTcpSocket patient;   // a client with nothing to say stays served
    patient.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(patient.waitForConnected(5000));

    QTcpSocket flood;
    flood.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(flood.waitForConnected(5000));
    // A fixed seed makes the 1 MiB of bytes the same on every run.
    std::mt19937 random(12);
    QByteArray garbage(1 << 20, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    flood.write(garbage);
    QElapsedTimer clock;
    clock.start();
    // Waits up to 10 seconds for the server to close the flooding connection. processEvents lets
    // the in-process server read the data and act on it.
    while (flood.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_NE(flood.state(), QAbstractSocket::ConnectedState);

    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(next.waitForConnected(5000));
    // Both the connection that predates the flood and one made after it must still get an answer.
    for (QTcpSocket* s : {&patient, &next}) {
        s->write("f\n");
        QByteArray reply;
        clock.restart();
        // Each pass runs the server's events and then polls the client socket. The loop stops at
        // the first full line or after 5 seconds.
        while (!reply.endsWith('\n') && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            s->waitForReadyRead(10);
            reply += s->readAll();
        }
        EXPECT_EQ(reply, "145500000\n");
    }
    EXPECT_TRUE(host->Server().Listening());
    // None of the random bytes left the radio keyed.
    EXPECT_FALSE(t.f->Transmitting());
}

TEST(RemoteServer, AnAddressThatCannotBeOpenedIsSaidOnceAndTheProgramGoesOn)
{
    QTcpServer taken;
    // The port is held by a live listener, so the server's bind to the same address must fail.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
    RemoteFixture t;
    t.h.store->WriteSetting(radio::kRemote, radio::kRemoteEnabled, "1");
    t.h.store->WriteSetting(radio::kRemote, radio::kRemoteAddress, address);
    t.h.toolkit.shown.clear();
    // Attaching reads the store, tries the address, and shows exactly one box that names it. The
    // host is still created and can be found afterwards, though it is not listening.
    remote::RemoteControlHost* host = remote::AttachRemoteControl(*t.f);
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains(address));
    EXPECT_FALSE(host->Server().Listening());
    EXPECT_TRUE(host->StatusText().startsWith("не работает"));
    EXPECT_EQ(remote::FindRemoteControl(*t.f), host);
}

// Leading and trailing spaces are trimmed, and localhost becomes 127.0.0.1. IPv6 needs brackets,
// the port must lie from 1 to 65535, and other host names are rejected.
TEST(RemoteServer, ListenAddressesAreReadStrictly)
{
    const struct {
        const char* text;
        bool ok;
        bool loopback;
        const char* normal;
    } cases[] = {
        {"127.0.0.1:4532", true, true, "127.0.0.1:4532"},
        {" localhost:4533 ", true, true, "127.0.0.1:4533"},
        {"[::1]:4532", true, true, "[::1]:4532"},
        {"0.0.0.0:4532", true, false, "0.0.0.0:4532"},
        {"192.168.1.5:4532", true, false, "192.168.1.5:4532"},
        {"127.0.0.1", false, false, ""},
        {"127.0.0.1:70000", false, false, ""},
        {"127.0.0.1:0", false, false, ""},   // not "any free port": a client could never find it
        {"127.0.0.1:abc", false, false, ""},
        {"127.0.0.1:-1", false, false, ""},
        {"radio.local:4532", false, false, ""},
        {"::1:4532", false, false, ""},
        {"[::1]4532", false, false, ""},
        {"", false, false, ""},
    };
    for (const auto& c : cases) {
        QString problem;
        const auto parsed = remote::ParseListenAddress(QString::fromLatin1(c.text), &problem);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        // A problem text is set exactly when parsing fails.
        EXPECT_EQ(problem.isEmpty(), c.ok) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(remote::IsLoopback(parsed->host), c.loopback) << c.text;
        EXPECT_EQ(parsed->Text(), QString::fromLatin1(c.normal));
    }
}

// ---------------------------------------------------------------- settings group

TEST(RemoteSettings, GroupSavesAppliesAndWarns)
{
    // Held for the whole loop so the "port in use" case cannot bind.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString takenAddress = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
    const struct {
        const char* what;
        bool enabled;
        QString address;
        // Queued answers for Yes/No boxes, consumed in order.
        std::deque<bool> answers;
        bool applied;
        int boxes;
        QString boxContains;
    } cases[] = {
        {"loopback", true, FreeLoopbackAddress(), {}, true, 0, ""},
        {"off", false, "", {}, true, 0, ""},
        {"not an address", true, "radio:4532", {}, false, 1, "не IP-адрес"},
        {"no port", true, "127.0.0.1", {}, false, 1, "адрес:порт"},
        {"port in use", true, takenAddress, {}, false, 1, takenAddress},
        {"other network, No", true, "192.0.2.1:4532", {false}, false, 1, "нет паролей"},
        // (TEST-NET: never on this machine, so Yes ends in a failure to open.)
        {"other network, Yes", true, "192.0.2.1:4532", {true}, false, 2, "192.0.2.1:4532"},
    };
    for (const auto& c : cases) {
        // A fresh dialog and host for each case, so a server started by one case does not affect
        // the next.
        DialogHarness t;
        auto& f = t.Start();
        auto* host = new remote::RemoteControlHost(f.Remote(), f);
        settings::Form5& dialog = t.Open();
        remote::RigctlPage& group = *t.Remote;
        group.Enabled->setChecked(c.enabled);
        group.Address->setText(c.address);
        t.h.toolkit.shown.clear();
        t.h.toolkit.answers = c.answers;
        t.Save();
        // The dialog closes only when the save was applied.
        EXPECT_EQ(!dialog.isVisible(), c.applied) << c.what;
        ASSERT_EQ(t.h.toolkit.shown.size(), static_cast<std::size_t>(c.boxes)) << c.what;
        if (c.boxes > 0) {
            EXPECT_TRUE(t.h.toolkit.shown.back().text.contains(c.boxContains)) << c.what;
        }
        // The lock flag reads 1 after every save attempt, whether applied or refused.
        EXPECT_EQ(t.h.Read(radio::kFlags, radio::kLock), "1") << c.what;
        if (c.applied) {
            // Saving "off" from a store that never held the key leaves the key absent. Switching
            // off after an enabled save, as in the next test, stores 0.
            EXPECT_EQ(t.h.Read(radio::kRemote, radio::kRemoteEnabled), c.enabled ? "1" : "<absent>") << c.what;
            EXPECT_EQ(host->Server().Listening(), c.enabled) << c.what;
            if (c.enabled) {
                EXPECT_TRUE(group.Status->text().contains("слушает 127.0.0.1:")) << c.what;
            }
        } else {
            // A refused save stores neither the switch nor the address and starts no server.
            EXPECT_EQ(t.h.Read(radio::kRemote, radio::kRemoteEnabled), "<absent>") << c.what;
            EXPECT_EQ(t.h.Read(radio::kRemote, radio::kRemoteAddress), "<absent>") << c.what;
            EXPECT_FALSE(host->Server().Listening()) << c.what;
        }
    }
}

TEST(RemoteSettings, TheDialogSavesTheGroupWithoutRestartingTheTuning)
{
    DialogHarness d;
    auto& f = d.Start();
    auto* host = new remote::RemoteControlHost(f.Remote(), f);
    d.Open();
    EXPECT_EQ(d.Remote->title(), "Удалённое управление");
    EXPECT_TRUE(d.Remote->Status->text().contains("выключено"));
    d.Remote->Enabled->setChecked(true);
    const QString address = FreeLoopbackAddress();
    d.Remote->Address->setText(address);
    // Cleared so the check below shows that saving the group writes nothing to the port.
    d.h.log.Clear();
    d.Save();
    EXPECT_TRUE(host->Server().Listening());
    EXPECT_EQ(d.h.Read(radio::kRemote, radio::kRemoteEnabled), "1");
    EXPECT_EQ(d.h.Read(radio::kRemote, radio::kRemoteAddress), address);
    EXPECT_EQ(d.h.Read(radio::kFlags, radio::kLock), "1");
    EXPECT_TRUE(d.h.log.writes.empty());
    // The main window's label shows the listening address right after the save.
    EXPECT_TRUE(f.RemoteLabel->text().startsWith("rigctl: 127.0.0.1:"));

    d.Open();
    d.Remote->Enabled->setChecked(false);
    d.Save();
    EXPECT_FALSE(host->Server().Listening());
    EXPECT_EQ(d.h.Read(radio::kRemote, radio::kRemoteEnabled), "0");
    EXPECT_EQ(f.RemoteLabel->text(), "rigctl: выключено");
}

// ---------------------------------------------------------------- start from the store

// What the store says at start: "true" switches on as "1" does, and an
// address other computers can reach opens only once the user has said Yes
// to exactly that address.
TEST(RemoteServer, TheStoreIsHeardAtStartAndAnOpenAddressNeedsItsOwnYes)
{
    const QString loopback = FreeLoopbackAddress();
    const QString open = QStringLiteral("192.0.2.1:4532");   // TEST-NET: asked about, then cannot open
    const struct {
        const char* what;
        const char* enabled;
        QString address;
        QString confirmed;   // empty: no confirmation stored
        std::deque<bool> answers;
        bool asked;
        bool listens;
        QString confirmedAfter;   // empty: none stored
        int boxes;
    } cases[] = {
        {"true", "true", loopback, {}, {}, false, true, {}, 0},
        {"TRUE, padded", " TRUE ", loopback, {}, {}, false, true, {}, 0},
        {"false", "false", loopback, {}, {}, false, false, {}, 0},
        {"open, never confirmed, No", "1", open, {}, {false}, true, false, {}, 1},
        {"open, never confirmed, Yes", "1", open, {}, {true}, true, false, open, 2},
        {"open, confirmed", "true", open, open, {}, false, false, open, 1},
        {"open, edited by hand", "1", QStringLiteral("192.0.2.1:4533"), open, {false}, true, false, open, 1},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags every failure in the iteration with the case name, including failures
        // of the ASSERT.
        SCOPED_TRACE(c.what);
        RemoteFixture t;
        t.h.store->WriteSetting(radio::kRemote, radio::kRemoteEnabled, QString::fromLatin1(c.enabled));
        t.h.store->WriteSetting(radio::kRemote, radio::kRemoteAddress, c.address);
        // The confirmation is stored only for cases that have one. The other cases start with it
        // absent.
        if (!c.confirmed.isEmpty()) t.h.store->WriteSetting(radio::kRemote, radio::kRemoteConfirmed, c.confirmed);
        t.h.toolkit.shown.clear();
        t.h.toolkit.answers = c.answers;
        // Attaching reads the switch (case-insensitive and trimmed), the address and the
        // confirmation, then decides whether to ask, to listen, or neither.
        remote::RemoteControlHost* host = remote::AttachRemoteControl(*t.f);
        ASSERT_EQ(t.h.toolkit.shown.size(), static_cast<std::size_t>(c.boxes));
        if (c.asked) {
            EXPECT_EQ(t.h.toolkit.shown[0].buttons, mainwin::MessageButtons::YesNo);
            EXPECT_TRUE(t.h.toolkit.shown[0].text.contains(c.address));
            EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("нет паролей"));
        }
        if (c.boxes > 0) {
            EXPECT_TRUE(t.h.toolkit.shown.back().text.contains(c.address));
        }
        EXPECT_EQ(host->Server().Listening(), c.listens);
        // Only asked cases reach front(), and each of them has one answer queued.
        if (c.asked && c.answers.front() == false) {
            EXPECT_TRUE(host->StatusText().contains("не подтверждён")) << host->StatusText().toStdString();
        }
        // Yes stores the confirmed address even when the bind then fails. A hand-edited address
        // that gets No keeps the older confirmation.
        EXPECT_EQ(t.h.Read(radio::kRemote, radio::kRemoteConfirmed),
                  c.confirmedAfter.isEmpty() ? QStringLiteral("<absent>") : c.confirmedAfter);
    }
}

// ---------------------------------------------------------------- whole saves

TEST(RemoteSettings, AnAddressThatCannotBeOpenedStopsTheWholeSave)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString takenAddress = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
    DialogHarness d;
    auto& f = d.Start();
    auto* host = new remote::RemoteControlHost(f.Remote(), f);
    auto& dialog = d.Open();
    // A byte snapshot of the whole store, so the check covers every page and not just the remote
    // group.
    const QByteArray before = d.StoreFile();
    // Pages before the server's and after it, changed with it.
    d.Audio->Input->setCurrentIndex(1);
    d.ScanExtras->PriorityChannel->setText("3");
    d.Remote->Enabled->setChecked(true);
    d.Remote->Address->setText(takenAddress);
    d.h.toolkit.shown.clear();
    d.Save();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(d.h.toolkit.shown.size(), 1u);
    // The failure box names the group by its title and quotes the address.
    EXPECT_TRUE(d.h.toolkit.shown[0].text.contains("Удалённое управление"));
    EXPECT_TRUE(d.h.toolkit.shown[0].text.contains(takenAddress));
    EXPECT_EQ(d.StoreFile(), before);
    EXPECT_FALSE(host->Server().Listening());

    // The same address with its listener gone: everything is saved.
    taken.close();
    d.Save();
    EXPECT_FALSE(dialog.isVisible());
    // Audio input index 1 is stored as "virtual".
    EXPECT_EQ(d.h.Read("Audio", "Input"), "virtual");
    EXPECT_EQ(d.h.Read("Scan", "PriorityChannel"), "3");
    EXPECT_EQ(d.h.Read(radio::kRemote, radio::kRemoteAddress), takenAddress);
    EXPECT_TRUE(host->Server().Listening());

    // Saving what already runs tries no second bind on its own address.
    d.Open();
    // The leading space is trimmed to the running address. The host sees no change, does not bind
    // a second time, and the save succeeds.
    d.Remote->Address->setText(" " + takenAddress);
    d.Save();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(host->Server().Listening());
}

// ---------------------------------------------------------------- keepalive

namespace {

// The server's end of the connection whose client end is `clientPort`.
int ServerSideSocket(quint16 serverPort, quint16 clientPort)
{
    // Client and server live in this process, so both ends of the connection are found among its
    // own descriptors. The client end has the ports the other way round and does not match. The
    // result is -1 if no descriptor matches.
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in local{}, peer{};
        socklen_t n = sizeof local, m = sizeof peer;
        // Descriptors that are not IPv4 sockets are skipped, as are sockets that have no peer.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &n) != 0 || local.sin_family != AF_INET) continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &m) != 0) continue;
        if (ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == clientPort) return fd;
    }
    return -1;
}

int IntOption(int fd, int level, int name)
{
    int value = -1;
    socklen_t n = sizeof value;
    // Returns -1 when the option cannot be read.
    return getsockopt(fd, level, name, &value, &n) == 0 ? value : -1;
}

} // namespace

// A client whose machine lost power leaves no close behind: keepalive
// probes find it within a minute or so and end its session.
TEST(RemoteServer, ClientConnectionsAreProbedByKeepalive)
{
    RemoteFixture t;
    auto* host = new remote::RemoteControlHost(t.f->Remote(), *t.f);
    ASSERT_EQ(host->Configure(true, FreeLoopbackAddress()), "");
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, host->Server().Address().section(':', -1).toUShort());
    ASSERT_TRUE(client.waitForConnected(5000));
    // Waits up to 100 × 10 ms for the server to accept the connection, so the descriptor exists
    // before the search.
    for (int i = 0; i < 100 && host->Server().ClientCount() == 0; ++i) Spin(10);
    ASSERT_EQ(host->Server().ClientCount(), 1);
    const int fd = ServerSideSocket(host->Server().Address().section(':', -1).toUShort(), client.localPort());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(IntOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    const int idle = IntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE);
    const int interval = IntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL);
    const int count = IntOption(fd, IPPROTO_TCP, TCP_KEEPCNT);
    EXPECT_GT(idle, 0);
    EXPECT_GT(interval, 0);
    EXPECT_GT(count, 0);
    // Idle time plus all probes bounds how long a dead peer can hold a session. The bound here is
    // 90 seconds.
    EXPECT_LE(idle + interval * count, 90);
}

TEST(RemoteServer, TheTransmitLimitComesFromTheStore)
{
    const struct {
        const char* stored;   // nullptr: absent
        int seconds;
    } cases[] = {{nullptr, 180}, {"60", 60}, {" 0 ", 0}, {"abc", 180}, {"-5", 180}};
    for (const auto& c : cases) {
        RemoteFixture t;
        if (c.stored) t.h.store->WriteSetting(radio::kRemote, radio::kRemoteTransmitLimit, c.stored);
        remote::AttachRemoteControl(*t.f);
        EXPECT_EQ(t.f->Remote().TransmitLimit(), c.seconds) << (c.stored ? c.stored : "absent");
    }
}
