#pragma once
// The web panel's rules, apart from any socket so they are tested on
// tables: the password hash, the session tokens, the login throttle, what
// an upgrade's Origin and Host must say, the headers every answer carries,
// and which addresses may be opened.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace web {

// ---- the password: stored only as a salted PBKDF2 hash,
// "pbkdf2-sha256$ITERATIONS$SALT$KEY" (salt and key in base64).
inline constexpr int kPbkdf2Iterations = 100000;
QString HashPassword(const QString& password);
// The same with a given salt and count (for tests and for checking).
QString HashPassword(const QString& password, const QByteArray& salt, int iterations);
// Whether `typed` is the password `stored` was made from. A stored text
// that is not such a hash matches nothing.
bool PasswordMatches(const QString& stored, const QString& typed);
// Whether the stored text is a hash this program can check.
bool IsPasswordHash(const QString& stored);
// Compares in a time that depends on the lengths only.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

// ---- sessions: random tokens from the system's generator.
class Sessions {
public:
    // A new token (43 characters of base64url), kept until Clear().
    QByteArray Open();
    bool Valid(const QByteArray& token) const;
    void Clear() { tokens_.clear(); }
    int Count() const { return static_cast<int>(tokens_.size()); }
    // More than this and the oldest sessions go.
    static constexpr int kMaxSessions = 64;

private:
    QList<QByteArray> tokens_;
};

// The value of cookie `name` in a Cookie header, if there.
std::optional<QByteArray> CookieValue(const QByteArray& header, const QByteArray& name);
inline const QByteArray kSessionCookie = QByteArrayLiteral("telvaro_session");
// The Set-Cookie value for a session.
QByteArray SessionCookie(const QByteArray& token, bool secure);

// ---- the login throttle: five failures from one address, then 30 s of
// waiting before the next try is even looked at. Times in milliseconds on
// any steady clock.
class LoginThrottle {
public:
    static constexpr int kFailures = 5;
    static constexpr qint64 kWaitMs = 30000;
    // Milliseconds `peer` must still wait (0: it may try).
    qint64 WaitFor(const QHostAddress& peer, qint64 nowMs) const;
    void Failed(const QHostAddress& peer, qint64 nowMs);
    void Succeeded(const QHostAddress& peer);

private:
    struct Record {
        int failures = 0;
        qint64 blockedUntil = 0;
    };
    QHash<QString, Record> records_;
};

// ---- where a request comes from and goes to.
// Whether an upgrade's Origin names the host the page was served from:
// scheme, host and port exactly as the Host header gave them.
bool OriginMatchesHost(const QByteArray& origin, const QByteArray& host, bool secure);
// Whether the Host header names this machine itself ("localhost",
// 127.0.0.1, [::1], with or without a port): a server on loopback answers
// only such names, so a web site whose name is made to point at 127.0.0.1
// reaches nothing.
bool HostIsLoopbackName(const QByteArray& host);

// Headers every answer carries: no inline script, no frames, no cache.
QByteArray SecurityHeaders();

// Whether the server may open `host`: loopback always; any other address
// only with a password set. The problem in the user's words, or empty.
QString AddressProblem(const QHostAddress& host, bool passwordSet);

} // namespace web
