#pragma once
// The web panel's server: the page and its files from the program's own
// resources, a login when a password is set, and one WebSocket per page
// over which the radio's state is pushed on every change and the page's
// actions come in. On the event loop of the GUI thread, like the rigctl
// server; the radio is reached only through radio::RemoteRadio. Every
// connection is bounded: how many there are, how long one may idle, how
// much a request may send and how much a page may leave unread.

#include "rig/remote_radio.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "web_rules.h"

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace web {

// Not a port any common radio service uses (rigctld 4532, rotctld 4533,
// flrig 12345, web receivers 8073, ...).
inline const QString kDefaultAddress = QStringLiteral("127.0.0.1:8473");

struct WebOptions {
    QString address = kDefaultAddress;
    QString passwordHash;        // empty: no password (loopback only)
    bool allowTransmit = false;
    // PEM files: both set, the server speaks HTTPS only (a file that cannot
    // be read stops it, never a fall-back to plain HTTP).
    QString certificatePath;
    QString keyPath;
};

class WebServer : public QObject {
    Q_OBJECT
public:
    explicit WebServer(radio::RemoteRadio& radio, QObject* parent = nullptr);
    ~WebServer() override;

    // Listens as `options` say, instead of whatever it did before (every
    // page and session of before ends). The problem, or empty.
    QString Listen(const WebOptions& options);
    // Whether Listen(options) would succeed now, without listening there.
    QString CheckListen(const WebOptions& options) const;
    void Stop();

    bool Listening() const;
    QString Address() const;   // with the real port
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int ConnectionCount() const { return static_cast<int>(connections_.size()); }
    QString Problem() const { return problem_; }
    bool Secure() const { return secure_; }

    static constexpr int kMaxPages = 16;
    static constexpr int kMaxConnections = 32;           // plain HTTP ones, besides the pages
    static constexpr int kIdleMs = 10000;                // a connection without a whole request
    static constexpr qint64 kMaxUnread = 64 * 1024;      // what a page may leave unread
    static constexpr int kMaxMessage = 1024;             // what a page may send at once
    static constexpr int kHoldMs = 2000;                 // a held transmit button goes silent this long: let go

signals:
    // Listening, stopped, or the number of pages changed.
    void StateChanged();
    // Something the user should hear of (a page dropped, a transmission ended).
    void Notice(const QString& text);

private:
    struct Connection;
    struct Page;
    void Accept();
    void Serve(Connection* c);
    void Answer(Connection* c, const struct HttpRequest& request);
    void Upgrade(Connection* c, const struct HttpRequest& request);
    void Close(Connection* c);
    void Refuse(Connection* c, int status, const QByteArray& why = {});
    void AcceptPage();
    void OnMessage(Page* p, const QString& text);
    void DropPage(Page* p, const QString& why);
    void RemovePage(Page* p);
    void Send(Page* p, const QByteArray& message);
    void Broadcast();
    QByteArray StateMessage() const;
    void Reply(Page* p, const char* action, radio::RemoteResult result);
    bool Authorised(const struct HttpRequest& request) const;
    bool HostAllowed(const struct HttpRequest& request) const;
    QString PageName(const Page* p) const;

    radio::RemoteRadio& radio_;
    WebOptions options_;
    std::unique_ptr<QTcpServer> listener_;
    std::unique_ptr<QWebSocketServer> sockets_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<std::unique_ptr<Page>> pages_;
    Sessions sessions_;
    LoginThrottle throttle_;
    QElapsedTimer clock_;
    QString problem_;
    bool secure_ = false;
    quint64 lastPage_ = 0;
};

} // namespace web
