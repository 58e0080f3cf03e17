// The network rig protocol on a fake radio: exact replies to a table of
// inputs, the session's own limits, and a keyed transmission ending with
// the connection.

#include "rigctl/rigctl_session.h"
#include "rig/tuning.h"
#include "support/fake_remote_radio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using radio::RemoteResult;

namespace {

using FakeRadio = fakes::FakeRemoteRadio;

// Feeds one chunk of bytes to the session and returns only the reply text. It drops the close flag
// and reason, which QuitAndLimitsEndTheConnection checks on its own.
std::string Send(radio::RigctlSession& s, const std::string& in)
{
    return s.Feed(QByteArray::fromStdString(in)).reply.toStdString();
}

// One row of the rigctld table: the raw input bytes and the exact reply expected.
struct Case {
    const char* input;
    const char* reply;
};

} // namespace

TEST(RigctlSession, RepliesAsRigctld)
{
    // The read replies all come from the fake radio's starting state of 145500000 Hz, FM and a
    // 5000 Hz step. Several commands on one line are answered in order, and blank lines give no
    // reply at all.
    const Case cases[] = {
        // reads
        {"f\n", "145500000\n"},
        {"\\get_freq\n", "145500000\n"},
        {"m\n", "FM\n15000\n"},
        {"v\n", "VFOA\n"},
        {"t\n", "0\n"},
        {"\x8b\n", "0\n"},
        {"\\get_dcd\n", "0\n"},
        {"s\n", "0\nVFOA\n"},
        {"n\n", "5000\n"},
        {"\\chk_vfo\n", "0\n"},
        {"\\get_powerstat\n", "1\n"},
        {"\\get_lock_mode\n", "0\n"},
        {"_\n", "Telvaro\n"},
        {"\\get_vfo_info VFOA\n", "145500000\nFM\n15000\n0\n0\n"},
        // several per line, glued, CRLF, runs of blanks
        {"f m t\n", "145500000\nFM\n15000\n0\n"},
        {"fmv\n", "145500000\nFM\n15000\nVFOA\n"},
        {"f\r\n", "145500000\n"},
        {"F  145600000 f\n", "RPRT 0\n145600000\n"},
        {"F 145600000.000000\n", "RPRT 0\n"},
        {"F 1.456e8\n", "RPRT 0\n"},
        // a VFO name where this one-VFO radio needs none
        {"f VFOA\n", "145500000\n"},
        {"F currVFO 145600000\n", "RPRT 0\n"},
        // sets
        {"M FM 0\n", "RPRT 0\n"},
        {"M FM -1\n", "RPRT 0\n"},
        {"M USB 0\n", "RPRT -1\n"},
        {"V VFOA\n", "RPRT 0\n"},
        {"V VFOB\n", "RPRT -11\n"},
        {"V Nonsense\n", "RPRT -16\n"},
        {"S 0 VFOA\n", "RPRT 0\n"},
        {"S 1 VFOB\n", "RPRT -11\n"},
        {"N 10000\n", "RPRT 0\n"},
        {"N 12500\n", "RPRT -1\n"},
        {"\\set_powerstat 1\n", "RPRT 0\n"},
        {"\x87 0\n", "RPRT -11\n"},
        {"\\set_vfo_opt 0\n", "RPRT 0\n"},
        {"\\set_vfo_opt 1\n", "RPRT -11\n"},
        {"\\set_lock_mode 0\n", "RPRT 0\n"},
        {"AOS\nLOS\n", "RPRT 0\nRPRT 0\n"},
        // extended replies
        {"+f\n", "get_freq:\nFrequency: 145500000\nRPRT 0\n"},
        {";m\n", "get_mode:;Mode: FM;Passband: 15000;RPRT 0\n"},
        {"+F 145600000\n", "set_freq: 145600000\nRPRT 0\n"},
        {";T 1\n", "set_ptt: 1;RPRT 0\n"},
        {"+\\get_trn\n", "get_trn:\nRPRT -18\n"},
        {"+s\n", "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"},
        {"|\\get_dcd\n", "get_dcd:|DCD: 0|RPRT 0\n"},
        {",v\n", "get_vfo:,VFO: VFOA,RPRT 0\n"},
        {"+\\chk_vfo\n", "ChkVFO: 0\n"},
        {"+f m\n", "get_freq:\nFrequency: 145500000\nRPRT 0\nFM\n15000\n"},
        // what this radio cannot do, unknown commands, missing and bad arguments
        {"I 145600000.000000 f\n", "RPRT -11\n145500000\n"},
        {"l STRENGTH\n", "RPRT -11\n"},
        {"\\halt\n", "RPRT -11\n"},
        {"b CQ CQ DE TEST\n", "RPRT -11\n"},
        {"\\no_such_command\n", "RPRT -11\n"},
        {"y\xee\n", "RPRT -11\n"},
        {"\xee f\n", "RPRT -11\n145500000\n"},
        {"F\n", "RPRT -1\n"},
        {"F abc\n", "RPRT -1\n"},
        {"F nan\n", "RPRT -1\n"},
        {"F 300000000\n", "RPRT -1\n"},
        {"T 4\n", "RPRT -1\n"},
        {"T on\n", "RPRT -1\n"},
        {"M FM\n", "RPRT -1\n"},
        {"+T\n", "set_ptt:\nRPRT -1\n"},
        {"\n\n   \n", ""},
    };
    // Each case gets a fresh radio and session, so a set in one row cannot change a read in the
    // next.
    for (const Case& c : cases) {
        FakeRadio radio;
        radio::RigctlSession s(radio, QStringLiteral("peer"));
        EXPECT_EQ(Send(s, c.input), c.reply) << "input: " << c.input;
    }
}

