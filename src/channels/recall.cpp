/*
 * Recalls stored channels onto the main window from its ten number buttons and its previous and
 * next arrows. Each recall reads the channel's RX and comment from the main window's State() and
 * sets the comment and channel label on Radio(). It then hands sent1 the position PositionOf gives
 * for that RX. The arrows pick their target from the channel label now shown, counting down or up
 * from it and wrapping round. When no channel is shown, they start from the lowest stored channel
 * or from the shown frequency. A channel outside the band edges is refused with a message.
 */
#include "recall.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"

#include "base/leading_number.h"
#include "rig/tuning.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace channels {

namespace {

const QString kOutOfBand = QStringLiteral("Данный канал не входит в заданный диапазан!");

} // namespace

// Parenting to the form makes the form delete this object, and with it the connections made in
// AttachChannelRecall.
ChannelRecall::ChannelRecall(mainwin::Form1& form) : QObject(&form), form_(form) {}

bool ChannelRecall::Stored(int k) const
{
    // Any k outside 1..10 reads as not stored; a slot counts as stored when its RX is nonzero.
    return k >= 1 && k <= 10 && form_.State().ChanRx[static_cast<std::size_t>(k - 1)] != 0;
}

bool ChannelRecall::InBand(int k) const
{
    const auto& s = form_.State();
    const double r = s.ChanRx[static_cast<std::size_t>(k - 1)];
    // Both band edges are inclusive.
    return s.LowerBound <= r && r <= s.UpperBound;
}

void ChannelRecall::Recall(int k, const QString& label17)
{
    auto& s = form_.State();
    form_.CoMMent();
    form_.Radio().SetComment(s.ChanComment[static_cast<std::size_t>(k - 1)]);
    // Only the RX frequency is used to tune, turned into a slider position by PositionOf.
    form_.sent1(radio::PositionOf(s, s.ChanRx[static_cast<std::size_t>(k - 1)]));
    form_.Radio().SetChannelShown(label17);
}

void ChannelRecall::NumberButton(int k)
{
    // The channel number is recorded even when Check3 is checked and nothing is recalled.
    form_.State().CurrentChannel = k;
    if (form_.Check3->isChecked()) return;
    if (!InBand(k)) {
        form_.Kit().Error(&form_, kOutOfBand);
        return;
    }
    // Number buttons label the channel with two leading spaces; the arrows use the bare number.
    Recall(k, QStringLiteral("  ") + QString::number(k));
}

int ChannelRecall::PreviousTarget() const
{
    const QString label = form_.Radio().ChannelShown();
    if (label == mainwin::kNoChannel) {
        for (int k = 1; k <= 10; ++k)
            if (Stored(k)) return k;
        return 0;
    }
    const int n = radio::RoundToInt32(radio::LeadingNumber(label));
    // Counts down from the shown channel, then wraps from 10. With 3 shown and {5, 8} stored,
    // nothing is found at 2 or 1, then 10, 9, 8 gives 8. The shown channel itself is never chosen,
    // so when it is the only stored one the result is 0.
    for (int k = std::min(n - 1, 10); k >= 1; --k)
        if (Stored(k)) return k;
    for (int k = 10; k >= n + 1; --k)
        if (Stored(k)) return k;
    return 0;
}

int ChannelRecall::NextTarget() const
{
    const auto& s = form_.State();
    const QString label = form_.Radio().ChannelShown();
    if (label == mainwin::kNoChannel) {
        // The first stored channel by number whose RX is above the shown frequency is taken. When
        // none is above, the lowest stored channel is taken.
        const double shown = form_.Radio().ShownKhz();
        for (int k = 1; k <= 10; ++k)
            if (Stored(k) && s.ChanRx[static_cast<std::size_t>(k - 1)] > shown) return k;
        for (int k = 1; k <= 10; ++k)
            if (Stored(k)) return k;
        return 0;
    }
    const int n = radio::RoundToInt32(radio::LeadingNumber(label));
    // Counts up from the shown channel, then wraps from 1. With 8 shown and {2, 5} stored, nothing
    // is found at 9 or 10, then 2 is found. The wrap runs through n + 1, so with 3 shown and only
    // 3 stored the result is 3.
    for (int k = std::max(n + 1, 1); k <= 10; ++k)
        if (Stored(k)) return k;
    for (int k = 1; k <= std::min(n + 1, 10); ++k)
        if (Stored(k)) return k;
    return 0;
}

void ChannelRecall::Previous()
{
    const int k = PreviousTarget();
    // No target: nothing happens and no message is shown.
    if (k == 0) return;
    // Outside the band a channel has no slider position, so even in
    // channel-scan mode (where the band test is otherwise skipped) it is
    // refused with the usual message.
    if (!InBand(k)) {
        form_.Kit().Error(&form_, kOutOfBand);
        return;
    }
    Recall(k, QString::number(k));
}

void ChannelRecall::Next()
{
    const int k = NextTarget();
    if (k == 0) return;
    if (!InBand(k)) {
        // This message names the channel, unlike the one from the number buttons and "<-".
        form_.Kit().Error(&form_, QStringLiteral("Канал ") + QString::number(k) +
                                      QStringLiteral(" не входит в заданный диапазон!"));
        return;
    }
    Recall(k, QString::number(k));
}

ChannelRecall* AttachChannelRecall(mainwin::Form1& form)
{
    auto* recall = new ChannelRecall(form);
    // Each lambda captures its own k, so button k recalls channel k.
    for (int k = 1; k <= 10; ++k)
        QObject::connect(form.ChannelButton(k), &QPushButton::clicked, recall, [recall, k] { recall->NumberButton(k); });
    QObject::connect(form.Command15, &QPushButton::clicked, recall, &ChannelRecall::Previous);
    QObject::connect(form.Command16, &QPushButton::clicked, recall, &ChannelRecall::Next);
    return recall;
}

} // namespace channels
