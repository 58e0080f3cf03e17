#pragma once
// How the program's secondary windows behave on the desktop.

class QAbstractButton;
class QWidget;

namespace radio {
class SettingsStore;
}

namespace mainwin {

// Esc does what the window's way out does (the button's handler runs, as
// if it had been clicked), whichever of the window's controls has the focus.
void CloseOnEscape(QWidget* window, QAbstractButton* cancel);

// Each time `window` is shown: where the user last left it (kept under
// [Windows] in the store by the window's name), if that still lies wholly
// on a screen; else beside `main`, wholly on main's screen and not over
// it. Where it stands when hidden is kept for the next time.
void OpenBeside(QWidget* window, const QWidget* main, radio::SettingsStore& store);

} // namespace mainwin
