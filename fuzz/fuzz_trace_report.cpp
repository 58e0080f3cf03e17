// telvaro-trace's report on any file, once with our own signal names and
// once with a logic analyzer's.

#include "formats/trace_report.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    radio::TraceReportOptions analyzer;
    analyzer.enable = QStringLiteral("D0");
    analyzer.clock = QStringLiteral("D1");
    analyzer.data = QStringLiteral("D2");
    analyzer.band = QStringLiteral("D3");
    analyzer.status = QStringLiteral("D7");
    for (const radio::TraceReportOptions& options : {radio::TraceReportOptions{}, analyzer}) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        qsizetype printed = 0;
        QString error;
        radio::ReportTrace(
            buffer, options, [&printed](const QString& line) { printed += line.size(); }, &error);
    }
    return 0;
}
