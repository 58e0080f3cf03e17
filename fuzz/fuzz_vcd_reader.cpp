// The VCD reader on any file: the header, a signal look-up, every change.

#include "formats/vcd_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    radio::VcdReader reader(buffer);
    if (!reader.ReadHeader()) return 0;
    const int signalCount = static_cast<int>(reader.Signals().size());
    for (const char* name : {"enable", "top.clock", "data_register", "D0"}) {
        const int index = reader.FindSignal(QString::fromLatin1(name));
        if (index < -1 || index >= signalCount) std::abort();
    }
    radio::VcdChange change;
    qint64 lastTime = 0;
    while (reader.Next(change)) {
        if (change.signal < 0 || change.signal >= signalCount || change.time < lastTime) std::abort();
        lastTime = change.time;
    }
    return 0;
}
