#pragma once
// The from-to scan: upwards between the two limits typed into Text2 ("от")
// and Text6 ("до"), one slider position per tick of Timer2, holding while
// Busy. A mode of the main window switched by Check1; in that mode Command2
// fills, checks and starts or stops this scan. The limits live only in the
// two boxes.

#include <QString>
#include <cstdint>

namespace mainwin {
class Form1;
}

namespace scan {

struct ScanContext;
class PriorityWatch;

inline const QString kLowerLimitFormat = QStringLiteral("Нижняя граница не соответствует формату!");
inline const QString kUpperLimitFormat = QStringLiteral("Верхняя граница не соответствует формату!");
inline const QString kLimitsCoincide = QStringLiteral("Нижняя и верхняя граници совпадают!");
inline const QString kLowerAboveUpper = QStringLiteral("Нижняя граница больше верхней!");

class FromToScan {
public:
    FromToScan(mainwin::Form1& form, ScanContext& context, PriorityWatch& priority)
        : form_(form), context_(context), priority_(priority) {}

    bool Running() const;
    void ModeClick();   // Check1 changed
    void Activated();   // after the window's activation steps
    void Click();       // Command2 while the mode is on, after the shared first steps
    void Tick();        // Timer2
    // The move of a tick that does not hold: the slider's position, or the
    // next one not locked out or passed over, is loaded (or the scan stops,
    // having none).
    void MoveOn();

private:
    void Stop();
    void CheckFillAndStart();
    void Start();
    bool OutsideBand(double frequency) const;
    double FromFrequency() const;
    double ToFrequency() const;

    mainwin::Form1& form_;
    ScanContext& context_;
    PriorityWatch& priority_;
};

} // namespace scan
