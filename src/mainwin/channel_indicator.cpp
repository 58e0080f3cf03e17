// The channel indicator: which memory channel the shown frequency is.

#include "form1.h"

#include "toolkit.h"

#include "base/leading_number.h"

#include <QLabel>

namespace mainwin {

void Form1::Timer5_Timer()
{
    const double shown = radio_.ShownKhz();
    const QString current = radio_.ChannelShown();
    if (current != kNoChannel) {
        const double n = radio::LeadingNumber(current);
        if (n >= 1 && n <= 10 && shown == state_.ChanRx[static_cast<std::size_t>(n) - 1]) return;
        radio_.SetComment(QString());
    }
    for (int i = 1; i <= 10; ++i) {
        if (state_.ChanRx[static_cast<std::size_t>(i - 1)] == shown) {
            radio_.SetChannelShown(QString::number(i));
            radio_.SetComment(state_.ChanComment[static_cast<std::size_t>(i - 1)]);
            return;
        }
    }
    if (current != kNoChannel) radio_.SetChannelShown(kNoChannel);
}

} // namespace mainwin
