#pragma once
// Section and key names of the settings store, in one place.

#include <QString>

namespace radio {

inline const QString kFlags = QStringLiteral("Flags");
inline const QString kNew = QStringLiteral("NEW");
inline const QString kBack = QStringLiteral("BACK");
inline const QString kLock = QStringLiteral("LOCK");
inline const QString kLog = QStringLiteral("Log");
inline const QString kWavLog = QStringLiteral("WavLog");

inline const QString kSettings = QStringLiteral("Settings");
inline const QString kBottomBoundary = QStringLiteral("Buttom_boundary");
inline const QString kTopBoundary = QStringLiteral("Top_boundary");
inline const QString kIntermediateFreq = QStringLiteral("GUN");
inline const QString kTxOffset = QStringLiteral("FR_");
inline const QString kScanSpeed = QStringLiteral("Scan_speed");
inline const QString kScanSpeedFromTo = QStringLiteral("Scan_speed_from_and_up_to");
inline const QString kChannelScanSpeed = QStringLiteral("Channel_scanspeed");
inline const QString kDelay1 = QStringLiteral("Delay1");
inline const QString kDelay2 = QStringLiteral("Delay2");
inline const QString kFreq = QStringLiteral("Freq");

inline const QString kChannelsRx = QStringLiteral("Channels(RX)");
inline const QString kChannelsTx = QStringLiteral("Channels(TX)");
inline const QString kChannelsComment = QStringLiteral("Channels(RX-cmt)");
inline const QString kLibrary = QStringLiteral("Library");

// Port selection (not part of the radio's own settings).
inline const QString kPort = QStringLiteral("Port");
inline const QString kPortDevice = QStringLiteral("Device");
inline const QString kPortTrace = QStringLiteral("Trace");
inline const QString kPortPins = QStringLiteral("Pins");   // GPIO and FTDI pin map

// The simulated receiver behind the "sim" port.
inline const QString kSimulator = QStringLiteral("Simulator");
inline const QString kSimulatorIf = QStringLiteral("IF");
inline const QString kSimulatorStations = QStringLiteral("Stations");

// The remote-control server.
inline const QString kRemote = QStringLiteral("Remote");
inline const QString kRemoteEnabled = QStringLiteral("Enabled");   // on/off (store_switch.h)
inline const QString kRemoteAddress = QStringLiteral("Address");   // HOST:PORT
// The address other computers can reach that the user said Yes to, as
// written in Address: an Address edited by hand needs a Yes of its own.
inline const QString kRemoteConfirmed = QStringLiteral("ConfirmedAddress");
// Seconds a client's transmission may last (0: no limit).
inline const QString kRemoteTransmitLimit = QStringLiteral("TransmitLimit");

// The web panel's server.
inline const QString kWeb = QStringLiteral("Web");
inline const QString kWebEnabled = QStringLiteral("Enabled");             // on/off (store_switch.h)
inline const QString kWebAddress = QStringLiteral("Address");             // HOST:PORT
inline const QString kWebPassword = QStringLiteral("Password");           // a salted hash, never the password
inline const QString kWebAllowTransmit = QStringLiteral("AllowTransmit"); // on/off
inline const QString kWebConfirmed = QStringLiteral("ConfirmedAddress");  // as [Remote] ConfirmedAddress
inline const QString kWebCertificate = QStringLiteral("Certificate");     // PEM file: HTTPS with Key
inline const QString kWebKey = QStringLiteral("Key");                     // PEM file of the private key

// Scanner extras: lockouts, priority channel, resume delay.
inline const QString kScan = QStringLiteral("Scan");
inline const QString kScanLockout = QStringLiteral("Lockout");
inline const QString kScanPriorityChannel = QStringLiteral("PriorityChannel");
inline const QString kScanPriorityInterval = QStringLiteral("PriorityInterval");
inline const QString kScanPrioritySettle = QStringLiteral("PrioritySettle");
inline const QString kScanResumeDelay = QStringLiteral("ResumeDelay");

// Where the user last left a window: one key a window, named after it
// ("Form2"), holding "x y" of its frame.
inline const QString kWindows = QStringLiteral("Windows");

// Key of memory channel or library slot k: "$1", "$2", ...
inline QString ChannelKey(int k) { return QStringLiteral("$") + QString::number(k); }

} // namespace radio
