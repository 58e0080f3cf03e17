// The web panel's server on real loopback sockets, with a fake radio:
// what it serves and refuses, the login, the WebSocket's checks, state
// pushed on every change, actions, hold-to-talk and the bounds on pages.

#include "web/http_request.h"
#include "web/web_server.h"

#include "support/fake_remote_radio.h"
#include "support/qt_printers.h"

#include "support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using testsupport::Until;

namespace {

// Runs the event loop until `done` or about five seconds.
quint16 FreePort()
{
    // Listens on loopback port 0 so the system picks a free port, reads the number back, and frees
    // it when probe goes out of scope; the server then listens on that number.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One HTTP answer: status from the status line, head and body split at the first blank line, and
// whether the server had closed by then.
struct Reply {
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool closed = false;
    QByteArray Header(const QByteArray& name) const
    {
        // Lines are compared regardless of case, and the first one starting with 'name:' wins.
        // trimmed also drops the '\r' left by splitting on '\n'. The result is empty when no line
        // matches.
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':')) return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// One exchange on a fresh connection: the bytes go out, the first answer comes back.
Reply Exchange(quint16 port, const QByteArray& bytes)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    Until([&] { return s.state() == QAbstractSocket::ConnectedState; });
    s.write(bytes);
    QByteArray got;
    Reply r;
    // Stops when the server closes, or once the head is in and as many body bytes as
    // Content-Length says have come; with no such header toLongLong gives 0. Until gives up after
    // five seconds.
    Until([&] {
        got += s.readAll();
        if (s.state() != QAbstractSocket::ConnectedState) return true;
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const qsizetype length = Reply{0, got.left(end), {}, false}.Header("content-length").toLongLong();
        return got.size() >= end + 4 + length;
    });
    got += s.readAll();
    const qsizetype end = got.indexOf("\r\n\r\n");
    r.head = got.left(end);
    r.body = got.mid(end + 4);
    // The three digits after 'HTTP/1.1 ' are bytes 9–11; an answer without a status line gives 0.
    r.status = got.mid(9, 3).toInt();
    // Read after the last bytes, so a server that answers and then closes shows as closed.
    r.closed = s.state() != QAbstractSocket::ConnectedState;
    return r;
}

QByteArray Get(const QByteArray& path, const QByteArray& host, const QByteArray& extra = {})
{
    // extra must end each of its header lines with CRLF itself.
    return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "\r\n";
}

// A fake radio and a web server on it, listening on a free loopback port. Members are built in
// declaration order: radio before server, port before host.
struct Served {
    fakes::FakeRemoteRadio radio;
    web::WebServer server{radio};
    quint16 port = FreePort();
    QByteArray host = "127.0.0.1:" + QByteArray::number(port);

    explicit Served(web::WebOptions o = {})
    {
        // Options the test passes are kept except the address, and Listen must succeed.
        o.address = QStringLiteral("127.0.0.1:%1").arg(port);
        const QString problem = server.Listen(o);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
    QByteArray Login(const QByteArray& password)
    {
        // The password goes into the form as written, so a blank must be given as '+'. Returns the
        // cookie's name=value up to the first ';', or empty when no Set-Cookie came.
        const QByteArray body = "password=" + password;
        const Reply r = Exchange(port, "POST /login HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                                           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                           QByteArray::number(body.size()) + "\r\n\r\n" + body);
        const QByteArray cookie = r.Header("set-cookie");
        return cookie.left(cookie.indexOf(';'));
    }
};

// A page's socket, with every message it got.
struct PageClient {
    // Built with the origin, which it sends as the Origin header.
    QWebSocket socket;
    QList<QJsonObject> got;
    // Set on any disconnect, whether the upgrade was refused or the page was closed later.
    bool refused = false;

    PageClient(const QByteArray& host, quint16 port, const QByteArray& origin, const QByteArray& cookie = {},
               const char* scheme = "ws")
        : socket(QString::fromLatin1(origin))
    {
        // The tests' own certificate is trusted by hand.
        QObject::connect(&socket, &QWebSocket::sslErrors, [this](const QList<QSslError>&) { socket.ignoreSslErrors(); });
        // Each text message is parsed and appended; one that is not a JSON object appends an empty
        // object.
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& t) { got.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { refused = true; });
        QNetworkRequest request(QUrl(QStringLiteral("%1://127.0.0.1:%2/ws").arg(QLatin1String(scheme)).arg(port)));
        request.setRawHeader("Host", host);
        if (!cookie.isEmpty()) request.setRawHeader("Cookie", cookie);
        socket.open(request);
        Until([&] { return socket.state() == QAbstractSocket::ConnectedState || refused; });
    }
    bool Open() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void Say(const QByteArray& json) { socket.sendTextMessage(QString::fromUtf8(json)); }
    // Empty while nothing has come, so value() checks on it read as false or zero.
    QJsonObject Last() const { return got.isEmpty() ? QJsonObject{} : got.last(); }
};

TEST(WebServer, ServesThePageWithItsGuardsAndNothingElse)
{
    Served s;
    const Reply page = Exchange(s.port, Get("/", s.host));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("<script src=\"/panel.js\""));
    EXPECT_FALSE(page.body.contains("<script>"));
    EXPECT_TRUE(page.Header("content-security-policy").contains("script-src 'self'"));
    EXPECT_EQ(page.Header("x-frame-options"), "DENY");
    EXPECT_EQ(page.Header("cache-control"), "no-store");

