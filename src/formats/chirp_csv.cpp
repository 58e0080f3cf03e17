/*
 * Reads and writes CHIRP-style CSV channel lists. Writing sorts channels by location and turns
 * each RX/TX pair into Duplex and Offset through DuplexOffsetFor. It also makes names one line and
 * safe for spreadsheets, and quotes fields as CSV needs. Reading decodes the bytes as UTF-8
 * (FileText), splits RFC 4180 records with line numbers (SplitRecords) and maps header names to
 * columns without regard to case. It then checks each row in turn: frequencies, band and mode
 * (FrequenciesOf), duplicates against the library and earlier rows, and free room. Taken rows
 * become channel lines with warnings, and CsvImport counts and reports the outcome of every row.
 */
#include "chirp_csv.h"

#include "channel_line.h"
#include "base/leading_number.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace radio {

namespace {

constexpr qint64 kHzPerKHz = 1000;
constexpr qint64 kGridHz = 5 * kHzPerKHz;            // every channel sits on the 5 kHz grid
constexpr qint64 kSplitBeyondHz = 70 * 1000 * 1000;   // CHIRP's limit for +/- offsets
constexpr qint64 kMaxHz = qint64(1) << 50;            // keeps sums far from overflow

// The first line written, 21 columns in this order; each row WriteChirpCsv builds must list its
// values in the same order and number.
const QStringList kHeader{
    QStringLiteral("Location"), QStringLiteral("Name"),       QStringLiteral("Frequency"),
    QStringLiteral("Duplex"),   QStringLiteral("Offset"),     QStringLiteral("Tone"),
    QStringLiteral("rToneFreq"), QStringLiteral("cToneFreq"), QStringLiteral("DtcsCode"),
    QStringLiteral("DtcsPolarity"), QStringLiteral("RxDtcsCode"), QStringLiteral("CrossMode"),
    QStringLiteral("Mode"),     QStringLiteral("TStep"),      QStringLiteral("Skip"),
    QStringLiteral("Power"),    QStringLiteral("Comment"),    QStringLiteral("URCALL"),
    QStringLiteral("RPT1CALL"), QStringLiteral("RPT2CALL"),   QStringLiteral("DVCODE"),
};

// ------------------------------------------------------------------ writing

QString CsvField(const QString& text)
{
    // A field with no comma, quote or line break goes out unchanged. Any other is wrapped in
    // quotes with inner quotes doubled, e.g. a"b,c becomes "a""b,c".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvLine(const QStringList& fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) out << CsvField(f);
    // Every line, the header included, ends in CRLF.
    return out.join(u',') + QStringLiteral("\r\n");
}

// A spreadsheet opening the file takes a cell starting with one of these for
// a formula and runs it (=HYPERLINK(...), +cmd|..., @SUM(...)).
bool LooksLikeFormula(const QString& text)
{
    // A leading '-' counts too, so a name such as "-5 dB" is also given an apostrophe.
    return !text.isEmpty() && (text[0] == u'=' || text[0] == u'+' || text[0] == u'-' || text[0] == u'@');
}

// An apostrophe in front: spreadsheets show the rest as text.
QString Defused(const QString& text) { return LooksLikeFormula(text) ? u'\'' + text : text; }

// A comment as a one-line CSV name.
QString NameOf(QString comment)
{
    // CRLF is replaced before the lone CR and LF, so it becomes one space and not two.
    comment.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    comment.replace(u'\r', u' ');
    comment.replace(u'\n', u' ');
    // Trimming comes before the formula check, so leading white space cannot hide a formula
    // character.
    return Defused(comment.trimmed());
}

// ------------------------------------------------------------------ CSV records

struct Record {
    int line = 0;
    QStringList fields;
    bool unterminated = false;
};

// Length of the line end at `i` (CRLF, LF or a lone CR as older spreadsheet
// programs write it), 0 when there is none.
int LineEndAt(const QString& text, qsizetype i)
{
    if (i >= text.size()) return 0;
    if (text[i] == u'\n') return 1;
    if (text[i] != u'\r') return 0;
    // For example, CR LF gives 2 and a CR followed by anything else gives 1.
    return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
}

// RFC 4180 with CRLF, LF or CR ends; a line starting with '#' outside quotes
// is a comment, an empty line is nothing.
QList<Record> SplitRecords(const QString& text)
{
    QList<Record> records;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    while (i < n) {
        const int startLine = line;
        // A '#' is seen only as the first character of a record; a '#' inside a quoted field
        // spanning lines is read by the inner loop as field text.
        if (text[i] == u'#') {   // comment line
            while (i < n && LineEndAt(text, i) == 0) ++i;
            if (i < n) i += LineEndAt(text, i), ++line;
            continue;
        }
        // Blank lines make no record but still advance the line count, so later records keep their
        // true line numbers.
        if (const int end = LineEndAt(text, i)) {
            i += end;
            ++line;
            continue;
        }
        Record rec;
        rec.line = startLine;
        QString field;
        bool quoted = false;
        bool atFieldStart = true;
        for (;;) {
            if (i >= n) {
                // Text ends: the field in progress is always kept, and a quote still open marks
                // the whole record as unterminated.
                rec.unterminated = quoted;
                rec.fields << field;
                break;
            }
            const QChar c = text[i];
            if (quoted) {
                if (c == u'"') {
                    // Inside quotes, two quotes in a row stand for one literal quote.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                    } else {
                        // After a closing quote the field is no longer at its start, so any
                        // characters up to the next comma are added as plain text, e.g. "ab"c
                        // reads as abc.
                        quoted = false;
                        ++i;
                    }
                } else {
                    // Line breaks inside quotes stay in the field; a lone CR also counts as a new
                    // line.
                    if (LineEndAt(text, i) == 1) ++line;   // a CRLF counts at its LF
                    field += c;
                    ++i;
                }
                continue;
            }
            // A quote opens quoting only as a field's first character; later in a field it is kept
            // as a literal character by the last branch.
            if (c == u'"' && atFieldStart) {
                quoted = true;
                atFieldStart = false;
                ++i;
            } else if (c == u',') {
                rec.fields << field;
                field.clear();
                atFieldStart = true;
                ++i;
            } else if (const int end = LineEndAt(text, i)) {
                rec.fields << field;
                i += end;
                ++line;
                break;
            } else {
                field += c;
                atFieldStart = false;
                ++i;
            }
        }
        records << rec;
    }
    return records;
}

