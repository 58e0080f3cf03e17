#pragma once
// Puts the station log on the main window: Timer7 drives the log and the
// recorder, Timer4 the "REC" indicator (Label18), the lower frame's status
// line says why nothing is recorded, and a recording still open when the
// program ends is saved.

#include "station_log.h"

#include <QObject>

namespace mainwin {
class Form1;
}

namespace stationlog {

class StationLogHost : public QObject {
    Q_OBJECT
public:
    StationLogHost(mainwin::Form1& form, StationLogOptions options);
    StationLog& Log() { return log_; }

private:
    StationLog log_;
};

// Call before the window's load: the recorder is set up first. The log is
// owned by `form`.
StationLog* AttachStationLog(mainwin::Form1& form, StationLogOptions options = {});

} // namespace stationlog
