#include "window_place.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace radio {

namespace {

// The nearest corner that keeps the window inside `available` (the top and
// left edges win when it is larger).
QPoint Inside(QPoint p, const QSize& size, const QRect& available)
{
    p.setX(std::max(available.left(), std::min(p.x(), available.right() + 1 - size.width())));
    p.setY(std::max(available.top(), std::min(p.y(), available.bottom() + 1 - size.height())));
    return p;
}

qint64 Overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

} // namespace

QRect PlaceBeside(const QRect& main, const QSize& size, const QSize& minimum, const QRect& available)
{
    struct Side {
        QPoint wanted;   // lined up with the main window
        QRect free;      // the room on that side
    };
    const Side sides[] = {
        {{main.right() + 1, main.top()},
         QRect(QPoint(main.right() + 1, available.top()), available.bottomRight())},
        {{main.left() - size.width(), main.top()},
         QRect(available.topLeft(), QPoint(main.left() - 1, available.bottom()))},
        {{main.left(), main.bottom() + 1},
         QRect(QPoint(available.left(), main.bottom() + 1), available.bottomRight())},
        {{main.left(), main.top() - size.height()},
         QRect(available.topLeft(), QPoint(available.right(), main.top() - 1))},
    };
    for (const Side& side : sides) {
        const QRect room = side.free.intersected(available);
        if (room.width() >= size.width() && room.height() >= size.height())
            return QRect(Inside(side.wanted, size, room), size);
    }
    // Shrunk into the side where most of it is left.
    std::optional<QRect> shrunk;
    for (const Side& side : sides) {
        const QRect room = side.free.intersected(available);
        if (room.width() < minimum.width() || room.height() < minimum.height()) continue;
        const QSize fits = size.boundedTo(room.size());
        if (!shrunk || qint64(fits.width()) * fits.height() > qint64(shrunk->width()) * shrunk->height())
            shrunk = QRect(Inside(side.wanted, fits, room), fits);
    }
    if (shrunk) return *shrunk;
    // Over the main window, as little as the screen allows.
    QRect best;
    qint64 bestOverlap = std::numeric_limits<qint64>::max();
    for (const Side& side : sides) {
        const QRect frame(Inside(side.wanted, size, available), size);
        if (const qint64 overlap = Overlap(frame, main); overlap < bestOverlap) {
            best = frame;
            bestOverlap = overlap;
        }
    }
    return best;
}

std::optional<QPoint> ReadPlace(const QString& text)
{
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2) return std::nullopt;
    bool xOk = false;
    bool yOk = false;
    const int x = parts[0].toInt(&xOk);
    const int y = parts[1].toInt(&yOk);
    if (!xOk || !yOk) return std::nullopt;
    return QPoint(x, y);
}

QString PlaceText(const QPoint& place)
{
    return QStringLiteral("%1 %2").arg(place.x()).arg(place.y());
}

bool LiesOnAScreen(const QPoint& place, const QSize& size, const QList<QRect>& screens)
{
    const QRect frame(place, size);
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.contains(frame); });
}

} // namespace radio
