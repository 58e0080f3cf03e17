#include "remote_group.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "rigctl/window/window_link.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace settings {

using mainwin::PlaceFU;

RemoteGroup::RemoteGroup(mainwin::Form1& main, QWidget* parent)
    : QGroupBox(QStringLiteral("Удалённое управление"), parent), main_(main)
{
    setObjectName(QStringLiteral("FrameRemote"));
    Enabled = new QCheckBox(QStringLiteral("Сервер rigctl (Hamlib NET rigctl)"), this);
    Enabled->setObjectName(QStringLiteral("RemoteEnabled"));
    PlaceFU(Enabled, 120, 300, 5500, 330);

    auto* label = new QLabel(QStringLiteral("Адрес:"), this);
    label->setObjectName(QStringLiteral("RemoteAddressLabel"));
    PlaceFU(label, 120, 765, 900, 300);
    Address = new QLineEdit(this);
    Address->setObjectName(QStringLiteral("RemoteAddress"));
    Address->setPlaceholderText(remote::kDefaultAddress);
    Address->setMaxLength(80);
    PlaceFU(Address, 1080, 735, 2700, 330);

    auto* hint = new QLabel(QStringLiteral("127.0.0.1 — только этот компьютер. Другой адрес открывает "
                                           "передатчик всем в сети: у протокола нет паролей."),
                            this);
    hint->setObjectName(QStringLiteral("RemoteHint"));
    hint->setWordWrap(true);
    PlaceFU(hint, 120, 1140, 5560, 540);

    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("RemoteStatus"));
    Status->setTextFormat(Qt::PlainText);
    Status->setWordWrap(true);
    PlaceFU(Status, 120, 1740, 5560, 600);

    if (remote::RemoteControlHost* host = remote::FindRemoteControl(main_))
        connect(host, &remote::RemoteControlHost::StatusChanged, this, &RemoteGroup::ShowStatus);
}

void RemoteGroup::Fill()
{
    radio::SettingsStore& store = main_.Store();
    storedEnabled_ = store.ReadSetting(radio::kRemote, radio::kRemoteEnabled).trimmed() == QStringLiteral("1");
    storedAddress_ = store.ReadSetting(radio::kRemote, radio::kRemoteAddress);
    Enabled->setChecked(storedEnabled_);
    Address->setText(storedAddress_);
    ShowStatus();
}

void RemoteGroup::ShowStatus()
{
    const remote::RemoteControlHost* host = remote::FindRemoteControl(main_);
    Status->setText(QStringLiteral("Состояние: ") + (host ? host->StatusText() : QStringLiteral("недоступно")));
}

bool RemoteGroup::Apply(QWidget* dialog)
{
    const bool enabled = Enabled->isChecked();
    const QString typed = Address->text().trimmed();
    const QString address = typed.isEmpty() ? remote::kDefaultAddress : typed;
    const QString storedAddress =
        storedAddress_.trimmed().isEmpty() ? remote::kDefaultAddress : storedAddress_.trimmed();
    const bool addressChanged = address != storedAddress;
    if (enabled == storedEnabled_ && !addressChanged) return true;

    if (enabled || addressChanged) {
        QString problem;
        const auto parsed = remote::ParseListenAddress(address, &problem);
        if (!parsed) {
            main_.Kit().Error(dialog, problem);
            Address->setFocus();
            return false;
        }
        // Anyone who reaches the address can key the transmitter: say so
        // once, when such an address is about to be opened.
        const bool opensNow = enabled && !(storedEnabled_ && !addressChanged);
        if (opensNow && !remote::IsLoopback(parsed->host)) {
            const bool go = main_.Kit().Question(
                dialog, QStringLiteral("Адрес %1 доступен не только с этого компьютера. Любой, кто может "
                                       "подключиться к нему по сети, сможет перестраивать приёмник и включать "
                                       "передатчик: у протокола нет паролей. Открыть удалённое управление на "
                                       "этом адресе?")
                            .arg(parsed->Text()));
            if (!go) {
                Address->setFocus();
                return false;
            }
        }
    }

    if (remote::RemoteControlHost* host = remote::FindRemoteControl(main_)) {
        const QString problem = host->Configure(enabled, address);
        if (!problem.isEmpty()) {
            host->Configure(storedEnabled_, storedAddress);   // as it was, as far as it goes
            main_.Kit().Error(dialog, problem);
            Address->setFocus();
            return false;
        }
    }
    radio::SettingsStore& store = main_.Store();
    if (enabled != storedEnabled_)
        store.WriteSetting(radio::kRemote, radio::kRemoteEnabled, enabled ? QStringLiteral("1") : QStringLiteral("0"));
    if (typed != storedAddress_.trimmed()) store.WriteSetting(radio::kRemote, radio::kRemoteAddress, Address->text());
    storedEnabled_ = enabled;
    storedAddress_ = Address->text();
    return true;
}

} // namespace settings
