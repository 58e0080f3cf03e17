#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace radio {

namespace {

QString IndexName(const QString& section, const QString& key)
{
    return (section + u'/' + key).toLower();
}

QString ValueText(const QVariant& value)
{
    // A hand-written value with an unquoted comma comes back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// Why the file's state cannot be known (a folder on the way that may not be
// searched, a link loop, ...), or empty when it is there or plainly absent.
QString InaccessibleReason(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return {};
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return {};   // absent: a fresh store
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath) : path_(filePath)
{
    const QFileInfo info(path_);
    // A file we cannot even see may hold the user's settings: never take it
    // for a fresh store.
    const QString inaccessible = info.exists() ? QString() : InaccessibleReason(path_);
    if (!inaccessible.isEmpty()) {
        readable_ = false;
        openingProblem_ = inaccessible;
    } else if (info.exists()) {
        QFile probe(path_);
        if (info.isDir()) {
            readable_ = false;
            openingProblem_ = QStringLiteral("это папка, а не файл");
        } else if (!probe.open(QIODevice::ReadOnly)) {
            readable_ = false;
            openingProblem_ = probe.errorString();
        }
    }
    if (readable_) {
        settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
        if (settings_->status() != QSettings::NoError) {
            readable_ = false;
            openingProblem_ = settings_->status() == QSettings::FormatError
                                  ? QStringLiteral("файл повреждён")
                                  : QStringLiteral("нет доступа к файлу");
            settings_.reset();
        }
    }
    if (!readable_) {
        openingProblem_ = QStringLiteral("Не удалось прочитать файл настроек %1 (%2). "
                                         "Программа работает с настройками по умолчанию; "
                                         "изменения не будут сохранены в этот файл.")
                              .arg(QDir::toNativeSeparators(path_), openingProblem_);
    }
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::DefaultPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Telvaro/Telvaro.ini");
}

void SettingsStore::RebuildIndex() const
{
    index_.clear();
    if (settings_) {
        const QStringList keys = settings_->allKeys();
        for (const QString& k : keys) index_.insert(k.toLower(), k);
    }
    indexValid_ = true;
}

QString SettingsStore::ActualKey(const QString& section, const QString& key) const
{
    const QString exact = section + u'/' + key;
    if (settings_->contains(exact)) return exact;
    const QString name = IndexName(section, key);
    if (indexValid_) {
        const auto it = index_.constFind(name);
        if (it != index_.constEnd() && settings_->contains(*it)) return *it;
    }
    // Not known (yet): another store on the same file or a hand edit may
    // have added it since the names were last listed.
    RebuildIndex();
    return index_.value(name);
}

QString SettingsStore::ReadSetting(const QString& section, const QString& key,
                                   const QString& defaultValue) const
{
    const QString name = IndexName(section, key);
    const auto mem = memoryOnly_.constFind(name);
    if (mem != memoryOnly_.constEnd()) return *mem;
    if (!settings_) return defaultValue;
    const QString actual = ActualKey(section, key);
    if (actual.isEmpty()) return defaultValue;
    return ValueText(settings_->value(actual));
}

bool SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text)
{
    if (!settings_) {
        memoryOnly_.insert(IndexName(section, key), text);
        Report(openingProblem_, readProblemReported_);
        return false;
    }
    QString actual = ActualKey(section, key);
    if (actual.isEmpty()) {
        actual = section + u'/' + key;
        index_.insert(IndexName(section, key), actual);
    }
    settings_->setValue(actual, text);
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        Report(QStringLiteral("Не удалось записать файл настроек %1 (%2). "
                              "Последние изменения сохранены только до выхода из программы.")
                   .arg(QDir::toNativeSeparators(path_), WriteFailureReason()),
               writeProblemReported_);
        return false;
    }
    return true;
}

void SettingsStore::Flush()
{
    if (settings_) settings_->sync();
}

void SettingsStore::SetProblemReporter(std::function<void(const QString&)> reporter)
{
    reporter_ = std::move(reporter);
    if (!reporter_) return;
    // Problems met before anyone could show them (the first start writes
    // before the windows exist) are shown now.
    const QStringList pending = std::exchange(pendingReports_, {});
    for (const QString& message : pending) reporter_(message);
    // A file that could not be read is said once, as soon as it can be.
    if (!readable_) Report(openingProblem_, readProblemReported_);
}

void SettingsStore::Report(const QString& message, bool& alreadyReported)
{
    if (alreadyReported || message.isEmpty()) return;
    alreadyReported = true;
    if (reporter_) reporter_(message);
    else pendingReports_.append(message);
}

QString SettingsStore::WriteFailureReason() const
{
    const QFileInfo file(path_);
    const QFileInfo dir(file.absolutePath());
    if (!dir.exists()) return QStringLiteral("папку %1 не удалось создать").arg(dir.absoluteFilePath());
    if (!dir.isDir())
        return QStringLiteral("папку %1 не удалось создать: на её месте файл").arg(dir.absoluteFilePath());
    if (!dir.isWritable()) return QStringLiteral("нет прав на запись в папку %1").arg(dir.absoluteFilePath());
    if (file.exists() && !file.isWritable()) return QStringLiteral("нет прав на запись в файл");
    return QStringLiteral("ошибка записи на диск; возможно, диск заполнен");
}

} // namespace radio
