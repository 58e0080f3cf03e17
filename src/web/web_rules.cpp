/*
 * Holds the web panel's rules that need no socket. HashPassword writes four '$'-separated fields,
 * and ParseHash reads them back for both IsPasswordHash and PasswordMatches, so any text one
 * accepts the other can check. Derived keys and session tokens are compared through
 * ConstantTimeEquals. Sessions keeps a bounded list of random tokens, and LoginThrottle counts
 * failures per address text. The remaining functions check the Origin and Host headers, build the
 * cookie and the fixed header block, and decide whether an address may be opened without a
 * password.
 */
#include "web_rules.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QUrl>

namespace web {

namespace {

// Constant, so a hash made while other statics are built still names it.
constexpr QLatin1String kHashScheme("pbkdf2-sha256");
// kKeyBytes is both the PBKDF2 output length and the exact decoded key length ParseHash demands,
// so changing it makes every stored hash unreadable. kSaltBytes only sizes new salts; ParseHash
// accepts any salt of 8 bytes or more.
constexpr int kKeyBytes = 32;
constexpr int kSaltBytes = 16;

// Whole 32-bit words come from the system generator, then the count % 4 trailing bytes are drawn
// one at a time; for count 18, four words fill 16 bytes and two single draws fill the rest.
QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + (count / 4) * 4));
    for (int i = (count / 4) * 4; i < count; ++i)
        bytes[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// The three fields that follow the scheme name, already decoded from text and base64.
struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Only "scheme$count$salt$key" is accepted after trimming: a missing field or an extra '$' changes
// the part count and rejects the text.
std::optional<ParsedHash> ParseHash(const QString& stored)
{
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kHashScheme) return std::nullopt;
    bool ok = false;
    ParsedHash h;
    h.iterations = parts[1].toInt(&ok);
    // A count that would hold the program for minutes is no hash of ours.
    if (!ok || h.iterations < 1000 || h.iterations > 10000000) return std::nullopt;
    // AbortOnBase64DecodingErrors turns malformed base64 into a failed result rather than partial
    // bytes, and the next line also rejects a salt under 8 bytes or a key that is not exactly 32.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.size() < 8 || key.decoded.size() != kKeyBytes) return std::nullopt;
    h.salt = salt.decoded;
    h.key = key.decoded;
    return h;
}

// The password is encoded as UTF-8 so that non-ASCII text always gives the same input bytes.
QByteArray DeriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

} // namespace

// No range check is made on the count here, so a count outside 1000..10000000 produces text that
// ParseHash, and so PasswordMatches, then rejects.
QString HashPassword(const QString& password, const QByteArray& salt, int iterations)
{
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kHashScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(DeriveKey(password, salt, iterations).toBase64()));
}

// A fresh 16-byte salt on every call means the same password hashed twice gives two different
// texts, and both still match it.
QString HashPassword(const QString& password)
{
    return HashPassword(password, RandomBytes(kSaltBytes), kPbkdf2Iterations);
}

bool IsPasswordHash(const QString& stored)
{
    return ParseHash(stored).has_value();
}

// The key is derived again with the stored salt and count, so a check costs as much as making the
// hash. Stored text that does not parse makes every typed value fail, including an empty one.
bool PasswordMatches(const QString& stored, const QString& typed)
{
    const auto h = ParseHash(stored);
    if (!h) return false;
    return ConstantTimeEquals(DeriveKey(typed, h->salt, h->iterations), h->key);
}

// Different lengths return at once. Otherwise every byte pair is XORed into diff, so the loop
// always runs the full length wherever the first difference lies.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// 32 random bytes in base64url without padding give 43 characters. When 64 tokens are held, the
// oldest is dropped before the new one is appended, so the count never exceeds kMaxSessions.
QByteArray Sessions::Open()
{
    QByteArray token = RandomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (tokens_.size() >= kMaxSessions) tokens_.removeFirst();
    tokens_.append(token);
    return token;
}

bool Sessions::Valid(const QByteArray& token) const
{
    bool found = false;
    // Every token is looked at, whatever matched: the time says nothing.
    for (const QByteArray& t : tokens_) found |= ConstantTimeEquals(t, token);
    // Every token in the list is 43 characters, and an empty token is rejected explicitly as well.
    return found && !token.isEmpty();
}