// ------------------------------------------------------------------ row rules

QString KHz(qint64 hz) { return QString::number(hz / kHzPerKHz); }

// "145.5125 МГц" for messages: the frequency as the file meant it.
QString MhzText(qint64 hz)
{
    // FormatMhz gives six decimals; zeros are dropped while more than three decimals remain, e.g.
    // 145512500 gives "145.5125" and 145500000 gives "145.500".
    QString t = FormatMhz(hz);
    while (t.endsWith(u'0') && t.size() - t.indexOf(u'.') > 4) t.chop(1);
    return t + QStringLiteral(" МГц");
}

bool OnGrid(qint64 hz) { return hz % kGridHz == 0; }

// Characters that would break the one-line "RX - TX - comment" entry.
QString CleanName(const QString& name, bool& changed)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Line-breaking characters become a space. Other C0, DEL and C1 control characters are
        // dropped. Both set `changed`, which is never cleared here, so the caller must pass it in
        // as false.
        if (u == u'\t' || u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029) {
            out += u' ';
            changed = true;
        } else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) {
            changed = true;
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

// Cut to `limit` characters without splitting a surrogate pair.
QString Shorten(const QString& text, qsizetype limit)
{
    qsizetype cut = limit;
    // If the last kept character would be a high surrogate, one fewer is kept. The trimming
    // afterwards can make the result shorter than `limit`.
    if (cut > 0 && cut < text.size() && text[cut - 1].isHighSurrogate()) --cut;
    return text.left(cut).trimmed();
}

// The tone a repeater probably needs before it passes the signal, from the
// Tone/CrossMode columns; empty when the row needs none.
QString ToneWarning(const QString& toneMode, const QString& rTone, const QString& cTone, const QString& dcs,
                    const QString& crossMode, bool hasTx)
{
    // A Tone, TSQL or DTCS mode yields a tone needed on transmit; the -R modes yield a
    // receive-only tone; Cross reads its "tx->rx" pair. Every known mode fills one of the two
    // texts, so the closing message always names a tone. An unknown mode returns its own message.
    const QString mode = toneMode.trimmed();
    if (mode.isEmpty()) return {};
    auto ctcss = [](const QString& f) {
        // An empty frequency or code column still gives a warning, just without the number.
        return f.trimmed().isEmpty() ? QStringLiteral("CTCSS") : QStringLiteral("CTCSS %1 Гц").arg(f.trimmed());
    };
    auto dcsCode = [](const QString& d) {
        return d.trimmed().isEmpty() ? QStringLiteral("DCS") : QStringLiteral("DCS %1").arg(d.trimmed());
    };
    QString txTone;
    QString rxOnly;
    if (mode.compare(QStringLiteral("Tone"), Qt::CaseInsensitive) == 0) txTone = ctcss(rTone);
    else if (mode.compare(QStringLiteral("TSQL"), Qt::CaseInsensitive) == 0) txTone = ctcss(cTone);
    else if (mode.compare(QStringLiteral("DTCS"), Qt::CaseInsensitive) == 0) txTone = dcsCode(dcs);
    else if (mode.compare(QStringLiteral("TSQL-R"), Qt::CaseInsensitive) == 0) rxOnly = ctcss(cTone);
    else if (mode.compare(QStringLiteral("DTCS-R"), Qt::CaseInsensitive) == 0) rxOnly = dcsCode(dcs);
    else if (mode.compare(QStringLiteral("Cross"), Qt::CaseInsensitive) == 0) {
        // Sides missing from the text come out empty through value(), e.g. "->Tone" has an empty
        // TX side, so only the receive side counts.
        const QStringList sides = crossMode.trimmed().split(QStringLiteral("->"));
        const QString tx = sides.value(0).trimmed();
        const QString rx = sides.value(1).trimmed();
        if (tx.compare(QStringLiteral("Tone"), Qt::CaseInsensitive) == 0) txTone = ctcss(rTone);
        else if (tx.compare(QStringLiteral("DTCS"), Qt::CaseInsensitive) == 0) txTone = dcsCode(dcs);
        if (txTone.isEmpty()) {
            if (rx.compare(QStringLiteral("Tone"), Qt::CaseInsensitive) == 0) rxOnly = ctcss(cTone);
            else if (rx.compare(QStringLiteral("DTCS"), Qt::CaseInsensitive) == 0) rxOnly = dcsCode(dcs);
            else rxOnly = QStringLiteral("тон (Cross %1)").arg(crossMode.trimmed());
        }
    } else {
        return QStringLiteral("тон \"%1\" не поддерживается и пропущен").arg(mode);
    }
    // On a receive-only channel the transmit tone has no use, so it is reported like a receive
    // tone.
    if (!txTone.isEmpty() && hasTx)
        return QStringLiteral("Telvaro не передаёт тоны: репитер, вероятно, откроется только с %1").arg(txTone);
    if (!txTone.isEmpty()) rxOnly = txTone;
    return QStringLiteral("%1 на приёме не поддерживается: слышно всё на частоте").arg(rxOnly);
}

// A channel already taken, in whole kHz as doubles, used to find rows that repeat an RX/TX pair; a
// receive-only channel has TX 0.
struct ExistingChannel {
    double rx = 0;
    double tx = 0;
    int fileLine = 0;   // taken from this line of the file; 0 = in the library already
};

// Header names map to column numbers, with the first column of a name winning. Get gives an empty
// text, and `present` false, when the column is missing or the row is too short.
struct Columns {
    QHash<QString, int> index;   // lower-case name -> column
    QString Get(const QStringList& fields, const char* name, bool* present = nullptr) const
    {
        const int i = index.value(QString::fromLatin1(name).toLower(), -1);
        if (present) *present = i >= 0 && i < fields.size();
        return i >= 0 && i < fields.size() ? fields[i] : QString();
    }
    bool Has(const char* name) const { return index.contains(QString::fromLatin1(name).toLower()); }
};

QString Unquoted(QString name)
{
    // A header field that begins with a blank before its quote is not unquoted by SplitRecords,
    // e.g. ` "Frequency"`; this strips such blanks and one pair of quotes.
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) name = name.mid(1, name.size() - 2);
    return name.trimmed();
}

