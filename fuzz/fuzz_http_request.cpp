// Fuzz target for the web panel's request reader: any bytes as the front of
// what a connection sent. Checks that a request is never taken from beyond
// the bytes or beyond the limits, that a failure names a status, and that
// reading the same bytes with more behind them finds the same request.

#include "web/http_request.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const web::HttpParse p = web::ParseHttpRequest(bytes);
    using S = web::HttpParse::State;
    if (p.state == S::Failed && (p.status < 400 || p.status > 599)) std::abort();
    if (p.state == S::NeedMore && bytes.size() > web::kMaxRequest) std::abort();
    if (p.state == S::Complete) {
        if (p.consumed <= 0 || p.consumed > bytes.size() || p.consumed > web::kMaxRequest) std::abort();
        if (p.request.body.size() > web::kMaxBody || !p.request.target.startsWith('/')) std::abort();
        const web::HttpParse again = web::ParseHttpRequest(bytes + "GET / HTTP/1.1\r\n\r\n");
        if (again.state != S::Complete || again.consumed != p.consumed || again.request.target != p.request.target)
            std::abort();
    }
    return 0;
}
