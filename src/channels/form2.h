#pragma once
// The channel editor: all ten memory channels in one table, every row checked
// before anything is written.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace radio {
class SettingsStore;
}
namespace mainwin {
class LimitedEdit;
class ActivationTracker;
class Toolkit;
}

namespace channels {


class Form2 : public QWidget {
    Q_OBJECT
public:
    Form2(radio::SettingsStore& store, mainwin::Toolkit& toolkit, mainwin::ActivationTracker& activation);
    ~Form2() override;

    // Handlers.
    void Form_Activate();
    void ClearRow(int row);   // the small buttons Command4..Command13, row 1..10
    void Command2_Click();    // clear all
    void Command1_Click();    // write and exit
    void Command3_Click();    // exit

    // Row k (1..10): RX in Text1(2k-2), comment in Text1(2k-1), TX in Text2(k-1).
    mainwin::LimitedEdit* Text1(int index) const { return text1_[static_cast<std::size_t>(index)]; }
    mainwin::LimitedEdit* Text2(int index) const { return text2_[static_cast<std::size_t>(index)]; }
    // The clear button of row k (1..10): Command4 for row 1 ... Command13 for row 10.
    QPushButton* RowButton(int row) const { return rowButtons_[static_cast<std::size_t>(row - 1)]; }

    std::int32_t LowerEdge() const { return lowerEdge_; }
    double UpperEdge() const { return upperEdge_; }

    // Run wherever the window writes "LOCK" = "1": a retune the main window
    // was asked for and has not yet taken up is dropped.
    void SetCancelRetune(std::function<void()> cancel) { cancelRetune_ = std::move(cancel); }

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;         // "RX"
    QLabel* Label3 = nullptr;         // "TX"
    QLabel* Label2 = nullptr;         // "Комментарий"
    QPushButton* Command14 = nullptr; // library
    QPushButton* Command2 = nullptr;  // clear all
    QPushButton* Command1 = nullptr;  // write and exit
    QPushButton* Command3 = nullptr;  // exit

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    // The five checks over all rows; the message of the first failure, or
    // an empty text when every row passes.
    QString FirstProblem() const;

    // "LOCK" = "1", and the main window's pending retune dropped.
    void ClearLock();

    radio::SettingsStore& store_;
    mainwin::Toolkit& toolkit_;
    std::function<void()> cancelRetune_;
    std::array<mainwin::LimitedEdit*, 20> text1_{};
    std::array<mainwin::LimitedEdit*, 10> text2_{};
    std::array<QPushButton*, 10> rowButtons_{};
    std::int32_t lowerEdge_ = 0;
    double upperEdge_ = 0;
};

} // namespace channels
