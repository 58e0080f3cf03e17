/*
 * Parses VCD text token by token from a QIODevice. ReadHeader must run first: it records scopes as
 * a parent-linked tree, each $var as a signal under its id, and the timescale. Next then turns
 * value changes into VcdChange records, queueing one per declaration of the changed id, or per
 * watched declaration once Watch was called, and hands them out one at a time. The first error
 * ends reading and stays in Error().
 */
#include "vcd_reader.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace radio {

VcdReader::VcdReader(QIODevice& device) : device_(device) {}

bool VcdReader::Fail(const QString& message)
{
    // Only the first failure is kept; later calls still return false.
    if (error_.isEmpty()) error_ = QStringLiteral("line %1: %2").arg(line_).arg(message);
    return false;
}

bool VcdReader::NextToken(QByteArray& token)
{
    while (nextToken_ >= tokens_.size()) {
        // Read until readLine() gives nothing: atEnd() on a pipe says "end"
        // before anything has arrived.
        const QByteArray line = device_.readLine();
        if (line.isEmpty()) return false;
        ++line_;
        // simplified() turns every run of whitespace, CR and LF included, into one space;
        // removeAll drops the empty token a blank line leaves, so the loop reads on.
        tokens_ = line.simplified().split(' ');
        tokens_.removeAll(QByteArray());
        nextToken_ = 0;
    }
    token = tokens_[nextToken_++];
    return true;
}

bool VcdReader::SkipToEnd(QList<QByteArray>* collected)
{
    QByteArray token;
    while (NextToken(token)) {
        if (token == "$end") return true;
        if (collected) collected->append(token);
    }
    return Fail(QStringLiteral("the file ends inside a $ section (truncated?)"));
}

bool VcdReader::ReadHeader()
{
    static const QRegularExpression timescaleForm(QStringLiteral(R"(^(\d+)\s*(s|ms|us|ns|ps|fs)$)"));
    int scope = -1;
    QByteArray token;
    bool anyToken = false;
    while (NextToken(token)) {
        anyToken = true;
        if (!token.startsWith('$'))
            return Fail(QStringLiteral("not a VCD file (\"%1\" outside a declaration)")
                            .arg(Printable(token.left(40))));
        if (token == "$enddefinitions") {
            if (!SkipToEnd()) return false;
            if (signals_.empty()) return Fail(QStringLiteral("the file declares no signals"));
            return true;
        }
        QList<QByteArray> words;
        if (!SkipToEnd(&words)) return false;
        if (token == "$timescale") {
            const QString text = QString::fromLatin1(words.join(' '));
            // The words are joined with a space, so "10ns" and "10 ns" both match; "10 us" gives
            // 10 * 1e3 = 10000 ns per unit.
            const QRegularExpressionMatch m = timescaleForm.match(text);
            if (!m.hasMatch()) return Fail(QStringLiteral("unreadable timescale \"%1\"").arg(Printable(text.left(40))));
            static const QHash<QString, double> unitNs = {
                {QStringLiteral("s"), 1e9},   {QStringLiteral("ms"), 1e6}, {QStringLiteral("us"), 1e3},
                {QStringLiteral("ns"), 1.0},  {QStringLiteral("ps"), 1e-3}, {QStringLiteral("fs"), 1e-6}};
            nsPerUnit_ = m.captured(1).toDouble() * unitNs.value(m.captured(2));
        } else if (token == "$scope") {
            // The scope name is the second word; the new scope's parent is the current one, and it
            // becomes current.
            scopes_.push_back({words.size() >= 2 ? QString::fromLatin1(words[1]) : QString(), scope});
            scope = static_cast<int>(scopes_.size()) - 1;
        } else if (token == "$upscope") {
            // An extra $upscope at the top is ignored.
            if (scope >= 0) scope = scopes_[static_cast<std::size_t>(scope)].parent;
        } else if (token == "$var") {
            // $var type size id reference [range] $end
            bool ok = false;
            // Width is the second word; several declarations may share an id, each index listed
            // under it in byId_. A range word after the reference is ignored.
            const int width = words.size() >= 4 ? words[1].toInt(&ok) : 0;
            if (!ok || width <= 0) return Fail(QStringLiteral("malformed $var declaration"));
            VcdSignal signal;
            signal.width = width;
            signal.id = words[2];
            signal.name = QString::fromLatin1(words[3]);
            signal.scope = scope;
            byId_[signal.id].push_back(static_cast<int>(signals_.size()));
            signals_.push_back(signal);
        }
        // $date, $version, $comment and the like carry nothing we need.
    }
    if (!anyToken) return Fail(QStringLiteral("the file is empty"));
    return Fail(QStringLiteral("the file ends before $enddefinitions (truncated, or not a VCD file)"));
}

QString VcdReader::ScopePath(int scope) const
{
    QStringList names;
    for (; scope >= 0; scope = scopes_[static_cast<std::size_t>(scope)].parent)
        names.prepend(scopes_[static_cast<std::size_t>(scope)].name);
    return names.join(u'.');
}

