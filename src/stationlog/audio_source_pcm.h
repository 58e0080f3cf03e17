#pragma once
// The recorder's view of a radio::AudioSource (the simulated receiver's
// audio). The source is looked up at every call, so a port switched while a
// recording runs leaves nothing dangling: without a source there is no
// audio (rate 0 at Open, no frames while recording).

#include "pcm_source.h"

#include <functional>

namespace radio {
class AudioSource;
class Inpout;
}

namespace stationlog {

class AudioSourcePcm : public PcmSource {
public:
    using Finder = std::function<radio::AudioSource*()>;   // null: no source now

    explicit AudioSourcePcm(Finder find) : find_(std::move(find)) {}

    int SampleRate() const override;
    qint64 Read(qint16* out, qint64 frames) override;

private:
    Finder find_;
};

// The audio of the virtual receiver behind the port `io` drives now, if any.
AudioSourcePcm::Finder VirtualReceiverAudio(radio::Inpout& io);

} // namespace stationlog
