// CHIRP CSV: the bytes written for channels and library entries, and what
// each row of a file becomes in the library.

#include "formats/chirp_csv.h"
#include "formats/chirp_csv_store.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "support/temp_store.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace radio;

namespace {

// Reads a sample file from the fixture directory set at build time; a missing file fails the test
// and yields empty bytes.
QByteArray Fixture(const char* name)
{
    QFile f(QStringLiteral(TELVARO_CHIRP_FIXTURES "/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Five channels: a minus shift, simplex, receive-only with no TX, a split far across bands, and a
// name with a comma, quotes and a non-ASCII letter.
const QList<CsvChannel> kSampleChannels{
    {1, 145500000, 144900000, QStringLiteral("DB0XYZ")},
    {2, 145500000, 145500000, QStringLiteral("S20")},
    {3, 162550000, std::nullopt, QStringLiteral("WX1")},
    {4, 50100000, 144100000, QStringLiteral("X-BAND")},
    {5, 145525000, 145525000, QStringLiteral("Zürich, \"Nord\"")},
};

// The sample's CHIRP Comment column is our name's second half; drop it.
QByteArray WithoutComments(QByteArray csv)
{
    // Each sample comment sits between commas in its row, so replacing ",text," with ",," empties
    // the Comment column and nothing else.
    for (const char* c : {",RX 145.500 TX 144.900,", ",simplex,", ",RX only,", ",odd split > 70 MHz,",
                          ",utf-8 + quoting,"})
        csv.replace(c, ",,");
    return csv;
}

// A default target is used unless a test passes its own band, existing entries or free-entry
// count.
CsvImport Read(const QByteArray& csv, CsvImportTarget target = {}) { return ReadChirpCsv(csv, target); }

// The fourteen-column header that the import row cases follow; each case's row is written after
// it.
const QByteArray kHeader14 =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\r\n";

} // namespace

TEST(ChirpCsvExport, FiveChannelsGiveTheBytesCurrentChirpWrites)
{
    const QByteArray expected = WithoutComments(Fixture("chirp-current-sample.csv"));
    // The written bytes must match the sample exactly, CRLF line ends included.
    EXPECT_EQ(WriteChirpCsv(kSampleChannels), expected);
    // Rows come out in Location order whatever the input order.
    QList<CsvChannel> reversed(kSampleChannels.rbegin(), kSampleChannels.rend());
    EXPECT_EQ(WriteChirpCsv(reversed), expected);
}

TEST(ChirpCsvExport, NamesAreOneLineAndTStepIsTheGridStep)
{
    // A name with outer blanks and a CR LF inside becomes "two lines". The 25 passed last comes
    // out as TStep 25.00, and 47000000 Hz is written as 47.000000.
    const QByteArray csv = WriteChirpCsv({{7, 47000000, 47000000, QStringLiteral(" two\r\nlines ")}}, 25);
    EXPECT_TRUE(csv.endsWith("\r\n7,two lines,47.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,25.00,,50W,,,,,\r\n"))
        << csv.constData();
    // No byte-order mark is written before the header.
    EXPECT_FALSE(csv.startsWith("\xEF\xBB\xBF"));
}

// One duplex case: both frequencies in Hz, with a negative TX meaning none, plus the Duplex text
// and Offset expected for them.
struct DuplexCase {
    qint64 rx, tx;   // Hz; tx < 0 = no TX
    const char* duplex;
    qint64 offset;
};

// Lets the test framework print a failing case as RX -> TX.
void PrintTo(const DuplexCase& c, std::ostream* os) { *os << c.rx << " -> " << c.tx; }

class DuplexRule : public ::testing::TestWithParam<DuplexCase> {};

TEST_P(DuplexRule, BothWays)
{
    const DuplexCase c = GetParam();
    const std::optional<qint64> tx = c.tx < 0 ? std::nullopt : std::optional<qint64>(c.tx);
    const DuplexOffset d = DuplexOffsetFor(c.rx, tx);
    EXPECT_EQ(d, (DuplexOffset{QString::fromLatin1(c.duplex), c.offset}));

    // Read back, the row gives the same frequencies (band wide open).
    const QByteArray csv = WriteChirpCsv({{1, c.rx, tx, QStringLiteral("x")}});
    // The band runs from 1 to 10000000 kHz, with no existing entries and 100 free ones, so no row
    // is refused for band or room.
    const CsvImport in = Read(csv, {1, 10000000, {}, 100});
    ASSERT_EQ(in.Taken(), 1) << in.Report().toStdString();
    const QString txText = tx ? QString::number(*tx / 1000) : QString();
    // The library line holds both frequencies in kHz (Hz / 1000), with an empty TX text for
    // receive-only.
    EXPECT_EQ(in.Entries().first(), QString::number(c.rx / 1000) + " - " + txText + " - x");
}

// An RX–TX difference up to 70 MHz is written as "+" or "-" with that difference as Offset, so 50
// to 120 MHz gives "+", 70000000. At 70005000 it becomes "split", and the Offset is then the TX
// frequency itself.
INSTANTIATE_TEST_SUITE_P(ChirpCsv, DuplexRule,
                         ::testing::Values(DuplexCase{145500000, 145500000, "", 0},
                                           DuplexCase{145500000, 144900000, "-", 600000},
                                           DuplexCase{144900000, 145500000, "+", 600000},
                                           DuplexCase{50000000, 120000000, "+", 70000000},
                                           DuplexCase{120000000, 50000000, "-", 70000000},
                                           DuplexCase{50000000, 120005000, "split", 120005000},
                                           DuplexCase{120005000, 50000000, "split", 50000000},
                                           DuplexCase{162550000, -1, "off", 0}));

TEST(ChirpCsvRead, FrequenciesAsChirpWritesAndReadsThem)
{
    // Plain numbers are MHz. "kHz" and "MHz" suffixes, surrounding blanks and extra trailing zeros
    // are accepted, so "145500.5 kHz" gives 145500500 Hz.
    const std::vector<std::pair<const char*, qint64>> good{
        {"145.500000", 145500000}, {"145.5", 145500000}, {"145", 145000000},  {".5", 500000},
        {"145.5 MHz", 145500000},  {"145500 kHz", 145500000}, {" 47.000 ", 47000000},
        {"145.50000000", 145500000}, {"145.5125", 145512500}, {"0145.5", 145500000}, {"145500.5 kHz", 145500500}};
    for (const auto& [text, hz] : good) EXPECT_EQ(ParseChirpFrequency(QString::fromUtf8(text)), hz) << text;
    // Refused inputs: a decimal comma, a sign, more than one point, a lone point, text, a value
    // too large, and any digit beyond whole hertz such as 145.5000001.
    for (const char* bad : {"", "145,500", "145.5000001", "abc", "-145.5", "1.2.3", "145.5.",
                            "99999999999999999999", "."})
        EXPECT_EQ(ParseChirpFrequency(QString::fromUtf8(bad)), std::nullopt) << bad;
}

// One imported row: the row text, the library line expected when it is taken (empty when skipped),
// and a text the skip reason or a warning must contain.
struct RowCase {
    const char* name;
    const char* row;        // after kHeader14
    const char* entry;      // taken: the library line; empty = skipped
    const char* remark;     // substring of the reason or of a warning
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.row; }

class ImportRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ImportRow, TakenOrSkippedWithItsReason)
{
    const RowCase c = GetParam();
    CsvImportTarget target;
    // One existing entry, so a row with the same frequencies counts as already in the library.
    target.existing = {QStringLiteral("144800 - 144800 - APRS")};
    const CsvImport in = Read(kHeader14 + c.row + "\r\n", target);
    ASSERT_TRUE(in.ok) << in.error.toStdString();
    ASSERT_EQ(in.rows.size(), 1);
    const CsvRow& row = in.rows.first();
    const QString remark = QString::fromUtf8(c.remark);
    if (*c.entry) {
        EXPECT_TRUE(row.taken) << row.reason.toStdString();
        EXPECT_EQ(row.entry, QString::fromUtf8(c.entry));
        // A taken row with no expected remark must carry no warnings at all.
        if (remark.isEmpty()) EXPECT_TRUE(row.warnings.isEmpty()) << row.warnings.join('|').toStdString();
        else EXPECT_TRUE(row.warnings.join('|').contains(remark)) << row.warnings.join('|').toStdString();
    } else {
        EXPECT_FALSE(row.taken);
        EXPECT_TRUE(row.reason.contains(remark)) << row.reason.toStdString();
    }
    EXPECT_TRUE(row.Describe().startsWith(QStringLiteral("Строка 2 (№ 1)"))) << row.Describe().toStdString();
}

// Offsets are applied to RX, so 145.6 − 0.6 gives 145000. NFM and Auto are taken, while AM and DV
// are skipped. An empty Name falls back to Comment, tones only add a warning, and names are cut to
// 34 characters. A duplicate is found by frequencies: APRS2 matches the APRS entry.
INSTANTIATE_TEST_SUITE_P(
    ChirpCsv, ImportRow,
    ::testing::Values(
        RowCase{"Simplex", "1,S20,145.500000,,0.600000,,88.5,88.5,023,NN,FM,5.00,,", "145500 - 145500 - S20", ""},
        RowCase{"MinusShift", "1,R1,145.600000,-,0.600000,,88.5,88.5,023,NN,FM,5.00,,", "145600 - 145000 - R1", ""},
        RowCase{"Split", "1,X,50.100000,split,144.100000,,88.5,88.5,023,NN,Auto,5.00,,", "50100 - 144100 - X", ""},
        RowCase{"NarrowFm", "1,N,145.500000,+,0.600000,,88.5,88.5,023,NN,NFM,5.00,,", "145500 - 146100 - N", ""},
        RowCase{"CommentWhenNoName", "1,,145.500000,,0,,88.5,88.5,023,NN,FM,5.00,,calling", "145500 - 145500 - calling", ""},
        RowCase{"ReceiveOnly", "1,WX1,162.550000,off,0.000000,,88.5,88.5,023,NN,FM,5.00,,", "162550 -  - WX1", "только приём"},
        RowCase{"ToneNamed", "1,R,145.600000,-,0.600000,Tone,94.8,88.5,023,NN,FM,5.00,,", "145600 - 145000 - R", "CTCSS 94.8 Гц"},
        RowCase{"ToneSquelch", "1,R,145.600000,-,0.600000,TSQL,88.5,123.0,023,NN,FM,5.00,,", "145600 - 145000 - R", "CTCSS 123.0 Гц"},
        RowCase{"Dcs", "1,R,145.600000,-,0.600000,DTCS,88.5,88.5,047,NN,FM,5.00,,", "145600 - 145000 - R", "DCS 047"},
        RowCase{"LongName", "1,Repeater Berlin-Alexanderplatz Fernsehturm,145.725,-,0.6,,88.5,88.5,023,NN,FM,5.00,,",
                "145725 - 145125 - Repeater Berlin-Alexanderplatz Fer", "сокращено до 34"},
        RowCase{"LineBreakInName", "1,\"two\nlines\",145.5,,0,,88.5,88.5,023,NN,FM,5.00,,", "145500 - 145500 - two lines",
                "переводы строк"},
        RowCase{"BelowBand", "1,LOW,29.600000,,0,,88.5,88.5,023,NN,FM,5.00,,", "", "вне диапазона 47.000–220.000 МГц"},
        RowCase{"TxAboveBand", "1,UHF,145.500,split,435.000,,88.5,88.5,023,NN,FM,5.00,,", "", "передачи 435.000 МГц вне"},
        RowCase{"OffGrid", "1,NB,145.612500,-,0.600000,,88.5,88.5,023,NN,FM,5.00,,", "", "145.6125 МГц не на сетке"},
        RowCase{"TooManyDecimals", "1,NB,145.5000001,,0,,88.5,88.5,023,NN,FM,5.00,,", "", "не на сетке"},
        RowCase{"TxOffGrid", "1,NB,145.600,-,0.6125,,88.5,88.5,023,NN,FM,5.00,,", "", "передачи 144.9875 МГц не на сетке"},
        RowCase{"AmMode", "1,AIR,118.100000,,0,,88.5,88.5,023,NN,AM,5.00,,", "", "AM"},
        RowCase{"DigitalMode", "1,D,145.375,-,0.6,,88.5,88.5,023,NN,DV,5.00,,", "", "DV"},
        RowCase{"UnknownDuplex", "1,R,145.6,x,0.6,,88.5,88.5,023,NN,FM,5.00,,", "", "Duplex \"x\""},
        RowCase{"SplitWithoutTx", "1,R,145.6,split,0,,88.5,88.5,023,NN,FM,5.00,,", "", "не даёт частоты передачи"},
        RowCase{"ShiftWithoutOffset", "1,R,145.6,+,,,88.5,88.5,023,NN,FM,5.00,,", "", "без Offset"},
        RowCase{"BadFrequency", "1,R,\"145,600\",,,,88.5,88.5,023,NN,FM,5.00,,", "", "не читается"},
        RowCase{"NoFrequency", "1,R,,,,,88.5,88.5,023,NN,FM,5.00,,", "", "не указана"},
        RowCase{"AlreadyInLibrary", "1,APRS2,144.800,,0,,88.5,88.5,023,NN,FM,5.00,,", "", "уже в библиотеке: 144800 - 144800 - APRS"},
        RowCase{"TooFewFields", "1,R,145.6", "", "полей"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChirpCsvRead, BothChirpVersionsFilesGiveTheSameEntries)
{
    const QStringList expected{"145500 - 144900 - DB0XYZ", "145500 - 145500 - S20", "162550 -  - WX1",
                               "50100 - 144100 - X-BAND", "145525 - 145525 - Zürich, \"Nord\""};
    for (const char* file : {"chirp-debian-sample.csv", "chirp-current-sample.csv"}) {
        const CsvImport in = Read(Fixture(file));
        ASSERT_TRUE(in.ok) << file;
        // Two rows share RX and TX 145.500: the second is no duplicate (TX differs).
        EXPECT_EQ(in.Entries(), expected) << file << "\n" << in.Report().toStdString();
    }
}

TEST(ChirpCsvRead, HeaderByNameAndTheFileFormsPeopleBring)
{
    // BOM, comment lines, LF ends, columns in another order, names in another
    // case and quoted, a quoted name over two lines, blank lines.
    const QByteArray csv = "\xEF\xBB\xBF# exported by hand\n"
                           "\"frequency\",Name,LOCATION,duplex,OFFSET\n"
                           "145.5,\"Berg \"\"Ost\"\", Nord\nzwei\",3,-,0.6\n"
                           "\n"
                           "# a comment between rows\n"
                           "145.6,B,4,,\n";
    const CsvImport in = Read(csv);
    ASSERT_TRUE(in.ok) << in.error.toStdString();
    ASSERT_EQ(in.rows.size(), 2) << in.Report().toStdString();
    // Columns are matched by header name in any case and order. Doubled quotes in a quoted name
    // collapse to one, and its line break becomes a blank.
    EXPECT_EQ(in.rows[0].entry, "145500 - 144900 - Berg \"Ost\", Nord zwei");
    EXPECT_EQ(in.rows[0].location, "3");
    EXPECT_EQ(in.rows[0].line, 3);
    // With Duplex and Offset empty, the row is simplex.
    EXPECT_EQ(in.rows[1].entry, "145600 - 145600 - B");
    EXPECT_EQ(in.rows[1].line, 7);
}

TEST(ChirpCsvRead, MixedListWrittenByChirp)
{
    CsvImportTarget target;
    target.existing = {QStringLiteral("144800 - 144800 - APRS")};
    const CsvImport in = Read(Fixture("chirp-debian-mixed.csv"), target);
    ASSERT_TRUE(in.ok);
    QStringList fates;
    for (const CsvRow& r : in.rows) fates << (r.taken ? r.entry : "skip");
    EXPECT_EQ(fates, (QStringList{"145600 - 145000 - DB0ABC", "145500 - 145500 - S20", "skip", "skip", "skip",
                                  "162550 -  - WX1", "145725 - 145125 - Repeater Berlin-Alexanderplatz Fer",
                                  "skip", "skip", "50100 - 144100 - X-BAND", "145650 - 145050 - DCS RPT", "skip"}));
    // Twelve rows: six taken and six skipped, with four rows carrying warnings. The report ends
    // with the summary line.
    EXPECT_EQ(in.Taken(), 6);
    EXPECT_EQ(in.Skipped(), 6);
    EXPECT_EQ(in.Warned(), 4);
    EXPECT_TRUE(in.Report().endsWith(in.Summary() + "\n"));
}

TEST(ChirpCsvRead, FilesThatAreNotChirpCsvSayWhatIsWrong)
{
    const std::vector<std::pair<QByteArray, const char*>> cases{
        {QByteArray(), "пуст"},
        {"\xEF\xBB\xBF\r\n# only a comment\r\n", "пуст"},
        {QByteArray("PK\x03\x04\x00\x00binary", 12), "двоичный"},
        {"Location,Name,Frequency\r\n1,M\xfc" "nchen,145.5\r\n", "UTF-8 (строка 2)"},
        {"Location,Name,Frequency\r1,A,145.5\r2,M\xfc" "nchen,145.5\r", "UTF-8 (строка 3)"},
        {"Name,RX Freq,TX Freq\r\nA,145.5,145.5\r\n", "нет столбца \"Frequency\""},
        {",Receive Frequency,Transmit Frequency,Offset Frequency\r\nP1,145.50000,144.90000,600 kHz,\r\n", "RT Systems"},
        {"Location;Name;Frequency\r\n1;A;145.5\r\n", "точкой с запятой"},
    };
    // Each file must fail as a whole with no rows, and the error must name what is wrong. That
    // includes the line of the bad UTF-8 byte, even when lines end in CR alone.
    for (const auto& [bytes, message] : cases) {
        const CsvImport in = Read(bytes);
        EXPECT_FALSE(in.ok) << message;
        EXPECT_TRUE(in.error.contains(QString::fromUtf8(message))) << in.error.toStdString();
        EXPECT_TRUE(in.rows.isEmpty());
    }
    // One byte over kMaxCsvBytes is refused. One row over kMaxCsvRows gets an error asking for the
    // file to be split.
    EXPECT_FALSE(Read(QByteArray(kMaxCsvBytes + 1, 'a')).ok);
    EXPECT_TRUE(Read("Frequency\n" + QByteArray("145.5\n").repeated(kMaxCsvRows + 1)).error.contains("Разделите"));
}

TEST(ChirpCsvRead, AFullLibraryTakesOnlyWhatFits)
{
    const QByteArray csv = kHeader14 + "1,A,145.5,,,,88.5,88.5,023,NN,FM,5.00,,\r\n"
                                       "2,B,145.6,,,,88.5,88.5,023,NN,FM,5.00,,\r\n"
                                       "3,A again,145.5,,,,88.5,88.5,023,NN,FM,5.00,,\r\n"
                                       "4,C,145.7,,,,88.5,88.5,023,NN,FM,5.00,,\r\n";
    // There is only one free entry: row 1 takes it, and every later row is skipped.
    const CsvImport in = Read(csv, {47000, 220000, {}, 1});
    ASSERT_EQ(in.rows.size(), 4);
    EXPECT_EQ(in.Entries(), QStringList{"145500 - 145500 - A"});
    EXPECT_TRUE(in.rows[1].reason.contains("нет свободной записи"));
    EXPECT_TRUE(in.rows[2].reason.contains("что в строке 2"));   // a duplicate is named as such even when full
    EXPECT_TRUE(in.rows[3].reason.contains("нет свободной записи"));

    // With no free entries, nothing is taken.
    EXPECT_EQ(Read(csv, {47000, 220000, {}, 0}).Taken(), 0);
}

TEST(ChirpCsvRoundTrip, LibraryOutAndBackIntoAnEmptyLibrary)
{
    const QStringList library{"145500 - 144900 - DB0XYZ", "", "99000 - 99600 - x", "162550 -  - WX1",
                              "50100 - 144100 - Zürich, \"Nord\" - Süd", "47000 - 47000 - "};
    // Empty library lines give no row, yet each row keeps the entry's 1-based number as Location,
    // so the third line becomes Location 3.
    const QList<CsvChannel> rows = LibraryLinesForCsv(library);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].location, 3);   // the entry's number, gaps kept
    const CsvImport in = Read(WriteChirpCsv(rows));
    QStringList expected = library;
    expected.removeAll(QString());
    // Read back into an empty library, the lines return in order and unchanged, including comment
    // separators and an empty comment.
    EXPECT_EQ(in.Entries(), expected) << in.Report().toStdString();
}

TEST(ChirpCsvStore, ChannelsByNumberAndImportIntoFreeKeysOnly)
{
    telvaro_test::TempStoreDir dir;
    SettingsStore store(dir.StorePath());
    store.WriteSetting(kChannelsRx, ChannelKey(1), "145500");
    store.WriteSetting(kChannelsTx, ChannelKey(1), "144900");
    store.WriteSetting(kChannelsComment, ChannelKey(1), "R1");
    store.WriteSetting(kChannelsRx, ChannelKey(4), "162550");
    // An RX of "0" counts as no channel, so only channels 1 and 4 are exported. Channel 4 has no
    // stored TX and exports without one.
    store.WriteSetting(kChannelsRx, ChannelKey(6), "0");   // counts as empty
    const QList<CsvChannel> channels = ChannelsForCsv(store);
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[0].location, 1);
    EXPECT_EQ(channels[1].location, 4);
    EXPECT_EQ(channels[1].txHz, std::nullopt);

    store.WriteSetting(kLibrary, ChannelKey(2), "145000 - 145000 - kept");
    // Keys 1 and 3 are the only free ones among 1 to 100, so only two of the three lines fit. They
    // go in order into 1 and 3, key 2 is left alone, and the call returns false.
    for (int k = 4; k <= 100; ++k) store.WriteSetting(kLibrary, ChannelKey(k), "x - y - z");
    int written = 0;
    EXPECT_FALSE(AddToStoredLibrary(store, {"1 - 1 - a", "2 - 2 - b", "3 - 3 - c"}, &written));
    EXPECT_EQ(written, 2);
    EXPECT_EQ(store.ReadSetting(kLibrary, ChannelKey(1)), "1 - 1 - a");
    EXPECT_EQ(store.ReadSetting(kLibrary, ChannelKey(2)), "145000 - 145000 - kept");
    EXPECT_EQ(store.ReadSetting(kLibrary, ChannelKey(3)), "2 - 2 - b");
    EXPECT_EQ(store.ReadSetting(kLibrary, ChannelKey(4)), "x - y - z");

    // A fractional lower boundary of 140000.5 reads as 140000 kHz.
    store.WriteSetting(kSettings, kBottomBoundary, "140000.5");
    store.WriteSetting(kSettings, kTopBoundary, "150000");
    const CsvImportTarget target = LibraryImportTarget(store, StoredLibrary(store));
    EXPECT_EQ(target.lowerKHz, 140000);
    EXPECT_EQ(target.upperKHz, 150000);
    // All 100 keys are now taken, so the target has no free entries and lists all 100 existing
    // lines.
    EXPECT_EQ(target.freeEntries, 0);
    EXPECT_EQ(target.existing.size(), 100);
}

TEST(ChirpCsvRead, LoneCarriageReturnsEndLinesAndNoRowGoesUnreported)
{
    // Line ends as old spreadsheet programs write them, and one lone CR in
    // a CRLF file: every row is a row of its own, with its own line number.
    const CsvImport cr = Read("Location,Name,Frequency\r1,A,145.5\r2,B,145.6\r");
    ASSERT_TRUE(cr.ok) << cr.error.toStdString();
    EXPECT_EQ(cr.Entries(), (QStringList{"145500 - 145500 - A", "145600 - 145600 - B"})) << cr.Report().toStdString();
    ASSERT_EQ(cr.rows.size(), 2);
    EXPECT_EQ(cr.rows[1].line, 3);

    const CsvImport mixed = Read("Location,Name,Frequency\r\n1,A,145.5\r2,B,145.6\r\n3,C,145.7\r\n");
    EXPECT_EQ(mixed.Entries(), (QStringList{"145500 - 145500 - A", "145600 - 145600 - B", "145700 - 145700 - C"}))
        << mixed.Report().toStdString();
    ASSERT_EQ(mixed.rows.size(), 3);
    EXPECT_EQ(mixed.rows[2].line, 4);

    // A quoted CR stays inside its name; comment and blank lines end at a CR too.
    const CsvImport quoted = Read("Location,Name,Frequency\r\r1,\"x\ry\",145.5\r# note\r2,B,145.6");
    EXPECT_EQ(quoted.Entries(), (QStringList{"145500 - 145500 - x y", "145600 - 145600 - B"}))
        << quoted.Report().toStdString();
    ASSERT_EQ(quoted.rows.size(), 2);
    EXPECT_EQ(quoted.rows[0].line, 3);
    EXPECT_EQ(quoted.rows[1].line, 6);
}

TEST(ChirpCsvRead, NamesASpreadsheetWouldRunAsFormulasAreDefusedAndSaidSo)
{
    // A leading tab once made "=1+1" harmless: it is no longer stripped into a formula.
    const std::vector<std::pair<QByteArray, const char*>> cases{
        {"\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"", "'=HYPERLINK(\"http://x\",\"y\")"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"-2+3", "'-2+3"},
        {"\t=1+1", "'=1+1"},
        {" =1+1", "'=1+1"},
    };
    // A leading tab or blank is dropped before the check. A name that then starts with =, +, @ or
    // - gets an apostrophe in front and a warning.
    for (const auto& [name, stored] : cases) {
        const CsvImport in = Read("Location,Name,Frequency\r\n1," + name + ",145.5\r\n");
        ASSERT_EQ(in.rows.size(), 1) << name.constData();
        EXPECT_EQ(in.rows[0].entry, "145500 - 145500 - " + QString::fromUtf8(stored)) << name.constData();
        EXPECT_TRUE(in.rows[0].warnings.join('|').contains("формул")) << in.rows[0].warnings.join('|').toStdString();
    }
    // Formula signs inside a name, rather than at its start, leave it unchanged and cause no
    // warning.
    const CsvImport plain = Read("Location,Name,Frequency\r\n1,R-1 = +5,145.5\r\n");
    EXPECT_TRUE(plain.rows.value(0).warnings.isEmpty());
}

TEST(ChirpCsvExport, NamesASpreadsheetWouldRunAsFormulasAreWrittenAsText)
{
    for (const char* name : {"=HYPERLINK(\"x\")", "+cmd", "@SUM(1)", "-5", " =1+1"}) {
        const QByteArray csv = WriteChirpCsv({{1, 145500000, 145500000, QString::fromUtf8(name)}});
        // The row is taken from after the header's CRLF. The apostrophe may sit inside quotes when
        // the name itself needs quoting.
        const QByteArray row = csv.mid(csv.indexOf("\r\n") + 2);
        EXPECT_TRUE(row.startsWith("1,'") || row.startsWith("1,\"'")) << row.constData();
    }
    // A name with = and + later in the text is written unchanged.
    EXPECT_TRUE(WriteChirpCsv({{1, 145500000, 145500000, QStringLiteral("R-1 = +5")}}).contains("\r\n1,R-1 = +5,"));
}
