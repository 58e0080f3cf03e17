#pragma once
// The main window with the scanner and the station log attached, on a store
// of its own, writing into a folder of its own, at a clock and in a locale
// the test sets. The recorder is a fake that notes every command, or a real
// WAV recorder over a test tone whose clock the test moves.

#include "support/gui_fixture.h"
#include "support/recorder_fakes.h"

#include "scan/scanner.h"
#include "stationlog/attach.h"
#include "stationlog/recorder_factory.h"
#include "stationlog/source_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace testsupport {

enum class Backend {
    Fake,      // FakeRecorder
    Tone,      // SourceRecorder over ToneSource at the fixture's clock
    Factory,   // what the program itself makes from the store and the port
};

struct LogSetup {
    bool log = true;
    bool wavLog = true;
    Backend backend = Backend::Fake;
    QLocale locale = QLocale(QLocale::Russian, QLocale::Russia);
    const char* back = "145500";
    // Changes to the store or the port before the window loads.
    std::function<void(MainWindowHarness&)> prepare = {};
};

class LogHarness {
public:
    explicit LogHarness(const LogSetup& setup = {})
    {
        WriteDefaults(*h.store);
        h.store->WriteSetting(radio::kFlags, radio::kBack, QString::fromLatin1(setup.back));
        h.store->WriteSetting(radio::kFlags, radio::kLog, setup.log ? "1" : "0");
        h.store->WriteSetting(radio::kFlags, radio::kWavLog, setup.wavLog ? "1" : "0");
        form = &h.Build();
        if (setup.prepare) setup.prepare(h);
        scanner = scan::AttachScanner(*form);

        stationlog::StationLogOptions options;
        options.directory = folder.path();
        options.clock = [this] { return now; };
        options.locale = setup.locale;
        if (setup.backend == Backend::Fake) {
            options.makeRecorder = [this](const QString& input, const QString& port, stationlog::PcmSource*) {
                notes.made.push_back(input.toStdString() + "|" + port.toStdString());
                auto recorder = std::make_unique<fakes::FakeRecorder>(notes);
                fake = recorder.get();
                return recorder;
            };
        } else if (setup.backend == Backend::Tone) {
            options.makeRecorder = [this](const QString&, const QString&, stationlog::PcmSource*) {
                return std::make_unique<stationlog::SourceRecorder>(&tone, [this] { return ms; });
            };
        }
        log = stationlog::AttachStationLog(*form, options);
        h.loaded = form->Form_Load();
        h.tracker->NoteActive(form);
        h.log.Clear();
        notes.Clear();
    }

    void Poll(int status)
    {
        h.log.statusScript.push_back(static_cast<std::uint8_t>(status));
        form->Timer6_Timer();
    }
    // A carrier seen by the monitor, then the log's tick and the indicator's.
    void Carrier(bool on)
    {
        Poll(on ? 63 : 127);
        Ticks();
    }
    void Ticks()
    {
        log->Timer7_Timer();
        log->Timer4_Timer();
    }
    void TuneBy(int positions)
    {
        form->Slider1->setValue(form->Slider1->value() + positions);
        form->Slider1_Scroll();
    }

    QString Path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QByteArray LogContents() const
    {
        QFile file(Path(QStringLiteral("logfile.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }
    QStringList WavFiles() const { return QDir(folder.path()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name); }

    // Declared before the window: the log still talks to them while the
    // window goes (its last recording is saved then).
    QTemporaryDir folder;
    QDateTime now{QDate(2005, 3, 25), QTime(14, 7, 31)};
    qint64 ms = 0;   // the Tone recorder's clock
    fakes::ToneSource tone;
    fakes::RecorderNotes notes;
    MainWindowHarness h;
    fakes::FakeRecorder* fake = nullptr;   // the latest fake made
    mainwin::Form1* form = nullptr;
    scan::Scanner* scanner = nullptr;
    stationlog::StationLog* log = nullptr;
};

inline QByteArray Line(const char* date, const char* time, int frequency)
{
    return QByteArray(date) + ' ' + time + " - " + QByteArray::number(frequency) + " - Unkown channel\r\n";
}

} // namespace testsupport
