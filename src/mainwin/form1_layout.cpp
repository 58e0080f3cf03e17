// The main window's controls: places and sizes in form units, captions,
// colours and fonts.

#include "form1.h"

#include "full_text_line.h"
#include "leds.h"
#include "limited_edit.h"
#include "toolkit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace mainwin {

namespace {

// Panel text styles: each sets only a foreground colour over a transparent background, so the
// black Label6 panel shows through behind the text.
const QString kGreen = QStringLiteral("color: rgb(0,255,0); background: transparent;");
const QString kRed = QStringLiteral("color: rgb(255,0,0); background: transparent;");
const QString kYellow = QStringLiteral("color: rgb(255,255,0); background: transparent;");

// Builds one panel label in a single call: created through Make under the object name, then
// styled, given its font and text, and placed in form units by PlaceFU. The text defaults to
// empty, so indicators such as Label10 and Label5 start out blank.
QLabel* PanelLabel(QWidget* parent, const char* name, const QString& style, const QFont& font,
                   int left, int top, int width, int height, const QString& text = QString())
{
    auto* label = Make<QLabel>(parent, name);
    label->setStyleSheet(style);
    label->setFont(font);
    label->setText(text);
    PlaceFU(label, left, top, width, height);
    return label;
}

} // namespace

// Creates every control and stores it in the public members. It only places and styles widgets and
// connects nothing, so until handlers and the model bindings are attached the controls do nothing.
void Form1::BuildControls()
{
    setWindowTitle(QStringLiteral("Telvaro  v1.0"));
    mainwin::SetWindowFont(this);
    // Opens at the collapsed height, so Frame3, placed at kLowerFrameTopFU, lies below what is
    // shown until the window is expanded.
    SetOuterSizeFU(this, kWindowWidthFU, kOpenHeightFU);
    move(Px(1695), Px(1800));

    // The black display panel.
    Label6 = Make<QLabel>(this, "Label6");
    // The panel spans 360..6855 across and 240..2055 down; every Shape and panel label below is
    // placed inside that box.
    Label6->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label6->setLineWidth(2);
    Label6->setStyleSheet(QStringLiteral("background: black; color: rgb(0,160,0);"));
    PlaceFU(Label6, 360, 240, 6495, 1815);

    // Four dark green boxes outline groups of readouts; index i gives the names Shape1..Shape4,
    // and they are placed just after the loop.
    for (int i = 0; i < 4; ++i) {
        auto* shape = Make<QFrame>(this, ("Shape" + std::to_string(i + 1)).c_str());
        shape->setFrameStyle(QFrame::Box | QFrame::Plain);
        shape->setStyleSheet(QStringLiteral("color: rgb(0,90,0); background: transparent;"));
        Shapes[static_cast<std::size_t>(i)] = shape;
    }
    // Each box lies within the panel: for example, Shapes[3] runs from 480 to 480+6255 = 6735,
    // inside the panel's right edge at 6855.
    PlaceFU(Shapes[0], 480, 330, 4500, 1020);     // frequency
    PlaceFU(Shapes[1], 5070, 330, 1665, 1020);    // indicators
    PlaceFU(Shapes[2], 480, 1410, 2610, 255);     // position and step
    PlaceFU(Shapes[3], 480, 1680, 6255, 285);     // comment

    Label1 = Make<ClickLabel>(this, "Label1");
    Label1->setFont(LedDigitsFont(36));
    Label1->setStyleSheet(kGreen);
    // Right-aligned, so the digits end against the unit label: Label1 runs 540..4140 and Label11
    // starts at 4200.
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceFU(Label1, 540, 390, 3600, 900);

    Label11 = PanelLabel(this, "Label11", kGreen, LedTextFont(14.25), 4200, 870, 720, 390, QStringLiteral("kHz"));
    Label10 = PanelLabel(this, "Label10", kRed, LedTextFont(11), 5130, 390, 900, 390);
    Label5 = PanelLabel(this, "Label5", kRed, LedTextFont(11), 6150, 390, 570, 390);
    // Label7 and Label12 are ClickLabels with a hand cursor because they take clicks. They are
    // built by hand because PanelLabel returns a plain QLabel.
    Label7 = Make<ClickLabel>(this, "Label7");
    Label7->setStyleSheet(kGreen);
    Label7->setFont(LedTextFont(10));
    Label7->setText(QStringLiteral("Channel"));
    Label7->setCursor(Qt::PointingHandCursor);
    PlaceFU(Label7, 5130, 810, 1200, 390);
    // Label17 is the one panel label that starts with text, reading NONE.
    Label17 = PanelLabel(this, "Label17", kRed, LedSmallFont(8.25), 6210, 840, 510, 330, QStringLiteral("NONE"));
    Label12 = Make<ClickLabel>(this, "Label12");
    Label12->setStyleSheet(QStringLiteral("color: rgb(0,255,0); background: transparent;"));
    Label12->setFont(LedTextFont(10));
    Label12->setText(QStringLiteral("Addition"));
    Label12->setCursor(Qt::PointingHandCursor);
    PlaceFU(Label12, 5130, 1410, 1560, 255);
    Label18 = PanelLabel(this, "Label18", kYellow, LedTextFont(11), 4200, 390, 720, 390);

    // Label2 uses a Tahoma face, unlike the LED fonts around it.
    Label2 = PanelLabel(this, "Label2", kGreen, QFont(QStringLiteral("Tahoma"), 11), 540, 1410, 1200, 255);
    Label3 = PanelLabel(this, "Label3", kGreen, LedTextFont(10), 1800, 1410, 600, 255);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4 = PanelLabel(this, "Label4", kGreen, LedTextFont(10), 2430, 1410, 600, 255);
    Label8 = PanelLabel(this, "Label8", kGreen, LedTextFont(12), 540, 1695, 720, 255, QStringLiteral("CMT:"));
    Label9 = PanelLabel(this, "Label9", kGreen, QFont(QStringLiteral("Tahoma"), 9, QFont::Bold), 1320, 1695, 5355, 255);
    // Comments are the user's own text: never read as markup.
    Label9->setTextFormat(Qt::PlainText);

    // Only the minimum is set here; the maximum comes from SetSliderMaximum, so until that runs
    // the slider keeps QSlider's default maximum. A page step of 10 means a click in the groove
    // moves the position by 10.
    Slider1 = Make<QSlider>(this, "Slider1");
    Slider1->setOrientation(Qt::Horizontal);
    Slider1->setMinimum(0);
    Slider1->setValue(0);
    Slider1->setPageStep(10);
    PlaceFU(Slider1, 360, 2130, 6495, 300);

    // Step options.
    Option2 = Make<QRadioButton>(this, "Option2");
    Option2->setText(QStringLiteral("Шаг 5 kHz"));
    PlaceFU(Option2, 7080, 120, 1380, 270);
    // Object name Option1_0 matches the header's Option1(0).
    Option1 = Make<QRadioButton>(this, "Option1_0");
    Option1->setText(QStringLiteral("Шаг 10 kHz"));
    PlaceFU(Option1, 8460, 120, 1440, 270);
    Option3 = Make<QRadioButton>(this, "Option3");
    Option3->setText(QStringLiteral("Шаг 25 kHz"));
    PlaceFU(Option3, 9900, 120, 1440, 270);
    // The group makes the three step options mutually exclusive; Option2 (5 kHz) starts checked.
    auto* steps = new QButtonGroup(this);
    steps->addButton(Option2);
    steps->addButton(Option1);
    steps->addButton(Option3);
    Option2->setChecked(true);

    Check3 = Make<QCheckBox>(this, "Check3");
    Check3->setText(QStringLiteral("Сканирование по каналам"));
    PlaceFU(Check3, 7080, 420, 2820, 270);
    Command4 = Make<QPushButton>(this, "Command4");
    Command4->setText(QStringLiteral("Channel scan"));
    PlaceFU(Command4, 9900, 390, 1440, 330);

    Check1 = Make<QCheckBox>(this, "Check1");
    Check1->setText(QStringLiteral("Сканирование \"от\" и \"до\""));
    PlaceFU(Check1, 7080, 720, 2820, 270);
    Command2 = Make<QPushButton>(this, "Command2");
    Command2->setText(QStringLiteral("Scan"));
    PlaceFU(Command2, 9900, 750, 1440, 330);

    Frame1 = Make<QGroupBox>(this, "Frame1");
    Frame1->setTitle(QStringLiteral("от"));
    PlaceFU(Frame1, 7080, 990, 1380, 600);
    // Coordinates are relative to the parent group box, so Text2 sits at 90,240 inside Frame1, not
    // in the window.
    Text2 = new LimitedEdit(Frame1, 6);
    Text2->setObjectName(QStringLiteral("Text2"));
    PlaceFU(Text2, 90, 240, 1200, 300);
    Frame2 = Make<QGroupBox>(this, "Frame2");
    Frame2->setTitle(QStringLiteral("до"));
    PlaceFU(Frame2, 8520, 990, 1380, 600);
    Text6 = new LimitedEdit(Frame2, 6);
    Text6->setObjectName(QStringLiteral("Text6"));
    PlaceFU(Text6, 90, 240, 1200, 300);

    Command14 = Make<QPushButton>(this, "Command14");
    Command14->setText(QStringLiteral("Добавить канал"));
    PlaceFU(Command14, 9900, 1110, 1440, 330);

    // Memory channel buttons: 1..5 in the upper row, 6..10 below.
    static const char* names[10] = {"Command3", "Command5", "Command6", "Command7", "Command8",
                                    "Command9", "Command10", "Command11", "Command12", "Command13"};
    // Two rows of five on a 360 pitch: k=7 gives left 7080+((6)%5)*360 = 7440 and top 2040. Each
    // button is 375 wide, so neighbours overlap by 15.
    for (int k = 1; k <= 10; ++k) {
        const int left = 7080 + ((k - 1) % 5) * 360;
        const int top = k <= 5 ? 1680 : 2040;
        auto* button = Make<QPushButton>(this, names[k - 1]);
        button->setText(QString::number(k));
        PlaceFU(button, left, top, 375, 375);
        channelButtons_[static_cast<std::size_t>(k - 1)] = button;
        // The toggle gets exactly the same rectangle as the channel button. Since it is created
        // later, it stacks above the button while both are visible.
        auto* toggle = Make<QPushButton>(this, ("Check2_" + std::to_string(k - 1)).c_str());
        toggle->setCheckable(true);
        toggle->setText(QString::number(k));
        PlaceFU(toggle, left, top, 375, 375);
        // A checked toggle turns amber; unchecked it keeps the default look.
        toggle->setStyleSheet(QStringLiteral("QPushButton:checked { background: rgb(255,200,0); }"));
        check2_[static_cast<std::size_t>(k - 1)] = toggle;
    }
    // Command3 is simply channel 1's button under the name the program uses.
    Command3 = channelButtons_[0];

    Command15 = Make<QPushButton>(this, "Command15");
    Command15->setText(QStringLiteral("<-"));
    PlaceFU(Command15, 8940, 1680, 450, 375);
    Command16 = Make<QPushButton>(this, "Command16");
    Command16->setText(QStringLiteral("->"));
    PlaceFU(Command16, 9390, 1680, 450, 375);
    // Check4 is checkable, so the transmit switch holds its pressed state like a check box.
    Check4 = Make<QPushButton>(this, "Check4");
    Check4->setCheckable(true);
    Check4->setText(QStringLiteral("TX"));
    PlaceFU(Check4, 8940, 2040, 900, 375);

    Command17 = Make<QPushButton>(this, "Command17");
    Command17->setText(QStringLiteral("Config"));
    PlaceFU(Command17, 9900, 1680, 1440, 375);
    Command1 = Make<QPushButton>(this, "Command1");
    Command1->setText(QStringLiteral("Exit"));
    PlaceFU(Command1, 9900, 2040, 1440, 375);

    // The lower frame, seen only while the window is expanded. Its message
    // lines show what fits; a click on one shows its whole text.
    Frame3 = Make<QGroupBox>(this, "Frame3");
    Frame3->setTitle(QStringLiteral("Дополнительно"));
    // Uses the shared constants, so the expanded height computed from kLowerFrameTopFU and
    // kLowerFrameHeightFU always matches where the frame is drawn.
    PlaceFU(Frame3, 360, kLowerFrameTopFU, 10980, kLowerFrameHeightFU);
    Label13 = Make<QLabel>(Frame3, "Label13");
    Label13->setText(QStringLiteral("Управляющее слово:"));
    PlaceFU(Label13, 120, 240, 1800, 255);
    Label14 = Make<QLabel>(Frame3, "Label14");
    Label14->setFont(QFont(QStringLiteral("Monospace"), 9));
    PlaceFU(Label14, 1950, 240, 3900, 255);
    Label15 = Make<QLabel>(Frame3, "Label15");
    Label15->setText(QStringLiteral("Частота гетеродина:"));
    PlaceFU(Label15, 120, 540, 1800, 255);
    Label16 = Make<QLabel>(Frame3, "Label16");
    PlaceFU(Label16, 1950, 540, 1500, 255);
    // FullTextLine labels hold texts that may not fit; a click on one shows its whole text.
    PortLabel = Make<FullTextLine>(Frame3, "PortLabel");
    // Runs 6000..10860, to the right of Label14, which ends at 5850.
    PlaceFU(PortLabel, 6000, 240, 4860, 240);   // clear of the activity button below
    RemoteLabel = Make<FullTextLine>(Frame3, "RemoteLabel");
    // Shares the second row with Label16 (1950..3450) and starts after it at 3600.
    PlaceFU(RemoteLabel, 3600, 540, 5880, 255);   // the activity button at its right
    // A row of its own across the frame: the status line carries the
    // longest texts (why nothing is recorded, a remote client's refusal).
    StatusLabel = Make<FullTextLine>(Frame3, "StatusLabel");
    // Runs 120..10860, nearly the frame's whole 10980 width.
    PlaceFU(StatusLabel, 120, 840, 10740, 255);

    // Out of sight even when expanded.
    MMControl1 = Make<QWidget>(this, "MMControl1");
    // Placed at 4560, below even kExpandedHeightFU = 2700+1155+90+510 = 4455. MMControl1 is also
    // hidden; Command18 stays enabled and clickable by code, just never in view.
    PlaceFU(MMControl1, 360, 4560, 600, 300);
    MMControl1->hide();
    Command18 = Make<QPushButton>(this, "Command18");
    Command18->setText(QStringLiteral("Command18"));
    PlaceFU(Command18, 1200, 4560, 1200, 375);

    // Every timer is made here with its interval; per the notes on Timer4..Timer7, those four are
    // started by the load.
    Timer1 = MakeTimer(this, 100, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = MakeTimer(this, 100, false);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3 = MakeTimer(this, 100, false);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer4 = MakeTimer(this, 10, false);   // started by the load
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer5 = MakeTimer(this, 1, false);   // started by the load
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer6 = MakeTimer(this, 1, false);   // started by the load
    Timer6->setObjectName(QStringLiteral("Timer6"));
    Timer7 = MakeTimer(this, 30, false);   // started by the load
    Timer7->setObjectName(QStringLiteral("Timer7"));

    // Panel labels above the panel background, in creation order.
    Label6->lower();
}

} // namespace mainwin
