#include "audio_source_pcm.h"

#include "vreceiver/audio_source.h"
#include "rig/inpout.h"
#include "vreceiver/virtual_receiver.h"

#include <algorithm>

namespace stationlog {

int AudioSourcePcm::SampleRate() const
{
    radio::AudioSource* source = find_ ? find_() : nullptr;
    return source ? source->SampleRate() : 0;
}

qint64 AudioSourcePcm::Read(qint16* out, qint64 frames)
{
    radio::AudioSource* source = find_ ? find_() : nullptr;
    if (!source || frames <= 0) return 0;
    static_assert(sizeof(qint16) == sizeof(std::int16_t));
    return std::clamp<qint64>(source->Read(reinterpret_cast<std::int16_t*>(out), frames), 0, frames);
}

AudioSourcePcm::Finder VirtualReceiverAudio(radio::Inpout& io)
{
    return [&io]() -> radio::AudioSource* {
        radio::VirtualReceiver* receiver = radio::FindVirtualReceiver(io.Port());
        return receiver ? &receiver->Audio() : nullptr;
    };
}

} // namespace stationlog
