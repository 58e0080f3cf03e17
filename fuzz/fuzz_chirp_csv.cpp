// libFuzzer target for the CHIRP CSV reader: any bytes must give either an
// error or rows, never a crash, and every taken row must be a library line
// that splits back into the frequencies it was made of.

#include "formats/channel_line.h"
#include "formats/chirp_csv.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    radio::CsvImportTarget target;
    target.existing = {QStringLiteral("145500 - 144900 - R1"), QStringLiteral("99000 -  - x")};
    target.freeEntries = 3;
    const radio::CsvImport result = radio::ReadChirpCsv(bytes, target);
    (void)result.Report();
    if (result.ok == !result.error.isEmpty()) std::abort();
    if (result.Taken() > target.freeEntries) std::abort();
    for (const QString& entry : result.Entries()) {
        const radio::ChannelParts parts = radio::SplitChannelLine(entry);
        if (radio::MakeChannelLine(parts.rx, parts.tx, parts.comment) != entry) std::abort();
        if (parts.comment.size() > radio::kChannelCommentLimit || parts.comment.contains(u'\n')) std::abort();
    }
    return 0;
}
