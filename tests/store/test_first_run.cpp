// Initialisation of the store on the program's first start.

#include "store/first_run.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include "support/qt_printers.h"
#include "support/temp_store.h"

#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using radio::FirstRunResult;
using radio::FirstRunSetup;
using radio::SettingsStore;
using namespace telvaro_test;

// One expected setting, given as section, key and value.
struct Entry {
    const char* section;
    const char* key;
    const char* value;
};

// Everything a first start stores besides the empty channels and library slots.
const Entry kFirstRunValues[] = {
    {"Flags", "BACK", "47000"},
    {"Flags", "LOCK", "1"},
    {"Flags", "NEW", "1"},
    {"Flags", "Log", "0"},
    {"Flags", "WavLog", "0"},
    {"Settings", "Scan_speed", "400"},
    {"Settings", "Scan_speed_from_and_up_to", "400"},
    {"Settings", "Channel_scanspeed", "400"},
    {"Settings", "Top_boundary", "220000"},
    {"Settings", "Buttom_boundary", "47000"},
    {"Settings", "Delay1", "0"},
    {"Settings", "Delay2", "0"},
    {"Settings", "FR_", "-600"},
    {"Settings", "GUN", "37490"},
};

// Scripted message boxes: answers the question and remembers what was shown.
struct ScriptedPrompts {
    // The value askYesNo returns to the code under test.
    bool answerYes = true;
    // Every question and every message is recorded in call order as a title and text pair.
    std::vector<std::pair<QString, QString>> asked;      // title, text
    std::vector<std::pair<QString, QString>> informed;
    // Called right after a prompt is recorded, so a test can inspect the disk at that moment.
    std::function<void()> onAsk;
    std::function<void()> onInform;

    // The lambdas capture this, so the ScriptedPrompts must outlive any use of the returned
    // prompts.
    radio::FirstRunPrompts Prompts()
    {
        radio::FirstRunPrompts p;
        p.askYesNo = [this](const QString& title, const QString& text) {
            asked.emplace_back(title, text);
            if (onAsk) onAsk();
            return answerYes;
        };
        p.inform = [this](const QString& title, const QString& text) {
            informed.emplace_back(title, text);
            if (onInform) onInform();
        };
        return p;
    }
};

const QString kQuestion = QStringLiteral(
    "Вы запустили программу Telvaro v1.0 в первый раз. Для нормальной работы программе нужно внести "
    "изменения в системный реестр. Продолжить?");

// Every test gets its own temporary store folder and its own fresh prompts.
class FirstRunTest : public ::testing::Test {
protected:
    TempStoreDir dir;
    ScriptedPrompts prompts;
};

TEST_F(FirstRunTest, AnswerNoEndsTheProgramAndWritesNothing)
{
    prompts.answerYes = false;
    {
        // The store lives in its own scope, so anything its destructor writes happens before the
        // existence check below.
        SettingsStore store(dir.StorePath());
        EXPECT_EQ(FirstRunSetup(store, prompts.Prompts()), FirstRunResult::EndProgram);
    }
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].first, QStringLiteral("Предупреждение!"));
    EXPECT_EQ(prompts.asked[0].second, kQuestion);
    EXPECT_TRUE(prompts.informed.empty());
    EXPECT_FALSE(QFileInfo::exists(dir.StorePath()));
}

