// The simulated meter: its frames read back by the program's decoder, its keys, and the
// kavex-sim command on a real pseudo-terminal.

#include "kavex/link/rtframe.h"
#include "kavex/logger/loggerimage.h"
#include "kavex/main/module.h"
#include "tools/kavexsim/kavexsim.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace kavexsim;

namespace {

// Encodes the state with the simulator's own frame builder and parses it with the program's
// decoder; a frame the decoder refuses is recorded as a failure and a default frame is returned so
// the test can go on.
kavex::RealTimeFrame decoded(const MeterState& s) {
    const auto f = kavex::parseRealTimeFrame(realTimeFrame(s));
    EXPECT_TRUE(f.has_value());
    return f.value_or(kavex::RealTimeFrame{});
}

// The program's end of a pty, opened the plain POSIX way.
QByteArray exchange(const QString& device, const QByteArray& request, int expect) {
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal, and O_NONBLOCK
    // lets the read loop below rely on poll alone.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return "open failed";
    // Raw mode turns off line editing, echo and newline translation, so the meter's bytes,
    // including the CR LF of its reply, arrive as sent.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    QByteArray out;
    // A reply is only gathered when the whole request was written; otherwise the empty result
    // makes the caller's comparison fail.
    if (::write(fd, request.constData(), size_t(request.size())) == request.size()) {
        // At most 100 polls of 20 ms, about two seconds; each read takes up to 128 bytes, so more
        // than `expect` bytes can come back.
        for (int i = 0; i < 100 && out.size() < expect; ++i) {
            pollfd p{fd, POLLIN, 0};
            // A timeout or poll error just uses up one of the tries.
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[128];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) out.append(buf, int(n));
        }
        // Closing the last opener hangs the line up; let the meter read what was sent first.
        if (expect == 0) ::usleep(100 * 1000);
    }
    ::close(fd);
    // Returns fewer bytes than expected on timeout, or the text "open failed", so either shows up
    // as a mismatch.
    return out;
}

} // namespace

// Rel is set, so the first panel shows 25.0 minus its reference 20.0, and a channel whose
// reference is an overload shows dashes.
TEST(KavexSim, FramesReadBackThroughTheProgramsDecoder) {
    MeterState s;
    s.current = {Channel::value(25.0), Channel::value(-12.3), Channel::ol(),
                 Channel::value(1372.0)};
    s.reference = {Channel::value(20.0), Channel::ol(), Channel::value(0), Channel::value(0)};
    s.minimum = {Channel::value(-1.5), Channel::value(0), Channel::value(0), Channel::ol()};
    s.maximum = {Channel::ol(), Channel::value(3276.7), Channel::value(0), Channel::value(0)};
    s.rel = true;
    s.batteryLow = true;
    const kavex::RealTimeFrame f = decoded(s);
    EXPECT_EQ(f.statusA, 0x80 | 0x40 | 0x10);
    EXPECT_EQ(f.statusB, 0x80);
    EXPECT_FLOAT_EQ(f.current[0], 25.0f);
    EXPECT_FLOAT_EQ(f.current[1], -12.3f);
    EXPECT_FLOAT_EQ(f.reference[0], 20.0f);
    EXPECT_FLOAT_EQ(f.minimum[0], -1.5f);
    EXPECT_FLOAT_EQ(f.maximum[1], 3276.7f);
    // One bit per channel, channel n giving 1 << n: current channel 2 is OL giving 0x04, reference
    // channel 1 giving 0x02, minimum channel 3 giving 0x08, maximum channel 0 giving 0x01.
    EXPECT_EQ(f.overloadCurrent, 0x04);
    EXPECT_EQ(f.overloadReference, 0x02);
    EXPECT_EQ(f.overloadMinimum, 0x08);
    EXPECT_EQ(f.overloadMaximum, 0x01);
    EXPECT_EQ(f.wholeNumbers, 0x08); // four digits leave no room for the tenth
    const auto texts = kavex::panelValueTexts(f);
    EXPECT_EQ(texts, (std::array<QString, 4>{"5.0", "-- -- -- --", "-- -- -- --", "1372"}));

    // Fahrenheit: the values come in the shown unit; beyond 16 bits is an overload.
    s.celsius = false;
    // 100 C arrives as 212 F, converted before encoding.
    s.current[0] = Channel::value(100.0);
    s.current[2] = Channel::value(2000.0); // 3632 F still fits
    s.current[3] = Channel::value(1900.0); // 3452 F
    const kavex::RealTimeFrame ff = decoded(s);
    EXPECT_FLOAT_EQ(ff.current[0], 212.0f);
    EXPECT_FALSE(ff.celsius());
    // Tenths as a big-endian signed 16-bit value: 3276.7 is 32767 (0x7FFF), -3276.8 is -32768
    // (0x8000), and 3276.8 would be 32768, out of range.
    EXPECT_EQ(tenthsBytes(3276.7), (std::array<uint8_t, 2>{0x7F, 0xFF}));
    EXPECT_FALSE(tenthsBytes(3276.8).has_value());
    EXPECT_EQ(tenthsBytes(-3276.8), (std::array<uint8_t, 2>{0x80, 0x00}));
}

