#pragma once
// What a window manager is told about a window's frame.
//
// Qt tells an X11 window manager only what a window without buttons may do
// (move, resize), not how its frame looks. Window managers that draw the
// frame from the decorations then still give such a window a menu and the
// minimise, maximise and close boxes. These hints state both, from the
// window's flags and whether its size is fixed.

#include <QtGlobal>
#include <Qt>

class QWidget;

namespace mainwin {

// The _MOTIF_WM_HINTS property, as X11 window managers read it.
struct FrameHints {
    quint32 flags = 0;
    quint32 functions = 0;
    quint32 decorations = 0;
    quint32 inputMode = 0;
    quint32 status = 0;
    bool operator==(const FrameHints&) const = default;
};

namespace frame {
inline constexpr quint32 kHasFunctions = 1u << 0;
inline constexpr quint32 kHasDecorations = 1u << 1;

inline constexpr quint32 kResize = 1u << 1;   // function; as a decoration: resize handles
inline constexpr quint32 kMove = 1u << 2;
inline constexpr quint32 kMinimize = 1u << 3;
inline constexpr quint32 kMaximize = 1u << 4;
inline constexpr quint32 kClose = 1u << 5;

inline constexpr quint32 kBorder = 1u << 1;
inline constexpr quint32 kResizeHandles = 1u << 2;
inline constexpr quint32 kTitle = 1u << 3;
inline constexpr quint32 kMenu = 1u << 4;
inline constexpr quint32 kMinimizeBox = 1u << 5;
inline constexpr quint32 kMaximizeBox = 1u << 6;
}  // namespace frame

// The hints for a window with these flags: a title and a border, and only
// the buttons and the menu the flags ask for. A window of fixed size can
// be neither resized nor maximised.
FrameHints FrameHintsFor(Qt::WindowFlags flags, bool fixedSize);

// Has the window state its frame each time it is shown, on X11 (elsewhere
// nothing happens): call once, after its flags are set.
void StateFrame(QWidget* window);

} // namespace mainwin
