// The channel indicator: which memory channel the shown frequency is.

#include "form1.h"

#include "toolkit.h"

#include "base/leading_number.h"

#include <QLabel>

namespace mainwin {

void Form1::Timer5_Timer()
{
    const double shown = radio::LeadingNumber(Label1->text());
    const QString current = Label17->text();
    if (current != kNoChannel) {
        const double n = radio::LeadingNumber(current);
        if (n >= 1 && n <= 10 && shown == state_.ChanRx[static_cast<std::size_t>(n) - 1]) return;
        if (!Label9->text().isEmpty()) Label9->clear();
    }
    for (int i = 1; i <= 10; ++i) {
        if (state_.ChanRx[static_cast<std::size_t>(i - 1)] == shown) {
            Label17->setText(QString::number(i));
            Label9->setText(state_.ChanComment[static_cast<std::size_t>(i - 1)]);
            return;
        }
    }
    if (current != kNoChannel) Label17->setText(kNoChannel);
}

} // namespace mainwin
