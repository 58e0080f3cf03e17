/*
 * Implements the remote face over the Transceiver model and the control panel. Reads come from the
 * model (the library from a supplied source). Changes go through the panel's switch, step option,
 * channel button or scan button, after the same lock checks the hand faces. The constructor relays
 * the model's signals as remote ones, turning the shown kHz into Hz. A one-shot timer ends a
 * client-keyed transmission after the set limit, and any return to receive stops it.
 */
#include "transceiver_remote.h"

#include "steps.h"
#include "transceiver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace radio {

TransceiverRemote::TransceiverRemote(Transceiver& radio, ControlPanel& panel, std::unique_ptr<OneShotTimer> limitTimer,
                                     QObject* parent)
    : RemoteRadio(parent),
      radio_(radio),
      panel_(panel),
      lastStepHz_(StepHz()),
      limitTimer_(limitTimer ? std::move(limitTimer) : MakeOneShotTimer())
{
    // This follows the shown text, so it fires when that text changes, not on every load.
    connect(&radio_, &Transceiver::shownChanged, this, [this] { emit frequencyChanged(FrequencyHz()); });
    connect(&radio_, &Transceiver::carrierChanged, this, &RemoteRadio::carrierChanged);
    connect(&radio_, &Transceiver::transmitChanged, this, &RemoteRadio::transmitChanged);
    // However a transmission ends, its limit has nothing left to end.
    connect(&radio_, &Transceiver::transmitChanged, this, [this](bool on) {
        if (!on) limitTimer_->Stop();
    });
    connect(&radio_, &Transceiver::lockChanged, this, &RemoteRadio::controlsChanged);
    connect(&radio_, &Transceiver::channelChanged, this, &RemoteRadio::channelChanged);
    // The channel text and the comment both map to one channelChanged, so clients re-read both.
    connect(&radio_, &Transceiver::commentChanged, this, &RemoteRadio::channelChanged);
    connect(&radio_, &Transceiver::scanChanged, this, &RemoteRadio::scanChanged);
    // A new step always comes with a load (the options start over at the
    // lower edge), so the loads are where a step change shows.
    connect(&radio_, &Transceiver::tuned, this, [this] {
        // lastStepHz_ starts at the step in force at construction, so a change from 5000 to 25000
        // Hz emits once, at the next load.
        if (const int hz = StepHz(); hz != lastStepHz_) {
            lastStepHz_ = hz;
            emit stepChanged(hz);
        }
    });
}

std::int64_t TransceiverRemote::FrequencyHz() const
{
    // A shown 145012.5 kHz becomes 145012500 Hz after scaling and rounding.
    return std::llround(radio_.ShownKhz() * 1000.0);
}

bool TransceiverRemote::RetuneLocked() const
{
    return radio_.Holder() != ControlHolder::Nobody;
}

RemoteResult TransceiverRemote::Tune(double hz)
{
    // Locks are checked before the frequency, so a locked radio answers Refused even to an
    // out-of-band request.
    if (RetuneLocked() || !radio_.CanTune()) return RemoteResult::Refused;
    const auto position = RemoteTunePosition(radio_.State(), hz, radio_.Maximum());
    if (!position) return RemoteResult::BadArgument;
    radio_.TuneByHand(*position);
    return RemoteResult::Ok;
}

bool TransceiverRemote::Carrier() const
{
    return radio_.Carrier();
}

bool TransceiverRemote::Transmitting() const
{
    return radio_.Transmitting();
}

RemoteResult TransceiverRemote::SetTransmit(bool on, const QString& client)
{
    // Asking for the present state succeeds without touching the switch or starting a limit timer.
    if (on == radio_.Transmitting()) return RemoteResult::Ok;
    // Letting go of the transmitter is always allowed; keying only where the hand could.
    if (on && !radio_.CanKey()) {
        panel_.ShowStatus(
            QStringLiteral("Удалённый клиент %1: передача не включена, переключатель TX сейчас заблокирован.")
                .arg(client));
        return RemoteResult::Refused;
    }
    if (on) {
        // The switch's own refusal, said without a box: the client waits for its answer.
        if (const auto refused = radio_.TransmitRefusal()) {
            panel_.ShowStatus(QStringLiteral("Удалённый клиент %1: %2").arg(client, *refused));
            return RemoteResult::Refused;
        }
    }
    panel_.SwitchTransmit(on);
    // The panel may still decline, so the model's state read after the call decides the answer.
    if (radio_.Transmitting() != on) return RemoteResult::Refused;
    if (on) StartLimit(client);
    return RemoteResult::Ok;
}

void TransceiverRemote::StartLimit(const QString& client)
{
    if (limitSeconds_ == 0) return;
    // The count and limit are captured at keying, so a later SetTransmitLimit leaves this timer
    // alone.
    const std::uint64_t keyed = radio_.TransmitCount();
    const int seconds = limitSeconds_;
    limitTimer_->Start(std::chrono::seconds(seconds), [this, keyed, seconds, client] {
        // Only the transmission the client keyed, as a radio's time-out timer does.
        if (!radio_.Transmitting() || radio_.TransmitCount() != keyed) return;
        panel_.SwitchTransmit(false);
        panel_.ShowStatus(QStringLiteral("Передача выключена: удалённый клиент %1 передавал дольше %2 с "
                                         "(предел [Remote] TransmitLimit).")
                              .arg(client)
                              .arg(seconds));
    });
}