    struct Case {
        const char* path;
        int status;
    };
    // Only the panel's own files are served; '..' plain or percent-encoded, other files and the
    // page's own file name give 404, and /login answers 303.
    const Case cases[] = {
        {"/panel.js", 200}, {"/panel.css", 200},      {"/login", 303},           {"/etc/passwd", 404},
        {"/../panel.js", 404}, {"/%2e%2e/etc/passwd", 404}, {"/font/../../etc/passwd", 404}, {"/panel.html", 404},
    };
    for (const Case& c : cases) EXPECT_EQ(Exchange(s.port, Get(c.path, s.host)).status, c.status) << c.path;
    // DELETE is refused with 405.
    EXPECT_EQ(Exchange(s.port, "DELETE / HTTP/1.1\r\nHost: " + s.host + "\r\n\r\n").status, 405);
    // A web site whose name was pointed at this machine gets nothing.
    EXPECT_EQ(Exchange(s.port, Get("/", "evil.example:" + QByteArray::number(s.port))).status, 403);
}

TEST(WebServer, RefusesAnOpenAddressWithoutAPassword)
{
    // An address open to all interfaces fails without a hash, and nothing listens; with a valid
    // hash it listens; a text that is not a hash makes Listen fail again.
    fakes::FakeRemoteRadio radio;
    web::WebServer server(radio);
    web::WebOptions o;
    o.address = QStringLiteral("0.0.0.0:%1").arg(FreePort());
    EXPECT_TRUE(server.Listen(o).contains(QStringLiteral("пароль")));
    EXPECT_FALSE(server.Listening());
    o.passwordHash = web::HashPassword(QStringLiteral("pw"), "saltsalt", 1000);
    EXPECT_EQ(server.Listen(o), QString());
    EXPECT_TRUE(server.Listening());
    o.passwordHash = QStringLiteral("plain text");   // not a hash: never taken as a password
    EXPECT_FALSE(server.Listen(o).isEmpty());
}

TEST(WebServer, PasswordLoginSessionAndTheWait)
{
    // With a password, the page redirects to /login until a cookie from a good login comes with
    // the request; WebSocket pages follow the same rule, and a made-up token is refused.
    web::WebOptions o;
    o.passwordHash = web::HashPassword(QStringLiteral("right one"), "saltsalt", 1000);
    Served s(o);
    const Reply first = Exchange(s.port, Get("/", s.host));
    EXPECT_EQ(first.status, 303);
    EXPECT_EQ(first.Header("location"), "/login");
    EXPECT_EQ(Exchange(s.port, Get("/login", s.host)).status, 200);
    // Refused as pages too, without a login.
    EXPECT_FALSE(PageClient(s.host, s.port, "http://" + s.host).Open());

    EXPECT_TRUE(s.Login("wrong").isEmpty());
    const QByteArray cookie = s.Login("right+one");
    ASSERT_TRUE(cookie.startsWith("telvaro_session=")) << cookie.toStdString();
    EXPECT_EQ(Exchange(s.port, Get("/", s.host, "Cookie: " + cookie + "\r\n")).status, 200);
    EXPECT_TRUE(PageClient(s.host, s.port, "http://" + s.host, cookie).Open());
    EXPECT_FALSE(PageClient(s.host, s.port, "http://" + s.host, "telvaro_session=made-up").Open());

    // Five wrong ones, and even the right one waits.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(s.Login("wrong").isEmpty()) << i;
    EXPECT_TRUE(s.Login("right+one").isEmpty());
    // 18 is the length of 'password=right+one'. With no Origin the form is still answered, here
    // with the page asking to wait; only an Origin naming another site is refused.
    const Reply waiting = Exchange(s.port, "POST /login HTTP/1.1\r\nHost: " + s.host +
                                               "\r\nContent-Length: 18\r\n\r\npassword=right+one");
    EXPECT_TRUE(QString::fromUtf8(waiting.body).contains(QStringLiteral("Подождите")));
    // A login from another site's form is refused.
    EXPECT_EQ(Exchange(s.port, "POST /login HTTP/1.1\r\nHost: " + s.host +
                                   "\r\nOrigin: http://evil.example\r\nContent-Length: 18\r\n\r\npassword=right+one")
                  .status,
              403);
}

TEST(WebServer, UpgradeFromAnotherOriginIsRefused)
{
    Served s;
    // Another site, 'null' and another port of the same address are all refused before a page is
    // counted.
    for (const char* origin : {"http://evil.example", "null", "http://127.0.0.1:1"})
        EXPECT_FALSE(PageClient(s.host, s.port, origin).Open()) << origin;
    EXPECT_EQ(s.server.PageCount(), 0);
    EXPECT_TRUE(PageClient(s.host, s.port, "http://" + s.host).Open());
}

TEST(WebServer, PushesStateAtOnceAndOnEveryChange)
{
    Served s;
    PageClient page(s.host, s.port, "http://" + s.host);
    ASSERT_TRUE(page.Open());
    ASSERT_TRUE(Until([&] { return !page.got.isEmpty(); }));
    // State comes as soon as the page connects, with txAllowed false when the options do not allow
    // transmit.
    EXPECT_EQ(page.Last().value("t").toString(), "state");
    EXPECT_EQ(page.Last().value("hz").toDouble(), 145500000.0);
    EXPECT_FALSE(page.Last().value("txAllowed").toBool());

    // A carrier that comes and goes shows as two messages.
    const qsizetype before = page.got.size();
    // Two changes in a row give two messages, so a change that is undone at once is still shown.
    s.radio.SetCarrier(true);
    s.radio.SetCarrier(false);
    ASSERT_TRUE(Until([&] { return page.got.size() >= before + 2; }));
    EXPECT_TRUE(page.got[before].value("busy").toBool());
    EXPECT_FALSE(page.got[before + 1].value("busy").toBool());
}

TEST(WebServer, ActionsGoThroughTheRadio)
{
    Served s;
    PageClient page(s.host, s.port, "http://" + s.host);
    ASSERT_TRUE(page.Open());
    // Each message becomes a radio call logged in calls. From 145500000 a step of 1 tunes
    // 145505000; after setStep 25000 a step of −1 tunes 145480000.
    page.Say(R"({"t":"step","dir":1})");
    ASSERT_TRUE(Until([&] { return page.Last().value("hz").toDouble() == 145505000.0; }));
    page.Say(R"({"t":"setStep","hz":25000})");
    ASSERT_TRUE(Until([&] { return page.Last().value("step").toInt() == 25000; }));
    page.Say(R"({"t":"step","dir":-1})");
    ASSERT_TRUE(Until([&] { return page.Last().value("hz").toDouble() == 145480000.0; }));
    page.Say(R"({"t":"tune","hz":121500000})");
    ASSERT_TRUE(Until([&] { return page.Last().value("hz").toDouble() == 121500000.0; }));
    // Recall of channel 3 shows its comment and frequency, and the channels array holds it at
    // index 2.
    page.Say(R"({"t":"recall","k":3})");
    ASSERT_TRUE(Until([&] { return page.Last().value("channel").toString() == "3"; }));
    EXPECT_EQ(page.Last().value("comment").toString(), "three");
    EXPECT_EQ(page.Last().value("hz").toDouble(), 145500000.0);
    EXPECT_EQ(page.Last().value("channels").toArray().at(2).toObject().value("comment").toString(), "three");
    // scan toggles, first to range and then to none; both are plain Scan calls.
    page.Say(R"({"t":"scan"})");
    ASSERT_TRUE(Until([&] { return page.Last().value("scan").toString() == "range"; }));
    page.Say(R"({"t":"scan"})");
    ASSERT_TRUE(Until([&] { return page.Last().value("scan").toString() == "none"; }));
    EXPECT_EQ(s.radio.calls, (std::vector<std::string>{"Tune 145505000", "Step 25000", "Tune 145480000",
                                                       "Tune 121500000", "Recall 3", "Scan", "Scan"}));
    // library is answered with its own message type, not a state message.
    page.Say(R"({"t":"library"})");
    ASSERT_TRUE(Until([&] { return page.Last().value("t").toString() == "library"; }));
    const QJsonArray library = page.Last().value("entries").toArray();
    ASSERT_EQ(library.size(), 2);
    EXPECT_EQ(library.at(1).toObject().value("n").toInt(), 12);
    EXPECT_EQ(library.at(1).toObject().value("rx").toDouble(), 156800000.0);
    EXPECT_EQ(library.at(1).toObject().value("comment").toString(), "marine 16");
    // Refusals are the radio's, said to the page.
    page.Say(R"({"t":"tune","hz":300000000})");
    ASSERT_TRUE(Until([&] { return page.Last().value("t").toString() == "refused"; }));
    EXPECT_EQ(page.Last().value("why").toString(), "range");
    // With Hold(true), the fake answers a step with a refusal of 'locked'.
    s.radio.Hold(true);
    page.Say(R"({"t":"step","dir":1})");
    ASSERT_TRUE(Until([&] { return page.Last().value("why").toString() == "locked"; }));
    // Something that is not a message of the page ends it.
    page.Say("[1,2]");
    EXPECT_TRUE(Until([&] { return !page.Open(); }));
}

TEST(WebServer, HoldToTalkOnlyWhenAllowedAndLetGoOnEveryLoss)
{
    {
        Served s;   // AllowTransmit off
        PageClient page(s.host, s.port, "http://" + s.host);
        // Without allowTransmit, ptt is refused before the radio: no call at all reaches it.
        page.Say(R"({"t":"ptt","on":true})");
        ASSERT_TRUE(Until([&] { return page.Last().value("t").toString() == "refused"; }));
        EXPECT_FALSE(s.radio.tx);
        EXPECT_TRUE(s.radio.calls.empty());
    }
    web::WebOptions o;
    o.allowTransmit = true;
    Served s(o);
    {
        PageClient page(s.host, s.port, "http://" + s.host);
        page.Say(R"({"t":"ptt","on":true})");
        // With transmit allowed, ptt on and off key and unkey the fake.
        ASSERT_TRUE(Until([&] { return s.radio.tx; }));
        page.Say(R"({"t":"ptt","on":false})");
        ASSERT_TRUE(Until([&] { return !s.radio.tx; }));
        // Held when the page goes: let go.
        page.Say(R"({"t":"ptt","on":true})");
        ASSERT_TRUE(Until([&] { return s.radio.tx; }));
    }
    // Leaving the block destroys the page, and its disconnect unkeys with a Drop call.
    ASSERT_TRUE(Until([&] { return !s.radio.tx; }));
    EXPECT_EQ(s.radio.calls.back().rfind("Drop ", 0), 0u);
    // Held by a page that goes silent: let go after two seconds.
    PageClient page(s.host, s.port, "http://" + s.host);
    page.Say(R"({"t":"ptt","on":true})");
    ASSERT_TRUE(Until([&] { return s.radio.tx; }));
    s.radio.calls.clear();
    // Six seconds leave room for the two-second silence limit; the only call is a Drop naming the
    // page by address and local port.
    ASSERT_TRUE(Until([&] { return !s.radio.tx; }, 6000));
    EXPECT_EQ(s.radio.calls, std::vector<std::string>{"Drop веб-страница 127.0.0.1:" +
                                                      std::to_string(page.socket.localPort())});
    // A transmission keyed by hand is not the page's to let go.
    s.radio.SetTransmit(true, "hand");
    page.Say(R"({"t":"ptt","on":false})");
    // 'alive' keeps the page from counting as silent; a 100 ms spin lets both messages arrive, and
    // the hand-keyed transmission stays on.
    page.Say(R"({"t":"alive"})");
    Until([] { return false; }, 100);
    EXPECT_TRUE(s.radio.tx);
}

TEST(WebServer, AtMostSixteenPagesAndASlowOneIsDropped)
{
    Served s;
    std::vector<std::unique_ptr<PageClient>> pages;
    // kMaxPages pages open; one more is refused, and closing all of them brings the count back to
    // zero.
    for (int i = 0; i < web::WebServer::kMaxPages; ++i) {
        pages.push_back(std::make_unique<PageClient>(s.host, s.port, "http://" + s.host));
        ASSERT_TRUE(pages.back()->Open()) << i;
    }
    EXPECT_FALSE(PageClient(s.host, s.port, "http://" + s.host).Open());
    EXPECT_EQ(s.server.PageCount(), web::WebServer::kMaxPages);
    pages.clear();
    ASSERT_TRUE(Until([&] { return s.server.PageCount() == 0; }));

    // A page that never reads: its socket does the handshake and then sleeps.
    QTcpSocket sleeper;
    // A one-byte read buffer keeps the socket from draining what arrives, so the server's writes
    // back up.
    sleeper.setReadBufferSize(1);
    sleeper.connectToHost(QHostAddress::LocalHost, s.port);
    ASSERT_TRUE(Until([&] { return sleeper.state() == QAbstractSocket::ConnectedState; }));
    // A hand-written upgrade with the right Origin and Host; it counts as a page once the server
    // takes it.
    sleeper.write("GET /ws HTTP/1.1\r\nHost: " + s.host + "\r\nOrigin: http://" + s.host +
                  "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n");
    ASSERT_TRUE(Until([&] { return s.server.PageCount() == 1; }));
    PageClient reader(s.host, s.port, "http://" + s.host);
    // Each carrier change pushes a message to both pages. Events run every 50 changes so the
    // reader keeps up; the loop ends once the server drops a page, or after 200 000 changes.
    for (int i = 0; i < 200000 && s.server.PageCount() == 2; ++i) {
        s.radio.SetCarrier(i % 2 == 0);
        if (i % 50 == 0) QCoreApplication::processEvents();   // as the window's events would
    }
    EXPECT_EQ(s.server.PageCount(), 1);   // the sleeper went, the reader stays
    EXPECT_TRUE(reader.Open());
}

TEST(WebServer, GarbageAndOversizedRequestsLeaveTheServerServing)
{
    Served s;
    // An oversized head gets 431 and a closed connection; a Content-Length of 999999 gets 413 with
    // no body sent.
    const Reply big = Exchange(s.port, "GET / HTTP/1.1\r\nX: " + QByteArray(100000, 'a') + "\r\n\r\n");
    EXPECT_EQ(big.status, 431);
    EXPECT_TRUE(big.closed);
    EXPECT_EQ(Exchange(s.port, "POST /login HTTP/1.1\r\nContent-Length: 999999\r\n\r\n").status, 413);
    QByteArray noise(1 << 20, Qt::Uninitialized);
    for (char& c : noise) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    Exchange(s.port, noise);
    // 200 malformed requests from slices of the noise, 1 to 60 bytes each, in the path and as a
    // header line; after them the server still serves and holds no connections.
    for (int i = 0; i < 200; ++i) {
        QByteArray malformed = noise.mid(i * 37, 1 + i % 60);
        Exchange(s.port, "GET /" + malformed + " HTTP/1.1\r\n" + malformed + "\r\n\r\n");
    }
    EXPECT_EQ(Exchange(s.port, Get("/", s.host)).status, 200);
    EXPECT_TRUE(Until([&] { return s.server.ConnectionCount() == 0; }));
}

// A self-signed certificate for localhost, made with openssl for the test.
struct TestCertificate {
    // Built in order: the directory, paths inside it, then openssl writing an unencrypted key and
    // a certificate for CN localhost valid two days; made is whether it exited 0.
    QTemporaryDir dir;
    QString cert = dir.filePath("cert.pem");
    QString key = dir.filePath("key.pem");
    bool made = QProcess::execute(QStringLiteral("openssl"),
                                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                                   "-keyout", key, "-out", cert}) == 0;
};

