// The real message box shows its text as plain text: stored station entries,
// device names and paths are never taken for markup.

#include "mainwin/toolkit.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(QtToolkitMessageBox, StoredTextWithMarkupIsShownAsItStands)
{
    const QString stored = QStringLiteral("<h1>145500</h1><a href=\"http://x\">link</a> & <b>bold");
    mainwin::QtToolkit toolkit;
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                format = box->textFormat();
                if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                    shown = label->text();
                box->accept();
            }
        }
    });
    toolkit.ShowMessage(nullptr, stored, QStringLiteral("Ошибка"), mainwin::MessageIcon::Error,
                        mainwin::MessageButtons::Ok);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, stored);
}

} // namespace
