/*
 * Settings page for the web panel. Fill reads the stored values and shows them. Chosen compares
 * the widgets against those stored values. Validate reports input problems, and Confirm asks about
 * reachable addresses and test-opens the address, leaving newHash_ and confirmed_ for Apply. Apply
 * reconfigures the running host and queues store writes, and Undo puts the host back to its stored
 * options only if Apply reconfigured it.
 */
#include "web_page.h"

#include "web/window/web_link.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "rigctl/rigctl_server.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "store/store_switch.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <utility>

namespace web {

using mainwin::PlaceFU;
using settings::PageProblem;

WebPage::WebPage(mainwin::Form1& main) : QGroupBox(QStringLiteral("Веб-панель")), main_(main)
{
    setObjectName(QStringLiteral("FrameWeb"));
    resize(mainwin::Px(5800), mainwin::Px(3300));
    Enabled = new QCheckBox(QStringLiteral("Управление из браузера (телефон, планшет)"), this);
    Enabled->setObjectName(QStringLiteral("WebEnabled"));
    PlaceFU(Enabled, 120, 300, 5500, 330);

    auto* label = new QLabel(QStringLiteral("Адрес:"), this);
    PlaceFU(label, 120, 765, 900, 300);
    Address = new QLineEdit(this);
    Address->setObjectName(QStringLiteral("WebAddress"));
    Address->setPlaceholderText(kDefaultAddress);
    Address->setMaxLength(80);
    PlaceFU(Address, 1080, 735, 2700, 330);

    auto* passwordLabel = new QLabel(QStringLiteral("Пароль:"), this);
    PlaceFU(passwordLabel, 120, 1185, 900, 300);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("WebPassword"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setMaxLength(200);
    PlaceFU(Password, 1080, 1155, 2700, 330);
    ClearPassword = new QCheckBox(QStringLiteral("Убрать пароль"), this);
    ClearPassword->setObjectName(QStringLiteral("WebClearPassword"));
    PlaceFU(ClearPassword, 3900, 1155, 1800, 330);

    AllowTransmit = new QCheckBox(QStringLiteral("Разрешить передачу со страницы (кнопка держится нажатой)"), this);
    AllowTransmit->setObjectName(QStringLiteral("WebAllowTransmit"));
    PlaceFU(AllowTransmit, 120, 1605, 5500, 330);

    auto* hint = new QLabel(QStringLiteral("127.0.0.1 — только этот компьютер. Другой адрес открывается только "
                                           "с паролем; пароль хранится лишь в виде хэша."),
                            this);
    hint->setWordWrap(true);
    PlaceFU(hint, 120, 2025, 5560, 540);

    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("WebStatus"));
    // Host status is shown as plain text, never interpreted as markup.
    Status->setTextFormat(Qt::PlainText);
    Status->setWordWrap(true);
    PlaceFU(Status, 120, 2610, 5560, 600);
}

void WebPage::Fill()
{
    if (WebHost* host = FindWebHost(main_))
        connect(host, &WebHost::StatusChanged, this, &WebPage::ShowStatus, Qt::UniqueConnection);
    radio::SettingsStore& store = main_.Store();
    storedEnabled_ = radio::ReadSwitch(store, radio::kWeb, radio::kWebEnabled);
    storedAddress_ = store.ReadSetting(radio::kWeb, radio::kWebAddress);
    storedHash_ = store.ReadSetting(radio::kWeb, radio::kWebPassword).trimmed();
    storedAllow_ = radio::ReadSwitch(store, radio::kWeb, radio::kWebAllowTransmit);
    Enabled->setChecked(storedEnabled_);
    Address->setText(storedAddress_);
    // The stored password is never shown; the placeholder only says whether one exists.
    Password->clear();
    Password->setPlaceholderText(storedHash_.isEmpty() ? QStringLiteral("не задан")
                                                       : QStringLiteral("задан; введите новый, чтобы сменить"));
    ClearPassword->setChecked(false);
    // Clearing is offered only when there is a stored hash to clear.
    ClearPassword->setEnabled(!storedHash_.isEmpty());
    AllowTransmit->setChecked(storedAllow_);
    ShowStatus();
}

void WebPage::ShowStatus()
{
    const WebHost* host = FindWebHost(main_);
    Status->setText(QStringLiteral("Состояние: ") + (host ? host->StatusText() : QStringLiteral("недоступно")));
}

WebPage::Choice WebPage::Chosen() const
{
    Choice c;
    c.enabled = Enabled->isChecked();
    const QString typed = Address->text().trimmed();
    c.address = typed.isEmpty() ? kDefaultAddress : typed;
    // The stored address is normalised the same way, so an empty stored value and the default
    // count as equal.
    const QString stored = storedAddress_.trimmed().isEmpty() ? kDefaultAddress : storedAddress_.trimmed();
    c.allowTransmit = AllowTransmit->isChecked();
    // A typed password counts even with ClearPassword checked. With a stored hash, ClearPassword
    // checked and nothing typed, passwordChanged is true and passwordSet is false.
    c.passwordChanged = !Password->text().isEmpty() || (ClearPassword->isChecked() && !storedHash_.isEmpty());
    c.passwordSet = !Password->text().isEmpty() || (!storedHash_.isEmpty() && !ClearPassword->isChecked());
    c.changed = c.enabled != storedEnabled_ || c.address != stored || c.allowTransmit != storedAllow_ ||
                c.passwordChanged;
    return c;
}

std::optional<PageProblem> WebPage::Validate()
{
    const Choice c = Chosen();
    // An unchanged page is not checked at all.
    if (!c.changed) return std::nullopt;
    if (!Password->text().isEmpty() && Password->text().size() < kMinPassword)
        return PageProblem{QStringLiteral("Пароль веб-панели должен быть не короче %1 символов.").arg(kMinPassword),
                           Password};
    QString problem;
    const auto parsed = remote::ParseListenAddress(c.address, &problem);
    if (!parsed) return PageProblem{problem, Address};
    if (c.enabled) {
        // Whether the address is acceptable depends on a password being set after the save, so the
        // problem is reported against the Password field.
        if (const QString p = AddressProblem(parsed->host, c.passwordSet); !p.isEmpty()) return PageProblem{p, Password};
    }
    return std::nullopt;
}

bool WebPage::Confirm()
{
    // Results from an earlier attempt are cleared first so they cannot reach Apply.
    confirmed_.clear();
    newHash_.clear();
    const Choice c = Chosen();
    if (!c.changed) return true;
    // The hash is made once here and reused by Apply.
    if (!Password->text().isEmpty()) newHash_ = HashPassword(Password->text());
    if (!c.enabled) return true;
    const auto parsed = remote::ParseListenAddress(c.address);
    // An unreadable address was already reported by Validate, so nothing more is done here.
    if (!parsed) return true;
    const QString storedAddress = storedAddress_.trimmed().isEmpty() ? kDefaultAddress : storedAddress_.trimmed();
    // The question is skipped only when the server is already enabled at the same address.
    const bool opensNow = !(storedEnabled_ && c.address == storedAddress);
    if (opensNow && !parsed->host.isLoopback()) {
        if (!main_.Kit().Question(window(), OpenWebAddressQuestion(parsed->Text()))) {
            Address->setFocus();
            return false;
        }
        // Records the address the user agreed to, for Apply to store.
        confirmed_ = c.address;
    }
    if (WebHost* host = FindWebHost(main_)) {
        WebOptions o = host->StoredOptions();   // the certificate and key are kept as stored
        o.address = c.address;
        // A newly typed password wins; otherwise the stored hash is kept unless the password is
        // being cleared.
        o.passwordHash = c.passwordSet ? (newHash_.isEmpty() ? storedHash_ : newHash_) : QString();
        // The address is test-opened here, before any page has applied anything.
        if (const QString problem = host->Server().CheckListen(o); !problem.isEmpty()) {
            main_.Kit().Error(window(), QStringLiteral("Не сохранено: «%1».\n%2").arg(title(), problem));
            Address->setFocus();
            return false;
        }
    }
    return true;
}

std::optional<PageProblem> WebPage::Apply(settings::StoreWrites& writes)
{
    reconfigured_ = false;
    const Choice c = Chosen();
    if (!c.changed) return std::nullopt;
    const QString hash = c.passwordSet ? (newHash_.isEmpty() ? storedHash_ : newHash_) : QString();
    if (WebHost* host = FindWebHost(main_)) {
        WebOptions o = host->StoredOptions();
        o.address = c.address;
        o.passwordHash = hash;
        o.allowTransmit = c.allowTransmit;
        if (const QString problem = host->Configure(c.enabled, o); !problem.isEmpty()) {
            // Puts the host back to its stored state before reporting the failure.
            host->Configure(storedEnabled_, host->StoredOptions());
            return PageProblem{problem, Address};
        }
        reconfigured_ = true;
    }
    auto on = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    if (c.enabled != storedEnabled_) writes.append({radio::kWeb, radio::kWebEnabled, on(c.enabled)});
    // Stores the raw trimmed field, so an emptied field is saved as empty rather than as the
    // default.
    if (Address->text().trimmed() != storedAddress_.trimmed())
        writes.append({radio::kWeb, radio::kWebAddress, Address->text().trimmed()});
    // An empty hash is written when the password is cleared.
    if (hash != storedHash_) writes.append({radio::kWeb, radio::kWebPassword, hash});
    if (c.allowTransmit != storedAllow_) writes.append({radio::kWeb, radio::kWebAllowTransmit, on(c.allowTransmit)});
    if (!confirmed_.isEmpty()) writes.append({radio::kWeb, radio::kWebConfirmed, confirmed_});
    // Clears the typed password after use.
    Password->clear();
    return std::nullopt;
}

void WebPage::Undo()
{
    // exchange resets the flag, so a second Undo does nothing.
    if (!std::exchange(reconfigured_, false)) return;
    if (WebHost* host = FindWebHost(main_)) host->Configure(storedEnabled_, host->StoredOptions());
}

} // namespace web
