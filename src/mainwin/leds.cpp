#include "leds.h"

#include <QFontDatabase>

namespace mainwin {

namespace {

QFont Pick(const QString& family, double pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(QFontDatabase::hasFamily(family) ? family : QStringLiteral("Monospace"));
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont LedDigitsFont(double pointSize) { return Pick(QStringLiteral("DSEG7 Classic"), pointSize, QFont::Bold); }
QFont LedTextFont(double pointSize) { return Pick(QStringLiteral("DSEG14 Classic"), pointSize); }
QFont LedSmallFont(double pointSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Black);
    return font;
}

bool LedFontsAvailable()
{
    return QFontDatabase::hasFamily(QStringLiteral("DSEG7 Classic")) &&
           QFontDatabase::hasFamily(QStringLiteral("DSEG14 Classic"));
}

} // namespace mainwin
