/*
 * Parses listen addresses, owns the listening socket and one Connection per accepted client, and
 * turns socket events into calls on each client's session. Listen first calls Stop, so the clients
 * of the old address are let go before any new bind. Accept wraps each pending socket, and its
 * handlers look the connection up again by id, because a connection may be removed before a queued
 * signal arrives. Stop and the socket handlers end connections through Remove, which tells the
 * session it closed (ending a transmission that client keyed) and defers deleting the socket.
 */
#include "rigctl_server.h"

#include "rigctl/rigctl_session.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace remote {

QString ListenAddress::Text() const
{
    // IPv6 hosts are bracketed so the port's colon stays unambiguous, e.g. [::1]:4532;
    // ParseListenAddress reads this same form back.
    const QString h = host.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(host.toString())
                                                                      : host.toString();
    return QStringLiteral("%1:%2").arg(h).arg(port);
}

std::optional<ListenAddress> ParseListenAddress(const QString& text, QString* problem)
{
    auto fail = [&](const QString& why) {
        if (problem) *problem = why;
        return std::nullopt;
    };
    const QString t = text.trimmed();
    QString host;
    QString port;
    // In the bracket form, the character right after ']' must be ':'. So "[::1]4532" fails, while
    // "[::1]:4532" gives host ::1 and port 4532.
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0 || t.mid(close + 1, 1) != QStringLiteral(":"))
            return fail(QStringLiteral("Адрес \"%1\" нужно писать как [IPv6-адрес]:порт.").arg(t));
        host = t.mid(1, close - 1);
        port = t.mid(close + 2);
    } else {
        const qsizetype colon = t.lastIndexOf(QLatin1Char(':'));
        // Exactly one colon is allowed, so an unbracketed IPv6 address is refused rather than
        // split at its last colon.
        if (colon < 0 || t.indexOf(QLatin1Char(':')) != colon)
            return fail(QStringLiteral("Адрес \"%1\" нужно писать как адрес:порт, например %2.")
                            .arg(t, kDefaultAddress));
        host = t.left(colon);
        port = t.mid(colon + 1);
    }
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // An empty or non-numeric port fails toUInt, and port 0 is refused too, so a listener never
    // picks a port of its own.
    if (!ok || number == 0 || number > 65535)
        return fail(QStringLiteral("Порт в адресе \"%1\" должен быть числом от 1 до 65535.").arg(t));
    ListenAddress a;
    a.port = static_cast<quint16>(number);
    // localhost becomes the IPv4 loopback address, and an address carrying a scope id is refused.
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) a.host = QHostAddress::LocalHost;
    else if (!a.host.setAddress(host) || !a.host.scopeId().isEmpty())
        return fail(QStringLiteral("\"%1\" не IP-адрес. Укажите, например, 127.0.0.1 (только этот компьютер) "
                                   "или адрес сетевой карты.")
                        .arg(host));
    return a;
}

bool IsLoopback(const QHostAddress& host)
{
    return host.isLoopback();
}

namespace {

// A client whose machine froze or lost power sends no close: without
// probes its connection, and a transmission it keyed, would last forever.
// Idle 20 s, then 4 probes 5 s apart: gone within about 40 s.
void ProbeWhileIdle(QTcpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // A socket without a descriptor gets only Qt's keep-alive flag, not the timings.
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0) return;
    const int idle = 20, interval = 5, count = 4;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

} // namespace

// One client: its socket and its protocol session.
class RigctlServer::Connection {
public:
    // The peer text uses the same bracketed form as ListenAddress::Text; it names this client to
    // the radio and in refusals.
    Connection(QTcpSocket* socket, radio::RemoteRadio& radio)
        : socket(socket),
          session(radio, socket->peerAddress().protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort())
                             : QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()))
    {
    }
    std::unique_ptr<QTcpSocket> socket;
    radio::RigctlSession session;
    quint64 id = 0;
    bool gone = false;
};

RigctlServer::RigctlServer(radio::RemoteRadio& radio, QObject* parent) : QObject(parent), radio_(radio) {}

RigctlServer::~RigctlServer()
{
    // The radio side may already be on its way out: close without touching it.
    for (auto& c : connections_) {
        // Signals are cut first, so aborting raises no handler that would reach the session or the
        // radio.
        c->socket->disconnect();
        c->socket->abort();
    }
    if (listener_) listener_->disconnect();
}

QString RigctlServer::Listen(const QString& address)
{
    // Stop runs even when the new address then fails, so a failed Listen leaves the server not
    // listening, with the problem set.
    Stop();
    QString why;
    const auto parsed = ParseListenAddress(address, &why);
    if (!parsed) {
        problem_ = why;
        emit StateChanged();
        return problem_;
    }
    auto listener = std::make_unique<QTcpServer>();
    if (!listener->listen(parsed->host, parsed->port)) {
        problem_ = QStringLiteral("Не удалось открыть %1: %2").arg(parsed->Text(), listener->errorString());
        emit StateChanged();
        return problem_;
    }
    // Caps the backlog at the client limit; Accept refuses any client beyond it.
    listener->setMaxPendingConnections(kMaxClients);
    connect(listener.get(), &QTcpServer::newConnection, this, &RigctlServer::Accept);
    listener_ = std::move(listener);
    problem_.clear();
    emit StateChanged();
    return {};
}

