#include "settings_store.h"
#include "store_content.h"

#include "base/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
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

} // namespace

SettingsStore::SettingsStore(const QString& filePath)
    : SettingsStore(filePath, [](QSettings& settings) {
          settings.sync();
          return settings.status() == QSettings::NoError;
      })
{
}

SettingsStore::SettingsStore(const QString& filePath, SyncFunction sync) : path_(filePath), sync_(std::move(sync))
{
    Open();
    if (!readable_) {
        openingReason_ = openingProblem_;
        openingProblem_ = QStringLiteral("Не удалось прочитать файл настроек %1 (%2). "
                                         "Программа работает с настройками по умолчанию; "
                                         "изменения не будут сохранены в этот файл.")
                              .arg(QDir::toNativeSeparators(path_), openingProblem_);
    }
}

void SettingsStore::Open()
{
    const RegularFileRead read = ReadRegularFile(path_);
    // Absent is a fresh store; a file we cannot even see may hold the
    // user's settings and is never taken for one.
    QString problem;
    if (!read.found && read.lookError != ENOENT && read.lookError != ENOTDIR) problem = ErrnoText(read.lookError);
    else if (read.found) problem = read.problem.isEmpty() ? StoreContentProblem(read.content) : read.problem;
    if (!problem.isEmpty()) {
        readable_ = false;
        openingProblem_ = problem;
        return;
    }
    settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    if (settings_->status() != QSettings::NoError) {
        readable_ = false;
        openingProblem_ = settings_->status() == QSettings::FormatError ? QStringLiteral("файл повреждён")
                                                                         : QStringLiteral("нет доступа к файлу");
        settings_.reset();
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

bool SettingsStore::Stage(const QString& section, const QString& key, const QString& text)
{
    QString actual = ActualKey(section, key);
    if (actual.isEmpty()) {
        actual = section + u'/' + key;
        index_.insert(IndexName(section, key), actual);
    } else {
        // The same text again writes nothing: the file, its comments and its
        // layout stay as the user left them.
        const QVariant stored = settings_->value(actual);
        if (stored.typeId() == QMetaType::QString && stored.toString() == text) return false;
    }
    settings_->setValue(actual, text);
    return true;
}

bool SettingsStore::Commit()
{
    // QSettings replaces the file by a new one: give it back the owner and
    // permissions of the one it replaces (a run as root must not take the
    // user's store away). A link is written through, so look at its target.
    const QByteArray native = QFile::encodeName(path_);
    struct stat before;
    const bool existed = ::stat(native.constData(), &before) == 0 && S_ISREG(before.st_mode);
    if (!sync_(*settings_)) {
        Report(QStringLiteral("Не удалось записать файл настроек %1 (%2). Изменения не сохранены в файл: "
                              "они действуют только до выхода из программы.")
                   .arg(QDir::toNativeSeparators(path_), WriteFailureReason()),
               writeProblemReported_);
        return false;
    }
    struct stat after;
    if (existed && ::stat(native.constData(), &after) == 0) {
        if (after.st_uid != before.st_uid || after.st_gid != before.st_gid) {
            if (::chown(native.constData(), before.st_uid, before.st_gid) != 0) {
                // Not ours to give away (not root): the new file stays ours.
            }
        }
        if ((after.st_mode & 07777) != (before.st_mode & 07777))
            ::chmod(native.constData(), before.st_mode & 07777);
    }
    return true;
}

bool SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text)
{
    return WriteSettings({Entry{section, key, text}});
}

bool SettingsStore::WriteSettings(const QList<Entry>& entries)
{
    if (!settings_) {
        for (const Entry& e : entries) memoryOnly_.insert(IndexName(e.section, e.key), e.text);
        Report(openingProblem_, readProblemReported_);
        return false;
    }
    bool changed = false;
    for (const Entry& e : entries) changed = Stage(e.section, e.key, e.text) || changed;
    // After a failed write the file still lacks earlier changes: try again.
    if (!changed && !unsaved_) return true;
    unsaved_ = !Commit();
    return !unsaved_;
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
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(dir.absoluteFilePath()).constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY) return QStringLiteral("файловая система доступна только для чтения");
        // What the new file needs, with a block to spare.
        const unsigned long long need = static_cast<unsigned long long>(file.size()) + 2 * fs.f_bsize;
        const unsigned long long freeBlocks = ::geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
        if (freeBlocks * fs.f_frsize < need)
            return QStringLiteral("на диске нет места");
        if (fs.f_favail == 0) return QStringLiteral("на диске нет свободных записей для файлов (inode)");
    }
    return QStringLiteral("ошибка записи на диск");
}

} // namespace radio