// The first set of readings gives channel 0 its maximum 30; the second gives its minimum 10;
// channel 3 gets its minimum 5 only from the second, since its first reading was OL.
TEST(KavexSim, KeysChangeWhatTheMeterReports) {
    MeterState s;
    takeReadings(s, {Channel::value(30), Channel::value(20), Channel::value(25), Channel::ol()});
    takeReadings(s,
                 {Channel::value(10), Channel::value(22), Channel::value(25), Channel::value(5)});
    EXPECT_EQ(s.maximum[0], Channel::value(30));
    EXPECT_EQ(s.minimum[0], Channel::value(10));
    EXPECT_EQ(s.minimum[3], Channel::value(5)); // an overload never counts as an extreme

    std::vector<int> modes;
    // Each 'M' steps the display mode through 2, 4, 6 and back to 2; 'N' returns it to 0 and, as
    // checked, leaves the maximum equal to the current readings.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(applyKey(s, 'M'));
        modes.push_back(s.displayMode);
    }
    EXPECT_EQ(modes, (std::vector<int>{2, 4, 6, 2, 4}));
    EXPECT_TRUE(applyKey(s, 'N'));
    EXPECT_EQ(s.displayMode, 0);
    EXPECT_EQ(s.maximum, s.current);
    EXPECT_EQ(decoded(s).displayMode(), 0);

    // After these four keys the decoded frame shows hold, recording with a blinking REC,
    // Fahrenheit and T1-T2 mode.
    for (char key : {'H', 'E', 'C', 'T'})
        EXPECT_TRUE(applyKey(s, key));
    const kavex::RealTimeFrame f = decoded(s);
    EXPECT_TRUE(f.hold());
    EXPECT_TRUE(f.meterRecording());
    EXPECT_TRUE(f.recBlinks());
    EXPECT_FALSE(f.celsius());
    EXPECT_TRUE(f.t1t2Mode());
    // 'A' and 'P' are not keys: 'A' is the poll letter and 'P' the logger's dump request, so
    // applyKey refuses both.
    EXPECT_FALSE(applyKey(s, 'A'));
    EXPECT_FALSE(applyKey(s, 'P'));
}

TEST(KavexSim, CommandLineValues) {
    QString error;
    // Spaces around values are ignored and missing channels up to four become OL; letters, a fifth
    // value or another separator make the parse fail.
    const auto r = parseReadings("25, -3.5 ,OL", &error);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r,
              (Channels{Channel::value(25), Channel::value(-3.5), Channel::ol(), Channel::ol()}));
    EXPECT_FALSE(parseReadings("25,x"));
    EXPECT_FALSE(parseReadings("1,2,3,4,5"));
    EXPECT_FALSE(parseReadings("2,5;3"));
    // Fault names are matched with surrounding spaces and capitals ignored; an unknown name puts
    // itself into the error text.
    EXPECT_EQ(parseFault("no-model"), Fault::NoModel);
    EXPECT_EQ(parseFault(" Bad-End "), Fault::BadEnd);
    EXPECT_FALSE(parseFault("flaky", &error));
    EXPECT_TRUE(error.contains("flaky"));
}

