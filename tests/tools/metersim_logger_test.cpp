// The simulated meter's logger memory: its byte layout, and the dump it sends when the test,
// playing the program's part, asks for it.

#include "tools/metersim/metersim.h"

#include "host_port.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace metersim;
using metersim_test::HostPort;

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Copies the three bytes of a loggerValue into a QByteArray so they can be compared as hex.
QByteArray bytesOf(const std::array<uint8_t, 3>& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), 3);
}

// The example set: K and J on T1 and T2, four channels, 5 s, units C, started 2024-06-07
// 15:30:12.
LoggerSet exampleSet() {
    LoggerSet set;
    set.types = {TypeK, TypeJ, TypeK, TypeK};
    set.status = 0x30;
    set.intervalSec = 5;
    set.start = QDateTime(QDate(2024, 6, 7), QTime(15, 30, 12));
    set.records = {
        {Reading::value(25.0), Reading::value(30.0), Reading::value(26.5), Reading::value(27.6)}};
    return set;
}

} // namespace

// In the header, bytes 2 to 4 are status, seconds and minutes, and byte 5 is the C1 mark. From
// byte 8 the start time follows in BCD as seconds, minutes, hours, day, month and two-digit year:
// 12 30 15 07 06 24. Readings are tenths in 16-bit little-endian, so 25.0 is 250, written FA 00.
TEST(LoggerMemory, HeaderAndReadingOfTheExampleSet) {
    const LoggerSet set = exampleSet();
    EXPECT_EQ(
        loggerHeader(set).toHex(' '),
        hex("10 00 30 05 00 C1 00 00 12 30 15 07 06 24 00 00 00 00 00 00 00 00 00 00").toHex(' '));
    EXPECT_EQ(loggerReadingRecord(set.records[0]).toHex(' '),
              hex("FA 00 00 00 2C 01 09 01 00 00 14 01").toHex(' '));
    EXPECT_EQ(loggerEndRecord(), QByteArray(12, char(0xAB)));
}

TEST(LoggerMemory, HeaderFields) {
    LoggerSet set;
    set.types = {TypeR, TypeS, TypeN, 15};
    set.status = statusByte(3, true, 6);
    set.units = {UnitF, UnitK, UnitC, UnitF};
    set.intervalMin = 59;
    set.intervalSec = 7;
    set.start = QDateTime(QDate(2009, 11, 25), QTime(3, 45, 6));
    EXPECT_EQ(
        loggerHeader(set).toHex(' '),
        hex("54 F6 66 07 59 C1 21 10 06 45 03 25 11 09 00 00 00 00 00 00 00 00 00 00").toHex(' '));
    // An interval beyond two digits is clamped.
    set.intervalMin = 150;
    // Byte 4 holds the minutes, and 150 is clamped to 99.
    EXPECT_EQ(uint8_t(loggerHeader(set).at(4)), 0x99);
}