std::uint64_t TransceiverRemote::TransmitCount() const
{
    return radio_.TransmitCount();
}

void TransceiverRemote::DropTransmit(const QString& client)
{
    // This ends whatever transmission is on, and does nothing while receiving.
    if (!radio_.Transmitting()) return;
    panel_.SwitchTransmit(false);
    panel_.ShowStatus(
        QStringLiteral("Передача выключена: удалённый клиент %1, включивший её, отключился.").arg(client));
}

TransceiverRemote::~TransceiverRemote() = default;

void TransceiverRemote::SetTransmitLimit(int seconds)
{
    // The timer counts milliseconds in an int: a limit beyond that (some 24
    // days) is held at it rather than wrapping round to no limit at all.
    constexpr int kLongest = std::numeric_limits<int>::max() / 1000;
    // kLongest is 2147483 seconds. A negative input becomes 0, meaning no limit, and 3000000 is
    // held at 2147483.
    limitSeconds_ = std::clamp(seconds, 0, kLongest);
}

int TransceiverRemote::StepHz() const
{
    return radio_.StepKhz() * 1000;
}

RemoteResult TransceiverRemote::SetStep(int hz)
{
    // The step is checked before the lock, so 12500 Hz is BadArgument even during a scan, while
    // 25000 Hz maps to factor 5.
    const auto choice = StepChoiceForHz(hz);
    if (!choice) return RemoteResult::BadArgument;
    if (RetuneLocked() || !radio_.CanChooseStep()) return RemoteResult::Refused;
    panel_.ChooseStep(choice->factor);   // the option already chosen: nothing happens
    return RemoteResult::Ok;
}

RadioCapabilities TransceiverRemote::Capabilities() const
{
    RadioCapabilities caps;
    // The band edges are kHz in the state, and capabilities speak Hz.
    caps.band = {radio_.State().LowerBound * 1000.0, radio_.State().UpperBound * 1000.0};
    for (const StepChoice& c : kStepChoices) caps.stepsHz.push_back(c.khz * 1000);
    caps.mode = QStringLiteral("FM");
    caps.passbandHz = kPassbandHz;
    caps.txPowerMinMw = kTxPowerMinMw;
    caps.txPowerMaxMw = kTxPowerMaxMw;
    return caps;
}

std::vector<RemoteChannel> TransceiverRemote::Channels() const
{
    const TunerState& s = radio_.State();
    std::vector<RemoteChannel> channels;
    // Multiplying in 64 bits keeps channel frequencies above about 2.1 GHz from overflowing int32.
    for (std::size_t i = 0; i < s.ChanRx.size(); ++i)
        channels.push_back({static_cast<int>(i) + 1, s.ChanRx[i] * std::int64_t{1000}, s.ChanTx[i] * std::int64_t{1000},
                            s.ChanComment[i]});
    return channels;
}

QString TransceiverRemote::ChannelShown() const
{
    // Trimmed, so padding in the indicator text does not reach clients.
    return radio_.ChannelShown().trimmed();
}

QString TransceiverRemote::Comment() const
{
    return radio_.Comment();
}

RemoteResult TransceiverRemote::RecallChannel(int k)
{
    if (k < 1 || k > static_cast<int>(radio_.State().ChanRx.size())) return RemoteResult::BadArgument;
    const std::int32_t rx = radio_.State().ChanRx[static_cast<std::size_t>(k - 1)];
    // An empty channel (rx 0) goes on to the button press. A filled one with no grid place is
    // BadArgument before any message box can open.
    if (rx != 0 && !radio_.ChannelPosition(rx)) return RemoteResult::BadArgument;
    return panel_.PressChannelButton(k) ? RemoteResult::Ok : RemoteResult::Refused;
}

std::vector<RemoteChannel> TransceiverRemote::Library() const
{
    // With no library source set, the result is an empty list.
    return library_ ? library_() : std::vector<RemoteChannel>{};
}

RemoteScan TransceiverRemote::Scan() const
{
    // Only one kind is reported: Range wins, then FromTo, then Channel.
    if (radio_.ScanRunning(ScanKind::Range)) return RemoteScan::Range;
    if (radio_.ScanRunning(ScanKind::FromTo)) return RemoteScan::FromTo;
    if (radio_.ScanRunning(ScanKind::Channel)) return RemoteScan::Channel;
    return RemoteScan::None;
}

RemoteResult TransceiverRemote::PressScan()
{
    // The panel's answer alone decides Ok or Refused.
    return panel_.PressScanButton() ? RemoteResult::Ok : RemoteResult::Refused;
}

} // namespace radio
