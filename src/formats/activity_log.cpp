#include "activity_log.h"

#include "base/regular_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>

namespace radio {

namespace {

// "2026-12-13T05:00:00.123Z". Written and read by hand: a day of records is
// read at start-up and QDateTime's parser would dominate that.
bool ParseUtc(QByteArrayView s, qint64& ms)
{
    if (s.size() != 24 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        s[19] != '.' || s[23] != 'Z')
        return false;
    auto digits = [&](int from, int count, int& out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, se, mil;
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d) || !digits(11, 2, h) || !digits(14, 2, mi) ||
        !digits(17, 2, se) || !digits(20, 3, mil))
        return false;
    const QDate date(y, mo, d);
    if (!date.isValid() || h > 23 || mi > 59 || se > 59) return false;
    ms = (date.toJulianDay() - 2440588) * 86400000LL + ((h * 60LL + mi) * 60 + se) * 1000 + mil;
    return true;
}

bool ParseInt(QByteArrayView s, qint64& out, qint64 min, qint64 max)
{
    bool ok = false;
    out = s.toLongLong(&ok);
    return ok && out >= min && out <= max;
}

// Totals only grow; a file edited by hand may hold sums no clock could reach,
// and they stop at the largest number rather than wrap round to negative.
qint64 SaturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

// Something at `path` that is not a regular file (a link to one is one).
// Empty when the path is a regular file or nothing is there.
QString NotRegularAt(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return NotRegularFileReason(st);
}

QString Damaged(int line, const QByteArray& text)
{
    QString shown = QString::fromUtf8(text.left(60));
    if (text.size() > 60) shown += QStringLiteral("...");
    return QStringLiteral("строка %1: \"%2\"").arg(line).arg(shown);
}

} // namespace

void FrequencyTotals::Add(const CarrierRecord& r)
{
    if (count == 0 || r.startMs < firstMs) firstMs = r.startMs;
    if (count == 0 || r.endMs > lastMs) lastMs = r.endMs;
    kHz = r.kHz;
    count = SaturatedSum(count, 1);
    totalMs = SaturatedSum(totalMs, r.endMs - r.startMs);
}

void FrequencyTotals::Add(const FrequencyTotals& t)
{
    if (t.count == 0) return;
    if (count == 0 || t.firstMs < firstMs) firstMs = t.firstMs;
    if (count == 0 || t.lastMs > lastMs) lastMs = t.lastMs;
    kHz = t.kHz;
    count = SaturatedSum(count, t.count);
    totalMs = SaturatedSum(totalMs, t.totalMs);
}

QString FormatUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QByteArray FormatRecordLine(const CarrierRecord& r)
{
    return "R," + QByteArray::number(r.kHz) + ',' + FormatUtc(r.startMs).toLatin1() + ',' +
           FormatUtc(r.endMs).toLatin1() + '\n';
}

ActivityData ParseActivity(const QByteArray& text)
{
    constexpr qint64 kMaxKHz = 2147483647;
    ActivityData data;
    int lineNo = 0;
    const QByteArrayView all(text);
    qsizetype from = 0;
    QList<QByteArrayView> f;
    while (from < all.size()) {
        qsizetype end = all.indexOf('\n', from);
        if (end < 0) end = all.size();
        QByteArrayView line = all.sliced(from, end - from);
        from = end + 1;
        ++lineNo;
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        f.clear();
        for (qsizetype at = 0;;) {
            const qsizetype comma = line.indexOf(',', at);
            if (comma < 0) {
                f.push_back(line.sliced(at));
                break;
            }
            f.push_back(line.sliced(at, comma - at));
            at = comma + 1;
        }
        qint64 khz = 0;
        bool ok = f.size() >= 2 && ParseInt(f[1], khz, 1, kMaxKHz);
        if (ok && f[0] == "R" && f.size() == 4) {
            CarrierRecord r;
            r.kHz = static_cast<std::int32_t>(khz);
            ok = ParseUtc(f[2], r.startMs) && ParseUtc(f[3], r.endMs) && r.endMs >= r.startMs;
            if (ok) data.records.push_back(r);
        } else if (ok && f[0] == "T" && f.size() == 6) {
            FrequencyTotals t;
            t.kHz = static_cast<std::int32_t>(khz);
            // Any count and total a line can hold: sums saturate, so a file
            // written after saturating reads back the same.
            ok = ParseInt(f[2], t.count, 1, std::numeric_limits<qint64>::max()) &&
                 ParseInt(f[3], t.totalMs, 0, std::numeric_limits<qint64>::max()) && ParseUtc(f[4], t.firstMs) &&
                 ParseUtc(f[5], t.lastMs) && t.lastMs >= t.firstMs;
            if (ok) data.folded[t.kHz].Add(t);
        } else {
            ok = false;
        }
        if (!ok) data.problems << Damaged(lineNo, line.toByteArray());
    }
    return data;
}

QByteArray FormatActivity(const ActivityData& data)
{
    QByteArray out =
        "# Telvaro band activity. R,kHz,start,end: one carrier. T,kHz,count,total ms,first,last: older carriers "
        "folded into totals. Times in UTC.\n";
    for (const auto& [khz, t] : data.folded)
        out += "T," + QByteArray::number(khz) + ',' + QByteArray::number(t.count) + ',' +
               QByteArray::number(t.totalMs) + ',' + FormatUtc(t.firstMs).toLatin1() + ',' +
               FormatUtc(t.lastMs).toLatin1() + '\n';
    for (const CarrierRecord& r : data.records) out += FormatRecordLine(r);
    return out;
}

