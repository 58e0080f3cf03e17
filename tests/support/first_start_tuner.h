#pragma once
// The tuner as the main window's load leaves it after a first start: the
// default band and intermediate frequency on the 5 kHz grid, written out
// here rather than taken from the struct's defaults, so a changed default
// shows in the tests.

#include "rig/tuner_state.h"

namespace telvaro_test {

inline radio::TunerState FirstStartTuner(double delay1 = 0, double delay2 = 0)
{
    radio::TunerState s;
    s.LowerBound = 47000;
    s.UpperBound = 220000;
    s.IntermediateFreq = 37490;
    s.BaseStep = 5;
    s.StepFactor = 1;
    s.WordBase = 1258815488;
    s.Delay1 = delay1;
    s.Delay2 = delay2;
    return s;
}

} // namespace telvaro_test
