#pragma once
// A private folder for one test's settings store, removed afterwards, plus
// small file helpers. Nothing here touches the user's real configuration.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace telvaro_test {

class TempStoreDir {
public:
    TempStoreDir() { EXPECT_TRUE(dir_.isValid()); }

    QString Root() const { return dir_.path(); }
    // Where the store lives, below a folder that does not exist yet.
    QString StorePath() const { return dir_.path() + QStringLiteral("/Telvaro/Telvaro.ini"); }
    QString Path(const QString& relative) const { return dir_.path() + u'/' + relative; }

private:
    QTemporaryDir dir_;
};

inline bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(content) == content.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace telvaro_test

#include <sys/stat.h>
#include <unistd.h>

namespace telvaro_test {

// Ways a store file can be there but out of reach. Permission bits do not
// stop root, so those kinds report that they cannot be set up for root.
enum class Unreadable { FolderAtPath, SymlinkLoop, FileWithoutPermission, FolderWithoutPermission };

inline const char* Name(Unreadable kind)
{
    switch (kind) {
    case Unreadable::FolderAtPath: return "a folder at the file's path";
    case Unreadable::SymlinkLoop: return "a symbolic link that points at itself";
    case Unreadable::FileWithoutPermission: return "a file without read permission";
    case Unreadable::FolderWithoutPermission: return "a folder without permission";
    }
    return "?";
}

inline void PrintTo(Unreadable kind, std::ostream* os) { *os << Name(kind); }

// Test name suffixes for parameterised tests.
inline std::string UnreadableTestName(const ::testing::TestParamInfo<Unreadable>& info)
{
    switch (info.param) {
    case Unreadable::FolderAtPath: return "FolderAtPath";
    case Unreadable::SymlinkLoop: return "SymlinkLoop";
    case Unreadable::FileWithoutPermission: return "FileWithoutPermission";
    case Unreadable::FolderWithoutPermission: return "FolderWithoutPermission";
    }
    return "Unknown";
}

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// The user's data that an unreadable store must leave alone.
inline const QByteArray kUserData = "[Flags]\nNEW=1\nBACK=145500\n[Settings]\nDelay1=7\n";

// Sets up `kind` at dir.StorePath(). False when it would have no effect
// (permission bits for root).
inline bool MakeUnreadable(const TempStoreDir& dir, Unreadable kind)
{
    const QString path = dir.StorePath();
    const QString folder = QFileInfo(path).absolutePath();
    switch (kind) {
    case Unreadable::FolderAtPath:
        return QDir().mkpath(path) && WriteFile(path + QStringLiteral("/keep.txt"), "keep");
    case Unreadable::SymlinkLoop:
        return QDir().mkpath(folder) && ::symlink("Telvaro.ini", path.toLocal8Bit().constData()) == 0;
    case Unreadable::FileWithoutPermission:
        if (RunningAsRoot()) return false;
        return WriteFile(path, kUserData) && QFile::setPermissions(path, {});
    case Unreadable::FolderWithoutPermission:
        if (RunningAsRoot()) return false;
        return WriteFile(path, kUserData) && QFile::setPermissions(folder, {});
    }
    return false;
}

// Undoes the permission changes (so the test can look and the folder can be
// removed) and tells whether what was there is still there, unchanged.
inline ::testing::AssertionResult RestoreAndCheckUntouched(const TempStoreDir& dir, Unreadable kind)
{
    const QString path = dir.StorePath();
    const QString folder = QFileInfo(path).absolutePath();
    const auto rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    switch (kind) {
    case Unreadable::FolderAtPath:
        if (!QFileInfo(path).isDir() || ReadFile(path + QStringLiteral("/keep.txt")) != "keep")
            return ::testing::AssertionFailure() << "the folder at the path was changed";
        if (QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() != 1)
            return ::testing::AssertionFailure() << "something was added to the folder";
        break;
    case Unreadable::SymlinkLoop:
        if (!QFileInfo(path).isSymLink() || QFileInfo(path).symLinkTarget() != path)
            return ::testing::AssertionFailure() << "the link was replaced";
        break;
    case Unreadable::FileWithoutPermission:
        QFile::setPermissions(path, rw);
        if (ReadFile(path) != kUserData) return ::testing::AssertionFailure() << "the file was changed";
        break;
    case Unreadable::FolderWithoutPermission:
        QFile::setPermissions(folder, rw);
        if (ReadFile(path) != kUserData) return ::testing::AssertionFailure() << "the file was changed";
        break;
    }
    if (QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size() != 1)
        return ::testing::AssertionFailure() << "a stray file was left beside the store";
    return ::testing::AssertionSuccess();
}

} // namespace telvaro_test