QByteArray FormatActivityTable(const std::vector<FrequencyTotals>& table)
{
    QByteArray out = "frequency_khz,times_heard,total_seconds,first_heard,last_heard\n";
    for (const FrequencyTotals& t : table)
        out += QByteArray::number(t.kHz) + ',' + QByteArray::number(t.count) + ',' +
               QByteArray::number(t.totalMs / 1000.0, 'f', 3) + ',' + FormatUtc(t.firstMs).toLatin1() + ',' +
               FormatUtc(t.lastMs).toLatin1() + '\n';
    return out;
}

ActivityLog::ActivityLog(QString path, std::size_t maxRecords) : path_(std::move(path)), maxRecords_(maxRecords) {}

QString ActivityLog::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Telvaro/activity.csv");
}

QStringList ActivityLog::Load()
{
    data_ = {};
    totals_.clear();
    unreadable_ = false;
    ++revision_;
    const RegularFileRead read = ReadRegularFile(path_);
    if (!read.found) return {};
    if (!read.problem.isEmpty()) {
        // Never written over: what is there may still be read another time.
        unreadable_ = true;
        return {QStringLiteral("Файл активности %1 не читается: %2").arg(path_, read.problem)};
    }
    data_ = ParseActivity(read.content);
    damagedOnDisk_ = !data_.problems.isEmpty();
    for (const auto& [khz, t] : data_.folded) totals_[khz].Add(t);
    for (const CarrierRecord& r : data_.records) totals_[r.kHz].Add(r);
    if (data_.records.size() > maxRecords_) {
        Fold();
        Rewrite();
    }
    return data_.problems;
}

bool ActivityLog::Add(const CarrierRecord& record)
{
    data_.records.push_back(record);
    totals_[record.kHz].Add(record);
    ++revision_;
    if (unreadable_) {
        lastError_ = QStringLiteral("the file could not be read at start-up");
        if (data_.records.size() > maxRecords_) Fold();
        return false;
    }
    if (data_.records.size() > maxRecords_) {
        Fold();
        return Rewrite() || WriteFailed();
    }
    if (const QString why = NotRegularAt(path_); !why.isEmpty()) {
        lastError_ = why;
        return WriteFailed();
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    const bool fresh = !file.exists();
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        lastError_ = file.errorString();
        return WriteFailed();
    }
    if (struct stat st; ::fstat(file.handle(), &st) == 0 && !NotRegularFileReason(st).isEmpty()) {
        lastError_ = NotRegularFileReason(st);   // put there since the look above
        return WriteFailed();
    }
    QByteArray text = fresh ? FormatActivity({}) : QByteArray();
    // A file edited by hand may end without a newline: never glue a record to its last line.
    if (!fresh && file.size() > 0 && file.seek(file.size() - 1) && file.peek(1) != "\n") text += '\n';
    text += FormatRecordLine(record);
    if (file.write(text) != text.size()) {
        lastError_ = file.errorString();
        return WriteFailed();
    }
    return true;
}

bool ActivityLog::WriteFailed()
{
    if (reporter_ && !writeProblemReported_) {
        writeProblemReported_ = true;
        reporter_(QStringLiteral("Не удалось записать файл активности %1 (%2). Новые записи активности "
                                 "хранятся только до выхода из программы.")
                      .arg(path_, lastError_));
    }
    return false;
}

void ActivityLog::Fold()
{
    // Down to three quarters of the bound, so folding (and the rewrite of
    // the file it needs) happens once per quarter of the bound.
    const std::size_t keep = maxRecords_ - maxRecords_ / 4;
    while (data_.records.size() > keep) {
        const CarrierRecord& r = data_.records.front();
        data_.folded[r.kHz].Add(r);
        data_.records.pop_front();
    }
}

bool ActivityLog::Rewrite()
{
    // A FIFO or device at the path is never replaced by a file.
    if (const QString why = NotRegularAt(path_); !why.isEmpty()) {
        lastError_ = why;
        return false;
    }
    if (damagedOnDisk_ && QFile::exists(path_)) {
        // The lines that could not be read are left out of the new file: keep
        // the old one beside it for whoever wants to look at them.
        const QString keep = path_ + QStringLiteral(".damaged");
        QFile::remove(keep);
        QFile::copy(path_, keep);
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(FormatActivity(data_)) < 0 || !file.commit()) {
        lastError_ = file.errorString();
        return false;
    }
    damagedOnDisk_ = false;
    return true;
}

std::vector<FrequencyTotals> ActivityLog::Table() const
{
    std::vector<FrequencyTotals> table;
    table.reserve(totals_.size());
    for (const auto& [khz, t] : totals_) table.push_back(t);
    std::stable_sort(table.begin(), table.end(), [](const FrequencyTotals& a, const FrequencyTotals& b) {
        return a.totalMs != b.totalMs ? a.totalMs > b.totalMs : a.count > b.count;
    });
    return table;
}

} // namespace radio

namespace radio {

void ActivityRecorder::CarrierUp(std::int32_t kHz)
{
    CarrierDown();   // one carrier at a time: a new one ends the last
    open_ = CarrierRecord{kHz, now_(), 0};
}

void ActivityRecorder::CarrierDown()
{
    if (!open_) return;
    CarrierRecord r = *open_;
    open_.reset();
    r.endMs = std::max(r.startMs, now_());
    log_.Add(r);
}

std::optional<CarrierRecord> ActivityRecorder::Open() const
{
    if (!open_) return std::nullopt;
    CarrierRecord r = *open_;
    r.endMs = std::max(r.startMs, now_());
    return r;
}

} // namespace radio
