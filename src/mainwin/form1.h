#pragma once
// The main window: the panel, the tuning controls, the channel buttons, and
// the window's load and activation. It holds the radio model (Transceiver,
// with the TunerState) and binds its displays and controls to it. Subsystems
// (scans, channel recall, station log, remote faces) act on the model and
// listen to it; the window's own controls they reach through what is
// exposed here.

#include "rig/control_panel.h"
#include "rig/transceiver.h"
#include "rig/transceiver_remote.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace radio {
class Inpout;
class SettingsStore;
}

namespace mainwin {

class ActivationTracker;
class ClickLabel;
class Toolkit;

class Form1 : public QWidget, public radio::ControlPanel {
    Q_OBJECT
public:
    Form1(radio::SettingsStore& store, radio::Inpout& io, Toolkit& toolkit, ActivationTracker& activation,
          QWidget* parent = nullptr);
    ~Form1() override;

    // Load of the window, once at program start. Returns false when the
    // program is to end (the first-start question was not answered Yes).
    bool Form_Load();
    // Activation of the window.
    void Form_Activate();

    void TopT();
    void CoMMent();
    void ApplyStoredSettings();
    void LoadChannelTables();

    // Synthesizer loads. The position is clamped into the slider's range.
    void sent1(std::int64_t position);
    void sent2(std::int64_t position);
    // The load of the slider's present position (always the sent1 sequence).
    void LoadPresentPosition();

    // Slider maximum set from SliderMaximum(), never below 0.
    void SetSliderMaximum();

    radio::Transceiver& Radio() { return radio_; }
    const radio::Transceiver& Radio() const { return radio_; }
    // The radio as every remote face drives it (rigctl, the web panel).
    radio::RemoteRadio& Remote() { return remote_; }
    // The same, for wiring what the model cannot read itself (the library).
    radio::TransceiverRemote& RemoteModel() { return remote_; }

    // The controls a remote face works as the hand would.
    void SwitchTransmit(bool on) override;
    void ChooseStep(int factor) override;
    void ShowStatus(const QString& text) override;
    bool PressChannelButton(int k) override;
    bool PressScanButton() override;

    // New settings were saved: the next activation restarts tuning at the
    // lower edge (or, while transmitting, once transmit is left).
    void RequestRetune() { retuneRequested_ = true; }
    // Drops a request not yet taken up: the next activation keeps the tuning.
    void CancelRetune() { retuneRequested_ = false; }

    radio::TunerState& State() { return state_; }
    radio::SettingsStore& Store() { return store_; }
    radio::Inpout& Io() { return io_; }
    Toolkit& Kit() { return toolkit_; }
    ActivationTracker& Activation() { return activation_; }

    // The channel button of channel k (1..10) and the toggle over it.
    QPushButton* ChannelButton(int k) const { return channelButtons_[static_cast<std::size_t>(k - 1)]; }
    QPushButton* Check2(int index) const { return check2_[static_cast<std::size_t>(index)]; }

    // Controls, named as the program refers to them.
    ClickLabel* Label1 = nullptr;   // shown frequency
    QLabel* Label2 = nullptr;       // slider position
    QLabel* Label3 = nullptr;       // step
    QLabel* Label4 = nullptr;       // unit
    QLabel* Label5 = nullptr;       // RX / TX
    QLabel* Label6 = nullptr;       // black panel
    ClickLabel* Label7 = nullptr;   // "Channel"
    QLabel* Label8 = nullptr;       // "CMT:"
    QLabel* Label9 = nullptr;       // comment line
    QLabel* Label10 = nullptr;      // BUSY
    QLabel* Label11 = nullptr;      // "kHz"
    ClickLabel* Label12 = nullptr;  // "Addition"
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;      // control word bits
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;      // LO frequency
    QLabel* Label17 = nullptr;      // channel number
    QLabel* Label18 = nullptr;      // REC
    QLabel* PortLabel = nullptr;    // the port in use, in the lower frame
    QLabel* StatusLabel = nullptr;  // one line of status (e.g. why nothing is recorded)
    QLabel* RemoteLabel = nullptr;  // the remote-control server's state, in the lower frame
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QSlider* Slider1 = nullptr;
    QRadioButton* Option2 = nullptr;   // 5 kHz
    QRadioButton* Option1 = nullptr;   // 10 kHz (Option1(0))
    QRadioButton* Option3 = nullptr;   // 25 kHz
    QPushButton* Command1 = nullptr;   // Exit
    QPushButton* Command2 = nullptr;   // Scan
    QPushButton* Command3 = nullptr;   // channel 1
    QPushButton* Command4 = nullptr;   // Channel scan
    QPushButton* Command14 = nullptr;  // add channel
    QPushButton* Command15 = nullptr;  // <-
    QPushButton* Command16 = nullptr;  // ->
    QPushButton* Command17 = nullptr;  // Config
    QPushButton* Command18 = nullptr;  // raises Busy, out of sight
    QCheckBox* Check1 = nullptr;       // from-to mode
    QCheckBox* Check3 = nullptr;       // channel-scan mode
    QPushButton* Check4 = nullptr;     // TX switch (a check box drawn as a push button)
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text6 = nullptr;
    QWidget* MMControl1 = nullptr;     // where the recorder sits, never visible
    std::array<QFrame*, 4> Shapes{};
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;
    QTimer* Timer5 = nullptr;
    QTimer* Timer6 = nullptr;
    QTimer* Timer7 = nullptr;

