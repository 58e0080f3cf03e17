#pragma once
// The window "Активность": the picture of the carrier line over frequency
// and time, and the table of the busiest frequencies with "tune here" and
// "add to library". It follows the record live while shown.

#include "activity_picture.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace mainwin {
class Form1;
}

namespace radio {
class SettingsStore;
}

namespace activity {

inline const QString kActivityTitle = QStringLiteral("Активность");
inline constexpr int kTableRows = 200;

// First library key (1..100) whose entry is empty, or 0 when all are taken.
int FirstFreeLibrarySlot(const radio::SettingsStore& store);

class ActivityWindow : public QWidget {
    Q_OBJECT
public:
    ActivityWindow(mainwin::Form1& form, radio::ActivityLog& log, const radio::ActivityRecorder& recorder,
                   std::function<qint64()> nowMs);
    ~ActivityWindow() override;

    // Redraws the picture, and the table when something new came in. Runs
    // every second while the window is shown.
    void Refresh();
    void TuneHere();
    void AddToLibrary();
    // The kHz of the table's current row, or 0.
    std::int32_t SelectedKHz() const;

    ActivityPicture* Picture = nullptr;
    QComboBox* Range = nullptr;   // the band, or the from-to range
    QComboBox* Span = nullptr;    // how much time the picture shows
    QPushButton* ZoomIn = nullptr;
    QPushButton* ZoomOut = nullptr;
    QTableWidget* Table = nullptr;
    QPushButton* Tune = nullptr;
    QPushButton* Library = nullptr;
    QLabel* Note = nullptr;
    QTimer* Timer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyRange();
    void FillTable();
    void SelectFrequency(std::int32_t kHz);

    mainwin::Form1& form_;
    radio::ActivityLog& log_;
    const radio::ActivityRecorder& recorder_;
    std::function<qint64()> now_;
    quint64 shownRevision_ = ~quint64{0};
};

} // namespace activity
