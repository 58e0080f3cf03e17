#pragma once
// The remote-control server: Hamlib's network rig protocol on a TCP port,
// on the event loop of the GUI thread, so every request reaches the radio
// between two of the window's own events. Each client has its own session
// (input buffer, reply form); the radio is reached only through
// radio::RemoteRadio. No window headers here.

#include "rig/remote_radio.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace remote {

inline const QString kDefaultAddress = QStringLiteral("127.0.0.1:4532");

struct ListenAddress {
    QHostAddress host;
    quint16 port = 0;
    QString Text() const;
};

// "HOST:PORT" with an IP address ("[::1]:4532" for IPv6) or "localhost".
// On failure `problem` says what is wrong, in the user's words.
std::optional<ListenAddress> ParseListenAddress(const QString& text, QString* problem = nullptr);

// Only the machine itself can reach the address.
bool IsLoopback(const QHostAddress& host);

class RigctlServer : public QObject {
    Q_OBJECT
public:
    explicit RigctlServer(radio::RemoteRadio& radio, QObject* parent = nullptr);
    ~RigctlServer() override;

    // Listens on `address` instead of whatever it listened on before (the
    // clients of the old address are let go). Returns the problem, or an
    // empty text when it listens.
    QString Listen(const QString& address);
    // Whether Listen(address) would succeed now, found without listening
    // there (the address in use already passes): the problem, or empty.
    QString CheckListen(const QString& address) const;
    // Stops listening and closes every connection.
    void Stop();

    bool Listening() const;
    // The address in use ("127.0.0.1:4532"), with the real port.
    QString Address() const;
    int ClientCount() const { return static_cast<int>(connections_.size()); }
    // Why the last Listen failed (empty after a success or a Stop).
    QString Problem() const { return problem_; }

    // No client can hold more than this many connections' worth of the program.
    static constexpr int kMaxClients = 32;
    // Replies a client does not read pile up no further than this.
    static constexpr qint64 kMaxUnread = 1 << 20;

signals:
    // Listening, stopped, or the number of clients changed.
    void StateChanged();
    // The server ended a client's connection (garbage, an over-long line).
    void ClientRefused(const QString& peer, const QString& reason);

private:
    class Connection;
    void Accept();
    Connection* Find(quint64 id) const;
    void Remove(Connection* connection);

    radio::RemoteRadio& radio_;
    std::unique_ptr<QTcpServer> listener_;
    std::vector<std::unique_ptr<Connection>> connections_;
    QString problem_;
    quint64 lastId_ = 0;
};

} // namespace remote
