#include "form2.h"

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

#include <cmath>

namespace channels {

using namespace radio;

namespace {

using mainwin::Make;

const QString kTxOutOfBand = QStringLiteral("Введённая частота не соответствует используемуму диапазону!");
const QString kRxOutOfBand = QStringLiteral("Введённая частота не соответствуют используемуму диапазону!");
const QString kRxOffGrid = QStringLiteral("Введёная частота не соостветствует формату(она должна делиться на 5)!");
const QString kTxOffGrid =
    QStringLiteral("Введёная частота передачи не соответствует формату(она должна делиться на 5)!");
const QString kEnterTx = QStringLiteral("Введите частоту передачи!");
const QString kEnterRx = QStringLiteral("Введите частоту приёма!");

bool MultipleOf5(double kHz) { return std::fmod(RoundHalfEven(kHz), 5) == 0; }

} // namespace

Form2::Form2(SettingsStore& store, mainwin::Toolkit& toolkit, mainwin::ActivationTracker& activation)
    : QWidget(nullptr), store_(store), toolkit_(toolkit)
{
    setObjectName(QStringLiteral("Form2"));
    // Fixed single border with a close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    mainwin::StateFrame(this);
    BuildControls();

    for (int row = 1; row <= 10; ++row)
        connect(RowButton(row), &QPushButton::clicked, this, [this, row] { ClearRow(row); });
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &Form2::Command3_Click);
    mainwin::CloseOnEscape(this, Command3);
    activation.Register(this, [this] { Form_Activate(); });
}

Form2::~Form2() = default;

void Form2::BuildControls()
{
    using mainwin::PlaceFU;
    setWindowTitle(QStringLiteral("Редактирование каналов"));
    mainwin::SetWindowFont(this);
    mainwin::SetOuterSizeFU(this, 7320, 5295);

    Frame1 = Make<QGroupBox>(this, QStringLiteral("Frame1"));
    Frame1->setTitle(QStringLiteral("Каналы"));
    PlaceFU(Frame1, 120, 60, 6960, 4080);

    Label1 = Make<QLabel>(Frame1, QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("RX"));
    PlaceFU(Label1, 480, 255, 1080, 240);
    Label3 = Make<QLabel>(Frame1, QStringLiteral("Label3"));
    Label3->setText(QStringLiteral("TX"));
    PlaceFU(Label3, 1680, 255, 1080, 240);
    Label2 = Make<QLabel>(Frame1, QStringLiteral("Label2"));
    Label2->setText(QStringLiteral("Комментарий"));
    PlaceFU(Label2, 2880, 255, 3960, 240);

    for (int row = 1; row <= 10; ++row) {
        const int top = 510 + (row - 1) * 345;
        auto* clear = Make<QPushButton>(Frame1, QStringLiteral("Command%1").arg(row + 3));
        PlaceFU(clear, 120, top + 15, 285, 285);
        rowButtons_[static_cast<std::size_t>(row - 1)] = clear;

        auto* rx = new mainwin::LimitedEdit(Frame1, 6);
        rx->setObjectName(QStringLiteral("Text1_%1").arg(2 * row - 2));
        PlaceFU(rx, 480, top, 1080, 315);
        auto* tx = new mainwin::LimitedEdit(Frame1, 6);
        tx->setObjectName(QStringLiteral("Text2_%1").arg(row - 1));
        PlaceFU(tx, 1680, top, 1080, 315);
        auto* comment = new mainwin::LimitedEdit(Frame1, 34);
        comment->setObjectName(QStringLiteral("Text1_%1").arg(2 * row - 1));
        PlaceFU(comment, 2880, top, 3960, 315);
        text1_[static_cast<std::size_t>(2 * row - 2)] = rx;
        text1_[static_cast<std::size_t>(2 * row - 1)] = comment;
        text2_[static_cast<std::size_t>(row - 1)] = tx;
    }

    Command14 = Make<QPushButton>(this, QStringLiteral("Command14"));
    Command14->setText(QStringLiteral("Библиотека"));
    PlaceFU(Command14, 120, 4260, 1560, 405);
    Command2 = Make<QPushButton>(this, QStringLiteral("Command2"));
    Command2->setText(QStringLiteral("Очистить всё"));
    PlaceFU(Command2, 1800, 4260, 1560, 405);
    Command1 = Make<QPushButton>(this, QStringLiteral("Command1"));
    Command1->setText(QStringLiteral("Записать и выйти"));
    PlaceFU(Command1, 3480, 4260, 2040, 405);
    Command3 = Make<QPushButton>(this, QStringLiteral("Command3"));
    Command3->setText(QStringLiteral("Выход"));
    PlaceFU(Command3, 5640, 4260, 1440, 405);
}

