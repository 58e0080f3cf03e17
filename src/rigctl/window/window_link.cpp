#include "window_link.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <cmath>

namespace remote {

using radio::RemoteResult;

Form1Radio::Form1Radio(mainwin::Form1& form) : form_(form)
{
    // After the window's own handler: by then the switch has done its work.
    QObject::connect(form.Check4, &QPushButton::toggled, form.Check4, [this](bool) {
        if (form_.Transmitting()) ++transmitCount_;
    });
}

std::int64_t Form1Radio::FrequencyHz() const
{
    return std::llround(form_.Radio().ShownKhz() * 1000.0);
}

bool Form1Radio::RetuneLocked() const
{
    return form_.Transmitting() || form_.Radio().ScanRunning(radio::ScanKind::Range) || form_.Radio().ScanRunning(radio::ScanKind::FromTo) || form_.Radio().ScanRunning(radio::ScanKind::Channel);
}

RemoteResult Form1Radio::Tune(double hz)
{
    if (RetuneLocked() || !form_.Radio().CanTune()) return RemoteResult::Refused;
    const auto position = radio::RemoteTunePosition(form_.State(), hz, form_.Radio().Maximum());
    if (!position) return RemoteResult::BadArgument;
    form_.Radio().SetPosition(*position);
    form_.Slider1_Scroll();
    return RemoteResult::Ok;
}

bool Form1Radio::Carrier() const
{
    return form_.Radio().Carrier();
}

bool Form1Radio::Transmitting() const
{
    return form_.Transmitting();
}

RemoteResult Form1Radio::SetTransmit(bool on, const QString& client)
{
    if (on == form_.Transmitting()) return RemoteResult::Ok;
    // Letting go of the transmitter is always allowed; keying only where the hand could.
    if (on && !form_.Radio().CanKey()) {
        form_.ShowStatusLine(
            QStringLiteral("Удалённый клиент %1: передача не включена, переключатель TX сейчас заблокирован.")
                .arg(client));
        return RemoteResult::Refused;
    }
    if (on) {
        // The switch's own refusal, said without a box: the client waits for its answer.
        if (const auto refused = form_.TransmitRefusal()) {
            form_.ShowStatusLine(QStringLiteral("Удалённый клиент %1: %2").arg(client, *refused));
            return RemoteResult::Refused;
        }
    }
    form_.Check4->setChecked(on);
    return form_.Transmitting() == on ? RemoteResult::Ok : RemoteResult::Refused;
}

void Form1Radio::DropTransmit(const QString& client)
{
    if (!form_.Transmitting()) return;
    form_.Check4->setChecked(false);
    form_.ShowStatusLine(
        QStringLiteral("Передача выключена: удалённый клиент %1, включивший её, отключился.").arg(client));
}

int Form1Radio::StepHz() const
{
    return form_.State().StepFactor * form_.State().BaseStep * 1000;
}

RemoteResult Form1Radio::SetStep(int hz)
{
    QRadioButton* option = hz == 5000 ? form_.Option2 : hz == 10000 ? form_.Option1 : hz == 25000 ? form_.Option3
                                                                                                  : nullptr;
    if (!option) return RemoteResult::BadArgument;
    if (RetuneLocked() || !form_.Radio().CanChooseStep()) return RemoteResult::Refused;
    option->setChecked(true);   // the option's handler runs when the step changes, as on a click
    return RemoteResult::Ok;
}

radio::BandEdgesHz Form1Radio::Band() const
{
    return {form_.State().LowerBound * 1000.0, form_.State().UpperBound * 1000.0};
}

RemoteControlHost::RemoteControlHost(mainwin::Form1& form)
    : QObject(&form), form_(form), radio_(form), server_(radio_)
{
    setObjectName(QStringLiteral("RemoteControlHost"));
    connect(&server_, &RigctlServer::StateChanged, this, &RemoteControlHost::ShowStatus);
    connect(&server_, &RigctlServer::ClientRefused, this, [this](const QString& peer, const QString& reason) {
        form_.ShowStatusLine(QStringLiteral("Удалённое управление: соединение %1 закрыто (%2).").arg(peer, reason));
    });
    ShowStatus();
}

QString RemoteControlHost::Configure(bool enabled, const QString& address)
{
    enabled_ = enabled;
    if (!enabled) {
        server_.Stop();
        return {};
    }
    return server_.Listen(address.trimmed().isEmpty() ? kDefaultAddress : address);
}

QString RemoteControlHost::ConfigureFromStore()
{
    radio::SettingsStore& store = form_.Store();
    return Configure(store.ReadSetting(radio::kRemote, radio::kRemoteEnabled).trimmed() == QStringLiteral("1"),
                     store.ReadSetting(radio::kRemote, radio::kRemoteAddress, kDefaultAddress));
}

QString RemoteControlHost::StatusText() const
{
    if (!enabled_) return QStringLiteral("выключено");
    if (!server_.Listening()) return QStringLiteral("не работает: ") + server_.Problem();
    return QStringLiteral("слушает %1, клиентов: %2").arg(server_.Address()).arg(server_.ClientCount());
}

void RemoteControlHost::ShowStatus()
{
    const QString status = StatusText();
    QString line;
    if (!enabled_) line = QStringLiteral("rigctl: выключено");
    else if (!server_.Listening()) line = QStringLiteral("rigctl: не работает");
    else line = QStringLiteral("rigctl: %1, клиентов %2").arg(server_.Address()).arg(server_.ClientCount());
    form_.RemoteLabel->setText(line);
    form_.RemoteLabel->setToolTip(QStringLiteral("Удалённое управление: ") + status);
    emit StatusChanged();
}

RemoteControlHost* FindRemoteControl(mainwin::Form1& form)
{
    return form.findChild<RemoteControlHost*>(QString(), Qt::FindDirectChildrenOnly);
}

RemoteControlHost* AttachRemoteControl(mainwin::Form1& form)
{
    auto* host = new RemoteControlHost(form);
    const QString problem = host->ConfigureFromStore();
    if (!problem.isEmpty())
        form.Kit().Error(&form, problem + QStringLiteral("\nПрограмма работает без удалённого управления."));
    return host;
}

} // namespace remote
