#pragma once
// What telvaro-trace prints for a port trace: one line per synthesizer load,
// per single write outside a load, and per status value read.
//
// The writes come from the data_register vector when the trace has one (our
// own traces; write_count marks every write, also one of an unchanged
// value), otherwise from the four line wires, one write per time stamp at
// which any of them changes. Values at the first time stamp or inside
// $dumpvars are the lines' initial state, not writes.

#include "rig/synth_decoder.h"

#include <QString>
#include <functional>

class QIODevice;

namespace radio {

struct TraceReportOptions {
    QString enable = QStringLiteral("enable");
    QString clock = QStringLiteral("clock");
    QString data = QStringLiteral("data");
    QString band = QStringLiteral("band");
    QString status;                   // empty: "status_register" if the trace has it
    double intermediateFreq = 37490;  //!< kHz, for the shown frequency
};

// Reports `device` line by line through `print`. Returns false with `error`
// set when the input cannot be read (not a VCD, a signal missing, cut short);
// the lines up to that point have been printed.
bool ReportTrace(QIODevice& device, const TraceReportOptions& options,
                 const std::function<void(const QString&)>& print, QString* error);

// "12.345678901 s"
QString FormatTraceTime(double nanoseconds);

// "sent1 at <time>: word 1258849284 (0x4B088404), band 0, LO 84490 kHz, shown 47000 kHz"
// followed by "; fault: ..." for each framing fault.
QString FormatLoad(const DecodedLoad& load, double nsPerUnit, double intermediateFreq);

} // namespace radio
