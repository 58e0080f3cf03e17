// Transmit mode: the TX switch Check4, its port writes and the lock-out of
// every control that would retune the set.

#include "form1.h"

#include "toolkit.h"

#include "rig/inpout.h"
#include "rig/steps.h"
#include "store/store_names.h"
#include "rig/tuning.h"

#include <array>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

namespace mainwin {

bool Form1::Transmitting() const
{
    return radio_.Transmitting();
}

std::optional<std::int32_t> Form1::ChannelPosition(std::int32_t frequency) const
{
    return radio_.ChannelPosition(frequency);
}

void Form1::SetTuningControlsEnabled(bool enabled)
{
    radio_.OfferStep(enabled);
    for (QWidget* w : std::initializer_list<QWidget*>{Check3, Check1, Command14, Command2, Command15, Command16})
        w->setEnabled(enabled);
}

std::optional<QString> Form1::TransmitRefusal() const
{
    // A channel whose transmit frequency has no place on the slider (outside
    // the band, or empty) is refused before anything reaches the port.
    return radio_.TransmitRefusal();
}

void Form1::SwitchTransmit(bool on)
{
    Check4->setChecked(on);   // the switch's own handler runs when the value changes
}

void Form1::ChooseStep(int factor)
{
    // The options in the order of the step table.
    const std::array<QRadioButton*, radio::kStepChoices.size()> options{Option2, Option1, Option3};
    for (std::size_t i = 0; i < options.size(); ++i)
        if (radio::kStepChoices[i].factor == factor) options[i]->setChecked(true);   // its handler runs on a change
}

bool Form1::PressChannelButton(int k)
{
    if (k < 1 || k > 10) return false;
    QPushButton* button = ChannelButton(k);
    if (!button->isEnabled() || !radio_.Reachable()) return false;
    button->click();   // the button's own handler: the same recall as the hand's
    return true;
}

bool Form1::PressScanButton()
{
    if (!Command2->isEnabled() || !radio_.Reachable()) return false;
    // In from-to mode the button starts a scan between the window's two
    // fields, which only the hand fills in; it may still stop one.
    if (Check1->isChecked() && !radio_.AnyScanRunning()) return false;
    Command2->click();
    return true;
}

void Form1::ShowStatus(const QString& text)
{
    ShowStatusLine(text);
}

void Form1::Check4_Click()
{
    if (!Transmitting()) {
        // Enter transmit.
        if (const auto refused = TransmitRefusal()) {
            const QSignalBlocker block(Check4);
            Check4->setChecked(false);
            toolkit_.Error(this, *refused);
            return;
        }
        std::int32_t position = radio_.Position();
        if (state_.CurrentChannel != 0)
            position = *ChannelPosition(state_.ChanTx[static_cast<std::size_t>(state_.CurrentChannel - 1)]);
        io_.Out32(radio::kDataPort, 8);
        io_.LoadFinished();
        RefreshPortLine();
        radio_.OfferTuning(false);
        radio_.SetTransmitting(true);   // Label5 "TX", the switch offers "RX"
        SetTuningControlsEnabled(false);
        for (int k = 1; k <= 10; ++k) ChannelButton(k)->setEnabled(false);
        sent2(position);
        return;
    }

    // Leave transmit.
    radio_.SetTransmitting(false);
    SetTuningControlsEnabled(true);
    radio_.OfferTuning(true);
    for (int k = 1; k <= 10; ++k)
        ChannelButton(k)->setEnabled(state_.ChanRx[static_cast<std::size_t>(k - 1)] != 0);
    QString refused;
    if (state_.CurrentChannel != 0) {
        const auto k = static_cast<std::size_t>(state_.CurrentChannel - 1);
        if (const auto p = ChannelPosition(state_.ChanRx[k])) sent2(*p);
        else refused = QStringLiteral("Частота приёма канала %1 не входит в заданный диапазон! "
                                      "Приёмник остался на частоте %2 kHz.")
                           .arg(state_.CurrentChannel)
                           .arg(radio_.Shown());
    }
    io_.Out32(radio::kDataPort, 0);
    io_.LoadFinished();
    RefreshPortLine();
    if (restartPending_) {
        // Settings were saved while transmitting: restart at the lower edge now.
        restartPending_ = false;
        radio_.SetPosition(0);
        sent1(0);
        SetSliderMaximum();
    }
    if (!refused.isEmpty()) toolkit_.Error(this, refused);
}

} // namespace mainwin
