/*
 * Shows a dialog that turns a frequency handed in through SetPassVar into a new memory channel.
 * Each activation reloads the band edges and all ten stored slots from the settings store into the
 * hidden arrays Text1 and Text5. It then fills the RX and TX fields with the handed frequency and
 * places the slider on the 25 kHz grid counted from the lower edge. Moving the slider rewrites the
 * TX field. The save button checks RX and TX, asks about a duplicate RX, puts the entry into the
 * first slot whose RX reads as zero and writes all ten slots back. Activating, exiting or closing
 * writes the lock flag and runs the retune-cancel callback.
 */
#include "form3.h"

#include "mainwin/limited_edit.h"

#include "mainwin/toolkit.h"
#include "mainwin/window_frame.h"
#include "mainwin/window_habits.h"
#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace channels {

using namespace radio;

namespace {

using mainwin::Make;

constexpr int kTxGridKHz = 25;   // the TX slider's step, counted from the lower edge

const QString kEnterTx = QStringLiteral("Введите частоту передачи!");
const QString kEnterRx = QStringLiteral("Введите частоту приёма!");
const QString kOutOfBand = QStringLiteral("Введённая частота не соответствует используемуму диапазону!");
const QString kDuplicate = QStringLiteral("Канал с такой частатой приёма уже существует! Хотите внести его?");
const QString kOffGrid = QStringLiteral("Введёная частота не соостветствует формату(она должна делиться на 25)!");
const QString kAllUsed = QStringLiteral("Все каналы заняты! Освободите место и повторите попытку.");

// A whole number of kHz the main window can tune to: some multiple of 5.
bool OnTuningGrid(double kHz)
{
    // After rounding to a whole number the test passes for any multiple of 5: 145005 passes and
    // 145002 fails.
    const double n = RoundHalfEven(kHz);
    return std::fmod(n, 5) == 0 || std::fmod(n, 10) == 0 || std::fmod(n, 15) == 0;
}

} // namespace

Form3::Form3(SettingsStore& store, mainwin::Toolkit& toolkit, mainwin::ActivationTracker& activation)
    : QWidget(nullptr), store_(store), toolkit_(toolkit)
{
    setObjectName(QStringLiteral("Form3"));
    // Fixed single border, no minimise, maximise or close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    mainwin::StateFrame(this);
    BuildControls();

    // actionTriggered fires before the slider applies the action, so value() still holds the old
    // position until it is set from sliderPosition(); only then does Slider1_Scroll read the new
    // one.
    connect(Slider1, &QSlider::actionTriggered, this, [this](int) {
        // Only the user's movements: take the new position, then follow it.
        Slider1->setValue(Slider1->sliderPosition());
        Slider1_Scroll();
    });
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &Form3::Command3_Click);
    mainwin::CloseOnEscape(this, Command3);
    activation.Register(this, [this] { Form_Activate(); });
}

Form3::~Form3() = default;

void Form3::BuildControls()
{
    using mainwin::PlaceFU;
    setWindowTitle(QStringLiteral("Добавление канала"));
    mainwin::SetWindowFont(this);
    mainwin::SetOuterSizeFU(this, 7200, 2790);

    Frame1 = Make<QGroupBox>(this, "Frame1");
    Frame1->setTitle(QStringLiteral("Параметры канала"));
    PlaceFU(Frame1, 120, 60, 6840, 1500);

    Label1 = Make<QLabel>(Frame1, "Label1");
    Label1->setText(QStringLiteral("RX"));
    PlaceFU(Label1, 120, 255, 1080, 240);
    Label2 = Make<QLabel>(Frame1, "Label2");
    Label2->setText(QStringLiteral("TX"));
    PlaceFU(Label2, 1320, 255, 1080, 240);
    Label3 = Make<QLabel>(Frame1, "Label3");
    Label3->setText(QStringLiteral("Комментарий"));
    PlaceFU(Label3, 2520, 255, 4200, 240);

    Text3 = new mainwin::LimitedEdit(Frame1, 6);
    Text3->setObjectName(QStringLiteral("Text3"));
    PlaceFU(Text3, 120, 510, 1080, 315);
    Text4 = new mainwin::LimitedEdit(Frame1, 6);
    Text4->setObjectName(QStringLiteral("Text4"));
    PlaceFU(Text4, 1320, 510, 1080, 315);
    Text2 = new mainwin::LimitedEdit(Frame1, 34);
    Text2->setObjectName(QStringLiteral("Text2"));
    PlaceFU(Text2, 2520, 510, 4200, 315);

    Slider1 = Make<QSlider>(Frame1, "Slider1");
    Slider1->setOrientation(Qt::Horizontal);
    Slider1->setMinimum(0);
    Slider1->setPageStep(10);
    PlaceFU(Slider1, 120, 960, 6600, 375);

    Command4 = Make<QPushButton>(this, "Command4");
    Command4->setText(QStringLiteral("Библиотека"));
    PlaceFU(Command4, 120, 1680, 1560, 405);
    Command2 = Make<QPushButton>(this, "Command2");
    Command2->setText(QStringLiteral("Каналы"));
    PlaceFU(Command2, 1800, 1680, 1560, 405);
    Command1 = Make<QPushButton>(this, "Command1");
    Command1->setText(QStringLiteral("Сохранить и выйти"));
    PlaceFU(Command1, 3480, 1680, 2040, 405);
    Command3 = Make<QPushButton>(this, "Command3");
    Command3->setText(QStringLiteral("Выход"));
    PlaceFU(Command3, 5640, 1680, 1320, 405);
}

// ---------------------------------------------------------------- activation

