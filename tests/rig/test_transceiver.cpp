// The radio model without a window: it owns the tuning and the lamps and
// says every change; and the behaviour every remote face relies on, run
// against the fake remote radio and against the real one over the model.

#include "rig/transceiver.h"
#include "rig/transceiver_remote.h"
#include "rig/transmit_limit.h"
#include "rig/tuning.h"
#include "support/fake_remote_radio.h"
#include "support/recording_port.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// The band after a first start: 47000-220000 kHz, IF 10700, the 5 kHz step.
void SetFirstStartBand(radio::Transceiver& r)
{
    auto& s = r.State();
    s.LowerBound = 47000;
    s.UpperBound = 220000;
    s.IntermediateFreq = 10700;
    s.BaseStep = 5;
    s.StepFactor = 1;
    r.UpdateMaximum();
}

struct Model {
    std::shared_ptr<fakes::PortLog> log = std::make_shared<fakes::PortLog>();
    std::unique_ptr<radio::Inpout> io = fakes::MakeRecordingInpout(log);
    radio::Transceiver radio{*io};
    Model() { SetFirstStartBand(radio); }
};

} // namespace

TEST(Transceiver, ALoadMovesShowsAndSaysSoOnce)
{
    Model m;
    QSignalSpy tuned(&m.radio, &radio::Transceiver::tuned);
    QSignalSpy shown(&m.radio, &radio::Transceiver::shownChanged);
    QSignalSpy moved(&m.radio, &radio::Transceiver::positionChanged);

    m.radio.Load(19700, radio::LoadSequence::Sent1);
    EXPECT_EQ(m.radio.Position(), 19700);
    EXPECT_EQ(m.radio.Shown(), "145500");
    EXPECT_EQ(m.radio.ShownWholeKhz(), 145500);
    EXPECT_EQ(m.radio.Displays().position, "19700");
    EXPECT_FALSE(m.log->Writes().empty());
    EXPECT_EQ(tuned.count(), 1);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(moved.count(), 1);

    // The same position again loads again (the port is written), but the
    // shown text and the position did not change.
    m.log->Clear();
    m.radio.Load(19700, radio::LoadSequence::Sent2);
    EXPECT_FALSE(m.log->Writes().empty());
    EXPECT_EQ(tuned.count(), 2);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(moved.count(), 1);

    // Positions are clamped into the range, as on a slider; a lower top
    // pulls the position down with it.
    m.radio.Load(-5, radio::LoadSequence::Sent1);
    EXPECT_EQ(m.radio.Position(), 0);
    m.radio.Load(1'000'000, radio::LoadSequence::Sent1);
    EXPECT_EQ(m.radio.Position(), m.radio.Maximum());
    EXPECT_EQ(m.radio.Shown(), "220000");
    m.radio.SetMaximum(100);
    EXPECT_EQ(m.radio.Position(), 100);
    m.radio.SetMaximum(-3);   // an inverted band offers position 0 only
    EXPECT_EQ(m.radio.Maximum(), 0);
    EXPECT_EQ(m.radio.Position(), 0);
}

TEST(Transceiver, TheCarrierLampFollowsThePollAndBusyIsSetOnlyWhenItLights)
{
    Model m;
    m.radio.Load(19700, radio::LoadSequence::Sent1);
    QSignalSpy lamp(&m.radio, &radio::Transceiver::carrierChanged);

    m.log->status = radio::kStatusCarrier;
    m.radio.PollCarrier();
    EXPECT_TRUE(m.radio.Carrier());
    EXPECT_TRUE(m.radio.State().Busy);
    EXPECT_EQ(m.radio.State().BusyFreq, 145500);

    // Busy cleared by someone else stays cleared while the lamp stays lit.
    m.radio.State().Busy = false;
    m.radio.PollCarrier();
    EXPECT_FALSE(m.radio.State().Busy);
    EXPECT_EQ(lamp.count(), 1);

    m.log->status = radio::kStatusIdle;
    m.radio.PollCarrier();
    EXPECT_FALSE(m.radio.Carrier());
    m.radio.PollCarrier();
    ASSERT_EQ(lamp.count(), 2);
    EXPECT_EQ(lamp.at(0).at(0).toBool(), true);
    EXPECT_EQ(lamp.at(1).at(0).toBool(), false);
}

