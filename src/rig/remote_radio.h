#pragma once
// What a remote face (a network protocol, a web page) may do with the radio,
// and what it learns of it. One implementation over the radio model
// (TransceiverRemote) serves every face, so a client's request takes the
// same path as the user's hand (the slider, the transmit switch, the step
// options) and every display, indicator and log stays true. Frequencies in
// Hz here: that is what network protocols speak.

#include "tuner_state.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace radio {

enum class RemoteResult {
    Ok,
    BadArgument,   // outside the band, not a step the set has
    Refused,       // the window would not let the hand do it now (scan, transmit, a channel's refusal)
};

// Which scan holds the radio.
enum class RemoteScan { None, Range, FromTo, Channel };

// A memory channel as a remote face shows it (empty: rxHz 0).
struct RemoteChannel {
    int number = 0;          //!< 1..10
    std::int64_t rxHz = 0;
    std::int64_t txHz = 0;
    QString comment;
    bool operator==(const RemoteChannel&) const = default;
};

struct BandEdgesHz {
    double lower = 0;
    double upper = 0;
};

// What the set can do, as data: clients are told it and requests are
// checked against it.
struct RadioCapabilities {
    BandEdgesHz band;             //!< receive and transmit range
    std::vector<int> stepsHz;     //!< the steps it offers, smallest first
    QString mode;                 //!< the one mode it works ("FM")
    int passbandHz = 0;           //!< its filter's width
    int txPowerMinMw = 0;         //!< transmitter output, least and most (mW)
    int txPowerMaxMw = 0;
};

class RemoteRadio : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RemoteRadio() override = default;

    // The frequency the window shows.
    virtual std::int64_t FrequencyHz() const = 0;
    // Tunes as a slider movement to the nearest position of the current step.
    virtual RemoteResult Tune(double hz) = 0;
    // The carrier monitor's state ("BUSY" lit).
    virtual bool Carrier() const = 0;

    // The transmit switch. `client` names the requester in what the window shows.
    virtual bool Transmitting() const = 0;
    virtual RemoteResult SetTransmit(bool on, const QString& client) = 0;
    // Counts the entries into transmit, whoever made them, so a client can
    // tell the transmission it keyed from a later one.
    virtual std::uint64_t TransmitCount() const = 0;
    // Leaves transmit because the client that keyed it is gone; `client` is shown.
    virtual void DropTransmit(const QString& client) = 0;
    // Seconds a transmission a client keyed may last before it is ended
    // (0: as long as the client likes). The same for every face.
    virtual int TransmitLimit() const = 0;
    virtual void SetTransmitLimit(int seconds) = 0;

    virtual int StepHz() const = 0;
    virtual RemoteResult SetStep(int hz) = 0;

    virtual RadioCapabilities Capabilities() const = 0;
    BandEdgesHz Band() const { return Capabilities().band; }

    // The ten memory channels as the window holds them now.
    virtual std::vector<RemoteChannel> Channels() const = 0;
    // What the channel indicator shows ("NONE", or the channel's number)
    // and the comment line beside it.
    virtual QString ChannelShown() const = 0;
    virtual QString Comment() const = 0;
    // As a click on the channel's number button, with its refusals; a
    // channel outside the band is refused here rather than with the
    // window's message box, which nobody at the PC may be there to close.
    virtual RemoteResult RecallChannel(int k) = 0;

    // The channel library's entries (number: the entry's place, 1..100),
    // read afresh on each call: the library window changes them.
    virtual std::vector<RemoteChannel> Library() const = 0;

    virtual RemoteScan Scan() const = 0;
    // As a click on the window's scan button: starts the range scan, or
    // stops the scan it runs.
    virtual RemoteResult PressScan() = 0;

signals:
    // Each change as it happens, for faces that push state to their clients.
    void frequencyChanged(qint64 hz);
    void carrierChanged(bool on);
    void transmitChanged(bool on);
    void stepChanged(int hz);
    // Whether tuning, the step or keying would be refused has changed
    // (a scan started or stopped, another window holds the user).
    void controlsChanged();
    // The channel shown or the comment line changed.
    void channelChanged();
    void scanChanged();
};

// Where a requested frequency lands: the nearest slider position of the
// current step, or none when the frequency lies outside the band. The
// position is clamped into 0..sliderMaximum (the top position may show a
// frequency a little above an upper edge that is off the grid).
std::optional<std::int32_t> RemoteTunePosition(const TunerState& s, double hz, std::int32_t sliderMaximum);

} // namespace radio
