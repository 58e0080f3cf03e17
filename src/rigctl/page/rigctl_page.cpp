/*
 * Builds the remote-control group box and runs the settings dialog's steps for it. Fill reads the
 * stored switch and address, and Validate and Confirm check the chosen address before anything is
 * applied. Apply reconfigures the running server and queues the store writes, and Undo puts the
 * stored configuration back on the server after an Apply that changed it. Every step works from
 * Chosen, which compares the fields with what Fill read, taking an empty address as the default.
 */
#include "rigctl_page.h"

#include "rigctl/window/window_link.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "store/store_switch.h"

#include <utility>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace remote {

using mainwin::PlaceFU;
using settings::PageProblem;

RigctlPage::RigctlPage(mainwin::Form1& main) : QGroupBox(QStringLiteral("Удалённое управление")), main_(main)
{
    setObjectName(QStringLiteral("FrameRemote"));
    resize(mainwin::Px(5800), mainwin::Px(2500));
    Enabled = new QCheckBox(QStringLiteral("Сервер rigctl (Hamlib NET rigctl)"), this);
    Enabled->setObjectName(QStringLiteral("RemoteEnabled"));
    PlaceFU(Enabled, 120, 300, 5500, 330);

    auto* label = new QLabel(QStringLiteral("Адрес:"), this);
    label->setObjectName(QStringLiteral("RemoteAddressLabel"));
    PlaceFU(label, 120, 765, 900, 300);
    Address = new QLineEdit(this);
    Address->setObjectName(QStringLiteral("RemoteAddress"));
    Address->setPlaceholderText(kDefaultAddress);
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
}

void RigctlPage::Fill()
{
    // The server is attached once the main window has loaded, after the
    // pages were made: its news is followed from the first visit on.
    if (RemoteControlHost* host = FindRemoteControl(main_))
        connect(host, &RemoteControlHost::StatusChanged, this, &RigctlPage::ShowStatus, Qt::UniqueConnection);

    // Remembered so that Chosen can compare every later state of the fields with what the store
    // held when the page was filled.
    radio::SettingsStore& store = main_.Store();
    storedEnabled_ = radio::ReadSwitch(store, radio::kRemote, radio::kRemoteEnabled);
    storedAddress_ = store.ReadSetting(radio::kRemote, radio::kRemoteAddress);
    Enabled->setChecked(storedEnabled_);
    Address->setText(storedAddress_);
    ShowStatus();
}

void RigctlPage::ShowStatus()
{
    const RemoteControlHost* host = FindRemoteControl(main_);
    Status->setText(QStringLiteral("Состояние: ") + (host ? host->StatusText() : QStringLiteral("недоступно")));
}

RigctlPage::Choice RigctlPage::Chosen() const
{
    Choice c;
    c.enabled = Enabled->isChecked();
    const QString typed = Address->text().trimmed();
    c.address = typed.isEmpty() ? kDefaultAddress : typed;
    c.storedAddress = storedAddress_.trimmed().isEmpty() ? kDefaultAddress : storedAddress_.trimmed();
    c.addressChanged = c.address != c.storedAddress;
    c.changed = c.enabled != storedEnabled_ || c.addressChanged;
    return c;
}

std::optional<PageProblem> RigctlPage::Validate()
{
    const Choice c = Chosen();
    // Nothing is checked when nothing changed, or when the server is only being switched off. A
    // stored address that no longer parses therefore never blocks turning the server off.
    if (!c.changed || !(c.enabled || c.addressChanged)) return std::nullopt;
    QString problem;
    if (!ParseListenAddress(c.address, &problem)) return PageProblem{problem, Address};
    return std::nullopt;
}

bool RigctlPage::Confirm()
{
    // Cleared first, so a Yes given in an earlier attempt is never written for a different
    // address.
    confirmed_.clear();
    const Choice c = Chosen();
    // Said once, when such an address is about to be opened.
    const bool opensNow = c.enabled && !(storedEnabled_ && !c.addressChanged);
    // Example: with the server already on and the address unchanged, there is no question and no
    // check. Switching it on, or moving it, gets both.
    if (!opensNow) return true;
    const auto parsed = ParseListenAddress(c.address);
    if (!parsed) return true;
    if (!IsLoopback(parsed->host)) {
        if (!main_.Kit().Question(window(), OpenAddressQuestion(parsed->Text()))) {
            Address->setFocus();
            return false;
        }
        // Kept for Apply, which writes it to the store as the confirmed address.
        confirmed_ = c.address;
    }
    // Taken by another program, or not this computer's: found now, while
    // no page has changed anything yet.
    if (RemoteControlHost* host = FindRemoteControl(main_)) {
        if (const QString problem = host->Server().CheckListen(c.address); !problem.isEmpty()) {
            main_.Kit().Error(window(), QStringLiteral("Не сохранено: «%1».\n%2").arg(title(), problem));
            Address->setFocus();
            return false;
        }
    }
    return true;
}

std::optional<PageProblem> RigctlPage::Apply(settings::StoreWrites& writes)
{
    reconfigured_ = false;
    const Choice c = Chosen();
    if (!c.changed) return std::nullopt;
    if (RemoteControlHost* host = FindRemoteControl(main_)) {
        const QString problem = host->Configure(c.enabled, c.address);
        if (!problem.isEmpty()) {
            // The result of this fallback is not checked; the page reports the first problem.
            host->Configure(storedEnabled_, c.storedAddress);   // as it was, as far as it goes
            return PageProblem{problem, Address};
        }
        reconfigured_ = true;
    }
    if (c.enabled != storedEnabled_)
        writes.append({radio::kRemote, radio::kRemoteEnabled, c.enabled ? QStringLiteral("1") : QStringLiteral("0")});
    // Compares the raw trimmed text, so the address is written as typed even when it normalizes to
    // the same address as before.
    if (Address->text().trimmed() != storedAddress_.trimmed())
        writes.append({radio::kRemote, radio::kRemoteAddress, Address->text()});
    if (!confirmed_.isEmpty()) writes.append({radio::kRemote, radio::kRemoteConfirmed, confirmed_});
    return std::nullopt;
}

void RigctlPage::Undo()
{
    // std::exchange clears the flag, so a second Undo does nothing. An Apply that failed has
    // already restored the server itself and leaves the flag false.
    if (!std::exchange(reconfigured_, false)) return;
    if (RemoteControlHost* host = FindRemoteControl(main_)) host->Configure(storedEnabled_, Chosen().storedAddress);
}

} // namespace remote
