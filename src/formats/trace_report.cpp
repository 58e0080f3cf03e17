/*
 * Turns a VCD port trace into report lines. ReportTrace reads the header, then a Reporter picks
 * the signals carrying port writes and status, has the reader watch only those, and streams
 * changes grouped by time stamp. Each group updates the last level of its signals, feeds at most
 * one write into the SynthDecoder and prints its loads or single writes, then any status values.
 */
#include "trace_report.h"

#include "base/leading_number.h"
#include "vcd_reader.h"

#include <QStringList>
#include <vector>

namespace radio {

QString FormatTraceTime(double nanoseconds)
{
    // Nanoseconds to seconds with nine decimals: 1500 ns gives "0.000001500 s".
    return QString::number(nanoseconds / 1e9, 'f', 9) + QStringLiteral(" s");
}

QString FormatLoad(const DecodedLoad& load, double nsPerUnit, double intermediateFreq)
{
    // The shown frequency is the LO minus the intermediate frequency: LO 84490 kHz with 37490
    // gives 47000 kHz.
    const double lo = SynthLoFrequency(load.word);
    QString line = QStringLiteral("%1 at %2: word %3 (0x%4), band %5, LO %6 kHz, shown %7 kHz")
                       .arg(QString::fromLatin1(LoadKindName(load.kind)),
                            FormatTraceTime(static_cast<double>(load.startTime) * nsPerUnit))
                       .arg(load.word)
                       .arg(QString::number(load.word, 16).toUpper().rightJustified(8, u'0'))
                       .arg(load.band ? 1 : 0)
                       .arg(PlainNumber(lo), PlainNumber(lo - intermediateFreq));
    if (load.WrongPulseCount())
        line += QStringLiteral("; fault: %1 clock pulses instead of %2").arg(load.clockPulses).arg(kSynthWordBits);
    if (load.dataChangesWhileClockHigh > 0)
        line += QStringLiteral("; fault: data line changed %1 time(s) while the clock was high")
                    .arg(load.dataChangesWhileClockHigh);
    return line;
}

namespace {

// A signal's last seen value; known stays false until a defined value arrives, which keeps
// LinesKnown false until then.
struct Level {
    quint64 value = 0;
    bool known = false;
};

class Reporter {
public:
    // Holds references to the reader, options and print callback, so it must not outlive them;
    // levels_ has one slot per declared signal, indexed by VcdChange::signal.
    Reporter(VcdReader& reader, const TraceReportOptions& options,
             const std::function<void(const QString&)>& print)
        : reader_(reader), options_(options), print_(print), levels_(reader.Signals().size())
    {
    }

    bool PickSignals(QString* error)
    {
        dataRegister_ = reader_.FindSignal(QStringLiteral("data_register"));
        writeCount_ = reader_.FindSignal(QStringLiteral("write_count"));
        // Without a data_register vector all four wires named in the options are required;
        // write_count is used only alongside data_register.
        if (dataRegister_ < 0) {
            const QString names[4] = {options_.enable, options_.clock, options_.data, options_.band};
            QStringList missing;
            for (int line = 0; line < 4; ++line) {
                wires_[line] = reader_.FindSignal(names[line]);
                if (wires_[line] < 0) missing << names[line];
            }
            if (!missing.isEmpty()) {
                *error = QStringLiteral("signal(s) %1 not in the trace (it has: %2); name them with "
                                        "--enable, --clock, --data and --band")
                             .arg(Printable(missing.join(QStringLiteral(", "))), SignalNames());
                return false;
            }
        }
        // The status signal is optional by default, but a name given explicitly must exist.
        if (options_.status.isEmpty()) {
            status_ = reader_.FindSignal(QStringLiteral("status_register"));
        } else {
            status_ = reader_.FindSignal(options_.status);
            if (status_ < 0) {
                *error = QStringLiteral("status signal %1 not in the trace").arg(Printable(options_.status));
                return false;
            }
        }
        // Only these signals matter; the reader skips the rest cheaply.
        std::vector<int> watched = {dataRegister_, writeCount_, status_};
        watched.insert(watched.end(), std::begin(wires_), std::end(wires_));
        // Unfound signals are still -1 here; Watch ignores out-of-range indexes.
        reader_.Watch(watched);
        return true;
    }

