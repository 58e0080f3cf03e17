#pragma once
// Records from a PcmSource (the simulated receiver): a timer pulls as many
// frames as the time since Record asks for, so a late tick (the GUI thread
// busy with a synthesizer load) catches up instead of losing audio.

#include "pcm_source.h"
#include "wav_recorder.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <vector>

namespace stationlog {

class SourceRecorder : public WavRecorder {
public:
    static constexpr int kPullIntervalMs = 50;

    // `source` may be null (no simulated receiver): Open then fails with a
    // reason. It must outlive the recorder. `clockMs` gives a monotonic time
    // in milliseconds (default: a QElapsedTimer).
    explicit SourceRecorder(PcmSource* source, std::function<qint64()> clockMs = {});
    ~SourceRecorder() override;

    // Pulls what is due now; the timer calls it while recording.
    void Pull();

protected:
    bool OpenInput(InputFormat* format, QString* error) override;
    bool StartInput(QString* error) override;
    void StopInput() override;

private:
    void PullDue();

    PcmSource* source_;
    std::function<qint64()> clockMs_;
    QElapsedTimer elapsed_;
    QTimer timer_;
    int sampleRate_ = 0;
    qint64 startMs_ = 0;
    qint64 framesPulled_ = 0;
    std::vector<qint16> buffer_;
};

} // namespace stationlog
