#pragma once
// The add-channel dialog: stores the frequency the main window shows (or what
// the user makes of it) as a new memory channel in the first free slot.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace radio {
class SettingsStore;
}
namespace mainwin {
class LimitedEdit;
class ActivationTracker;
class Toolkit;
}

namespace channels {


class Form3 : public QWidget {
    Q_OBJECT
public:
    Form3(radio::SettingsStore& store, mainwin::Toolkit& toolkit, mainwin::ActivationTracker& activation);
    ~Form3() override;

    // The frequency handed in by the main window, kHz. Kept while hidden.
    std::int32_t PassVar() const { return passVar_; }
    void SetPassVar(std::int32_t kHz) { passVar_ = kHz; }

    // Handlers.
    void Form_Activate();
    void Slider1_Scroll();
    void Command1_Click();   // save and exit
    void Command3_Click();   // exit

    // Band edges as read on the last activation, kHz.
    double LowerEdge() const { return lowerEdge_; }
    std::int32_t UpperEdge() const { return upperEdge_; }

    // Run wherever the window writes "LOCK" = "1": a retune the main window
    // was asked for and has not yet taken up is dropped.
    void SetCancelRetune(std::function<void()> cancel) { cancelRetune_ = std::move(cancel); }

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    mainwin::LimitedEdit* Text3 = nullptr;    // RX
    mainwin::LimitedEdit* Text4 = nullptr;    // TX
    mainwin::LimitedEdit* Text2 = nullptr;    // comment
    QSlider* Slider1 = nullptr;      // TX on the 25 kHz grid
    QPushButton* Command4 = nullptr; // library
    QPushButton* Command2 = nullptr; // channel editor
    QPushButton* Command1 = nullptr; // save and exit
    QPushButton* Command3 = nullptr; // exit

    // Working copy of the ten slots as stored: Text1(2k-2) RX, Text1(2k-1)
    // comment, Text5(k-1) TX of slot k. Never shown.
    std::array<QString, 20> Text1;
    std::array<QString, 10> Text5;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    // The test that the channel fits the tuning grid; false after telling the user.
    bool FitsGrid(double rx, double tx);

    // "LOCK" = "1", and the main window's pending retune dropped.
    void ClearLock();

    radio::SettingsStore& store_;
    mainwin::Toolkit& toolkit_;
    std::function<void()> cancelRetune_;
    std::int32_t passVar_ = 0;
    double lowerEdge_ = 0;
    std::int32_t upperEdge_ = 0;
};

} // namespace channels