QString RigctlServer::CheckListen(const QString& address) const
{
    QString why;
    const auto parsed = ParseListenAddress(address, &why);
    if (!parsed) return why;
    // The address already listened on would make the probe's bind fail as in use, so it passes
    // without a probe.
    if (Listening() && listener_->serverAddress() == parsed->host && listener_->serverPort() == parsed->port) return {};
    QTcpServer probe;
    // The probe binds briefly and is closed again on success; a failure carries the socket's error
    // text.
    if (!probe.listen(parsed->host, parsed->port))
        return QStringLiteral("Не удалось открыть %1: %2").arg(parsed->Text(), probe.errorString());
    probe.close();
    return {};
}

void RigctlServer::Stop()
{
    // Each session ends as if its client had gone: a transmission it keyed ends.
    while (!connections_.empty()) {
        Connection* c = connections_.back().get();
        c->socket->disconnect();
        c->socket->abort();
        // Remove calls the session's Closed, which drops a transmission this client keyed.
        Remove(c);
    }
    if (listener_) {
        listener_->disconnect();
        listener_->close();
        listener_.reset();
    }
    problem_.clear();
    emit StateChanged();
}

bool RigctlServer::Listening() const
{
    return listener_ && listener_->isListening();
}

QString RigctlServer::Address() const
{
    if (!Listening()) return {};
    ListenAddress a{listener_->serverAddress(), listener_->serverPort()};
    return a.Text();
}

void RigctlServer::Accept()
{
    // Drains every pending socket in one call; each one past kMaxClients is aborted and deleted
    // later.
    while (QTcpSocket* raw = listener_->nextPendingConnection()) {
        if (static_cast<int>(connections_.size()) >= kMaxClients) {
            raw->abort();
            raw->deleteLater();
            continue;
        }
        // Unparented, so the Connection's unique_ptr alone owns the socket.
        raw->setParent(nullptr);
        raw->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ProbeWhileIdle(*raw);
        auto connection = std::make_unique<Connection>(raw, radio_);
        // Ids only rise and are never reused, so a queued handler for a removed connection finds
        // nothing rather than a newer connection.
        connection->id = ++lastId_;
        const quint64 id = connection->id;
        connections_.push_back(std::move(connection));

        connect(raw, &QTcpSocket::readyRead, this, [this, id] {
            Connection* c = Find(id);
            if (!c) return;
            const QByteArray bytes = c->socket->readAll();
            // Input on a connection that is already closing is read and dropped.
            if (c->gone) return;
            const radio::RigctlOutput out = c->session.Feed(bytes);
            if (!out.reply.isEmpty()) c->socket->write(out.reply);   // one reply, one write
            if (out.close) {
                c->gone = true;
                if (!out.closeReason.isEmpty()) emit ClientRefused(c->session.Peer(), out.closeReason);
                c->socket->disconnectFromHost();
                return;
            }
            // Checked after each write: with more than kMaxUnread bytes still unsent, the client
            // is refused and aborted.
            if (c->socket->bytesToWrite() > kMaxUnread) {
                c->gone = true;
                emit ClientRefused(c->session.Peer(), QStringLiteral("клиент не читает ответы"));
                c->socket->abort();
            }
        });
        // Closed by either side, or broken: the session ends and the socket goes later.
        // (Queued, and by number: the connection may be gone when the call arrives.)
        connect(raw, &QTcpSocket::disconnected, this, [this, id] { Remove(Find(id)); }, Qt::QueuedConnection);
        connect(raw, &QTcpSocket::errorOccurred, this, [this, id](QAbstractSocket::SocketError) {
            Connection* c = Find(id);
            // Only an error that left the socket unconnected removes the connection; other errors
            // leave it in place.
            if (c && c->socket->state() == QAbstractSocket::UnconnectedState) Remove(c);
        }, Qt::QueuedConnection);
    }
    emit StateChanged();
}

RigctlServer::Connection* RigctlServer::Find(quint64 id) const
{
    for (const auto& c : connections_)
        if (c->id == id) return c.get();
    return nullptr;
}

void RigctlServer::Remove(Connection* connection)
{
    if (!connection) return;
    // A pointer that is not in the list, such as one already removed, is ignored.
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [connection](const auto& c) { return c.get() == connection; });
    if (it == connections_.end()) return;
    std::unique_ptr<Connection> owned = std::move(*it);
    connections_.erase(it);
    owned->socket->disconnect(this);
    owned->session.Closed();
    // The socket may be inside one of its own signals: delete it from the event loop.
    QTcpSocket* socket = owned->socket.release();
    socket->abort();
    socket->deleteLater();
    emit StateChanged();
}

} // namespace remote
