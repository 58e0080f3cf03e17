// Against CHIRP itself: its own CSV driver (Debian's chirp package, driven
// from Python by chirp_probe.py) reads what Telvaro writes, and Telvaro reads
// what CHIRP writes. Skipped when the package is not installed.

#include "formats/chirp_csv.h"
#include "formats/chirp_csv_store.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace radio;

namespace {

// The interpreter is an absolute path, so the install check and every probe run use the same
// Python even if another python3 is first on PATH.
const QString kPython = QStringLiteral("/usr/bin/python3");
// TELVARO_CHIRP_DIR must expand to a string literal, because it is joined to the script name by
// literal concatenation.
const QString kProbe = QStringLiteral(TELVARO_CHIRP_DIR "/chirp_probe.py");

// Returns true only when importing CHIRP's generic CSV driver exits normally with status 0 within
// 30 s; a missing interpreter or module yields false.
bool ChirpInstalled()
{
    QProcess p;
    p.start(kPython, {"-c", "import chirp.drivers.generic_csv"});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Records a non-fatal failure if the probe runs past 60 s or exits non-zero, attaching its
// standard error, and still returns whatever standard output it produced, decoded as UTF-8.
QString Probe(const QString& command, const QString& file)
{
    QProcess p;
    p.start(kPython, {kProbe, command, file});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ChirpItself : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp marks every test of this fixture skipped, not failed, where the
        // package is absent.
        if (!ChirpInstalled()) GTEST_SKIP() << "Debian's chirp package is not installed";
    }
    telvaro_test::TempStoreDir dir;
};

// What CHIRP's listing must say for a channel Telvaro wrote.
QString Expected(const CsvChannel& ch)
{
    // A receive-only or split channel is turned into CHIRP's duplex word and offset, so the
    // listing line reads location|MHz|duplex|offset|FM||name with the mode always FM.
    const DuplexOffset d = DuplexOffsetFor(ch.rxHz, ch.txHz);
    return QStringLiteral("%1|%2|%3|%4|FM||%5")
        .arg(ch.location)
        .arg(FormatMhz(ch.rxHz), d.duplex, FormatMhz(d.offsetHz), ch.name);
}

} // namespace

TEST_F(ChirpItself, LoadsTelvarosExportWithoutRowErrors)
{
    // The cases are a negative shift, simplex, receive-only (no transmit frequency), a cross-band
    // split, a name with a non-ASCII letter, a comma and quotes, a wide split, and location 10,
    // which leaves a gap after 6.
    const QList<CsvChannel> channels{
        {1, 145500000, 144900000, "DB0XYZ"},          {2, 145500000, 145500000, "S20"},
        {3, 162550000, std::nullopt, "WX1"},          {4, 50100000, 144100000, "X-BAND"},
        {5, 145525000, 145525000, "Zürich, \"Nord\""}, {6, 50000000, 120000000, "70 MHz apart"},
        {10, 47000000, 220000000, "band edges"},
    };
    const QString file = dir.Path("telvaro.csv");
    ASSERT_TRUE(telvaro_test::WriteFile(file, WriteChirpCsv(channels)));
    QStringList expected;
    for (const CsvChannel& ch : channels) expected << Expected(ch);
    // The probe ends its listing with this line, so matching it means CHIRP reported no row
    // errors.
    expected << "errors=[]";
    // trimmed() drops the final newline, so split leaves no empty last element.
    EXPECT_EQ(Probe("load", file).trimmed().split('\n'), expected);
}

TEST_F(ChirpItself, LoadsAFullLibraryExport)
{
    // 100 entries: simplex, shifts both ways, splits, receive only, names
    // with commas and quotes, a gap at entry 50.
    QStringList library;
    for (int i = 1; i <= 100; ++i) {
        // Frequencies are in kHz: i=1 gives 48725 and i=100 gives 219500.
        const int rx = 47000 + 1725 * i;
        // Every fifth entry has no transmit frequency; other multiples of 3 are simplex; other odd
        // i shift down 600 (48725 to 48125); other even i transmit on 220000.
        const QString tx = i % 5 == 0 ? QString() : QString::number(i % 3 == 0 ? rx : (i % 2 ? rx - 600 : 220000));
        library << (i == 50 ? QString() : QStringLiteral("%1 - %2 - entry %3, \"q\"").arg(rx).arg(tx).arg(i));
    }
    const QList<CsvChannel> rows = LibraryLinesForCsv(library);
    // Entry 50 is an empty line and yields no row, leaving 99.
    ASSERT_EQ(rows.size(), 99);
    const QString file = dir.Path("library.csv");
    ASSERT_TRUE(telvaro_test::WriteFile(file, WriteChirpCsv(rows)));
    QStringList expected;
    for (const CsvChannel& ch : rows) expected << Expected(ch);
    expected << "errors=[]";
    EXPECT_EQ(Probe("load", file).trimmed().split('\n'), expected);
}

TEST_F(ChirpItself, FilesChirpWritesAreReadAsInTheFixtures)
{
    // The fixtures in the repository are what this CHIRP writes today.
    for (const char* kind : {"sample", "mixed"}) {
        const QString file = dir.Path(QString::fromLatin1(kind) + ".csv");
        // The output is unused, but Probe still checks the exit status.
        Probe(QStringLiteral("save-") + kind, file);
        const QByteArray written = telvaro_test::ReadFile(file);
        // The comparison is byte for byte against the committed fixture of the same kind.
        EXPECT_EQ(written, telvaro_test::ReadFile(QStringLiteral(TELVARO_CHIRP_DIR "/fixtures/chirp-debian-") + kind +
                                                 ".csv"))
            << kind;
        EXPECT_TRUE(ReadChirpCsv(written, {}).ok) << kind;
    }
}

TEST_F(ChirpItself, EveryStockListReadsRowForRow)
{
    const QDir stock(QStringLiteral("/usr/share/chirp/stock_configs"));
    const QStringList files = stock.entryList({"*.csv"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        const QString path = stock.filePath(name);
        // The option values are passed exactly as shown; the read must succeed for every stock
        // file.
        const CsvImport in = ReadChirpCsv(telvaro_test::ReadFile(path), {1, 10000000, {}, 1000});
        ASSERT_TRUE(in.ok) << name.toStdString() << ": " << in.error.toStdString();
        const QStringList listing = Probe("load", path).trimmed().split('\n');
        // The listing's last line is the errors line, so one fewer than its length is CHIRP's row
        // count for the same file.
        EXPECT_EQ(in.rows.size(), listing.size() - 1) << name.toStdString();
    }
}
