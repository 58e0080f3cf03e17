// telvaro-trace: decodes a parallel-port trace (our own VCD or a logic
// analyzer export) into the synthesizer loads and status readings it shows.

#include "formats/trace_report.h"
#include "formats/vcd_reader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

// Reads the enable, clock, data, band and status signal names and an intermediate frequency from
// the command line, opens one trace file or standard input, and passes it to radio::ReportTrace,
// which hands each decoded line to a callback that prints it on standard output. Usage errors end
// with status 2, failures to open or decode end with status 1 after the reason is written to
// standard error, and a finished report ends with 0.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("telvaro-trace"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TELVARO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the synthesizer loads, single writes and status readings of a parallel-port trace.\n"
        "Takes Telvaro's own traces ([Port] Trace=...) and logic-analyzer VCD exports\n"
        "with one wire per line, e.g. --enable=D0 --clock=D1 --data=D2 --band=D3."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption enable(QStringLiteral("enable"), QStringLiteral("Signal of the enable line (D0)."),
                                    QStringLiteral("name"), QStringLiteral("enable"));
    const QCommandLineOption clock(QStringLiteral("clock"), QStringLiteral("Signal of the clock line (D1)."),
                                   QStringLiteral("name"), QStringLiteral("clock"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Signal of the data line (D2)."),
                                  QStringLiteral("name"), QStringLiteral("data"));
    const QCommandLineOption band(QStringLiteral("band"), QStringLiteral("Signal of the band line (D3)."),
                                  QStringLiteral("name"), QStringLiteral("band"));
    // Unlike the four line options, this has no default value, so parser.value(status) yields an
    // empty string when the option is not given.
    const QCommandLineOption status(QStringLiteral("status"),
                                    QStringLiteral("Signal of the status register or carrier line "
                                                   "(default: status_register, if present)."),
                                    QStringLiteral("name"));
    const QCommandLineOption intermediate(QStringLiteral("if"),
                                          QStringLiteral("Intermediate frequency in kHz for the shown "
                                                         "frequency (default 37490)."),
                                          QStringLiteral("kHz"), QStringLiteral("37490"));
    parser.addOptions({enable, clock, data, band, status, intermediate});
    parser.addPositionalArgument(QStringLiteral("trace.vcd"),
                                 QStringLiteral("The VCD file to decode; - reads standard input."));
    QTextStream err(stderr);
    // Not process(): a line it cannot read ends with status 2, as telvaro's does.
    if (!parser.parse(app.arguments())) {
        err << "telvaro-trace: " << parser.errorText() << "\nTry 'telvaro-trace --help' for more information.\n";
        return 2;
    }
    // showHelp and showVersion both end the process themselves, so nothing below runs once either
    // flag is set.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();

    const QStringList files = parser.positionalArguments();
    // Both no file and two or more files count as a usage error and share status 2 with bad
    // options.
    if (files.size() != 1) {
        err << "telvaro-trace: give exactly one VCD file (see --help)\n";
        return 2;
    }

    radio::TraceReportOptions options;
    options.enable = parser.value(enable);
    options.clock = parser.value(clock);
    options.data = parser.value(data);
    options.band = parser.value(band);
    options.status = parser.value(status);
    bool ok = false;
    options.intermediateFreq = parser.value(intermediate).toDouble(&ok);
    if (!ok) {
        err << "telvaro-trace: --if wants a number of kHz, not \"" << radio::Printable(parser.value(intermediate))
            << "\"\n";
        return 2;
    }

    // Pipes (-, /dev/stdin, <(...)) are read as a stream, to their end.
    QFile file;
    QString shownName;
    bool opened = false;
    // Only the exact argument "-" means standard input; any other path, including pipe paths, is
    // opened by name.
    if (files.front() == QStringLiteral("-")) {
        shownName = QStringLiteral("standard input");
        // This wraps the already open descriptor instead of opening a path, so shownName is set by
        // hand rather than from the argument.
        opened = file.open(STDIN_FILENO, QIODevice::ReadOnly);
    } else {
        file.setFileName(files.front());
        shownName = radio::Printable(files.front());
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        err << "telvaro-trace: cannot open " << shownName << ": " << file.errorString() << '\n';
        return 1;
    }

    QTextStream out(stdout);
    QString error;
    // The callback adds the newline itself, so each reported line comes out on its own line; on
    // failure ReportTrace returns false and leaves its reason in error.
    const bool done = radio::ReportTrace(file, options, [&out](const QString& line) { out << line << '\n'; },
                                         &error);
    // Flushing first means every line decoded before a failure reaches standard output before the
    // error message is written.
    out.flush();
    if (!done) {
        err << "telvaro-trace: " << shownName << ": " << error << '\n';
        return 1;
    }
    return 0;
}
