// The web panel on the main window: what the store starts, the question
// before an address other computers reach, and the settings page that keeps
// the password only as a hash.

#include "settings/dialog_harness.h"

#include "web/page/web_page.h"
#include "web/web_rules.h"
#include "web/window/web_link.h"

#include "support/wait_until.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QWebSocket>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

QString FreeLoopbackAddress()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return {};
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

const QString kHash = web::HashPassword(QStringLiteral("long enough"), "saltsalt", 1000);

// Each case gets a fresh harness, writes its web keys over the defaults, loads the main window,
// and only then attaches the web host. So every box counted and the listening state come from
// AttachWeb reading the store. An ASSERT failing inside the loop ends the whole test, not just
// that case.
TEST(WebWindow, TheStoreIsHeardAtStartAndAnOpenAddressNeedsAPasswordAndItsOwnYes)
{
    const QString loopback = FreeLoopbackAddress();
    // This documentation-range address is not on this machine, so binding fails even after a Yes.
    // For example, in "open, Yes" the question is box one and the failure is box two, which also
    // names the address.
    const QString open = QStringLiteral("192.0.2.1:8473");   // TEST-NET: asked about, then cannot open
    // In these fields, an empty "enabled" means the key is never written. "answers" are queued
    // replies to Yes/No boxes. "boxes" is the exact count expected. "lastBox" is a substring the
    // final box must contain.
    const struct {
        const char* what;
        const char* enabled;
        QString address;
        QString password;
        QString confirmed;
        std::deque<bool> answers;
        bool asked;
        bool listens;
        int boxes;
        QString lastBox;
    } cases[] = {
        {"off by default", "", loopback, {}, {}, {}, false, false, 0, {}},
        {"loopback", "true", loopback, {}, {}, {}, false, true, 0, {}},
        {"open without a password", "1", open, {}, {}, {}, false, false, 1, "пароль"},
        {"open, No", "1", open, kHash, {}, {false}, true, false, 1, open},
        {"open, Yes", "1", open, kHash, {}, {true}, true, false, 2, open},
        {"open, confirmed", "1", open, kHash, open, {}, false, false, 1, open},
        {"password not a hash", "1", loopback, QStringLiteral("long enough"), {}, {}, false, false, 1, "испорчен"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowHarness h;
        WriteDefaults(*h.store);
        // This tests only the first character, so "" skips the write. Both "true" and "1" are used
        // as enabled values.
        if (*c.enabled) h.store->WriteSetting(radio::kWeb, radio::kWebEnabled, QString::fromLatin1(c.enabled));
        h.store->WriteSetting(radio::kWeb, radio::kWebAddress, c.address);
        if (!c.password.isEmpty()) h.store->WriteSetting(radio::kWeb, radio::kWebPassword, c.password);
        if (!c.confirmed.isEmpty()) h.store->WriteSetting(radio::kWeb, radio::kWebConfirmed, c.confirmed);
        mainwin::Form1& f = h.Build();
        f.Form_Load();
        // Boxes raised during Form_Load are dropped here, so only those from AttachWeb are counted
        // against c.boxes.
        h.toolkit.shown.clear();
        // The replies must be queued before AttachWeb, because the question is asked inside that
        // call.
        h.toolkit.answers = c.answers;
        web::WebHost* host = web::AttachWeb(f.Remote(), f);
        ASSERT_EQ(h.toolkit.shown.size(), static_cast<std::size_t>(c.boxes));
        // In "open, confirmed" the stored confirmation equals the address. So no question comes
        // and the single box is the one for the failed bind.
        if (c.asked) {
            EXPECT_EQ(h.toolkit.shown[0].buttons, mainwin::MessageButtons::YesNo);
            EXPECT_TRUE(h.toolkit.shown[0].text.contains(c.address));
        }
        if (c.boxes > 0) {
            EXPECT_TRUE(h.toolkit.shown.back().text.contains(c.lastBox)) << h.toolkit.shown.back().text.toStdString();
        }
        EXPECT_EQ(host->Server().Listening(), c.listens);
        // front() is read only in asked cases, and each of those has exactly one queued answer.
        if (c.asked && !c.answers.front()) {
            EXPECT_TRUE(host->StatusText().contains("не подтверждён"));
            // After a No, the confirmation key must stay unwritten; Read reports such a key as
            // "<absent>".
            EXPECT_EQ(h.Read(radio::kWeb, radio::kWebConfirmed), "<absent>");
        }
        if (c.asked && c.answers.front()) {
            EXPECT_EQ(h.Read(radio::kWeb, radio::kWebConfirmed), open);
        }
    }
}

// The order matters here. The web page joins the settings host before AttachWeb and before the
// dialog opens. Boxes raised while starting up are cleared, so each test sees only those raised by
// Save.
struct PageFixture {
    DialogHarness d;
    mainwin::Form1* f = nullptr;
    web::WebHost* host = nullptr;
    web::WebPage* page = nullptr;
    settings::Form5* dialog = nullptr;
    PageFixture()
    {
        f = &d.Start();
        page = d.host->AddPage(std::make_unique<web::WebPage>(*f));
        host = web::AttachWeb(f->Remote(), *f);
        dialog = &d.Open();
        d.h.toolkit.shown.clear();
    }
};

// A valid loopback save raises no box and closes the dialog. It stores a hash that PasswordMatches
// accepts, and it starts the server on exactly the saved address.
TEST(WebSettings, PasswordIsStoredOnlyAsAHashAndTheServerFollows)
{
    PageFixture t;
    const QString address = FreeLoopbackAddress();
    t.page->Enabled->setChecked(true);
    t.page->Address->setText(address);
    t.page->Password->setText(QStringLiteral("long enough"));
    t.page->AllowTransmit->setChecked(true);
    t.d.Save();
    ASSERT_TRUE(t.d.h.toolkit.shown.empty());
    EXPECT_FALSE(t.dialog->isVisible());
    const QString stored = t.d.h.Read(radio::kWeb, radio::kWebPassword);
    EXPECT_TRUE(web::PasswordMatches(stored, QStringLiteral("long enough")));
    // This scans the whole store file, so the typed text may appear under no key at all.
    EXPECT_FALSE(t.d.StoreFile().contains("long enough"));
    EXPECT_EQ(t.d.h.Read(radio::kWeb, radio::kWebEnabled), "1");
    EXPECT_EQ(t.d.h.Read(radio::kWeb, radio::kWebAllowTransmit), "1");
    EXPECT_EQ(t.d.h.Read(radio::kWeb, radio::kWebAddress), address);
    EXPECT_TRUE(t.host->Server().Listening());
    EXPECT_EQ(t.host->Server().Address(), address);

    // The next visit keeps the password unless a new one is typed or it is taken away.
    t.d.Open();
    // The field reopens empty. Saving with it empty keeps the earlier hash, while ClearPassword
    // stores an empty string.
    EXPECT_TRUE(t.page->Password->text().isEmpty());
    t.page->AllowTransmit->setChecked(false);
    t.d.Save();
    EXPECT_EQ(t.d.h.Read(radio::kWeb, radio::kWebPassword), stored);
    t.d.Open();
    t.page->ClearPassword->setChecked(true);
    t.d.Save();
    EXPECT_EQ(t.d.h.Read(radio::kWeb, radio::kWebPassword), "");
}

// Each refusal leaves the dialog visible and writes neither the enabled nor the password key. The
// server stays off, including when Yes was given but the bind then failed.
TEST(WebSettings, RefusalsStopTheSaveAndChangeNothing)
{
    const struct {
        const char* what;
        QString address;
        QString password;
        std::deque<bool> answers;
        QString box;
    } cases[] = {
        {"open without a password", QStringLiteral("0.0.0.0:8473"), {}, {}, "пароль"},
        {"short password", FreeLoopbackAddress(), QStringLiteral("short"), {}, "не короче 8"},
        {"not an address", QStringLiteral("radio:8473"), {}, {}, "не IP-адрес"},
        {"open, No", QStringLiteral("192.0.2.1:8473"), QStringLiteral("long enough"), {false}, "192.0.2.1:8473"},
        {"open, Yes, cannot open", QStringLiteral("192.0.2.1:8473"), QStringLiteral("long enough"), {true},
         "Не сохранено"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageFixture t;
        t.page->Enabled->setChecked(true);
        t.page->Address->setText(c.address);
        t.page->Password->setText(c.password);
        t.d.h.toolkit.answers = c.answers;
        t.d.Save();
        EXPECT_TRUE(t.dialog->isVisible());
        ASSERT_FALSE(t.d.h.toolkit.shown.empty());
        EXPECT_TRUE(t.d.h.toolkit.shown.back().text.contains(c.box)) << t.d.h.toolkit.shown.back().text.toStdString();
        EXPECT_EQ(t.d.h.Read(radio::kWeb, radio::kWebEnabled), "<absent>");
        EXPECT_EQ(t.d.h.Read(radio::kWeb, radio::kWebPassword), "<absent>");
        EXPECT_FALSE(t.host->Server().Listening());
    }
}

TEST(WebWindow, APageHoldingTheKeyIsEndedByTheRemoteLimitAndTheWindowSaysWhy)
{
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting(radio::kFlags, radio::kBack, "145500");
    mainwin::Form1& f = h.Start();
    f.Remote().SetTransmitLimit(1);   // as [Remote] TransmitLimit=1: the same for every face
    auto* host = new web::WebHost(f.Remote(), f);
    web::WebOptions o;
    o.address = FreeLoopbackAddress();
    o.allowTransmit = true;
    // Configure reports success with an empty string, and any other text is the refusal message.
    ASSERT_EQ(host->Configure(true, o), QString());

    // The socket sends the server's own http address as its origin, matching the address the page
    // itself would come from.
    const QString origin = QStringLiteral("http://") + o.address;
    QWebSocket page(origin);
    page.open(QUrl(QStringLiteral("ws://%1/ws").arg(o.address)));
    ASSERT_TRUE(Until([&] { return page.state() == QAbstractSocket::ConnectedState; }));
    // The log is cleared after connecting, so writes.front() is the first write caused by the
    // press.
    h.log.Clear();
    page.sendTextMessage(QStringLiteral(R"({"t":"ptt","on":true})"));
    ASSERT_TRUE(Until([&] { return f.Radio().Transmitting(); }));
    EXPECT_EQ(f.Check4->text(), "RX");   // the window's own switch
    // The page keeps holding and saying so; the limit ends it all the same.
    QTimer alive;
    QObject::connect(&alive, &QTimer::timeout, [&] { page.sendTextMessage(QStringLiteral(R"({"t":"alive"})")); });
    alive.start(300);
    ASSERT_TRUE(Until([&] { return !f.Radio().Transmitting(); }, 4000));
    EXPECT_TRUE(f.StatusLabel->text().contains("TransmitLimit")) << f.StatusLabel->text().toStdString();
    EXPECT_EQ(f.Check4->text(), "TX");
    // The switch writes 8 on entering and 0 on leaving, so these are the first and last values
    // logged.
    EXPECT_EQ(h.log.writes.front(), 8);   // the switch's writes: 8 on entering, 0 on leaving
    EXPECT_EQ(h.log.writes.back(), 0);
    // Still held, it does not key again of itself; a new press may.
    Until([] { return false; }, 400);
    EXPECT_FALSE(f.Radio().Transmitting());
    page.sendTextMessage(QStringLiteral(R"({"t":"ptt","on":true})"));
    EXPECT_TRUE(Until([&] { return f.Radio().Transmitting(); }));
    // Closing the socket, with no release message sent, must also unkey the radio.
    page.close();
    EXPECT_TRUE(Until([&] { return !f.Radio().Transmitting(); }));
}

} // namespace