// Each exchange opens and closes the device anew; the simulator keeps serving between openers.
TEST(KavexSim, ServesIdentifyPollAndKeysOnAPty) {
    KavexSim sim;
    sim.setModel(582);
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    // 'K' is answered with the model number and CR LF, five bytes; 'A' with the 45-byte frame of
    // the current state.
    EXPECT_EQ(exchange(sim.devicePath(), "K", 5), "582\r\n");
    const QByteArray frame = exchange(sim.devicePath(), "A", 45);
    ASSERT_EQ(frame.size(), 45);
    EXPECT_EQ(frame, realTimeFrame(sim.state()));
    // With expect 0 nothing is read; exchange only waits so the simulator reads both letters
    // before the hang-up.
    exchange(sim.devicePath(), "HQ", 0); // a key, and a logger letter with nothing to stop
    // received() keeps every byte, answered or not, while framesSent counts only the one reply to
    // 'A'.
    ASSERT_TRUE(sim.waitForBytes(4, 1000));
    EXPECT_EQ(sim.received(), "KAHQ");
    EXPECT_TRUE(sim.state().hold);
    EXPECT_EQ(sim.framesSent(), 1);
    sim.stop();
    EXPECT_FALSE(sim.isRunning());
}

// The command is built next to the test binary; its first output line is the device, its second a
// METER_PORTS line for the program.
TEST(KavexSim, CommandPrintsItsDeviceAndServesIt) {
    const QString program = QCoreApplication::applicationDirPath() + "/kavex-sim";
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    QProcess sim;
    sim.start(program, {"--model", "582", "--readings", "21.5,OL"});
    ASSERT_TRUE(sim.waitForStarted(3000));
    QByteArray out;
    for (int i = 0; i < 100 && out.count('\n') < 2; ++i) {
        sim.waitForReadyRead(50);
        out += sim.readAllStandardOutput();
    }
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_GE(lines.size(), 2) << out.toStdString();
    const QString device = QString::fromLocal8Bit(lines[0]);
    EXPECT_EQ(lines[1], "METER_PORTS=" + lines[0]);
    EXPECT_EQ(exchange(device, "K", 5), "582\r\n");
    const auto f = kavex::parseRealTimeFrame(exchange(device, "A", 45));
    ASSERT_TRUE(f);
    EXPECT_FLOAT_EQ(f->current[0], 21.5f);
    // Only 21.5 was given, so channels 1 to 3 are OL: 0x02 | 0x04 | 0x08 is 0x0E.
    EXPECT_EQ(f->overloadCurrent, 0x0E);
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitCode(), 0);

    // An unknown fault name ends the command with exit code 2 before it serves anything.
    QProcess bad;
    bad.start(program, {"--fault", "flaky"});
    ASSERT_TRUE(bad.waitForFinished(3000));
    EXPECT_EQ(bad.exitCode(), 2);
}

// ---- the logger side ----

TEST(KavexSimLogger, MemoryLayout) {
    // The 24-byte set: interval 330 is 01 4a, the records 250, -1, 0 and 32767 are 00 fa, ff ff,
    // 00 00 and 7f ff, between fixed start and end bytes.
    LoggerSet set;
    set.start = QDateTime(QDate(2025, 3, 9), QTime(14, 5, 7));
    set.intervalSeconds = 330;
    set.celsius = false;
    set.records = {{250, -1, 0, 32767}};
    EXPECT_EQ(encodeLoggerSet(set).toHex(' '),
              "a5 5a 00 25 03 09 14 05 07 01 4a 00 00 01 00 fa ff ff 00 00 7f ff 5a a5");

    // A 256-byte header area followed by 24 bytes per set.
    const QByteArray memory = loggerMemoryImage({set, set}, 0x01, 0x30);
    ASSERT_EQ(memory.size(), 256 + 2 * 24);
    // Bytes 8 to 14: the set count 2, the last used address 256 + 48 - 1 = 303 (00 01 2f), then
    // the two interval bytes passed in; with no sets the address is 255 (00 00 ff).
    EXPECT_EQ(memory.mid(8, 7).toHex(' '), "00 02 00 01 2f 01 30");
    EXPECT_EQ(loggerMemoryImage({}).mid(8, 5).toHex(' '), "00 00 00 00 ff");

    // Blocks: 64 bytes of the memory, erased flash beyond it, then their sum.
    const QByteArray last = loggerBlock(memory, 4);
    ASSERT_EQ(last.size(), kLoggerBlockSize);
    EXPECT_EQ(last.left(48), memory.mid(256, 48));
    EXPECT_EQ(last.mid(48, 16), QByteArray(16, char(0xFF)));
    unsigned sum = 0;
    for (int i = 0; i < 64; ++i)
        sum += uint8_t(last[i]);
    EXPECT_EQ(uint8_t(last[64]), uint8_t(sum));
}

