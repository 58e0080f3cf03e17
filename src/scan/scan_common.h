#pragma once
// Pieces the three scans share.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>

class QWidget;

namespace mainwin {
class Form1;
}

namespace scan {

inline const QString kScanCaption = QStringLiteral("Scan");
inline const QString kStopCaption = QStringLiteral("Stop");
inline const QString kScanningComment = QStringLiteral("Scanning...");

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled);

// The ten memory-channel buttons.
void SetChannelButtonsEnabled(mainwin::Form1& form, bool enabled);
// Disables the buttons of channels with no receive frequency (ChanRx 0).
void DisableEmptyChannelButtons(mainwin::Form1& form);

// The comment line of a running range or from-to scan: "Scanning..." unless
// every memory channel's receive frequency equals the shown frequency. It
// overwrites a channel comment the indicator may have put there.
void ShowScanningComment(mainwin::Form1& form);

struct ScanContext;
// Set what the scan button or the channel-scan button offers, caption and all.
void ShowScanButton(mainwin::Form1& form, ScanContext& context, bool stop);
void ShowChannelScanButton(mainwin::Form1& form, ScanContext& context, bool stop);
// Busy, unless the frequency loaded last is locked out or passed over in
// this scan: a carrier there (the receiver was left on it) never holds a scan.
bool BusyHere(mainwin::Form1& form, const ScanContext& context);
// Why the scan has nothing to scan, whatever carrier it hears: every slider
// position from..to (those above the band's upper edge aside) is locked out
// (kAllLockedOut), or locked out or passed over in this scan (kAllPassedOver).
std::optional<QString> NothingToScan(mainwin::Form1& form, const ScanContext& context, std::int32_t from,
                                     std::int32_t to);

} // namespace scan
