/*
 * Connects a RigctlServer to the main window. The host is a QObject child of the form and starts
 * or stops the server from stored settings. Before opening a non-loopback address whose Yes is not
 * stored, it asks the user. It mirrors the server's state in the window's remote label and
 * tooltip. Server state changes redraw the label, and refused clients produce a status line.
 */
#include "window_link.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "store/store_switch.h"
#include "rig/transmit_limit.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <cmath>

namespace remote {

RemoteControlHost::RemoteControlHost(radio::RemoteRadio& radio, mainwin::Form1& form)
    : QObject(&form), form_(form), radio_(radio), server_(radio)
{
    setObjectName(QStringLiteral("RemoteControlHost"));
    connect(&server_, &RigctlServer::StateChanged, this, &RemoteControlHost::ShowStatus);
    connect(&server_, &RigctlServer::ClientRefused, this, [this](const QString& peer, const QString& reason) {
        form_.ShowStatusLine(QStringLiteral("Удалённое управление: соединение %1 закрыто (%2).").arg(peer, reason));
    });
    // Draws the "off" line at once, before any configuration runs.
    ShowStatus();
}

QString RemoteControlHost::Configure(bool enabled, const QString& address)
{
    enabled_ = enabled;
    // Drops an earlier refusal so StatusText falls back to the server's own problem.
    refused_.clear();
    if (!enabled) {
        server_.Stop();
        return {};
    }
    // A blank or whitespace-only address means kDefaultAddress.
    return server_.Listen(address.trimmed().isEmpty() ? kDefaultAddress : address);
}

QString OpenAddressQuestion(const QString& address)
{
    return QStringLiteral("Адрес %1 доступен не только с этого компьютера. Любой, кто может "
                          "подключиться к нему по сети, сможет перестраивать приёмник и включать "
                          "передатчик: у протокола нет паролей. Открыть удалённое управление на "
                          "этом адресе?")
        .arg(address);
}

int ReadTransmitLimit(const QString& stored)
{
    bool ok = false;
    const int seconds = stored.trimmed().toInt(&ok);
    // "90" gives 90 and "0" gives 0. "-5", "abc" or an empty string give the default.
    return ok && seconds >= 0 ? seconds : radio::kDefaultTransmitLimitSeconds;
}

QString RemoteControlHost::ConfigureFromStore()
{
    radio::SettingsStore& store = form_.Store();
    radio_.SetTransmitLimit(ReadTransmitLimit(store.ReadSetting(radio::kRemote, radio::kRemoteTransmitLimit)));
    const bool enabled = radio::ReadSwitch(store, radio::kRemote, radio::kRemoteEnabled);
    const QString address = store.ReadSetting(radio::kRemote, radio::kRemoteAddress, kDefaultAddress).trimmed();
    // The confirmation is compared with the trimmed address text as stored, so any edit of that
    // text asks again.
    const auto parsed = ParseListenAddress(address.isEmpty() ? kDefaultAddress : address);
    // A store edited by hand is no Yes: the Yes goes with the address it was given to.
    if (enabled && parsed && !IsLoopback(parsed->host) &&
        store.ReadSetting(radio::kRemote, radio::kRemoteConfirmed).trimmed() != address) {
        if (!form_.Kit().Question(&form_, OpenAddressQuestion(parsed->Text()))) {
            // After a No, the server is stopped but enabled_ goes back to true with refused_ set.
            // The status then reads "not working: not confirmed" rather than off. Returning empty
            // keeps AttachRigctl from showing an error box.
            Configure(false, address);
            enabled_ = true;
            refused_ = QStringLiteral("адрес %1 не подтверждён").arg(parsed->Text());
            ShowStatus();
            return {};
        }
        store.WriteSetting(radio::kRemote, radio::kRemoteConfirmed, address);
    }
    // Loopback addresses and already confirmed ones come straight here.
    return Configure(enabled, address);
}

QString RemoteControlHost::StatusText() const
{
    if (!enabled_) return QStringLiteral("выключено");
    // A stored refusal is shown in place of the server's problem.
    if (!server_.Listening())
        return QStringLiteral("не работает: ") + (refused_.isEmpty() ? server_.Problem() : refused_);
    return QStringLiteral("слушает %1, клиентов: %2").arg(server_.Address()).arg(server_.ClientCount());
}

void RemoteControlHost::ShowStatus()
{
    const QString status = StatusText();
    QString line;
    // Short form for the label; the full StatusText goes into the tooltip.
    if (!enabled_) line = QStringLiteral("rigctl: выключено");
    else if (!server_.Listening()) line = QStringLiteral("rigctl: не работает");
    else line = QStringLiteral("rigctl: %1, клиентов %2").arg(server_.Address()).arg(server_.ClientCount());
    form_.RemoteLabel->setText(line);
    form_.RemoteLabel->setToolTip(QStringLiteral("Удалённое управление: ") + status);
    emit StatusChanged();
}

RemoteControlHost* FindRemoteControl(mainwin::Form1& form)
{
    // Matches by type among direct children only, and returns null when no host was attached.
    return form.findChild<RemoteControlHost*>(QString(), Qt::FindDirectChildrenOnly);
}

RemoteControlHost* AttachRigctl(radio::RemoteRadio& radio, mainwin::Form1& form)
{
    auto* host = new RemoteControlHost(radio, form);
    const QString problem = host->ConfigureFromStore();
    // An empty problem means the server started or was switched off on purpose.
    if (!problem.isEmpty())
        form.Kit().Error(&form, problem + QStringLiteral("\nПрограмма работает без удалённого управления."));
    return host;
}

} // namespace remote

namespace remote {

RemoteControlHost* AttachRemoteControl(mainwin::Form1& form)
{
    return AttachRigctl(form.Remote(), form);
}

} // namespace remote