QString NotChirpMessage(const QStringList& header)
{
    bool receive = false;
    bool semicolons = false;
    for (const QString& h : header) {
        if (Unquoted(h).compare(QStringLiteral("Receive Frequency"), Qt::CaseInsensitive) == 0) receive = true;
        // A header split by semicolons arrives as a single field that holds both the semicolons
        // and the word frequency.
        if (h.contains(u';') && h.contains(QStringLiteral("frequency"), Qt::CaseInsensitive)) semicolons = true;
    }
    if (receive)
        return QStringLiteral("Это файл CSV программ RT Systems (столбец \"Receive Frequency\"), а не CHIRP CSV. "
                              "Откройте его в CHIRP и сохраните как CSV.");
    if (semicolons)
        return QStringLiteral("Это не CHIRP CSV: поля разделены точкой с запятой, а CHIRP CSV разделяет их "
                              "запятыми.");
    return QStringLiteral("Это не CHIRP CSV: в первой строке нет столбца \"Frequency\".");
}

// The file's text, or why it has none.
std::optional<QString> FileText(const QByteArray& data, QString& error)
{
    // The size limit is checked on the raw bytes, before any decoding.
    if (data.size() > kMaxCsvBytes) {
        error = QStringLiteral("Файл слишком велик для списка каналов (больше %1 МБ).")
                    .arg(kMaxCsvBytes / (1024 * 1024));
        return std::nullopt;
    }
    QByteArrayView bytes(data);
    // A leading UTF-8 byte order mark is dropped so it does not become part of the first column
    // name.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    if (bytes.contains('\0')) {
        error = QStringLiteral("Это не CHIRP CSV: файл двоичный, а не текстовый.");
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        // The line reported is that of the first replacement character in the decoded text; when
        // there is none, the message names no line.
        const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
        int line = 0;
        if (bad >= 0) {
            line = 1;
            for (qsizetype i = 0; i < bad; ++i)
                if (LineEndAt(text, i) == 1) ++line;   // a CRLF counts at its LF
        }
        error = QStringLiteral("Файл не в кодировке UTF-8%1. CHIRP CSV пишется в UTF-8: сохраните "
                               "файл в этой кодировке.")
                    .arg(line > 0 ? QStringLiteral(" (строка %1)").arg(line) : QString());
        return std::nullopt;
    }
    return text;
}

