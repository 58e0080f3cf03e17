#pragma once
// A fake parallel port for tests: every data-register write and every sleep
// of an Inpout goes into one shared log, in call order, so a test can compare
// a whole load (writes and the sleeps between them) against what it expects.
// The status register returns whatever the test puts in `status`.

#include "rig/inpout.h"
#include "rig/port.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace fakes {

struct PortEvent {
    enum Kind { Write, Sleep };
    Kind kind = Write;
    int value = 0;   // byte written, or milliseconds slept

    static PortEvent W(int value) { return {Write, value}; }
    static PortEvent S(int ms) { return {Sleep, ms}; }
    bool operator==(const PortEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PortEvent& e)
{
    return os << (e.kind == PortEvent::Write ? "W" : "S") << e.value;
}

struct PortLog {
    std::vector<PortEvent> events;
    std::uint8_t status = radio::kStatusIdle;   // what the status register reads
    int statusReads = 0;
    int flushes = 0;

    std::vector<int> Writes() const
    {
        std::vector<int> out;
        for (const auto& e : events)
            if (e.kind == PortEvent::Write) out.push_back(e.value);
        return out;
    }
    std::vector<int> Sleeps() const
    {
        std::vector<int> out;
        for (const auto& e : events)
            if (e.kind == PortEvent::Sleep) out.push_back(e.value);
        return out;
    }
    void Clear() { events.clear(); }
};

class RecordingPort : public radio::ParallelPort {
public:
    explicit RecordingPort(std::shared_ptr<PortLog> log) : log_(std::move(log)) {}

    void WriteData(std::uint8_t value) override { log_->events.push_back(PortEvent::W(value)); }
    std::uint8_t ReadStatus() override
    {
        ++log_->statusReads;
        return log_->status;
    }
    QString Describe() const override { return QStringLiteral("recording"); }
    void Flush() override { ++log_->flushes; }

private:
    std::shared_ptr<PortLog> log_;
};

// An Inpout whose port and sleeps both land in `log`; nothing really sleeps.
inline std::unique_ptr<radio::Inpout> MakeRecordingInpout(const std::shared_ptr<PortLog>& log)
{
    return std::make_unique<radio::Inpout>(std::make_unique<RecordingPort>(log),
                                           [log](int ms) { log->events.push_back(PortEvent::S(ms)); });
}

} // namespace fakes
