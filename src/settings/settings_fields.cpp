#include "settings_fields.h"

#include "rig/steps.h"

#include "rig/inpout.h"
#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "rig/tuner_state.h"
#include "rig/tuning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace settings {

using radio::LeadingNumber;

namespace {

constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();

// A reading that, made whole, fits a 32-bit signed number.
bool FitsInt32(double value)
{
    const double r = radio::RoundHalfEven(value);
    return std::isfinite(r) && r >= kInt32Min && r <= kInt32Max;
}

double Number(const QString& text) { return LeadingNumber(text); }

// The band as the main window will take it, at every step it offers: the
// control word of the lowest and the highest position must fit 32 bits.
// (At the 10 kHz step the top position may lie 5 kHz above the upper edge.)
bool ControlWordFits(const FieldTexts& f)
{
    radio::TunerState s;
    s.LowerBound = radio::RoundToInt32(Number(f.Text1));
    s.UpperBound = Number(f.Text2);
    s.IntermediateFreq = Number(f.Text3);
    for (const radio::StepChoice& step : radio::kStepChoices) {
        s.StepFactor = step.factor;
        const std::int32_t top = std::max<std::int32_t>(radio::SliderMaximum(s), 0);
        for (const std::int32_t position : {0, top}) {
            const double word = radio::ControlWordValue(s, position);
            if (!std::isfinite(word) || word > kInt32Max || word < kInt32Min) return false;
        }
    }
    return true;
}

bool DelayTooLong(double delay)
{
    const double r = radio::RoundHalfEven(delay);
    return !std::isfinite(r) || r > radio::kMaxDelayMs;
}

} // namespace

const QString& FieldTexts::Text(int n) const
{
    switch (n) {
    case 1: return Text1;
    case 2: return Text2;
    case 3: return Text3;
    case 4: return Text4;
    case 5: return Text5;
    case 6: return Text6;
    case 7: return Text7;
    case 8: return Text8;
    case 9: return Text9;
    default: return Text10;
    }
}

StoredCopy ReadStoredCopy(const radio::SettingsStore& store)
{
    using namespace radio;
    const QString zero = QStringLiteral("0");
    auto number = [&](const QString& section, const QString& key) {
        return LeadingNumber(store.ReadSetting(section, key, zero));
    };
    StoredCopy c;
    c.ButtomBoundary = number(kSettings, kBottomBoundary);
    c.TopBoundary = number(kSettings, kTopBoundary);
    c.ScanSpeed = number(kSettings, kScanSpeed);
    c.ScanSpeedFromTo = number(kSettings, kScanSpeedFromTo);
    c.ChannelScanSpeed = number(kSettings, kChannelScanSpeed);
    c.Delay1 = number(kSettings, kDelay1);
    c.Delay2 = number(kSettings, kDelay2);
    c.Log = number(kFlags, kLog);
    c.Gun = RoundToInt32(number(kSettings, kIntermediateFreq));
    c.Fr = RoundToInt32(number(kSettings, kTxOffset));
    c.WavLog = RoundToInt16(number(kFlags, kWavLog));
    return c;
}

bool Unchanged(const FieldTexts& f, const StoredCopy& c)
{
    return Number(f.Text3) == c.Gun && Number(f.Text4) == c.Fr
        && Number(f.Text1) == c.ButtomBoundary && Number(f.Text2) == c.TopBoundary
        && Number(f.Text5) == c.ScanSpeed && Number(f.Text6) == c.ScanSpeedFromTo
        && Number(f.Text7) == c.ChannelScanSpeed && Number(f.Text8) == c.Delay1
        && Number(f.Text9) == c.Delay2
        && c.Log == (f.Check1 ? 1 : 0) && c.WavLog == (f.Check2 ? 1 : 0)
        && Number(f.Text10) == 0;
}

QString DelayTooLongMessage()
{
    return QStringLiteral("Задержка не может быть больше %1 мс!").arg(radio::kMaxDelayMs);
}

std::optional<FieldProblem> FirstInvalidField(const FieldTexts& f)
{
    const double lower = Number(f.Text1);
    const double upper = Number(f.Text2);
    const double intermediate = Number(f.Text3);

    if (lower == 0 || !FitsInt32(lower)) return FieldProblem{1, kEdgeWrong};
    if (upper == 0 || !FitsInt32(upper)) return FieldProblem{2, kEdgeWrong};
    if (radio::RoundToInt32(lower) % 25 != 0) return FieldProblem{1, kEdgeNot25};
    if (radio::RoundToInt32(upper) % 25 != 0) return FieldProblem{2, kEdgeNot25};
    if (intermediate == 0 || !FitsInt32(intermediate)) return FieldProblem{3, kIfWrong};
    if (intermediate + lower < 0 || !ControlWordFits(f)) return FieldProblem{3, kIfWrong};
    for (int n : {5, 6, 7}) {
        const double speed = Number(f.Text(n));
        if (speed <= 0 || !FitsInt32(speed)) return FieldProblem{n, kSpeedWrong};
    }
    for (int n : {8, 9}) {
        const double delay = Number(f.Text(n));
        if (delay < 0) return FieldProblem{n, kDelayNegative};
        if (DelayTooLong(delay)) return FieldProblem{n, DelayTooLongMessage()};
    }
    return std::nullopt;
}

std::vector<StoreWrite> SettingsWrites(const FieldTexts& f)
{
    using namespace radio;
    return {
        {kSettings, kScanSpeed, f.Text5},
        {kSettings, kScanSpeedFromTo, f.Text6},
        {kSettings, kChannelScanSpeed, f.Text7},
        {kSettings, kTopBoundary, f.Text2},
        {kSettings, kBottomBoundary, f.Text1},
        {kSettings, kDelay1, f.Text8},
        {kSettings, kDelay2, f.Text9},
        {kSettings, kTxOffset, f.Text4},
        {kSettings, kIntermediateFreq, f.Text3},
        {kSettings, kFreq, f.Text10},
        {kFlags, kLog, f.Check1 ? QStringLiteral("1") : QStringLiteral("0")},
        {kFlags, kWavLog, f.Check2 ? QStringLiteral("1") : QStringLiteral("0")},
    };
}

} // namespace settings