// A row's receive and transmit frequencies, or why it cannot have them.
struct RowFrequencies {
    qint64 rx = 0;
    std::optional<qint64> tx;   // none: receive only
    QString problem;
};

QString ReceiveProblem(const QString& freqText, const std::optional<qint64>& rx)
{
    // An empty field or a value of exactly zero counts as no frequency. A parsed value returns no
    // problem here; the grid and band checks come later.
    if (freqText.isEmpty() || (rx && *rx == 0)) return QStringLiteral("частота не указана");
    if (rx) return QString();
    // A number with more than six decimals is a frequency off the grid.
    static const QRegularExpression unit(QStringLiteral("(?i)\\s*[mk]hz$"));
    // Decimals alone, after any MHz/kHz unit is removed, e.g. "145.1234567", mean the number was
    // too precise rather than unreadable.
    static const QRegularExpression number(QStringLiteral("^[0-9]*\\.[0-9]+$"));
    const QString digits = QString(freqText).remove(unit);
    if (number.match(digits).hasMatch()) return QStringLiteral("частота %1 МГц не на сетке 5 кГц").arg(digits);
    return QStringLiteral("частота \"%1\" не читается").arg(Shorten(freqText, 20));
}

// TX by CHIRP's reverse rule: "" -> RX, "+"/"-" -> RX +/- Offset,
// "split" -> Offset, "off" -> none.
QString TransmitProblem(const QString& duplex, const QString& offsetText, qint64 rx, std::optional<qint64>& tx)
{
    // TX is reset first, so every early return leaves it empty unless a frequency was worked out.
    tx.reset();
    if (duplex.isEmpty()) {
        tx = rx;
        return QString();
    }
    if (duplex.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0) return QString();
    const bool split = duplex.compare(QStringLiteral("split"), Qt::CaseInsensitive) == 0;
    // "+" and "-" must match exactly, while "off" and "split" may be in any case.
    if (duplex != u"+" && duplex != u"-" && !split)
        return QStringLiteral("неизвестное значение Duplex \"%1\"").arg(Shorten(duplex, 12));
    if (offsetText.isEmpty()) return QStringLiteral("Duplex \"%1\" без Offset").arg(duplex);
    const std::optional<qint64> offset = ParseChirpFrequency(offsetText);
    if (!offset || *offset > kMaxHz) return QStringLiteral("Offset \"%1\" не читается").arg(Shorten(offsetText, 20));
    // Example: RX 145600000 with "-" and Offset "0.6" gives 145000000; with "split" the Offset is
    // itself the TX frequency.
    tx = split ? *offset : duplex == u"+" ? rx + *offset : rx - *offset;
    // A shift below zero, e.g. 145 MHz minus 200 MHz, yields no TX.
    if (*tx <= 0) {
        tx.reset();
        return QStringLiteral("Duplex \"%1\" с Offset %2 не даёт частоты передачи").arg(duplex, Shorten(offsetText, 20));
    }
    return QString();
}