TEST(KavexSimLogger, GeneratedSetsFitAndParse) {
    const QDateTime end(QDate(2026, 3, 31), QTime(17, 0));
    // Counts from 1 up to 4000, the largest the command accepts.
    for (const int count : {1, 14, 300, 4000}) {
        SCOPED_TRACE(count);
        const auto sets = generatedLoggerSets(count, 3, end);
        ASSERT_EQ(int(sets.size()), count);
        const QByteArray memory = loggerMemoryImage(sets);
        EXPECT_LT(kavex::loggerEndPointer(memory), uint32_t(kLoggerMemoryEnd));
        for (std::size_t k = 1; k < sets.size(); ++k)
            EXPECT_LT(sets[k - 1].start, sets[k].start);
        // The program's parser reads them back as they were made.
        const auto p = kavex::parseLoggerImage(memory, kavex::loggerEndPointer(memory), end);
        ASSERT_EQ(p.result, kavex::LoggerParsed);
        ASSERT_EQ(p.data.size(), count);
        EXPECT_DOUBLE_EQ(p.data.sets.back().start, kavex::toTDateTime(sets.back().start));
        EXPECT_EQ(p.data.sets.front().rate, sets.front().intervalSeconds);
        if (!sets.front().records.empty()) {
            EXPECT_FLOAT_EQ(p.data.values[0], float(sets.front().records[0][0] * 0.1));
        }
    }
    // The same count and seed always give the same sets; another seed gives others.
    EXPECT_EQ(generatedLoggerSets(5, 9, end), generatedLoggerSets(5, 9, end));
    EXPECT_NE(generatedLoggerSets(5, 9, end), generatedLoggerSets(5, 10, end));
    EXPECT_TRUE(generatedLoggerSets(0, 1, end).empty());
}

// receive returns no value for a byte the logger does not take, and an empty reply for one it
// takes without answering.
TEST(KavexSimLogger, DumpFollowsTheHost) {
    LoggerMeter m;
    m.memory = loggerMemoryImage({});
    m.memory.append(QByteArray(200, 'x'));
    auto send = [&](char b) { return m.receive(b, 0).value_or("none"); };
    // 'y' acknowledges and brings the next block, 'n' repeats the last one, 'P' starts over at
    // block 0, 'Q' ends the dump.
    EXPECT_EQ(send('y'), ""); // nothing to acknowledge yet
    EXPECT_EQ(send('P'), loggerBlock(m.memory, 0));
    EXPECT_EQ(send('y'), loggerBlock(m.memory, 1));
    EXPECT_EQ(send('n'), loggerBlock(m.memory, 1));
    EXPECT_EQ(send('P'), loggerBlock(m.memory, 0)); // a new request starts over
    EXPECT_EQ(send('Q'), "");
    EXPECT_EQ(send('y'), "");
    EXPECT_EQ(send('A'), "none"); // the real-time side's letter
    // The dump ends with the flash.
    send('P');
    for (int i = 1; i < kLoggerPhysicalMemory / 64; ++i)
        ASSERT_EQ(send('y').size(), kLoggerBlockSize) << i;
    EXPECT_EQ(send('y'), "");
    EXPECT_FALSE(m.dumping());
    // kLoggerPhysicalMemory / 64 is 2048 blocks for the full dump, plus the four sent earlier by
    // P, y, n and P.
    EXPECT_EQ(m.blocksSent, 2048 + 4);

    // Faults: a bad sum twice, a block cut short once, silence after three blocks.
    m.faults.badSumBlock = 1;
    // Block 1 gets a bad sum on its first two sends within a dump; block 2 is cut short once; the
    // dump goes silent after three blocks.
    m.faults.badSumTimes = 2;
    m.faults.partialBlock = 2;
    m.faults.stopAfterBlocks = 3;
    send('P');
    EXPECT_NE(send('y'), loggerBlock(m.memory, 1));
    EXPECT_NE(send('n'), loggerBlock(m.memory, 1));
    // Blocks 0, 1 and 1 again were sent, so this fourth one is withheld.
    EXPECT_EQ(send('n'), ""); // the fourth block of this dump: silence
    m.faults.stopAfterBlocks = -1;
    send('P');
    EXPECT_NE(send('y'), loggerBlock(m.memory, 1)); // every dump spoils it anew
    m.faults.badSumTimes = 0;
    send('P');
    EXPECT_EQ(send('y'), loggerBlock(m.memory, 1));
    // The cut block is 30 bytes; the 'n' that follows brings it whole.
    EXPECT_EQ(send('y'), loggerBlock(m.memory, 2).left(30));
    EXPECT_EQ(send('n'), loggerBlock(m.memory, 2));
    m.faults = LoggerFaults{};
    m.faults.silentDump = true;
    EXPECT_EQ(send('P'), "");

    // Unpaced: the first acknowledgement brings every further block at once.
    m.faults = LoggerFaults{};
    // Unpaced: the first 'y' brings all remaining blocks in one reply.
    m.faults.unpaced = true;
    EXPECT_EQ(send('P'), loggerBlock(m.memory, 0));
    QByteArray rest;
    for (int i = 1; i < kLoggerPhysicalMemory / 64; ++i)
        rest += loggerBlock(m.memory, i);
    EXPECT_EQ(send('y'), rest);
    EXPECT_EQ(send('y'), "");
    EXPECT_FALSE(m.dumping());
}

