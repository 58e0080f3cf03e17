/*
 * Holds the tuned position, its range, the shown text and the carrier, transmit, channel and scan
 * state, and its setters signal only on a real change. Load is the path to the port: it clamps the
 * position, writes the synthesizer sequence, keeps the displays and signals tuned every time. The
 * offer flags, reachability and the holder decide CanTune, CanChooseStep and CanKey, and each
 * change to them raises lockChanged.
 */
#include "transceiver.h"

#include "carrier_detect.h"
#include "inpout.h"
#include "tuning.h"

#include "base/leading_number.h"

#include <algorithm>

namespace radio {

Transceiver::Transceiver(Inpout& io, QObject* parent) : QObject(parent), io_(io) {}

void Transceiver::SetPosition(std::int64_t position)
{
    const std::int32_t p = ClampPosition(position, maximum_);
    if (p == position_) return;
    position_ = p;
    emit positionChanged(p);
}

void Transceiver::SetMaximum(std::int64_t maximum)
{
    // The top is first clamped into int32 range. SetPosition then pulls the current position under
    // it, even when the top itself did not change.
    const std::int32_t m = ClampPosition(maximum, std::numeric_limits<std::int32_t>::max());
    if (m != maximum_) {
        maximum_ = m;
        emit maximumChanged(m);
    }
    // As a slider does: a position beyond the new top moves down to it.
    SetPosition(position_);
}

void Transceiver::UpdateMaximum()
{
    SetMaximum(SliderMaximum(state_));
}

void Transceiver::Load(std::int64_t position, LoadSequence sequence)
{
    // The load uses position_, not the raw argument, so with a top of 100 a request for 150 loads
    // position 100.
    SetPosition(position);
    displays_ = LoadPosition(state_, io_, position_, sequence);
    SetShown(displays_.shownFrequency);
    // Tuned fires even when the shown text is unchanged, so listeners see every load, a reload of
    // the same place included.
    emit tuned();
}

void Transceiver::TuneByHand(std::int64_t position)
{
    SetPosition(position);
    // The channel and comment are cleared before the load, so anything reacting to it already sees
    // hand tuning.
    state_.CurrentChannel = 0;
    SetComment(QString());
    LoadPresentPosition();
}

void Transceiver::SetShown(const QString& text)
{
    if (text == shown_) return;
    shown_ = text;
    emit shownChanged(shown_);
}

double Transceiver::ShownKhz() const
{
    return LeadingNumber(shown_);
}

std::int32_t Transceiver::ShownWholeKhz() const
{
    return RoundToInt32(LeadingNumber(shown_));
}

std::optional<std::int32_t> Transceiver::ChannelPosition(std::int32_t frequency) const
{
    // Zero marks an empty channel. A position outside 0..maximum_ means the frequency has no place
    // on the current grid.
    if (frequency == 0) return std::nullopt;
    const std::int32_t p = PositionOf(state_, frequency);
    if (p < 0 || p > maximum_) return std::nullopt;
    return p;
}

void Transceiver::PollCarrier()
{
    const int v = io_.Inp32(kStatusPort);
    // With no carrier, Busy is cleared on every poll, but carrierChanged fires only when the lamp
    // goes dark.
    if (!IsCarrier(v)) {
        state_.Busy = false;
        if (carrier_) {
            carrier_ = false;
            emit carrierChanged(false);
        }
        return;
    }
    // Busy is set once, when the lamp lights: something else may clear it
    // meanwhile (a scan's skip) without the lamp going out.
    if (carrier_) return;
    carrier_ = true;
    state_.Busy = true;
    state_.BusyFreq = ShownFrequency(state_, position_);
    emit carrierChanged(true);
}

void Transceiver::SetTransmitting(bool on)
{
    if (on == transmitting_) return;
    transmitting_ = on;
    // The count grows only on entering transmit, so two keyings give 2 whatever happened in
    // between.
    if (on) ++transmitCount_;
    emit transmitChanged(on);
    emit lockChanged();
}

std::optional<QString> Transceiver::TransmitRefusal() const
{
    if (state_.CurrentChannel == 0) return std::nullopt;
    // CurrentChannel counts from 1, so channel 3 reads ChanTx[2]. A transmit frequency of 0 has no
    // position, so it refuses too, and the message calls it unset.
    const auto k = static_cast<std::size_t>(state_.CurrentChannel - 1);
    if (ChannelPosition(state_.ChanTx[k])) return std::nullopt;
    return QStringLiteral("Частота передачи канала %1 (%2) не входит в заданный "
                          "диапазон! Передача не включена.")
        .arg(state_.CurrentChannel)
        .arg(state_.ChanTx[k] == 0 ? QStringLiteral("не задана") : QString::number(state_.ChanTx[k]));
}

void Transceiver::SetChannelShown(const QString& text)
{
    if (text == channel_) return;
    channel_ = text;
    emit channelChanged(channel_);
}

void Transceiver::SetComment(const QString& text)
{
    if (text == comment_) return;
    comment_ = text;
    emit commentChanged(comment_);
}

void Transceiver::SetScanRunning(ScanKind kind, bool running)
{
    bool& flag = scans_[static_cast<std::size_t>(kind)];
    if (flag == running) return;
    flag = running;
    // A scan changes the holder, so the lock signal follows.
    emit scanChanged(kind, running);
    emit lockChanged();
}

ControlHolder Transceiver::Holder() const
{
    // Transmit outranks a scan: if keyed during a scan, the holder is Transmit.
    if (transmitting_) return ControlHolder::Transmit;
    if (AnyScanRunning()) return ControlHolder::Scan;
    return ControlHolder::Nobody;
}

void Transceiver::OfferTuning(bool offered)
{
    if (offered == tuningOffered_) return;
    tuningOffered_ = offered;
    emit lockChanged();
}

void Transceiver::OfferStep(bool offered)
{
    if (offered == stepOffered_) return;
    stepOffered_ = offered;
    emit lockChanged();
}

void Transceiver::OfferTransmit(bool offered)
{
    if (offered == transmitOffered_) return;
    transmitOffered_ = offered;
    emit lockChanged();
}

void Transceiver::SetReachable(bool reachable)
{
    if (reachable == reachable_) return;
    reachable_ = reachable;
    emit lockChanged();
}

} // namespace radio
