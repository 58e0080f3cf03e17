// The settings dialog's controls: places and sizes in form units, captions.

#include "form5.h"

#include "mainwin/limited_edit.h"
#include "mainwin/toolkit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>


namespace settings {

using mainwin::Make;
using mainwin::PlaceFU;
using mainwin::Px;

namespace {

// Margins around the list, the pages and the buttons, in form units.
constexpr int kMarginFU = 120;
constexpr int kButtonHeightFU = 450;

QGroupBox* Frame(QWidget* parent, const char* name, const QString& title, int left, int top, int width, int height)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(QString::fromLatin1(name));
    PlaceFU(frame, left, top, width, height);
    return frame;
}

QLabel* Caption(QWidget* parent, int& number, const QString& text, int left, int top, int width, int height = 300)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Label%1").arg(++number));
    label->setTextFormat(Qt::PlainText);   // keeps the leading blanks that line the captions up
    label->setText(text);
    PlaceFU(label, left, top, width, height);
    return label;
}

QLineEdit* Field(QWidget* parent, const char* name, int left, int top, int limit = 0)
{
    auto* edit = new mainwin::LimitedEdit(parent, limit > 0 ? limit : 32767);
    edit->setObjectName(QString::fromLatin1(name));
    PlaceFU(edit, left, top, 1170, 330);
    return edit;
}

// A check box drawn too small for its own caption; the label beside it
// speaks for it and toggles it when clicked.
QCheckBox* SmallCheck(QWidget* parent, const char* name, int& number, const QString& meaning, int top)
{
    auto* box = new QCheckBox(QString::fromLatin1(name), parent);
    box->setObjectName(QString::fromLatin1(name));
    PlaceFU(box, 180, top + 30, 240, 240);
    auto* label = new mainwin::ClickLabel(parent);
    label->setObjectName(QStringLiteral("Label%1").arg(++number));
    label->setText(meaning);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceFU(label, 480, top + 15, 4440, 480);
    QObject::connect(label, &mainwin::ClickLabel::clicked, box, [box] { box->toggle(); });
    return box;
}

} // namespace

void Form5::ShowStoredText(QLineEdit* edit, const QString& text)
{
    // The fields limit typing only: a longer stored text is shown whole, and
    // saved back whole unless the user edits it.
    edit->setText(text);
}

void Form5::BuildControls()
{
    setWindowTitle(QStringLiteral("Настройки"));
    mainwin::SetWindowFont(this);

    // The list of pages at the left, the chosen page at its right.
    PageList = Make<QListWidget>(this, "PageList");
    PageList->setSelectionMode(QAbstractItemView::SingleSelection);
    PageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PageList->setTextElideMode(Qt::ElideRight);
    PageStack = Make<QStackedWidget>(this, "PageStack");
    connect(PageList, &QListWidget::currentRowChanged, PageStack, &QStackedWidget::setCurrentIndex);

    // The first page: the settings, as the dialog always had them.
    auto* first = new QWidget;
    first->setObjectName(QStringLiteral("PageSettings"));
    int labels = 0;
    FrameSettings = Frame(first, "FrameSettings", QStringLiteral("Настройки:"), kPageLeftFU, kPageTopFU, 10845, 5130);

    FrameMain = Frame(FrameSettings, "FrameMain", QStringLiteral("Основные настройки"), 120, 300, 5460, 2280);
    Caption(FrameMain, labels, QStringLiteral("Нижняя граница диапазона:"), 120, 390, 3960);
    Text1 = Field(FrameMain, "Text1", 4140, 375, 6);
    Caption(FrameMain, labels, QString(33, u' ') + QStringLiteral("Верхняя:"), 120, 870, 3960);
    Text2 = Field(FrameMain, "Text2", 4140, 855, 6);
    Caption(FrameMain, labels, QStringLiteral("   Промежуточная частота (Кгц):"), 120, 1350, 3960);
    Text3 = Field(FrameMain, "Text3", 4140, 1335, 7);
    Caption(FrameMain, labels, QStringLiteral("  Разница част. приёма от передачи (Кгц):"), 120, 1830, 3960);
    Text4 = Field(FrameMain, "Text4", 4140, 1815, 7);

    FrameScan = Frame(FrameSettings, "FrameScan", QStringLiteral("Сканирование:"), 5700, 300, 5025, 2280);
    Caption(FrameScan, labels, QStringLiteral("Скорость... в миллисекундах"), 120, 300, 4700);
    Caption(FrameScan, labels, QStringLiteral(" общего сканирования:"), 120, 720, 3390);
    Text5 = Field(FrameScan, "Text5", 3600, 705);
    Caption(FrameScan, labels, QStringLiteral(" сканирования \"от\" и \"до\":"), 120, 1200, 3390);
    Text6 = Field(FrameScan, "Text6", 3600, 1185);
    Caption(FrameScan, labels, QStringLiteral("сканирования по канналам:"), 120, 1680, 3390);
    Text7 = Field(FrameScan, "Text7", 3600, 1665);

    FrameSignal = Frame(FrameSettings, "FrameSignal", QStringLiteral("Засылаемый сигнал:"), 120, 2700, 5460, 2280);
    Caption(FrameSignal, labels, QStringLiteral("В миллисекундах: "), 120, 300, 3000);
    Caption(FrameSignal, labels, QStringLiteral("     Задержка 1:"), 120, 720, 2400);
    Text8 = Field(FrameSignal, "Text8", 2580, 705);
    Caption(FrameSignal, labels, QStringLiteral("     Задержка 2:"), 120, 1200, 2400);
    Text9 = Field(FrameSignal, "Text9", 2580, 1185);
    WarningLabel = Caption(FrameSignal, labels,
                           QStringLiteral("Внимание! При больших значениях задержки программа может зависнуть."),
                           120, 1620, 5220, 540);
    WarningLabel->setWordWrap(true);

    FrameLog = Frame(FrameSettings, "FrameLog", QStringLiteral("Журнал:"), 5700, 2700, 5025, 2280);
    Check1 = SmallCheck(FrameLog, "Check1", labels,
                        QStringLiteral("Вести автоматический журнал принимаемых станций"), 390);
    Check2 = SmallCheck(FrameLog, "Check2", labels, QStringLiteral("Вести аудио журнал"), 1020);

    // Carries the stored "Freq" through a save; never shown.
    FrameScreen = Frame(FrameSettings, "FrameScreen", QStringLiteral("Настройки экрана:"), 120, 2700, 5460, 900);
    Caption(FrameScreen, labels, QStringLiteral("Коррекция выводимой частоты"), 120, 300, 3000)->hide();
    Text10 = Field(FrameScreen, "Text10", 3240, 285);
    Text10->hide();
    FrameScreen->hide();

    first->resize(FrameSettings->geometry().right() + 1 + Px(kPageLeftFU),
                  FrameSettings->geometry().bottom() + 1 + Px(kPageTopFU));
    PageStack->addWidget(first);
    PageList->addItem(QStringLiteral("Настройки"));
    PageList->setCurrentRow(0);
}

