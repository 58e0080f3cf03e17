#pragma once
// Where the program's secondary windows go: beside the main window, wholly
// on the screen, or where the user last put them. Rectangles are frames
// (title and border included), in screen pixels.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace radio {

// The frame for a window of `size` beside `main`: at its right, else at its
// left, else below, else above, lined up with it and wholly inside
// `available`. When no side has room for the whole window, one that can
// shrink to `minimum` takes the side where it keeps the most of its size;
// one that cannot still lies wholly inside `available` (as far as it is not
// larger) and covers as little of `main` as it can.
QRect PlaceBeside(const QRect& main, const QSize& size, const QSize& minimum, const QRect& available);

// A place the user left a window, as kept in the store ("x y"), or none
// when the text is not one.
std::optional<QPoint> ReadPlace(const QString& text);
QString PlaceText(const QPoint& place);

// True when a window of `size` at `place` lies wholly on one of `screens`.
bool LiesOnAScreen(const QPoint& place, const QSize& size, const QList<QRect>& screens);

} // namespace radio
