#pragma once
// The channel scan: a cycle over the chosen memory channels, one channel per
// tick of Timer3, holding while Busy. A mode of the main window switched by
// Check3, in which the toggles Check2(0..9) over the channel buttons choose
// the channels and Command4 starts and stops the scan.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace mainwin {
class Form1;
}

namespace scan {

struct ScanContext;
class PriorityWatch;

inline const QString kNoChannelChosen = QStringLiteral("Нужно выбрать хотябы отдин канал!");
inline const QString kChannelScanCaption = QStringLiteral("Channel Scan");   // after a stop

class ChannelScan {
public:
    ChannelScan(mainwin::Form1& form, ScanContext& context, PriorityWatch& priority)
        : form_(form), context_(context), priority_(priority) {}

    bool Running() const;
    void ModeClick();          // Check3 changed
    void Command4_Click();
    void ToggleClick(int index);   // Check2(index) changed, by the user or from code
    void Tick();               // Timer3
    // The move of a tick that does not hold: the next chosen channel not
    // locked out or passed over is loaded (or the scan stops, having none).
    void MoveOn();
    // The channel (1..10) loaded last by the scan, 0 before its first load.
    int LastChannel() const { return lastChannel_; }

    // Receive frequencies (kHz) of the chosen channels in channel order;
    // cells after the first ScanListCount() hold 0.
    const std::array<std::int32_t, 10>& ScanList() const { return scanList_; }
    int ScanListCount() const { return scanListCount_; }
    // Index of the entry the next tick loads.
    int ScanListPos() const { return scanListPos_; }

private:
    void BuildList();
    void ClearList();
    void Start();
    void Stop();
    std::int32_t PositionOfEntry(int index) const;
    // A locked-out channel (its receive frequency, or the frequency it is
    // loaded at) or one passed over in this scan.
    bool EntryExcluded(int index) const;
    std::optional<QString> NothingToScan() const;

    mainwin::Form1& form_;
    ScanContext& context_;
    PriorityWatch& priority_;
    std::array<std::int32_t, 10> scanList_{};
    int scanListCount_ = 0;
    int scanListPos_ = 0;
    std::array<int, 10> scanChannels_{};   // the channel of each entry
    int lastChannel_ = 0;
};

} // namespace scan
