/*
 * Checks a store file's raw bytes and stops at the first problem. It looks for a leading
 * byte-order mark, then, line by line, for control bytes, invalid UTF-8, or a line that is neither
 * a comment, a section nor a name=value entry. It returns the reason with the 1-based line number,
 * or an empty string.
 */
#include "store_content.h"

#include <QStringDecoder>

namespace radio {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView Trimmed(QByteArrayView line)
{
    while (!line.isEmpty() && IsBlank(line.front())) line = line.sliced(1);
    while (!line.isEmpty() && IsBlank(line.back())) line.chop(1);
    return line;
}

} // namespace

QString StoreContentProblem(const QByteArray& content)
{
    if (content.startsWith("\xEF\xBB\xBF") || content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        return QStringLiteral("файл начинается с метки порядка байтов (BOM); сохраните его в UTF-8 без неё");

    int lineNumber = 0;
    qsizetype pos = 0;
    while (pos < content.size()) {
        ++lineNumber;
        // A last line without a newline runs to the end; a final newline ends the loop without
        // adding an empty line.
        qsizetype end = content.indexOf('\n', pos);
        if (end < 0) end = content.size();
        QByteArrayView line(content.constData() + pos, end - pos);
        pos = end + 1;
        // Only a trailing carriage return is dropped, so CRLF files pass; one inside a line is
        // caught as a control byte.
        if (line.endsWith('\r')) line.chop(1);

        for (const char c : line) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7F)
                return QStringLiteral("в строке %1 управляющий символ (код %2)").arg(lineNumber).arg(u);
        }
        // A fresh stateless decoder for each line judges that line on its own bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(line);
        if (utf8.hasError())
            return QStringLiteral("строка %1 не в кодировке UTF-8").arg(lineNumber);

        const QByteArrayView trimmed = Trimmed(line);
        if (trimmed.isEmpty() || trimmed.front() == ';') continue;
        if (trimmed.front() == '[') {
            if (!trimmed.contains(']'))
                return QStringLiteral("в строке %1 у имени раздела нет закрывающей скобки «]»").arg(lineNumber);
            continue;
        }
        // The part before a comment must be a "name=value" entry.
        const qsizetype comment = trimmed.indexOf(';');
        // Only the text before the first ';' counts: "key;x=1" is rejected because "key" has no
        // '='.
        const QByteArrayView entry = comment < 0 ? trimmed : trimmed.first(comment);
        if (!entry.contains('='))
            return QStringLiteral("строка %1 не раздел и не запись «имя=значение»: %2")
                .arg(lineNumber)
                .arg(text.trimmed().left(60));
    }
    return {};
}

} // namespace radio
