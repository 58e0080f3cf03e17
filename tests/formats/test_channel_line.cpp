// The channel line and the rule that splits it back into its three texts.

#include "formats/channel_line.h"

#include <gtest/gtest.h>

using radio::ChannelParts;
using radio::MakeChannelLine;
using radio::SplitChannelLine;

namespace {

// Prints the three parts between braces for failure messages.
std::string Show(const ChannelParts& p)
{
    return "{" + p.rx.toStdString() + "|" + p.tx.toStdString() + "|" + p.comment.toStdString() + "}";
}

} // namespace

TEST(ChannelLine, JoinsTheTextsAsTheyAre)
{
    // Joining puts " - " between the texts and trims nothing, so blanks inside each text stay.
    EXPECT_EQ(MakeChannelLine("145500", "144900", "abc"), "145500 - 144900 - abc");
    // Empty parts still get their separators, which leaves a doubled blank and a trailing one.
    EXPECT_EQ(MakeChannelLine("145500", "", ""), "145500 -  - ");
    EXPECT_EQ(MakeChannelLine(" 1455", "144900 ", " a "), " 1455 - 144900  -  a ");
}

TEST(ChannelLine, SplitsBackIntoRxTxAndComment)
{
    struct Case {
        const char* line;
        ChannelParts parts;
    };
    // Six-character frequencies split at fixed columns, and five-character ones only when
    // character 6 is a blank. Otherwise the line is cut at the separators. Whatever follows the
    // second separator, further separators included, is the comment.
    const Case cases[] = {
        // Six-character frequencies: fixed columns.
        {"145500 - 144900 - abc", {"145500", "144900", "abc"}},
        {"145500 - 144900 - ", {"145500", "144900", ""}},
        {"145500 - 144900 - a - b", {"145500", "144900", "a - b"}},
        // Five-character frequencies (character 6 is the blank).
        {"99000 - 99600 - x", {"99000", "99600", "x"}},
        {"99000 - 99600 - ", {"99000", "99600", ""}},
        // Mixed lengths: cut at the separators.
        {"99000 - 145500 - mixed", {"99000", "145500", "mixed"}},
        {"145500 - 99600 - mixed", {"145500", "99600", "mixed"}},
        {"99000 - 145500 - a - b", {"99000", "145500", "a - b"}},
        // Shorter than five characters, or missing parts.
        {"0 - 0 - 0", {"0", "0", "0"}},
        {"145500 -  - note", {"145500", "", "note"}},
        // An RX ending in a blank is not a five-character one; a comment
        // starting with the separator does not shift the TX column.
        {"14550  - 144900 - x", {"14550 ", "144900", "x"}},
        {"145500 - 145 -  - x", {"145500", "145", " - x"}},
        {"145500 - 144900", {"145500", "144900", ""}},
        {"garbage", {"garbage", "", ""}},
        {"", {"", "", ""}},
    };
    for (const auto& c : cases) {
        const ChannelParts got = SplitChannelLine(QString::fromUtf8(c.line));
        EXPECT_EQ(got, c.parts) << c.line << " -> " << Show(got);
    }
}

TEST(ChannelLine, CommentKeepsAtMostSeventyCharacters)
{
    // Seventy characters plus a tail: the split keeps exactly the first 70 for six-character,
    // five-character and mixed frequency lengths alike.
    const QString comment = QString(70, QChar(u'c'));
    for (const QString& rx : {QStringLiteral("145500"), QStringLiteral("99000")}) {
        const ChannelParts got = SplitChannelLine(MakeChannelLine(rx, rx, comment + QStringLiteral("TAIL")));
        EXPECT_EQ(got.comment, comment) << rx.toStdString();
    }
    const ChannelParts mixed = SplitChannelLine(MakeChannelLine("99000", "145500", comment + "TAIL"));
    EXPECT_EQ(mixed.comment, comment);
}

TEST(ChannelLine, EveryLineOfFieldTextsComesBackWhole)
{
    // Whatever the fields can hold (up to 6 characters per frequency, 34 for
    // the comment) survives the round trip.
    const QString rxs[] = {"145500", "99000", "0", "1455", "", "47000"};
    const QString txs[] = {"144900", "99600", "145500", "145", "9", ""};
    const QString comments[] = {"", "abc", "a - b", " - ", " - x", QString(34, QChar(u'z'))};
    // Every combination of the listed RX, TX and comment texts is joined and split again. Only
    // lines with both frequencies empty are left out of the check.
    for (const auto& rx : rxs)
        for (const auto& tx : txs)
            for (const auto& comment : comments) {
                if (rx.isEmpty() && tx.isEmpty()) continue;
                const QString line = MakeChannelLine(rx, tx, comment);
                // The parts must equal the inputs as given, with no blanks added or removed.
                EXPECT_EQ(SplitChannelLine(line), (ChannelParts{rx, tx, comment})) << line.toStdString();
            }
}

#include "formats/library_entries.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "support/temp_store.h"

// Library entries are stored as channel lines under keys "$n", and the reader turns each non-empty
// one into a numbered entry.
TEST(LibraryEntries, StoredLinesAsRemoteFacesListThem)
{
    telvaro_test::TempStoreDir dir;
    radio::SettingsStore store(dir.StorePath());
    store.WriteSetting(radio::kLibrary, "$1", "145500 - 144900 - repeater");
    store.WriteSetting(radio::kLibrary, "$2", "");
    store.WriteSetting(radio::kLibrary, "$5", "121500 - 121500 - tower - ground");
    store.WriteSetting(radio::kLibrary, "$100", "156800 - 0 - ");
    // Frequencies come back in Hz, 1000 times the stored kHz. The blank entry $2 is dropped, a TX
    // of 0 stays 0, and the comment keeps its own " - ".
    const std::vector<radio::RemoteChannel> entries = radio::ReadLibraryEntries(store);
    const std::vector<radio::RemoteChannel> expected{
        {1, 145500000, 144900000, QStringLiteral("repeater")},
        {5, 121500000, 121500000, QStringLiteral("tower - ground")},
        {100, 156800000, 0, QString()},
    };
    EXPECT_EQ(entries, expected);
}
