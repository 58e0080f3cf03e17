#include "window_habits.h"

#include "base/window_place.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace mainwin {

void CloseOnEscape(QWidget* window, QAbstractButton* cancel)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, cancel, [cancel] {
        if (cancel->isEnabled() && cancel->isVisible()) cancel->click();
    });
}

namespace {

class BesidePlacer : public QObject {
public:
    BesidePlacer(QWidget* window, const QWidget* main, radio::SettingsStore& store)
        : QObject(window), window_(window), main_(main), store_(store)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_) return false;
        if (event->type() == QEvent::Show && !event->spontaneous()) Place();
        else if (event->type() == QEvent::Hide && !event->spontaneous()) Keep();
        return false;
    }

private:
    QString Key() const { return window_->objectName(); }

    // The frame's size: as the window manager drew it once the window has
    // been seen, else the window's with the main window's frame around it.
    QSize FrameSize() const
    {
        const QSize frame = window_->frameGeometry().size();
        if (frame != window_->size()) return frame;
        QSize margins;
        if (main_) margins = main_->frameGeometry().size() - main_->size();
        return window_->size() + margins;
    }

    void Place()
    {
        const QSize size = FrameSize();
        // Before the window manager has framed it once, a window is moved
        // by its inside: put that where the frame's inside will be.
        QPoint inside;
        if (window_->frameGeometry().size() == window_->size() && main_)
            inside = main_->geometry().topLeft() - main_->frameGeometry().topLeft();
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
        QPoint target = window_->pos();
        if (const auto kept = radio::ReadPlace(store_.ReadSetting(radio::kWindows, Key()));
            kept && radio::LiesOnAScreen(*kept, size, screens)) {
            target = *kept;
        } else if (const QScreen* screen = main_ && main_->screen() ? main_->screen() : QGuiApplication::primaryScreen();
                   screen && main_) {
            const QSize margins = size - window_->size();
            const QSize minimum = window_->minimumSize().expandedTo(window_->minimumSizeHint()) + margins;
            const QRect frame = radio::PlaceBeside(main_->frameGeometry(), size,
                                                   window_->minimumSize() == window_->maximumSize() ? size : minimum,
                                                   screen->availableGeometry());
            if (frame.size() != size) window_->resize(frame.size() - margins);
            target = frame.topLeft();
        }
        window_->move(target + inside);
        placed_ = target;
    }

    // Only a place the user chose is kept: one of ours is worked out afresh
    // next time, beside wherever the main window then stands.
    void Keep()
    {
        if (window_->pos() == placed_) return;
        const QString place = radio::PlaceText(window_->pos());
        if (store_.ReadSetting(radio::kWindows, Key()) != place) store_.WriteSetting(radio::kWindows, Key(), place);
    }

    QWidget* window_;
    QPointer<const QWidget> main_;
    radio::SettingsStore& store_;
    QPoint placed_;
};

} // namespace

void OpenBeside(QWidget* window, const QWidget* main, radio::SettingsStore& store)
{
    window->installEventFilter(new BesidePlacer(window, main, store));
}

} // namespace mainwin
