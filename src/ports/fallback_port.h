#pragma once
// Hardware that can go away while the program runs (a USB chip pulled out, a
// GPIO bridge losing power), and the wrapper that then carries on with the
// virtual receiver.

#include "rig/port.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace radio {

// A port on such hardware. Once it has failed it writes nothing more and
// reads no carrier; Failure() says why.
class DevicePort : public ParallelPort {
public:
    // Empty while the device works; afterwards the reason, for the user.
    const QString& Failure() const { return failure_; }

protected:
    void Fail(const QString& reason)
    {
        if (failure_.isEmpty()) failure_ = reason;
    }

private:
    QString failure_;
};

// Runs on a DevicePort; when it fails, lets it go (its lines and its USB
// interface are released at once), reports that once through `report`, and
// goes on with a simulated port made by `makeSim`. The simulator is handed
// the writes since the last load began, so it ends up tuned where the
// hardware was meant to be, even when the device went in the middle of a load.
class FallbackPort : public ParallelPort {
public:
    using SimMaker = std::function<std::unique_ptr<ParallelPort>()>;
    using Reporter = std::function<void(const QString&)>;

    FallbackPort(std::unique_ptr<DevicePort> device, SimMaker makeSim, Reporter report);
    // The device never opened: on the simulator from the start, `device`
    // (its Describe() text) named as the one it stands in for. Nothing is
    // reported; the caller says why.
    FallbackPort(const QString& device, SimMaker makeSim);
    ~FallbackPort() override;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;
    // The device's own text while it works, "sim" once the simulator runs.
    QString Describe() const override;
    void Flush() override;
    void BeginLoad() override;
    void EndLoad() override;
    bool TakeDelay(int ms) override;

    // The device this port stands in for now, or the empty text while the
    // device works.
    QString StandsInFor() const { return device_ ? QString() : deviceName_; }
    // Null while the device works.
    ParallelPort* Simulator() { return sim_.get(); }
    ParallelPort* Wrapped() override { return &Active(); }

private:
    bool Check();
    ParallelPort& Active() { return device_ ? static_cast<ParallelPort&>(*device_) : *sim_; }

    std::unique_ptr<DevicePort> device_;
    std::unique_ptr<ParallelPort> sim_;
    SimMaker makeSim_;
    Reporter report_;
    QString deviceName_;
    std::vector<std::uint8_t> sinceLoad_;   // writes since the last load began
};

// The device that the port in use stands in for (looking through a trace),
// or the empty text.
QString StandsInFor(ParallelPort& port);

} // namespace radio
