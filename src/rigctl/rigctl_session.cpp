/*
 * Implements one client's side of Hamlib's NET rigctl text protocol on top of a RemoteRadio. Feed
 * buffers bytes and hands each complete line to RunLine. RunLine splits the line into commands by
 * one-byte code or backslash name, drops an optional VFO name, collects arguments, runs them
 * through Execute and writes each answer with AppendReply in the default or extended form. The
 * session counts unknown commands and ends itself on too many, on an over-long line or on quit;
 * once it has ended, Feed only asks for the close. Closed, called when the connection goes, drops
 * a transmission this client keyed if it is still the same one.
 */
#include "rigctl_session.h"

#include "rig/tuning.h"

#include <QByteArrayList>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace radio {

namespace {

// Error codes of the protocol. Only "soft" ones: a client does not retry or
// reconnect on them.
constexpr int kOk = 0;
constexpr int kInvalidParam = -1;
constexpr int kRejected = -9;
// Also the answer to every unknown command word in RunLine.
constexpr int kNotAvailable = -11;
constexpr int kInvalidVfo = -16;
constexpr int kDeprecated = -18;

// Reported by get_info and in the caps dump.
constexpr const char* kRigName = "Telvaro";

} // namespace

// What a command does once parsed; the Unsupported and Deprecated entries only choose the error to
// answer with.
enum class RigctlCommand : int {
    SetFreq, GetFreq, SetMode, GetMode, SetVfo, GetVfo, SetPtt, GetPtt, GetDcd, SetSplitVfo, GetSplitVfo,
    SetTs, GetTs, GetPowerstat, SetPowerstat, ChkVfo, DumpState, DumpCaps, GetLockMode, SetLockMode,
    GetVfoInfo, SetVfoOpt, GetInfo, Quit, Unsupported, Deprecated,
};

