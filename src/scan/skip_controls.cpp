#include "skip_controls.h"

#include "priority_watch.h"
#include "scanner.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace scan {

namespace {

// Letters belong to a text field that has the focus, never to a shortcut.
bool TypingInAField()
{
    const QWidget* w = QApplication::focusWidget();
    return w && (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
                 qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w));
}

QPushButton* PanelButton(mainwin::Form1& form, const char* name, const QString& text, const QString& tip)
{
    auto* b = mainwin::Make<QPushButton>(&form, name);
    b->setText(text);
    b->setToolTip(tip);
    // Never takes the focus from the window: keys keep working as before.
    b->setFocusPolicy(Qt::NoFocus);
    QFont font = b->font();
    font.setPointSizeF(7);
    font.setBold(true);
    b->setFont(font);
    b->setStyleSheet(QStringLiteral("QPushButton { color: rgb(0,255,0); background: black;"
                                    " border: 1px solid rgb(0,160,0); padding: 0px; }"
                                    "QPushButton:pressed { background: rgb(0,90,0); }"));
    b->hide();
    return b;
}

QAction* KeyAction(mainwin::Form1& form, const char* name, const QKeySequence& key)
{
    auto* a = new QAction(&form);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    form.addAction(a);
    return a;
}

} // namespace

SkipControls::SkipControls(mainwin::Form1& form, Scanner& scanner) : QObject(&form), form_(form), scanner_(scanner)
{
    // In the panel's free room between the step and the lockout "L".
    SkipButton = PanelButton(form, "SkipButton", kSkipCaption,
                             QStringLiteral("Пропустить: сканирование идёт дальше (S)"));
    mainwin::PlaceFU(SkipButton, 3135, 1410, 540, 255);
    SkipForScanButton = PanelButton(form, "SkipForScanButton", kSkipForScanCaption,
                                    QStringLiteral("Пропустить и не останавливаться здесь до конца сканирования (Shift+S)"));
    mainwin::PlaceFU(SkipForScanButton, 3705, 1410, 600, 255);
    connect(SkipButton, &QPushButton::clicked, this, [this] { Skip(false); });
    connect(SkipForScanButton, &QPushButton::clicked, this, [this] { Skip(true); });

    SkipAction = KeyAction(form, "SkipAction", QKeySequence(Qt::Key_S));
    SkipForScanAction = KeyAction(form, "SkipForScanAction", QKeySequence(Qt::SHIFT | Qt::Key_S));
    connect(SkipAction, &QAction::triggered, this, [this] {
        if (!TypingInAField()) Skip(false);
    });
    connect(SkipForScanAction, &QAction::triggered, this, [this] {
        if (!TypingInAField()) Skip(true);
    });

    // Whether a scan holds changes at its ticks, with the carrier, at loads
    // and with the priority look: refreshed after each (these connections
    // come after the scanner's own).
    auto& radio = form.Radio();
    connect(&radio, &radio::Transceiver::tuned, this, &SkipControls::Refresh);
    connect(&radio, &radio::Transceiver::carrierChanged, this, &SkipControls::Refresh);
    connect(&radio, &radio::Transceiver::scanChanged, this, &SkipControls::Refresh);
    for (QTimer* timer : {form.Timer1, form.Timer2, form.Timer3, scanner.Priority().Settle})
        connect(timer, &QTimer::timeout, this, &SkipControls::Refresh);
    Refresh();
}

void SkipControls::Skip(bool forThisScan)
{
    scanner_.Skip(forThisScan);
    Refresh();
}

void SkipControls::Refresh()
{
    const bool holding = scanner_.Holding();
    // Shown over the panel, never in the way of its labels.
    if (holding) {
        SkipButton->raise();
        SkipForScanButton->raise();
    }
    SkipButton->setVisible(holding);
    SkipForScanButton->setVisible(holding);
}

} // namespace scan
