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
    int scope = -1;     // innermost enclosing scope (index into Scopes()), -1 for none
    QByteArray id;
    int width = 1;
};

// Scopes form a tree, so that deep nesting costs one entry per scope rather
// than a full path per signal.
struct VcdScope {
    QString name;
    int parent = -1;    // index into Scopes(), -1 at the top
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
    const std::vector<VcdScope>& Scopes() const { return scopes_; }
    // The enclosing scopes of a signal joined with ".": "top.cpu".
    QString ScopePath(int scope) const;
    // Index of the signal called `name` (or "scope.name" with the whole
    // scope path), case ignored; -1 if none.
    int FindSignal(const QString& name) const;

    // Limits Next() to the changes of these signals (by default, all). Many
    // declarations may share one id; only the ones asked for cost anything.
    void Watch(const std::vector<int>& signalIndexes);
    double NanosecondsPerUnit() const { return nsPerUnit_; }

    // The next value change. False at the end of the input, or on malformed
    // input with Error() set.
    bool Next(VcdChange& change);

    // Says what went wrong and where; text from the file in it is Printable().
    QString Error() const { return error_; }

private:
    bool NextToken(QByteArray& token);
    bool SkipToEnd(QList<QByteArray>* collected = nullptr);
    bool Fail(const QString& message);
    bool ReadValue(const QByteArray& bits, const QByteArray& id);
    bool IsCalled(const VcdSignal& signal, QStringView name) const;

    QIODevice& device_;
    QList<QByteArray> tokens_;
    qsizetype nextToken_ = 0;
    qint64 line_ = 0;
    QString error_;
    std::vector<VcdSignal> signals_;
    std::vector<VcdScope> scopes_;
    QHash<QByteArray, std::vector<int>> byId_;      // every declaration of an id
    QHash<QByteArray, std::vector<int>> watched_;   // those Watch() asked for
    bool watchAll_ = true;
    double nsPerUnit_ = 1;
    qint64 time_ = 0;
    bool inDumpvars_ = false;
    std::deque<VcdChange> pending_;
};

// Text from a file made safe to show on a terminal: control characters
// (escape sequences, bells, carriage returns) and bidirectional overrides
// appear as \xHH or \uHHHH.
QString Printable(QStringView text);
QString Printable(const QByteArray& latin1);

} // namespace radio
