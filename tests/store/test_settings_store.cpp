// The per-user settings store: INI file, case-insensitive names, writes that
// reach the disk at once, and a store that cannot be read or written.

#include "store/settings_store.h"
#include "store/store_names.h"
#include "store/store_switch.h"

#include "support/qt_printers.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using radio::SettingsStore;
using namespace telvaro_test;

// Fixture that gives each test a fresh temporary store folder, plus a list that gathers the
// messages a store reports through its problem reporter.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Messages the store reported, in order.
    std::function<void(const QString&)> Collect()
    {
        // The lambda captures this, so it must not outlive the test; each call appends, which lets
        // tests count reports and compare them with OpeningProblem.
        return [this](const QString& m) { reports.append(m); };
    }

    TempStoreDir dir;
    QStringList reports;
};

TEST_F(SettingsStoreTest, DefaultPathIsUnderXdgConfigHome)
{
    // XDG_CONFIG_HOME points at the temporary root only around the DefaultPath call and is then
    // put back or unset, so later tests see the environment unchanged even when the expectation
    // below fails.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Checked separately because qgetenv gives an empty array both for an unset variable and for
    // one set to empty text, and the two must be restored differently.
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.Root().toLocal8Bit());
    const QString path = SettingsStore::DefaultPath();
    if (had) qputenv("XDG_CONFIG_HOME", saved);
    else qunsetenv("XDG_CONFIG_HOME");

    // With a root of /tmp/x the expected path is /tmp/x/Telvaro/Telvaro.ini, a Telvaro folder
    // under the config home that holds the INI file.
    EXPECT_EQ(path, dir.Root() + QStringLiteral("/Telvaro/Telvaro.ini"));
}

TEST_F(SettingsStoreTest, AbsentEntryReadsAsTheDefaultAndReadingCreatesNothing)
{
    SettingsStore store(dir.StorePath());
    EXPECT_TRUE(store.Readable());
    // An absent key reads as the given default, here "!!!"; with no default given, as an empty
    // string.
    EXPECT_EQ(store.ReadSetting("Flags", "NEW", "!!!"), "!!!");
    EXPECT_EQ(store.ReadSetting("Flags", "BACK"), "");
    EXPECT_EQ(store.ReadSetting("Settings", "Delay1", "0"), "0");
    // Neither the file nor its folder appears, so constructing a store and reading from it must
    // not create anything on disk.
    EXPECT_FALSE(QFileInfo::exists(dir.StorePath()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dir.StorePath()).absolutePath()));
}

TEST_F(SettingsStoreTest, StoredEmptyTextIsNotAbsent)
{
    SettingsStore store(dir.StorePath());
    // An empty value is stored as a real entry, so the later read returns "" and not the default
    // "0".
    ASSERT_TRUE(store.WriteSetting("Channels(RX)", "$1", ""));
    EXPECT_EQ(store.ReadSetting("Channels(RX)", "$1", "0"), "");
}

