#include "attach.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "base/leading_number.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace stationlog {

namespace {

StationLogHooks HooksFor(mainwin::Form1& form)
{
    StationLogHooks hooks;
    hooks.tunedFrequency = [&form] { return form.Radio().ShownWholeKhz(); };
    hooks.showRecording = [&form](bool on) {
        const QString text = on ? QStringLiteral("REC") : QString();
        if (form.Label18->text() != text) form.Label18->setText(text);
    };
    hooks.statusLine = [&form] { return form.StatusLabel->text(); };
    hooks.showStatusLine = [&form](const QString& text) {
        form.ShowStatusLine(text);
        // The line is narrow and a device name can be long: the whole text on hovering.
        form.StatusLabel->setToolTip(text);
    };
    return hooks;
}

} // namespace

StationLogHost::StationLogHost(mainwin::Form1& form, StationLogOptions options)
    : QObject(&form), log_(form.State(), form.Store(), form.Io(), HooksFor(form), std::move(options))
{
    setObjectName(QStringLiteral("StationLog"));
}

StationLog* AttachStationLog(mainwin::Form1& form, StationLogOptions options)
{
    auto* host = new StationLogHost(form, std::move(options));
    StationLog* log = &host->Log();
    QObject::connect(form.Timer7, &QTimer::timeout, host, [log] { log->Timer7_Timer(); });
    QObject::connect(form.Timer4, &QTimer::timeout, host, [log] { log->Timer4_Timer(); });
    // "Exit" ends the program at once: the recording is saved on the way.
    form.Kit().AddShutdownHook([guard = QPointer<StationLogHost>(host)] {
        if (guard) guard->Log().SaveRecording();
    });
    return log;
}

} // namespace stationlog
