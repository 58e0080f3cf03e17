#pragma once
// Lockouts on the main window: the shown frequency is locked out or let in
// again from the frequency display's context menu or with Ctrl+L, an "L"
// beside the display says the shown frequency is locked out, and a small
// window lists the lockouts for removal.

#include <QObject>
#include <QWidget>
#include <cstdint>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;

namespace mainwin {
class Form1;
}

namespace scan {

class Scanner;

inline const QString kLockoutAction = QStringLiteral("Исключить из сканирования");
inline const QString kLockoutWindowTitle = QStringLiteral("Исключения");

class LockoutWindow : public QWidget {
    Q_OBJECT
public:
    explicit LockoutWindow(QWidget* parent = nullptr);
    QListWidget* List = nullptr;
    QPushButton* Remove = nullptr;
    QPushButton* Close = nullptr;
};

class LockoutControls : public QObject {
    Q_OBJECT
public:
    LockoutControls(mainwin::Form1& form, Scanner& scanner);
    ~LockoutControls() override;

    // Locks the shown frequency out, or lets it in again when it is locked out.
    void ToggleShown();
    void RemoveSelected();
    void ShowWindow();
    // The "L" beside the display, after every load and every change.
    void RefreshIndicator();

    QLabel* Indicator = nullptr;
    QAction* ToggleAction = nullptr;   // Ctrl+L
    LockoutWindow* Window() const { return window_; }

private:
    void Set(std::int32_t kHz, bool locked);
    void FillList();
    void ContextMenu(const QPoint& at);

    mainwin::Form1& form_;
    Scanner& scanner_;
    LockoutWindow* window_ = nullptr;   // created on first use
};

} // namespace scan
