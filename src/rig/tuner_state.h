#pragma once
// The main window's tuning state. Frequencies in kHz, times in ms.

#include <QString>
#include <array>
#include <cstdint>

namespace radio {

using WordBitsArray = std::array<char, 32>;  // '0'/'1', index 0 = most significant bit

struct TunerState {
    std::int32_t LowerBound = 0;        //!< kHz, frequency of slider position 0
    double UpperBound = 0;              //!< kHz
    double IntermediateFreq = 0;        //!< kHz, may be negative
    double Delay1 = 0;                  //!< ms, first sleep of each bit
    double Delay2 = 0;                  //!< ms, second sleep of each bit
    int BaseStep = 5;                   //!< kHz, grid unit
    std::int32_t StepFactor = 1;        //!< 1, 2 or 5
    std::int32_t WordBase = 1258815488; //!< fixed upper part of the control word (0x4B080000)
    WordBitsArray WordBits{};           //!< bits of the last control word worked out

    std::array<std::int32_t, 10> ChanRx{};   //!< kHz, 0 = empty channel
    std::array<std::int32_t, 10> ChanTx{};   //!< kHz
    std::array<QString, 10> ChanComment;
    int CurrentChannel = 0;             //!< 1..10, 0 = none

    bool Busy = false;
    std::int32_t BusyFreq = 0;          //!< kHz
    std::int16_t LogEnabled = 0;
    double WavLogEnabled = 0;

    // Fields serving a single subsystem.
    // (The scans keep their own positions and lists: see scan/.)
    std::int32_t LastLoggedFreq = 0;            //!< station log
    bool PanelExpanded = false;
};

} // namespace radio