void Form5::PlacePage(QWidget* widget, const QString& title)
{
    // Each page on a page of its own, where the settings frame stands on
    // the first one; the page keeps the size it gave its widget.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page") + widget->objectName());
    widget->setParent(page);
    widget->move(Px(kPageLeftFU), Px(kPageTopFU));
    widget->show();
    page->resize(widget->width() + 2 * Px(kPageLeftFU), widget->height() + 2 * Px(kPageTopFU));
    PageStack->addWidget(page);
    QString entry = title;
    if (entry.endsWith(u':')) entry.chop(1);
    PageList->addItem(entry);
    PageList->item(PageList->count() - 1)->setToolTip(entry);
    if (Command1) {
        // Added after the buttons were made: the tab key still reaches them last.
        QWidget::setTabOrder(previousInFocusChain(), Command1);
        QWidget::setTabOrder(Command1, Command2);
        FitToPages();
    }
}

void Form5::FitToPages()
{
    // As large as the largest page, so that no page is ever cut.
    QSize pages;
    for (int i = 0; i < PageStack->count(); ++i) pages = pages.expandedTo(PageStack->widget(i)->size());
    const int margin = Px(kMarginFU);
    // Wide enough for the longest page name (within reason: a longer one is
    // shortened, whole in its tooltip).
    int names = Px(kPageListWidthFU);
    for (int i = 0; i < PageList->count(); ++i)
        names = std::max(names, PageList->fontMetrics().horizontalAdvance(PageList->item(i)->text()) + 16);
    names = std::min(names, 2 * Px(kPageListWidthFU));
    PageList->setGeometry(margin, margin, names, pages.height());
    PageStack->setGeometry(PageList->geometry().right() + 1 + margin, margin, pages.width(), pages.height());
    const int buttonsTop = PageStack->geometry().bottom() + 1 + margin;
    const int right = PageStack->geometry().right() + 1 - Px(kPageLeftFU);
    Command2->setGeometry(right - Px(2625), buttonsTop, Px(2625), Px(kButtonHeightFU));
    Command1->setGeometry(Command2->x() - Px(120) - Px(2760), buttonsTop, Px(2760), Px(kButtonHeightFU));
    setFixedSize(PageStack->geometry().right() + 1 + margin, buttonsTop + Px(kButtonHeightFU) + margin);
}

void Form5::ShowPage(int n)
{
    PageList->setCurrentRow(n);
}

void Form5::BuildButtons()
{
    Command1 = new QPushButton(QStringLiteral("Сохранить и выйти"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Выход"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    FitToPages();

    connect(Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form5::Command2_Click);
}

} // namespace settings
