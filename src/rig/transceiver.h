#pragma once
// The radio as the program holds it: where it is tuned and what it shows,
// the carrier, transmit, the memory channel shown and who holds the
// controls. It performs every synthesizer load through the port and says
// when anything changes, so windows bind their displays to it and the
// scans, the log and every remote face act on it and listen to it. Where a
// display's text carries state (the frequency shown, the channel shown), the
// model holds that text.

#include "synth_load.h"
#include "tuner_state.h"

#include <QObject>
#include <QString>
#include <array>
#include <limits>
#include <optional>
#include <cstdint>

namespace radio {

class Inpout;

enum class ScanKind { Range = 0, FromTo = 1, Channel = 2 };

// Who has the tuning now: the user's hand, a running scan, or transmit.
enum class ControlHolder { Nobody, Scan, Transmit };

inline const QString kNoChannelShown = QStringLiteral("NONE");

class Transceiver : public QObject {
    Q_OBJECT
public:
    explicit Transceiver(Inpout& io, QObject* parent = nullptr);

    TunerState& State() { return state_; }
    const TunerState& State() const { return state_; }
    Inpout& Io() { return io_; }

    // ---- tuning: the position on the grid (the slider), its range, and
    // the frequency shown.
    std::int32_t Position() const { return position_; }
    std::int32_t Maximum() const { return maximum_; }
    // Moves to a position without a load (clamped into 0..Maximum()).
    void SetPosition(std::int64_t position);
    // The range's top; below 0 (an inverted band) it offers position 0 only.
    void SetMaximum(std::int64_t maximum);
    // The top from the band and step in State().
    void UpdateMaximum();
    // The one way to retune: clamps the position, moves there and loads it
    // with the chosen sequence; `tuned` follows.
    void Load(std::int64_t position, LoadSequence sequence);
    // The load of the present position (always the first sequence).
    void LoadPresentPosition() { Load(position_, LoadSequence::Sent1); }
    // A movement of the hand to `position`: it leaves the memory channel
    // (the comment line empties) and loads there.
    void TuneByHand(std::int64_t position);

    // The frequency shown, as shown (kHz): set by every load, and by the
    // step choice that shows the lower edge before its load.
    const QString& Shown() const { return shown_; }
    void SetShown(const QString& text);
    // The shown frequency read as a number, and made whole.
    double ShownKhz() const;
    std::int32_t ShownWholeKhz() const;
    // What the displays show after the last load.
    const LoadDisplays& Displays() const { return displays_; }
    // kHz between two positions.
    int StepKhz() const { return state_.BaseStep * state_.StepFactor; }
    // Slider position of a channel frequency, or none when it has no place
    // (outside the band, or 0 = empty).
    std::optional<std::int32_t> ChannelPosition(std::int32_t frequency) const;

    // ---- the carrier ("BUSY" lit).
    bool Carrier() const { return carrier_; }
    // One poll of the status register: the lamp, Busy and BusyFreq.
    void PollCarrier();

    // ---- transmit (the switch then offers "RX").
    bool Transmitting() const { return transmitting_; }
    void SetTransmitting(bool on);
    // Counts the entries into transmit, so a remote face can tell the
    // transmission it keyed from a later one.
    std::uint64_t TransmitCount() const { return transmitCount_; }
    // Why entering transmit would be refused now, if it would: a channel
    // whose transmit frequency has no place on the grid.
    std::optional<QString> TransmitRefusal() const;

    // ---- the memory channel shown ("NONE", or its number) and the comment line.
    const QString& ChannelShown() const { return channel_; }
    void SetChannelShown(const QString& text);
    const QString& Comment() const { return comment_; }
    void SetComment(const QString& text);

    // ---- who holds the controls.
    bool ScanRunning(ScanKind kind) const { return scans_[static_cast<std::size_t>(kind)]; }
    bool AnyScanRunning() const { return scans_[0] || scans_[1] || scans_[2]; }
    void SetScanRunning(ScanKind kind, bool running);
    ControlHolder Holder() const;
    // The controls that retune the set or key it, as they are offered to
    // the hand now: the tuning (slider), the step choice, the transmit switch.
    bool TuningOffered() const { return tuningOffered_; }
    bool StepOffered() const { return stepOffered_; }
    bool TransmitOffered() const { return transmitOffered_; }
    void OfferTuning(bool offered);
    void OfferStep(bool offered);
    void OfferTransmit(bool offered);
    // Whether the hand can reach the controls at all: not while another
    // window holds the user (the library, the channel editor).
    bool Reachable() const { return reachable_; }
    void SetReachable(bool reachable);
    // What a hand, or a remote face acting as one, may do now.
    bool CanTune() const { return reachable_ && tuningOffered_; }
    bool CanChooseStep() const { return reachable_ && stepOffered_; }
    bool CanKey() const { return reachable_ && transmitOffered_; }

signals:
    void tuned();                                  // after every load
    void positionChanged(int position);
    void maximumChanged(int maximum);
    void shownChanged(const QString& shown);
    void carrierChanged(bool on);
    void transmitChanged(bool on);
    void channelChanged(const QString& channel);
    void commentChanged(const QString& comment);
    void scanChanged(radio::ScanKind kind, bool running);
    void lockChanged();                            // an offered control or the holder

private:
    Inpout& io_;
    TunerState state_;
    std::int32_t position_ = 0;
    std::int32_t maximum_ = 0;
    QString shown_;
    LoadDisplays displays_;
    bool carrier_ = false;
    bool transmitting_ = false;
    std::uint64_t transmitCount_ = 0;
    QString channel_ = kNoChannelShown;
    QString comment_;
    std::array<bool, 3> scans_{};
    bool tuningOffered_ = true;
    bool stepOffered_ = true;
    bool transmitOffered_ = true;
    bool reachable_ = true;
};

} // namespace radio
