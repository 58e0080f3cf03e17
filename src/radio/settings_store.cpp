#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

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

} // namespace

SettingsStore::SettingsStore(const QString& filePath) : path_(filePath)
{
    const QFileInfo info(path_);
    if (info.exists()) {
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
    if (!indexValid_) RebuildIndex();
    return index_.value(IndexName(section, key));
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
}

void SettingsStore::Report(const QString& message, bool& alreadyReported)
{
    if (alreadyReported || message.isEmpty()) return;
    alreadyReported = true;
    if (reporter_) reporter_(message);
}

QString SettingsStore::WriteFailureReason() const
{
    const QFileInfo file(path_);
    const QFileInfo dir(file.absolutePath());
    if (!dir.exists()) return QStringLiteral("папку %1 не удалось создать").arg(dir.absoluteFilePath());
    if (!dir.isWritable()) return QStringLiteral("нет прав на запись в папку %1").arg(dir.absoluteFilePath());
    if (file.exists() && !file.isWritable()) return QStringLiteral("нет прав на запись в файл");
    return QStringLiteral("ошибка записи на диск; возможно, диск заполнен");
}

} // namespace radio