// Checks run in a fixed order: RX readable, RX on grid, RX in band, mode, TX derivable, TX on
// grid, TX in band. Only the first failure is reported. A receive-only row skips the two TX
// checks.
RowFrequencies FrequenciesOf(const Columns& cols, const QStringList& fields, const CsvImportTarget& target)
{
    RowFrequencies f;
    // chopped(4) removes the unit from the lower edge, giving e.g. "144.000–146.000 МГц".
    const QString band = QStringLiteral("%1–%2").arg(MhzText(target.lowerKHz * kHzPerKHz).chopped(4),
                                                       MhzText(target.upperKHz * kHzPerKHz));
    auto inBand = [&](qint64 hz) { return hz >= target.lowerKHz * kHzPerKHz && hz <= target.upperKHz * kHzPerKHz; };

    const QString freqText = cols.Get(fields, "Frequency").trimmed();
    const std::optional<qint64> rx = ParseChirpFrequency(freqText);
    if (f.problem = ReceiveProblem(freqText, rx); !f.problem.isEmpty()) return f;
    f.rx = *rx;
    if (!OnGrid(f.rx)) {
        f.problem = QStringLiteral("частота %1 не на сетке 5 кГц").arg(MhzText(f.rx));
    } else if (!inBand(f.rx)) {
        f.problem = QStringLiteral("частота приёма %1 вне диапазона %2").arg(MhzText(f.rx), band);
    } else if (const QString mode = cols.Get(fields, "Mode").trimmed();
               !mode.isEmpty() && mode.compare(QStringLiteral("FM"), Qt::CaseInsensitive) != 0 &&
               mode.compare(QStringLiteral("NFM"), Qt::CaseInsensitive) != 0 &&
               mode.compare(QStringLiteral("Auto"), Qt::CaseInsensitive) != 0) {
        f.problem = QStringLiteral("вид модуляции %1: Telvaro работает только в FM").arg(Shorten(mode, 12));
    } else if (const QString p = TransmitProblem(cols.Get(fields, "Duplex").trimmed(),
                                                 cols.Get(fields, "Offset").trimmed(), f.rx, f.tx);
               !p.isEmpty()) {
        f.problem = QStringLiteral("частоту передачи не определить: ") + p;
    } else if (f.tx && !OnGrid(*f.tx)) {
        f.problem = QStringLiteral("частота передачи %1 не на сетке 5 кГц").arg(MhzText(*f.tx));
    } else if (f.tx && !inBand(*f.tx)) {
        f.problem = QStringLiteral("частота передачи %1 вне диапазона %2").arg(MhzText(*f.tx), band);
    }
    return f;
}