// ---------------------------------------------------------------- activation

void Form2::Form_Activate()
{
    // Rows always show the store: edits not written are dropped.
    for (int k = 1; k <= 10; ++k) Text2(k - 1)->setText(store_.ReadSetting(kChannelsTx, ChannelKey(k)));
    lowerEdge_ = RoundToInt32(LeadingNumber(store_.ReadSetting(kSettings, kBottomBoundary)));
    upperEdge_ = LeadingNumber(store_.ReadSetting(kSettings, kTopBoundary));
    for (int k = 1; k <= 10; ++k) Text1(2 * k - 2)->setText(store_.ReadSetting(kChannelsRx, ChannelKey(k)));
    for (int k = 1; k <= 10; ++k) Text1(2 * k - 1)->setText(store_.ReadSetting(kChannelsComment, ChannelKey(k)));
}

// ---------------------------------------------------------------- handlers

void Form2::ClearRow(int row)
{
    Text1(2 * row - 2)->clear();
    Text2(row - 1)->clear();
    Text1(2 * row - 1)->clear();
}

void Form2::Command2_Click()
{
    for (int i = 0; i < 20; ++i) Text1(i)->clear();
    for (int i = 0; i < 10; ++i) Text2(i)->clear();
}

QString Form2::FirstProblem() const
{
    auto rx = [this](int k) { return LeadingNumber(Text1(2 * k - 2)->text()); };
    auto tx = [this](int k) { return LeadingNumber(Text2(k - 1)->text()); };
    auto outside = [this](double kHz) { return kHz < lowerEdge_ || kHz > upperEdge_; };

    for (int k = 1; k <= 10; ++k)
        if (tx(k) != 0 && outside(tx(k))) return kTxOutOfBand;
    for (int k = 1; k <= 10; ++k)
        if (rx(k) != 0 && outside(rx(k))) return kRxOutOfBand;
    for (int k = 1; k <= 10; ++k)
        if (!Text1(2 * k - 2)->text().isEmpty() && !MultipleOf5(rx(k))) return kRxOffGrid;
    for (int k = 1; k <= 10; ++k)
        if (!MultipleOf5(tx(k))) return kTxOffGrid;
    for (int k = 1; k <= 10; ++k) {
        if (rx(k) != 0 && tx(k) == 0) return kEnterTx;
        if (rx(k) == 0 && tx(k) != 0) return kEnterRx;
    }
    return QString();
}

void Form2::Command1_Click()
{
    const QString problem = FirstProblem();
    if (!problem.isEmpty()) {
        toolkit_.Error(this, problem);
        return;
    }
    // All ten rows in one write of the file.
    QList<radio::SettingsStore::Entry> rows;
    for (int k = 1; k <= 10; ++k) {
        rows.append({kChannelsRx, ChannelKey(k), Text1(2 * k - 2)->text()});
        rows.append({kChannelsComment, ChannelKey(k), Text1(2 * k - 1)->text()});
        rows.append({kChannelsTx, ChannelKey(k), Text2(k - 1)->text()});
    }
    store_.WriteSettings(rows);
    hide();
    ClearLock();
}

void Form2::Command3_Click()
{
    hide();
    ClearLock();
}

void Form2::closeEvent(QCloseEvent* event)
{
    // The close box drops the edits like "Выход" but leaves the flag alone.
    // While another window has this one disabled, it stays.
    if (isEnabled()) event->accept();
    else event->ignore();
}

void Form2::ClearLock()
{
    store_.WriteSetting(kFlags, kLock, QStringLiteral("1"));
    if (cancelRetune_) cancelRetune_();
}

} // namespace channels