    // Handlers.
    void Slider1_Scroll();
    void Option2_Click();
    void Option1_Click();
    void Option3_Click();
    void Command1_Click();
    void Label12_Click();
    void Timer5_Timer();   // channel indicator
    void Timer6_Timer();   // carrier monitor
    void Label1_Click();   // busy skip
    void Command18_Click();
    void Check4_Click();   // transmit switch

    // True while the set transmits (Check4 then offers "RX").
    bool Transmitting() const;
    // Why the transmit switch would refuse to enter transmit now, if it would.
    std::optional<QString> TransmitRefusal() const;
    // Slider position of a channel frequency, or none when it has no place
    // on the slider (outside the band, or 0 = empty).
    std::optional<std::int32_t> ChannelPosition(std::int32_t frequency) const;

    // Hooks for the subsystems that attach to the window after it is built.
    // Each runs at the named moment, in the order added.
    std::vector<std::function<void()>> onActivated;  // after the activation steps
    std::vector<std::function<void()>> onLoaded;     // after every synthesizer load
    // The poll saw a carrier come (true) or go (false).
    std::vector<std::function<void(bool)>> onCarrierChanged;

    // Shows which port is in use (lower frame); on the virtual receiver also
    // the frequency it decoded from the wire. Refreshed after every load and
    // whenever the port changes.
    void RefreshPortLine();
    // A device in use went away: said once the handler running now has
    // ended (it may be in the middle of a load), and the port line follows.
    void ReportDeviceLost(const QString& message);
    void ShowStatusLine(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void BindToRadio();
    void ConnectHandlers();
    void SelectStep(int factor, const QString& label);
    void ShowLoad();
    void SetTuningControlsEnabled(bool enabled);

    radio::SettingsStore& store_;
    radio::Inpout& io_;
    Toolkit& toolkit_;
    ActivationTracker& activation_;
    radio::Transceiver radio_;
    radio::TunerState& state_;   // the model's
    radio::TransceiverRemote remote_;
    std::array<QPushButton*, 10> channelButtons_{};
    std::array<QPushButton*, 10> check2_{};
    bool ending_ = false;
    bool restartPending_ = false;   // settings saved while transmitting
    bool retuneRequested_ = false;
};

inline const QString kBusyText = QStringLiteral("BUSY");
inline const QString& kNoChannel = radio::kNoChannelShown;

// The lower frame stands right under the slider and the buttons, just below
// what the window shows when it opens; collapsed, the window is as it
// opened (no empty band under the controls). Expanded it shows the frame
// whole, and still not the two controls kept out of sight (at 4560).
inline constexpr int kOpenHeightFU = 3210;
inline constexpr int kLowerFrameTopFU = 2700;
inline constexpr int kLowerFrameHeightFU = 1155;
inline constexpr int kCollapsedHeightFU = kOpenHeightFU;
inline constexpr int kExpandedHeightFU = kLowerFrameTopFU + kLowerFrameHeightFU + 90 + 510;
inline constexpr int kWindowWidthFU = 11490;

} // namespace mainwin
