#include "hand_tuning_controls.h"

#include "form1.h"
#include "leds.h"
#include "toolkit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QWheelEvent>

namespace mainwin {

namespace {

constexpr int kEntryLength = 16;   // "145.500 MHz" and then some
constexpr int kPageSteps = 10;     // as the slider's page step

// Where typed keys are the user's text, the window's keys keep out.
bool TakesText(const QWidget* w)
{
    if (!w) return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

} // namespace

// ---------------------------------------------------------------- the entry

void FrequencyEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit cancelled();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FrequencyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The entry's own context menu takes the focus for a moment only.
    if (event->reason() != Qt::PopupFocusReason) emit cancelled();
}

HandTuning::HandTuning(Form1& form) : QObject(&form), form_(form)
{
    QLabel* display = form.Label1;
    display_ = display;
    entry_ = new FrequencyEdit(&form);
    entry_->setObjectName(QStringLiteral("FrequencyEntry"));
    entry_->setMaxLength(kEntryLength);
    entry_->setFont(display->font());
    entry_->setAlignment(display->alignment());
    entry_->setGeometry(display->geometry());
    entry_->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(0,255,0); background: black; "
                                         "border: 1px solid rgb(0,255,0); selection-color: black; "
                                         "selection-background-color: rgb(0,255,0); }"));
    entry_->setToolTip(QStringLiteral("MHz с точкой (145.5) или kHz (145500); Enter - настроить, Esc - отмена"));
    entry_->hide();
    connect(entry_, &QLineEdit::returnPressed, this, &HandTuning::Accept);
    connect(entry_, &FrequencyEdit::cancelled, this, &HandTuning::Cancel);

    // After the busy skip, which has the click while "BUSY" is lit.
    connect(form.Label1, &ClickLabel::clicked, this, [this] {
        if (!form_.Radio().Carrier()) OpenEntry(form_.Radio().Shown(), true);
    });
    display->setCursor(Qt::IBeamCursor);
    display->installEventFilter(this);

    // The hand can no longer tune (a scan started, transmit, another window):
    // what was typed is dropped.
    connect(&form.Radio(), &radio::Transceiver::lockChanged, this, [this] {
        if (EntryOpen() && !form_.Radio().CanTune()) Cancel();
    });
    AddKeys();
}

bool HandTuning::EntryOpen() const
{
    return !entry_->isHidden();
}

void HandTuning::OpenEntry(const QString& text, bool selected)
{
    if (!form_.Radio().CanTune()) return;
    if (!EntryOpen()) {
        QWidget* focus = QApplication::focusWidget();
        focusBefore_ = focus && focus->window() == &form_ ? focus : nullptr;
    }
    entry_->setText(text);
    entry_->show();
    entry_->raise();
    entry_->setFocus(Qt::OtherFocusReason);
    if (selected) entry_->selectAll();
    else entry_->end(false);
}

void HandTuning::Cancel()
{
    if (!EntryOpen() || closing_) return;
    closing_ = true;
    entry_->hide();   // its focus leaves it: the cancel that follows finds it closed
    entry_->clear();
    if (focusBefore_) focusBefore_->setFocus(Qt::OtherFocusReason);
    focusBefore_ = nullptr;
    closing_ = false;
}

void HandTuning::Accept()
{
    if (!EntryOpen()) return;
    const QString text = entry_->text();
    Cancel();
    const radio::TypedTuning t = radio::TuneTypedByHand(form_.Radio(), text);
    if (t.verdict != radio::TypedVerdict::NotFrequency && t.verdict != radio::TypedVerdict::OutOfBand) return;
    form_.Kit().Error(&form_, t.message);
    OpenEntry(text, true);   // to be put right
}

// ---------------------------------------------------------------- wheel and keys

