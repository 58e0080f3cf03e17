#include "toolkit.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstdio>

#include "base/leading_number.h"
#include "scheduled_timer.h"

namespace mainwin {

void Toolkit::Error(QWidget* parent, const QString& text)
{
    ShowMessage(parent, text, kErrorTitle, MessageIcon::Error, MessageButtons::Ok);
}

bool Toolkit::Question(QWidget* parent, const QString& text)
{
    return ShowMessage(parent, text, QStringLiteral("Предупреждение!"), MessageIcon::Warning,
                       MessageButtons::YesNo);
}

void Toolkit::RunShutdownHooks()
{
    for (auto& hook : hooks_) hook();
}

bool QtToolkit::ShowMessage(QWidget* parent, const QString& text, const QString& title,
                            MessageIcon icon, MessageButtons buttons)
{
    QMessageBox box(parent);
    // Texts carry stored names, paths and station entries: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(title);
    box.setIcon(icon == MessageIcon::Error     ? QMessageBox::Critical
                : icon == MessageIcon::Warning ? QMessageBox::Warning
                                               : QMessageBox::Information);
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    return result == QMessageBox::Yes || result == QMessageBox::Ok;
}

void QtToolkit::EndProgram()
{
    RunShutdownHooks();
    std::fflush(nullptr);
    std::_Exit(0);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void SetWindowFont(QWidget* window)
{
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(8);
    window->setFont(base);
}

void PlaceFU(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

void SetOuterSizeFU(QWidget* window, int width, int height)
{
    window->setFixedSize(Px(width - kFrameWidthFU), Px(height - kFrameHeightFU));
}

QTimer* MakeTimer(QObject* parent, int intervalMs, bool enabled)
{
    auto* timer = new ScheduledTimer(parent);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    if (enabled) timer->start();
    return timer;
}

int TimerIntervalMs(double stored)
{
    const std::int32_t ms = radio::RoundToInt32(stored);
    if (ms < 1) return 1;
    if (ms > 3600000) return 3600000;
    return ms;
}

ActivationTracker::ActivationTracker(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

void ActivationTracker::Register(QWidget* window, std::function<void()> onActivated)
{
    windows_.insert(window, Entry{std::move(onActivated), false});
    connect(window, &QObject::destroyed, this, [this, window] { windows_.remove(window); });
}

bool ActivationTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && windows_.contains(w)) {
            if (event->type() == QEvent::WindowActivate) NoteActive(w);
            else NoteShown(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ActivationTracker::NoteActive(QWidget* window)
{
    // Qt delivers this asynchronously already: the causing handler is done.
    Consider(window);
}

void ActivationTracker::NoteShown(QWidget* window)
{
    // A window shown by a handler becomes the active one; without a window
    // manager no activation event would come, so take the showing itself,
    // after the handler that showed it.
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, this, [this, guard] {
        if (guard && guard->isVisible()) Consider(guard);
    });
}

void ActivationTracker::Consider(QWidget* window)
{
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    const bool activation = !it->everActivated || last_ != window;
    it->everActivated = true;
    last_ = window;
    if (activation && it->callback) it->callback();
}

} // namespace mainwin