TEST(RigctlSession, SetsReachTheRadioAndRefusalsAreRejected)
{
    FakeRadio radio;
    radio::RigctlSession s(radio, QStringLiteral("c1"));
    // T 2 keys just as T 1 does, so the following t reads 1. The calls are recorded in command
    // order and carry the peer name given to the session.
    EXPECT_EQ(Send(s, "F 145512345\nT 2\nt\nN 25000\nT 0\n"), "RPRT 0\nRPRT 0\n1\nRPRT 0\nRPRT 0\n");
    EXPECT_EQ(radio.calls, (std::vector<std::string>{"Tune 145512345", "Key c1", "Step 25000", "Unkey c1"}));

    // With the radio refusing, each set still reaches it but is answered RPRT -9. The frequency
    // read back stays at the last accepted 145512345.
    radio.refuse = true;
    radio.calls.clear();
    EXPECT_EQ(Send(s, "F 145500000\nN 5000\nT 1\nf\n"), "RPRT -9\nRPRT -9\nRPRT -9\n145512345\n");
    // Asking for the state the set is already in switches nothing.
    EXPECT_EQ(Send(s, "T 0\n"), "RPRT 0\n");
    // The three calls are the refused Tune, Step and Key. The T 0 sent while not transmitting adds
    // none.
    EXPECT_EQ(radio.calls.size(), 3u);
}

TEST(RigctlSession, InputArrivesInPieces)
{
    FakeRadio radio;
    radio::RigctlSession s(radio, QStringLiteral("peer"));
    // Input without a newline is held back. The two pieces join into one \dump_caps line, which is
    // answered only once its newline arrives together with the following f.
    EXPECT_EQ(Send(s, "\\dump"), "");
    EXPECT_EQ(Send(s, "_caps"), "");
    const std::string caps = Send(s, "\nf\n");
    EXPECT_EQ(caps.rfind("Caps dump for model: 2\n", 0), 0u);
    EXPECT_NE(caps.find("Can get DCD:\tY\n"), std::string::npos);
    // The last 17 characters are the dump's RPRT 0 followed by the f reply, which shows that both
    // commands ran in order.
    EXPECT_EQ(caps.substr(caps.size() - 17), "RPRT 0\n145500000\n");
}

TEST(RigctlSession, DumpStateCarriesTheBandAndEndsInDone)
{
    FakeRadio radio;
    radio::RigctlSession s(radio, QStringLiteral("peer"));
    const std::string d = Send(s, "\\dump_state\n");
    // Receive: no power; transmit: a power range, without which Hamlib calls the range bad.
    EXPECT_EQ(d.rfind("1\n2\n0\n47000000.000000 220000000.000000 0x20 -1 -1 0x1 0x0\n0 0 0 0 0 0 0\n"
                      "47000000.000000 220000000.000000 0x20 5000 100000 0x1 0x0\n0 0 0 0 0 0 0\n",
                      0),
              0u);
    // The steps 5000, 10000 and 25000 Hz and the 15000 Hz passband appear as lists, each list
    // ending in 0 0.
    EXPECT_NE(d.find("\n0x20 5000\n0x20 10000\n0x20 25000\n0 0\n0x20 15000\n0 0\n"), std::string::npos);
    EXPECT_NE(d.find("\ntargetable_vfo=0x3\n"), std::string::npos);
    EXPECT_EQ(d.substr(d.size() - 5), "done\n");
    // The one-byte form of the command must give the same text as the long name.
    EXPECT_EQ(Send(s, "\x8f\n"), d);
}

