#pragma once
// The main window with its channel windows attached, on a store of its own.

#include "support/gui_fixture.h"

#include "channels/channel_windows.h"
#include "channels/form2.h"
#include "channels/form3.h"
#include "library/form6.h"

#include <QListWidget>
#include <QPushButton>
#include <QStringList>

namespace testsupport {

struct Channel {
    QString rx;
    QString tx;
    QString comment;
    bool operator==(const Channel&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Channel& c)
{
    return os << '{' << c.rx.toStdString() << '|' << c.tx.toStdString() << '|' << c.comment.toStdString() << '}';
}

// The texts of a list's lines, top to bottom.
inline QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

class ChannelHarness {
public:
    // withChannelKeys false: the channel sections are absent from the store.
    explicit ChannelHarness(const QString& back = QStringLiteral("145500"), bool withChannelKeys = true)
    {
        if (withChannelKeys) {
            WriteDefaults(*h.store);
        } else {
            // The usual settings on a store of their own, then dropped in.
            radio::SettingsStore full(h.dir.filePath(QStringLiteral("full.ini")));
            WriteDefaults(full);
            for (const QString& key : {radio::kLock, radio::kNew, radio::kLog, radio::kWavLog})
                h.store->WriteSetting(radio::kFlags, key, full.ReadSetting(radio::kFlags, key));
            for (const QString& key : {radio::kScanSpeed, radio::kScanSpeedFromTo, radio::kChannelScanSpeed,
                                       radio::kTopBoundary, radio::kBottomBoundary, radio::kDelay1, radio::kDelay2,
                                       radio::kTxOffset, radio::kIntermediateFreq})
                h.store->WriteSetting(radio::kSettings, key, full.ReadSetting(radio::kSettings, key));
        }
        h.store->WriteSetting(radio::kFlags, radio::kBack, back);
        form = &h.Start();
        windows = channels::AttachChannelWindows(*form);
    }

    void SetChannel(int k, const QString& rx, const QString& tx, const QString& comment)
    {
        h.store->WriteSetting(radio::kChannelsRx, radio::ChannelKey(k), rx);
        h.store->WriteSetting(radio::kChannelsTx, radio::ChannelKey(k), tx);
        h.store->WriteSetting(radio::kChannelsComment, radio::ChannelKey(k), comment);
    }

    Channel Stored(int k)
    {
        return {h.Read(radio::kChannelsRx, radio::ChannelKey(k)), h.Read(radio::kChannelsTx, radio::ChannelKey(k)),
                h.Read(radio::kChannelsComment, radio::ChannelKey(k))};
    }

    void SetLibrary(int k, const QString& line) { h.store->WriteSetting(radio::kLibrary, radio::ChannelKey(k), line); }
    QString Library(int k) { return h.Read(radio::kLibrary, radio::ChannelKey(k)); }

    // Every channel and library entry and the restart flag, to show that
    // nothing was written.
    QStringList Snapshot()
    {
        QStringList all;
        for (int k = 1; k <= 10; ++k) {
            const Channel c = Stored(k);
            all << c.rx << c.tx << c.comment;
        }
        for (int k = 1; k <= 100; ++k) all << Library(k);
        all << h.Read(radio::kFlags, radio::kLock);
        return all;
    }

    // The user going to `window` from another of the program's windows.
    void Activate(QWidget* window) { h.tracker->NoteActive(window); }

    // The windows opened as the user opens them, and made active.
    channels::Form3& OpenAddDialog()
    {
        form->Command14->click();
        Activate(&windows->AddDialog());
        return windows->AddDialog();
    }
    channels::Form2& OpenEditor()
    {
        emit form->Label7->clicked();
        Activate(&windows->Editor());
        return windows->Editor();
    }
    library::Form6& OpenLibrary()
    {
        windows->ShowLibrary();
        Activate(&windows->Library());
        return windows->Library();
    }

    const ShownMessage* LastMessage() const
    {
        return h.toolkit.shown.empty() ? nullptr : &h.toolkit.shown.back();
    }

    MainWindowHarness h;
    mainwin::Form1* form = nullptr;
    channels::ChannelWindows* windows = nullptr;
};

} // namespace testsupport
