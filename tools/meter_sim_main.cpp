// meter-sim: a simulated thermometer on a pseudo-terminal, for running the program without the
// meter. Prints the device path on the first line, a METER_PORTS hint on the second, and serves
// until SIGINT or SIGTERM.

#include "tools/metersim/cli.h"
#include "tools/metersim/metersim.h"
#include "tools/simcli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>
#include <random>

namespace {

// Each option error ends here: the message goes to stderr with the program's name, and main
// returns 2.
int fail(const QString& text) {
    std::fprintf(stderr, "meter-sim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meter-sim"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Simulated four-channel thermocouple meter on a pseudo-terminal.\n"
        "Prints the device path on the first line and METER_PORTS=<path> on the second, then\n"
        "serves the meter's side of the protocol until Ctrl+C or SIGTERM:\n"
        "a request frame gets a status reply, an answer or configuration frame starts one\n"
        "reading frame per interval, a configuration frame is adopted and acknowledged, and\n"
        "a logger request gets the logger memory (empty unless --logger gives it sets).\n"
        "Run the program with METER_PORTS set to the printed path (COM1)."));
    cli.addHelpOption();
    const QCommandLineOption typesOpt(
        QStringLiteral("types"),
        QStringLiteral("Thermocouple types of T1..T4: letters K J T E R S N or indexes 0..15 "
                       "(default K,K,K,K). Fewer than four repeat the last."),
        QStringLiteral("list"), QStringLiteral("K,K,K,K"));
    const QCommandLineOption channelsOpt(QStringLiteral("channels"),
                                         QStringLiteral("Channels the meter reports, 1..4."),
                                         QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption commonOpt(
        QStringLiteral("common"),
        QStringLiteral("All channels must use T1's type (status bit 6)."));
    const QCommandLineOption typeMaxOpt(QStringLiteral("type-max"),
                                        QStringLiteral("Highest type index accepted, 0..15."),
                                        QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption readingsOpt(
        QStringLiteral("readings"),
        QStringLiteral("Fixed readings in degrees C, e.g. 25.0,30.5,+OL,-12.3 (fewer than four "
                       "repeat the last). Default: slowly wandering room temperatures."),
        QStringLiteral("list"));
    const QCommandLineOption intervalOpt(QStringLiteral("interval-ms"),
                                         QStringLiteral("Time between reading frames."),
                                         QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption replyOpt(
        QStringLiteral("reply"),
        QStringLiteral("Answer to a request frame: status (default) or reading."),
        QStringLiteral("kind"), QStringLiteral("status"));
    const QCommandLineOption faultOpt(
        QStringLiteral("fault"),
        QStringLiteral("Misbehave: silent, garbage, bad-end, cut[=N] (send only N bytes of each "
                       "frame, default 4), short (5-byte answer to a request), "
                       "disconnect-after=N (hang up after N frames)."),
        QStringLiteral("fault"), QStringLiteral("none"));
    const QCommandLineOption linkOpt(
        QStringLiteral("link"),
        QStringLiteral("Also make a symbolic link at this path (e.g. /tmp/meter0); removed on "
                       "exit."),
        QStringLiteral("path"));
    const QCommandLineOption loggerOpt(
        QStringLiteral("logger"),
        QStringLiteral("Recorded sets in the logger memory, 0..999 (default 0), made up with the "
                       "meter's types and channels, 5 s apart, the last one ending now."),
        QStringLiteral("sets"), QStringLiteral("0"));
    const QCommandLineOption loggerRecordsOpt(
        QStringLiteral("logger-records"),
        QStringLiteral("Readings in each logger set, 0..9999 (default 100); at most 100000 in "
                       "all."),
        QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption dumpRateOpt(
        QStringLiteral("dump-rate"),
        QStringLiteral("Bytes per second of the logger dump (default 960, a 9600-baud line); 0 "
                       "sends it as fast as the line takes it."),
        QStringLiteral("bytes"), QStringLiteral("960"));
    cli.addOptions({typesOpt, channelsOpt, commonOpt, typeMaxOpt, readingsOpt, intervalOpt,
                    replyOpt, faultOpt, linkOpt, loggerOpt, loggerRecordsOpt, dumpRateOpt});
    // process() handles --help and unknown options itself before any of the checks below run.
    cli.process(app);
    // Only the first stray argument is named, even if there are more.
    if (!cli.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(cli.positionalArguments()[0]));

    QString error;
    // error is filled only when a parse fails, so the same string is reused by the later parsers.
    const auto types = metersim::parseTypes(cli.value(typesOpt), &error);
    if (!types) return fail(error);
    // ok is overwritten by each toInt below, so each range check reads only its own conversion.
    bool ok = false;
    const int channels = cli.value(channelsOpt).toInt(&ok);
    if (!ok || channels < 1 || channels > 4) return fail(QStringLiteral("--channels takes 1..4"));
    const int typeMax = cli.value(typeMaxOpt).toInt(&ok);
    if (!ok || typeMax < 0 || typeMax > 15) return fail(QStringLiteral("--type-max takes 0..15"));
    const int intervalMs = cli.value(intervalOpt).toInt(&ok);
    if (!ok || intervalMs < 1) return fail(QStringLiteral("--interval-ms takes a positive number"));
    // fixed stays empty unless --readings is given, and an empty value means the random walk
    // supplies the temperatures.
    std::optional<metersim::Readings> fixed;
    if (cli.isSet(readingsOpt)) {
        fixed = metersim::parseReadings(cli.value(readingsOpt), &error);
        if (!fixed) return fail(error);
    }
    const auto fault = metersim::parseFault(cli.value(faultOpt), &error);
    if (!fault) return fail(error);
    // Lower-casing lets "Status" or "READING" through.
    const QString reply = cli.value(replyOpt).toLower();
    if (reply != QLatin1String("status") && reply != QLatin1String("reading"))
        return fail(QStringLiteral("--reply takes status or reading"));
    const int loggerSets = cli.value(loggerOpt).toInt(&ok);
    if (!ok || loggerSets < 0 || loggerSets > 999)
        return fail(QStringLiteral("--logger takes 0..999"));
    const int loggerRecords = cli.value(loggerRecordsOpt).toInt(&ok);
    if (!ok || loggerRecords < 0 || loggerRecords > 9999)
        return fail(QStringLiteral("--logger-records takes 0..9999"));
    // Worked example: 20 sets × 9999 records = 199980, which is refused, while 10 × 9999 = 99990
    // passes.
    if (qint64(loggerSets) * loggerRecords > 100000)
        return fail(QStringLiteral("at most 100000 logger readings in all"));
    const int dumpRate = cli.value(dumpRateOpt).toInt(&ok);
    if (!ok || dumpRate < 0) return fail(QStringLiteral("--dump-rate takes 0 or more"));
    const QString link = cli.value(linkOpt);
    // The link path is checked before any device is opened, so a bad path stops the program with
    // nothing to clean up.
    if (const QString problem = simcli::linkPathProblem(link); !problem.isEmpty())
        return fail(problem);

    // If the handlers cannot be installed, the program fails before the meter starts.
    if (!simcli::quitOnSignals(app)) return fail(QStringLiteral("cannot install signal handlers"));

    metersim::MeterSim meter;
    metersim::MeterConfig config;
    config.types = *types;
    // Worked example: 4 channels, no --common and type-max 6 give (4 - 1) << 4 | 6 = 0x36.
    config.status = metersim::statusByte(channels, cli.isSet(commonOpt), typeMax);
    meter.setConfig(config);
    meter.setFrameIntervalMs(intervalMs);
    meter.setRequestAnswer(reply == QLatin1String("reading")
                               ? metersim::RequestAnswer::ReadingFrame
                               : metersim::RequestAnswer::StatusReply);
    // The cut length and frame count are set before setFault, so the fault starts with its numbers
    // in place and its sent-frame count at zero.
    meter.setCutLength(fault->cutLength);
    meter.setDisconnectAfterFrames(fault->disconnectAfter);
    meter.setFault(fault->fault);

    metersim::RandomWalk walk;
    // The first walk step is set before start, so even the first reading frame carries a
    // temperature.
    meter.setReadings(fixed ? *fixed : walk.next());
    // The logger sets are built once, ending at the current moment, with a fresh random seed on
    // each run.
    meter.setLoggerSets(metersim::makeLoggerSets(
        loggerSets, loggerRecords, config, QDateTime::currentDateTime(), std::random_device{}()));
    meter.setDumpRate(dumpRate);

    // start opens the pseudo-terminal and runs the serve thread; on failure errorString holds the
    // reason.
    if (!meter.start()) return fail(meter.errorString());
    const QString device = meter.devicePath();
    // The link can be made only now, since the device path exists only after start. If it fails,
    // the meter is stopped by its destructor on return.
    if (const QString problem = simcli::makeLink(link, device); !problem.isEmpty())
        return fail(problem);
    simcli::announce(device, link);

    // Fresh temperatures once per frame; the meter sends whatever is current.
    QTimer walker;
    // The walk ticks at the frame interval but is not locked to the serve thread's cycle. A frame
    // may carry the same readings as the one before it, or skip a step.
    if (!fixed) {
        QObject::connect(&walker, &QTimer::timeout, [&] { meter.setReadings(walk.next()); });
        walker.start(intervalMs);
    }

    // After a Disconnect fault there is no device any more: say so and end.
    QTimer watch;
    // The serve thread only drops the connected flag, so the event loop checks it every 100 ms and
    // ends the program.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!meter.isConnected()) {
            std::fprintf(stderr, "meter-sim: disconnected (fault)\n");
            app.quit();
        }
    });
    watch.start(100);

    // exec returns once app.quit is called, whether by a signal or by the watch timer.
    const int rc = app.exec();
    // The meter stops before the link is removed, so the link never outlives a device that is
    // still open.
    meter.stop();
    simcli::removeLink(link, device);
    return rc;
}