// Parts without '=', or beginning with '=', are skipped, and the first part whose trimmed name
// matches wins, compared case-sensitively; for "a=1; s= x " and name "s" the result is "x".
std::optional<QByteArray> CookieValue(const QByteArray& header, const QByteArray& name)
{
    for (const QByteArray& part : header.split(';')) {
        const QByteArray p = part.trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq <= 0) continue;
        if (p.left(eq).trimmed() == name) return p.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

// HttpOnly keeps page scripts from reading the token. Secure is added only for TLS service,
// because a browser would not return a Secure cookie over plain HTTP.
QByteArray SessionCookie(const QByteArray& token, bool secure)
{
    QByteArray c = kSessionCookie + '=' + token + "; Path=/; HttpOnly; SameSite=Strict";
    if (secure) c += "; Secure";
    return c;
}

// Records are keyed by the address text. No record, or a block already ended, gives 0; for
// blockedUntil 40000 and now 32500 the answer is 7500.
qint64 LoginThrottle::WaitFor(const QHostAddress& peer, qint64 nowMs) const
{
    const auto it = records_.constFind(peer.toString());
    if (it == records_.cend() || it->blockedUntil <= nowMs) return 0;
    return it->blockedUntil - nowMs;
}

void LoginThrottle::Failed(const QHostAddress& peer, qint64 nowMs)
{
    // An address that guesses from ever new addresses is not held here;
    // the number of records is bounded instead.
    if (records_.size() > 4096) records_.clear();
    // operator[] creates a zeroed record for an address seen for the first time.
    Record& r = records_[peer.toString()];
    // The fifth failure resets the count and starts the wait. The record stays afterwards, so the
    // next five failures block again.
    if (++r.failures >= kFailures) {
        r.failures = 0;
        r.blockedUntil = nowMs + kWaitMs;
    }
}

// The whole record goes, so a success also forgets failures short of a block.
void LoginThrottle::Succeeded(const QHostAddress& peer)
{
    records_.remove(peer.toString());
}

bool OriginMatchesHost(const QByteArray& origin, const QByteArray& host, bool secure)
{
    if (origin.isEmpty() || host.isEmpty()) return false;
    const QByteArray expected = (secure ? QByteArrayLiteral("https://") : QByteArrayLiteral("http://")) + host;
    return origin.compare(expected, Qt::CaseInsensitive) == 0;
}

// The port is removed before the name is tested: "[::1]:8080" becomes "::1", and "localhost:80"
// becomes "localhost".
bool HostIsLoopbackName(const QByteArray& host)
{
    QByteArray name = host.trimmed().toLower();
    if (name.startsWith('[')) {
        const qsizetype close = name.indexOf(']');
        if (close < 0) return false;
        const QByteArray rest = name.mid(close + 1);
        // After the closing bracket, only nothing or a ":port" may follow.
        if (!rest.isEmpty() && !rest.startsWith(':')) return false;
        name = name.mid(1, close - 1);
    } else if (const qsizetype colon = name.lastIndexOf(':'); colon >= 0) {
        name = name.left(colon);
    }
    if (name == "localhost") return true;
    QHostAddress address;
    return address.setAddress(QString::fromLatin1(name)) && address.isLoopback();
}

// Each line ends in CRLF because Response inserts this block straight after the status line.
QByteArray SecurityHeaders()
{
    return QByteArrayLiteral(
        "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
        "font-src 'self'; connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'\r\n"
        "X-Frame-Options: DENY\r\n"
        "X-Content-Type-Options: nosniff\r\n"
        "Referrer-Policy: same-origin\r\n"   // no-referrer would make a form's Origin "null"
        "Cache-Control: no-store\r\n");
}

// An empty result means the address may be opened: loopback always, any other address only once a
// password is set.
QString AddressProblem(const QHostAddress& host, bool passwordSet)
{
    if (host.isLoopback() || passwordSet) return {};
    return QStringLiteral("Веб-панель на адресе %1 доступна с других компьютеров: сначала задайте пароль. "
                          "Без пароля она открывается только на 127.0.0.1.")
        .arg(host.toString());
}

} // namespace web
