#pragma once
// The texts of one station-log event: its date and time in the user's
// regional forms, the log line and the name of its WAV file.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace stationlog {

inline const QString kLogFileName = QStringLiteral("logfile.log");
inline const QString kUnknownChannel = QStringLiteral("Unkown channel");

struct EventStamp {
    QString date;   // regional short date ("25.03.2005", "3/25/05")
    QString time;   // time of day with seconds, no zone ("14:07:31", "2:07:31 PM")
};

// The locale's long time form without its time-zone field (Qt's long form
// ends in a zone name, which a time of day does not have).
QString TimeFormatWithSeconds(const QLocale& locale);

EventStamp StampOf(const QDateTime& moment, const QLocale& locale);

// "25.03.2005 14:07:31 - 145500 - Unkown channel" and CR LF.
QString LogLine(const EventStamp& stamp, std::int32_t frequency);

// "25_03_2005_14_07_31.wav": date "_" time, every ":" and "." as "_", and
// every character a file name cannot hold ("/" of many date forms) as "_".
QString WavFileName(const EventStamp& stamp);

// Appends `line` in the local 8-bit encoding to the file at `path`, created
// when missing, and closes it again. Returns why it failed, or the empty text.
QString AppendToLog(const QString& path, const QString& line);

} // namespace stationlog
