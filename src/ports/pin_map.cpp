/*
 * Parses, formats and supplies defaults for the text that maps each synthesizer line to a pin, in
 * either GPIO-offset or FTDI-bit naming. ParsePinMap splits the text into entries, reads each pin
 * through ParsePin and checks the whole map, routing every fault through one message builder.
 * FormatPinMap writes a map back through PinText in the same form, so its output parses again to
 * the same map. DefaultPinMap is both the answer for an empty text and the example shown when
 * lines are missing.
 */
#include "pin_map.h"

#include <QRegularExpression>
#include <QStringList>

namespace radio {

namespace {

// Listed in enum order, so a line's position here equals its index into PinMap::lines and into the
// `named` flags.
constexpr std::array<PinLine, kPinLineCount> kAllLines = {PinLine::Enable, PinLine::Clock, PinLine::Data,
                                                          PinLine::Band, PinLine::Carrier};

// Highest GPIO offset taken here; the chip itself refuses offsets it lacks.
constexpr int kMaxGpioOffset = 65535;

// FTDI text is read case-blind. "ADBUS5", "ad5", "D5" and a bare "5" all give 5, and anything
// outside 0..7 is refused. GPIO text must be one to five ASCII digits no larger than
// kMaxGpioOffset, so "00017" gives 17.
std::optional<int> ParsePin(QString text, PinNaming naming)
{
    if (naming == PinNaming::FtdiBit) {
        text = text.toUpper();
        // "ADBUS" is tried before "AD", and "AD" before "D". Otherwise "ADBUS3" would lose only
        // "AD" and leave "BUS3", which is refused.
        for (const char* prefix : {"ADBUS", "AD", "D"}) {
            const QString p = QString::fromLatin1(prefix);
            if (text.startsWith(p)) {
                text = text.mid(p.size());
                break;
            }
        }
        if (text.size() != 1 || text[0] < u'0' || text[0] > u'7') return std::nullopt;
        return text[0].unicode() - u'0';
    }
    if (text.isEmpty() || text.size() > 5) return std::nullopt;
    // isDigit also accepts non-ASCII digits, which toInt would not read, so anything above code
    // 127 is refused too.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
    const int value = text.toInt();
    if (value > kMaxGpioOffset) return std::nullopt;
    return value;
}

QString PinText(const PinAssignment& a, PinNaming naming)
{
    // For example {24, inverted} gives "!24" in GPIO naming, and {3, not inverted} gives "D3" in
    // FTDI naming.
    const QString pin = naming == PinNaming::FtdiBit ? QStringLiteral("D%1").arg(a.pin) : QString::number(a.pin);
    return a.inverted ? QStringLiteral("!") + pin : pin;
}

QString Expected(PinNaming naming)
{
    return naming == PinNaming::FtdiBit ? QStringLiteral("D0…D7") : QStringLiteral("номер линии (0, 1, 2 …)");
}

} // namespace

const char* PinLineName(PinLine line)
{
    switch (line) {
    case PinLine::Enable: return "enable";
    case PinLine::Clock: return "clock";
    case PinLine::Data: return "data";
    case PinLine::Band: return "band";
    case PinLine::Carrier: return "carrier";
    }
    return "?";
}

PinMap DefaultPinMap(PinNaming naming)
{
    PinMap map;
    const std::array<int, kPinLineCount> pins =
        naming == PinNaming::FtdiBit ? std::array<int, kPinLineCount>{0, 1, 2, 3, 4}
                                     : std::array<int, kPinLineCount>{17, 27, 22, 23, 24};
    // Fills only the pin numbers in enum order. Every line keeps inverted = false.
    for (std::size_t i = 0; i < pins.size(); ++i) map.lines[i].pin = pins[i];
    return map;
}

std::optional<PinMap> ParsePinMap(const QString& text, PinNaming naming, QString* error)
{
    // Every fault returns through here, so each message carries the same "[Port] Pins" prefix and
    // `error` may be null.
    auto fail = [error](const QString& why) -> std::optional<PinMap> {
        if (error) *error = QStringLiteral("Ошибка в настройке [Port] Pins: %1").arg(why);
        return std::nullopt;
    };
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    // Blanks, commas and semicolons all split entries, so "enable=17,clock=27; data=22" gives
    // three entries. Blank-only text gives none and means the default map.
    const QStringList entries = text.split(separators, Qt::SkipEmptyParts);
    if (entries.isEmpty()) return DefaultPinMap(naming);

    PinMap map;
    std::array<bool, kPinLineCount> named{};
    for (const QString& entry : entries) {
        const qsizetype eq = entry.indexOf(u'=');
        // indexOf gives -1 when there is no '=' and 0 for an entry such as "=27". Both lack a line
        // name.
        if (eq <= 0)
            return fail(QStringLiteral("запись \"%1\" не имеет вида линия=вывод (например clock=%2).")
                            .arg(entry, naming == PinNaming::FtdiBit ? QStringLiteral("D1") : QStringLiteral("27")));
        // Line names are matched case-blind, so "Clock=27" names the clock line.
        const QString name = entry.left(eq).trimmed().toLower();
        QString pinText = entry.mid(eq + 1).trimmed();
        std::optional<PinLine> line;
        for (PinLine l : kAllLines)
            if (name == QString::fromLatin1(PinLineName(l))) line = l;
        if (!line)
            return fail(QStringLiteral("неизвестная линия \"%1\"; линии: enable, clock, data, band, carrier.")
                            .arg(entry.left(eq)));
        const auto index = static_cast<std::size_t>(*line);
        // A second entry for a line is refused rather than replacing the first.
        if (named[index]) return fail(QStringLiteral("линия %1 указана дважды.").arg(name));
        bool inverted = false;
        if (pinText.startsWith(u'!')) {
            inverted = true;
            pinText = pinText.mid(1).trimmed();
        }
        const std::optional<int> pin = ParsePin(pinText, naming);
        if (!pin)
            return fail(QStringLiteral("вывод \"%1\" линии %2 не понят; нужен %3.")
                            .arg(entry.mid(eq + 1), name, Expected(naming)));
        // Pins are compared without their inversion, so "clock=!27 data=27" is refused as a shared
        // pin. Only the lines already read are compared, and each pair is therefore checked once.
        for (PinLine other : kAllLines)
            if (named[static_cast<std::size_t>(other)] && map[other].pin == *pin)
                return fail(QStringLiteral("линии %1 и %2 на одном выводе %3.")
                                .arg(QString::fromLatin1(PinLineName(other)), name,
                                     PinText({*pin, false}, naming)));
        map[*line] = {*pin, inverted};
        named[index] = true;
    }
    QStringList missing;
    for (PinLine l : kAllLines)
        if (!named[static_cast<std::size_t>(l)]) missing << QString::fromLatin1(PinLineName(l));
    // For example "enable=17 clock=27" stops here naming data, band and carrier, and it quotes the
    // full default map as a model.
    if (!missing.isEmpty())
        return fail(QStringLiteral("не указаны линии: %1 (нужны все пять: %2).")
                        .arg(missing.join(QStringLiteral(", ")), FormatPinMap(DefaultPinMap(naming), naming)));
    return map;
}

QString FormatPinMap(const PinMap& map, PinNaming naming)
{
    QStringList parts;
    // The default GPIO map gives "enable=17 clock=27 data=22 band=23 carrier=24".
    for (PinLine l : kAllLines)
        parts << QStringLiteral("%1=%2").arg(QString::fromLatin1(PinLineName(l)), PinText(map[l], naming));
    return parts.join(u' ');
}

} // namespace radio
