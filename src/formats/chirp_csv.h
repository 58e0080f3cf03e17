#pragma once
// Channel lists in CHIRP's generic CSV format, the format radio amateurs keep
// their frequency lists in: writing memory channels or library entries, and
// reading a file into library entries with what happens to each row.
//
// Frequencies are whole numbers of Hz throughout; they are never passed
// through floating point, so 145.5125 MHz can never turn into 145.510.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace radio {

// ------------------------------------------------------------------ writing

struct CsvChannel {
    int location = 0;
    qint64 rxHz = 0;
    std::optional<qint64> txHz;   //!< none = receive only ("off")
    QString name;
};

// Duplex and Offset columns for a TX frequency, by CHIRP's rule: equal -> "",
// up to 70 MHz apart -> "+"/"-" with the shift, further -> "split" with the
// TX frequency, no TX -> "off".
struct DuplexOffset {
    QString duplex;
    qint64 offsetHz = 0;
    bool operator==(const DuplexOffset&) const = default;
};
DuplexOffset DuplexOffsetFor(qint64 rxHz, std::optional<qint64> txHz);

// Hz as MHz with six decimals: 145500000 -> "145.500000".
QString FormatMhz(qint64 hz);

// The whole file: the 21-column header current CHIRP writes, rows sorted by
// location, CRLF line ends, UTF-8 without BOM, fields quoted only where
// needed. `stepKHz` fills TStep.
QByteArray WriteChirpCsv(QList<CsvChannel> channels, int stepKHz = 5);

// ------------------------------------------------------------------ reading

// What a library import has to respect.
struct CsvImportTarget {
    qint64 lowerKHz = 47000;     //!< band edges, inclusive
    qint64 upperKHz = 220000;
    QStringList existing;        //!< library lines already there
    int freeEntries = 100;       //!< how many more entries fit
};

struct CsvRow {
    int line = 0;                //!< line of the file the row starts on
    QString location;            //!< as written in the file
    bool taken = false;
    QString entry;               //!< the library line, when taken
    QString reason;              //!< why skipped
    QStringList warnings;        //!< taken with these remarks

    // One line for the preview and the command-line report.
    QString Describe() const;
};

struct CsvImport {
    bool ok = false;             //!< the file was read as a CHIRP CSV
    QString error;               //!< what is wrong with it, when not
    QList<CsvRow> rows;

    QStringList Entries() const; //!< the library lines taken, in file order
    int Taken() const;
    int Skipped() const;
    int Warned() const;
    QString Summary() const;     //!< the counts, one line
    QString Report() const;      //!< every row's line, then the counts
};

// Reads a file's bytes. Never fails on a row: a row that cannot become a
// library entry is kept with its reason.
CsvImport ReadChirpCsv(const QByteArray& data, const CsvImportTarget& target);

// A frequency as CHIRP writes or reads it ("145.5", "145.500000",
// "145500 kHz", "145.5 MHz") in Hz; none when it is no frequency or not a
// whole number of Hz.
std::optional<qint64> ParseChirpFrequency(const QString& text);

// Largest file the import reads, and most rows: a channel list is a few
// kilobytes, a whole region's repeater list a few thousand rows.
inline constexpr qint64 kMaxCsvBytes = 2 * 1024 * 1024;
inline constexpr int kMaxCsvRows = 10000;

} // namespace radio
