#include "window_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstring>
#include <xcb/xcb.h>

namespace mainwin {

FrameHints FrameHintsFor(Qt::WindowFlags flags, bool fixedSize)
{
    using namespace frame;
    FrameHints h;
    h.flags = kHasFunctions | kHasDecorations;
    h.functions = kMove;
    h.decorations = kBorder | kTitle;
    if (!fixedSize) {
        h.functions |= kResize;
        h.decorations |= kResizeHandles;
    }
    if (flags & Qt::WindowSystemMenuHint) h.decorations |= kMenu;
    if (flags & Qt::WindowMinimizeButtonHint) {
        h.functions |= kMinimize;
        h.decorations |= kMinimizeBox;
    }
    if ((flags & Qt::WindowMaximizeButtonHint) && !fixedSize) {
        h.functions |= kMaximize;
        h.decorations |= kMaximizeBox;
    }
    if (flags & Qt::WindowCloseButtonHint) h.functions |= kClose;
    return h;
}

namespace {

xcb_atom_t HintsAtom(xcb_connection_t* c)
{
    static const char kName[] = "_MOTIF_WM_HINTS";
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom != XCB_ATOM_NONE) return atom;
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(kName), kName), nullptr);
    if (reply) atom = reply->atom;
    free(reply);
    return atom;
}

// Written just before the window is mapped (Show comes between the native
// window's creation and its mapping), where window managers read it.
class FrameStater : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) Write(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void Write(QWidget* window)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection() || !window->internalWinId()) return;
        xcb_connection_t* c = x11->connection();
        const xcb_atom_t atom = HintsAtom(c);
        if (atom == XCB_ATOM_NONE) return;
        const FrameHints h = FrameHintsFor(window->windowFlags(), window->minimumSize() == window->maximumSize());
        const quint32 words[5] = {h.flags, h.functions, h.decorations, h.inputMode, h.status};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->internalWinId()), atom,
                            atom, 32, 5, words);
        xcb_flush(c);
    }
};

} // namespace

void StateFrame(QWidget* window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    window->installEventFilter(new FrameStater(window));
}

} // namespace mainwin