TEST(RigctlSession, QuitAndLimitsEndTheConnection)
{
    struct Ending {
        std::string input;
        std::string reply;
        bool reason;
    };
    // Quit ends the connection with no reason and with its reply, and commands after it are not
    // run. An over-long line, blank or not, ends it with a reason. So do sixteen lines in a row
    // that each start with an unknown command.
    const Ending endings[] = {
        {"q\nf\n", "RPRT 0\n", false},
        {"f Q f\n", "145500000\nRPRT 0\n", false},
        {"+q\n", "quit:\nRPRT 0\n", false},
        {std::string(radio::RigctlSession::kMaxLine + 1, 'x'), "", true},
        {std::string(radio::RigctlSession::kMaxLine + 1, ' ') + "f\n", "", true},
        {"\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee\n\xee" "f\n", "", true},
    };
    for (const Ending& e : endings) {
        FakeRadio radio;
        radio::RigctlSession s(radio, QStringLiteral("peer"));
        const radio::RigctlOutput out = s.Feed(QByteArray::fromStdString(e.input));
        EXPECT_TRUE(out.close) << e.input.substr(0, 20);
        // closeReason is empty exactly for the quit endings, which is why the reply is compared
        // only for those.
        EXPECT_EQ(out.closeReason.isEmpty(), !e.reason) << e.input.substr(0, 20);
        if (!e.reason) {
            EXPECT_EQ(out.reply.toStdString(), e.reply);
        }
        // Once ended, the session answers nothing, even to a valid command.
        EXPECT_TRUE(s.Feed("f\n").reply.isEmpty());   // nothing more after the end
    }
    // Unknown commands with good ones between them are mistakes, not a flood.
    FakeRadio radio;
    radio::RigctlSession s(radio, QStringLiteral("peer"));
    std::string mixed;
    // Forty lines that each pair an unknown command with f keep the connection open, so the good
    // command between them resets the run.
    for (int i = 0; i < 40; ++i) mixed += "\xee f\n";
    EXPECT_FALSE(s.Feed(QByteArray::fromStdString(mixed)).close);
}

TEST(RigctlSession, ATransmissionKeyedByAClientEndsWithItsConnection)
{
    // The client's own transmission is dropped when it goes.
    {
        FakeRadio radio;
        radio::RigctlSession s(radio, QStringLiteral("127.0.0.1:5000"));
        Send(s, "T 1\n");
        // Closed() drops the transmission that this session keyed and records Drop with the peer
        // name.
        s.Closed();
        EXPECT_FALSE(radio.tx);
        EXPECT_EQ(radio.calls.back(), "Drop 127.0.0.1:5000");
    }
    // Not after it unkeyed itself, nor when the transmission on air is a
    // later one (unkeyed elsewhere and keyed again by the user).
    {
        FakeRadio radio;
        radio::RigctlSession s(radio, QStringLiteral("a"));
        // After its own T 0 the session no longer owns a transmission, so the user's later keying
        // survives Closed().
        Send(s, "T 1\nT 0\n");
        radio.tx = true;   // the user keys
        s.Closed();
        EXPECT_TRUE(radio.tx);
    }
    {
        FakeRadio radio;
        radio::RigctlSession s(radio, QStringLiteral("a"));
        Send(s, "T 1\n");
        radio.tx = false;
        radio.tx = true;
        // Raising txCount marks the transmission on air as a new one, so Closed() leaves it alone
        // even though this session keyed the earlier one.
        ++radio.txCount;
        s.Closed();
        EXPECT_TRUE(radio.tx);
    }
    // A client that finds the set transmitting does not own that transmission.
    {
        FakeRadio radio;
        radio.tx = true;
        // The set is already transmitting, with a count of 1, before the session exists. T 1 still
        // answers RPRT 0, but the session does not become the owner.
        radio.txCount = 1;
        radio::RigctlSession s(radio, QStringLiteral("a"));
        EXPECT_EQ(Send(s, "T 1\n"), "RPRT 0\n");
        s.Closed();
        EXPECT_TRUE(radio.tx);
    }
    // "q" ends the connection too.
    {
        FakeRadio radio;
        radio::RigctlSession s(radio, QStringLiteral("a"));
        // T 3 keys as well. After q the session still owns the transmission, and Closed() drops
        // it.
        Send(s, "T 3\nq\n");
        s.Closed();
        EXPECT_FALSE(radio.tx);
    }
}

TEST(RigctlSession, TunePositionIsTheNearestOfTheCurrentStep)
{
    // The band is 47000 to 220000 kHz with a 5 kHz base step. Each case sets the factor, and the
    // slider maximum is recomputed for it.
    radio::TunerState st;
    st.LowerBound = 47000;
    st.UpperBound = 220000;
    st.BaseStep = 5;
    const struct {
        int factor;
        double hz;
        std::optional<std::int32_t> position;
    } cases[] = {
        {1, 145512345, 19702},   // 145510
        {1, 145512500, 19702},   // half: to the even position
        {1, 145510055, 19702},
        {2, 145512345, 9851},    // 145510 at 10 kHz
        {5, 145512345, 3940},    // 145500 at 25 kHz
        {1, 47000000, 0},
        {1, 220000000, 34600},
        {1, 46999999, std::nullopt},
        {1, 220000001, std::nullopt},
        {1, -5, std::nullopt},
    };
    for (const auto& c : cases) {
        st.StepFactor = c.factor;
        // RemoteTunePosition takes Hz. 145512345 Hz is 145512.345 kHz, and (145512.345 - 47000) /
        // 5 = 19702.47, which becomes 19702. 145512500 Hz gives 19702.5, which goes to the even
        // 19702. Frequencies outside 47000000..220000000 Hz give no position, even when they would
        // round onto an edge.
        EXPECT_EQ(radio::RemoteTunePosition(st, c.hz, radio::SliderMaximum(st)), c.position) << c.hz;
    }
}
