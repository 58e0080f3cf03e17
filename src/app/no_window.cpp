#include "no_window.h"

#include "batch_commands.h"

#include "store/instance_lock.h"
#include "store/settings_store.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace app {

QStringList ArgumentList(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
}

int RunWithoutWindow(const CommandLine& commandLine, int& argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Telvaro"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        out << HelpText(QStringLiteral("telvaro"));
        return 0;
    case CommandLine::Action::ShowVersion:
        out << VersionText();
        return 0;
    case CommandLine::Action::Refuse:
        err << "telvaro: " << commandLine.error << "\nTry 'telvaro --help' for more information.\n";
        return kUsageError;
    case CommandLine::Action::RunBatch:
        break;
    case CommandLine::Action::OpenWindow:
        return kUsageError;   // not ours: main() opens the window
    }

    const RunPaths paths = PathsFor(commandLine);
    // An import writes the library: not under a window working on the same store.
    const bool writes = std::any_of(commandLine.batch.begin(), commandLine.batch.end(),
                                    [](const BatchRequest& r) { return r.kind == BatchKind::ImportLibrary; });
    radio::InstanceLock instance(paths.store);
    if (writes) {
        if (!instance.Acquire()) {
            err << "telvaro: " << instance.Problem() << '\n';
            return 1;
        }
        if (!instance.Problem().isEmpty()) err << "telvaro: " << instance.Problem() << '\n';
    }
    radio::SettingsStore store(paths.store);
    // A store that cannot be read is said by the command that needs it, once;
    // the reporter is for writes that fail.
    if (store.Readable())
        store.SetProblemReporter([&err](const QString& message) {
            err << "telvaro: " << message << '\n';
            err.flush();
        });
    for (const BatchRequest& request : commandLine.batch) {
        const int status = RunBatchCommand(request, paths, store, err);
        if (status != 0) return status;
    }
    store.Flush();
    // What went to standard output must have got there, to the last byte.
    out.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << "telvaro: Не удалось записать в стандартный вывод: " << QString::fromLocal8Bit(std::strerror(errno))
            << '\n';
        return 1;
    }
    return 0;
}

} // namespace app
