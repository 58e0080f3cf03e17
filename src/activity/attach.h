#pragma once
// Band activity on the main window: every carrier the poll sees is recorded
// (at the frequency shown), kept in the activity file, and shown in the
// window "Активность", opened from the lower frame.

#include "formats/activity_log.h"

#include <QObject>
#include <functional>
#include <memory>

class QPushButton;

namespace mainwin {
class Form1;
}

namespace activity {

class ActivityWindow;

class ActivityHost : public QObject {
    Q_OBJECT
public:
    ActivityHost(mainwin::Form1& form, const QString& path, std::function<qint64()> nowMs);
    ~ActivityHost() override;

    radio::ActivityLog& Log() { return log_; }
    radio::ActivityRecorder& Recorder() { return recorder_; }
    ActivityWindow* Window() const { return window_.get(); }
    void ShowWindow();

    QPushButton* Button = nullptr;   // "Активность" in the lower frame

private:
    mainwin::Form1& form_;
    std::function<qint64()> now_;
    radio::ActivityLog log_;
    radio::ActivityRecorder recorder_;
    std::unique_ptr<ActivityWindow> window_;
};

// Reads the record (damage is reported and the rest kept) and starts
// recording. `path` empty: ActivityLog::DefaultPath(). `nowMs`: wall clock
// in ms since the epoch (tests pass their own). Owned by `form`.
ActivityHost* AttachActivity(mainwin::Form1& form, const QString& path = {},
                             std::function<qint64()> nowMs = {});

} // namespace activity