TEST_F(FirstRunTest, AnswerYesStoresTheDefaultsThenConfirms)
{
    bool storeEmptyWhenAsked = false;
    QStringList missingWhenConfirmed;
    // Records whether the store file is still absent when the question is asked, which shows that
    // nothing is written before the user agrees.
    prompts.onAsk = [&] { storeEmptyWhenAsked = !QFileInfo::exists(dir.StorePath()); };
    // At the confirmation everything must already be on disk.
    prompts.onInform = [&] {
        // The check reads a copy of the file, so it sees what is actually on disk rather than what
        // the live store holds in memory.
        const QString copy = dir.Path("at-confirmation.ini");
        QFile::copy(dir.StorePath(), copy);
        SettingsStore onDisk(copy);
        for (const auto& e : kFirstRunValues)
            if (onDisk.ReadSetting(e.section, e.key, "absent") != QString::fromUtf8(e.value))
                missingWhenConfirmed << QString("%1/%2").arg(e.section, e.key);
        // Slots 1 to 10 of each channel section must exist with an empty value. The "absent"
        // default tells a missing key apart from an empty one.
        for (const char* section : {"Channels(TX)", "Channels(RX)", "Channels(RX-cmt)"})
            for (int k = 1; k <= 10; ++k)
                if (onDisk.ReadSetting(section, radio::ChannelKey(k), "absent") != "")
                    missingWhenConfirmed << QString("%1/$%2").arg(section).arg(k);
        // Library slots 1 to 100 must likewise exist and be empty.
        for (int k = 1; k <= 100; ++k)
            if (onDisk.ReadSetting("Library", radio::ChannelKey(k), "absent") != "")
                missingWhenConfirmed << QString("Library/$%1").arg(k);
    };

    SettingsStore store(dir.StorePath());
    QStringList reports;
    // The problem reporter collects every failure the store reports; a successful first run must
    // report none.
    store.SetProblemReporter([&](const QString& m) { reports << m; });
    EXPECT_EQ(FirstRunSetup(store, prompts.Prompts()), FirstRunResult::Continue);

    EXPECT_TRUE(storeEmptyWhenAsked);
    ASSERT_EQ(prompts.asked.size(), 1u);
    ASSERT_EQ(prompts.informed.size(), 1u);
    EXPECT_EQ(prompts.informed[0].first, QStringLiteral("Сообщение"));
    EXPECT_EQ(prompts.informed[0].second, QStringLiteral("Изменения были внесены успешно!"));
    EXPECT_TRUE(missingWhenConfirmed.isEmpty()) << missingWhenConfirmed.join(", ").toStdString();
    EXPECT_TRUE(reports.isEmpty());

    // Nothing beyond the table: no "Freq", no library slot 101, no channel 11.
    EXPECT_EQ(store.ReadSetting("Settings", "Freq", "absent"), "absent");
    // Slot numbering starts at 1 and stops at the table's bounds, so $0, $11 and $101 must not
    // appear.
    EXPECT_EQ(store.ReadSetting("Library", "$101", "absent"), "absent");
    EXPECT_EQ(store.ReadSetting("Channels(RX)", "$11", "absent"), "absent");
    EXPECT_EQ(store.ReadSetting("Channels(RX)", "$0", "absent"), "absent");

    // The next start finds an initialised store and asks nothing.
    ScriptedPrompts second;
    // A second store opened on the same file finds the marker and must ask nothing.
    SettingsStore again(dir.StorePath());
    EXPECT_EQ(FirstRunSetup(again, second.Prompts()), FirstRunResult::Continue);
    EXPECT_TRUE(second.asked.empty());
}

TEST_F(FirstRunTest, AnythingButTheMarkerCountsAsInitialised)
{
    // Even "1", the value the first run itself stores, counts as an initialised store, as do an
    // empty value and other strings.
    const char* markers[] = {"1", "0", "", "!!", "!!! "};
    for (const char* marker : markers) {
        SCOPED_TRACE(std::string("NEW=") + marker);
        TempStoreDir local;
        {
            SettingsStore store(local.StorePath());
            // Written in its own scope, so the file is closed before a fresh store reads it.
            ASSERT_TRUE(store.WriteSetting("Flags", "NEW", marker));
            // LOCK is preset to "0", so finding "1" later proves the ordinary start wrote it.
            ASSERT_TRUE(store.WriteSetting("Flags", "LOCK", "0"));
        }
        ScriptedPrompts p;
        SettingsStore store(local.StorePath());
        EXPECT_EQ(FirstRunSetup(store, p.Prompts()), FirstRunResult::Continue);
        EXPECT_TRUE(p.asked.empty());
        EXPECT_TRUE(p.informed.empty());
        // Only "LOCK" is written on an ordinary start.
        EXPECT_EQ(store.ReadSetting("Flags", "LOCK"), "1");
        EXPECT_EQ(store.ReadSetting("Flags", "NEW"), QString::fromUtf8(marker));
        // No defaults are filled in on an ordinary start.
        EXPECT_EQ(store.ReadSetting("Flags", "BACK", "absent"), "absent");
        EXPECT_EQ(store.ReadSetting("Settings", "GUN", "absent"), "absent");
    }
}

