#pragma once
// Fakes at the station log's seams: a recorder that notes every command it
// is given, and a sound source playing a steady tone.

#include "stationlog/pcm_source.h"
#include "stationlog/recorder.h"

#include <QFileInfo>
#include <QString>
#include <cmath>
#include <string>
#include <vector>

namespace fakes {

// What the fake recorders were told, across every recorder made.
struct RecorderNotes {
    std::vector<std::string> commands;   // "file <name>", "Open", "Record", "Save", "Close"
    std::vector<std::string> made;       // "<input>|<port>" for each recorder made
    QString failOpen;                    // when set, Open fails with this reason
    void Clear() { commands.clear(); }
    // The commands without the quiet ticks' Save/Close pairs on a closed recorder.
    std::vector<std::string> Effective() const;
};

class FakeRecorder : public stationlog::Recorder {
public:
    explicit FakeRecorder(RecorderNotes& notes) : notes_(notes) {}
    void SetFileName(const QString& name) override
    {
        name_ = name;
        Note("file " + QFileInfo(name).fileName().toStdString());
    }
    QString FileName() const override { return name_; }
    void Open() override
    {
        Note("Open");
        error_.clear();
        if (!notes_.failOpen.isEmpty()) {
            error_ = notes_.failOpen;
            mode_ = stationlog::RecorderMode::NotOpen;
            return;
        }
        mode_ = stationlog::RecorderMode::Open;
    }
    void Record() override
    {
        Note("Record");
        if (mode_ == stationlog::RecorderMode::Open || mode_ == stationlog::RecorderMode::Stopped)
            mode_ = stationlog::RecorderMode::Recording;
    }
    void Save() override
    {
        Note(mode_ == stationlog::RecorderMode::Recording ? "Save" : "Save (nothing open)");
        if (mode_ == stationlog::RecorderMode::Recording) mode_ = stationlog::RecorderMode::Stopped;
    }
    void Close() override
    {
        Note(mode_ == stationlog::RecorderMode::NotOpen ? "Close (nothing open)" : "Close");
        mode_ = stationlog::RecorderMode::NotOpen;
    }
    stationlog::RecorderMode Mode() const override { return mode_; }
    QString LastError() const override { return error_; }
    QString RecordingPath() const override { return name_; }

    // The input gives out in the middle of a recording.
    void FailNow(const QString& reason)
    {
        mode_ = stationlog::RecorderMode::Stopped;
        error_ = reason;
    }

private:
    void Note(const std::string& what) { notes_.commands.push_back(what); }
    RecorderNotes& notes_;
    QString name_;
    stationlog::RecorderMode mode_ = stationlog::RecorderMode::NotOpen;
    QString error_;
};

inline std::vector<std::string> RecorderNotes::Effective() const
{
    std::vector<std::string> result;
    for (const auto& c : commands)
        if (c.find("nothing open") == std::string::npos) result.push_back(c);
    return result;
}

// A steady tone at a known level, so a recording can be told from silence.
class ToneSource : public stationlog::PcmSource {
public:
    int SampleRate() const override { return 8000; }
    qint64 Read(qint16* out, qint64 frames) override
    {
        for (qint64 i = 0; i < frames; ++i, ++n_) out[i] = qint16(8000.0 * std::sin(n_ * 0.3));
        return frames;
    }

private:
    qint64 n_ = 0;
};

} // namespace fakes
