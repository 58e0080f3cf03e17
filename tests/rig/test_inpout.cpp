// Out32 / Inp32 / Sleep over a port backend.

#include "rig/inpout.h"
#include "vreceiver/sim_port.h"

#include "support/recording_port.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace radio;
using fakes::PortEvent;
using fakes::PortLog;

// DelayMilliseconds rounds half to even (0.5 to 0, 1.5 and 2.5 to 2). It sends negatives, minus
// infinity and NaN to 0, and holds anything above kMaxDelayMs, infinity included, at the cap.
// Sleep records one event of that same count.
TEST(Inpout, DelayIsRoundedHalfToEvenNeverNegativeAndCapped)
{
    const struct { double delay; int ms; } cases[] = {
        {0, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {2.4, 2}, {-1, 0}, {-0.5, 0}, {-1e300, 0},
        {kMaxDelayMs, kMaxDelayMs}, {kMaxDelayMs + 1.0, kMaxDelayMs}, {1e300, kMaxDelayMs},
        {std::numeric_limits<double>::infinity(), kMaxDelayMs},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        EXPECT_EQ(DelayMilliseconds(c.delay), c.ms);
        auto log = std::make_shared<PortLog>();
        fakes::MakeRecordingInpout(log)->Sleep(c.delay);
        EXPECT_EQ(log->events, std::vector<PortEvent>{PortEvent::S(c.ms)});
    }
}

// Only kDataPort writes are recorded, masked to the low byte, so 0x1FF and −1 both give 0xFF.
// Writes to kStatusPort or any other address leave no record.
TEST(Inpout, Out32WritesTheLowByteOfTheDataRegisterOnly)
{
    auto log = std::make_shared<PortLog>();
    auto io = fakes::MakeRecordingInpout(log);
    io->Out32(kDataPort, 9);
    io->Out32(kDataPort, 0x1FF);
    io->Out32(kDataPort, -1);
    io->Out32(kStatusPort, 5);
    io->Out32(890, 5);
    EXPECT_EQ(log->Writes(), (std::vector<int>{9, 0xFF, 0xFF}));
}

TEST(Inpout, Inp32ReadsTheStatusRegister)
{
    auto log = std::make_shared<PortLog>();
    auto io = fakes::MakeRecordingInpout(log);
    // statusReads counts each Inp32 of the status port.
    log->status = 126;
    EXPECT_EQ(io->Inp32(kStatusPort), 126);
    log->status = 255;
    EXPECT_EQ(io->Inp32(kStatusPort), 255);   // 0..255, never negative
    EXPECT_EQ(log->statusReads, 2);
}

// The simulated backend keeps the last data byte and reads back kStatusIdle.
TEST(Inpout, SimulatedPortKeepsTheLastWriteAndReportsNoCarrier)
{
    Inpout io(std::make_unique<SimPort>(), [](int) {});
    io.Out32(kDataPort, 8);
    auto& sim = dynamic_cast<SimPort&>(io.Port());
    EXPECT_EQ(sim.Data(), 8);
    EXPECT_EQ(io.Inp32(kStatusPort), kStatusIdle);
    EXPECT_EQ(sim.Describe(), QStringLiteral("sim"));
}

TEST(Inpout, ReplacePortHandsBackTheOldBackend)
{
    auto log = std::make_shared<PortLog>();
    Inpout io(std::make_unique<SimPort>(), [](int) {});
    // ReplacePort returns the old backend; later writes and the flush of LoadFinished go to the
    // new one.
    auto old = io.ReplacePort(std::make_unique<fakes::RecordingPort>(log));
    ASSERT_NE(dynamic_cast<SimPort*>(old.get()), nullptr);
    io.Out32(kDataPort, 3);
    io.LoadFinished();
    EXPECT_EQ(log->Writes(), std::vector<int>{3});
    EXPECT_EQ(log->flushes, 1);
}

} // namespace
