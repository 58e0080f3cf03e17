#pragma once
// Test support for the windows: a port that records every write and sleep,
// a toolkit whose message boxes are answered from a script, and a fixture
// that builds the main window on a store of its own.

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "rig/inpout.h"
#include "rig/port.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace fakes {

// The main window's port in the harness: one entry per port write
// ("W<value>") or sleep ("S<ms>"), and a script of status values.
struct ScriptedPortLog {
    std::vector<std::string> events;
    std::vector<int> writes;
    std::deque<std::uint8_t> statusScript;   // values ReadStatus returns, then idleStatus
    std::uint8_t idleStatus = radio::kStatusIdle;
    int statusReads = 0;
    void Clear() { events.clear(); writes.clear(); }
};

class ScriptedPort : public radio::ParallelPort {
public:
    explicit ScriptedPort(ScriptedPortLog& log) : log_(log) {}
    void WriteData(std::uint8_t value) override
    {
        log_.events.push_back("W" + std::to_string(value));
        log_.writes.push_back(value);
    }
    std::uint8_t ReadStatus() override
    {
        ++log_.statusReads;
        if (!log_.statusScript.empty()) {
            const auto v = log_.statusScript.front();
            log_.statusScript.pop_front();
            return v;
        }
        return log_.idleStatus;
    }
    QString Describe() const override { return QStringLiteral("test"); }

private:
    ScriptedPortLog& log_;
};

} // namespace fakes

namespace fakes {

struct ShownMessage {
    QString text;
    QString title;
    mainwin::MessageIcon icon;
    mainwin::MessageButtons buttons;
};

class ScriptedToolkit : public mainwin::Toolkit {
public:
    bool ShowMessage(QWidget*, const QString& text, const QString& title, mainwin::MessageIcon icon,
                     mainwin::MessageButtons buttons) override
    {
        shown.push_back({text, title, icon, buttons});
        if (buttons == mainwin::MessageButtons::Ok) return true;
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void EndProgram() override
    {
        RunShutdownHooks();
        ended = true;
    }
    std::vector<ShownMessage> shown;
    std::deque<bool> answers;   // for Yes/No questions; none left = No
    bool ended = false;
};

} // namespace fakes

namespace testsupport {

using fakes::ScriptedToolkit;
using fakes::ShownMessage;
using PortLog = fakes::ScriptedPortLog;
using RecordingPort = fakes::ScriptedPort;

// A store written with the usual defaults (as after the first start).
inline void WriteDefaults(radio::SettingsStore& store)
{
    using namespace radio;
    for (int k = 1; k <= 10; ++k) {
        store.WriteSetting(kChannelsTx, ChannelKey(k), QString());
        store.WriteSetting(kChannelsRx, ChannelKey(k), QString());
        store.WriteSetting(kChannelsComment, ChannelKey(k), QString());
    }
    store.WriteSetting(kFlags, kBack, QStringLiteral("47000"));
    store.WriteSetting(kFlags, kLock, QStringLiteral("1"));
    store.WriteSetting(kFlags, kNew, QStringLiteral("1"));
    store.WriteSetting(kFlags, kLog, QStringLiteral("0"));
    store.WriteSetting(kFlags, kWavLog, QStringLiteral("0"));
    store.WriteSetting(kSettings, kScanSpeed, QStringLiteral("400"));
    store.WriteSetting(kSettings, kScanSpeedFromTo, QStringLiteral("400"));
    store.WriteSetting(kSettings, kChannelScanSpeed, QStringLiteral("400"));
    store.WriteSetting(kSettings, kTopBoundary, QStringLiteral("220000"));
    store.WriteSetting(kSettings, kBottomBoundary, QStringLiteral("47000"));
    store.WriteSetting(kSettings, kDelay1, QStringLiteral("0"));
    store.WriteSetting(kSettings, kDelay2, QStringLiteral("0"));
    store.WriteSetting(kSettings, kTxOffset, QStringLiteral("-600"));
    store.WriteSetting(kSettings, kIntermediateFreq, QStringLiteral("37490"));
}

// The main window on a store in a temporary folder.
class MainWindowHarness {
public:
    MainWindowHarness()
        : storePath(dir.filePath(QStringLiteral("Telvaro/Telvaro.ini"))),
          store(std::make_unique<radio::SettingsStore>(storePath))
    {
    }

    // Builds the window (does not load it).
    mainwin::Form1& Build()
    {
        io = std::make_unique<radio::Inpout>(std::make_unique<RecordingPort>(log),
                                             [this](int ms) { log.events.push_back("S" + std::to_string(ms)); });
        tracker = std::make_unique<mainwin::ActivationTracker>();
        form = std::make_unique<mainwin::Form1>(*store, *io, toolkit, *tracker);
        return *form;
    }

    // Builds, loads and activates the window as at program start.
    mainwin::Form1& Start()
    {
        Build();
        loaded = form->Form_Load();
        if (loaded) tracker->NoteActive(form.get());
        return *form;
    }

    QString Read(const QString& section, const QString& key) { return store->ReadSetting(section, key, "<absent>"); }

    QTemporaryDir dir;
    QString storePath;
    std::unique_ptr<radio::SettingsStore> store;
    PortLog log;
    ScriptedToolkit toolkit;
    std::unique_ptr<radio::Inpout> io;
    std::unique_ptr<mainwin::ActivationTracker> tracker;
    std::unique_ptr<mainwin::Form1> form;
    bool loaded = false;
};

// The port writes of a sent1 load of `word` with band value b (0 or 8),
// sleeps left out.
inline std::vector<int> Sent1Writes(std::uint32_t word, int b)
{
    std::vector<int> w{b + 1};
    for (int i = 31; i >= 0; --i) {
        const bool one = (word >> i) & 1u;
        if (one) w.push_back(b + 5);
        w.push_back(one ? b + 7 : b + 3);
        w.push_back(b + 1);
    }
    w.push_back(b);
    return w;
}

inline std::vector<int> Sent2Writes(std::uint32_t word)
{
    std::vector<int> w{1};
    for (int i = 31; i >= 0; --i) {
        const bool one = (word >> i) & 1u;
        if (one) w.push_back(13);
        w.push_back(one ? 15 : 11);
        w.push_back(1);
    }
    w.push_back(8);
    return w;
}

// Control word of a shown frequency with the default intermediate frequency.
inline std::uint32_t WordFor(int shownKHz, int intermediate = 37490)
{
    return 1258815488u + 2u * static_cast<std::uint32_t>((shownKHz + intermediate) / 5);
}

} // namespace testsupport
