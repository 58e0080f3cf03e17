/*
 * A label that draws its plain text cut off with an ellipsis when it does not fit, and on a left
 * click opens a small dialog holding the whole text with a copy button. IsCut measures the full
 * text against the contents width, and ShownText elides to that same width. paintEvent draws
 * ShownText in place of QLabel's own drawing, so the stored text() always stays whole. enterEvent
 * shows a hand cursor only over a cut line. ShowWhole builds the dialog once, reuses it, and
 * refills it on every opening.
 */
#include "full_text_line.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace mainwin {

FullTextLine::FullTextLine(QWidget* parent) : QLabel(parent)
{
    // Device names, paths and peers' addresses as they are, never markup.
    setTextFormat(Qt::PlainText);
}

bool FullTextLine::IsCut() const
{
    // Compares against contentsRect, the same width ShownText elides to, so the hand cursor
    // appears exactly when an ellipsis is drawn.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QString FullTextLine::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void FullTextLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Replaces QLabel's painting: draws the elided string with the label's alignment mirrored for
    // right-to-left layouts, and greyed when disabled.
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), ShownText(), foregroundRole());
}

void FullTextLine::enterEvent(QEnterEvent* event)
{
    // The hand says there is more to see.
    setCursor(IsCut() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QLabel::enterEvent(event);
}

void FullTextLine::mouseReleaseEvent(QMouseEvent* event)
{
    // Opens only if the release lands inside the label, so a press dragged off does nothing; an
    // empty line opens nothing; an uncut line still opens.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !text().isEmpty())
        ShowWhole();
    QLabel::mouseReleaseEvent(event);
}

QDialog* FullTextLine::ShowWhole()
{
    // Built on first use and parented to the top-level window, which owns it; later calls reuse
    // the same dialog and edit.
    if (!box_) {
        box_ = new QDialog(window(), Qt::Dialog | Qt::WindowCloseButtonHint);
        box_->setObjectName(QStringLiteral("FullTextBox"));
        box_->setWindowTitle(QStringLiteral("Сообщение целиком"));
        boxText_ = new QPlainTextEdit(box_);
        boxText_->setObjectName(QStringLiteral("FullText"));
        boxText_->setReadOnly(true);
        auto* copy = new QPushButton(QStringLiteral("Копировать"), box_);
        copy->setObjectName(QStringLiteral("CopyFullText"));
        auto* close = new QPushButton(QStringLiteral("Закрыть"), box_);
        close->setObjectName(QStringLiteral("CloseFullText"));
        close->setDefault(true);
        // Copies the dialog's own text, which was set from text() when it was last opened.
        connect(copy, &QPushButton::clicked, box_, [this] { QGuiApplication::clipboard()->setText(boxText_->toPlainText()); });
        connect(close, &QPushButton::clicked, box_, &QDialog::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(copy);
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(box_);
        layout->addWidget(boxText_);
        layout->addLayout(buttons);
        box_->resize(480, 160);
    }
    // Refilled on every call, so reopening after the line changed shows the current text.
    boxText_->setPlainText(text());
    // Non-modal; raise and activate bring an already open box to the front instead of making a
    // second one.
    box_->show();
    box_->raise();
    box_->activateWindow();
    return box_;
}

} // namespace mainwin
