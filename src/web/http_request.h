#pragma once
// Reads one HTTP/1.x request from the front of what a connection has sent,
// within bounds: the request line, the header block and the body each have
// a limit, and a request past one is answered with its status rather than
// waited for. A pure function over the bytes, so the connection can look at
// its buffer without taking from it (a WebSocket upgrade is handed on whole)
// and never needs to hold more than kMaxRequest bytes.

#include <QByteArray>
#include <QList>
#include <QPair>

namespace web {

struct HttpRequest {
    QByteArray method;    // "GET", "HEAD", "POST" ...
    QByteArray target;    // the path with its query, as sent
    QByteArray version;   // "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;   // names in lower case
    QByteArray body;
    // The first header of that (lower-case) name, or empty.
    QByteArray Header(const QByteArray& name) const;
    // The path without the query.
    QByteArray Path() const;
    bool KeepAlive() const;
    bool WantsWebSocket() const;
};

inline constexpr int kMaxRequestLine = 2048;
inline constexpr int kMaxHeaderBlock = 8192;   // request line included
inline constexpr int kMaxHeaders = 48;
inline constexpr int kMaxBody = 4096;
inline constexpr int kMaxRequest = kMaxHeaderBlock + kMaxBody;

struct HttpParse {
    enum class State { NeedMore, Complete, Failed } state = State::NeedMore;
    int status = 0;          // Failed: the status to answer with
    HttpRequest request;     // Complete: the request
    qsizetype consumed = 0;  // Complete: its bytes, head and body
};

HttpParse ParseHttpRequest(const QByteArray& bytes);

} // namespace web
