// The store under bad files and failing disks: content that does not read
// completely, things that are not regular files, a full disk, writes that
// change nothing, links, and a file owned by someone else.

#include "store/first_run.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include "support/qt_printers.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using radio::SettingsStore;
using namespace telvaro_test;

// Returns stat, or lstat when followLinks is false, of a path; a failing call records a test
// failure without aborting and leaves the struct zeroed.
struct stat StatOf(const QString& path, bool followLinks = true)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    EXPECT_EQ(followLinks ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st), 0) << native.constData();
    return st;
}

// Prompts that only count their calls; askYesNo always answers yes so a first run goes ahead, and
// the counters show whether FirstRunSetup asked or told anything.
radio::FirstRunPrompts CountingPrompts(int& asked, int& informed)
{
    radio::FirstRunPrompts p;
    p.askYesNo = [&asked](const QString&, const QString&) { ++asked; return true; };
    p.inform = [&informed](const QString&, const QString&) { ++informed; };
    return p;
}

// File content the store must refuse, with a fragment of the opening-problem message expected for
// it.
struct BadContent {
    const char* name;
    QByteArray bytes;
    const char* reason;   // part of the message that names what is wrong
};

// Builds UTF-16 little-endian from ASCII: the FF FE mark, then each byte followed by a zero byte,
// so "A" becomes FF FE 41 00.
QByteArray Utf16(const QByteArray& ascii)
{
    QByteArray out("\xFF\xFE");
    for (char c : ascii) out.append(c).append('\0');
    return out;
}

