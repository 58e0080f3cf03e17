#pragma once
// One client connection speaking Hamlib's network rig protocol (what
// rigctld serves on TCP 4532). Bytes in, reply bytes out; no sockets here.
// The input is read as bytes, not text: codes 0x80-0xFF are one-byte
// commands. Lines end with '\n'; '\r' counts as a blank.

#include "rig/remote_radio.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <cstdint>
#include <optional>

namespace radio {

enum class RigctlCommand : int;

struct RigctlOutput {
    QByteArray reply;      // everything to write back, in one piece
    bool close = false;    // end the connection once the reply is written
    QString closeReason;   // why, when the session itself ends it (empty for "q")
};

class RigctlSession {
public:
    // `peer` names the client ("127.0.0.1:50312") in what the window shows.
    RigctlSession(RemoteRadio& radio, QString peer);

    RigctlOutput Feed(const QByteArray& bytes);

    // The connection is gone (closed by either side, or broken). A
    // transmission this client keyed, and that is still the one on air,
    // ends now.
    void Closed();

    const QString& Peer() const { return peer_; }

    // A line may not grow longer than this; no client sends more than a few
    // dozen bytes per line.
    static constexpr qsizetype kMaxLine = 4096;
    // Each input that is no command at all counts one up, each real command
    // one down. No client sends many of the first and few of the second: at
    // this count the input is garbage.
    static constexpr int kGarbageLimit = 16;

private:
    struct Reply;
    void RunLine(const QByteArray& line, RigctlOutput& out);
    Reply Execute(RigctlCommand id, const QByteArrayList& args);
    static void AppendReply(QByteArray& out, const char* name, const QByteArrayList& args, const Reply& reply,
                            char separator);

    RemoteRadio& radio_;
    QString peer_;
    QByteArray pending_;
    bool ended_ = false;
    int garbage_ = 0;
    std::optional<std::uint64_t> keyed_;   // TransmitCount() of the transmission this client started
};

// The reply to "\dump_state" for a band (protocol 1 form, ending in "done").
QByteArray RigctlDumpState(const RadioCapabilities& caps);

} // namespace radio
