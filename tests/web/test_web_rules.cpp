// The web panel's rules on tables: the password hash, sessions and their
// cookie, the login throttle, Origin and Host, which addresses open, and
// the request reader's limits.

#include "web/http_request.h"
#include "web/web_rules.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// HashPassword draws a new salt per call, so one password gives different texts, each matching
// only that exact password: empty, a prefix, a trailing blank or another case all fail. The text
// begins with the scheme and 100000 rounds.
TEST(WebPassword, HashIsSaltedAndChecksOnlyThePassword)
{
    const QString a = web::HashPassword(QStringLiteral("секрет 1"));
    const QString b = web::HashPassword(QStringLiteral("секрет 1"));
    EXPECT_NE(a, b);   // a new salt each time
    EXPECT_FALSE(a.contains(QStringLiteral("секрет")));
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
    EXPECT_TRUE(web::PasswordMatches(a, QStringLiteral("секрет 1")));
    EXPECT_TRUE(web::PasswordMatches(b, QStringLiteral("секрет 1")));
    for (const char* wrong : {"", "секрет", "секрет 1 ", "Секрет 1"})
        EXPECT_FALSE(web::PasswordMatches(a, QString::fromUtf8(wrong))) << wrong;
}

TEST(WebPassword, KnownVectorAndBrokenStoredTexts)
{
    // RFC 7914's PBKDF2-HMAC-SHA256 vector (its first 32 bytes); one round
    // is below what a stored hash may have.
    const QString h = web::HashPassword(QStringLiteral("passwd"), "salt", 1);
    EXPECT_EQ(h, QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="));
    EXPECT_FALSE(web::IsPasswordHash(h));   // too few rounds to be one of ours
    // 1000 rounds with a given salt is repeatable and counts as a stored hash, so the accepted
    // minimum lies above 1 and at most 1000.
    const QString good = web::HashPassword(QStringLiteral("x"), "saltsalt", 1000);
    EXPECT_EQ(good, QStringLiteral("pbkdf2-sha256$1000$c2FsdHNhbHQ=$aIkAqxOLkEowLIHAMMDVxLf69Jpm58/bJ22dPT+UYKI="));
    EXPECT_TRUE(web::IsPasswordHash(good));
    EXPECT_TRUE(web::PasswordMatches(good, QStringLiteral("x")));
    // Rejected stored texts: empty, one field, the hash field absent, another scheme, a round
    // count far too large, and a salt field that is not base64. Each also fails to match 'x'.
    for (const char* stored : {"", "x", "pbkdf2-sha256$1000$c2FsdHNhbHQ=", "md5$1000$c2FsdHNhbHQ=$AAAA",
                               "pbkdf2-sha256$99999999$c2FsdHNhbHQ=$VcshtP0a4xe0aKGFpeMjUgBrVcqmJL5bdkTQxoXtyH4=",
                               "pbkdf2-sha256$1000$!!$VcshtP0a4xe0aKGFpeMjUgBrVcqmJL5bdkTQxoXtyH4="}) {
        EXPECT_FALSE(web::IsPasswordHash(QString::fromLatin1(stored))) << stored;
        EXPECT_FALSE(web::PasswordMatches(QString::fromLatin1(stored), QStringLiteral("x"))) << stored;
    }
}

TEST(WebSessions, RandomTokensCookieAndLookup)
{
    web::Sessions s;
    const QByteArray t1 = s.Open();
    const QByteArray t2 = s.Open();
    EXPECT_NE(t1, t2);
    // Tokens are 43 characters. Valid needs the exact token: empty, one character short or one
    // extra all fail.
    EXPECT_EQ(t1.size(), 43);
    EXPECT_TRUE(s.Valid(t1));
    EXPECT_TRUE(s.Valid(t2));
    EXPECT_FALSE(s.Valid(""));
    EXPECT_FALSE(s.Valid(t1.left(42)));
    EXPECT_FALSE(s.Valid(t1 + "x"));
    // After kMaxSessions more opens, kMaxSessions + 2 in all, the first token is no longer valid.
    for (int i = 0; i < web::Sessions::kMaxSessions; ++i) s.Open();
    EXPECT_FALSE(s.Valid(t1));   // the oldest went

    // The cookie is HttpOnly and SameSite=Strict; Secure is added only when the second argument is
    // true.
    const QByteArray cookie = web::SessionCookie("abc", false);
    EXPECT_TRUE(cookie.contains("HttpOnly"));
    EXPECT_TRUE(cookie.contains("SameSite=Strict"));
    EXPECT_FALSE(cookie.contains("Secure"));
    EXPECT_TRUE(web::SessionCookie("abc", true).contains("; Secure"));

    struct Case {
        const char* header;
        std::optional<QByteArray> value;
    };
    // CookieValue matches the whole name among '; '-separated pairs: a longer name ending in it,
    // or the name with no '=', gives nothing.
    const Case cases[] = {
        {"telvaro_session=abc", QByteArray("abc")},
        {"a=1; telvaro_session=abc; b=2", QByteArray("abc")},
        {"xtelvaro_session=abc", std::nullopt},
        {"telvaro_session", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(web::CookieValue(c.header, web::kSessionCookie), c.value) << c.header;
}

TEST(WebLogin, FiveFailuresFromOneAddressWaitThirtySeconds)
{
    // Failures are counted per address with a time in ms. Four at 1000 hold nothing; the fifth at
    // 2000 sets a 30 000 ms wait from that failure, and WaitFor gives the time left: 1 at 31999, 0
    // at 32000.
    web::LoginThrottle t;
    const QHostAddress a(QStringLiteral("192.168.1.7")), b(QStringLiteral("192.168.1.8"));
    for (int i = 0; i < 4; ++i) {
        t.Failed(a, 1000);
        EXPECT_EQ(t.WaitFor(a, 1000), 0) << i;
    }
    t.Failed(a, 2000);
    EXPECT_EQ(t.WaitFor(a, 2000), 30000);
    EXPECT_EQ(t.WaitFor(a, 31999), 1);
    EXPECT_EQ(t.WaitFor(a, 32000), 0);
    EXPECT_EQ(t.WaitFor(b, 2000), 0);   // another address is not held
    // After the wait, five more failures to the next wait; a success clears.
    for (int i = 0; i < 4; ++i) t.Failed(a, 40000);
    t.Succeeded(a);
    t.Failed(a, 40000);
    EXPECT_EQ(t.WaitFor(a, 40000), 0);
}

TEST(WebOrigin, UpgradeOriginMustNameTheHost)
{
    struct Case {
        const char* origin;
        const char* host;
        bool secure;
        bool ok;
    };
    // The scheme must be https exactly when the connection is secure, and host and port must equal
    // Host, compared regardless of case. Text after the port, 'null', empty, and an empty host all
    // fail.
    const Case cases[] = {
        {"http://127.0.0.1:8473", "127.0.0.1:8473", false, true},
        {"http://LOCALHOST:8473", "localhost:8473", false, true},
        {"https://radio.lan:8473", "radio.lan:8473", true, true},
        {"http://radio.lan:8473", "radio.lan:8473", true, false},   // scheme
        {"http://127.0.0.1:8474", "127.0.0.1:8473", false, false},  // port
        {"http://evil.example", "127.0.0.1:8473", false, false},
        {"http://127.0.0.1:8473.evil.example", "127.0.0.1:8473", false, false},
        {"null", "127.0.0.1:8473", false, false},
        {"", "127.0.0.1:8473", false, false},
        {"http://", "", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::OriginMatchesHost(c.origin, c.host, c.secure), c.ok) << c.origin << " / " << c.host;
}

TEST(WebOrigin, OnlyNamesOfThisMachineReachALoopbackServer)
{
    struct Case {
        const char* host;
        bool ok;
    };
    // Only names of this machine pass: any 127.x address, localhost in any case, bracketed ::1,
    // with or without a port. An unclosed bracket, text after ']', and a name merely starting with
    // localhost fail.
    const Case cases[] = {
        {"127.0.0.1:8473", true}, {"localhost:8473", true}, {"LocalHost", true}, {"[::1]:8473", true},
        {"127.1.2.3", true},      {"evil.example:8473", false}, {"192.168.1.2:8473", false},
        {"", false},              {"[::1", false},          {"[::1]x", false}, {"localhost.evil.example", false},
    };
    for (const Case& c : cases) EXPECT_EQ(web::HostIsLoopbackName(c.host), c.ok) << c.host;
}

TEST(WebAddress, OtherThanLoopbackOnlyWithAPassword)
{
    // Loopback addresses need nothing; any other, all interfaces included, needs a password, and
    // the message then names it.
    EXPECT_TRUE(web::AddressProblem(QHostAddress::LocalHost, false).isEmpty());
    EXPECT_TRUE(web::AddressProblem(QHostAddress::LocalHostIPv6, false).isEmpty());
    EXPECT_FALSE(web::AddressProblem(QHostAddress::Any, false).isEmpty());
    EXPECT_FALSE(web::AddressProblem(QHostAddress(QStringLiteral("192.168.1.2")), false).isEmpty());
    EXPECT_TRUE(web::AddressProblem(QHostAddress::Any, true).isEmpty());
    EXPECT_TRUE(web::AddressProblem(QHostAddress::Any, false).contains(QStringLiteral("пароль")));
}

TEST(WebHeaders, NoInlineScriptNoFramesNoCache)
{
    // Scripts only from the page's own origin, none inline; framing refused two ways; nothing
    // cached.
    const QByteArray h = web::SecurityHeaders();
    EXPECT_TRUE(h.contains("script-src 'self';"));
    EXPECT_FALSE(h.contains("unsafe-inline"));
    EXPECT_TRUE(h.contains("frame-ancestors 'none'"));
    EXPECT_TRUE(h.contains("X-Frame-Options: DENY\r\n"));
    EXPECT_TRUE(h.contains("Cache-Control: no-store\r\n"));
}

TEST(HttpRequestReader, RequestsOnATable)
{
    using S = web::HttpParse::State;
    struct Case {
        const char* name;
        QByteArray bytes;
        S state;
        int status;
    };
    // Each limit is passed by one: a path of kMaxRequestLine characters plus '/', a header value
    // of kMaxHeaderBlock characters, and kMaxHeaders + 1 headers.
    const QByteArray longLine = "GET /" + QByteArray(web::kMaxRequestLine, 'a') + " HTTP/1.1\r\n\r\n";
    const QByteArray longHead = "GET / HTTP/1.1\r\nX: " + QByteArray(web::kMaxHeaderBlock, 'a') + "\r\n\r\n";
    QByteArray manyHeaders = "GET / HTTP/1.1\r\n";
    for (int i = 0; i <= web::kMaxHeaders; ++i) manyHeaders += "X" + QByteArray::number(i) + ": 1\r\n";
    manyHeaders += "\r\n";
    // The unfinished long cases show limits apply while bytes still arrive. A Content-Length of
    // 4097 is refused before any body comes; duplicate or negative lengths are 400, chunked 501.
    const Case cases[] = {
        {"plain", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", S::Complete, 0},
        {"no headers", "GET /panel.js HTTP/1.0\r\n\r\n", S::Complete, 0},
        {"half", "GET / HTTP/1.1\r\nHost: a\r\n", S::NeedMore, 0},
        {"nothing", "", S::NeedMore, 0},
        {"body waits", "POST /login HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", S::NeedMore, 0},
        {"body", "POST /login HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde", S::Complete, 0},
        {"long line", longLine, S::Failed, 414},
        {"long line unfinished", QByteArray(web::kMaxRequestLine + 1, 'G'), S::Failed, 414},
        {"long head", longHead, S::Failed, 431},
        {"long head unfinished", "GET / HTTP/1.1\r\nX: " + QByteArray(web::kMaxHeaderBlock, 'a'), S::Failed, 431},
        {"many headers", manyHeaders, S::Failed, 431},
        {"big body", "POST /login HTTP/1.1\r\nContent-Length: 4097\r\n\r\n", S::Failed, 413},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", S::Failed, 400},
        {"bad length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", S::Failed, 400},
        {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", S::Failed, 501},
        {"bare LF", "GET / HTTP/1.1\nHost: a\r\n\r\n", S::Failed, 400},
        {"folded", "GET / HTTP/1.1\r\nHost: a\r\n b\r\n\r\n", S::Failed, 400},
        {"blank before colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", S::Failed, 400},
        {"control in value", QByteArray("GET / HTTP/1.1\r\nHost: a\x01\r\n\r\n"), S::Failed, 400},
        {"not a path", "GET http://x/ HTTP/1.1\r\n\r\n", S::Failed, 400},
        {"lower method", "get / HTTP/1.1\r\n\r\n", S::Failed, 400},
        {"version", "GET / HTTP/2.0\r\n\r\n", S::Failed, 505},
        {"binary", QByteArray("\x16\x03\x01\x02\x00\r\n\r\n", 9), S::Failed, 400},
    };
    for (const Case& c : cases) {
        // Incomplete input gives NeedMore with status 0; a refusal gives Failed with the HTTP
        // status to answer.
        const web::HttpParse p = web::ParseHttpRequest(c.bytes);
        EXPECT_EQ(p.state, c.state) << c.name;
        EXPECT_EQ(p.status, c.status) << c.name;
    }
}

TEST(HttpRequestReader, TakesOneRequestAndLeavesTheNext)
{
    const QByteArray first = "POST /login?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8473\r\nCookie: a=b\r\n"
                             "Content-Length: 3\r\nConnection: keep-alive\r\n\r\nabc";
    // consumed covers exactly the first request with its 3-byte body, leaving the pipelined GET
    // for the next call. Header names are looked up regardless of case, and Path drops the query.
    const web::HttpParse p = web::ParseHttpRequest(first + "GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ(p.state, web::HttpParse::State::Complete);
    EXPECT_EQ(p.consumed, first.size());
    EXPECT_EQ(p.request.method, "POST");
    EXPECT_EQ(p.request.Path(), "/login");
    EXPECT_EQ(p.request.Header("host"), "127.0.0.1:8473");
    EXPECT_EQ(p.request.Header("cookie"), "a=b");
    EXPECT_EQ(p.request.body, "abc");
    EXPECT_TRUE(p.request.KeepAlive());
    EXPECT_FALSE(p.request.WantsWebSocket());

    // Upgrade matches regardless of case, and Connection as a list that contains Upgrade.
    const web::HttpParse ws = web::ParseHttpRequest(
        "GET /ws HTTP/1.1\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n\r\n");
    EXPECT_TRUE(ws.request.WantsWebSocket());
    // HTTP/1.0 with no Connection header is not kept alive.
    EXPECT_FALSE(web::ParseHttpRequest("GET / HTTP/1.0\r\n\r\n").request.KeepAlive());
}

} // namespace