// The library comment: Name, or Comment when there is no name, made fit for
// the one-line entry; what had to change goes to `warnings`.
QString LibraryComment(const Columns& cols, const QStringList& fields, QStringList& warnings)
{
    // Name is used unless it is blank; then the Comment column is used.
    QString name = cols.Get(fields, "Name");
    if (name.trimmed().isEmpty()) name = cols.Get(fields, "Comment");
    bool cleaned = false;
    name = CleanName(name, cleaned);
    if (cleaned) warnings << QStringLiteral("из названия убраны переводы строк и управляющие символы");
    // Checked after trimming: white space in front never hides a formula.
    if (LooksLikeFormula(name)) {
        warnings << QStringLiteral("название \"%1\" электронная таблица приняла бы за формулу: перед ним "
                                   "поставлен апостроф")
                        .arg(Shorten(name, 40));
        name = Defused(name);
    }
    if (name.size() > kChannelCommentLimit) {
        // The warning quotes up to 80 characters of the long name, and the entry keeps only the
        // first kChannelCommentLimit.
        warnings << QStringLiteral("название \"%1\" сокращено до %2 символов")
                        .arg(Shorten(name, 80))
                        .arg(kChannelCommentLimit);
        name = Shorten(name, kChannelCommentLimit);
    }
    return name;
}

} // namespace

// ------------------------------------------------------------------ public: writing

QString FormatMhz(qint64 hz)
{
    // Sign and magnitude are written apart with a six-digit fraction, e.g. 145512500 gives
    // "145.512500" and -600000 gives "-0.600000".
    const QString sign = hz < 0 ? QStringLiteral("-") : QString();
    const qint64 a = hz < 0 ? -hz : hz;
    return sign + QString::number(a / 1000000) + u'.' + QStringLiteral("%1").arg(a % 1000000, 6, 10, QChar(u'0'));
}

// The reverse of TransmitProblem: no TX gives "off", equal TX gives an empty Duplex, and a shift
// up to 70 MHz gives "+" or "-" with its size. Example: RX 145 MHz and TX 433 MHz differ by 288
// MHz, so "split" with 433000000.
DuplexOffset DuplexOffsetFor(qint64 rxHz, std::optional<qint64> txHz)
{
    if (!txHz) return {QStringLiteral("off"), 0};
    const qint64 shift = *txHz - rxHz;
    if (shift == 0) return {QString(), 0};
    const qint64 size = shift < 0 ? -shift : shift;
    if (size > kSplitBeyondHz) return {QStringLiteral("split"), *txHz};
    return {shift < 0 ? QStringLiteral("-") : QStringLiteral("+"), size};
}

QByteArray WriteChirpCsv(QList<CsvChannel> channels, int stepKHz)
{
    // The sort is stable, so channels with equal locations keep their input order.
    std::stable_sort(channels.begin(), channels.end(),
                     [](const CsvChannel& a, const CsvChannel& b) { return a.location < b.location; });
    // The step column written as e.g. "5.00" for 5 kHz.
    const QString step = QStringLiteral("%1.00").arg(stepKHz);
    QString out = CsvLine(kHeader);
    for (const CsvChannel& ch : channels) {
        const DuplexOffset d = DuplexOffsetFor(ch.rxHz, ch.txHz);
        // Every column CHIRP rejects when empty gets CHIRP's own default.
        out += CsvLine({QString::number(ch.location), NameOf(ch.name), FormatMhz(ch.rxHz), d.duplex,
                        FormatMhz(d.offsetHz), QString(), QStringLiteral("88.5"), QStringLiteral("88.5"),
                        QStringLiteral("023"), QStringLiteral("NN"), QStringLiteral("023"),
                        QStringLiteral("Tone->Tone"), QStringLiteral("FM"), step, QString(),
                        QStringLiteral("50W"), QString(), QString(), QString(), QString(), QString()});
    }
    // QString::toUtf8 writes no byte order mark.
    return out.toUtf8();
}

// ------------------------------------------------------------------ public: reading

