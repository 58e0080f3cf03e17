/*
 * Converts between one memory-channel text and its RX, TX and comment parts. MakeChannelLine joins
 * the three texts with the separator. SplitChannelLine first cuts at the separators through
 * SplitAtSeparators; only when both frequency texts then come out equally wide, at 5 or 6
 * characters, does it cut the whole line again at fixed columns.
 */
#include "channel_line.h"

namespace radio {

namespace {

constexpr qsizetype kCommentWidth = 70;

// Characters `from`..`to` counted from 1, as many of them as there are.
QString Columns(const QString& line, qsizetype from, qsizetype to)
{
    // A start past the end gives an empty text; otherwise mid clips a range that runs past the
    // end, so a short line just yields fewer characters.
    if (from > line.size()) return QString();
    return line.mid(from - 1, to - from + 1);
}

ChannelParts SplitAtSeparators(const QString& line)
{
    ChannelParts parts;
    const qsizetype first = line.indexOf(kChannelSeparator);
    if (first < 0) {
        parts.rx = line;
        return parts;
    }
    parts.rx = line.left(first);
    // The TX text starts right after the first separator, and the second separator is searched for
    // only from there.
    const qsizetype txStart = first + kChannelSeparator.size();
    const qsizetype second = line.indexOf(kChannelSeparator, txStart);
    if (second < 0) {
        parts.tx = line.mid(txStart);
        return parts;
    }
    parts.tx = line.mid(txStart, second - txStart);
    // The comment after the second separator is cut to kCommentWidth characters, the same 70 that
    // the fixed-column cut keeps.
    parts.comment = line.mid(second + kChannelSeparator.size(), kCommentWidth);
    return parts;
}

} // namespace

QString MakeChannelLine(const QString& rx, const QString& tx, const QString& comment)
{
    return rx + kChannelSeparator + tx + kChannelSeparator + comment;
}

ChannelParts SplitChannelLine(const QString& line)
{
    ChannelParts parts = SplitAtSeparators(line);
    const qsizetype width = parts.rx.size();
    // Example: "14500 - 14560 - Rpt" gives RX and TX both five wide, so TX is recut as columns
    // 9-13, after "14500 - ". Widths 6 and 5 keep the separator cut.
    if ((width != 5 && width != 6) || parts.tx.size() != width) return parts;

    // Frequencies of equal width: the fixed columns.
    if (width == 5) {
        parts.rx = Columns(line, 1, 5);
        parts.tx = Columns(line, 9, 13);
        parts.comment = Columns(line, 17, 86);
    } else {
        parts.rx = Columns(line, 1, 6);
        parts.tx = Columns(line, 10, 15);
        parts.comment = Columns(line, 19, 88);
    }
    return parts;
}

} // namespace radio
