// The logger side of the serial protocol against the simulator's logger, in-process on fake
// time: the header probe, the block transfer with its sums, retries and limits, and the set-up
// commands with their blocks, replies and error codes.

#include "kavex/logger/loggerimage.h"
#include "kavex/logger/loggerprotocol.h"
#include "logger_support.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace kavex;
using logger_testing::countingSet;
using logger_testing::MeterLine;

namespace {

const QDateTime kStart(QDate(2025, 3, 9), QTime(14, 5, 7));

class LoggerProtocolTest : public ::testing::Test {
protected:
    plat::FakeClock clock{5000, QDateTime(QDate(2025, 3, 9), QTime(14, 5, 7))};
    plat::ScopedClock scoped{clock};
    MeterLine line;

    uint32_t elapsedSince(uint32_t start) { return clock.ticks() - start; }

    // A memory whose header says end pointer `end`, holding end + 1 bytes.
    static QByteArray memoryEndingAt(int end) {
        QByteArray m = kavexsim::loggerMemoryImage({});
        m.resize(end + 1);
        for (int i = 256; i <= end; ++i)
            m[i] = char(i * 7);
        m[10] = char((end >> 16) & 0xFF);
        m[11] = char((end >> 8) & 0xFF);
        m[12] = char(end & 0xFF);
        return m;
    }
    // The memory as the dump delivers it: erased flash (0xFF) after its bytes.
    static QByteArray dumped(const QByteArray& memory, int bytes) {
        QByteArray out = memory.left(bytes);
        if (out.size() < bytes) out.append(QByteArray(bytes - out.size(), char(0xFF)));
        return out;
    }
};

} // namespace

TEST(LoggerBlocks, SumsAndTransferSizes) {
    EXPECT_EQ(blockSum(QByteArray()), 0);
    EXPECT_EQ(blockSum(QByteArray(64, char(0xFF))), uint8_t(64 * 255 % 256));
    EXPECT_EQ(blockSum(QByteArray("\x80\x80\x01", 3)), 1);
    // The simulator's blocks carry the same sum.
    const QByteArray block = kavexsim::loggerBlock(QByteArray("abc"), 0);
    EXPECT_EQ(uint8_t(block[64]), blockSum(block.left(64)));

    for (const auto& [size, transfer] : std::vector<std::pair<int, int>>{
             {256, 256}, {257, 320}, {300, 320}, {320, 320}, {131072, 131072}, {0, 0}})
        EXPECT_EQ(transferSizeFor(size), transfer) << size;
}

TEST_F(LoggerProtocolTest, HeaderProbeReadsTheEndPointer) {
    line.meter.memory = kavexsim::loggerMemoryImage({countingSet(kStart, 2, 5)});
    const uint32_t start = clock.ticks();
    EXPECT_EQ(readLoggerHeader(line), 256 + 16 + 40);
    EXPECT_EQ(line.sent, "PQ");
    EXPECT_FALSE(line.meter.dumping());
    EXPECT_EQ(line.waiting(), 0u);
    EXPECT_GE(elapsedSince(start), 100u); // the pause after 'Q'
}

TEST_F(LoggerProtocolTest, SilentMeterGetsThreeRequestsWithinTwoSeconds) {
    line.meter.faults.silentDump = true;
    const uint32_t start = clock.ticks();
    EXPECT_EQ(readLoggerHeader(line), 0);
    EXPECT_EQ(line.sent, "PPP");
    EXPECT_GE(elapsedSince(start), uint32_t(kHeaderProbeMs));
    // The two later requests go out back to back once the 2 s are over.
    EXPECT_LT(elapsedSince(start), uint32_t(kHeaderProbeMs + 20));

    // A gone line: nothing to wait for.
    line.sent.clear();
    line.broken = true;
    const uint32_t again = clock.ticks();
    EXPECT_EQ(readLoggerHeader(line), 0);
    EXPECT_LT(elapsedSince(again), 5u);
}