// Each value is a 16-bit count of tenths, low byte first, with the sign in the top bit: -10 is 100
// | 0x8000, written 64 80. 3276.7 is the largest that fits. Anything beyond it, infinities, NaN
// and overloads become FF 7F FF for positive or FF FF FF for negative. A value that rounds to zero
// tenths carries no sign.
TEST(LoggerMemory, ChannelValues) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Reading reading;
        const char* bytes; // low high extra
    };
    const Case cases[] = {
        {Reading::value(0), "00 00 00"},       {Reading::value(25.3), "FD 00 00"},
        {Reading::value(-10), "64 80 00"},     {Reading::value(0.04), "00 00 00"},
        {Reading::value(-0.04), "00 00 00"}, // no sign on a zero
        {Reading::value(1372), "98 35 00"},    {Reading::value(3276.7), "FF 7F 00"},
        {Reading::value(-3276.7), "FF FF 00"}, {Reading::value(3276.8), "FF 7F FF"},
        {Reading::value(-5000), "FF FF FF"},   {Reading::value(inf), "FF 7F FF"},
        {Reading::value(-inf), "FF FF FF"},    {Reading::value(std::nan("")), "FF 7F FF"},
        {Reading::plusOL(), "FF 7F FF"},       {Reading::minusOL(), "FF FF FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(loggerValue(c.reading)).toHex(' '), hex(c.bytes).toHex(' '))
            << c.reading.celsius;
    // The extra byte sits after T1's and T3's value, before T2's and T4's.
    EXPECT_EQ(loggerReadingRecord({Reading::plusOL(), Reading::minusOL(), Reading::value(0.1),
                                   Reading::value(-0.1)})
                  .toHex(' '),
              hex("FF 7F FF FF FF FF 01 00 00 00 01 80").toHex(' '));
}

TEST(LoggerMemory, SetsFollowOneAnother) {
    // An empty list of sets still yields the end record.
    EXPECT_EQ(loggerMemory({}), loggerEndRecord());
    LoggerSet a = exampleSet();
    LoggerSet b = exampleSet();
    b.records.clear();
    a.records.append(a.records[0]);
    const QByteArray memory = loggerMemory({a, b});
    // Set a takes a 24-byte header and two records, set b a header alone, and the end record
    // follows: 84 bytes, or seven 12-byte slots.
    ASSERT_EQ(memory.size(), 24 + 2 * 12 + 24 + 12);
    EXPECT_EQ(memory.left(24), loggerHeader(a));
    EXPECT_EQ(memory.mid(24, 12), loggerReadingRecord(a.records[0]));
    EXPECT_EQ(memory.mid(48, 24), loggerHeader(b));
    EXPECT_EQ(memory.right(12), loggerEndRecord());
    // Byte 5 tells the records apart: C1 for headers only.
    for (int r = 0; r < memory.size() / 12; ++r)
        EXPECT_EQ(uint8_t(memory.at(r * 12 + 5)) == kLoggerHeaderMark, r == 0 || r == 4) << r;
}

// ---- the dump on the line ----

class LoggerDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The meter runs inside this process, and the host end opens its device path.
        ASSERT_TRUE(meter.start()) << meter.errorString().toStdString();
        host = std::make_unique<HostPort>(meter.devicePath());
        ASSERT_TRUE(host->isOpen());
    }
    // Each call sends a fresh logger request and reads up to expect bytes.
    QByteArray ask(int expect, int timeoutMs = 1000) {
        EXPECT_TRUE(host->write(loggerRequestFrame()));
        return host->read(expect, timeoutMs);
    }

    MeterSim meter;
    std::unique_ptr<HostPort> host;
};

TEST_F(LoggerDumpTest, EmptyMemoryAnswersWithTheEndRecord) {
    const QByteArray want = char(0xAA) + loggerEndRecord();
    EXPECT_EQ(meter.loggerDump(), want);
    // The dump is 0xAA followed by the end record.
    EXPECT_EQ(ask(13), want);
    EXPECT_EQ(host->readFor(100), QByteArray());
    ASSERT_TRUE(meter.waitForFrames(1, 1000));
    EXPECT_EQ(meter.receivedFrames().first(), loggerRequestFrame());
    // A dump counts both as a dump and as a sent frame.
    EXPECT_EQ(meter.dumpsSent(), 1);
    EXPECT_EQ(meter.framesSent(), 1);
}

TEST_F(LoggerDumpTest, SetsAreSentEveryTimeTheyAreAskedFor) {
    LoggerSet set = exampleSet();
    for (int i = 0; i < 40; ++i)
        set.records.append({Reading::value(i), Reading::value(-i), Reading::plusOL(), {}});
    meter.setLoggerSets({set, exampleSet()});
    const QByteArray want = char(0xAA) + loggerMemory({set, exampleSet()});
    // The same bytes come back on a second request, so sending does not consume the sets.
    EXPECT_EQ(ask(int(want.size())), want);
    EXPECT_EQ(ask(int(want.size())), want);
    EXPECT_EQ(meter.dumpsSent(), 2);
}