TEST(WebServer, HttpsWithThePemFilesAndNoPlainFallBack)
{
    // Skipped when openssl is absent or fails. With both PEM files the server is secure; a TLS
    // client that ignores the self-signed errors gets the page.
    TestCertificate pem;
    if (!pem.made) GTEST_SKIP() << "openssl could not make a certificate";
    web::WebOptions o;
    o.certificatePath = pem.cert;
    o.keyPath = pem.key;
    Served s(o);
    ASSERT_TRUE(s.server.Secure());

    QSslSocket tls;
    QObject::connect(&tls, &QSslSocket::sslErrors, [&tls](const QList<QSslError>&) { tls.ignoreSslErrors(); });
    tls.connectToHostEncrypted(QStringLiteral("127.0.0.1"), s.port);
    ASSERT_TRUE(Until([&] { return tls.isEncrypted(); }));
    tls.write(Get("/", s.host));
    QByteArray got;
    ASSERT_TRUE(Until([&] {
        got += tls.readAll();
        return got.contains("</html>");
    }));
    EXPECT_TRUE(got.startsWith("HTTP/1.1 200 OK"));

    // Plain HTTP gets no page.
    EXPECT_NE(Exchange(s.port, Get("/", s.host)).status, 200);
    // Pages over wss: the Origin must say https.
    EXPECT_TRUE(PageClient(s.host, s.port, "https://" + s.host, {}, "wss").Open());
    EXPECT_FALSE(PageClient(s.host, s.port, "http://" + s.host, {}, "wss").Open());
}