// Setup blocks are fixed-length; while one is being taken, every byte is data, so 0x50 and 0x41
// inside it are not taken as 'P' or 'A'.
TEST(KavexSimLogger, SetupBlocksAreDataWhateverTheirBytes) {
    LoggerMeter m;
    m.memory = loggerMemoryImage({}, 0x00, 0x02);
    m.setClock(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), 0, false);
    auto feed = [&](const QByteArray& bytes, int64_t at = 0) {
        QByteArray out;
        for (const char b : bytes)
            out += m.receive(b, at).value_or("?");
        return out;
    };
    // Set the clock: the block holds 'P' (0x50) and 'A' (0x41) as values, not as requests.
    EXPECT_EQ(feed(QByteArray::fromHex("7274630050010309094150")), "r");
    EXPECT_FALSE(m.dumping());
    EXPECT_EQ(m.clock(0), QDateTime(QDate(2050, 3, 9), QTime(9, 41, 50)));
    // The clock is read back with a weekday byte 04 inserted after the year.
    EXPECT_EQ(feed(QByteArray::fromHex("7469000000000000000000")).toHex(' '),
              "72 00 50 04 03 09 09 41 50"); // 'r', then the clock with its weekday
    // The interval takes both blocks.
    feed(QByteArray::fromHex("696e740530000000000000"));
    EXPECT_EQ(uint8_t(m.memory[13]), 0x00);
    feed(QByteArray::fromHex("626f6f7430000000000000"));
    EXPECT_EQ(uint8_t(m.memory[13]), 0x05);
    EXPECT_EQ(uint8_t(m.memory[14]), 0x30);
    // Erase keeps the interval.
    m.memory = loggerMemoryImage({LoggerSet{}}, 0x05, 0x30);
    feed(QByteArray::fromHex("6572610000000000000000"));
    EXPECT_EQ(m.memory, loggerMemoryImage({}, 0x05, 0x30));
    // A block the host gave up on is dropped after a second of silence.
    feed(QByteArray::fromHex("65726100"), 1000);
    EXPECT_TRUE(m.inBlock());
    EXPECT_EQ(feed("P", 2500).size(), kLoggerBlockSize);
    EXPECT_FALSE(m.inBlock());
}

TEST(KavexSimLogger, CommandFillsTheLogger) {
    const QString program = QCoreApplication::applicationDirPath() + "/kavex-sim";
    QProcess sim;
    sim.start(program, {"--logger", "6", "--logger-seed", "4", "--unpaced"});
    ASSERT_TRUE(sim.waitForStarted(3000));
    QByteArray out;
    for (int i = 0; i < 100 && out.count('\n') < 2; ++i) {
        sim.waitForReadyRead(50);
        out += sim.readAllStandardOutput();
    }
    const QString device = QString::fromLocal8Bit(out.split('\n').value(0));
    // The header block of the dump holds the set count and an end pointer past the 256-byte header
    // area.
    const QByteArray header = exchange(device, "P", 65);
    ASSERT_EQ(header.size(), 65);
    EXPECT_EQ(kavex::loggerSetCount(header), 6);
    EXPECT_GT(kavex::loggerEndPointer(header), 256u);
    // Unpaced: one acknowledgement brings more than the next block.
    EXPECT_GE(exchange(device, "Py", 3 * 65).size(), 3 * 65);
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(3000));

    // A negative count, one above 4000 and a non-number are each refused with exit code 2.
    for (const char* bad : {"-1", "4001", "many"}) {
        QProcess p;
        p.start(program, {"--logger", bad});
        ASSERT_TRUE(p.waitForFinished(3000));
        EXPECT_EQ(p.exitCode(), 2) << bad;
    }
}
