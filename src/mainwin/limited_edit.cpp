#include "limited_edit.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <limits>
#include <memory>

namespace mainwin {

LimitedEdit::LimitedEdit(QWidget* parent, int limit) : QLineEdit(parent), limit_(limit)
{
    // QLineEdit cuts any text set to its own limit (32,767 by default); ours
    // holds back typing only.
    setMaxLength(std::numeric_limits<int>::max());
}

template <typename Edit>
void LimitedEdit::Guarded(Edit edit)
{
    const QString before = text();
    edit();
    const QString after = text();
    if (after.size() <= limit_ || after.size() <= before.size()) return;

    // Keep as much of what was put in as fits, as QLineEdit's own limit does;
    // a text that was already too long takes nothing more.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype removed = before.size() - prefix - suffix;
    const qsizetype room = std::max<qsizetype>(0, limit_ - (before.size() - removed));
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix).left(room);
    setText(before.left(prefix) + inserted + before.right(suffix));
    setCursorPosition(static_cast<int>(prefix + inserted.size()));
}

void LimitedEdit::keyPressEvent(QKeyEvent* event)
{
    Guarded([&] { QLineEdit::keyPressEvent(event); });
}

void LimitedEdit::inputMethodEvent(QInputMethodEvent* event)
{
    Guarded([&] { QLineEdit::inputMethodEvent(event); });
}

void LimitedEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // A middle click pastes the selection.
    Guarded([&] { QLineEdit::mouseReleaseEvent(event); });
}

void LimitedEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The standard menu pops up and returns at once, so its "Paste" would run
    // outside the guard: run the menu to its end here instead.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (!menu) return;
    Guarded([&] { menu->exec(event->globalPos()); });
}

void LimitedEdit::dropEvent(QDropEvent* event)
{
    Guarded([&] { QLineEdit::dropEvent(event); });
}

} // namespace mainwin
