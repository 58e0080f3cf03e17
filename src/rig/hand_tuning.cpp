#include "hand_tuning.h"

#include "transceiver.h"
#include "tuning.h"

#include "base/leading_number.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace radio {

namespace {

constexpr double kMhzBelow = 1000;   // a unitless number below this is MHz

QString WithoutBlanks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace()) out.append(c);
    return out;
}

} // namespace

std::optional<double> ReadTypedKhz(QStringView text)
{
    // ASCII digits only: \d would take digits of every script.
    static const QRegularExpression form(QStringLiteral("^([0-9]+)(?:[.,]([0-9]*))?(mhz|khz|m|k)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString compact = WithoutBlanks(text);
    const QRegularExpressionMatch m = form.match(compact);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = (m.captured(1) + u'.' + m.captured(2) + u'0').toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const QString unit = m.captured(3).toLower();
    const bool mhz = unit.isEmpty() ? value < kMhzBelow : unit.startsWith(u'm');
    return mhz ? value * 1000.0 : value;
}

std::optional<std::int32_t> PositionInBand(const TunerState& s, double khz, std::int32_t maximum)
{
    if (!std::isfinite(khz) || khz < s.LowerBound || khz > s.UpperBound) return std::nullopt;
    return ClampPosition(PositionOf(s, khz), maximum);
}

TypedTuning JudgeTyped(const TunerState& s, std::int32_t maximum, QStringView text)
{
    TypedTuning t;
    if (WithoutBlanks(text).isEmpty()) return t;
    const auto khz = ReadTypedKhz(text);
    if (!khz) {
        t.verdict = TypedVerdict::NotFrequency;
        t.message = QStringLiteral("Не удалось прочитать частоту \"%1\". Введите её в MHz с точкой (145.5) "
                                   "или в kHz (145500).")
                        .arg(text.trimmed().left(32));
        return t;
    }
    t.khz = *khz;
    const auto position = PositionInBand(s, *khz, maximum);
    if (!position) {
        t.verdict = TypedVerdict::OutOfBand;
        t.message = QStringLiteral("Частота %1 kHz не входит в заданный диапазон (от %2 до %3 kHz)!")
                        .arg(PlainNumber(*khz), QString::number(s.LowerBound), PlainNumber(s.UpperBound));
        return t;
    }
    t.verdict = TypedVerdict::Tuned;
    t.position = *position;
    return t;
}

TypedTuning TuneTypedByHand(Transceiver& radio, QStringView text)
{
    if (!radio.CanTune()) {
        TypedTuning t;
        t.verdict = TypedVerdict::Locked;
        return t;
    }
    TypedTuning t = JudgeTyped(radio.State(), radio.Maximum(), text);
    if (t.verdict == TypedVerdict::Tuned) radio.TuneByHand(t.position);
    return t;
}

std::optional<std::int32_t> SteppedPosition(std::int32_t position, std::int32_t maximum, int steps)
{
    const std::int32_t to = ClampPosition(static_cast<std::int64_t>(position) + steps, maximum);
    if (to == position) return std::nullopt;
    return to;
}

bool StepByHand(Transceiver& radio, int steps)
{
    if (!radio.CanTune()) return false;
    const auto to = SteppedPosition(radio.Position(), radio.Maximum(), steps);
    if (!to) return false;
    radio.TuneByHand(*to);
    return true;
}

int WheelNotches::Add(int angleDelta)
{
    constexpr long long kNotch = 120;
    long long rest = rest_;
    if ((angleDelta > 0 && rest < 0) || (angleDelta < 0 && rest > 0)) rest = 0;
    rest += angleDelta;
    const long long notches = rest / kNotch;   // toward zero: the remainder keeps its sign
    rest_ = static_cast<int>(rest - notches * kNotch);
    return static_cast<int>(notches);
}

} // namespace radio
