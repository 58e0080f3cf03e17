#pragma once
// The picture of band activity: frequency across, time down with the newest
// at the top, every carrier a bright mark from its start to its end, like a
// waterfall of the carrier line.

#include "formats/activity_log.h"

#include <QImage>
#include <QWidget>
#include <deque>
#include <optional>

namespace activity {

struct PictureView {
    std::int32_t fromKHz = 47000;
    std::int32_t toKHz = 220000;
    qint64 newestMs = 0;      //!< time at the top row
    qint64 spanMs = 3600000;  //!< time from the top row to the bottom one
};

// Draws the carriers that fall into the view. Records are in the order
// heard, so the walk from the newest stops at the first one below the view.
QImage RenderActivity(const std::deque<radio::CarrierRecord>& records,
                      const std::optional<radio::CarrierRecord>& open, const PictureView& view, QSize size);

// The picture with a frequency ruler below it; the wheel zooms the
// frequency axis round the pointer, a click tells which frequency it hit.
class ActivityPicture : public QWidget {
    Q_OBJECT
public:
    explicit ActivityPicture(QWidget* parent = nullptr);

    void SetData(const std::deque<radio::CarrierRecord>* records, std::optional<radio::CarrierRecord> open);
    void SetView(const PictureView& view);
    const PictureView& View() const { return view_; }
    // Zoom by `factor` (< 1 in, > 1 out) round `centerKHz`, within `limits`.
    void Zoom(double factor, double centerKHz);
    void SetLimits(std::int32_t fromKHz, std::int32_t toKHz) { limitFrom_ = fromKHz; limitTo_ = toKHz; }
    double FrequencyAt(int x) const;

signals:
    void FrequencyClicked(std::int32_t kHz);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect PictureRect() const;

    const std::deque<radio::CarrierRecord>* records_ = nullptr;
    std::optional<radio::CarrierRecord> open_;
    PictureView view_;
    std::int32_t limitFrom_ = 47000;
    std::int32_t limitTo_ = 220000;
};

} // namespace activity
