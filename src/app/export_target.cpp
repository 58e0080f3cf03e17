#include "export_target.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace app {

QString WriteExport(const QString& file, const QByteArray& data, QTextStream& standardOutput)
{
    if (file == QStringLiteral("-")) {
        // The stream's flush also flushes the file under it: a full disk or a
        // closed standard output shows here, not after the program said done.
        standardOutput << QString::fromUtf8(data);
        standardOutput.flush();
        if (standardOutput.status() == QTextStream::Ok) return {};
        const QString why = standardOutput.device() ? standardOutput.device()->errorString() : QString();
        return QStringLiteral("Не удалось записать в стандартный вывод: %1")
            .arg(why.isEmpty() ? QStringLiteral("ошибка записи") : why);
    }
    const QFileInfo target(file);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        // A pipe or a device: there is nothing to replace, and no temporary
        // file can go beside it (/dev).
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(data) != data.size() || !f.flush()) {
            return QStringLiteral("Не удалось записать файл %1: %2").arg(file, f.errorString());
        }
        f.close();
        if (f.error() != QFileDevice::NoError)
            return QStringLiteral("Не удалось записать файл %1: %2").arg(file, f.errorString());
        return {};
    }
    // Written beside the target and renamed: a failed export leaves an
    // older file of the same name as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        return QStringLiteral("Не удалось записать файл %1: %2").arg(file, f.errorString());
    return {};
}

} // namespace app
