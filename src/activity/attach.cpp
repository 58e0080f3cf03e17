#include "attach.h"

#include "activity_window.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "mainwin/window_habits.h"
#include "base/leading_number.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace activity {

ActivityHost::ActivityHost(mainwin::Form1& form, const QString& path, std::function<qint64()> nowMs)
    : QObject(&form), form_(form), now_(std::move(nowMs)), log_(path), recorder_(log_, now_)
{
    Button = mainwin::Make<QPushButton>(form.Frame3, "ActivityButton");
    Button->setText(QStringLiteral("Активность"));
    mainwin::PlaceFU(Button, 9540, 480, 1320, 330);
    connect(Button, &QPushButton::clicked, this, &ActivityHost::ShowWindow);

    form.onCarrierChanged.push_back([this](bool carrier) {
        // The frequency the receiver is on: the display (during a from-to
        // scan the slider already stands one step further).
        if (carrier) recorder_.CarrierUp(form_.Radio().ShownWholeKhz());
        else recorder_.CarrierDown();
    });
    // A carrier still on the air when the program ends is kept too.
    form.Kit().AddShutdownHook([this] { recorder_.CarrierDown(); });
}

ActivityHost::~ActivityHost()
{
    recorder_.CarrierDown();
}

void ActivityHost::ShowWindow()
{
    if (!window_) {
        window_ = std::make_unique<ActivityWindow>(form_, log_, recorder_, now_);
        mainwin::OpenBeside(window_.get(), &form_, form_.Store());
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

ActivityHost* AttachActivity(mainwin::Form1& form, const QString& path, std::function<qint64()> nowMs)
{
    if (!nowMs) nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    auto* host = new ActivityHost(form, path.isEmpty() ? radio::ActivityLog::DefaultPath() : path, nowMs);
    // The window still counts what could not be written: said once, as the store does.
    host->Log().SetProblemReporter([&form](const QString& message) { form.Kit().Error(&form, message); });
    const QStringList problems = host->Log().Load();
    if (host->Log().Unreadable()) {
        form.Kit().Error(&form, problems.value(0) + QStringLiteral("\nНовые записи активности хранятся только до выхода из программы."));
    } else if (!problems.isEmpty()) {
        QString text = QStringLiteral("Файл активности %1 повреждён: %2 строк(и) не прочитаны и пропущены, "
                                      "остальное загружено.")
                           .arg(host->Log().Path())
                           .arg(problems.size());
        const int shown = std::min<int>(3, int(problems.size()));
        for (int i = 0; i < shown; ++i) text += QStringLiteral("\n") + problems[i];
        if (problems.size() > shown) text += QStringLiteral("\n...");
        form.Kit().Error(&form, text);
    }
    return host;
}

} // namespace activity
