#pragma once
// A source of received audio that the recorder pulls from: 16-bit mono PCM
// produced on demand (the simulated receiver, for instance).

#include <QtGlobal>

namespace stationlog {

class PcmSource {
public:
    virtual ~PcmSource() = default;
    virtual int SampleRate() const = 0;   //!< Hz
    // Writes up to `frames` samples into `out`; returns how many it wrote.
    virtual qint64 Read(qint16* out, qint64 frames) = 0;
};

} // namespace stationlog