std::optional<qint64> ParseChirpFrequency(const QString& input)
{
    // Accepts digits with one optional dot and an optional MHz/kHz suffix in any case, with MHz as
    // the default. Signs and spaces inside the number are refused. Examples: "145.5125" gives
    // 145512500, "433125 kHz" gives 433125000, ".6" gives 600000, and "145." gives 145000000.
    QString t = input.trimmed();
    bool kHzUnit = false;
    if (t.endsWith(QStringLiteral("mhz"), Qt::CaseInsensitive)) {
        t.chop(3);
    } else if (t.endsWith(QStringLiteral("khz"), Qt::CaseInsensitive)) {
        t.chop(3);
        kHzUnit = true;
    }
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const qsizetype dot = t.indexOf(u'.');
    QString whole = dot < 0 ? t : t.left(dot);
    QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    for (const QString* part : {&whole, &fraction})
        for (QChar c : *part)
            if (c < u'0' || c > u'9') return std::nullopt;
    // Beyond the sixth decimal only zeros: anything else is not a whole Hz
    // and would need rounding.
    const int fracDigits = kHzUnit ? 3 : 6;
    if (fraction.size() > fracDigits) {
        for (qsizetype i = fracDigits; i < fraction.size(); ++i)
            if (fraction[i] != u'0') return std::nullopt;
        fraction.truncate(fracDigits);
    }
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    // At most nine whole digits keeps the product with the unit well inside qint64.
    if (whole.size() > 9) return std::nullopt;
    const qint64 unit = kHzUnit ? 1000 : 1000000;
    qint64 hz = (whole.isEmpty() ? 0 : whole.toLongLong()) * unit;
    // The fraction is padded on the right to the unit's decimals, so "5125" MHz becomes 512500 Hz.
    if (!fraction.isEmpty()) hz += fraction.leftJustified(fracDigits, u'0').toLongLong();
    return hz;
}

// Gives e.g. "Строка 7 (№ 3): ..." with the skip reason, or the entry followed by one indented
// line per warning.
QString CsvRow::Describe() const
{
    QString head = QStringLiteral("Строка %1").arg(line);
    if (!location.trimmed().isEmpty()) head += QStringLiteral(" (№ %1)").arg(location.trimmed());
    if (!taken) return head + QStringLiteral(": пропущена: ") + reason;
    QString text = head + QStringLiteral(": ") + entry;
    for (const QString& w : warnings) text += QStringLiteral("\n    внимание: ") + w;
    return text;
}

QStringList CsvImport::Entries() const
{
    QStringList out;
    for (const CsvRow& r : rows)
        if (r.taken) out << r.entry;
    return out;
}

int CsvImport::Taken() const
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const CsvRow& r) { return r.taken; }));
}

int CsvImport::Skipped() const { return static_cast<int>(rows.size()) - Taken(); }

// Only taken rows are counted; the warnings of skipped rows are not.
int CsvImport::Warned() const
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const CsvRow& r) { return r.taken && !r.warnings.isEmpty(); }));
}

QString CsvImport::Summary() const
{
    return QStringLiteral("Строк: %1; будет добавлено: %2 (из них с замечаниями: %3); пропущено: %4.")
        .arg(rows.size())
        .arg(Taken())
        .arg(Warned())
        .arg(Skipped());
}

QString CsvImport::Report() const
{
    QString out;
    for (const CsvRow& r : rows) out += r.Describe() + u'\n';
    return out + Summary() + u'\n';
}

