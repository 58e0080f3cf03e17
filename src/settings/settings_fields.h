#pragma once
// The settings dialog's logic without its widgets: the copy of the stored
// settings taken when the dialog becomes active, the test whether the fields
// still say the same, the checks of the fields in their order, and the
// writes of a save in their order.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace radio {
class SettingsStore;
}

namespace settings {

// What the dialog's fields and boxes hold. Texts are as typed.
struct FieldTexts {
    QString Text1;   // lower band edge
    QString Text2;   // upper band edge
    QString Text3;   // intermediate frequency
    QString Text4;   // transmit offset
    QString Text5;   // range-scan speed
    QString Text6;   // from-to scan speed
    QString Text7;   // channel-scan speed
    QString Text8;   // delay 1
    QString Text9;   // delay 2
    QString Text10;  // hidden "Freq"
    bool Check1 = false;   // station log
    bool Check2 = false;   // audio log

    // Field n (1..10).
    const QString& Text(int n) const;
};

// The stored settings as numbers, for change detection.
struct StoredCopy {
    double ButtomBoundary = 0;
    double TopBoundary = 0;
    double ScanSpeed = 0;
    double ScanSpeedFromTo = 0;
    double ChannelScanSpeed = 0;
    double Delay1 = 0;
    double Delay2 = 0;
    double Log = 0;
    std::int32_t Gun = 0;
    std::int32_t Fr = 0;
    std::int16_t WavLog = 0;
};

// Each value read with default "0".
StoredCopy ReadStoredCopy(const radio::SettingsStore& store);

// True when saving would change nothing: every field reads as its copy,
// the boxes match "Log" and "WavLog", and the hidden field reads as 0.
bool Unchanged(const FieldTexts& fields, const StoredCopy& copy);

struct FieldProblem {
    int field;        // 1..9: the field that gets the focus
    QString message;
};

inline const QString kEdgeWrong = QStringLiteral("Частота границ задана неверно!");
inline const QString kEdgeNot25 = QStringLiteral("Частота границ должна как минимум делиться на 25!");
inline const QString kIfWrong = QStringLiteral("Значение промежуточной частоты не соответствует формату!");
inline const QString kSpeedWrong = QStringLiteral("Скорость сканирования не соответствует формату!");
inline const QString kDelayNegative = QStringLiteral("Задержка не может быть отрицательна!");
QString DelayTooLongMessage();

// The first field that cannot be saved, or none. Besides the dialog's own
// rules, a number that cannot be held where it goes is refused: band edges,
// intermediate frequency and scan speeds beyond 32 bits, a band whose
// control word would not fit in 32 bits, delays beyond what a load sleeps.
std::optional<FieldProblem> FirstInvalidField(const FieldTexts& fields);

struct StoreWrite {
    QString section;
    QString key;
    QString text;
};

// The writes of a save, in order ("LOCK" is written apart, after the main
// window has been shown again).
std::vector<StoreWrite> SettingsWrites(const FieldTexts& fields);

} // namespace settings
