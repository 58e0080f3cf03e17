#include "lockout_controls.h"

#include "scanner.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "base/leading_number.h"
#include "store/scan_options.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace scan {

using mainwin::PlaceFU;

LockoutWindow::LockoutWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("LockoutWindow"));
    setWindowTitle(kLockoutWindowTitle);
    mainwin::SetWindowFont(this);
    mainwin::SetOuterSizeFU(this, 3600, 4200);
    auto* note = new QLabel(QStringLiteral("Частоты (kHz), которые сканирование пропускает:"), this);
    note->setWordWrap(true);
    PlaceFU(note, 120, 60, 3240, 420);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("LockoutList"));
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PlaceFU(List, 120, 540, 3240, 2460);
    Remove = new QPushButton(QStringLiteral("Удалить"), this);
    Remove->setObjectName(QStringLiteral("LockoutRemove"));
    PlaceFU(Remove, 120, 3090, 1560, 420);
    Close = new QPushButton(QStringLiteral("Закрыть"), this);
    Close->setObjectName(QStringLiteral("LockoutClose"));
    PlaceFU(Close, 1800, 3090, 1560, 420);
    connect(Close, &QPushButton::clicked, this, &QWidget::hide);
}

LockoutControls::LockoutControls(mainwin::Form1& form, Scanner& scanner)
    : QObject(&form), form_(form), scanner_(scanner)
{
    Indicator = mainwin::Make<QLabel>(&form, "LockoutIndicator");
    Indicator->setStyleSheet(QStringLiteral("color: rgb(255,0,0); background: transparent;"));
    Indicator->setFont(form.Label10->font());
    Indicator->setToolTip(QStringLiteral("Частота исключена из сканирования"));
    PlaceFU(Indicator, 4320, 1380, 600, 300);
    Indicator->setAlignment(Qt::AlignCenter);

    ToggleAction = new QAction(kLockoutAction, &form);
    ToggleAction->setObjectName(QStringLiteral("LockoutToggle"));
    ToggleAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    ToggleAction->setShortcutContext(Qt::WindowShortcut);
    ToggleAction->setCheckable(true);
    form.addAction(ToggleAction);
    // triggered, not toggled: the check mark is set from the store before the menu shows.
    connect(ToggleAction, &QAction::triggered, this, [this] { ToggleShown(); });

    form.Label1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(form.Label1, &QWidget::customContextMenuRequested, this, &LockoutControls::ContextMenu);

    form.onLoaded.push_back([this] { RefreshIndicator(); });
    RefreshIndicator();
}

LockoutControls::~LockoutControls()
{
    delete window_;
}

void LockoutControls::RefreshIndicator()
{
    const std::int32_t shown = form_.Radio().ShownWholeKhz();
    const bool locked = scanner_.Context().options.LockedOut(shown);
    const QString text = locked ? QStringLiteral("L") : QString();
    if (Indicator->text() != text) Indicator->setText(text);
    ToggleAction->setChecked(locked);
}

void LockoutControls::Set(std::int32_t kHz, bool locked)
{
    // A store that cannot be written says so itself (once).
    radio::SetLockedOut(form_.Store(), kHz, locked);
    scanner_.ReadOptions();
    RefreshIndicator();
    FillList();
}

void LockoutControls::ToggleShown()
{
    const std::int32_t shown = form_.Radio().ShownWholeKhz();
    if (shown <= 0) return;
    Set(shown, !scanner_.Context().options.LockedOut(shown));
}

void LockoutControls::ContextMenu(const QPoint& at)
{
    RefreshIndicator();
    QMenu menu(&form_);
    menu.addAction(ToggleAction);
    menu.addAction(QStringLiteral("Список исключений..."), this, &LockoutControls::ShowWindow);
    menu.exec(form_.Label1->mapToGlobal(at));
}

void LockoutControls::FillList()
{
    if (!window_) return;
    window_->List->clear();
    for (std::int32_t f : scanner_.Context().options.lockouts) window_->List->addItem(QString::number(f));
}

void LockoutControls::RemoveSelected()
{
    if (!window_) return;
    std::set<std::int32_t> gone;
    for (QListWidgetItem* item : window_->List->selectedItems()) gone.insert(item->text().toInt());
    for (std::int32_t f : gone) radio::SetLockedOut(form_.Store(), f, false);
    scanner_.ReadOptions();
    RefreshIndicator();
    FillList();
}

void LockoutControls::ShowWindow()
{
    if (!window_) {
        window_ = new LockoutWindow();
        connect(window_->Remove, &QPushButton::clicked, this, &LockoutControls::RemoveSelected);
    }
    scanner_.ReadOptions();
    FillList();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace scan