// Any error before the header is found returns with `error` set and `ok` false. Once a Frequency
// column exists, `ok` is true even if every row is skipped, and each record after the header gets
// exactly one CsvRow.
CsvImport ReadChirpCsv(const QByteArray& data, const CsvImportTarget& target)
{
    CsvImport result;
    const std::optional<QString> text = FileText(data, result.error);
    if (!text) return result;
    const QList<Record> records = SplitRecords(*text);
    if (records.isEmpty()) {
        result.error = QStringLiteral("Файл пуст: в нём нет ни заголовка, ни каналов.");
        return result;
    }
    // Comment and blank lines make no records, so only data rows count toward kMaxCsvRows.
    if (records.size() - 1 > kMaxCsvRows) {
        result.error = QStringLiteral("В файле %1 строк каналов, больше %2: это не похоже на список каналов "
                                      "(библиотека вмещает 100 записей). Разделите файл на части.")
                           .arg(records.size() - 1)
                           .arg(kMaxCsvRows);
        return result;
    }
    Columns cols;
    const QStringList& header = records.first().fields;
    for (int i = 0; i < header.size(); ++i) {
        const QString name = Unquoted(header[i]).toLower();
        // Empty names are ignored and a repeated name keeps its first column.
        if (!name.isEmpty() && !cols.index.contains(name)) cols.index.insert(name, i);
    }
    if (!cols.Has("Frequency")) {
        result.error = NotChirpMessage(header);
        return result;
    }
    result.ok = true;

    // What is in the library already, by frequencies.
    QList<ExistingChannel> existing;
    for (const QString& line : target.existing) {
        const ChannelParts p = SplitChannelLine(line);
        existing.push_back({LeadingNumber(p.rx), LeadingNumber(p.tx), 0});
    }
    // A negative free count is treated as no room.
    int room = std::max(0, target.freeEntries);
    // A row needs at least as many fields as the header; extra fields are allowed.
    const qsizetype neededFields = header.size();

    for (qsizetype r = 1; r < records.size(); ++r) {
        const Record& rec = records[r];
        CsvRow& row = result.rows.emplace_back();
        row.line = rec.line;
        // The location is kept for the report even on skipped rows, with white space collapsed and
        // at most 12 characters.
        row.location = Shorten(cols.Get(rec.fields, "Location").simplified(), 12);
        if (rec.unterminated) {
            row.reason = QStringLiteral("кавычка не закрыта до конца файла");
            continue;
        }
        if (rec.fields.size() < neededFields) {
            row.reason = QStringLiteral("в строке %1 полей, а в заголовке %2").arg(rec.fields.size()).arg(neededFields);
            continue;
        }
        const RowFrequencies f = FrequenciesOf(cols, rec.fields, target);
        if (!f.problem.isEmpty()) {
            row.reason = f.problem;
            continue;
        }

        // Same receive and transmit frequency as an entry already there.
        const double rxKHz = static_cast<double>(f.rx / kHzPerKHz);
        const double txKHz = f.tx ? static_cast<double>(*f.tx / kHzPerKHz) : 0.0;
        const auto same = std::find_if(existing.begin(), existing.end(), [&](const ExistingChannel& e) {
            return e.rx == rxKHz && e.tx == txKHz;
        });
        if (same != existing.end()) {
            row.reason = same->fileLine == 0
                             ? QStringLiteral("уже в библиотеке: %1").arg(target.existing[same - existing.begin()])
                             : QStringLiteral("те же частоты приёма и передачи, что в строке %1").arg(same->fileLine);
            continue;
        }
        // Room is checked after the duplicate test, so a repeated channel is reported as such even
        // when the library is full.
        if (room == 0) {
            row.reason = QStringLiteral("в библиотеке нет свободной записи");
            continue;
        }

        const QString tone = ToneWarning(cols.Get(rec.fields, "Tone"), cols.Get(rec.fields, "rToneFreq"),
                                         cols.Get(rec.fields, "cToneFreq"), cols.Get(rec.fields, "DtcsCode"),
                                         cols.Get(rec.fields, "CrossMode"), f.tx.has_value());
        if (!tone.isEmpty()) row.warnings << tone;
        if (!f.tx) row.warnings << QStringLiteral("только приём: передача на этом канале запрещена");
        const QString comment = LibraryComment(cols, rec.fields, row.warnings);

        row.taken = true;
        // Example: RX 145600000, TX 145000000 and name R1 give "145600 - 145000 - R1"; a
        // receive-only row gets an empty TX text, as in "145600 -  - R1".
        row.entry = MakeChannelLine(KHz(f.rx), f.tx ? KHz(*f.tx) : QString(), comment);
        // The taken row joins the list, so a later row with the same pair is skipped with a
        // reference to this line.
        existing.push_back({rxKHz, txKHz, rec.line});
        --room;
    }
    return result;
}

} // namespace radio