// Each of these once passed for a readable store (or a fresh one) and the
// first write dropped or mangled part of it.
TEST(StoreContent, FileThatDoesNotReadCompletelyIsUnreadableAndNeverWritten)
{
    QByteArray junk;
    // A fixed run of 256 bytes: i=0 gives 11, i=1 gives 48, i=7 gives 270 & 0xFF = 14; because 37
    // is odd, each byte value appears exactly once.
    for (int i = 0; i < 256; ++i) junk.append(char((i * 37 + 11) & 0xFF));
    const BadContent cases[] = {
        {"line without = in a section", "[Flags]\nNEW=1\nmy note about the repeater\nBACK=145500\n", "строка 3"},
        {"note after a comment sign only", "[Flags]\nNEW=1\nnote ; a=b\n", "строка 3"},
        {"byte-order mark", "\xEF\xBB\xBF[Flags]\nNEW=1\nBACK=145500\n", "BOM"},
        {"UTF-16 from a Windows editor", Utf16("[Flags]\r\nNEW=1\r\n"), "BOM"},
        {"UTF-16 without a mark", Utf16("[Flags]\r\nNEW=1\r\n").mid(2), "управляющий символ"},
        {"binary junk", junk, "строк"},
        {"text in another encoding", "[Channels(RX-cmt)]\n$1=\xD0\xE5\xEF\xE8\xF2\xE5\xF0\n[Flags]\nNEW=1\n", "UTF-8"},
        {"NUL byte in a value", QByteArray("[Flags]\nNEW=1\0\n", 15), "управляющий символ"},
        {"section without its bracket", "[Flags\nNEW=1\n", "«]»"},
    };
    for (const BadContent& c : cases) {
        SCOPED_TRACE(c.name);
        TempStoreDir dir;
        // The damaged file exists before the store opens, so each case tests opening, not writing.
        ASSERT_TRUE(WriteFile(dir.StorePath(), c.bytes));
        QStringList reports;
        int asked = 0, informed = 0;
        {
            SettingsStore store(dir.StorePath());
            store.SetProblemReporter([&reports](const QString& m) { reports << m; });
            EXPECT_FALSE(store.Readable());
            EXPECT_TRUE(store.OpeningProblem().contains(QString::fromUtf8(c.reason)))
                << store.OpeningProblem().toStdString();
            // With an unreadable store the first run must go on without asking or informing, as
            // the zero counters below confirm.
            EXPECT_EQ(radio::FirstRunSetup(store, CountingPrompts(asked, informed)),
                      radio::FirstRunResult::Continue);
            // The refused write must neither change the file nor add a second report.
            EXPECT_FALSE(store.WriteSetting("Flags", "BACK", "47000"));
        }
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(informed, 0);
        EXPECT_EQ(reports.size(), 1);
        // Same bytes and a single entry in the folder: no temporary file was left behind by a
        // write.
        EXPECT_EQ(ReadFile(dir.StorePath()), c.bytes);
        EXPECT_EQ(QDir(QFileInfo(dir.StorePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST(StoreContent, WhatQSettingsItselfWritesAndUsersCommonlyTypeIsAccepted)
{
    // Must open as readable: empty text, blank lines, comments alone and at line end, CRLF
    // endings, a key before any section, a quoted value holding ;, percent-encoded names with a
    // tab-indented key padded around =, and no final newline.
    const QByteArray fine[] = {
        "",
        "\n\n",
        "; only a comment\n",
        "[Audio]\nInput=auto     ; auto: the virtual receiver on sim\n               ; virtual\n",
        "[Flags]\r\nNEW=1\r\n",
        "top=1\n[Simulator]\nStations=\"145500 4/4; 121500 2/6\"\n",
        "[Channels%28RX-cmt%29]\n%241=\xD0\xA0\xD0\xB5\xD0\xBF\xD0\xB8\xD1\x82\xD0\xB5\xD1\x80\n\tBACK = 5 \n",
        "[Flags]\nNEW=1",   // no newline at the end
    };
    for (const QByteArray& bytes : fine) {
        SCOPED_TRACE(bytes.toStdString());
        TempStoreDir dir;
        ASSERT_TRUE(WriteFile(dir.StorePath(), bytes));
        SettingsStore store(dir.StorePath());
        EXPECT_TRUE(store.Readable()) << store.OpeningProblem().toStdString();
    }
}

// A store path that names a device or a FIFO: refused at once (no open that
// blocks), and whatever is there is left exactly as it was.
TEST(StoreNotARegularFile, DeviceOrFifoIsRefusedAndNeverReplaced)
{
    enum Kind { LinkToDevNull, Fifo, LinkToFifo };
    // Three setups: the store path is a link to /dev/null, a FIFO itself, or a link to a FIFO
    // elsewhere.
    for (Kind kind : {LinkToDevNull, Fifo, LinkToFifo}) {
        SCOPED_TRACE(kind);
        TempStoreDir dir;
        const QString path = dir.StorePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QString fifo = dir.Path("pipe");
        // For Fifo the FIFO is made at the store path; for LinkToFifo it is made at dir/pipe and
        // the store path then links to it.
        if (kind != LinkToDevNull) { ASSERT_EQ(::mkfifo(QFile::encodeName(kind == Fifo ? path : fifo).constData(), 0600), 0); }
        if (kind == LinkToDevNull) { ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(path).constData()), 0); }
        if (kind == LinkToFifo) { ASSERT_EQ(::symlink(QFile::encodeName(fifo).constData(), QFile::encodeName(path).constData()), 0); }
        // lstat records the link or FIFO itself, so any replacement by a regular file would change
        // its inode or mode.
        const struct stat before = StatOf(path, false);

        QStringList reports;
        {
            SettingsStore store(path);
            store.SetProblemReporter([&reports](const QString& m) { reports << m; });
            // Opening a FIFO with no writer for reading would block, so unreadability must be
            // decided without such an open.
            EXPECT_FALSE(store.Readable());
            EXPECT_TRUE(store.OpeningProblem().contains(kind == LinkToDevNull ? "устройство" : "FIFO"))
                << store.OpeningProblem().toStdString();
            EXPECT_FALSE(store.WriteSetting("Flags", "NEW", "1"));
            store.Flush();
        }
        EXPECT_EQ(reports.size(), 1);
        const struct stat after = StatOf(path, false);
        // The same inode and mode show the path was not replaced by a rename.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (kind == LinkToDevNull) {
            // Followed through the link: /dev/null must still be a character device numbered 1, 3,
            // so nothing was written over the device.
            const struct stat dev = StatOf("/dev/null");
            EXPECT_TRUE(S_ISCHR(dev.st_mode));
            EXPECT_EQ(dev.st_rdev, makedev(1, 3));
        }
    }
}

// A hand-written file with comments; writing values it already holds must leave its bytes exactly
// as they were.
TEST(StoreWrites, ValueAlreadyStoredWritesNothingAndKeepsComments)
{
    TempStoreDir dir;
    const QByteArray hand = "; my radio\n[Flags]\nLOCK=1\nNEW=1\nBACK=145500\n[Audio]\nInput=auto ; the default\n";
    ASSERT_TRUE(WriteFile(dir.StorePath(), hand));
    int syncs = 0;
    // The second argument takes the place of the sync step: it counts each call, syncs, and
    // reports success from the QSettings status, so the test sees how many real writes happen.
    SettingsStore store(dir.StorePath(), [&syncs](QSettings& s) { ++syncs; s.sync(); return s.status() == QSettings::NoError; });
    ASSERT_TRUE(store.Readable());

    // What every start writes, and the same values typed again.
    int asked = 0, informed = 0;
    EXPECT_EQ(radio::FirstRunSetup(store, CountingPrompts(asked, informed)), radio::FirstRunResult::Continue);
    EXPECT_TRUE(store.WriteSetting("flags", "back", "145500"));
    EXPECT_TRUE(store.WriteSettings({{"Flags", "NEW", "1"}, {"Audio", "Input", "auto"}}));
    // No sync after a first run and three repeated values: a write whose values all match what is
    // stored skips the sync entirely.
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(ReadFile(dir.StorePath()), hand);

    // A real change is written (and then the file is QSettings' own).
    EXPECT_TRUE(store.WriteSetting("Flags", "BACK", "47000"));
    // After a real change QSettings rewrites the file and the hand comments are gone, so only the
    // new value is checked.
    EXPECT_EQ(syncs, 1);
    EXPECT_TRUE(ReadFile(dir.StorePath()).contains("BACK=47000"));
}

TEST(StoreWrites, FirstStartDefaultsAreOneWriteWithNewAmongThem)
{
    TempStoreDir dir;
    int syncs = 0;
    // On an empty folder the first run asks once, informs once and saves all its defaults in a
    // single sync.
    SettingsStore store(dir.StorePath(), [&syncs](QSettings& s) { ++syncs; s.sync(); return s.status() == QSettings::NoError; });
    int asked = 0, informed = 0;
    EXPECT_EQ(radio::FirstRunSetup(store, CountingPrompts(asked, informed)), radio::FirstRunResult::Continue);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(informed, 1);
    EXPECT_EQ(syncs, 1);
    SettingsStore reread(dir.StorePath());
    EXPECT_EQ(reread.ReadSetting("Flags", "NEW"), "1");
    EXPECT_EQ(reread.ReadSetting("Settings", "GUN"), "37490");
    // The defaults include an empty Library/$100 entry, which reads as "" and not as the default
    // "absent".
    EXPECT_EQ(reread.ReadSetting("Library", "$100", "absent"), "");
}

// The disk refuses every write: the file keeps what it held, the user hears
// of it once, and the program goes on with the new values until it ends.
TEST(StoreWrites, FailingDiskKeepsTheOldFileAndIsReportedOnce)
{
    TempStoreDir dir;
    ASSERT_TRUE(WriteFile(dir.StorePath(), kUserData));
    QStringList reports;
    // This sync step always returns false, so every write that changes a value fails.
    SettingsStore store(dir.StorePath(), [](QSettings&) { return false; });
    store.SetProblemReporter([&reports](const QString& m) { reports << m; });
    EXPECT_FALSE(store.WriteSetting("Flags", "BACK", "47000"));
    EXPECT_FALSE(store.WriteSettings({{"Settings", "Delay1", "3"}, {"Settings", "Delay2", "4"}}));
    // The value is already in memory from the first write, yet the call still fails because it is
    // not on disk.
    EXPECT_FALSE(store.WriteSetting("Flags", "BACK", "47000"));   // still not on disk
    EXPECT_EQ(store.ReadSetting("Flags", "BACK"), "47000");
    EXPECT_EQ(store.ReadSetting("Settings", "Delay2"), "4");
    ASSERT_EQ(reports.size(), 1);
    // "не сохранены" means "not saved"; "нет места" means "no space", which must not appear for
    // this failure.
    EXPECT_TRUE(reports[0].contains("не сохранены")) << reports[0].toStdString();
    // Nothing here says the disk is full: it is not.
    EXPECT_FALSE(reports[0].contains("нет места")) << reports[0].toStdString();
    EXPECT_EQ(ReadFile(dir.StorePath()), kUserData);

    // The first start says nothing of success when its defaults were not saved.
    TempStoreDir fresh;
    // With a failing sync the first run still asks once but does not inform, and no file appears.
    SettingsStore first(fresh.StorePath(), [](QSettings&) { return false; });
    int asked = 0, informed = 0;
    EXPECT_EQ(radio::FirstRunSetup(first, CountingPrompts(asked, informed)), radio::FirstRunResult::Continue);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(informed, 0);
    EXPECT_FALSE(QFileInfo::exists(fresh.StorePath()));
}

// A real full disk: a small tmpfs (needs the right to mount, so root).
TEST(StoreWrites, FullDiskKeepsTheOldFileAndSaysSo)
{
    TempStoreDir dir;
    const QString mountPoint = dir.Path("disk");
    QDir().mkpath(mountPoint);
    // Mounting needs the right to mount; without it the test is skipped. The tmpfs holds 16 KiB.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // The guard detaches the tmpfs on every way out of the test, failed ASSERTs included.
    struct Unmount {
        QString at;
        ~Unmount() { ::umount2(QFile::encodeName(at).constData(), MNT_DETACH); }
    } unmount{mountPoint};

    const QString path = mountPoint + QStringLiteral("/Telvaro.ini");
    ASSERT_TRUE(WriteFile(path, kUserData));
    {   // Fill the rest of the disk.
        QFile filler(mountPoint + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4 KiB blocks until a write comes up short or a flush fails, which leaves the
        // tmpfs full.
        while (filler.write(block) == block.size() && filler.flush()) {}
    }
    QStringList reports;
    SettingsStore store(path);
    ASSERT_TRUE(store.Readable());
    store.SetProblemReporter([&reports](const QString& m) { reports << m; });
    // 2000 Cyrillic characters take 4000 bytes in UTF-8, so the rewritten file cannot fit in
    // whatever little space is left.
    EXPECT_FALSE(store.WriteSetting("Library", "$1", QString(2000, u'Ж')));
    EXPECT_FALSE(store.WriteSetting("Flags", "BACK", "47000"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("нет места")) << reports[0].toStdString();
    EXPECT_EQ(ReadFile(path), kUserData);
    // Only the filler and the store remain: the temporary file of the failed write was removed.
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "Telvaro.ini"}));
}

// Dotfiles kept in a repository are often links into it.
TEST(StoreWrites, LinkToARegularFileIsWrittenThrough)
{
    TempStoreDir dir;
    const QString target = dir.Path("dotfiles/Telvaro.ini");
    ASSERT_TRUE(WriteFile(target, kUserData));
    QDir().mkpath(QFileInfo(dir.StorePath()).absolutePath());
    // The relative target is resolved from the link's own folder, hence ../dotfiles.
    ASSERT_EQ(::symlink("../dotfiles/Telvaro.ini", QFile::encodeName(dir.StorePath()).constData()), 0);

    SettingsStore store(dir.StorePath());
    ASSERT_TRUE(store.Readable());
    EXPECT_TRUE(store.WriteSetting("Flags", "BACK", "47000"));
    // The write goes through the link: it stays a link, and the target holds the new value and
    // keeps its earlier entries.
    EXPECT_TRUE(QFileInfo(dir.StorePath()).isSymLink());
    EXPECT_TRUE(ReadFile(target).contains("BACK=47000"));
    EXPECT_TRUE(ReadFile(target).contains("Delay1=7"));
}

// A run as root must not leave the user a store they can no longer write.
TEST(StoreWrites, ReplacedFileKeepsItsOwnerAndPermissions)
{
    // Only root can write a file owned by another user, so the test runs only as root.
    if (!RunningAsRoot()) GTEST_SKIP() << "only root can write a file another user owns";
    TempStoreDir dir;
    ASSERT_TRUE(WriteFile(dir.StorePath(), kUserData));
    const QByteArray native = QFile::encodeName(dir.StorePath());
    // The file is given to ids other than root's, with mode 0640, before root writes to it.
    ASSERT_EQ(::chown(native.constData(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);

    SettingsStore store(dir.StorePath());
    EXPECT_TRUE(store.WriteSetting("Flags", "BACK", "47000"));
    const struct stat st = StatOf(dir.StorePath());
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
    // Masking with 07777 compares only the permission bits, setuid, setgid and sticky included,
    // and ignores the file type.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(ReadFile(dir.StorePath()).contains("BACK=47000"));
}

} // namespace