TEST(Transceiver, WhoHoldsTheControls)
{
    Model m;
    QSignalSpy locks(&m.radio, &radio::Transceiver::lockChanged);
    EXPECT_EQ(m.radio.Holder(), radio::ControlHolder::Nobody);
    EXPECT_TRUE(m.radio.CanTune() && m.radio.CanChooseStep() && m.radio.CanKey());

    m.radio.SetScanRunning(radio::ScanKind::FromTo, true);
    EXPECT_EQ(m.radio.Holder(), radio::ControlHolder::Scan);
    EXPECT_TRUE(m.radio.ScanRunning(radio::ScanKind::FromTo));
    EXPECT_FALSE(m.radio.ScanRunning(radio::ScanKind::Range));
    m.radio.SetTransmitting(true);
    EXPECT_EQ(m.radio.Holder(), radio::ControlHolder::Transmit);
    EXPECT_EQ(m.radio.TransmitCount(), 1u);
    m.radio.SetTransmitting(true);   // already: not a new transmission
    EXPECT_EQ(m.radio.TransmitCount(), 1u);

    m.radio.OfferTuning(false);
    EXPECT_FALSE(m.radio.CanTune());
    m.radio.OfferTuning(true);
    m.radio.SetReachable(false);   // another window holds the user
    EXPECT_FALSE(m.radio.CanTune() || m.radio.CanChooseStep() || m.radio.CanKey());
    EXPECT_EQ(locks.count(), 5);
}

// ---------------------------------------------------------------- remote faces

namespace {

// What the window's controls do, reduced to the model: enough for a remote
// face to see the same results.
struct ModelPanel : radio::ControlPanel {
    explicit ModelPanel(radio::Transceiver& r) : radio(r) {}
    void SwitchTransmit(bool on) override
    {
        radio.OfferTuning(!on);
        radio.SetTransmitting(on);
    }
    void ChooseStep(int factor) override
    {
        if (radio.State().StepFactor == factor) return;
        radio.State().StepFactor = factor;
        radio.UpdateMaximum();
        radio.Load(0, radio::LoadSequence::Sent1);
    }
    void ShowStatus(const QString& text) override { status = text; }
    bool PressChannelButton(int k) override
    {
        const auto& s = radio.State();
        const std::int32_t rx = s.ChanRx[static_cast<std::size_t>(k - 1)];
        if (rx == 0 || !radio.CanTune()) return false;
        radio.State().CurrentChannel = k;
        radio.Load(*radio.ChannelPosition(rx), radio::LoadSequence::Sent1);
        radio.SetChannelShown(QStringLiteral("  ") + QString::number(k));
        radio.SetComment(s.ChanComment[static_cast<std::size_t>(k - 1)]);
        return true;
    }
    bool PressScanButton() override
    {
        // As the range scan takes and gives back the controls.
        const bool start = !radio.AnyScanRunning();
        if (start && !radio.CanTune()) return false;
        radio.SetScanRunning(radio::ScanKind::Range, start);
        radio.OfferTuning(!start);
        radio.OfferStep(!start);
        radio.OfferTransmit(!start);
        return true;
    }
    radio::Transceiver& radio;
    QString status;
};

struct FakeFace {
    fakes::FakeRemoteRadio radio;
    radio::RemoteRadio& Remote() { return radio; }
    void Hold() { radio.Hold(true); }
};

struct ModelFace {
    Model m;
    ModelPanel panel{m.radio};
    radio::TransceiverRemote remote{m.radio, panel};
    ModelFace()
    {
        remote.SetLibrary([] {
            return std::vector<radio::RemoteChannel>{{7, 121500000, 121500000, QStringLiteral("tower")},
                                                     {12, 156800000, 156800000, QStringLiteral("marine 16")}};
        });
        m.radio.State().ChanRx[2] = 145500;
        m.radio.State().ChanTx[2] = 144900;
        m.radio.State().ChanComment[2] = QStringLiteral("three");
    }
    radio::RemoteRadio& Remote() { return remote; }
    void Hold()
    {
        // As a range scan takes the controls.
        m.radio.SetScanRunning(radio::ScanKind::Range, true);
        m.radio.OfferTuning(false);
        m.radio.OfferStep(false);
        m.radio.OfferTransmit(false);
    }
};

template <typename Face>
class RemoteRadioBehaviour : public ::testing::Test {
protected:
    Face face;
};

using Faces = ::testing::Types<FakeFace, ModelFace>;
TYPED_TEST_SUITE(RemoteRadioBehaviour, Faces);

} // namespace

