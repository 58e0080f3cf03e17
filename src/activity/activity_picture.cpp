#include "activity_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace activity {

namespace {

constexpr int kRulerHeight = 18;
const QRgb kBackground = qRgb(0, 0, 0);
const QRgb kMark = qRgb(255, 230, 40);
const QRgb kOpenMark = qRgb(255, 80, 40);

} // namespace

QImage RenderActivity(const std::deque<radio::CarrierRecord>& records,
                      const std::optional<radio::CarrierRecord>& open, const PictureView& view, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBackground);
    if (size.isEmpty() || view.toKHz <= view.fromKHz || view.spanMs <= 0) return image;
    const int w = size.width();
    const int h = size.height();
    const double perKHz = (w - 1) / double(view.toKHz - view.fromKHz);
    // A mark at least 3 px wide, and as wide as a 5 kHz step when zoomed in;
    // at least 3 px tall, so a carrier of a second shows on a day's picture.
    const int markWidth = std::max(3, int(std::lround(perKHz * 5)));
    constexpr int kMinHeight = 3;
    const double perMs = h / double(view.spanMs);
    const qint64 bottomMs = view.newestMs - view.spanMs;

    auto draw = [&](const radio::CarrierRecord& r, QRgb colour) {
        if (r.kHz < view.fromKHz || r.kHz > view.toKHz) return;
        const int x = int((r.kHz - view.fromKHz) * perKHz) - markWidth / 2;
        const int top = int((view.newestMs - r.endMs) * perMs);
        const int bottom = int((view.newestMs - r.startMs) * perMs);
        const int x0 = std::max(0, x), x1 = std::min(w - 1, x + markWidth - 1);
        const int y0 = std::max(0, top), y1 = std::min(h - 1, std::max(top + kMinHeight - 1, bottom));
        for (int y = y0; y <= y1; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int px = x0; px <= x1; ++px) line[px] = colour;
        }
    };
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->endMs < bottomMs) break;
        if (it->startMs > view.newestMs) continue;
        draw(*it, kMark);
    }
    if (open) draw(*open, kOpenMark);
    return image;
}

ActivityPicture::ActivityPicture(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(300, 150);
    setCursor(Qt::CrossCursor);
}

void ActivityPicture::SetData(const std::deque<radio::CarrierRecord>* records,
                              std::optional<radio::CarrierRecord> open)
{
    records_ = records;
    open_ = std::move(open);
    update();
}

void ActivityPicture::SetView(const PictureView& view)
{
    view_ = view;
    update();
}

QRect ActivityPicture::PictureRect() const
{
    return QRect(0, 0, width(), std::max(1, height() - kRulerHeight));
}

double ActivityPicture::FrequencyAt(int x) const
{
    const double w = std::max(1, width() - 1);
    return view_.fromKHz + (view_.toKHz - view_.fromKHz) * (x / w);
}

void ActivityPicture::Zoom(double factor, double centerKHz)
{
    const double limitSpan = limitTo_ - limitFrom_;
    double span = std::clamp((view_.toKHz - view_.fromKHz) * factor, 50.0, std::max(50.0, limitSpan));
    const double share = (centerKHz - view_.fromKHz) / std::max(1, view_.toKHz - view_.fromKHz);
    double from = centerKHz - span * share;
    from = std::clamp(from, double(limitFrom_), std::max(double(limitFrom_), limitTo_ - span));
    view_.fromKHz = std::int32_t(std::lround(from));
    view_.toKHz = std::int32_t(std::lround(from + span));
    update();
}

void ActivityPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = PictureRect();
    static const std::deque<radio::CarrierRecord> none;
    p.drawImage(area.topLeft(), RenderActivity(records_ ? *records_ : none, open_, view_, area.size()));

    // Ruler: about one label per 110 px at a round kHz step.
    p.fillRect(QRect(0, area.bottom() + 1, width(), kRulerHeight), palette().window());
    p.setPen(palette().windowText().color());
    const double span = view_.toKHz - view_.fromKHz;
    const double want = span * 110 / std::max(1, width());
    double step = 5;
    for (double s : {5., 10., 25., 50., 100., 250., 500., 1000., 2500., 5000., 10000., 25000., 50000.})
        if (s >= want) { step = s; break; }
    const double first = std::ceil(view_.fromKHz / step) * step;
    for (double f = first; f <= view_.toKHz; f += step) {
        const int x = int((f - view_.fromKHz) / span * (width() - 1));
        p.drawLine(x, area.bottom() + 1, x, area.bottom() + 4);
        p.drawText(x + 2, height() - 3, QString::number(qint64(f)));
    }
}

void ActivityPicture::wheelEvent(QWheelEvent* event)
{
    const double center = FrequencyAt(int(event->position().x()));
    Zoom(event->angleDelta().y() > 0 ? 0.8 : 1.25, center);
    event->accept();
}

void ActivityPicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit FrequencyClicked(std::int32_t(std::lround(FrequencyAt(int(event->position().x())) / 5.0) * 5));
    QWidget::mouseReleaseEvent(event);
}

} // namespace activity
