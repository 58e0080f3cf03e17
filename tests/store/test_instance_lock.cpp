// One program per store: a second one is turned away with the first one's
// process id; a lock left by a killed program is taken over.

#include "store/instance_lock.h"
#include "store/settings_store.h"

#include "support/temp_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <QDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using radio::InstanceLock;
using namespace telvaro_test;

TEST(InstanceLock, SecondProgramOnTheSameStoreIsTurnedAwayWithThePid)
{
    TempStoreDir dir;
    InstanceLock first(dir.StorePath());
    ASSERT_TRUE(first.Acquire());
    // The store is written while the program holds its lock.
    radio::SettingsStore store(dir.StorePath());
    EXPECT_TRUE(store.WriteSetting("Flags", "BACK", "145500"));
    EXPECT_EQ(first.LockPath(), dir.StorePath() + ".running");

    InstanceLock second(dir.StorePath());
    EXPECT_FALSE(second.Acquire());
    EXPECT_EQ(second.OtherPid(), ::getpid());
    EXPECT_TRUE(second.Problem().contains(QString::number(::getpid()))) << second.Problem().toStdString();
    EXPECT_TRUE(second.Problem().contains(dir.StorePath())) << second.Problem().toStdString();
    EXPECT_EQ(ReadFile(dir.StorePath()), "[Flags]\nBACK=145500\n");   // the store itself is not touched

    // Another store is another radio.
    TempStoreDir other;
    InstanceLock elsewhere(other.StorePath());
    EXPECT_TRUE(elsewhere.Acquire());

    first.Release();
    InstanceLock third(dir.StorePath());
    EXPECT_TRUE(third.Acquire());
}

TEST(InstanceLock, LockOfAKilledProgramIsTakenOver)
{
    TempStoreDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock held(dir.StorePath());
        const char ok = held.Acquire() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    {
        InstanceLock whileAlive(dir.StorePath());
        EXPECT_FALSE(whileAlive.Acquire());
        EXPECT_EQ(whileAlive.OtherPid(), child);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    ASSERT_TRUE(QFileInfo::exists(dir.StorePath() + ".running"));   // left behind
    InstanceLock next(dir.StorePath());
    EXPECT_TRUE(next.Acquire()) << next.Problem().toStdString();
}

// A lock file no living program holds is taken over whatever it holds: a
// kill between creating it and writing the process id leaves it empty, and a
// process id may be reused by an unrelated program.
TEST(InstanceLock, LockFileNoProgramHoldsIsTakenOverWhateverItHolds)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[]{
        {"empty", ""},
        {"garbage", "\x01\xffnot a pid"},
        {"a living process that holds no lock", QByteArray::number(::getppid()) + "\nTelvaro\nhost\n"},
        {"this very process", QByteArray::number(::getpid()) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStoreDir dir;
        const QString lockPath = dir.StorePath() + ".running";
        ASSERT_TRUE(WriteFile(lockPath, c.content));
        {
            QFile f(lockPath);   // left an hour ago
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        }
        InstanceLock lock(dir.StorePath());
        EXPECT_TRUE(lock.Acquire()) << lock.Problem().toStdString();
        EXPECT_TRUE(lock.Problem().isEmpty()) << lock.Problem().toStdString();
        // The new holder's process id is what a second start shows.
        InstanceLock second(dir.StorePath());
        EXPECT_FALSE(second.Acquire());
        EXPECT_EQ(second.OtherPid(), ::getpid());
    }
}

// Every name of one store leads to one lock: a link to the store, a link to
// its folder, a "..", before and after the store file exists.
TEST(InstanceLock, NamesOfOneStoreThroughLinksShareTheLock)
{
    for (const bool storeExists : {false, true}) {
        SCOPED_TRACE(storeExists ? "store written" : "no store yet");
        TempStoreDir dir;
        const QString real = dir.Path("real/Telvaro.ini");
        ASSERT_TRUE(QDir().mkpath(dir.Path("real")));
        if (storeExists) {
            ASSERT_TRUE(WriteFile(real, "[Flags]\nNEW=1\n"));
        }
        ASSERT_TRUE(QFile::link(real, dir.Path("link.ini")));
        ASSERT_TRUE(QFile::link(dir.Path("link.ini"), dir.Path("link-to-link.ini")));
        ASSERT_TRUE(QFile::link(dir.Path("real"), dir.Path("folder-link")));
        ASSERT_TRUE(QFile::link("real/Telvaro.ini", dir.Path("relative.ini")));

        InstanceLock first(real);
        ASSERT_TRUE(first.Acquire());
        for (const char* other : {"link.ini", "link-to-link.ini", "folder-link/Telvaro.ini", "relative.ini",
                                  "folder-link/../real/Telvaro.ini"}) {
            InstanceLock second(dir.Path(other));
            EXPECT_FALSE(second.Acquire()) << other;
            EXPECT_EQ(second.OtherPid(), ::getpid()) << other;
        }
        // The window and an import through a link lock the same file.
        EXPECT_TRUE(QFileInfo::exists(real + ".running"));
        EXPECT_FALSE(QFileInfo::exists(dir.Path("link.ini.running")));
    }
}

// A lock that cannot be made does not stop the program, but is said.
TEST(InstanceLock, LockThatCannotBeMadeIsSaid)
{
    TempStoreDir dir;
    ASSERT_TRUE(WriteFile(dir.Path("plain-file"), "x"));
    InstanceLock lock(dir.Path("plain-file/Telvaro.ini"));   // a folder that is a file
    EXPECT_TRUE(lock.Acquire());
    EXPECT_TRUE(lock.Problem().contains("plain-file/Telvaro.ini.running")) << lock.Problem().toStdString();
    EXPECT_TRUE(lock.Problem().contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))))
        << lock.Problem().toStdString();
}

TEST(InstanceLock, LockInAReadOnlyFolderIsSaid)
{
    if (RunningAsRoot()) GTEST_SKIP() << "a read-only folder does not stop root";
    TempStoreDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.Path("ro")));
    ASSERT_TRUE(QFile::setPermissions(dir.Path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    InstanceLock readOnly(dir.Path("ro/Telvaro.ini"));
    EXPECT_TRUE(readOnly.Acquire());
    EXPECT_TRUE(readOnly.Problem().contains(QString::fromLocal8Bit(std::strerror(EACCES))))
        << readOnly.Problem().toStdString();
    QFile::setPermissions(dir.Path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