    bool Run(QString* error)
    {
        std::vector<VcdChange> group;
        VcdChange change;
        bool first = true;
        while (reader_.Next(change)) {
            // A group is complete only when a change with a later time arrives, so the last group
            // is processed after the loop; first marks the earliest time stamp as initial state.
            if (!group.empty() && change.time != group.front().time) {
                Process(group, first);
                first = false;
                group.clear();
            }
            group.push_back(change);
        }
        // On a read error the final collected group is not processed.
        if (!reader_.Error().isEmpty()) {
            *error = reader_.Error();
            return false;
        }
        if (!group.empty()) Process(group, first);
        // A load still being clocked in at the end is reported with its pulse count rather than
        // dropped.
        if (decoder_.InTransfer()) {
            const DecodedLoad& pending = decoder_.Pending();
            print_(QStringLiteral("unfinished load at end of trace: %1 clock pulses since %2")
                       .arg(pending.clockPulses)
                       .arg(FormatTraceTime(static_cast<double>(pending.startTime) * reader_.NanosecondsPerUnit())));
        }
        return true;
    }

private:
    // The trace's signal names for a message, the first few of a long list.
    QString SignalNames() const
    {
        // Long signal lists are cut to 20 names plus the total.
        constexpr std::size_t kShown = 20;
        const std::vector<VcdSignal>& all = reader_.Signals();
        QStringList names;
        for (std::size_t i = 0; i < all.size() && i < kShown; ++i) names << all[i].name;
        QString text = Printable(names.join(QStringLiteral(", ")));
        if (all.size() > kShown) text += QStringLiteral(", ... (%1 in all)").arg(all.size());
        return text;
    }

    // All changes of one time stamp: at most one write, then the status.
    void Process(const std::vector<VcdChange>& group, bool initialGroup)
    {
        bool wrote = false;
        bool seeded = false;
        std::vector<const VcdChange*> statusChanges;
        for (const VcdChange& c : group) {
            Level& level = levels_[static_cast<std::size_t>(c.signal)];
            // Compared with the level before this change, so a repeated value on a wire is no
            // write, while write_count changing on every write makes a repeated data_register
            // value one.
            const bool changed = level.known != c.known || level.value != c.value;
            level = {c.value, c.known};
            // Initial changes only seed the decoder through SetLines; later changes of a write
            // source make one Feed for the whole group, however many wires changed.
            const bool initial = initialGroup || c.dumpvars;
            // Status values are printed after the write, each one recorded, even a repeat; unknown
            // values are left out.
            if (c.signal == status_ && c.known) statusChanges.push_back(&c);
            if (!IsWriteSource(c.signal)) continue;
            if (initial) seeded = true;
            else if (changed) wrote = true;
        }

        std::uint8_t lines = 0;
        if (LinesKnown(&lines)) {
            if (wrote) {
                if (auto event = decoder_.Feed(lines, group.front().time)) Print(*event);
            } else if (seeded) {
                decoder_.SetLines(lines);
            }
        }
        for (const VcdChange* c : statusChanges)
            print_(QStringLiteral("status %1 at %2").arg(c->value).arg(Time(c->time)));
    }

    bool IsWriteSource(int signal) const
    {
        // With data_register, write_count is the write source when present, else data_register
        // itself.
        if (dataRegister_ >= 0) return signal == (writeCount_ >= 0 ? writeCount_ : dataRegister_);
        for (int wire : wires_)
            if (signal == wire) return true;
        return false;
    }

    bool LinesKnown(std::uint8_t* lines) const
    {
        if (dataRegister_ >= 0) {
            const Level& level = levels_[static_cast<std::size_t>(dataRegister_)];
            *lines = static_cast<std::uint8_t>(level.value);
            return level.known;
        }
        *lines = 0;
        // Wires map to bits in option order: enable 0, clock 1, data 2, band 3, so clock and data
        // high give 6. Any unknown wire makes the lines unknown.
        for (int line = 0; line < 4; ++line) {
            const Level& level = levels_[static_cast<std::size_t>(wires_[line])];
            if (!level.known) return false;
            if (level.value != 0) *lines |= static_cast<std::uint8_t>(1u << line);
        }
        return true;
    }

    QString Time(qint64 units) const
    {
        return FormatTraceTime(static_cast<double>(units) * reader_.NanosecondsPerUnit());
    }

    void Print(const SynthEvent& event)
    {
        if (const auto* load = std::get_if<DecodedLoad>(&event)) {
            print_(FormatLoad(*load, reader_.NanosecondsPerUnit(), options_.intermediateFreq));
        } else {
            const auto& write = std::get<SingleWrite>(event);
            print_(QStringLiteral("single write %1 at %2").arg(write.value).arg(Time(write.time)));
        }
    }

    VcdReader& reader_;
    const TraceReportOptions& options_;
    const std::function<void(const QString&)>& print_;
    std::vector<Level> levels_;
    int dataRegister_ = -1;
    int writeCount_ = -1;
    int wires_[4] = {-1, -1, -1, -1};
    int status_ = -1;
    SynthDecoder decoder_;
};

} // namespace

bool ReportTrace(QIODevice& device, const TraceReportOptions& options,
                 const std::function<void(const QString&)>& print, QString* error)
{
    // A null error pointer is replaced by a local, so the steps below can always assign to it.
    QString ignored;
    if (!error) error = &ignored;
    VcdReader reader(device);
    if (!reader.ReadHeader()) {
        *error = reader.Error();
        return false;
    }
    Reporter reporter(reader, options, print);
    return reporter.PickSignals(error) && reporter.Run(error);
}

} // namespace radio
