// kavex-sim: a simulated meter for Kavex on a pseudo-terminal. Prints the device path on the
// first line and a METER_PORTS hint on the second, then serves until SIGINT or SIGTERM.

#include "tools/kavexsim/kavexsim.h"
#include "tools/simcli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Every argument and start-up error goes through here. It prints the message with the program's
// prefix and returns exit code 2.
int fail(const QString& text) {
    std::fprintf(stderr, "kavex-sim: %s\n", qPrintable(text));
    return 2;
}

// Probes lying on a bench: each channel drifts slowly around its own room temperature.
class Drift {
public:
    // The seed comes from random_device, so each run drifts differently. Each channel's base is
    // drawn between 21 and 25 degrees, and the channels start at their bases.
    Drift()
        : m_random(std::random_device{}()) {
        std::uniform_real_distribution<double> start(21.0, 25.0);
        for (double& b : m_base)
            b = start(m_random);
        m_value = m_base;
    }
    // Each call adds a normal step with a standard deviation of 0.05 and pulls the value 3% of the
    // way back to its base, then clamps it to base ± 3. The result is rounded to tenths. With a
    // base of 23.0, a value of 24.0 and a zero step, the new value is 23.97, which is sent as
    // 24.0.
    kavexsim::Channels next() {
        std::normal_distribution<double> step(0.0, 0.05);
        kavexsim::Channels out{};
        for (std::size_t i = 0; i < 4; ++i) {
            double v = m_value[i] + step(m_random) + 0.03 * (m_base[i] - m_value[i]);
            v = std::clamp(v, m_base[i] - 3.0, m_base[i] + 3.0);
            m_value[i] = v;
            out[i] = kavexsim::Channel::value(std::round(v * 10.0) / 10.0);
        }
        return out;
    }

private:
    // m_base holds each channel's resting value, and m_value holds the last unrounded value that
    // next() starts from.
    std::mt19937 m_random;
    std::array<double, 4> m_base{};
    std::array<double, 4> m_value{};
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavex-sim"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Simulated meter for Kavex on a pseudo-terminal.\n"
        "Prints the device path on the first line and METER_PORTS=<path> on the second, then\n"
        "answers 'K' with its model and 'A' with a 45-byte reading frame, and takes the front\n"
        "panel's keys (H E C T M N) until Ctrl+C or SIGTERM. Its logger memory answers the\n"
        "download ('P' 'y' 'n' 'Q') and the set-up commands (clock, interval, erase).\n"
        "Run Kavex with METER_PORTS set to the printed path."));
    cli.addHelpOption();
    const QCommandLineOption modelOpt(QStringLiteral("model"),
                                      QStringLiteral("Model code, 582 or 586 (default 586)."),
                                      QStringLiteral("code"), QStringLiteral("586"));
    const QCommandLineOption readingsOpt(
        QStringLiteral("readings"),
        QStringLiteral("Fixed readings in degrees C, e.g. 25.0,30.5,OL,-12.3 (fewer than four "
                       "repeat the last). Default: slowly drifting room temperatures."),
        QStringLiteral("list"));
    const QCommandLineOption fahrenheitOpt(QStringLiteral("fahrenheit"),
                                           QStringLiteral("Start in degrees F."));
    const QCommandLineOption relOpt(
        QStringLiteral("rel"), QStringLiteral("REL mode, with the first readings as reference."));
    const QCommandLineOption batteryOpt(QStringLiteral("battery-low"),
                                        QStringLiteral("Report a low battery."));
    const QCommandLineOption faultOpt(
        QStringLiteral("fault"),
        QStringLiteral("Misbehave: silent, garbage (noise before frames), bad-end (wrong end "
                       "byte), no-model (identify reply without a model), short-id (two-byte "
                       "identify reply)."),
        QStringLiteral("fault"), QStringLiteral("none"));
    const QCommandLineOption linkOpt(
        QStringLiteral("link"),
        QStringLiteral("Also make a symbolic link at this path (e.g. /tmp/kavex0); removed on "
                       "exit."),
        QStringLiteral("path"));
    const QCommandLineOption loggerOpt(
        QStringLiteral("logger"),
        QStringLiteral("Fill the logger memory with N generated data sets (0..4000, default 0: "
                       "empty memory)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption loggerSeedOpt(
        QStringLiteral("logger-seed"),
        QStringLiteral("Seed of the generated data sets (default 1), so a run can be repeated."),
        QStringLiteral("seed"), QStringLiteral("1"));
    const QCommandLineOption unpacedOpt(
        QStringLiteral("unpaced"),
        QStringLiteral("Send the logger dump without waiting: after the first acknowledgement "
                       "every further block goes out at once."));
    cli.addOptions({modelOpt, readingsOpt, fahrenheitOpt, relOpt, batteryOpt, faultOpt, linkOpt,
                    loggerOpt, loggerSeedOpt, unpacedOpt});
    cli.process(app);
    // The simulator takes only options, so any bare argument ends the run.
    if (!cli.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(cli.positionalArguments()[0]));

    QString error;
    bool ok = false;
    // Any number from 0 to 999 is accepted; the help text only names the usual codes.
    const int model = cli.value(modelOpt).toInt(&ok);
    if (!ok || model < 0 || model > 999) return fail(QStringLiteral("--model takes a number"));
    // Without --readings, fixed stays empty and the readings come from the drift.
    std::optional<kavexsim::Channels> fixed;
    if (cli.isSet(readingsOpt)) {
        fixed = kavexsim::parseReadings(cli.value(readingsOpt), &error);
        if (!fixed) return fail(error);
    }
    const auto fault = kavexsim::parseFault(cli.value(faultOpt), &error);
    if (!fault) return fail(error);
    const int loggerSets = cli.value(loggerOpt).toInt(&ok);
    if (!ok || loggerSets < 0 || loggerSets > 4000)
        return fail(QStringLiteral("--logger takes a number of data sets from 0 to 4000"));
    const uint32_t loggerSeed = cli.value(loggerSeedOpt).toUInt(&ok);
    if (!ok) return fail(QStringLiteral("--logger-seed takes a whole number"));
    const QString link = cli.value(linkOpt);
    // The link path is checked before the device is started, so a bad path fails without opening
    // anything.
    if (const QString problem = simcli::linkPathProblem(link); !problem.isEmpty())
        return fail(problem);
    // The handlers make app.exec() return on SIGINT or SIGTERM, so the stop and link removal after
    // it still run.
    if (!simcli::quitOnSignals(app)) return fail(QStringLiteral("cannot install signal handlers"));

    Drift drift;
    // The first readings fill current, reference, minimum and maximum alike, which makes them the
    // REL reference.
    const kavexsim::Channels first = fixed ? *fixed : drift.next();
    kavexsim::MeterState state;
    state.model = model;
    state.celsius = !cli.isSet(fahrenheitOpt);
    state.batteryLow = cli.isSet(batteryOpt);
    state.rel = cli.isSet(relOpt);
    state.current = state.reference = state.minimum = state.maximum = first;

    kavexsim::KavexSim meter;
    meter.setState(state);
    meter.setFault(*fault);
    // The generated sets depend on the seed and the current time.
    if (loggerSets > 0)
        meter.setLoggerSets(
            kavexsim::generatedLoggerSets(loggerSets, loggerSeed, QDateTime::currentDateTime()));
    // --unpaced sets only the unpaced logger fault and leaves the others at their defaults.
    if (cli.isSet(unpacedOpt)) {
        kavexsim::LoggerFaults unpaced;
        unpaced.unpaced = true;
        meter.setLoggerFaults(unpaced);
    }
    if (!meter.start()) return fail(meter.errorString());
    const QString device = meter.devicePath();
    // The link can only be made once the device path is known, after start().
    if (const QString problem = simcli::makeLink(link, device); !problem.isEmpty())
        return fail(problem);
    simcli::announce(device, link);

    QTimer drifting;
    // The drift timer runs only when no fixed readings were given, and it sends new readings each
    // second.
    if (!fixed) {
        QObject::connect(&drifting, &QTimer::timeout, [&] { meter.setReadings(drift.next()); });
        drifting.start(1000);
    }

    const int rc = app.exec();
    // The meter is stopped before its link is removed.
    meter.stop();
    simcli::removeLink(link, device);
    return rc;
}