TEST_F(FirstRunTest, HandWrittenMarkerInAnotherCaseCountsAsInitialised)
{
    // The section and keys are hand-written in other cases than the ones the code uses.
    ASSERT_TRUE(WriteFile(dir.StorePath(), "[FLAGS]\nnew=1\nlock=0\n"));
    SettingsStore store(dir.StorePath());
    EXPECT_EQ(FirstRunSetup(store, prompts.Prompts()), FirstRunResult::Continue);
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(store.ReadSetting("Flags", "LOCK"), "1");
    // After lowercasing, exactly one "lock=" remains. The write replaced the existing key instead
    // of adding a second one in another case.
    EXPECT_EQ(ReadFile(dir.StorePath()).toLower().count("lock="), 1);
}

// Runs once for each way the store path can be unreadable.
class FirstRunUnreadableTest : public FirstRunTest, public ::testing::WithParamInterface<Unreadable> {};

// A store that is there but cannot be read is never taken for a fresh one.
TEST_P(FirstRunUnreadableTest, AsksNothingAndWritesNoDefaults)
{
    // When permission bits do not apply, as for root, the setup fails and the test is skipped.
    if (!MakeUnreadable(dir, GetParam())) GTEST_SKIP() << "permission bits do not stop root";
    QStringList reports;
    {
        SettingsStore store(dir.StorePath());
        store.SetProblemReporter([&](const QString& m) { reports << m; });
        EXPECT_EQ(FirstRunSetup(store, prompts.Prompts()), FirstRunResult::Continue);
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_TRUE(prompts.informed.empty());
        // LOCK still reads "1" after the start, although the file could not be read.
        EXPECT_EQ(store.ReadSetting("Flags", "LOCK"), "1");
    }
    // Exactly one report is expected, and it must name the store path.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(dir.StorePath())) << reports[0].toStdString();
    // The helper restores the path's access and must then find it unchanged, so the failed read
    // led to no write.
    EXPECT_TRUE(RestoreAndCheckUntouched(dir, GetParam()));
}

// The four kinds are a folder at the path, a symlink loop, a file without permission and a folder
// without permission. UnreadableTestName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Kinds, FirstRunUnreadableTest,
                         ::testing::Values(Unreadable::FolderAtPath, Unreadable::SymlinkLoop,
                                           Unreadable::FileWithoutPermission,
                                           Unreadable::FolderWithoutPermission),
                         UnreadableTestName);

// A fresh store whose folder cannot be made: the user is told once, and the
// program goes on with the defaults for this run.
TEST_F(FirstRunTest, UnwritableFreshStoreReportsOnceAndRunsOnDefaults)
{
    // A plain file stands where the store's folder should be, so the folder cannot be created.
    ASSERT_TRUE(WriteFile(QFileInfo(dir.StorePath()).absolutePath(), "not a folder"));
    SettingsStore store(dir.StorePath());
    QStringList reports;
    store.SetProblemReporter([&](const QString& m) { reports << m; });
    // The user is still asked once, and the program goes on.
    EXPECT_EQ(FirstRunSetup(store, prompts.Prompts()), FirstRunResult::Continue);
    EXPECT_EQ(prompts.asked.size(), 1u);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(dir.StorePath())) << reports[0].toStdString();
    // Although nothing reached the disk, every default must be readable from the store for this
    // run.
    for (const auto& e : kFirstRunValues) {
        SCOPED_TRACE(std::string(e.section) + "/" + e.key);
        EXPECT_EQ(store.ReadSetting(e.section, e.key, "absent"), QString::fromUtf8(e.value));
    }
}

} // namespace