TEST(WebServer, CertificateOrKeyThatCannotBeUsedIsSaidAndNothingListens)
{
    // Each bad pairing makes Listen say why: one file without the other asks for both, otherwise
    // the unusable path is named. Nothing listens, and CheckListen gives the same text.
    TestCertificate pem;
    if (!pem.made) GTEST_SKIP() << "openssl could not make a certificate";
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.pem");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a PEM file\n");
    }
    const QString missing = dir.filePath("missing.pem");
    const struct {
        const char* what;
        QString cert;
        QString key;
        QString says;
    } cases[] = {
        {"certificate alone", pem.cert, {}, "оба файла"},
        {"key alone", {}, pem.key, "оба файла"},
        {"missing certificate", missing, pem.key, missing},
        {"missing key", pem.cert, missing, missing},
        {"not a certificate", garbage, pem.key, garbage},
        {"not a key", pem.cert, garbage, garbage},
        {"the certificate as key", pem.cert, pem.cert, pem.cert},
    };
    for (const auto& c : cases) {
        // A new radio, server and free port for each case, so no case meets another's listener.
        fakes::FakeRemoteRadio radio;
        web::WebServer server(radio);
        web::WebOptions o;
        o.address = QStringLiteral("127.0.0.1:%1").arg(FreePort());
        o.certificatePath = c.cert;
        o.keyPath = c.key;
        const QString problem = server.Listen(o);
        EXPECT_TRUE(problem.contains(c.says)) << c.what << ": " << problem.toStdString();
        EXPECT_FALSE(server.Listening()) << c.what;
        EXPECT_EQ(server.CheckListen(o), problem) << c.what;
    }
}

} // namespace
