/*
 * Serves the web panel through one TCP or TLS listener. Accept wraps each socket in a Connection,
 * and Serve parses its requests one at a time for Answer, or for Upgrade when a WebSocket is asked
 * for, which hands the socket to a QWebSocketServer. AcceptPage wraps each finished WebSocket in a
 * Page, which gets the full state at once and again after every radio signal through Broadcast.
 * OnMessage turns a page's JSON into calls on the shared RemoteRadio, and a page that keys the
 * transmitter must keep talking within kHoldMs or its hold timer lets the key go. Listen must
 * succeed before anything is served; it calls Stop first, which removes every page, connection and
 * session.
 */
#include "web_server.h"

#include "http_request.h"
#include "rigctl/rigctl_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

namespace web {

namespace {

// The LED digits come from the installed font package, at one fixed route.
const QString kLedFont = QStringLiteral("/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf");

// The path is matched exactly against the request path, the resource is a Qt resource path, and
// the type is sent as Content-Type.
struct Asset {
    const char* path;
    const char* resource;
    const char* type;
};
// Everything the server hands out; nothing else of a request reaches a file.
constexpr Asset kAssets[] = {
    {"/", ":/web/panel.html", "text/html; charset=utf-8"},
    {"/panel.css", ":/web/panel.css", "text/css; charset=utf-8"},
    {"/panel.js", ":/web/panel.js", "text/javascript; charset=utf-8"},
    {"/login.css", ":/web/panel.css", "text/css; charset=utf-8"},
};

// Supplies the reason phrase for the status line; any code not listed gets "Error".
QByteArray StatusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

// Assembles the status line, SecurityHeaders, an optional Content-Type, Content-Length, the extra
// headers (each must end in CRLF) and a blank line. For HEAD, Content-Length still gives the
// body's size but the body is left out.
QByteArray Response(int status, const QByteArray& type, const QByteArray& body, const QByteArray& extra = {},
                    bool head = false)
{
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + ' ' + StatusText(status) + "\r\n";
    r += SecurityHeaders();
    if (!type.isEmpty()) r += "Content-Type: " + type + "\r\n";
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    r += extra;
    r += "\r\n";
    if (!head) r += body;
    return r;
}

// A resource that cannot be opened yields an empty body, which is still sent with whatever status
// the caller chose.
QByteArray ReadResource(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The login message is escaped so that its text cannot add markup where it is substituted into the
// page.
QByteArray HtmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Supplies the value of the state message's "scan" field; None gives "none", as does any value the
// switch does not name.
QString ScanName(radio::RemoteScan scan)
{
    switch (scan) {
    case radio::RemoteScan::Range: return QStringLiteral("range");
    case radio::RemoteScan::FromTo: return QStringLiteral("fromto");
    case radio::RemoteScan::Channel: return QStringLiteral("channel");
    case radio::RemoteScan::None: break;
    }
    return QStringLiteral("none");
}

// The certificate and key the options name, or why they cannot be used.
// None asked for: a configuration without a certificate and no problem.
QSslConfiguration TlsFor(const WebOptions& o, QString* problem)
{
    // When both paths are blank, the default configuration has no certificate and no problem is
    // set; Listen reads that as plain HTTP.
    const QString cert = o.certificatePath.trimmed(), key = o.keyPath.trimmed();
    if (cert.isEmpty() && key.isEmpty()) return {};
    // Every failure sets the problem and returns an empty configuration, so callers must test the
    // problem text, not the configuration.
    auto fail = [problem](const QString& why) {
        *problem = why;
        return QSslConfiguration();
    };
    if (cert.isEmpty() || key.isEmpty())
        return fail(QStringLiteral("Для HTTPS нужны оба файла: [Web] Certificate и [Web] Key."));
    if (!QSslSocket::supportsSsl()) return fail(QStringLiteral("HTTPS недоступен: нет библиотеки TLS."));
    QFile certFile(cert);
    if (!certFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Не удалось прочитать сертификат %1: %2").arg(cert, certFile.errorString()));
    // At most 1 MiB is read. The certificates keep the file's order, and the first must be valid.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.read(1 << 20), QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull())
        return fail(QStringLiteral("В файле %1 нет сертификата PEM.").arg(cert));
    QFile keyFile(key);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Не удалось прочитать ключ %1: %2").arg(key, keyFile.errorString()));
    const QByteArray keyPem = keyFile.read(1 << 20);
    // The key is tried as RSA and then as EC; an encrypted key, or one of any other kind, stays
    // null.
    QSslKey sslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (sslKey.isNull()) sslKey = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    if (sslKey.isNull())
        return fail(QStringLiteral("В файле %1 нет закрытого ключа PEM (RSA или EC, без пароля).").arg(key));
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificateChain(chain);
    c.setPrivateKey(sslKey);
    // VerifyNone: clients are not asked for certificates.
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    return c;
}

QString PeerText(const QHostAddress& a, quint16 port)
{
    return a.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]:%2").arg(a.toString()).arg(port)
                                                         : QStringLiteral("%1:%2").arg(a.toString()).arg(port);
}

} // namespace

// One HTTP socket before any upgrade. The idle timer restarts after each answer, and closing, once
// set, stops Serve from reading further requests.
struct WebServer::Connection {
    QTcpSocket* socket = nullptr;   // owned: deleted later when closed
    QTimer idle;
    bool closing = false;
};

// One upgraded WebSocket page, which owns its socket as Connection does.
struct WebServer::Page {
    QWebSocket* socket = nullptr;
    quint64 id = 0;
    QString peer;
    QTimer hold;                    // while it keys: silent this long and the key is let go
    bool keyed = false;
    std::uint64_t keyedCount = 0;   // which transmission it keyed
};

// clock_ supplies the throttle's milliseconds. Each radio change sends every page the full state
// again.
WebServer::WebServer(radio::RemoteRadio& radio, QObject* parent) : QObject(parent), radio_(radio)
{
    clock_.start();
    connect(&radio_, &radio::RemoteRadio::frequencyChanged, this, &WebServer::Broadcast);
    connect(&radio_, &radio::RemoteRadio::carrierChanged, this, &WebServer::Broadcast);
    connect(&radio_, &radio::RemoteRadio::transmitChanged, this, &WebServer::Broadcast);
    connect(&radio_, &radio::RemoteRadio::stepChanged, this, &WebServer::Broadcast);
    connect(&radio_, &radio::RemoteRadio::controlsChanged, this, &WebServer::Broadcast);
    connect(&radio_, &radio::RemoteRadio::channelChanged, this, &WebServer::Broadcast);
    connect(&radio_, &radio::RemoteRadio::scanChanged, this, &WebServer::Broadcast);
    // A transmission a page keyed that ended some other way is no longer the page's to let go.
    connect(&radio_, &radio::RemoteRadio::transmitChanged, this, [this](bool on) {
        if (on) return;
        for (auto& p : pages_) {
            p->keyed = false;
            p->hold.stop();
        }
    });
}

WebServer::~WebServer()
{
    // The radio may already be on its way out: close without touching it.
    for (auto& p : pages_) {
        // Signals are cut first so that abort cannot reach RemovePage or Close, which would touch
        // the radio; deleteLater allows this to run while the socket is inside one of its own
        // signals.
        p->socket->disconnect();
        p->socket->abort();
        p->socket->deleteLater();
    }
    for (auto& c : connections_) {
        c->socket->disconnect();
        c->socket->abort();
        c->socket->deleteLater();
    }
}

// Makes the same checks as Listen, in the same order, without changing anything, then tries a
// throwaway bind.
QString WebServer::CheckListen(const WebOptions& options) const
{
    QString why;
    const auto parsed = remote::ParseListenAddress(options.address, &why);
    if (!parsed) return why;
    if (const QString problem = AddressProblem(parsed->host, !options.passwordHash.isEmpty()); !problem.isEmpty())
        return problem;
    if (!options.passwordHash.isEmpty() && !IsPasswordHash(options.passwordHash))
        return QStringLiteral("Пароль веб-панели в хранилище испорчен ([Web] Password): задайте его заново.");
    QString tlsProblem;
    TlsFor(options, &tlsProblem);
    if (!tlsProblem.isEmpty()) return tlsProblem;
    // Our own listener already holds this host and port, so the probe would fail; the unchanged
    // address is accepted instead.
    if (Listening() && listener_->serverAddress() == parsed->host && listener_->serverPort() == parsed->port) return {};
    QTcpServer probe;
    if (!probe.listen(parsed->host, parsed->port))
        return QStringLiteral("Не удалось открыть %1: %2").arg(parsed->Text(), probe.errorString());
    return {};
}

// Stop runs first so the old listener frees its port before the new bind, and every page and
// session ends, so users must log in again. Every failure is stored in problem_ and announced
// through StateChanged.
QString WebServer::Listen(const WebOptions& options)
{
    Stop();
    QString why;
    const auto parsed = remote::ParseListenAddress(options.address, &why);
    // A parse failure that gave no reason gets one, so the emptiness test below cannot take it for
    // success.
    if (!parsed) why = why.isEmpty() ? QStringLiteral("адрес не прочитан") : why;
    else if (const QString p = AddressProblem(parsed->host, !options.passwordHash.isEmpty()); !p.isEmpty()) why = p;
    else if (!options.passwordHash.isEmpty() && !IsPasswordHash(options.passwordHash))
        why = QStringLiteral("Пароль веб-панели в хранилище испорчен ([Web] Password): задайте его заново.");
    QSslConfiguration tls;
    // TLS is checked only when the earlier checks passed, so only the first problem found is
    // reported.
    if (why.isEmpty()) tls = TlsFor(options, &why);
    if (!why.isEmpty()) {
        problem_ = why;
        emit StateChanged();
        return problem_;
    }
    // TLS is used only when TlsFor returned a certificate.
    const bool secure = !tls.localCertificate().isNull();
    std::unique_ptr<QTcpServer> listener;
    if (secure) {
        auto ssl = std::make_unique<QSslServer>();
        ssl->setSslConfiguration(tls);
        ssl->setHandshakeTimeout(kIdleMs);
        listener = std::move(ssl);
    } else {
        listener = std::make_unique<QTcpServer>();
    }
    if (!listener->listen(parsed->host, parsed->port)) {
        problem_ = QStringLiteral("Не удалось открыть %1: %2").arg(parsed->Text(), listener->errorString());
        emit StateChanged();
        return problem_;
    }
    options_ = options;
    secure_ = secure;
    sessions_.Clear();
    // NonSecureMode because TLS already ends at the listener. This server never listens itself; it
    // only takes the sockets Upgrade hands it.
    sockets_ = std::make_unique<QWebSocketServer>(QStringLiteral("Telvaro"), QWebSocketServer::NonSecureMode);
    sockets_->setHandshakeTimeout(kIdleMs);
    connect(sockets_.get(), &QWebSocketServer::newConnection, this, &WebServer::AcceptPage);
    // (A TLS connection is pending only once its handshake is done.)
    connect(listener.get(), &QTcpServer::pendingConnectionAvailable, this, &WebServer::Accept);
    listener_ = std::move(listener);
    problem_.clear();
    emit StateChanged();
    return {};
}

// Pages go first, so any transmission a page holds is dropped through RemovePage. Both loops take
// the last element because each call erases it.
void WebServer::Stop()
{
    while (!pages_.empty()) RemovePage(pages_.back().get());
    while (!connections_.empty()) Close(connections_.back().get());
    if (listener_) {
        listener_->disconnect();
        listener_->close();
        listener_.reset();
    }
    if (sockets_) {
        sockets_->disconnect();
        sockets_.release()->deleteLater();   // it may own sockets in their handshake
    }
    sessions_.Clear();
    secure_ = false;
    problem_.clear();
    emit StateChanged();
}

bool WebServer::Listening() const
{
    return listener_ && listener_->isListening();
}

QString WebServer::Address() const
{
    if (!Listening()) return {};
    // The address is read from the bound socket, so a requested port 0 shows the port actually
    // given.
    return remote::ListenAddress{listener_->serverAddress(), listener_->serverPort()}.Text();
}

// All pending sockets are drained. Those beyond kMaxConnections are aborted without being read.
void WebServer::Accept()
{
    while (QTcpSocket* raw = listener_->nextPendingConnection()) {
        if (static_cast<int>(connections_.size()) >= kMaxConnections) {
            raw->abort();
            raw->deleteLater();
            continue;
        }
        // The Connection owns the socket from here, not the listener, so resetting the listener in
        // Stop does not delete it.
        raw->setParent(nullptr);
        raw->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Qt takes no more from the kernel than one request may hold.
        raw->setReadBufferSize(kMaxRequest + 1);
        auto c = std::make_unique<Connection>();
        c->socket = raw;
        c->idle.setSingleShot(true);
        Connection* conn = c.get();
        // Both this timer and the disconnected signal may close the same connection; Close
        // tolerates the second call.
        connect(&c->idle, &QTimer::timeout, this, [this, conn] { Close(conn); });
        c->idle.start(kIdleMs);
        connections_.push_back(std::move(c));
        connect(raw, &QTcpSocket::readyRead, this, [this, conn] { Serve(conn); });
        // Queued, so the Connection is not destroyed while Serve or Refuse is still running in the
        // call that emitted the signal.
        connect(raw, &QTcpSocket::disconnected, this, [this, conn] { Close(conn); }, Qt::QueuedConnection);
        // Bytes that arrived before readyRead was connected would raise no new signal, so they are
        // served now.
        if (raw->bytesAvailable() > 0) Serve(conn);
    }
}

// Lookup by pointer makes a second call for the same connection a no-op. The Connection, with its
// timer, is destroyed when owned leaves scope.
void WebServer::Close(Connection* c)
{
    const auto it = std::find_if(connections_.begin(), connections_.end(), [c](const auto& o) { return o.get() == c; });
    if (it == connections_.end()) return;
    std::unique_ptr<Connection> owned = std::move(*it);
    connections_.erase(it);
    owned->socket->disconnect(this);
    owned->socket->abort();
    owned->socket->deleteLater();
}

// closing stops Serve's loop. Cutting this object's signals removes readyRead and the earlier
// disconnected handler, and one new disconnected handler is then added.
void WebServer::Refuse(Connection* c, int status, const QByteArray& why)
{
    c->closing = true;
    QTcpSocket* s = c->socket;
    s->disconnect(this);
    s->readAll();   // what it sent is not looked at again
    // An empty reason sends the reason phrase, as in "Forbidden\n", and "Connection: close" tells
    // the peer no more requests will be read.
    s->write(Response(status, "text/plain; charset=utf-8", why.isEmpty() ? StatusText(status) + '\n' : why,
                      "Connection: close\r\n"));
    // The answer goes, then the connection ends; a peer that does not take
    // it is cut off when the idle time has passed.
    connect(s, &QTcpSocket::disconnected, this, [this, c] { Close(c); }, Qt::QueuedConnection);
    s->disconnectFromHost();
    // The idle timer restarts, so a peer that never closes is cut after kIdleMs.
    c->idle.start(kIdleMs);
}

// Serve peeks rather than reads, so an incomplete request stays buffered until more arrives. One
// byte past kMaxRequest lets the parser recognise an oversized request, and the loop answers
// pipelined requests in turn.
void WebServer::Serve(Connection* c)
{
    while (!c->closing) {
        const QByteArray bytes = c->socket->peek(kMaxRequest + 1);
        if (bytes.isEmpty()) return;
        const HttpParse parsed = ParseHttpRequest(bytes);
        if (parsed.state == HttpParse::State::NeedMore) return;
        if (parsed.state == HttpParse::State::Failed) return Refuse(c, parsed.status);
        // The upgrade request is left in the buffer for the WebSocket server.
        if (parsed.request.WantsWebSocket()) return Upgrade(c, parsed.request);
        // The consumed bytes are removed before answering, so the next pass sees the next request.
        c->socket->read(parsed.consumed);
        Answer(c, parsed.request);
        if (c->closing) return;
        // Without keep-alive the socket closes as soon as the answer is written, instead of
        // waiting for the idle timer.
        if (!parsed.request.KeepAlive()) {
            c->closing = true;
            c->socket->disconnectFromHost();
            return;
        }
        // A kept-alive connection therefore lives kIdleMs after its last answered request.
        c->idle.start(kIdleMs);
    }
}

bool WebServer::HostAllowed(const HttpRequest& request) const
{
    // Without a password the server is on loopback, and a page that came
    // by another name (a web site's name pointed at 127.0.0.1) gets nothing.
    return !options_.passwordHash.isEmpty() || HostIsLoopbackName(request.Header("host"));
}

// Without a password everything is authorised; with one, the cookie must carry a token Sessions
// still holds.
bool WebServer::Authorised(const HttpRequest& request) const
{
    if (options_.passwordHash.isEmpty()) return true;
    const auto token = CookieValue(request.Header("cookie"), kSessionCookie);
    return token && sessions_.Valid(*token);
}

// The Host check comes first, so a wrong name gets 403 even for /login. After that only GET, HEAD
// and POST pass.
void WebServer::Answer(Connection* c, const HttpRequest& request)
{
    const bool head = request.method == "HEAD";
    if (!HostAllowed(request)) return Refuse(c, 403, "Host\n");
    if (request.method != "GET" && !head && request.method != "POST") return Refuse(c, 405);
    const QByteArray path = request.Path();

    // Without a password there is nothing to log in to, so the browser is sent to the panel.
    if (path == "/login") {
        if (options_.passwordHash.isEmpty()) {
            c->socket->write(Response(303, {}, {}, "Location: /\r\n", head));
            return;
        }
        QString message;
        if (request.method == "POST") {
            // Only this page's own form may log in.
            const QByteArray origin = request.Header("origin");
            // A missing Origin is let through; one that is present must match the Host exactly.
            if (!origin.isEmpty() && !OriginMatchesHost(origin, request.Header("host"), secure_))
                return Refuse(c, 403, "Origin\n");
            const QHostAddress peer = c->socket->peerAddress();
            // While blocked, the password in the form is not checked at all. The wait is rounded
            // up to whole seconds: 1 ms shows 1 s, and 30000 ms shows 30 s.
            const qint64 wait = throttle_.WaitFor(peer, clock_.elapsed());
            if (wait > 0) {
                message = QStringLiteral("Слишком много неверных паролей. Подождите %1 с.").arg((wait + 999) / 1000);
            } else {
                // A form body encodes spaces as '+', which QUrlQuery does not decode, so they are
                // replaced first; a typed '+' arrives as %2B and survives.
                const QUrlQuery form(QString::fromUtf8(QByteArray(request.body).replace('+', ' ')));
                const QString typed = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
                if (PasswordMatches(options_.passwordHash, typed)) {
                    throttle_.Succeeded(peer);
                    const QByteArray token = sessions_.Open();
                    // 303 makes the browser fetch "/" with GET, carrying the new cookie.
                    c->socket->write(Response(303, {}, {},
                                              "Location: /\r\nSet-Cookie: " + SessionCookie(token, secure_) + "\r\n"));
                    return;
                }
                throttle_.Failed(peer, clock_.elapsed());
                emit Notice(QStringLiteral("Веб-панель: неверный пароль с адреса %1.").arg(peer.toString()));
                // The wait is read again after the failure is recorded, so the answer to the fifth
                // failure already names the 30 s.
                const qint64 now = throttle_.WaitFor(peer, clock_.elapsed());
                message = now > 0 ? QStringLiteral("Неверный пароль. Слишком много попыток: подождите %1 с.")
                                        .arg((now + 999) / 1000)
                                  : QStringLiteral("Неверный пароль.");
            }
        }
        QByteArray page = ReadResource(QStringLiteral(":/web/login.html"));
        page.replace("{{message}}", HtmlEscaped(message));
        // Any message, whether wrong password or wait, answers 403; the plain form answers 200.
        c->socket->write(Response(message.isEmpty() ? 200 : 403, "text/html; charset=utf-8", page, {}, head));
        return;
    }
    // POST is accepted only at /login.
    if (request.method == "POST") return Refuse(c, 405);

    if (path == "/font/dseg7.ttf") {
        QFile font(kLedFont);
        // A missing font answers 404; the font is read up to 1 MiB.
        if (!font.open(QIODevice::ReadOnly)) return void(c->socket->write(Response(404, "text/plain", "404\n", {}, head)));
        c->socket->write(Response(200, "font/ttf", font.read(1 << 20), {}, head));
        return;
    }
    for (const Asset& a : kAssets) {
        if (path != a.path) continue;
        // Only the panel page itself needs a login. The styles and script are served to anyone, so
        // the login page can load /login.css.
        if (path == "/" && !Authorised(request)) {
            c->socket->write(Response(303, {}, {}, "Location: /login\r\n", head));
            return;
        }
        c->socket->write(Response(200, a.type, ReadResource(QString::fromLatin1(a.resource)), {}, head));
        return;
    }
    c->socket->write(Response(404, "text/plain; charset=utf-8", "404\n", {}, head));
}

// An empty Origin fails OriginMatchesHost, so unlike the login form, an upgrade must carry a
// matching Origin.
void WebServer::Upgrade(Connection* c, const HttpRequest& request)
{
    if (request.Path() != "/ws" || request.method != "GET") return Refuse(c, 404);
    if (!HostAllowed(request) || !OriginMatchesHost(request.Header("origin"), request.Header("host"), secure_))
        return Refuse(c, 403, "Origin\n");
    if (!Authorised(request)) return Refuse(c, 403, "Login\n");
    if (static_cast<int>(pages_.size()) >= kMaxPages) return Refuse(c, 503, "Too many pages\n");
    // The request stays unread: the WebSocket server reads its handshake itself.
    const auto it = std::find_if(connections_.begin(), connections_.end(), [c](const auto& o) { return o.get() == c; });
    QTcpSocket* socket = c->socket;
    socket->disconnect(this);
    connections_.erase(it);
    sockets_->handleConnection(socket);
}

void WebServer::AcceptPage()
{
    // Each socket returned here has completed its WebSocket handshake.
    while (QWebSocket* s = sockets_->nextPendingConnection()) {
        if (static_cast<int>(pages_.size()) >= kMaxPages) {
            s->abort();
            s->deleteLater();
            continue;
        }
        s->setParent(nullptr);
        // Both whole messages and single frames are capped at kMaxMessage.
        s->setMaxAllowedIncomingMessageSize(kMaxMessage);
        s->setMaxAllowedIncomingFrameSize(kMaxMessage);
        auto p = std::make_unique<Page>();
        p->socket = s;
        p->id = ++lastPage_;
        p->peer = PeerText(s->peerAddress(), s->peerPort());
        p->hold.setSingleShot(true);
        Page* page = p.get();
        // When a keyed page stays silent for kHoldMs, the key is dropped, but only if the radio's
        // current transmission, by TransmitCount, is still the one this page started.
        connect(&p->hold, &QTimer::timeout, this, [this, page] {
            if (!page->keyed) return;
            page->keyed = false;
            if (radio_.Transmitting() && radio_.TransmitCount() == page->keyedCount)
                radio_.DropTransmit(PageName(page));
        });
        pages_.push_back(std::move(p));
        connect(s, &QWebSocket::textMessageReceived, this, [this, page](const QString& text) { OnMessage(page, text); });
        connect(s, &QWebSocket::binaryMessageReceived, this,
                [this, page](const QByteArray&) { DropPage(page, QStringLiteral("двоичное сообщение")); });
        // Queued for the same reason as a Connection's disconnected handler.
        connect(s, &QWebSocket::disconnected, this, [this, page] { RemovePage(page); }, Qt::QueuedConnection);
        // A page that reconnects sees the state at once.
        Send(page, StateMessage());
        emit StateChanged();
    }
}

// This name is passed to the radio with every key change and used in notices.
QString WebServer::PageName(const Page* p) const
{
    return QStringLiteral("веб-страница %1").arg(p->peer);
}

// As in Close, the lookup makes a repeated call harmless; the Page is destroyed when owned leaves
// scope.
void WebServer::RemovePage(Page* p)
{
    const auto it = std::find_if(pages_.begin(), pages_.end(), [p](const auto& o) { return o.get() == p; });
    if (it == pages_.end()) return;
    std::unique_ptr<Page> owned = std::move(*it);
    pages_.erase(it);
    owned->socket->disconnect(this);
    // A transmission this page held ends with it.
    if (owned->keyed && radio_.Transmitting() && radio_.TransmitCount() == owned->keyedCount)
        radio_.DropTransmit(PageName(owned.get()));
    owned->socket->abort();
    owned->socket->deleteLater();
    emit StateChanged();
}

// The notice is built before RemovePage, since PageName reads p.
void WebServer::DropPage(Page* p, const QString& why)
{
    emit Notice(QStringLiteral("Веб-панель: %1 отключена (%2).").arg(PageName(p), why));
    RemovePage(p);
}

// After Send, p may already be deleted, so callers must not use it again.
void WebServer::Send(Page* p, const QByteArray& message)
{
    p->socket->sendTextMessage(QString::fromUtf8(message));
    // A page that does not read is let go, not buffered for.
    if (p->socket->bytesToWrite() > kMaxUnread) DropPage(p, QStringLiteral("не читает сообщения"));
}

// Numbers are stored as doubles, JSON's only number type. The channel list goes out in full, while
// the library is sent only on request.
QByteArray WebServer::StateMessage() const
{
    const radio::RadioCapabilities caps = radio_.Capabilities();
    QJsonArray steps;
    for (int s : caps.stepsHz) steps.append(s);
    QJsonArray channels;
    for (const radio::RemoteChannel& c : radio_.Channels())
        channels.append(QJsonObject{{QStringLiteral("n"), c.number},
                                    {QStringLiteral("rx"), static_cast<double>(c.rxHz)},
                                    {QStringLiteral("comment"), c.comment}});
    QJsonObject o{
        {QStringLiteral("t"), QStringLiteral("state")},
        {QStringLiteral("hz"), static_cast<double>(radio_.FrequencyHz())},
        {QStringLiteral("busy"), radio_.Carrier()},
        {QStringLiteral("tx"), radio_.Transmitting()},
        {QStringLiteral("step"), radio_.StepHz()},
        {QStringLiteral("steps"), steps},
        {QStringLiteral("lower"), caps.band.lower},
        {QStringLiteral("upper"), caps.band.upper},
        {QStringLiteral("txAllowed"), options_.allowTransmit},
        {QStringLiteral("channel"), radio_.ChannelShown()},
        {QStringLiteral("comment"), radio_.Comment()},
        {QStringLiteral("channels"), channels},
        {QStringLiteral("scan"), ScanName(radio_.Scan())},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void WebServer::Broadcast()
{
    // Without pages, the state is not even built.
    if (pages_.empty()) return;
    const QByteArray message = StateMessage();
    // A copy: a page that does not read is removed on the way.
    std::vector<Page*> pages;
    for (auto& p : pages_) pages.push_back(p.get());
    for (Page* p : pages) Send(p, message);
}

// Ok sends nothing. BadArgument is reported as "range", and every other refusal as "locked".
void WebServer::Reply(Page* p, const char* action, radio::RemoteResult result)
{
    if (result == radio::RemoteResult::Ok) return;
    QJsonObject o{{QStringLiteral("t"), QStringLiteral("refused")},
                  {QStringLiteral("action"), QString::fromLatin1(action)},
                  {QStringLiteral("why"), result == radio::RemoteResult::BadArgument ? QStringLiteral("range")
                                                                                     : QStringLiteral("locked")}};
    Send(p, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void WebServer::OnMessage(Page* p, const QString& text)
{
    // Anything that is not a JSON object, and any unknown "t", gets the page dropped.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) return DropPage(p, QStringLiteral("непонятное сообщение"));
    const QJsonObject o = doc.object();
    const QString t = o.value(QStringLiteral("t")).toString();
    if (p->keyed) p->hold.start(kHoldMs);   // anything it says shows it is there
    if (t == QLatin1String("tune")) {
        const QJsonValue hz = o.value(QStringLiteral("hz"));
        // hz must be a JSON number; a string holding digits is refused as out of range.
        if (!hz.isDouble()) return Reply(p, "tune", radio::RemoteResult::BadArgument);
        Reply(p, "tune", radio_.Tune(hz.toDouble()));
    } else if (t == QLatin1String("step")) {
        // A missing or non-integer dir reads 0 and is refused. For 145000000 Hz with a 12500 Hz
        // step, dir 1 tunes to 145012500.
        const int dir = o.value(QStringLiteral("dir")).toInt();
        if (dir != 1 && dir != -1) return Reply(p, "step", radio::RemoteResult::BadArgument);
        Reply(p, "step", radio_.Tune(static_cast<double>(radio_.FrequencyHz()) + dir * radio_.StepHz()));
    } else if (t == QLatin1String("recall")) {
        // A missing k reaches RecallChannel as 0.
        Reply(p, "recall", radio_.RecallChannel(o.value(QStringLiteral("k")).toInt()));
    } else if (t == QLatin1String("library")) {
        // Asked for when the page shows its library: a hundred entries are
        // not sent with every change of the carrier.
        QJsonArray entries;
        for (const radio::RemoteChannel& e : radio_.Library())
            entries.append(QJsonObject{{QStringLiteral("n"), e.number},
                                       {QStringLiteral("rx"), static_cast<double>(e.rxHz)},
                                       {QStringLiteral("comment"), e.comment}});
        Send(p, QJsonDocument(QJsonObject{{QStringLiteral("t"), QStringLiteral("library")},
                                          {QStringLiteral("entries"), entries}})
                    .toJson(QJsonDocument::Compact));
    } else if (t == QLatin1String("scan")) {
        Reply(p, "scan", radio_.PressScan());
    } else if (t == QLatin1String("setStep")) {
        // A missing hz reaches SetStep as 0.
        Reply(p, "setStep", radio_.SetStep(o.value(QStringLiteral("hz")).toInt()));
    } else if (t == QLatin1String("ptt")) {
        // A missing "on" reads false, so it is handled as a release.
        const bool on = o.value(QStringLiteral("on")).toBool();
        if (!on) {
            p->hold.stop();
            // The radio is released only if this page's own transmission is still running, and
            // only then is a refusal reported.
            if (p->keyed && radio_.Transmitting() && radio_.TransmitCount() == p->keyedCount)
                Reply(p, "ptt", radio_.SetTransmit(false, PageName(p)));
            p->keyed = false;
            return;
        }
        if (!options_.allowTransmit) return Reply(p, "ptt", radio::RemoteResult::Refused);
        if (p->keyed) return;   // held already
        // The radio is already transmitting for someone else, and another key is not allowed to
        // take it over.
        if (radio_.Transmitting()) return Reply(p, "ptt", radio::RemoteResult::Refused);   // someone else's
        const radio::RemoteResult r = radio_.SetTransmit(true, PageName(p));
        // The page counts as keyed only if the radio actually went on, and it records which
        // transmission that was.
        if (r == radio::RemoteResult::Ok && radio_.Transmitting()) {
            p->keyed = true;
            p->keyedCount = radio_.TransmitCount();
            p->hold.start(kHoldMs);
        }
        Reply(p, "ptt", r);
    } else if (t == QLatin1String("alive")) {
        // Only to keep a held key.
    } else {
        // An unknown "t" is treated like unreadable input.
        DropPage(p, QStringLiteral("непонятное сообщение"));
    }
}

} // namespace web
