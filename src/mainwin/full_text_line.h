#pragma once
// A line of the lower frame that never hides part of what it says. A text
// too long for the line is drawn cut short with an ellipsis; a click on the
// line opens a small box with the whole text and a button that copies it.
// text() is always the whole text.

#include <QLabel>
#include <QPointer>

class QDialog;
class QPlainTextEdit;

namespace mainwin {

class FullTextLine : public QLabel {
    Q_OBJECT
public:
    explicit FullTextLine(QWidget* parent = nullptr);

    // True when the line cannot show its whole text at its present width.
    bool IsCut() const;
    // What the line draws: the text, or its beginning with an ellipsis.
    QString ShownText() const;
    // Opens (or brings up again) the box with the whole text; returns it.
    QDialog* ShowWhole();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QPointer<QDialog> box_;
    QPlainTextEdit* boxText_ = nullptr;
};

} // namespace mainwin
