#pragma once
// Loads as the program writes them, for the decoder, receiver and trace
// tests: the bytes of a load, control words of LO frequencies.

#include "support/first_start_tuner.h"
#include "support/recording_port.h"

#include "rig/inpout.h"
#include "rig/port.h"
#include "rig/synth_decoder.h"
#include "rig/synth_load.h"
#include "rig/tuner_state.h"
#include "rig/tuning.h"

#include <memory>
#include <vector>

namespace telvaro_test {

// An Inpout on `port` that does not sleep.
inline radio::Inpout MakeIo(std::unique_ptr<radio::ParallelPort> port)
{
    return radio::Inpout(std::move(port), [](int) {});
}

// The bytes of a sent1 (band given) or sent2 load of `word`, as the program writes them.
inline std::vector<std::uint8_t> LoadWrites(std::uint32_t word, radio::LoadSequence sequence, bool band = false)
{
    auto log = std::make_shared<fakes::PortLog>();
    radio::Inpout io = MakeIo(std::make_unique<fakes::RecordingPort>(log));
    radio::TunerState s = FirstStartTuner();
    radio::Getbin(s, QString::number(static_cast<std::int32_t>(word)), 32);
    if (sequence == radio::LoadSequence::Sent1) radio::WriteSent1Sequence(s, io, band);
    else radio::WriteSent2Sequence(s, io);
    const std::vector<int> writes = log->Writes();
    return {writes.begin(), writes.end()};
}

// Control word of an LO frequency in kHz (odd for a half step).
inline std::uint32_t WordForLo(double loKhz)
{
    return radio::kSynthWordBase + static_cast<std::uint32_t>(2 * loKhz / 5);
}

} // namespace telvaro_test
