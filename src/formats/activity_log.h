#pragma once
// The band activity record: every carrier heard (frequency, start, end),
// kept in a CSV file across runs. The file stays bounded: once it holds more
// than `maxRecords` carriers, the oldest quarter of them is folded into one
// totals line per frequency (times heard, time on the air, first and last
// heard), so the busiest-frequencies table keeps counting them while the
// picture shows the recent ones.
//
// File (UTF-8, one record a line, times in UTC, ISO 8601 with milliseconds):
//   # comment lines
//   R,<kHz>,<start>,<end>                          one carrier
//   T,<kHz>,<count>,<total ms>,<first>,<last>      older carriers folded
// A line that cannot be read is reported and left out; the rest is kept.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <map>
#include <vector>

namespace radio {

struct CarrierRecord {
    std::int32_t kHz = 0;
    qint64 startMs = 0;   //!< ms since the epoch, UTC
    qint64 endMs = 0;
    bool operator==(const CarrierRecord&) const = default;
};

struct FrequencyTotals {
    std::int32_t kHz = 0;
    qint64 count = 0;
    qint64 totalMs = 0;
    qint64 firstMs = 0;
    qint64 lastMs = 0;
    bool operator==(const FrequencyTotals&) const = default;
    void Add(const CarrierRecord& r);
    void Add(const FrequencyTotals& t);
};

struct ActivityData {
    std::deque<CarrierRecord> records;                  // in the order heard
    std::map<std::int32_t, FrequencyTotals> folded;     // by kHz
    QStringList problems;                               // one per damaged line
};

// Reads the file's text; never fails, damaged lines land in `problems`.
ActivityData ParseActivity(const QByteArray& text);
QByteArray FormatActivity(const ActivityData& data);
QByteArray FormatRecordLine(const CarrierRecord& r);

// The table of busiest frequencies (most time on the air first) as CSV:
// frequency_khz,times_heard,total_seconds,first_heard,last_heard.
QByteArray FormatActivityTable(const std::vector<FrequencyTotals>& table);

QString FormatUtc(qint64 ms);

class ActivityLog {
public:
    static constexpr std::size_t kDefaultMaxRecords = 100000;

    explicit ActivityLog(QString path, std::size_t maxRecords = kDefaultMaxRecords);

    // $XDG_DATA_HOME/Telvaro/activity.csv (~/.local/share/Telvaro/...).
    static QString DefaultPath();
    QString Path() const { return path_; }

    // Reads the file (an absent file is an empty record). Returns what
    // could not be read: damaged lines, or why the file could not be opened.
    QStringList Load();

    // Keeps one carrier and appends it to the file; folds when over the bound.
    // False when the file could not be written (the record is kept in memory).
    bool Add(const CarrierRecord& record);

    const std::deque<CarrierRecord>& Records() const { return data_.records; }
    const std::map<std::int32_t, FrequencyTotals>& Folded() const { return data_.folded; }
    // Folded and kept records together, most time on the air first.
    std::vector<FrequencyTotals> Table() const;
    // Counts every change, so a view redraws only when something came in.
    quint64 Revision() const { return revision_; }
    QString LastError() const { return lastError_; }
    // The file was there but could not be read: nothing is written to it.
    bool Unreadable() const { return unreadable_; }

    // Called once, the first time a record cannot be written to the file,
    // with a message that names the file and the reason, ready to show the
    // user. (A file unreadable at start-up is said by whoever loads it.)
    void SetProblemReporter(std::function<void(const QString&)> reporter) { reporter_ = std::move(reporter); }

private:
    void Fold();
    bool Rewrite();
    bool WriteFailed();

    QString path_;
    std::size_t maxRecords_;
    ActivityData data_;
    std::map<std::int32_t, FrequencyTotals> totals_;   // everything, by kHz
    quint64 revision_ = 0;
    bool damagedOnDisk_ = false;
    bool unreadable_ = false;   // kept in memory only: the file is never written over
    QString lastError_;
    std::function<void(const QString&)> reporter_;
    bool writeProblemReported_ = false;
};

// Turns the carrier monitor's changes into records: a carrier that comes up
// opens one at the frequency heard, its drop closes it and hands it to the log.
class ActivityRecorder {
public:
    ActivityRecorder(ActivityLog& log, std::function<qint64()> nowMs) : log_(log), now_(std::move(nowMs)) {}

    void CarrierUp(std::int32_t kHz);
    void CarrierDown();
    // The carrier on the air now, its end being now.
    std::optional<CarrierRecord> Open() const;

private:
    ActivityLog& log_;
    std::function<qint64()> now_;
    std::optional<CarrierRecord> open_;
};

} // namespace radio
