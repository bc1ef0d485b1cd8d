// The meter-sim command: its option parsing, its made-up temperatures, and the program itself.

#include "tools/metersim/cli.h"

#include "host_port.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>

using namespace metersim;
using metersim_test::HostPort;

// Types are read from a comma list, ignoring case and spaces around items. A list shorter than
// four repeats its last type, so "K,E" gives K,E,E,E. Plain numbers 0 to 15 are taken as they
// stand. These are refused: more than four items, an unknown letter, numbers outside 0 to 15, an
// empty item between commas, and two letters run together.
TEST(MeterSimCli, ParsesTypes) {
    struct Case {
        const char* text;
        std::optional<Types> types;
    };
    const Case cases[] = {
        {"K,J,T,E", Types{TypeK, TypeJ, TypeT, TypeE}},
        {"r, s ,n,k", Types{TypeR, TypeS, TypeN, TypeK}},
        {"J", Types{TypeJ, TypeJ, TypeJ, TypeJ}},
        {"K,E", Types{TypeK, TypeE, TypeE, TypeE}},
        {"0,6,7,15", Types{0, 6, 7, 15}},
        {"", std::nullopt},
        {"K,J,T,E,N", std::nullopt},
        {"K,X", std::nullopt},
        {"16", std::nullopt},
        {"-1", std::nullopt},
        {"K,,T", std::nullopt},
        {"KJ", std::nullopt},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(parseTypes(QString::fromLatin1(c.text), &error), c.types) << c.text;
        // The error text must be filled exactly when parsing fails and left empty when it
        // succeeds.
        EXPECT_EQ(error.isEmpty(), c.types.has_value()) << c.text;
    }
}

