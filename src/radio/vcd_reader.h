#pragma once
// A streaming reader of Value Change Dump files: our own port traces and
// logic-analyzer exports (PulseView writes one-bit wires named after the
// probes, several changes per line, any timescale). Only what a port trace
// needs: wires and vectors up to 64 bits; real values are skipped.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <deque>
#include <vector>

class QIODevice;

namespace radio {

struct VcdSignal {
    QString name;       // reference name as declared: "enable", "D0"
    QString scope;      // enclosing scopes joined with "."
    QByteArray id;
    int width = 1;
};

struct VcdChange {
    qint64 time = 0;        // in timescale units
    int signal = -1;        // index into Signals()
    quint64 value = 0;      // low 64 bits
    bool known = true;      // false when a bit is x or z
    bool dumpvars = false;  // an initial value inside $dumpvars
};

class VcdReader {
public:
    explicit VcdReader(QIODevice& device);

    // Reads the declarations up to $enddefinitions. False with Error() set
    // when the input is not a VCD or ends inside them.
    bool ReadHeader();

    const std::vector<VcdSignal>& Signals() const { return signals_; }
    // Index of the signal called `name` (or "scope.name"), case ignored; -1 if none.
    int FindSignal(const QString& name) const;
    double NanosecondsPerUnit() const { return nsPerUnit_; }

    // The next value change. False at the end of the input, or on malformed
    // input with Error() set.
    bool Next(VcdChange& change);

    QString Error() const { return error_; }

private:
    bool NextToken(QByteArray& token);
    bool SkipToEnd(QList<QByteArray>* collected = nullptr);
    bool Fail(const QString& message);
    bool ReadValue(const QByteArray& bits, const QByteArray& id);

    QIODevice& device_;
    QList<QByteArray> tokens_;
    qsizetype nextToken_ = 0;
    qint64 line_ = 0;
    QString error_;
    std::vector<VcdSignal> signals_;
    QHash<QByteArray, std::vector<int>> byId_;
    double nsPerUnit_ = 1;
    qint64 time_ = 0;
    bool inDumpvars_ = false;
    std::deque<VcdChange> pending_;
};

} // namespace radio
