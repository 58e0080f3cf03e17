#pragma once
// The channel line: a memory channel as one text, "RX - TX - comment", the
// form in which the library lists and stores channels.

#include <QString>

namespace radio {

struct ChannelParts {
    QString rx;
    QString tx;
    QString comment;
    bool operator==(const ChannelParts&) const = default;
};

inline const QString kChannelSeparator = QStringLiteral(" - ");

// Longest comment the channel windows take (the editor's comment field).
inline constexpr qsizetype kChannelCommentLimit = 34;

// The texts joined as they are, nothing padded or normalised.
QString MakeChannelLine(const QString& rx, const QString& tx, const QString& comment);

// Splits a line back into its three texts.
//
// Lines of five-character or of six-character frequencies are cut at fixed
// columns: RX is characters 1-5 (1-6), TX 9-13 (10-15), the comment starts at
// 17 (19) and keeps at most 70 characters. Any other line (RX and TX of
// different lengths, or shorter frequencies) is cut at the " - " separators:
// the first ends the RX text, the second the TX text, and the rest is the
// comment (again at most 70 characters), which may itself hold " - ". Which
// kind a line is follows from the separators, so an RX that ends in a blank
// cannot be taken for a five-character one. A line without separators is
// all RX.
ChannelParts SplitChannelLine(const QString& line);

} // namespace radio