TYPED_TEST(RemoteRadioBehaviour, TunesInTheBandAndRefusesOutsideIt)
{
    radio::RemoteRadio& r = this->face.Remote();
    QSignalSpy moved(&r, &radio::RemoteRadio::frequencyChanged);
    EXPECT_EQ(r.Tune(145500000), radio::RemoteResult::Ok);
    EXPECT_EQ(r.FrequencyHz(), 145500000);
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toLongLong(), 145500000);

    for (double bad : {46e6, 221e6, -1.0})
        EXPECT_EQ(r.Tune(bad), radio::RemoteResult::BadArgument) << bad;
    EXPECT_EQ(r.FrequencyHz(), 145500000);
}

TYPED_TEST(RemoteRadioBehaviour, OffersItsStepsAsData)
{
    radio::RemoteRadio& r = this->face.Remote();
    const radio::RadioCapabilities caps = r.Capabilities();
    EXPECT_EQ(caps.stepsHz, (std::vector<int>{5000, 10000, 25000}));
    EXPECT_EQ(caps.mode, "FM");
    EXPECT_EQ(caps.band.lower, 47e6);
    EXPECT_EQ(caps.band.upper, 220e6);

    QSignalSpy steps(&r, &radio::RemoteRadio::stepChanged);
    EXPECT_EQ(r.SetStep(25000), radio::RemoteResult::Ok);
    EXPECT_EQ(r.StepHz(), 25000);
    EXPECT_EQ(steps.count(), 1);
    EXPECT_EQ(r.SetStep(25000), radio::RemoteResult::Ok);   // already so
    EXPECT_EQ(steps.count(), 1);
    EXPECT_EQ(r.SetStep(12500), radio::RemoteResult::BadArgument);
    EXPECT_EQ(r.StepHz(), 25000);
}

TYPED_TEST(RemoteRadioBehaviour, KeysCountsAndDrops)
{
    radio::RemoteRadio& r = this->face.Remote();
    QSignalSpy keyed(&r, &radio::RemoteRadio::transmitChanged);
    const std::uint64_t before = r.TransmitCount();
    EXPECT_EQ(r.SetTransmit(true, "c1"), radio::RemoteResult::Ok);
    EXPECT_TRUE(r.Transmitting());
    EXPECT_EQ(r.TransmitCount(), before + 1);
    r.DropTransmit("c1");
    EXPECT_FALSE(r.Transmitting());
    EXPECT_EQ(keyed.count(), 2);
    EXPECT_EQ(r.SetTransmit(false, "c1"), radio::RemoteResult::Ok);   // already off
}

TYPED_TEST(RemoteRadioBehaviour, RefusesWhileTheControlsAreHeld)
{
    radio::RemoteRadio& r = this->face.Remote();
    ASSERT_EQ(r.Tune(145500000), radio::RemoteResult::Ok);
    QSignalSpy controls(&r, &radio::RemoteRadio::controlsChanged);
    this->face.Hold();
    EXPECT_GE(controls.count(), 1);
    EXPECT_EQ(r.Tune(145600000), radio::RemoteResult::Refused);
    EXPECT_EQ(r.SetStep(10000), radio::RemoteResult::Refused);
    EXPECT_EQ(r.SetTransmit(true, "c1"), radio::RemoteResult::Refused);
    EXPECT_EQ(r.FrequencyHz(), 145500000);
    EXPECT_FALSE(r.Transmitting());
}