TEST_F(LoggerProtocolTest, MemorySizesDecideTheTransfer) {
    struct Case {
        int endPointer;
        int result;
        int transferSize;
        int blocksKept;
    };
    const std::vector<Case> cases = {
        {254, 4, 0, 0},            // 255 bytes: below the smallest memory
        {255, 0, 256, 5},          // 4 blocks, and the fifth answered with 'Q'
        {299, 0, 320, 6},          // 300 bytes in 5 blocks
        {131071, 0, 131072, 2048}, // the whole memory; the meter stops at its end
        {131072, 4, 0, 0},         // one byte more than a memory holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endPointer);
        MeterLine l;
        l.meter.memory = memoryEndingAt(c.endPointer);
        QByteArray image;
        int started = -1;
        int lastProgress = 0;
        const MemoryRead r = readLoggerMemory(
            l, image, [&](int t) { started = t; }, [&](int received) { lastProgress = received; });
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.memorySize, c.endPointer + 1);
        EXPECT_EQ(r.transferSize, c.transferSize);
        EXPECT_EQ(image.size(), c.blocksKept * 64);
        if (c.result == 4) {
            EXPECT_EQ(l.sent, "PQ"); // the probe only
            EXPECT_EQ(started, -1);
            continue;
        }
        EXPECT_EQ(started, c.transferSize);
        EXPECT_EQ(lastProgress, image.size());
        EXPECT_EQ(image, dumped(l.meter.memory, image.size()));
        EXPECT_EQ(r.transfer.errors, 0);
        // Beyond the last block of the flash nothing comes: the transfer ends in silence.
        EXPECT_EQ(r.transfer.stoppedByQ, c.endPointer != 131071);
    }
}

TEST_F(LoggerProtocolTest, BadSumIsRejectedAndTheBlockComesAgain) {
    line.meter.memory = memoryEndingAt(600);
    line.meter.faults.badSumBlock = 2;
    line.meter.faults.badSumTimes = 2;
    QByteArray image;
    const TransferResult r = transferLoggerMemory(line, transferSizeFor(601), image);
    EXPECT_EQ(r.errors, 2);
    EXPECT_EQ(line.count('n'), 2);
    EXPECT_TRUE(r.stoppedByQ);
    // The rejected bytes are gone: what stays is the memory in order.
    EXPECT_EQ(image.size(), 640 + 64);
    EXPECT_EQ(image, dumped(line.meter.memory, image.size()));
}

TEST_F(LoggerProtocolTest, TwentyOneBadBlocksStopTheTransfer) {
    line.meter.memory = memoryEndingAt(600);
    line.meter.faults.badSumBlock = 1;
    line.meter.faults.badSumTimes = 1000;
    QByteArray image;
    const TransferResult r = transferLoggerMemory(line, 640, image);
    EXPECT_EQ(r.errors, 21);
    EXPECT_EQ(line.count('n'), 21);
    EXPECT_TRUE(r.stoppedByQ);
    EXPECT_FALSE(line.meter.dumping());
    EXPECT_EQ(r.received, 64);

    // Bad blocks after the last one needed do not spoil what came.
    MeterLine l;
    l.meter.memory = memoryEndingAt(255);
    l.meter.faults.badSumBlock = 4;
    l.meter.faults.badSumTimes = 1000;
    QByteArray all;
    const TransferResult full = transferLoggerMemory(l, 256, all);
    EXPECT_EQ(full.errors, 21);
    EXPECT_EQ(full.received, 256);
}

TEST_F(LoggerProtocolTest, IncompleteBlockIsDroppedAfterOneAndAHalfSeconds) {
    line.meter.memory = memoryEndingAt(400);
    line.meter.faults.partialBlock = 1;
    QByteArray image;
    const uint32_t start = clock.ticks();
    const TransferResult r = transferLoggerMemory(line, 448, image);
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(line.count('n'), 1);
    EXPECT_GE(elapsedSince(start), uint32_t(kPartialBlockMs));
    EXPECT_EQ(r.received, 448 + 64);
    EXPECT_EQ(image, dumped(line.meter.memory, image.size()));
}

TEST_F(LoggerProtocolTest, CutDumpEndsAfterThreeSecondsOfSilence) {
    line.meter.memory = memoryEndingAt(400); // 7 blocks needed
    line.meter.faults.stopAfterBlocks = 3;
    QByteArray image;
    const uint32_t start = clock.ticks();
    const TransferResult r = transferLoggerMemory(line, 448, image);
    EXPECT_EQ(r.received, 192);
    EXPECT_FALSE(r.stoppedByQ);
    // The last block's acknowledge is repeated ten times before the silence counts.
    EXPECT_EQ(line.count('y'), 2 + kAckTries);
    const uint32_t waits = uint32_t((2 + kAckTries) * kAckWaitMs + kTransferSilenceMs);
    EXPECT_GE(elapsedSince(start), waits);
    EXPECT_LT(elapsedSince(start), waits + 50);

    // A meter that stops right after the last block needed: all bytes are in.
    MeterLine exact;
    exact.meter.memory = memoryEndingAt(400);
    exact.meter.faults.stopAfterBlocks = 7;
    QByteArray all;
    const MemoryRead whole = readLoggerMemory(exact, all);
    EXPECT_EQ(whole.result, 0);
    EXPECT_EQ(all.size(), 448);

    // A line that goes away in the middle ends the transfer at the first write that fails:
    // the block that had already come stays, nothing more is waited for.
    MeterLine gone;
    gone.meter.memory = memoryEndingAt(400);
    QByteArray part;
    int blocks = 0;
    const uint32_t before = clock.ticks();
    const TransferResult cut = transferLoggerMemory(gone, 448, part, [&](int) {
        if (++blocks == 2) gone.broken = true;
    });
    EXPECT_EQ(cut.received, 192);
    EXPECT_LT(elapsedSince(before), 1000u);
}

