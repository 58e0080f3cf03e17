/*
 * Creates and drives the window's web panel host. The host owns a WebServer serving the given
 * radio and forwards the server's state changes as its own StatusChanged and its notices to the
 * window's status line. Settings come from the store's web section through StoredOptions.
 * ConfigureFromStore adds a one-time confirmation for a password-protected address that is not
 * loopback, and Configure starts or stops the server. StatusText builds one line from enabled_,
 * refused_ and the server's own state.
 */
#include "web_link.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "rigctl/rigctl_server.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "store/store_switch.h"

namespace web {

// The window is the QObject parent, so it owns the host and FindWebHost can find it among its
// children. server_ is a member and ends with the host.
WebHost::WebHost(radio::RemoteRadio& radio, mainwin::Form1& form) : QObject(&form), form_(form), server_(radio)
{
    setObjectName(QStringLiteral("WebHost"));
    connect(&server_, &WebServer::StateChanged, this, &WebHost::StatusChanged);
    // The lambda captures this. The connection goes away with the host, which is its context
    // object.
    connect(&server_, &WebServer::Notice, this, [this](const QString& text) { form_.ShowStatusLine(text); });
}

// Every value is trimmed, so stray whitespace in a hand-edited store does not count. A blank
// address falls back to kDefaultAddress. Blank password, certificate and key stay empty, meaning
// no password and no HTTPS.
WebOptions WebHost::StoredOptions() const
{
    const radio::SettingsStore& store = form_.Store();
    WebOptions o;
    const QString address = store.ReadSetting(radio::kWeb, radio::kWebAddress).trimmed();
    o.address = address.isEmpty() ? kDefaultAddress : address;
    o.passwordHash = store.ReadSetting(radio::kWeb, radio::kWebPassword).trimmed();
    o.allowTransmit = radio::ReadSwitch(store, radio::kWeb, radio::kWebAllowTransmit);
    o.certificatePath = store.ReadSetting(radio::kWeb, radio::kWebCertificate).trimmed();
    o.keyPath = store.ReadSetting(radio::kWeb, radio::kWebKey).trimmed();
    return o;
}

// refused_ is cleared on every call, so a refusal recorded by ConfigureFromStore lasts only until
// the next configuration. Disabled gives an empty result; otherwise Listen's text is passed back,
// and it is empty on success.
QString WebHost::Configure(bool enabled, const WebOptions& options)
{
    enabled_ = enabled;
    refused_.clear();
    if (!enabled) {
        server_.Stop();
        return {};
    }
    return server_.Listen(options);
}

QString OpenWebAddressQuestion(const QString& address)
{
    return QStringLiteral("Адрес %1 доступен не только с этого компьютера. Любой, кто знает пароль веб-панели "
                          "и может подключиться к этому адресу, сможет перестраивать приёмник и, если передача разрешена, включать передатчик. Открыть "
                          "веб-панель на этом адресе?")
        .arg(address);
}

QString WebHost::ConfigureFromStore()
{
    radio::SettingsStore& store = form_.Store();
    const bool enabled = radio::ReadSwitch(store, radio::kWeb, radio::kWebEnabled);
    const WebOptions o = StoredOptions();
    const auto parsed = remote::ParseListenAddress(o.address);
    // A store edited by hand is no Yes: the Yes goes with the address it was given to.
    if (enabled && parsed && !parsed->host.isLoopback() && !o.passwordHash.isEmpty() &&
        store.ReadSetting(radio::kWeb, radio::kWebConfirmed).trimmed() != o.address) {
        // The question is asked only when the panel is enabled, the address parses, its host is
        // not loopback and a password is set. The stored Yes must equal the address text exactly,
        // so changing only the port asks again.
        if (!form_.Kit().Question(&form_, OpenWebAddressQuestion(parsed->Text()))) {
            // Stopping through Configure clears refused_, so refused_ must be set after it.
            // enabled_ is then set back to true so that StatusText says why the panel is not
            // running instead of "off".
            Configure(false, o);
            enabled_ = true;
            refused_ = QStringLiteral("адрес %1 не подтверждён").arg(parsed->Text());
            // StatusChanged is emitted here because the fields the status text reads changed
            // without the server knowing. The empty return keeps AttachWeb from showing an error
            // box.
            emit StatusChanged();
            return {};
        }
        // The Yes is stored with the exact address, so the next start at the same address does not
        // ask.
        store.WriteSetting(radio::kWeb, radio::kWebConfirmed, o.address);
    }
    return Configure(enabled, o);
}

QString WebHost::StatusText() const
{
    if (!enabled_) return QStringLiteral("выключена");
    if (!server_.Listening())
        return QStringLiteral("не работает: ") + (refused_.isEmpty() ? server_.Problem() : refused_);
    return QStringLiteral("%1://%2/, страниц: %3")
        .arg(server_.Secure() ? QStringLiteral("https") : QStringLiteral("http"), server_.Address())
        .arg(server_.PageCount());
}

WebHost* FindWebHost(mainwin::Form1& form)
{
    // Only direct children of the window are searched, so a WebHost nested deeper is not found.
    return form.findChild<WebHost*>(QString(), Qt::FindDirectChildrenOnly);
}

WebHost* AttachWeb(radio::RemoteRadio& radio, mainwin::Form1& form)
{
    // The raw new is owned by the window through the constructor's parent. A problem does not stop
    // the program: it is shown once in an error box, and the host is still returned with its
    // server not listening.
    auto* host = new WebHost(radio, form);
    const QString problem = host->ConfigureFromStore();
    if (!problem.isEmpty())
        form.Kit().Error(&form, QStringLiteral("Веб-панель: ") + problem +
                                    QStringLiteral("\nПрограмма работает без веб-панели."));
    return host;
}

} // namespace web