TYPED_TEST(RemoteRadioBehaviour, RecallsAStoredChannelAsItsButtonDoes)
{
    radio::RemoteRadio& r = this->face.Remote();
    const std::vector<radio::RemoteChannel> channels = r.Channels();
    ASSERT_EQ(channels.size(), 10u);
    EXPECT_EQ(channels[2], (radio::RemoteChannel{3, 145500000, 144900000, QStringLiteral("three")}));
    EXPECT_EQ(channels[0].rxHz, 0);

    ASSERT_EQ(r.Tune(121500000), radio::RemoteResult::Ok);
    QSignalSpy shown(&r, &radio::RemoteRadio::channelChanged);
    EXPECT_EQ(r.RecallChannel(3), radio::RemoteResult::Ok);
    EXPECT_EQ(r.FrequencyHz(), 145500000);
    EXPECT_EQ(r.ChannelShown(), "3");
    EXPECT_EQ(r.Comment(), "three");
    EXPECT_GE(shown.count(), 1);

    EXPECT_EQ(r.RecallChannel(1), radio::RemoteResult::Refused);   // nothing stored: its button is off
    for (int bad : {0, 11, -1}) EXPECT_EQ(r.RecallChannel(bad), radio::RemoteResult::BadArgument) << bad;
    this->face.Hold();
    EXPECT_EQ(r.RecallChannel(3), radio::RemoteResult::Refused);
}

TYPED_TEST(RemoteRadioBehaviour, ListsTheLibraryAndTunesToAnEntry)
{
    radio::RemoteRadio& r = this->face.Remote();
    const std::vector<radio::RemoteChannel> library = r.Library();
    ASSERT_EQ(library.size(), 2u);
    EXPECT_EQ(library[1], (radio::RemoteChannel{12, 156800000, 156800000, QStringLiteral("marine 16")}));
    EXPECT_EQ(r.Tune(static_cast<double>(library[1].rxHz)), radio::RemoteResult::Ok);
    EXPECT_EQ(r.FrequencyHz(), 156800000);
}

TEST(TransceiverRemote, NoLibraryWiredIsAnEmptyOne)
{
    Model m;
    ModelPanel panel{m.radio};
    radio::TransceiverRemote remote{m.radio, panel};
    EXPECT_TRUE(remote.Library().empty());
}

TYPED_TEST(RemoteRadioBehaviour, TheScanButtonStartsAndStopsAndTheStateIsSaid)
{
    radio::RemoteRadio& r = this->face.Remote();
    QSignalSpy scans(&r, &radio::RemoteRadio::scanChanged);
    EXPECT_EQ(r.Scan(), radio::RemoteScan::None);
    EXPECT_EQ(r.PressScan(), radio::RemoteResult::Ok);
    EXPECT_EQ(r.Scan(), radio::RemoteScan::Range);
    EXPECT_EQ(r.Tune(145600000), radio::RemoteResult::Refused);   // the scan holds the tuning
    EXPECT_EQ(r.PressScan(), radio::RemoteResult::Ok);
    EXPECT_EQ(r.Scan(), radio::RemoteScan::None);
    EXPECT_EQ(scans.count(), 2);
}

TEST(TransceiverRemote, ChannelOutsideTheBandIsRefusedWithoutTheWindowsBox)
{
    ModelFace f;
    f.m.radio.State().ChanRx[4] = 300000;
    EXPECT_EQ(f.remote.RecallChannel(5), radio::RemoteResult::BadArgument);
    EXPECT_EQ(f.m.radio.State().CurrentChannel, 0);
}

