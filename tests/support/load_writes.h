#pragma once
// Small fixtures shared by the decoder, receiver and trace tests.

#include "rig/inpout.h"
#include "rig/port.h"
#include "rig/synth_decoder.h"
#include "rig/synth_load.h"
#include "rig/tuner_state.h"
#include "rig/tuning.h"

#include <memory>
#include <vector>

namespace radio::testing {

// Keeps every write; reports no carrier.
class RecordingPort : public ParallelPort {
public:
    explicit RecordingPort(std::vector<std::uint8_t>* writes) : writes_(writes) {}
    void WriteData(std::uint8_t value) override { writes_->push_back(value); }
    std::uint8_t ReadStatus() override { return kStatusIdle; }
    QString Describe() const override { return QStringLiteral("recording"); }

private:
    std::vector<std::uint8_t>* writes_;
};

// The first-run settings: band 47000-220000 kHz, IF 37490, 5 kHz step.
inline TunerState DefaultTuner()
{
    TunerState s;
    s.LowerBound = 47000;
    s.UpperBound = 220000;
    s.IntermediateFreq = 37490;
    return s;
}

inline Inpout MakeIo(std::unique_ptr<ParallelPort> port)
{
    return Inpout(std::move(port), [](int) {});
}

// The bytes of a sent1 (band given) or sent2 load of `word`, as the program writes them.
inline std::vector<std::uint8_t> LoadWrites(std::uint32_t word, LoadSequence sequence, bool band = false)
{
    std::vector<std::uint8_t> writes;
    Inpout io = MakeIo(std::make_unique<RecordingPort>(&writes));
    TunerState s = DefaultTuner();
    Getbin(s, QString::number(static_cast<std::int32_t>(word)), 32);
    if (sequence == LoadSequence::Sent1) WriteSent1Sequence(s, io, band);
    else WriteSent2Sequence(s, io);
    return writes;
}

// Control word of an LO frequency in kHz (odd for a half step).
inline std::uint32_t WordForLo(double loKhz)
{
    return kSynthWordBase + static_cast<std::uint32_t>(2 * loKhz / 5);
}

} // namespace radio::testing