bool VcdReader::IsCalled(const VcdSignal& signal, QStringView name) const
{
    if (name.compare(signal.name, Qt::CaseInsensitive) == 0) return true;
    // "scope.name": match the scopes from the innermost outwards, so that a
    // deep tree costs no more than the length of `name`.
    if (!name.endsWith(signal.name, Qt::CaseInsensitive)) return false;
    name.chop(signal.name.size());
    if (!name.endsWith(u'.')) return false;
    name.chop(1);
    // For "top.cpu.enable": after "enable" and the dot go, "cpu" is chopped, then ".", then "top";
    // the text must be used up exactly at the top scope, so "cpu.enable" or "xtop.cpu.enable"
    // fail.
    for (int scope = signal.scope; scope >= 0;) {
        const VcdScope& s = scopes_[static_cast<std::size_t>(scope)];
        if (!name.endsWith(s.name, Qt::CaseInsensitive)) return false;
        name.chop(s.name.size());
        scope = s.parent;
        if (scope < 0) break;
        if (!name.endsWith(u'.')) return false;
        name.chop(1);
    }
    return name.isEmpty();
}

int VcdReader::FindSignal(const QString& name) const
{
    // The first declaration in file order wins when several match.
    for (std::size_t i = 0; i < signals_.size(); ++i)
        if (IsCalled(signals_[i], name)) return static_cast<int>(i);
    return -1;
}

void VcdReader::Watch(const std::vector<int>& signalIndexes)
{
    // Even an empty list ends watch-all, after which Next yields no changes.
    watchAll_ = false;
    watched_.clear();
    for (int index : signalIndexes) {
        if (index < 0 || index >= static_cast<int>(signals_.size())) continue;
        std::vector<int>& list = watched_[signals_[static_cast<std::size_t>(index)].id];
        // Duplicates are kept once and each id's list is sorted, so changes come out in
        // declaration order.
        if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
    }
    for (auto& list : watched_) std::sort(list.begin(), list.end());
}

bool VcdReader::ReadValue(const QByteArray& bits, const QByteArray& id)
{
    const auto found = byId_.constFind(id);
    // An undeclared id fails even when it is not watched.
    if (found == byId_.constEnd())
        return Fail(QStringLiteral("value for undeclared signal id \"%1\"").arg(Printable(id.left(40))));
    VcdChange change;
    change.time = time_;
    change.dumpvars = inDumpvars_;
    // Bits are read most significant first, so "b101" gives 5 and a wider vector keeps its low 64
    // bits; an x or z bit leaves 0 and marks the whole value unknown.
    for (char c : bits) {
        change.value <<= 1;
        switch (c) {
        case '0': break;
        case '1': change.value |= 1; break;
        case 'x': case 'X': case 'z': case 'Z': change.known = false; break;
        default: return Fail(QStringLiteral("bad value \"%1\"").arg(Printable(bits.left(70))));
        }
    }
    if (!watchAll_) {
        const auto watched = watched_.constFind(id);
        if (watched == watched_.constEnd()) return true;
        for (int index : *watched) {
            change.signal = index;
            pending_.push_back(change);
        }
        return true;
    }
    for (int index : *found) {
        change.signal = index;
        pending_.push_back(change);
    }
    return true;
}

bool VcdReader::Next(VcdChange& change)
{
    QByteArray token;
    while (pending_.empty()) {
        // After an error Next returns false without reading further.
        if (!error_.isEmpty() || !NextToken(token)) return false;
        const char first = token.at(0);
        if (first == '#') {
            bool ok = false;
            const qint64 time = token.mid(1).toLongLong(&ok);
            if (!ok || time < 0) return Fail(QStringLiteral("bad time stamp \"%1\"").arg(Printable(token.left(40))));
            // Time stamps must not go backwards; an equal one continues the same time.
            if (time < time_) return Fail(QStringLiteral("time goes backwards at #%1").arg(time));
            time_ = time;
        } else if (first == '$') {
            // $dumpvars sets the flag until the next $end; $dumpall, $dumpon and $dumpoff are
            // passed over, and any other section is skipped whole.
            if (token == "$dumpvars") inDumpvars_ = true;
            else if (token == "$end") inDumpvars_ = false;
            else if (token != "$dumpall" && token != "$dumpon" && token != "$dumpoff" && !SkipToEnd()) return false;
        } else if (first == 'b' || first == 'B' || first == 'r' || first == 'R') {
            QByteArray id;
            if (!NextToken(id)) return Fail(QStringLiteral("the file ends inside a value change (truncated?)"));
            // Real values are checked for a declared id and skipped.
            if (first == 'r' || first == 'R') {
                if (!byId_.contains(id))
                    return Fail(QStringLiteral("value for undeclared signal id \"%1\"").arg(Printable(id.left(40))));
                continue;
            }
            if (token.size() < 2) return Fail(QStringLiteral("empty vector value"));
            if (!ReadValue(token.mid(1), id)) return false;
        } else if (QByteArray("01xXzZ").contains(first)) {
            if (token.size() < 2) return Fail(QStringLiteral("value \"%1\" without a signal id").arg(Printable(token.left(1))));
            if (!ReadValue(token.left(1), token.mid(1))) return false;
        } else {
            return Fail(QStringLiteral("unexpected \"%1\"").arg(Printable(token.left(40))));
        }
    }
    change = pending_.front();
    pending_.pop_front();
    return true;
}

QString Printable(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Bidirectional marks, embeddings, overrides and isolates are escaped too, since they can
        // reorder how a terminal shows the text.
        const bool bidi = u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (c.category() == QChar::Other_Control || bidi) {
            const QString hex = QString::number(u, 16).toUpper();
            shown += u < 0x100 ? QStringLiteral("\\x") + hex.rightJustified(2, u'0')
                               : QStringLiteral("\\u") + hex.rightJustified(4, u'0');
        } else {
            shown += c;
        }
    }
    return shown;
}

QString Printable(const QByteArray& latin1)
{
    return Printable(QString::fromLatin1(latin1));
}

} // namespace radio