TEST_F(SettingsStoreTest, NamesAreFoundWithoutRegardToCase)
{
    // Each case writes under one spelling and reads under another; section names hold parentheses
    // and hyphens and keys start with $, so case folding must leave those characters alone.
    const struct { const char *writeSection, *writeKey, *readSection, *readKey; } cases[] = {
        {"Flags", "WavLog", "FLAGS", "WAVLOG"},
        {"Flags", "WavLog", "flags", "WavLOG"},
        {"Settings", "Delay2", "settings", "delay2"},
        {"Flags", "Log", "Flags", "LOG"},
        {"Channels(RX)", "$1", "CHANNELS(rx)", "$1"},
        {"Channels(RX-cmt)", "$10", "channels(rx-CMT)", "$10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.readSection) + "/" + c.readKey);
        // A fresh folder per case keeps an entry written by one case from answering the next.
        TempStoreDir fresh;
        SettingsStore store(fresh.StorePath());
        ASSERT_TRUE(store.WriteSetting(c.writeSection, c.writeKey, "1"));
        EXPECT_EQ(store.ReadSetting(c.readSection, c.readKey, "absent"), "1");
        // A second store that has only parsed the file must also find the entry, so the match
        // without regard to case holds for parsing, not only in the writer's memory.
        SettingsStore reopened(fresh.StorePath());
        EXPECT_EQ(reopened.ReadSetting(c.readSection, c.readKey, "absent"), "1");
    }
}

TEST_F(SettingsStoreTest, WriteInAnotherCaseReplacesTheEntry)
{
    SettingsStore store(dir.StorePath());
    ASSERT_TRUE(store.WriteSetting("Settings", "Delay2", "5"));
    ASSERT_TRUE(store.WriteSetting("SETTINGS", "DELAY2", "7"));
    EXPECT_EQ(store.ReadSetting("Settings", "Delay2"), "7");
    // The file is lowercased before counting so that a second key differing only in case is
    // caught; exactly one must remain.
    EXPECT_EQ(ReadFile(dir.StorePath()).toLower().count("delay2="), 1);
}

TEST_F(SettingsStoreTest, EveryWriteIsOnDiskAtOnce)
{
    SettingsStore store(dir.StorePath());
    ASSERT_TRUE(store.WriteSetting("Flags", "WavLog", "1"));
    // The file is read straight after each write with no Flush, so WriteSetting must have reached
    // the disk before it returns.
    EXPECT_TRUE(ReadFile(dir.StorePath()).contains("WavLog=1"));
    ASSERT_TRUE(store.WriteSetting("Flags", "WavLog", "0"));
    EXPECT_TRUE(ReadFile(dir.StorePath()).contains("WavLog=0"));
    // Written whole through a temporary file and a rename: nothing left beside it.
    EXPECT_EQ(QDir(QFileInfo(dir.StorePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Telvaro.ini"});
}

TEST_F(SettingsStoreTest, TextsSurviveTheFileExactly)
{
    // Texts with characters INI handling could alter: Cyrillic, leading and trailing spaces,
    // backslashes, a QSettings variant marker, =, quotes, the ; and # comment signs, brackets and
    // a newline.
    const QString texts[] = {
        "",
        "47000",
        "-600",
        "145500 - 145600 - Репитер, Москва; канал 1",
        "  padded  ",
        "C:\\dir\\file",
        "@Variant(x)",
        "a=b",
        "\"quoted\"",
        "#hash [bracket]",
        "line1\nline2",
    };
    {
        SettingsStore store(dir.StorePath());
        // k numbers the keys 1, 2, 3 and on through ChannelKey; the reading loop restarts at 1, so
        // each key pairs with the same text it was written with.
        int k = 1;
        for (const QString& t : texts) ASSERT_TRUE(store.WriteSetting("Library", radio::ChannelKey(k++), t));
    }
    // Read a copy, so that the text really comes from parsing the file.
    const QString copy = dir.Path("copy.ini");
    // The copy was never opened by a store, so no value cached from writing can answer the read.
    ASSERT_TRUE(QFile::copy(dir.StorePath(), copy));
    SettingsStore store(copy);
    int k = 1;
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(store.ReadSetting("Library", radio::ChannelKey(k++), "absent"), t);
    }
}

TEST_F(SettingsStoreTest, HandWrittenFileIsReadWithoutRegardToCase)
{
    // Written by hand in spellings other than the code's, the way a file edited outside the
    // program may look.
    ASSERT_TRUE(WriteFile(dir.StorePath(),
                          "[FLAGS]\nwavlog=1\nNew=1\n"
                          "[settings]\nDELAY2=3\n"
                          "[Channels(RX)]\n$1=145500\n"
                          "[Channels(RX-cmt)]\n$1=Repeater, Moscow\n"));
    SettingsStore store(dir.StorePath());
    ASSERT_TRUE(store.Readable());
    EXPECT_EQ(store.ReadSetting("Flags", "WavLog"), "1");
    EXPECT_EQ(store.ReadSetting("Flags", "NEW", "!!!"), "1");
    EXPECT_EQ(store.ReadSetting("Settings", "Delay2"), "3");
    EXPECT_EQ(store.ReadSetting("Channels(RX)", "$1"), "145500");
    EXPECT_EQ(store.ReadSetting("Channels(RX-cmt)", "$1"), "Repeater, Moscow");

    // Writing under the code's spelling must update the existing hand-written entry.
    ASSERT_TRUE(store.WriteSetting("Flags", "WavLog", "0"));
    const QByteArray file = ReadFile(dir.StorePath());
    // The file keeps the hand-written lowercase key name and gains no second key in the code's
    // spelling.
    EXPECT_TRUE(file.contains("wavlog=0")) << file.constData();
    EXPECT_FALSE(file.contains("WavLog=")) << file.constData();
    EXPECT_EQ(SettingsStore(dir.StorePath()).ReadSetting("flags", "WAVLOG"), "0");
}

// Windows that each hold a store on the same file must see each other's
// writes, whatever case either of them spells a name in.
TEST_F(SettingsStoreTest, TwoStoresOnOneFileSeeEachOthersWrites)
{
    // Two stores on one path, as two windows would hold; neither can learn of the other's writes
    // except through the file.
    SettingsStore first(dir.StorePath());
    SettingsStore second(dir.StorePath());
    EXPECT_EQ(second.ReadSetting("Flags", "WavLog", "absent"), "absent");

    ASSERT_TRUE(first.WriteSetting("Flags", "WavLog", "1"));
    // Read through the other store at once and in another case, so a read must see what another
    // store just wrote to disk.
    EXPECT_EQ(second.ReadSetting("FLAGS", "WAVLOG", "absent"), "1");

    ASSERT_TRUE(second.WriteSetting("flags", "wavlog", "0"));
    EXPECT_EQ(first.ReadSetting("Flags", "WavLog", "absent"), "0");
    // After both writes only one wavlog entry may be in the file, whatever case each store used.
    EXPECT_EQ(ReadFile(dir.StorePath()).toLower().count("wavlog="), 1);
}

// Parameterized over the Unreadable kinds of damage the support helpers make to the store path.
class UnreadableStoreTest : public SettingsStoreTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableStoreTest, IsReportedOnceAndNothingStoredIsOverwritten)
{
    // A false return from MakeUnreadable means running as root, where permission bits do not stop
    // reading, so the test is skipped.
    if (!MakeUnreadable(dir, GetParam())) GTEST_SKIP() << "permission bits do not stop root";

    {
        SettingsStore store(dir.StorePath());
        store.SetProblemReporter(Collect());
        EXPECT_FALSE(store.Readable());
        // The opening problem names the store path in native separators.
        EXPECT_TRUE(store.OpeningProblem().contains(QDir::toNativeSeparators(dir.StorePath())))
            << store.OpeningProblem().toStdString();

        // Reads give the defaults; writes are kept for this run only.
        EXPECT_EQ(store.ReadSetting("Flags", "NEW", "!!!"), "!!!");
        // Writes to a store that could not be read are refused, so content that was never read
        // cannot be overwritten.
        EXPECT_FALSE(store.WriteSetting("Flags", "LOCK", "1"));
        EXPECT_FALSE(store.WriteSetting("Settings", "Delay1", "0"));
        EXPECT_FALSE(store.WriteSetting("Flags", "lock", "0"));
        // The "0" written later under another case is what a read returns, so refused writes are
        // still kept in memory for the run.
        EXPECT_EQ(store.ReadSetting("FLAGS", "Lock"), "0");
        store.Flush();

        // Several refused writes and a Flush give exactly one report, and it is the same text as
        // OpeningProblem.
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(QDir::toNativeSeparators(dir.StorePath()))) << reports[0].toStdString();
        EXPECT_EQ(reports[0], store.OpeningProblem());
    }
    // Checked only after the store is destroyed, so nothing written on destruction escapes the
    // check that the damaged store was left untouched.
    EXPECT_TRUE(RestoreAndCheckUntouched(dir, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableStoreTest,
                         ::testing::Values(Unreadable::FolderAtPath, Unreadable::SymlinkLoop,
                                           Unreadable::FileWithoutPermission,
                                           Unreadable::FolderWithoutPermission),
                         UnreadableTestName);

// The first start writes before any window could show a message.
TEST_F(SettingsStoreTest, ProblemMetBeforeTheReporterIsSetIsShownOnceWhenItIs)
{
    // A folder where the file should be makes the store unreadable before any reporter exists.
    ASSERT_TRUE(QDir().mkpath(dir.StorePath()));   // a folder where the file should be
    SettingsStore store(dir.StorePath());
    // This failure comes with no reporter set; its message must be held and delivered when
    // SetProblemReporter is called.
    EXPECT_FALSE(store.WriteSetting("Flags", "LOCK", "1"));
    store.SetProblemReporter(Collect());
    // A second failing write after the reporter is set adds no message, so the total stays at one.
    EXPECT_FALSE(store.WriteSetting("Flags", "LOCK", "1"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], store.OpeningProblem());

    TempStoreDir other;
    // Here the store's folder is a plain file: nothing to read, nothing can be written, and the
    // held report must still reach a reporter set later, once.
    WriteFile(QFileInfo(other.StorePath()).absolutePath(), "not a folder");
    SettingsStore unwritable(other.StorePath());
    EXPECT_FALSE(unwritable.WriteSetting("Flags", "LOCK", "1"));
    QStringList later;
    unwritable.SetProblemReporter([&later](const QString& m) { later << m; });
    EXPECT_FALSE(unwritable.WriteSetting("Flags", "LOCK", "1"));
    ASSERT_EQ(later.size(), 1);
    EXPECT_TRUE(later[0].contains(other.StorePath())) << later[0].toStdString();
}

// One way to make a store unwritable while it stays readable; needsNonRoot marks cases whose
// permission bits root ignores, and make damages the given folder.
struct UnwritableCase {
    const char* name;
    bool needsNonRoot;
    std::function<void(const TempStoreDir&)> make;
    const char* reason;   // part of the message that says why
};

TEST_F(SettingsStoreTest, UnwritableStoreIsReportedOnceAndKeepsValuesForTheRun)
{
    // The reasons are fragments of the Russian message: "could not create", "no write permission
    // for the folder", "no write permission for the file".
    const UnwritableCase cases[] = {
        {"folder is a file", false,
         [](const TempStoreDir& d) { WriteFile(QFileInfo(d.StorePath()).absolutePath(), "not a folder"); },
         "не удалось создать"},
        {"read-only folder", true,
         [](const TempStoreDir& d) {
             const QString f = QFileInfo(d.StorePath()).absolutePath();
             QDir().mkpath(f);
             QFile::setPermissions(f, QFile::ReadOwner | QFile::ExeOwner);
         },
         "нет прав на запись в папку"},
        {"read-only file", true,
         [](const TempStoreDir& d) {
             WriteFile(d.StorePath(), kUserData);
             QFile::setPermissions(d.StorePath(), QFile::ReadOwner);
         },
         "нет прав на запись в файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A root-only case is passed over with continue, so the other cases still run.
        if (c.needsNonRoot && RunningAsRoot()) continue;
        TempStoreDir local;
        c.make(local);
        // The bytes before the store opens, empty when no file exists, to compare once the store
        // is gone.
        const QByteArray before = ReadFile(local.StorePath());
        QStringList seen;
        {
            SettingsStore store(local.StorePath());
            store.SetProblemReporter([&seen](const QString& m) { seen.append(m); });
            EXPECT_TRUE(store.Readable());
            EXPECT_FALSE(store.WriteSetting("Settings", "Delay1", "3"));
            EXPECT_FALSE(store.WriteSetting("Settings", "Delay2", "4"));
            // Values from refused writes are read back under another spelling for the rest of the
            // run.
            EXPECT_EQ(store.ReadSetting("settings", "delay1"), "3");
            EXPECT_EQ(store.ReadSetting("SETTINGS", "DELAY2"), "4");
        }
        // Two refused writes give a single report that names the path and says why.
        ASSERT_EQ(seen.size(), 1);
        EXPECT_TRUE(seen[0].contains(QDir::toNativeSeparators(local.StorePath()))) << seen[0].toStdString();
        EXPECT_TRUE(seen[0].contains(QString::fromUtf8(c.reason))) << seen[0].toStdString();

        const QString f = QFileInfo(local.StorePath()).absolutePath();
        // Write permission is given back so the temporary folder can be removed; isDir is checked
        // because in the first case that path is a plain file.
        if (QFileInfo(f).isDir()) QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(ReadFile(local.StorePath()), before);
    }
}

} // namespace

// The program's own on/off keys take what people write by hand: 1/0 and
// true/false, in any case, padded; anything else is off.
TEST(StoreSwitch, OnOffKeysReadOneAndTrue)
{
    // Only "1" and "true" in any case, padded with spaces, turn a switch on; "yes", "2" and "10"
    // show that every other text, other numbers included, reads as off.
    const struct {
        const char* text;
        bool on;
    } cases[] = {
        {"1", true}, {"true", true}, {"TRUE", true}, {" True ", true},
        {"0", false}, {"false", false}, {"False", false}, {"", false}, {"yes", false}, {"2", false}, {"10", false},
    };
    // The text is printed in quotes so a failing case shows its spaces or its emptiness.
    for (const auto& c : cases)
        EXPECT_EQ(radio::SwitchIsOn(QString::fromLatin1(c.text)), c.on) << '"' << c.text << '"';
}
