// A driver for tools/crash-trials: the real windows on a real store file,
// clicked through the writes a user makes (settings dialog save, channel
// editor write, library write, Exit writing "BACK"), announcing on standard
// output every value it is about to put on disk, so that the trials script
// can tell after a SIGKILL whether each key holds its old or its new value.
//
//   telvaro-crash-driver --run STORE SEED   the windows and their writes, then Exit
//   telvaro-crash-driver --dump STORE       the store as it reads: one JSON [key, value] a line

#include "channels/channel_windows.h"
#include "channels/form2.h"
#include "channels/recall.h"
#include "library/form6.h"
#include "mainwin/form1.h"
#include "mainwin/limited_edit.h"
#include "mainwin/toolkit.h"
#include "rig/inpout.h"
#include "store/instance_lock.h"
#include "ports/port_factory.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "vreceiver/virtual_receiver.h"
#include "rigctl/page/rigctl_page.h"
#include "scan/scanner.h"
#include "settings/attach.h"
#include "settings/audio_group.h"
#include "settings/form5.h"
#include "settings/port_group.h"
#include "settings/scan_group.h"

#include <QApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void Out(const QByteArray& line)
{
    // Straight to the pipe: what is announced is out before the write starts.
    QByteArray text = line + '\n';
    const char* p = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<size_t>(left));
        if (n <= 0) return;
        p += n;
        left -= n;
    }
}

QString Text(const QVariant& v)
{
    return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
}

QByteArray Pair(const QString& key, const QString& value)
{
    return QJsonDocument(QJsonArray{key, value}).toJson(QJsonDocument::Compact);
}

// Message boxes answered at once (Yes), as a user clicking through would.
class AutoToolkit : public mainwin::Toolkit {
public:
    bool ShowMessage(QWidget*, const QString& text, const QString&, mainwin::MessageIcon,
                     mainwin::MessageButtons) override
    {
        std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
        return true;
    }
    void EndProgram() override
    {
        RunShutdownHooks();
        std::fflush(nullptr);
        std::_Exit(0);
    }
};

int Dump(const QString& path)
{
    radio::SettingsStore store(path);
    if (!store.Readable()) {
        Out("UNREADABLE " + store.OpeningProblem().toUtf8());
        return 2;
    }
    QSettings names(path, QSettings::IniFormat);
    for (const QString& key : names.allKeys()) {
        const qsizetype slash = key.indexOf(u'/');
        const QString value = slash < 0 ? store.ReadSetting(QString(), key)
                                        : store.ReadSetting(key.left(slash), key.mid(slash + 1));
        Out(Pair(key, value));
    }
    return 0;
}

int Run(const QString& path, int seed)
{
    AutoToolkit toolkit;
    mainwin::ActivationTracker activation;

    radio::InstanceLock instance(path);
    if (!instance.Acquire()) {
        Out("LOCKED " + instance.Problem().toUtf8());
        return 3;
    }

    // What the file holds now; each write announces the keys it changes.
    QHash<QString, QString> announced;
    {
        QSettings before(path, QSettings::IniFormat);
        for (const QString& key : before.allKeys()) announced.insert(key, Text(before.value(key)));
    }
    radio::SettingsStore store(path, [&announced](QSettings& settings) {
        for (const QString& key : settings.allKeys()) {
            const QString value = Text(settings.value(key));
            const auto it = announced.constFind(key);
            if (it != announced.constEnd() && *it == value) continue;
            announced.insert(key, value);
            Out("W " + Pair(key, value));
        }
        settings.sync();
        return settings.status() == QSettings::NoError;
    });
    store.SetProblemReporter([&toolkit](const QString& message) { toolkit.Error(nullptr, message); });

    radio::PortFactoryHooks portHooks;
    portHooks.simulator = radio::ReadVirtualReceiverConfig(store);
    radio::PortChoice choice = radio::OpenPort(QStringLiteral("sim"), QString(), portHooks);
    radio::Inpout io(std::move(choice.port), [](int) {});

    mainwin::Form1 form1(store, io, toolkit, activation);
    channels::AttachChannelRecall(form1);
    scan::AttachScanner(form1);
    settings::SettingsDialogHost* settingsHost = settings::AttachSettingsDialog(form1);
    settingsHost->AddPage(std::make_unique<settings::PortGroup>(form1, portHooks));
    settingsHost->AddPage(std::make_unique<settings::AudioGroup>(store));
    settingsHost->AddPage(std::make_unique<remote::RigctlPage>(form1));
    settingsHost->AddPage(std::make_unique<settings::ScanGroup>(store));
    channels::ChannelWindows* windows = channels::AttachChannelWindows(form1);
    toolkit.AddShutdownHook([&store] { store.Flush(); });
    toolkit.AddShutdownHook([&instance] { instance.Release(); });
    form1.RefreshPortLine();

    if (!form1.Form_Load()) return 0;
    form1.show();
    activation.NoteActive(&form1);
    Out("READY");

    const int i = seed;
    const auto freq = [i](int k, int salt) { return QString::number(118000 + 5 * ((i * 13 + k * 7 + salt) % 2000)); };

    // Settings dialog: new speeds and delays, saved.
    QTimer::singleShot(0, [&] {
        form1.Command17->click();
        settings::Form5& d = *settingsHost->Dialog();
        activation.NoteActive(&d);
        d.Text5->setText(QString::number(100 + i % 400));
        d.Text6->setText(QString::number(100 + (i * 3) % 400));
        d.Text7->setText(QString::number(100 + (i * 7) % 400));
        d.Text8->setText(QString::number(i % 4));
        d.Text9->setText(QString::number((i / 4) % 4));
        d.Command1_Click();
        activation.NoteActive(&form1);
        Out("OP settings");

        // Channel editor: every row new, written.
        emit form1.Label7->clicked();
        channels::Form2& e = windows->Editor();
        activation.NoteActive(&e);
        for (int k = 1; k <= 10; ++k) {
            e.Text1(2 * k - 2)->setText(freq(k, 0));
            e.Text2(k - 1)->setText(freq(k, 600));
            e.Text1(2 * k - 1)->setText(QStringLiteral("канал %1 проход %2").arg(k).arg(i));
        }
        e.Command1_Click();
        activation.NoteActive(&form1);
        Out("OP editor");

        // Library: one channel line over, an old line out when it fills up, written.
        windows->ShowLibrary();
        library::Form6& l = windows->Library();
        activation.NoteActive(&l);
        if (l.List2->count() > 0) {
            l.List2->setCurrentRow(i % l.List2->count());
            l.Command2_Click();
        }
        if (l.List1->count() > 60) {
            l.List1->setCurrentRow(0);
            l.Command4_Click();
        }
        l.Command6_Click();
        l.Command5_Click();
        activation.NoteActive(&form1);
        Out("OP library");

        // Exit: "BACK" is written, then the program ends.
        form1.Slider1->setValue((i * 37) % form1.Slider1->maximum());
        form1.LoadPresentPosition();
        form1.Command1_Click();
    });
    return qApp->exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvaro"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--dump")) return Dump(args[2]);
    if (args.size() == 4 && args[1] == QStringLiteral("--run")) return Run(args[2], args[3].toInt());
    std::fprintf(stderr, "usage: telvaro-crash-driver --run STORE SEED | --dump STORE\n");
    return 64;
}