void Form3::Form_Activate()
{
    // Whatever was typed is dropped: the store and PassVar are the truth.
    for (QString& field : Text1) field.clear();

    const QString zero = QStringLiteral("0");
    // Missing settings read as "0". The upper edge is rounded to whole kHz because upperEdge_ is
    // an int32, while the lower edge keeps any fraction.
    lowerEdge_ = LeadingNumber(store_.ReadSetting(kSettings, kBottomBoundary, zero));
    upperEdge_ = RoundToInt32(LeadingNumber(store_.ReadSetting(kSettings, kTopBoundary, zero)));

    // Slot k's RX and comment sit side by side in Text1 at 2k-2 and 2k-1, and its TX in Text5 at
    // k-1. For k = 3 that is Text1[4], Text1[5] and Text5[2].
    for (int k = 1; k <= 10; ++k) {
        Text5[static_cast<std::size_t>(k - 1)] = store_.ReadSetting(kChannelsTx, ChannelKey(k), zero);
        Text1[static_cast<std::size_t>(2 * k - 2)] = store_.ReadSetting(kChannelsRx, ChannelKey(k), zero);
        Text1[static_cast<std::size_t>(2 * k - 1)] = store_.ReadSetting(kChannelsComment, ChannelKey(k), zero);
    }

    Text2->clear();
    // RX and TX both start at the handed-in frequency until the user edits one or moves the
    // slider.
    Text3->setText(QString::number(passVar_));
    Text4->setText(QString::number(passVar_));

    // An inverted band leaves the slider only position 0. A frequency handed
    // over before the band was changed lies outside the new range: the slider
    // then stands at the nearer end while the fields keep the frequency.
    const std::int32_t maximum = std::max<std::int32_t>(0, RoundToInt32((upperEdge_ - lowerEdge_) / kTxGridKHz));
    Slider1->setMaximum(maximum);
    const std::int32_t position = RoundToInt32((passVar_ - lowerEdge_) / kTxGridKHz);
    Slider1->setValue(std::clamp(position, 0, maximum));

    ClearLock();
}

// ---------------------------------------------------------------- handlers

void Form3::Slider1_Scroll()
{
    // Position 40 over a lower edge of 144000 writes 144000 + 40 × 25 = 145000. Only the TX field
    // follows; RX stays as typed.
    Text4->setText(PlainNumber(lowerEdge_ + static_cast<double>(Slider1->value()) * kTxGridKHz));
}

bool Form3::FitsGrid(double rx, double tx)
{
    if (OnTuningGrid(rx) && OnTuningGrid(tx)) return true;
    toolkit_.Error(this, kOffGrid);
    return false;
}

void Form3::Command1_Click()
{
    // A field whose leading number is 0 counts as not filled in by the next two checks.
    const double rx = LeadingNumber(Text3->text());
    const double tx = LeadingNumber(Text4->text());

    // The checks run in a fixed order and stop at the first failure, each with its own message.
    // The order is: one frequency missing, either frequency outside the band, a duplicate RX the
    // user declines, off the grid, then no free slot.
    if (rx != 0 && tx == 0) return toolkit_.Error(this, kEnterTx);
    if (rx == 0 && tx != 0) return toolkit_.Error(this, kEnterRx);
    if (rx < lowerEdge_ || rx > upperEdge_) return toolkit_.Error(this, kOutOfBand);
    if (tx < lowerEdge_ || tx > upperEdge_) return toolkit_.Error(this, kOutOfBand);

    // Only the first slot with the same RX is asked about. Answering yes goes on and adds a second
    // channel with that RX; it does not replace the first.
    for (int k = 1; k <= 10; ++k) {
        if (rx == LeadingNumber(Text1[static_cast<std::size_t>(2 * k - 2)])) {
            if (!toolkit_.Question(this, kDuplicate)) return;
            break;
        }
    }

    if (!FitsGrid(rx, tx)) return;

    // A slot is free when its stored RX reads as 0, which is what Form_Activate loads for a slot
    // with no setting. The search stops at the lowest such slot.
    int slot = 0;
    for (int k = 1; k <= 10 && slot == 0; ++k)
        if (LeadingNumber(Text1[static_cast<std::size_t>(2 * k - 2)]) == 0) slot = k;
    if (slot == 0) return toolkit_.Error(this, kAllUsed);

    // Only the chosen slot changes in the working copy, but the loop below writes all ten slots,
    // so the store ends up matching Text1 and Text5 exactly.
    Text1[static_cast<std::size_t>(2 * slot - 1)] = Text2->text();
    Text1[static_cast<std::size_t>(2 * slot - 2)] = Text3->text();
    Text5[static_cast<std::size_t>(slot - 1)] = Text4->text();

    for (int k = 1; k <= 10; ++k) {
        store_.WriteSetting(kChannelsRx, ChannelKey(k), Text1[static_cast<std::size_t>(2 * k - 2)]);
        store_.WriteSetting(kChannelsComment, ChannelKey(k), Text1[static_cast<std::size_t>(2 * k - 1)]);
        store_.WriteSetting(kChannelsTx, ChannelKey(k), Text5[static_cast<std::size_t>(k - 1)]);
    }
    hide();
}

void Form3::Command3_Click()
{
    hide();
    ClearLock();
}

void Form3::closeEvent(QCloseEvent* event)
{
    // No close box, but a window manager can still close the dialog: that is
    // its "Выход". While another window has it disabled, it stays.
    event->ignore();
    // When the dialog is visible and enabled, the close is handled as Command3, which hides the
    // widget and does not destroy it.
    if (isVisible() && isEnabled()) Command3_Click();
}

void Form3::ClearLock()
{
    // This runs on every activation and exit. With no callback set, only the flag is written.
    store_.WriteSetting(kFlags, kLock, QStringLiteral("1"));
    if (cancelRetune_) cancelRetune_();
}

} // namespace channels