// ---- set-up ----

TEST(LoggerSetupBlocks, BlocksAsSent) {
    // 2025-03-09 is a Sunday: day 1 of the meter's week.
    EXPECT_EQ(clockBlock(QDateTime(QDate(2025, 3, 9), QTime(14, 5, 7))).toHex(' '),
              "74 63 00 25 01 03 09 14 05 07");
    EXPECT_EQ(clockBlock(QDateTime(QDate(2031, 12, 27), QTime(0, 0, 59))).toHex(' '),
              "74 63 00 31 07 12 27 00 00 59");
    EXPECT_EQ(clockQueryBlock().toHex(' '), "69 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(eraseBlock().toHex(' '), "72 61 00 00 00 00 00 00 00 00");
    EXPECT_EQ(readInfoBlock().toHex(' '), "69 63 00 02 01 04 28 16 54 08");
    EXPECT_EQ(intervalBlock(0x05, 0x30).toHex(' '), "6e 74 05 30 00 00 00 00 00 00");
    EXPECT_EQ(intervalConfirmBlock(0x30).toHex(' '), "6f 6f 74 30 00 00 00 00 00 00");
}

TEST(LoggerSetupBlocks, IntervalInput) {
    struct Case {
        const char* minutes;
        const char* seconds;
        std::optional<IntervalBytes> bytes;
    };
    const std::vector<Case> cases = {
        {"00", "00", std::nullopt},
        {"00", "01", IntervalBytes{0x00, 0x01}},
        {"05", "30", IntervalBytes{0x05, 0x30}},
        {"5", "3", IntervalBytes{0x05, 0x03}},
        {"60", "60", IntervalBytes{0x60, 0x60}}, // 60 itself is let through
        {"61", "00", std::nullopt},
        {"00", "61", std::nullopt},
        {"0", "", std::nullopt},
        {" 5", "00", std::nullopt}, // a blank is no digit
        {"1a", "00", std::nullopt},
        {"-1", "10", std::nullopt},
        {"100", "10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.minutes) + ":" + c.seconds);
        EXPECT_EQ(parseInterval(QString::fromLatin1(c.minutes), QString::fromLatin1(c.seconds)),
                  c.bytes);
    }
}

TEST(LoggerSetupBlocks, RepliesAndFigures) {
    const QByteArray reply("\x00\x25\x01\x03\x09\x14\x05\x07", 8);
    EXPECT_EQ(setClockMessage(reply),
              "Meter time updated successfully \nToday is Day 09 of Month 03 of Year 2025\n"
              "The time is Second07 of Minute 05 of Hour 14");
    EXPECT_EQ(decodeMeterClock(reply), QDateTime(QDate(2025, 3, 9), QTime(14, 5, 7)));
    EXPECT_EQ(decodeMeterClock(QByteArray("\x00\x1B\x01\x12\x31\x23\x59\x59", 8)),
              QDateTime(QDate(2011, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(decodeMeterClock(QByteArray("\x00\x25\x01\x13\x09\x14\x05\x07", 8)), std::nullopt);
    EXPECT_EQ(decodeMeterClock(QByteArray("\x00\x25\x01\x03\x09\x1A\x05\x07", 8)), std::nullopt);
    EXPECT_EQ(decodeMeterClock(reply.left(7)), std::nullopt);

    EXPECT_EQ(freeMemoryRecords(0x1F500 - 8), 1);
    EXPECT_EQ(freeMemoryRecords(0x1F500 - 1), 0);
    EXPECT_EQ(freeMemoryRecords(0x1F500), 0);
    EXPECT_EQ(freeMemoryRecords(0xFFFFFF), 0);
    EXPECT_EQ(freeMemoryRecords(255), (0x1F500 - 255) / 8);
    EXPECT_EQ(intervalLabelText(0x00, 0x02), "00:02(mm:ss)");
    EXPECT_EQ(intervalLabelText(0x59, 0x0A), "59:0A(mm:ss)");
}

TEST_F(LoggerProtocolTest, SetClockSetsTheMetersClock) {
    line.meter.setClock(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), 0, false);
    QByteArray reply;
    const uint32_t start = clock.ticks();
    EXPECT_EQ(runSetClock(line, clock.now(), &reply), 0);
    EXPECT_EQ(line.meter.clock(0), QDateTime(QDate(2025, 3, 9), QTime(14, 5, 7)));
    EXPECT_EQ(reply.toHex(' '), "00 25 01 03 09 14 05 07");
    EXPECT_EQ(line.sent.toHex(' '), "72 74 63 00 25 01 03 09 14 05 07 "
                                    "74 69 00 00 00 00 00 00 00 00 00");
    // 50 ms before each of the twenty block bytes, and the two 100 ms pauses between.
    EXPECT_GE(elapsedSince(start), 20u * 50u + 200u);
}

TEST_F(LoggerProtocolTest, SetClockErrorCodes) {
    struct Case {
        const char* what;
        char letter;
        QByteArray handshake;
        int clockBytes;
        int code;
    };
    const std::vector<Case> cases = {
        {"two bytes for 'r'", 'r', "rr", 8, 2},   {"nothing for 'r'", 'r', "", 8, 2},
        {"another byte for 'r'", 'r', "x", 8, 3}, {"two bytes for 't'", 't', "rr", 8, 4},
        {"another byte for 't'", 't', "R", 8, 5}, {"a clock reply of 7 bytes", 0, "r", 7, 6},
        {"no clock reply", 0, "r", 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeterLine l;
        l.meter.faults.handshakeLetter = c.letter;
        l.meter.faults.handshakeReply = c.handshake;
        l.meter.faults.clockReplySize = c.clockBytes;
        EXPECT_EQ(runSetClock(l, clock.now()), c.code);
    }
    MeterLine gone;
    gone.broken = true;
    EXPECT_EQ(runSetClock(gone, clock.now()), 2);
}

TEST_F(LoggerProtocolTest, EraseAndInterval) {
    line.meter.memory = kavexsim::loggerMemoryImage({countingSet(kStart, 2, 5)}, 0x00, 0x02);
    EXPECT_TRUE(runSetInterval(line, IntervalBytes{0x05, 0x30}));
    EXPECT_EQ(uint8_t(line.meter.memory[13]), 0x05);
    EXPECT_EQ(uint8_t(line.meter.memory[14]), 0x30);
    EXPECT_EQ(line.sent.toHex(' '), "69 6e 74 05 30 00 00 00 00 00 00 "
                                    "62 6f 6f 74 30 00 00 00 00 00 00");
    EXPECT_EQ(loggerSetCount(line.meter.memory), 1);

    line.sent.clear();
    EXPECT_TRUE(runErase(line));
    EXPECT_EQ(line.sent.toHex(' '), "65 72 61 00 00 00 00 00 00 00 00");
    EXPECT_EQ(loggerSetCount(line.meter.memory), 0);
    EXPECT_EQ(loggerEndPointer(line.meter.memory), 255u);
    EXPECT_EQ(uint8_t(line.meter.memory[14]), 0x30); // the interval stays

    MeterLine refuses;
    refuses.meter.faults.handshakeLetter = 'b';
    refuses.meter.faults.handshakeReply = "n";
    EXPECT_FALSE(runSetInterval(refuses, IntervalBytes{0x00, 0x10}));
    MeterLine mute;
    mute.meter.faults.handshakeReply = "";
    EXPECT_FALSE(runErase(mute));
}

TEST_F(LoggerProtocolTest, ReadClockAndHeader) {
    line.meter.memory = kavexsim::loggerMemoryImage(
        {countingSet(kStart, 2, 3), countingSet(kStart, 2, 1)}, 0x01, 0x30);
    line.meter.setClock(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)), 0, false);
    const auto clockReply = runReadClock(line);
    ASSERT_TRUE(clockReply);
    EXPECT_EQ(decodeMeterClock(*clockReply), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    const auto header = probeHeaderForInfo(line);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->size(), 65);
    EXPECT_EQ(loggerSetCount(*header), 2);
    EXPECT_EQ(intervalLabelText(uint8_t((*header)[13]), uint8_t((*header)[14])), "01:30(mm:ss)");
    EXPECT_TRUE(line.sent.endsWith("PQ"));
    EXPECT_FALSE(line.meter.dumping());

    // A silent dump: three requests, the last two back to back after 2.5 s.
    MeterLine silent;
    silent.meter.faults.silentDump = true;
    const uint32_t start = clock.ticks();
    EXPECT_FALSE(probeHeaderForInfo(silent));
    EXPECT_EQ(silent.sent, "PPP");
    EXPECT_GE(elapsedSince(start), uint32_t(kSetupWaitMs));
    EXPECT_LT(elapsedSince(start), uint32_t(kSetupWaitMs + 20));
}
