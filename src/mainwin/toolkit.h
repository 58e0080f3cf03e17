#pragma once
// What every window needs from Qt, in one place: message boxes that tests can
// answer, ending the program at once, clickable labels, form-unit geometry,
// precise timers, and activation in the program's own sense.

#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QTimer;
class QWidget;

namespace mainwin {

enum class MessageIcon { Error, Warning, Information };
enum class MessageButtons { Ok, YesNo };

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // A modal message box. Returns true for Yes (and for OK).
    virtual bool ShowMessage(QWidget* parent, const QString& text, const QString& title,
                             MessageIcon icon, MessageButtons buttons) = 0;

    // Ends the program at once: the hooks run (store flush, trace flush,
    // open recording saved), then the process ends without further events.
    virtual void EndProgram() = 0;

    // Conveniences for the program's two usual boxes.
    void Error(QWidget* parent, const QString& text);                // "Ошибка", OK
    bool Question(QWidget* parent, const QString& text);             // "Предупреждение!", Yes/No

    void AddShutdownHook(std::function<void()> hook) { hooks_.push_back(std::move(hook)); }

protected:
    void RunShutdownHooks();

private:
    std::vector<std::function<void()>> hooks_;
};

// The real thing: QMessageBox and an immediate process exit.
class QtToolkit : public Toolkit {
public:
    bool ShowMessage(QWidget* parent, const QString& text, const QString& title,
                     MessageIcon icon, MessageButtons buttons) override;
    void EndProgram() override;
};

inline const QString kErrorTitle = QStringLiteral("Ошибка");

// A label with a click event.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A control with its name as the program refers to it ("Command2", "Text6").
template <typename T>
T* Make(QWidget* parent, const QString& name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}
template <typename T>
T* Make(QWidget* parent, const char* name)
{
    return Make<T>(parent, QString::fromLatin1(name));
}

// The plain font every window uses for its ordinary controls.
void SetWindowFont(QWidget* window);

// Form units (1/1440 inch) to pixels at 96 dpi.
constexpr int Px(int formUnits) { return (formUnits + 7) / 15; }
void PlaceFU(QWidget* w, int left, int top, int width, int height);

// Extra height of a window frame in form units (title bar and borders):
// the windows are sized by their outer size.
inline constexpr int kFrameWidthFU = 120;
inline constexpr int kFrameHeightFU = 510;
// Gives a fixed-size window the client size that matches the outer size.
void SetOuterSizeFU(QWidget* window, int width, int height);

// A precise timer on an absolute schedule (scheduled_timer.h): 1 ms means
// 1000 ticks a second whenever a tick takes less than that.
QTimer* MakeTimer(QObject* parent, int intervalMs, bool enabled);

// An interval a QTimer can take: from 1 ms to one hour.
int TimerIntervalMs(double stored);

// Activation in the program's sense: a window's first showing, or the
// program's active window changing to it from another of the program's own
// windows. A message box closing over a window, or the user coming back from
// another application, is not an activation. The callback runs after the
// handler that caused it has finished.
class ActivationTracker : public QObject {
    Q_OBJECT
public:
    explicit ActivationTracker(QObject* parent = nullptr);
    void Register(QWidget* window, std::function<void()> onActivated);
    // What Qt reports; public so tests can drive it.
    void NoteActive(QWidget* window);
    void NoteShown(QWidget* window);
    QWidget* LastActive() const { return last_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Consider(QWidget* window);
    struct Entry {
        std::function<void()> callback;
        bool everActivated = false;
    };
    QHash<QWidget*, Entry> windows_;
    QPointer<QWidget> last_;
};

} // namespace mainwin