namespace {

using Id = RigctlCommand;

// Marks a command whose single argument is the rest of the line with trailing blanks removed; an
// empty rest gives no argument.
constexpr int kRestOfLine = -1;

// One row of the table: ByCode looks up the one-byte form and ByName the long form.
struct Command {
    unsigned char code;   // one-byte form; 0 when there is none
    const char* name;     // long form, after the backslash
    int args;             // kRestOfLine: free text up to the end of the line
    Id id;
    bool noVfo;           // never takes a VFO name first
};

// The protocol's command set. What this radio cannot do is still listed, so
// its arguments are taken off the line and the answer is the right error.
constexpr Command kCommands[] = {
    {'F', "set_freq", 1, Id::SetFreq, false},
    {'f', "get_freq", 0, Id::GetFreq, false},
    {'M', "set_mode", 2, Id::SetMode, false},
    {'m', "get_mode", 0, Id::GetMode, false},
    {'I', "set_split_freq", 1, Id::Unsupported, false},
    {'i', "get_split_freq", 0, Id::Unsupported, false},
    {'X', "set_split_mode", 2, Id::Unsupported, false},
    {'x', "get_split_mode", 0, Id::Unsupported, false},
    {'K', "set_split_freq_mode", 3, Id::Unsupported, false},
    {'k', "get_split_freq_mode", 0, Id::Unsupported, false},
    {'S', "set_split_vfo", 2, Id::SetSplitVfo, false},
    {'s', "get_split_vfo", 0, Id::GetSplitVfo, false},
    {'N', "set_ts", 1, Id::SetTs, false},
    {'n', "get_ts", 0, Id::GetTs, false},
    {'L', "set_level", 2, Id::Unsupported, false},
    {'l', "get_level", 1, Id::Unsupported, false},
    {'U', "set_func", 2, Id::Unsupported, false},
    {'u', "get_func", 1, Id::Unsupported, false},
    {'P', "set_parm", 2, Id::Unsupported, false},
    {'p', "get_parm", 1, Id::Unsupported, false},
    {'G', "vfo_op", 1, Id::Unsupported, false},
    {'g', "scan", 2, Id::Unsupported, false},
    {'A', "set_trn", 1, Id::Deprecated, false},
    {'a', "get_trn", 0, Id::Deprecated, false},
    {'R', "set_rptr_shift", 1, Id::Unsupported, false},
    {'r', "get_rptr_shift", 0, Id::Unsupported, false},
    {'O', "set_rptr_offs", 1, Id::Unsupported, false},
    {'o', "get_rptr_offs", 0, Id::Unsupported, false},
    {'C', "set_ctcss_tone", 1, Id::Unsupported, false},
    {'c', "get_ctcss_tone", 0, Id::Unsupported, false},
    {'D', "set_dcs_code", 1, Id::Unsupported, false},
    {'d', "get_dcs_code", 0, Id::Unsupported, false},
    {0x90, "set_ctcss_sql", 1, Id::Unsupported, false},
    {0x91, "get_ctcss_sql", 0, Id::Unsupported, false},
    {0x92, "set_dcs_sql", 1, Id::Unsupported, false},
    {0x93, "get_dcs_sql", 0, Id::Unsupported, false},
    {'V', "set_vfo", 1, Id::SetVfo, true},
    {'v', "get_vfo", 0, Id::GetVfo, true},
    {'T', "set_ptt", 1, Id::SetPtt, false},
    {'t', "get_ptt", 0, Id::GetPtt, false},
    {'E', "set_mem", 1, Id::Unsupported, false},
    {'e', "get_mem", 0, Id::Unsupported, false},
    {'H', "set_channel", kRestOfLine, Id::Unsupported, false},
    {'h', "get_channel", 1, Id::Unsupported, false},
    {'B', "set_bank", 1, Id::Unsupported, false},
    {'_', "get_info", 0, Id::GetInfo, true},
    {'J', "set_rit", 1, Id::Unsupported, false},
    {'j', "get_rit", 0, Id::Unsupported, false},
    {'Z', "set_xit", 1, Id::Unsupported, false},
    {'z', "get_xit", 0, Id::Unsupported, false},
    {'Y', "set_ant", 2, Id::Unsupported, false},
    {'y', "get_ant", 1, Id::Unsupported, false},
    {0x87, "set_powerstat", 1, Id::SetPowerstat, true},
    {0x88, "get_powerstat", 0, Id::GetPowerstat, true},
    {0x89, "send_dtmf", kRestOfLine, Id::Unsupported, false},
    {0x8a, "recv_dtmf", 0, Id::Unsupported, false},
    {'*', "reset", 1, Id::Unsupported, true},
    {'w', "send_cmd", kRestOfLine, Id::Unsupported, true},
    {'W', "send_cmd_rx", kRestOfLine, Id::Unsupported, true},
    {'b', "send_morse", kRestOfLine, Id::Unsupported, false},
    {0x8b, "get_dcd", 0, Id::GetDcd, false},
    {'2', "power2mW", 3, Id::Unsupported, true},
    {'4', "mW2power", 3, Id::Unsupported, true},
    {'1', "dump_caps", 0, Id::DumpCaps, true},
    {'3', "dump_conf", 0, Id::Unsupported, true},
    {0x8f, "dump_state", 0, Id::DumpState, true},
    {0xf0, "chk_vfo", 0, Id::ChkVfo, true},
    {0xf1, "halt", 0, Id::Unsupported, true},   // never stops this program
    {0xf2, "set_vfo_opt", 1, Id::SetVfoOpt, true},
    {0xf3, "get_vfo_info", 1, Id::GetVfoInfo, true},
    {0xf4, "get_vfo_list", 0, Id::Unsupported, true},
    {0xf5, "get_rig_info", 0, Id::Unsupported, true},
    {0xf6, "get_modes", 0, Id::Unsupported, true},
    {0xf7, "get_mode_bandwidths", 1, Id::Unsupported, true},
    {0xf8, "set_clock", kRestOfLine, Id::Unsupported, true},
    {0xf9, "get_clock", 0, Id::Unsupported, true},
    {0xa0, "set_separator", 1, Id::Unsupported, true},
    {0xa1, "get_separator", 0, Id::Unsupported, true},
    {0xa2, "set_lock_mode", 1, Id::SetLockMode, true},
    {0xa3, "get_lock_mode", 0, Id::GetLockMode, true},
    {0xa4, "send_raw", kRestOfLine, Id::Unsupported, true},
    {0x8c, "pause", 1, Id::Unsupported, true},
    {0x8d, "get_twiddle", 0, Id::Unsupported, false},
    {0x8e, "set_twiddle", 1, Id::Unsupported, false},
    {0x94, "send_voice_mem", kRestOfLine, Id::Unsupported, false},
    {0x95, "set_cache", 1, Id::Unsupported, false},
    {0x96, "get_cache", 0, Id::Unsupported, false},
    {0x97, "set_uplink", 1, Id::Unsupported, false},
    {0x98, "password", kRestOfLine, Id::Unsupported, true},
    {0xbb, "stop_morse", 0, Id::Unsupported, false},
    {0xbc, "wait_morse", 0, Id::Unsupported, false},
    {'q', "quit", 0, Id::Quit, true},
    {'Q', "quit", 0, Id::Quit, true},
};

// A linear search of the table. Code 0 is refused first because rows without a one-byte form carry
// 0.
const Command* ByCode(unsigned char code)
{
    if (code == 0) return nullptr;
    for (const Command& c : kCommands)
        if (c.code == code) return &c;
    return nullptr;
}

// The first row with that name wins; 'q' and 'Q' share "quit", so either match is the same
// command. An empty name matches no row.
const Command* ByName(const QByteArray& name)
{
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// Newline is not blank, since Feed has already cut lines at it; a trailing '\r' from CRLF clients
// is skipped like a space.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Names a client may put where a VFO goes; this radio has one, so any of
// them is skipped.
bool IsVfoName(const QByteArray& token)
{
    static constexpr std::array kNames = {"VFOA", "VFOB", "VFOC", "currVFO", "VFO", "MEM", "Main", "Sub",
                                          "TX", "RX", "None", "MainA", "MainB", "SubA", "SubB"};
    for (const char* n : kNames)
        if (token == n) return true;
    return false;
}

// The prefix of an extended reply: '+' (one record a line) or another
// punctuation mark, which then separates the records.
bool IsExtendedPrefix(unsigned char c)
{
    // Only ASCII punctuation qualifies. '\\' opens a long name, and '_' and '*' are one-byte
    // commands, so none of these is read as a prefix. Digits are not punctuation, so the one-byte
    // commands '1' to '4' are unaffected.
    if (c >= 0x80 || !std::ispunct(c)) return false;
    return std::strchr("\\?_#()*", c) == nullptr;
}

// Reads a line from left to right and keeps a reference to it, so the line must outlive the
// cursor. Peek and Take expect the cursor not to be at the end.
class Cursor {
public:
    explicit Cursor(const QByteArray& line) : line_(line) {}
    void SkipBlanks()
    {
        while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
    }
    bool AtEnd() const { return pos_ >= line_.size(); }
    unsigned char Peek() const { return static_cast<unsigned char>(line_[pos_]); }
    unsigned char Take() { return static_cast<unsigned char>(line_[pos_++]); }
    // The next whitespace-separated word, or none at the end of the line.
    std::optional<QByteArray> Token()
    {
        SkipBlanks();
        if (AtEnd()) return std::nullopt;
        const qsizetype start = pos_;
        while (pos_ < line_.size() && !IsBlank(line_[pos_])) ++pos_;
        return line_.mid(start, pos_ - start);
    }
    std::optional<QByteArray> PeekToken()
    {
        const qsizetype saved = pos_;
        // Reads ahead and restores the position, so RunLine can test a word (AOS, a VFO name)
        // without using it up.
        auto t = Token();
        pos_ = saved;
        return t;
    }
    QByteArray Rest()
    {
        SkipBlanks();
        // Takes everything left and moves to the end; trailing blanks are trimmed, so a CRLF line
        // leaves no '\r' in the argument.
        QByteArray r = line_.mid(pos_);
        pos_ = line_.size();
        while (!r.isEmpty() && IsBlank(r.back())) r.chop(1);
        return r;
    }
    // Unlike Token, starts at the current position without skipping blanks first, so it finishes
    // the word that a one-byte code began.
    void SkipToken()
    {
        while (pos_ < line_.size() && !IsBlank(line_[pos_])) ++pos_;
    }

private:
    const QByteArray& line_;
    qsizetype pos_ = 0;
};

std::optional<int> WholeNumber(const QByteArray& token)
{
    bool ok = false;
    // Decimal only: "1.0" or "0x1" fail, and the command then answers invalid parameter.
    const int v = token.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<double> RealNumber(const QByteArray& token)
{
    bool ok = false;
    const double v = token.toDouble(&ok);   // C locale whatever the desktop's
    // Infinity and NaN are refused along with text that does not parse.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

int ErrorOf(RemoteResult result)
{
    switch (result) {
    case RemoteResult::Ok: return kOk;
    case RemoteResult::Refused: return kRejected;
    // BadArgument, and any value outside these cases, answers as an invalid parameter.
    case RemoteResult::BadArgument: break;
    }
    return kInvalidParam;
}

// Whole hertz as decimal text, with no fraction or exponent.
QByteArray Hz(std::int64_t hz) { return QByteArray::number(static_cast<qlonglong>(hz)); }

QByteArray DumpCaps()
{
    return QByteArray("Caps dump for model: 2\n"
                      "Model name:\t") + kRigName + "\n"
           "Rig type:\tTransceiver\n"
           "PTT type:\tRig capable\n"
           "DCD type:\tRig capable\n"
           "Can set Frequency:\tY\n"
           "Can get Frequency:\tY\n"
           "Can set Mode:\tY\n"
           "Can get Mode:\tY\n"
           "Can set VFO:\tY\n"
           "Can get VFO:\tY\n"
           "Can set PTT:\tY\n"
           "Can get PTT:\tY\n"
           "Can get DCD:\tY\n"
           "Can set Tuning Step:\tY\n"
           "Can get Tuning Step:\tY\n"
           "Can set Split VFO:\tN\n"
           "Can get Split VFO:\tY\n"
           "Can set Power Stat:\tN\n"
           "Can get Power Stat:\tY\n"
           "Can send Morse:\tN\n"
           "Can send Voice:\tN\n";
}

} // namespace

QByteArray RigctlDumpState(const RadioCapabilities& caps)
{
    // Printed with six decimals; the receive and transmit ranges share the band's bounds.
    const QByteArray lower = QByteArray::number(caps.band.lower, 'f', 6);
    const QByteArray upper = QByteArray::number(caps.band.upper, 'f', 6);
    QByteArray s;
    s += "1\n"    // protocol version: the key=value block follows
         "2\n"    // model: NET rigctl
         "0\n";   // ITU region
    // Receive and transmit ranges: FM (0x20) on VFO A (0x1), no antenna choice.
    // Transmit power in mW (receive: none); Hamlib calls a transmit range
    // without one bad.
    s += lower + ' ' + upper + " 0x20 -1 -1 0x1 0x0\n";
    // Each list in the block ends with a line of zeros.
    s += "0 0 0 0 0 0 0\n";
    s += lower + ' ' + upper + " 0x20 " + QByteArray::number(caps.txPowerMinMw) + ' ' +
         QByteArray::number(caps.txPowerMaxMw) + " 0x1 0x0\n";
    s += "0 0 0 0 0 0 0\n";
    // One line per step the radio offers, all under the same mode mask as the ranges.
    for (int hz : caps.stepsHz) s += "0x20 " + QByteArray::number(hz) + '\n';   // tuning steps
    s += "0 0\n";
    s += "0x20 " + QByteArray::number(caps.passbandHz) + "\n0 0\n";   // filters
    s += "0\n0\n0\n0\n";   // max RIT, XIT, IF shift; announces
    s += "\n\n";           // no preamp, no attenuator
    s += "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n";   // no functions, levels or parameters
    s += "vfo_ops=0x0\n"
         "ptt_type=0x1\n"
         "targetable_vfo=0x3\n"   // the client then reads the frequency without switching VFOs
         "has_set_vfo=1\n"
         "has_get_vfo=1\n"
         "has_set_freq=1\n"
         "has_get_freq=1\n"
         "has_set_conf=0\n"
         "has_get_conf=0\n"
         "has_power2mW=0\n"
         "has_mW2power=0\n"
         "timeout=1000\n"
         "rig_model=2\n"
         "rigctld_version=Telvaro 1.0\n"
         "done\n";
    return s;
}

// What one command answers: values with their labels, or an error code.
struct RigctlSession::Reply {
    // Ok by default, so a command that sets no error, value or text answers RPRT 0.
    int code = kOk;
    // Label and value pairs in order: the default form prints only the values, and the extended
    // form prints both.
    std::vector<std::pair<const char*, QByteArray>> values;
    QByteArray text;            // free text (dump_state, dump_caps)
    bool rprtAfterValues = false;   // dump_caps prints its text and then "RPRT 0"
    bool bare = false;              // chk_vfo: the value alone, never "RPRT"
    bool quit = false;

    static Reply Error(int code)
    {
        Reply r;
        r.code = code;
        return r;
    }
    static Reply Value(const char* label, QByteArray v)
    {
        Reply r;
        r.values.emplace_back(label, std::move(v));
        return r;
    }
};

RigctlSession::Reply RigctlSession::Execute(RigctlCommand id, const QByteArrayList& args)
{
    Reply r;
    switch (id) {
    case Id::SetFreq: {
        // A non-numeric or non-finite frequency never reaches the radio; otherwise the radio's
        // result decides the code.
        const auto hz = RealNumber(args[0]);
        r = Reply::Error(hz ? ErrorOf(radio_.Tune(*hz)) : kInvalidParam);
        break;
    }
    case Id::GetFreq: r = Reply::Value("Frequency", Hz(radio_.FrequencyHz())); break;
    case Id::SetMode: {
        // One mode is all this radio has; the passband is taken but not used.
        if (args[0] != radio_.Capabilities().mode.toLatin1() || !RealNumber(args[1])) r = Reply::Error(kInvalidParam);
        break;
    }
    case Id::GetMode:
        r = Reply::Value("Mode", radio_.Capabilities().mode.toLatin1());
        r.values.emplace_back("Passband", QByteArray::number(radio_.Capabilities().passbandHz));
        break;
    case Id::SetVfo: {
        const QByteArray& v = args[0];
        // The names of the one VFO are accepted, names of a second VFO or of memory answer not
        // available, and anything else is an unknown VFO.
        if (v == "VFOA" || v == "currVFO" || v == "VFO" || v == "Main" || v == "RX" || v == "TX")
            r = Reply::Error(kOk);
        else if (v == "VFOB" || v == "Sub" || v == "MEM" || v == "VFOC")
            r = Reply::Error(kNotAvailable);
        else
            r = Reply::Error(kInvalidVfo);
        break;
    }
    case Id::GetVfo: r = Reply::Value("VFO", "VFOA"); break;
    case Id::SetPtt: {
        const auto v = WholeNumber(args[0]);
        // 0 releases the switch; 1 to 3 all mean on.
        if (!v || *v < 0 || *v > 3) {
            r = Reply::Error(kInvalidParam);
            break;
        }
        const bool on = *v != 0;
        if (on == radio_.Transmitting()) break;   // already so: nothing to switch
        const RemoteResult res = radio_.SetTransmit(on, peer_);
        // Any result other than Ok answers as rejected, whatever its kind.
        if (res != RemoteResult::Ok) {
            r = Reply::Error(kRejected);
            break;
        }
        // The radio's transmission count at keying lets Closed tell this transmission from a later
        // one; releasing forgets it.
        if (on) keyed_ = radio_.TransmitCount();
        else keyed_.reset();
        break;
    }
    case Id::GetPtt: r = Reply::Value("PTT", radio_.Transmitting() ? "1" : "0"); break;
    case Id::GetDcd: r = Reply::Value("DCD", radio_.Carrier() ? "1" : "0"); break;
    case Id::SetSplitVfo: {
        const auto v = WholeNumber(args[0]);
        // Split off answers Ok, split on answers not available, and anything other than 0 or 1 is
        // an invalid parameter.
        r = Reply::Error(!v || *v < 0 || *v > 1 ? kInvalidParam : *v == 0 ? kOk : kNotAvailable);
        break;
    }
    case Id::GetSplitVfo:
        r = Reply::Value("Split", "0");
        r.values.emplace_back("TX VFO", "VFOA");
        break;
    case Id::SetTs: {
        const auto hz = RealNumber(args[0]);
        const std::vector<int> steps = radio_.Capabilities().stepsHz;
        // The step must be one the capabilities list, compared as a double. So 12.5, or any value
        // not listed, is an invalid parameter before SetStep is tried.
        if (!hz || std::find(steps.begin(), steps.end(), *hz) == steps.end()) {
            r = Reply::Error(kInvalidParam);
            break;
        }
        r = Reply::Error(ErrorOf(radio_.SetStep(static_cast<int>(*hz))));
        break;
    }
    case Id::GetTs: r = Reply::Value("Tuning Step", QByteArray::number(radio_.StepHz())); break;
    case Id::GetPowerstat: r = Reply::Value("Power Status", "1"); break;
    case Id::SetPowerstat: {
        const auto v = WholeNumber(args[0]);
        // Only 1 (on) answers Ok; 0 and 2 answer not available.
        r = Reply::Error(!v || *v < 0 || *v > 2 ? kInvalidParam : *v == 1 ? kOk : kNotAvailable);
        break;
    }
    case Id::ChkVfo:
        r = Reply::Value("ChkVFO", "0");
        // Bare, so in the extended form chk_vfo still prints just "ChkVFO: 0", with no RPRT line.
        r.bare = true;
        break;
    case Id::DumpState:
        r.text = RigctlDumpState(radio_.Capabilities());
        // Bare with text: the default form prints the block alone, with no RPRT line after it.
        r.bare = true;
        break;
    case Id::DumpCaps:
        r.text = DumpCaps();
        r.rprtAfterValues = true;
        break;
    case Id::GetLockMode: r = Reply::Value("Locked", "0"); break;
    case Id::SetLockMode: {
        const auto v = WholeNumber(args[0]);
        r = Reply::Error(!v || *v < 0 || *v > 1 ? kInvalidParam : *v == 0 ? kOk : kNotAvailable);
        break;
    }
    case Id::GetVfoInfo:
        r = Reply::Value("Freq", Hz(radio_.FrequencyHz()));
        r.values.emplace_back("Mode", radio_.Capabilities().mode.toLatin1());
        r.values.emplace_back("Width", QByteArray::number(radio_.Capabilities().passbandHz));
        r.values.emplace_back("Split", "0");
        r.values.emplace_back("SatMode", "0");
        break;
    case Id::SetVfoOpt: {
        // VFO mode stays off: a client that asks for it reads "0" from chk_vfo.
        const auto v = WholeNumber(args[0]);
        r = Reply::Error(!v || *v < 0 || *v > 1 ? kInvalidParam : *v == 0 ? kOk : kNotAvailable);
        break;
    }
    case Id::GetInfo: r = Reply::Value("Info", kRigName); break;
    // Quit sets no error, so the default form writes RPRT 0 before RunLine ends the session.
    case Id::Quit: r.quit = true; break;
    case Id::Unsupported: r = Reply::Error(kNotAvailable); break;
    case Id::Deprecated: r = Reply::Error(kDeprecated); break;
    }
    return r;
}

// Writes a reply in the form asked for: the default (values alone, or
// "RPRT n"), or extended with the separator given.
void RigctlSession::AppendReply(QByteArray& o, const char* name, const QByteArrayList& args, const Reply& r,
                                char separator)
{
    // Example, default form: f answers "145000000\n", and a set command with no values answers
    // "RPRT 0". Any error answers "RPRT n", whatever else the reply holds.
    if (separator == 0) {
        if (r.code != kOk) o += "RPRT " + QByteArray::number(r.code) + '\n';
        else if (!r.text.isEmpty()) {
            o += r.text;
            if (r.rprtAfterValues) o += "RPRT 0\n";
        } else if (!r.values.empty()) {
            for (const auto& [label, value] : r.values) o += value + '\n';
        } else
            o += "RPRT 0\n";
    } else if (r.bare && r.text.isEmpty() && r.code == kOk) {
        // Only the first value is printed; chk_vfo has just one.
        o += QByteArray(r.values.front().first) + ": " + r.values.front().second + '\n';
    } else {
        // Example, extended with '+': "+f" gives "get_freq:", newline, "Frequency: 145000000",
        // newline, "RPRT 0". With ';' the same items are separated by ';' on one line. The
        // arguments are echoed after the name, without any VFO name that was dropped.
        o += QByteArray(name) + ':';
        if (!args.isEmpty()) o += ' ' + args.join(' ');
        o += separator;
        // On an error, only the header and the RPRT line are written.
        if (r.code == kOk) {
            o += r.text;
            for (const auto& [label, value] : r.values) o += QByteArray(label) + ": " + value + separator;
        }
        o += "RPRT " + QByteArray::number(r.code) + '\n';
    }
}

RigctlSession::RigctlSession(RemoteRadio& radio, QString peer) : radio_(radio), peer_(std::move(peer)) {}

RigctlOutput RigctlSession::Feed(const QByteArray& bytes)
{
    RigctlOutput out;
    // Once the session has ended, input is ignored and every call asks again for the close.
    if (ended_) {
        out.close = true;
        return out;
    }
    pending_ += bytes;
    // Example: pending "f\nF 1450" runs f and keeps "F 1450" until its newline arrives.
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = pending_.indexOf('\n', start);
        if (nl < 0) break;
        // A complete line longer than kMaxLine ends the session before it is run.
        if (nl - start > kMaxLine) {
            out.close = true;
            out.closeReason = QStringLiteral("строка длиннее %1 байт").arg(kMaxLine);
            break;
        }
        RunLine(pending_.mid(start, nl - start), out);
        start = nl + 1;
        // Lines after a quit, or after a garbage close, in the same chunk are dropped.
        if (out.close) break;
    }
    if (out.close) {
        ended_ = true;
        pending_.clear();
        return out;
    }
    // Only the unfinished tail stays. If it already exceeds kMaxLine, no newline can make it
    // acceptable, so the session ends now.
    pending_.remove(0, start);
    if (pending_.size() > kMaxLine) {
        ended_ = true;
        pending_.clear();
        out.close = true;
        out.closeReason = QStringLiteral("строка длиннее %1 байт").arg(kMaxLine);
    }
    return out;
}

void RigctlSession::RunLine(const QByteArray& line, RigctlOutput& out)
{
    Cursor in(line);
    // One line can hold several commands: "f t" or even "ft" runs get_freq and then get_ptt, each
    // appending its own reply.
    for (;;) {
        in.SkipBlanks();
        if (in.AtEnd()) return;

        // gpredict's pass notifications: whole words, taken before anything else.
        if (const auto word = in.PeekToken(); word == "AOS" || word == "LOS") {
            in.Token();
            if (garbage_ > 0) --garbage_;
            out.reply += "RPRT 0\n";
            continue;
        }

        char separator = 0;   // 0: the default reply form
        if (IsExtendedPrefix(in.Peek())) {
            const unsigned char p = in.Take();
            separator = p == '+' ? '\n' : static_cast<char>(p);
            // A prefix standing alone is dropped and the loop starts over, back in the default
            // form.
            if (in.AtEnd() || IsBlank(static_cast<char>(in.Peek()))) continue;
        }

        const Command* command = nullptr;
        if (in.Peek() == '\\') {
            in.Take();
            // A backslash followed by a blank or by the line end gives an empty name, which ByName
            // never matches.
            const QByteArray name = in.AtEnd() || IsBlank(static_cast<char>(in.Peek())) ? QByteArray()
                                                                                           : *in.Token();
            command = ByName(name);
        } else {
            command = ByCode(in.Take());
            // Example: "9abc" is one unknown word and one RPRT -11, not four.
            if (!command) in.SkipToken();   // the rest of an unknown word is no command either
        }
        if (!command) {
            out.reply += "RPRT -11\n";
            if (++garbage_ >= kGarbageLimit) {
                out.close = true;
                out.closeReason = QStringLiteral("поток мусора вместо команд");
                return;
            }
            continue;
        }
        // Each known command lowers the tally by one, so only runs of unknown words with few known
        // ones between them reach kGarbageLimit.
        if (garbage_ > 0) --garbage_;

        // Arguments. A VFO name first is skipped: this radio has one VFO.
        QByteArrayList args;
        bool missing = false;
        if (!command->noVfo) {
            // Skipped only when it is a known VFO name; for noVfo commands such as set_vfo, the
            // name is the argument itself.
            if (const auto t = in.PeekToken(); t && IsVfoName(*t)) in.Token();
        }
        if (command->args == kRestOfLine) {
            const QByteArray rest = in.Rest();
            if (!rest.isEmpty()) args << rest;
        } else {
            for (int i = 0; i < command->args; ++i) {
                const auto t = in.Token();
                if (!t) {
                    // A missing argument answers invalid parameter without running the command;
                    // the arguments read so far are still echoed in the extended form.
                    missing = true;
                    break;
                }
                args << *t;
            }
        }

        const Reply r = missing ? Reply::Error(kInvalidParam) : Execute(command->id, args);
        AppendReply(out.reply, command->name, args, r, separator);
        // Quit's reply is written before the close, and anything after it on the line is ignored.
        if (r.quit) {
            out.close = true;
            return;
        }
    }
}

void RigctlSession::Closed()
{
    // A session ended by its own close still reaches the radio once if it keyed; a second call
    // finds nothing to do.
    if (ended_ && !keyed_) return;
    ended_ = true;
    pending_.clear();
    // The transmission is dropped only if it is still on and the count shows no keying since this
    // client's, so a newer transmission by someone else goes on.
    if (keyed_ && radio_.Transmitting() && radio_.TransmitCount() == *keyed_) radio_.DropTransmit(peer_);
    keyed_.reset();
}

} // namespace radio
