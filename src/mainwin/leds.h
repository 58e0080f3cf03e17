#pragma once
// LED-style fonts for the display panel, from Debian's fonts-dseg package:
// seven-segment digits for the frequency, fourteen-segment lettering for the
// indicators. Falls back to a plain monospace font when they are missing.

#include <QFont>

namespace mainwin {

QFont LedDigitsFont(double pointSize);   // "DSEG7 Classic"
QFont LedTextFont(double pointSize);     // "DSEG14 Classic"
QFont LedSmallFont(double pointSize);    // bold sans for the channel number
bool LedFontsAvailable();

} // namespace mainwin