// Single readings accept a sign, surrounding spaces and an exponent. "OL" in either case with no
// sign means a positive overload. These are refused: a comma as decimal point, nan, inf, doubled
// signs and trailing characters.
TEST(MeterSimCli, ParsesReadings) {
    struct Case {
        const char* text;
        std::optional<Reading> reading;
    };
    const Case cases[] = {
        {"25.0", Reading::value(25.0)},  {"-12.3", Reading::value(-12.3)},
        {"+30.5", Reading::value(30.5)}, {" 7 ", Reading::value(7)},
        {"1e2", Reading::value(100)},    {"+OL", Reading::plusOL()},
        {"ol", Reading::plusOL()},       {"-OL", Reading::minusOL()},
        {"25,5", std::nullopt},          {"", std::nullopt},
        {"abc", std::nullopt},           {"++5", std::nullopt},
        {"nan", std::nullopt},           {"inf", std::nullopt},
        {"12.5x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseReading(QString::fromLatin1(c.text)), c.reading) << c.text;

    // A list of four maps one to one onto the channels.
    EXPECT_EQ(parseReadings(QStringLiteral("25.0,30.5,+OL,-12.3")),
              (Readings{Reading::value(25.0), Reading::value(30.5), Reading::plusOL(),
                        Reading::value(-12.3)}));
    // A shorter list repeats its last entry, so "-OL" fills channels two to four.
    EXPECT_EQ(parseReadings(QStringLiteral("21.5,-OL")),
              (Readings{Reading::value(21.5), Reading::minusOL(), Reading::minusOL(),
                        Reading::minusOL()}));
    QString error;
    // Five readings are one too many and must leave an error message.
    EXPECT_FALSE(parseReadings(QStringLiteral("1,2,3,4,5"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The message quotes the item that failed to parse.
    EXPECT_FALSE(parseReadings(QStringLiteral("1,x"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("\"x\"")));
}

// When a fault takes no argument, cutLength defaults to 4 and disconnectAfter to 0. Names match
// without regard to case ("Garbage"). "disconnect-after" needs "=N" with N not negative. A fault
// that takes no argument refuses one ("silent=3"). In failing rows the numeric columns are never
// compared.
TEST(MeterSimCli, ParsesFaults) {
    struct Case {
        const char* text;
        bool ok;
        Fault fault;
        int cut;
        int after;
    };
    const Case cases[] = {
        {"none", true, Fault::None, 4, 0},
        {"silent", true, Fault::Silent, 4, 0},
        {"Garbage", true, Fault::Garbage, 4, 0},
        {"bad-end", true, Fault::BadEndByte, 4, 0},
        {"cut", true, Fault::CutFrame, 4, 0},
        {"cut=12", true, Fault::CutFrame, 12, 0},
        {"short", true, Fault::ShortAnswer, 4, 0},
        {"disconnect", true, Fault::Disconnect, 4, 0},
        {"disconnect-after=7", true, Fault::Disconnect, 4, 7},
        {"disconnect-after", false, Fault::None, 0, 0},
        {"disconnect-after=-1", false, Fault::None, 0, 0},
        {"cut=x", false, Fault::None, 0, 0},
        {"silent=3", false, Fault::None, 0, 0},
        {"loud", false, Fault::None, 0, 0},
        {"", false, Fault::None, 0, 0},
    };
    for (const Case& c : cases) {
        QString error;
        const auto choice = parseFault(QString::fromLatin1(c.text), &error);
        // ASSERT rather than EXPECT, so a row whose success flag is wrong stops the test before
        // the optional is dereferenced.
        ASSERT_EQ(choice.has_value(), c.ok) << c.text;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.text;
        if (!choice) continue;
        EXPECT_EQ(choice->fault, c.fault) << c.text;
        EXPECT_EQ(choice->cutLength, c.cut) << c.text;
        EXPECT_EQ(choice->disconnectAfter, c.after) << c.text;
    }
}

// Over 20000 steps from seed 42, every channel stays within kMaxDeviation of its baseline, and
// each baseline lies between 22 and 24 degrees. The extra 0.05 allows for rounding to tenths,
// since rounding can move a value by up to half a tenth. Each step may change a channel by at most
// 0.31 degree.
TEST(MeterSimCli, RandomWalkStaysNearRoomTemperatureAndMovesGently) {
    RandomWalk walk(42);
    Readings previous = walk.next();
    double moved = 0;
    for (int step = 0; step < 20000; ++step) {
        const Readings now = walk.next();
        for (int ch = 0; ch < 4; ++ch) {
            const Reading& r = now[std::size_t(ch)];
            ASSERT_EQ(r.overload, Overload::None);
            EXPECT_NEAR(r.celsius, walk.baseline(ch), RandomWalk::kMaxDeviation + 0.05);
            EXPECT_GE(walk.baseline(ch), 22.0);
            EXPECT_LE(walk.baseline(ch), 24.0);
            // Shown to 0.1 degree, as the meter does.
            EXPECT_NEAR(r.celsius * 10, std::round(r.celsius * 10), 1e-6);
            const double step1 = std::fabs(r.celsius - previous[std::size_t(ch)].celsius);
            EXPECT_LE(step1, 0.31) << "step " << step;
            moved += step1;
        }
        previous = now;
    }
    // The summed movement over all channels and steps must be positive.
    EXPECT_GT(moved, 0.0); // it is not stuck

    // The same seed gives the same temperatures.
    RandomWalk a(7), b(7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.next(), b.next());
}

namespace {

QString meterSimPath() {
    // The program under test is expected in the same directory as this test executable.
    return QCoreApplication::applicationDirPath() + "/meter-sim";
}

// Starts meter-sim and reads its two announcement lines.
bool startMeterSim(QProcess& p, const QStringList& args, QString* device, QString* hint) {
    // Each wait is bounded at 3 s: once for the start, and again for each gap in output while the
    // two lines are still due.
    p.start(meterSimPath(), args);
    if (!p.waitForStarted(3000)) return false;
    QByteArray out;
    // Output can arrive in pieces, so chunks are appended until two newlines have been seen or no
    // more output arrives within 3 s.
    while (out.count('\n') < 2 && p.waitForReadyRead(3000))
        out += p.readAllStandardOutput();
    // Text after the second newline, if any, falls into further list entries and is ignored.
    const QList<QByteArray> lines = out.split('\n');
    if (lines.size() < 2) return false;
    *device = QString::fromLocal8Bit(lines[0]);
    *hint = QString::fromLocal8Bit(lines[1]);
    return true;
}

} // namespace

// The meter runs with two channels, common type, readings 25.5 and +OL, a 50 ms interval and a
// symlink name. It must announce a /dev/ device and a METER_PORTS hint naming the link. It must
// answer a status request and an answer request. On SIGTERM it must exit 0 and remove the link.
TEST(MeterSimProgram, ServesTheLineAndCleansUpOnSigterm) {
    if (!QFileInfo::exists(meterSimPath())) GTEST_SKIP() << "meter-sim is not built";
    const QString link = testing_support::freshDir(QStringLiteral("metersim-cli")) + "/meter0";
    QProcess p;
    QString device, hint;
    ASSERT_TRUE(startMeterSim(p,
                              {"--types", "K,J,T,E", "--channels", "2", "--common", "--readings",
                               "25.5,+OL", "--interval-ms", "50", "--link", link},
                              &device, &hint))
        << p.readAllStandardError().toStdString();
    EXPECT_TRUE(device.startsWith(QStringLiteral("/dev/")));
    EXPECT_EQ(hint, QStringLiteral("METER_PORTS=") + link);
    // The link must resolve to the announced device itself.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), device);

    HostPort host(link);
    ASSERT_TRUE(host.isOpen());
    ASSERT_TRUE(host.write(requestFrame()));
    // Two channels, common type, type_max 6: status 0x56.
    EXPECT_EQ(host.read(9, 1000), QByteArray::fromHex("AA B2 01 10 32 56 01 00 AB"));
    ASSERT_TRUE(host.write(answerFrame()));
    // The reading frame is 25 bytes, and its 8 header bytes are skipped. The 16 remaining bytes
    // are the four 4-byte records: 25.5 as 55 02 00 00, then +OL as 00 00 20 00 for the other
    // three channels, because a short readings list repeats its last entry.
    EXPECT_EQ(host.read(25, 1000).mid(8, 16),
              QByteArray::fromHex("55 02 00 00 00 00 20 00 00 00 20 00 00 00 20 00"));

    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(3000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // The symlink must be gone after a clean exit.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    // The host end sees POLLHUP once the meter's side of the line closes.
    EXPECT_TRUE(host.waitForHangUp(1000));
}

// With "disconnect-after=1" the meter sends one frame, hangs up, and exits 0 by itself. It reports
// "disconnected" on stderr.
TEST(MeterSimProgram, EndsByItselfAfterAFaultDisconnect) {
    if (!QFileInfo::exists(meterSimPath())) GTEST_SKIP() << "meter-sim is not built";
    QProcess p;
    QString device, hint;
    ASSERT_TRUE(
        startMeterSim(p, {"--interval-ms", "30", "--fault", "disconnect-after=1"}, &device, &hint));
    // Without --link, the hint names the device path directly.
    EXPECT_EQ(hint, QStringLiteral("METER_PORTS=") + device);
    HostPort host(device);
    ASSERT_TRUE(host.write(requestFrame()));
    EXPECT_EQ(host.read(9, 1000).size(), 9); // the one frame, then the hang-up
    EXPECT_TRUE(host.waitForHangUp(1000));
    ASSERT_TRUE(p.waitForFinished(3000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("disconnected"));
}

// Each bad option set must make the program exit by itself within 3 s, with a nonzero code and
// nothing on stdout, so no device is ever announced. One case uses --link naming an existing
// regular file.
TEST(MeterSimProgram, RefusesBadOptions) {
    if (!QFileInfo::exists(meterSimPath())) GTEST_SKIP() << "meter-sim is not built";
    const QString file = testing_support::freshDir(QStringLiteral("metersim-bad")) + "/plain";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QList<QStringList> bad = {
        {"--types", "K,X"},
        {"--channels", "5"},
        {"--channels", "0"},
        {"--readings", "hot"},
        {"--fault", "loud"},
        {"--interval-ms", "0"},
        {"--type-max", "16"},
        {"--reply", "maybe"},
        {"--link", file},
        {"stray"},
        {"--logger", "1000"},
        {"--logger", "-1"},
        {"--logger", "two"},
        {"--logger-records", "10000"},
        {"--logger", "11", "--logger-records", "9999"},
        {"--dump-rate", "-5"},
    };
    for (const QStringList& args : bad) {
        QProcess p;
        p.start(meterSimPath(), args);
        ASSERT_TRUE(p.waitForFinished(3000)) << args.join(' ').toStdString();
        EXPECT_NE(p.exitCode(), 0) << args.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_TRUE(QFileInfo(file).isFile()); // a plain file in the way is never replaced
}

// The call builds three sets of four records each, from seed 5, ending at 00:10:00.700. Every set
// copies the config's types and status and uses kLoggerSetSeconds as its interval. Channels beyond
// the two that the status byte allows read exactly zero.
TEST(MeterSimCli, MakesLoggerSets) {
    MeterConfig config;
    config.types = {TypeJ, TypeK, TypeT, TypeE};
    config.status = statusByte(2, false, 6);
    const QDateTime end(QDate(2024, 1, 1), QTime(0, 10, 0, 700));
    const QList<LoggerSet> sets = makeLoggerSets(3, 4, config, end, 5);
    ASSERT_EQ(sets.size(), 3);
    for (const LoggerSet& s : sets) {
        EXPECT_EQ(s.types, config.types);
        EXPECT_EQ(s.status, config.status);
        EXPECT_EQ(s.intervalSec, kLoggerSetSeconds);
        ASSERT_EQ(s.records.size(), 4);
        for (const Readings& r : s.records) {
            // The first channel must stay within 3.1 degrees of 23.
            EXPECT_NEAR(r[0].celsius, 23, 3.1);
            EXPECT_EQ(r[2], Reading::value(0)); // beyond the meter's two channels
            EXPECT_EQ(r[3], Reading::value(0));
        }
    }
    // One after the other, 10 minutes apart, the last ending at `end` in whole seconds.
    EXPECT_EQ(sets[2].start, QDateTime(QDate(2024, 1, 1), QTime(0, 9, 40)));
    EXPECT_EQ(sets[1].start, sets[2].start.addSecs(-20 - kLoggerSetGapSeconds));
    EXPECT_EQ(sets[0].start, sets[1].start.addSecs(-20 - kLoggerSetGapSeconds));
    // The same seed gives the same memory.
    EXPECT_EQ(loggerMemory(makeLoggerSets(3, 4, config, end, 5)), loggerMemory(sets));
    // Zero sets gives an empty list. Zero records still gives the requested number of sets, each
    // with no records.
    EXPECT_TRUE(makeLoggerSets(0, 4, config, end).isEmpty());
    EXPECT_TRUE(makeLoggerSets(2, 0, config, end)[1].records.isEmpty());
}

// Two sets of three records on one channel make a dump of 133 bytes. That is one start byte, plus
// per set a 24-byte header and 3 × 12 record bytes, plus a 12-byte end record.
TEST(MeterSimProgram, AnswersALoggerRequestWithItsSets) {
    if (!QFileInfo::exists(meterSimPath())) GTEST_SKIP() << "meter-sim is not built";
    QProcess p;
    QString device, hint;
    ASSERT_TRUE(startMeterSim(
        p, {"--logger", "2", "--logger-records", "3", "--dump-rate", "0", "--channels", "1"},
        &device, &hint))
        << p.readAllStandardError().toStdString();
    HostPort host(device);
    ASSERT_TRUE(host.isOpen());
    ASSERT_TRUE(host.write(loggerRequestFrame()));
    const int size = 1 + 2 * (24 + 3 * 12) + 12;
    const QByteArray got = host.read(size, 2000);
    ASSERT_EQ(got.size(), size);
    EXPECT_EQ(uint8_t(got.at(0)), kStartByte);
    for (int set = 0; set < 2; ++set) {
        // Each set occupies 60 bytes after the leading start byte.
        const int at = 1 + set * 60;
        EXPECT_EQ(uint8_t(got.at(at + 5)), kLoggerHeaderMark);
        // In the status byte, bits 4 and 5 hold the channel count minus one, so one channel leaves
        // both clear.
        EXPECT_EQ(uint8_t(got.at(at + 2)) & 0x30, 0x00); // one channel
        EXPECT_EQ(uint8_t(got.at(at + 3)), 0x05);        // 5 s
    }
    EXPECT_EQ(got.right(12), loggerEndRecord());
    // Nothing may follow the end record.
    EXPECT_EQ(host.readFor(100), QByteArray());
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(3000));
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(MeterSimProgram, LoggerMemoryIsEmptyByDefault) {
    if (!QFileInfo::exists(meterSimPath())) GTEST_SKIP() << "meter-sim is not built";
    QProcess p;
    QString device, hint;
    ASSERT_TRUE(startMeterSim(p, {}, &device, &hint));
    HostPort host(device);
    ASSERT_TRUE(host.write(loggerRequestFrame()));
    // With no logger options the dump is only the start byte and the 12-byte end record.
    EXPECT_EQ(host.read(13, 1000), char(kStartByte) + loggerEndRecord());
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(3000));
}
