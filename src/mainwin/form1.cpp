#include "form1.h"

#include "hand_tuning_controls.h"
#include "toolkit.h"
#include "window_frame.h"

#include "ports/fallback_port.h"
#include "store/first_run.h"
#include "rig/inpout.h"
#include "base/leading_number.h"
#include "ports/trace_port.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "rig/steps.h"
#include "rig/synth_load.h"
#include "rig/tuning.h"
#include "vreceiver/virtual_receiver.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace mainwin {

using namespace radio;

Form1::Form1(SettingsStore& store, Inpout& io, Toolkit& toolkit, ActivationTracker& activation, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      store_(store), io_(io), toolkit_(toolkit), activation_(activation), radio_(io), state_(radio_.State()),
      remote_(radio_, *this)
{
    setObjectName(QStringLiteral("Form1"));
    // Fixed single border, no system menu, no minimise, maximise or close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    StateFrame(this);
    BuildControls();
    BindToRadio();
    ConnectHandlers();
    // The display as a control (typed frequency, wheel, keys) and its transmit look.
    new HandTuning(*this);
    new TransmitLook(*this);
    activation.Register(this, [this] { Form_Activate(); });
}

Form1::~Form1() = default;

// ---------------------------------------------------------------- load

bool Form1::Form_Load()
{
    FirstRunPrompts prompts;
    prompts.askYesNo = [this](const QString& title, const QString& text) {
        return toolkit_.ShowMessage(this, text, title, MessageIcon::Warning, MessageButtons::YesNo);
    };
    prompts.inform = [this](const QString& title, const QString& text) {
        toolkit_.ShowMessage(this, text, title, MessageIcon::Information, MessageButtons::Ok);
    };
    if (FirstRunSetup(store_, prompts) == FirstRunResult::EndProgram) return false;

    CoMMent();
    ApplyStoredSettings();
    for (int k = 1; k <= 10; ++k)
        state_.ChanRx[static_cast<std::size_t>(k - 1)] =
            RoundToInt32(LeadingNumber(store_.ReadSetting(kChannelsRx, ChannelKey(k))));
    for (int k = 1; k <= 10; ++k)
        if (state_.ChanRx[static_cast<std::size_t>(k - 1)] == 0) ChannelButton(k)->setEnabled(false);
    for (QPushButton* toggle : check2_) toggle->hide();
    Command4->setEnabled(false);

    radio_.SetShown(QString::number(state_.LowerBound));
    Label2->setText(QStringLiteral("0"));
    Label3->setText(QStringLiteral("5"));
    Label4->setText(QStringLiteral("kHz"));
    Label5->setText(QStringLiteral("RX"));

    state_.WordBase = 1258815488;
    state_.BaseStep = 5;
    state_.StepFactor = 1;
    SetSliderMaximum();

    const double back = LeadingNumber(store_.ReadSetting(kFlags, kBack));
    if (state_.LowerBound <= back && back <= state_.UpperBound)
        radio_.SetPosition(PositionOf(state_, back));
    sent1(radio_.Position());

    // The always-running timers start once the window has loaded, so the
    // first poll of the line comes after the first load (not while the
    // first-start question is open).
    for (QTimer* timer : {Timer4, Timer5, Timer6, Timer7}) timer->start();
    return true;
}

// ---------------------------------------------------------------- activation

void Form1::Form_Activate()
{
    setWindowTitle(QStringLiteral("Telvaro  v1.0"));
    state_.CurrentChannel = 0;
    TopT();
    CoMMent();
    ApplyStoredSettings();
    state_.LogEnabled = RoundToInt16(LeadingNumber(store_.ReadSetting(kFlags, kLog)));
    LoadChannelTables();

    for (QPushButton* toggle : check2_) toggle->setChecked(false);
    for (QPushButton* toggle : check2_) toggle->setEnabled(true);
    for (int k = 1; k <= 10; ++k)
        if (state_.ChanRx[static_cast<std::size_t>(k - 1)] == 0) Check2(k - 1)->setEnabled(false);

    if (Transmitting()) {
        // Keep the transmit lock-out: the refresh above re-enabled the
        // buttons of stored channels.
        for (int k = 1; k <= 10; ++k) ChannelButton(k)->setEnabled(false);
    }

    // Taken up once, here: the request of a settings save.
    const bool retune = retuneRequested_;
    retuneRequested_ = false;
    if (retune && Transmitting()) {
        // Never retune with a receive load while transmitting: the restart
        // at the lower edge waits until transmit is left.
        restartPending_ = true;
        store_.WriteSetting(kFlags, kLock, QStringLiteral("1"));
    } else if (retune) {
        radio_.SetPosition(0);
        sent1(0);
        SetSliderMaximum();
        store_.WriteSetting(kFlags, kLock, QStringLiteral("1"));
    }
    for (auto& hook : onActivated) hook();
}

void Form1::TopT()
{
    for (int k = 1; k <= 10; ++k) {
        ChannelButton(k)->setToolTip(QString());
        Check2(k - 1)->setToolTip(QString());
    }
    for (int k = 1; k <= 10; ++k) {
        const auto rx = state_.ChanRx[static_cast<std::size_t>(k - 1)];
        if (rx != 0) Check2(k - 1)->setToolTip(QString::number(rx));
    }
    for (int k = 1; k <= 10; ++k) {
        const auto rx = state_.ChanRx[static_cast<std::size_t>(k - 1)];
        if (rx != 0) ChannelButton(k)->setToolTip(QString::number(rx));
    }
}

void Form1::CoMMent()
{
    for (int k = 1; k <= 10; ++k)
        state_.ChanComment[static_cast<std::size_t>(k - 1)] = store_.ReadSetting(kChannelsComment, ChannelKey(k));
}

void Form1::ApplyStoredSettings()
{
    auto number = [this](const QString& key) { return LeadingNumber(store_.ReadSetting(kSettings, key)); };
    state_.LowerBound = RoundToInt32(number(kBottomBoundary));
    state_.UpperBound = number(kTopBoundary);
    state_.IntermediateFreq = number(kIntermediateFreq);
    Timer2->setInterval(TimerIntervalMs(number(kScanSpeedFromTo)));
    Timer3->setInterval(TimerIntervalMs(number(kChannelScanSpeed)));
    state_.Delay1 = number(kDelay1);
    state_.Delay2 = number(kDelay2);
    Timer1->setInterval(TimerIntervalMs(number(kScanSpeed)));
    state_.WavLogEnabled = LeadingNumber(store_.ReadSetting(kFlags, kWavLog));
}

void Form1::LoadChannelTables()
{
    for (int k = 1; k <= 10; ++k)
        state_.ChanTx[static_cast<std::size_t>(k - 1)] =
            RoundToInt32(LeadingNumber(store_.ReadSetting(kChannelsTx, ChannelKey(k))));
    for (int k = 1; k <= 10; ++k) ChannelButton(k)->setEnabled(true);
    for (int k = 1; k <= 10; ++k)
        state_.ChanRx[static_cast<std::size_t>(k - 1)] =
            RoundToInt32(LeadingNumber(store_.ReadSetting(kChannelsRx, ChannelKey(k))));
    for (int k = 1; k <= 10; ++k)
        if (state_.ChanRx[static_cast<std::size_t>(k - 1)] == 0) ChannelButton(k)->setEnabled(false);
}

// ---------------------------------------------------------------- loads

void Form1::SetSliderMaximum()
{
    // An inverted band (lower edge above the upper) would give a negative
    // maximum; the slider then offers only position 0.
    radio_.UpdateMaximum();
}

void Form1::ShowLoad()
{
    const LoadDisplays& shown = radio_.Displays();
    Label2->setText(shown.position);
    Label14->setText(shown.wordBits);
    Label16->setText(shown.loFrequency);
    RefreshPortLine();
    for (auto& hook : onLoaded) hook();
}

void Form1::sent1(std::int64_t position)
{
    radio_.Load(position, LoadSequence::Sent1);
}

void Form1::sent2(std::int64_t position)
{
    radio_.Load(position, LoadSequence::Sent2);
}

void Form1::LoadPresentPosition()
{
    radio_.LoadPresentPosition();
}

// ---------------------------------------------------------------- manual tuning

void Form1::Slider1_Scroll()
{
    radio_.TuneByHand(radio_.Position());
}

void Form1::SelectStep(int factor, const QString& label)
{
    Text2->clear();
    Text6->clear();
    Label2->setText(QStringLiteral("0"));
    radio_.SetPosition(0);
    radio_.SetShown(QString::number(state_.LowerBound));
    Label3->setText(label);
    state_.StepFactor = factor;
    SetSliderMaximum();
    sent1(radio_.Position());
    radio_.SetComment(QString());
}

void Form1::Option2_Click() { SelectStep(kStepChoices[0].factor, QString::fromLatin1(kStepChoices[0].caption)); }
void Form1::Option1_Click() { SelectStep(kStepChoices[1].factor, QString::fromLatin1(kStepChoices[1].caption)); }
void Form1::Option3_Click() { SelectStep(kStepChoices[2].factor, QString::fromLatin1(kStepChoices[2].caption)); }

void Form1::Command1_Click()
{
    store_.WriteSetting(kFlags, kBack, radio_.Shown());
    ending_ = true;
    toolkit_.EndProgram();
}

void Form1::Label12_Click()
{
    if (state_.PanelExpanded) {
        Label12->setStyleSheet(QStringLiteral("color: rgb(0,255,0);"));
        state_.PanelExpanded = false;
        SetOuterSizeFU(this, kWindowWidthFU, kCollapsedHeightFU);
    } else {
        state_.PanelExpanded = true;
        Label12->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
        SetOuterSizeFU(this, kWindowWidthFU, kExpandedHeightFU);
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The window has no close box, but a window manager can still close it
    // (Alt+F4, logging out): treat that as "Exit" so the frequency is kept.
    if (ending_) {
        event->accept();
        return;
    }
    event->ignore();
    Command1_Click();
}

void Form1::changeEvent(QEvent* event)
{
    // Another window disables this one while it holds the user.
    if (event->type() == QEvent::EnabledChange) radio_.SetReachable(isEnabled());
    QWidget::changeEvent(event);
}

void Form1::RefreshPortLine()
{
    QString text = QStringLiteral("Порт: ") + io_.Port().Describe();
    if (const QString missing = StandsInFor(io_.Port()); !missing.isEmpty())
        text += QStringLiteral(" (вместо %1)").arg(missing);
    if (const VirtualReceiver* receiver = FindVirtualReceiver(io_.Port())) {
        const auto tuned = receiver->TunedFrequency();
        text += tuned ? QStringLiteral(" · приёмник на %1 kHz").arg(PlainNumber(*tuned))
                      : QStringLiteral(" · приёмник не настроен");
    }
    if (auto* trace = dynamic_cast<TracePort*>(&io_.Port()); trace && !trace->Failure().isEmpty()) {
        text += QStringLiteral(" · трассировка остановлена");
        if (trace->TakeFailureReport()) {
            // Said once, after the handler that met it (a scan tick, a load).
            const QString message = QStringLiteral("Не удалось записать файл трассировки %1 (%2). "
                                                   "Трассировка остановлена; порт работает дальше без неё.")
                                        .arg(trace->Path(), trace->Failure());
            QTimer::singleShot(0, this, [this, message] { toolkit_.Error(this, message); });
        }
    }
    PortLabel->setText(text);
    PortLabel->setToolTip(text);   // the whole line, should it not fit
}

void Form1::ReportDeviceLost(const QString& message)
{
    QTimer::singleShot(0, this, [this, message] {
        RefreshPortLine();
        toolkit_.Error(this, message);
    });
}

void Form1::ShowStatusLine(const QString& text)
{
    StatusLabel->setText(text);
    StatusLabel->setToolTip(text);   // the whole line, should it not fit
}

void Form1::BindToRadio()
{
    // The slider starts with the range the layout gave it.
    radio_.SetMaximum(Slider1->maximum());
    radio_.SetPosition(Slider1->value());
    radio_.SetShown(Label1->text());
    radio_.SetChannelShown(Label17->text());
    radio_.SetComment(Label9->text());

    connect(&radio_, &Transceiver::shownChanged, Label1, &QLabel::setText);
    // Both ways: a position set on the slider from code (no load, as ever)
    // is the model's position too.
    connect(&radio_, &Transceiver::positionChanged, Slider1, &QSlider::setValue);
    connect(Slider1, &QSlider::valueChanged, &radio_, [this](int value) { radio_.SetPosition(value); });
    connect(&radio_, &Transceiver::maximumChanged, Slider1, &QSlider::setMaximum);
    connect(&radio_, &Transceiver::tuned, this, &Form1::ShowLoad);
    connect(&radio_, &Transceiver::carrierChanged, this, [this](bool on) {
        Label10->setText(on ? kBusyText : QString());
        for (auto& hook : onCarrierChanged) hook(on);
    });
    connect(&radio_, &Transceiver::transmitChanged, this, [this](bool on) {
        // The switch offers the way back; the panel shows what the set does.
        Check4->setText(on ? QStringLiteral("RX") : QStringLiteral("TX"));
        Label5->setText(on ? QStringLiteral("TX") : QStringLiteral("RX"));
    });
    connect(&radio_, &Transceiver::channelChanged, Label17, &QLabel::setText);
    connect(&radio_, &Transceiver::commentChanged, Label9, &QLabel::setText);
    connect(&radio_, &Transceiver::lockChanged, this, [this] {
        Slider1->setEnabled(radio_.TuningOffered());
        for (QRadioButton* option : {Option1, Option2, Option3}) option->setEnabled(radio_.StepOffered());
        Check4->setEnabled(radio_.TransmitOffered());
    });
    connect(&radio_, &Transceiver::scanChanged, this, [this](ScanKind kind, bool running) {
        QTimer* timer = kind == ScanKind::Range ? Timer1 : kind == ScanKind::FromTo ? Timer2 : Timer3;
        if (running) timer->start();
        else timer->stop();
    });
}

void Form1::ConnectHandlers()
{
    connect(Slider1, &QSlider::actionTriggered, this, [this](int) {
        // Only the user's movements arrive here; positions set by the program
        // do not. Take the new position at once, then retune.
        Slider1->setValue(Slider1->sliderPosition());
        Slider1_Scroll();
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { if (on) Option2_Click(); });
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) { if (on) Option1_Click(); });
    connect(Option3, &QRadioButton::toggled, this, [this](bool on) { if (on) Option3_Click(); });
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Label12, &ClickLabel::clicked, this, &Form1::Label12_Click);
    connect(Label1, &ClickLabel::clicked, this, &Form1::Label1_Click);
    connect(Command18, &QPushButton::clicked, this, &Form1::Command18_Click);
    connect(Check4, &QPushButton::toggled, this, [this](bool) { Check4_Click(); });
    connect(Timer5, &QTimer::timeout, this, &Form1::Timer5_Timer);
    connect(Timer6, &QTimer::timeout, this, &Form1::Timer6_Timer);
}

} // namespace mainwin
