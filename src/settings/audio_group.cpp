/*
 * A group box with one combo box choosing the audio input. Fill remembers the stored value and
 * lists "auto", "virtual" and the inputs the system reports, then selects the stored one; Apply
 * queues a write only when the selection differs from what was stored.
 */
#include "audio_group.h"

#include "mainwin/toolkit.h"
#include "store/settings_store.h"

#include <QAudioDevice>
#include <QComboBox>
#include <QLabel>
#include <QMediaDevices>

namespace settings {

using mainwin::PlaceFU;

AudioGroup::AudioGroup(radio::SettingsStore& store) : QGroupBox(QStringLiteral("Звук")), store_(store)
{
    setObjectName(QStringLiteral("FrameAudio"));
    resize(mainwin::Px(10845), mainwin::Px(750));
    auto* label = new QLabel(QStringLiteral("Аудиовход:"), this);
    label->setObjectName(QStringLiteral("AudioInputLabel"));
    PlaceFU(label, 120, 330, 1800, 300);
    Input = new QComboBox(this);
    Input->setObjectName(QStringLiteral("AudioInput"));
    PlaceFU(Input, 1980, 285, 6000, 360);
}

void AudioGroup::Fill()
{
    stored_ = store_.ReadSetting(kAudio, kAudioInput);
    // An empty or blank stored value is shown as "auto".
    const QString wanted = stored_.trimmed().isEmpty() ? QStringLiteral("auto") : stored_;
    Input->clear();
    Input->addItem(QStringLiteral("auto"));
    Input->addItem(QStringLiteral("virtual"));
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) Input->addItem(device.description());
    // findText returns -1 when no item matches exactly.
    int index = Input->findText(wanted, Qt::MatchExactly);
    if (index < 0) {
        // An input that is not there now (unplugged) stays chosen.
        Input->addItem(wanted);
        index = Input->count() - 1;
    }
    Input->setCurrentIndex(index);
}

std::optional<PageProblem> AudioGroup::Apply(StoreWrites& writes)
{
    const QString chosen = Input->currentText();
    // The same blank-to-"auto" rule as in Fill, so leaving a blank setting on "auto" writes
    // nothing.
    const QString before = stored_.trimmed().isEmpty() ? QStringLiteral("auto") : stored_;
    if (chosen != before) writes.append({kAudio, kAudioInput, chosen});
    // This page never reports a problem; Validate likewise accepts everything.
    return std::nullopt;
}

} // namespace settings