TEST(TransceiverRemote, TunesAsTheHandDoesAndSaysWhyItWouldNotKey)
{
    ModelFace f;
    auto& s = f.m.radio.State();
    s.CurrentChannel = 3;
    f.m.radio.SetComment("three");
    EXPECT_EQ(f.remote.Tune(145512345), radio::RemoteResult::Ok);
    EXPECT_EQ(f.m.radio.Shown(), "145510");   // the nearest position of the step
    EXPECT_EQ(s.CurrentChannel, 0);           // the hand leaves the channel
    EXPECT_EQ(f.m.radio.Comment(), "");

    // A channel whose transmit frequency is outside the band: refused, and said.
    s.CurrentChannel = 4;
    s.ChanTx[3] = 300000;
    EXPECT_EQ(f.remote.SetTransmit(true, "c1"), radio::RemoteResult::Refused);
    EXPECT_TRUE(f.panel.status.contains("c1"));
    EXPECT_TRUE(f.panel.status.contains("300000"));
    EXPECT_FALSE(f.m.radio.Transmitting());
}

namespace {

// The limit's timer, fired by hand.
struct FakeOneShot : radio::OneShotTimer {
    std::optional<std::chrono::milliseconds> running;
    std::function<void()> fired;
    void Start(std::chrono::milliseconds after, std::function<void()> then) override
    {
        running = after;
        fired = std::move(then);
    }
    void Stop() override { running.reset(); }
    void Fire()
    {
        running.reset();
        fired();
    }
};

} // namespace

// A transmission a client keyed ends after the limit, whatever the client
// does (a frozen client, a link that never closes), and is said; the client
// may key again. The hand's own transmission has no limit.
TEST(TransceiverRemote, ARemoteTransmissionEndsAfterTheLimit)
{
    using namespace std::chrono_literals;
    Model m;
    ModelPanel panel{m.radio};
    auto owned = std::make_unique<FakeOneShot>();
    FakeOneShot& timer = *owned;
    radio::TransceiverRemote remote{m.radio, panel, std::move(owned)};
    EXPECT_EQ(remote.TransmitLimit(), 180);

    ASSERT_EQ(remote.SetTransmit(true, "c1"), radio::RemoteResult::Ok);
    ASSERT_TRUE(timer.running);
    EXPECT_EQ(*timer.running, 180s);
    timer.Fire();
    EXPECT_FALSE(m.radio.Transmitting());
    EXPECT_TRUE(panel.status.contains("c1")) << panel.status.toStdString();
    EXPECT_TRUE(panel.status.contains("180"));

    // Keyed again, and let go in time: the limit starts over and then stops.
    ASSERT_EQ(remote.SetTransmit(true, "c1"), radio::RemoteResult::Ok);
    EXPECT_TRUE(m.radio.Transmitting());
    ASSERT_TRUE(timer.running);
    EXPECT_EQ(remote.SetTransmit(false, "c1"), radio::RemoteResult::Ok);
    EXPECT_FALSE(timer.running);

    // 0: no limit.
    remote.SetTransmitLimit(0);
    ASSERT_EQ(remote.SetTransmit(true, "c1"), radio::RemoteResult::Ok);
    EXPECT_FALSE(timer.running);
    remote.SetTransmit(false, "c1");

    remote.SetTransmitLimit(30);
    panel.SwitchTransmit(true);   // by hand
    EXPECT_FALSE(timer.running);
    // A client asking for what the hand already did keys nothing new.
    EXPECT_EQ(remote.SetTransmit(true, "c1"), radio::RemoteResult::Ok);
    EXPECT_FALSE(timer.running);
    panel.SwitchTransmit(false);

    ASSERT_EQ(remote.SetTransmit(true, "c2"), radio::RemoteResult::Ok);
    EXPECT_EQ(*timer.running, 30s);
    // Unkeyed by hand: the limit has nothing left to end.
    panel.SwitchTransmit(false);
    EXPECT_FALSE(timer.running);

    // A limit longer than the timer can count is held at its longest, never
    // wrapped round into no limit or a short one.
    remote.SetTransmitLimit(std::numeric_limits<int>::max());
    ASSERT_EQ(remote.SetTransmit(true, "c3"), radio::RemoteResult::Ok);
    ASSERT_TRUE(timer.running);
    EXPECT_GT(*timer.running, 24h * 24);
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(*timer.running).count(),
              std::numeric_limits<int>::max());
}
