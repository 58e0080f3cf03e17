#pragma once
// Skips on the main window: while a scan holds on a carrier, "SKIP" (key S)
// moves it on as if the carrier had ended, and "SKIP+" (Shift+S) also
// passes over that frequency or channel until the scan stops. The two
// small buttons sit in the display panel, right of the step, and show only
// while a scan holds.

#include <QObject>
#include <QString>

class QAction;
class QPushButton;

namespace mainwin {
class Form1;
}

namespace scan {

class Scanner;

inline const QString kSkipCaption = QStringLiteral("SKIP");
inline const QString kSkipForScanCaption = QStringLiteral("SKIP+");

class SkipControls : public QObject {
    Q_OBJECT
public:
    SkipControls(mainwin::Form1& form, Scanner& scanner);

    // Shows the buttons exactly while a scan holds.
    void Refresh();

    QPushButton* SkipButton = nullptr;
    QPushButton* SkipForScanButton = nullptr;
    QAction* SkipAction = nullptr;          // S
    QAction* SkipForScanAction = nullptr;   // Shift+S

private:
    void Skip(bool forThisScan);

    mainwin::Form1& form_;
    Scanner& scanner_;
};

} // namespace scan