// A memory far larger than the pty's buffer arrives whole when the host keeps reading.
TEST_F(LoggerDumpTest, LargeMemoryArrivesWhole) {
    QByteArray memory;
    for (int i = 0; i < 6000; ++i)
        memory += char(i % 200);
    // The memory is 6000 bytes with no zero-run structure. It must arrive as given, after the 0xAA
    // start byte.
    meter.setLoggerMemory(memory); // raw bytes, no end record: whatever the test gives
    const QByteArray got = ask(int(memory.size()) + 1, 5000);
    EXPECT_EQ(got.size(), memory.size() + 1);
    EXPECT_EQ(got, char(0xAA) + memory);
}

TEST_F(LoggerDumpTest, PacedDumpTakesItsTime) {
    meter.setLoggerMemory(QByteArray(1199, 0x01) + loggerEndRecord().left(1));
    // 1199 + 1 memory bytes plus the start byte is 1201 bytes. The elapsed-time bound of 70 ms
    // leaves slack below the expected pace.
    meter.setDumpRate(12000); // 1200 bytes: about 100 ms
    EXPECT_EQ(meter.dumpRate(), 12000);
    QElapsedTimer t;
    t.start();
    const QByteArray got = ask(1201, 3000);
    EXPECT_EQ(got.size(), 1201);
    EXPECT_GE(t.elapsed(), 70);
}

// One fault is set per request and stays in force until replaced.
TEST_F(LoggerDumpTest, FaultsShapeTheDump) {
    meter.setLoggerSets({exampleSet()});
    const QByteArray whole = meter.loggerDump();

    meter.setFault(Fault::BadEndByte);
    QByteArray bad = whole;
    // BadEndByte replaces only the final byte of the whole dump.
    bad[bad.size() - 1] = char(kBadEndByte);
    EXPECT_EQ(ask(int(whole.size())), bad);

    meter.setFault(Fault::CutFrame);
    meter.setCutLength(30);
    EXPECT_EQ(ask(30), whole.left(30));
    // CutFrame with a length of 30 sends exactly 30 bytes and then nothing more.
    EXPECT_EQ(host->readFor(100), QByteArray());

    meter.setFault(Fault::Silent);
    // Silent sends nothing at all.
    EXPECT_EQ(ask(1, 200), QByteArray());

    meter.setFault(Fault::Garbage);
    const QByteArray noisy = ask(int(whole.size()) + 9, 500);
    ASSERT_GT(noisy.size(), whole.size());
    EXPECT_TRUE(noisy.endsWith(whole));
    // Garbage prepends noise containing no 0xAA, so the real start byte is the first 0xAA in the
    // data.
    EXPECT_EQ(noisy.indexOf(char(0xAA)), noisy.size() - whole.size());
}

// Stopping the meter in the middle of a slow dump does not wait for the dump.
TEST_F(LoggerDumpTest, StopCutsASlowDumpShort) {
    meter.setLoggerMemory(QByteArray(5000, 0x01));
    // 5000 bytes at 1000 bytes per second would take five seconds.
    meter.setDumpRate(1000); // five seconds
    ASSERT_TRUE(host->write(loggerRequestFrame()));
    EXPECT_GT(host->read(50, 1000).size(), 0);
    QElapsedTimer t;
    t.start();
    meter.stop();
    EXPECT_LT(t.elapsed(), 500);
    // The cut-short dump is not counted in dumpsSent.
    EXPECT_EQ(meter.dumpsSent(), 0);
}

// The reading frames go on after a dump.
TEST_F(LoggerDumpTest, StreamingGoesOnAfterADump) {
    // With frames 200 ms apart, one full 25-byte reading frame is read first. Streaming is then
    // paused and the line drained.
    meter.setFrameIntervalMs(200);
    meter.setStreaming(true);
    EXPECT_EQ(host->read(25, 1000).size(), 25);
    meter.setStreaming(false);
    host->readFor(100);
    meter.setStreaming(true);
    const QByteArray got = ask(13 + 25, 1000);
    // The dump arrives first as its 13 bytes. Byte 14 is the command byte of the reading frame
    // that follows.
    EXPECT_EQ(got.left(13), char(0xAA) + loggerEndRecord());
    EXPECT_EQ(uint8_t(got.at(14)), kCmdReading);
}
