#pragma once
// A source of received audio for the recorder: signed 16-bit mono PCM in
// native byte order, one sample per frame, pulled as needed.

#include <QtGlobal>
#include <cstdint>

namespace radio {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Frames per second: 8000 or 16000.
    virtual int SampleRate() const = 0;
    // Fills `out` with up to `frames` frames and returns how many were
    // written; a live source always gives all of them.
    virtual qint64 Read(std::int16_t* out, qint64 frames) = 0;
};

} // namespace radio