void HandTuning::AddKeys()
{
    const struct {
        int key;
        int steps;
    } steps[] = {{Qt::Key_Up, 1}, {Qt::Key_Down, -1}, {Qt::Key_PageUp, kPageSteps}, {Qt::Key_PageDown, -kPageSteps}};
    for (const auto& s : steps) {
        const int n = s.steps;
        auto* shortcut = new QShortcut(QKeySequence(s.key), &form_, [this, n] { Step(n); });
        shortcut->setContext(Qt::WindowShortcut);
    }
    // A digit anywhere but in a text field opens the entry with it. Text
    // fields take digits before any shortcut sees them; Up and Down they leave.
    for (int d = 0; d <= 9; ++d) {
        for (const int modifier : {0, int(Qt::KeypadModifier)}) {
            auto* shortcut = new QShortcut(QKeySequence(modifier | (Qt::Key_0 + d)), &form_, [this, d] {
                if (!TakesText(QApplication::focusWidget())) OpenEntry(QString::number(d), false);
            });
            shortcut->setContext(Qt::WindowShortcut);
        }
    }
}

void HandTuning::Step(int steps)
{
    if (TakesText(QApplication::focusWidget())) return;
    radio::StepByHand(form_.Radio(), steps);
}

void HandTuning::Wheel(int angleDelta)
{
    if (!form_.Radio().CanTune()) {
        notches_.Reset();
        return;
    }
    const int notches = notches_.Add(angleDelta);
    const int step = notches > 0 ? 1 : -1;
    // One load per notch, as the same number of clicks on the slider's arrow.
    for (int i = 0; i < std::abs(notches); ++i)
        if (!radio::StepByHand(form_.Radio(), step)) break;
}

bool HandTuning::eventFilter(QObject* watched, QEvent* event)
{
    // Compared with the display kept at the start: the filter also sees the
    // events of the display's own destruction, when the window around it is
    // no longer a Form1.
    if (watched == display_ && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // With natural scrolling the wheel is reported turned the other way.
        const int delta = wheel->inverted() ? -wheel->angleDelta().y() : wheel->angleDelta().y();
        Wheel(delta);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- transmit look

namespace {

const QString kTransmitRed = QStringLiteral("rgb(255,0,0)");
constexpr double kTransmitDigitsPt = 28;   // room for the badge beside six digits
constexpr double kBadgePt = 18;

} // namespace

TransmitLook::TransmitLook(Form1& form) : QObject(&form), form_(form)
{
    QFrame* frame = form.Shapes[0];
    frameStyle_ = frame->styleSheet();
    frameWidth_ = frame->lineWidth();
    digitsStyle_ = form.Label1->styleSheet();
    digitsFont_ = form.Label1->font();

    // Inverse video, red: seen at a glance from across the room.
    badge_ = Make<QLabel>(&form, "TransmitBadge");
    badge_->setText(QStringLiteral("TX"));
    badge_->setFont(LedSmallFont(kBadgePt));
    badge_->setStyleSheet(QStringLiteral("color: black; background: %1; padding: 0px 4px;").arg(kTransmitRed));
    badge_->setAlignment(Qt::AlignCenter);
    const QRect digits = form.Label1->geometry();
    const QSize size = badge_->sizeHint();
    badge_->setGeometry(digits.left() + 4, digits.center().y() - size.height() / 2, size.width(), size.height());
    badge_->hide();

    connect(&form.Radio(), &radio::Transceiver::transmitChanged, this, &TransmitLook::Show);
    Show(form.Radio().Transmitting());
}

void TransmitLook::Show(bool transmitting)
{
    QFrame* frame = form_.Shapes[0];
    QLabel* digits = form_.Label1;
    if (transmitting) {
        frame->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kTransmitRed));
        frame->setLineWidth(3);
        digits->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kTransmitRed));
        digits->setFont(LedDigitsFont(kTransmitDigitsPt));
        badge_->show();
        badge_->raise();
    } else {
        frame->setStyleSheet(frameStyle_);
        frame->setLineWidth(frameWidth_);
        digits->setStyleSheet(digitsStyle_);
        digits->setFont(digitsFont_);
        badge_->hide();
    }
}

} // namespace mainwin
