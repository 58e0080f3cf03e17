// The library's channel line split, on any stored line.

#include "formats/channel_line.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const radio::ChannelParts parts = radio::SplitChannelLine(line);
    // The parts are pieces of the line, and the comment keeps at most 70 characters.
    if (!line.contains(parts.rx) || !line.contains(parts.tx) || !line.contains(parts.comment)
        || parts.comment.size() > 70)
        std::abort();
    return 0;
}
