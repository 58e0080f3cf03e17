/*
 * Parses one HTTP/1.x request from the front of a buffer. The result is NeedMore, Complete with
 * the number of bytes used, or Failed with the status to answer. Size limits are checked before
 * waiting for more data, so an oversized request fails as soon as it crosses a limit. The
 * HttpRequest accessors then read the stored header list, whose names are lower-case.
 */
#include "http_request.h"

namespace web {

QByteArray HttpRequest::Header(const QByteArray& name) const
{
    // Linear search returning the first match. Stored names are lower-case, so callers must pass
    // lower-case names.
    for (const auto& h : headers)
        if (h.first == name) return h.second;
    return {};
}

QByteArray HttpRequest::Path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

bool HttpRequest::KeepAlive() const
{
    const QByteArray connection = Header("connection").toLower();
    // HTTP/1.0 closes unless keep-alive is asked for; later versions stay open unless close is
    // sent.
    if (version == "HTTP/1.0") return connection.contains("keep-alive");
    return !connection.contains("close");
}

bool HttpRequest::WantsWebSocket() const
{
    // Uses a substring test, so a Connection value such as "keep-alive, Upgrade" also counts.
    return Header("upgrade").toLower() == "websocket" && Header("connection").toLower().contains("upgrade");
}

namespace {

HttpParse Fail(int status)
{
    HttpParse p;
    p.state = HttpParse::State::Failed;
    p.status = status;
    return p;
}

bool IsTokenChar(char c)
{
    // Space and control characters fall outside the range; the rest are the separators refused in
    // a header name.
    return c > 0x20 && c < 0x7f && c != ':' && c != '(' && c != ')' && c != ',' && c != ';' && c != '"' &&
           c != '/' && c != '[' && c != ']' && c != '=' && c != '{' && c != '}' && c != '\\';
}

} // namespace

HttpParse ParseHttpRequest(const QByteArray& bytes)
{
    const qsizetype lineEnd = bytes.indexOf("\r\n");
    // Returns 414 when more than 2048 bytes have arrived with no CRLF yet, or when the first CRLF
    // comes later than that.
    if ((lineEnd < 0 && bytes.size() > kMaxRequestLine) || lineEnd > kMaxRequestLine) return Fail(414);
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    // With no blank line yet, the parser waits unless the buffer is already past 8192 bytes.
    if (end < 0) return bytes.size() > kMaxHeaderBlock ? Fail(431) : HttpParse{};
    // end + 4 counts the closing CRLFCRLF as part of the header block.
    if (end + 4 > kMaxHeaderBlock) return Fail(431);

    HttpParse p;
    HttpRequest& r = p.request;
    // Every line ends in CRLF: a bare LF anywhere is refused.
    QList<QByteArray> lines = bytes.left(end + 2).split('\n');
    // Keeping end + 2 bytes leaves the last header's CRLF in place; splitting on LF then leaves
    // one empty trailing element, which is dropped here.
    lines.removeLast();
    for (const QByteArray& line : lines)
        if (!line.endsWith('\r')) return Fail(400);
    const QByteArray first = lines[0].chopped(1);
    const QList<QByteArray> parts = first.split(' ');
    // Exactly three parts means single spaces between fields, and the target must be a path.
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[1].startsWith('/')) return Fail(400);
    for (char c : parts[0])
        if (c < 'A' || c > 'Z') return Fail(400);
    for (char c : parts[1])
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return Fail(400);
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") return Fail(505);
    r.method = parts[0];
    r.target = parts[1];
    r.version = parts[2];
    // Every line after the request line is a header.
    if (lines.size() - 1 > kMaxHeaders) return Fail(431);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].chopped(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return Fail(400);
        const QByteArray name = line.left(colon);
        for (char c : name)
            if (!IsTokenChar(c)) return Fail(400);   // no folding, no blank before the colon
        const QByteArray value = line.mid(colon + 1);
        for (char c : value)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return Fail(400);
        r.headers.append({name.toLower(), value.trimmed()});
    }
    // Transfer-Encoding is refused, so the body length can come only from Content-Length.
    if (!r.Header("transfer-encoding").isEmpty()) return Fail(501);
    qsizetype bodyLength = 0;
    int lengths = 0;
    for (const auto& h : r.headers) {
        if (h.first != "content-length") continue;
        bool ok = false;
        const qlonglong n = h.second.toLongLong(&ok);
        if (!ok || n < 0 || ++lengths > 1) return Fail(400);   // two lengths: which one would a proxy take?
        if (n > kMaxBody) return Fail(413);
        bodyLength = static_cast<qsizetype>(n);
    }
    // Waits until the whole body has arrived. For example, end = 100 with a 20-byte body consumes
    // 124 bytes.
    if (bytes.size() < end + 4 + bodyLength) return HttpParse{};
    r.body = bytes.mid(end + 4, bodyLength);
    p.consumed = end + 4 + bodyLength;
    p.state = HttpParse::State::Complete;
    return p;
}

} // namespace web
