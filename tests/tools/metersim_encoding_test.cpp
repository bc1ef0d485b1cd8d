// The simulator's frame encoding and its reader of host frames, without a pty.

#include "tools/metersim/metersim.h"

#include "support/test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace metersim;

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

} // namespace

// A byte holds two decimal digits, with tens in the high nibble, so 59 becomes 0x59. toBcd clamps
// its input to 0 to 99. fromBcd returns -1 when either nibble exceeds 9.
TEST(MeterSimBcd, ToAndFromBcd) {
    struct Case {
        int value;
        uint8_t bcd;
    };
    for (const Case& c : {Case{0, 0x00}, Case{1, 0x01}, Case{7, 0x07}, Case{10, 0x10},
                          Case{30, 0x30}, Case{59, 0x59}, Case{99, 0x99}}) {
        EXPECT_EQ(toBcd(c.value), c.bcd) << c.value;
        EXPECT_EQ(fromBcd(c.bcd), c.value) << c.value;
    }
    // Out of range is clamped, never a nibble above 9.
    EXPECT_EQ(toBcd(-3), 0x00);
    EXPECT_EQ(toBcd(100), 0x99);
    EXPECT_EQ(toBcd(1234), 0x99);
    for (uint8_t notBcd : {uint8_t(0x5F), uint8_t(0xA0), uint8_t(0x0A), uint8_t(0xFF)})
        EXPECT_EQ(fromBcd(notBcd), -1) << int(notBcd);
}

TEST(MeterSimBcd, TypeAndStatusBytes) {
    // The first type goes in the high nibble and the second in the low nibble, as 0x1F and 0x2E
    // giving 0xEF shows.
    EXPECT_EQ(typeByte(TypeK, TypeJ), 0x10);
    EXPECT_EQ(typeByte(TypeT, TypeE), 0x32);
    EXPECT_EQ(typeByte(0x1F, 0x2E), 0xEF); // only the low nibbles count

    // Bits 4 and 5 hold channels minus one, bit 6 is the common flag, and the low nibble is
    // type_max. For example, 4 channels, not common, type_max 6 gives (3 << 4) | 6 = 0x36.
    EXPECT_EQ(statusByte(4, false, 6), 0x36);
    EXPECT_EQ(statusByte(1, true, 6), 0x46);
    EXPECT_EQ(statusByte(2, false, 0), 0x10);
    EXPECT_EQ(statusByte(3, true, 15), 0x6F);
    // The channel count is clamped to 1 to 4 and type_max to 0 to 15.
    EXPECT_EQ(statusByte(0, false, 99), 0x0F); // clamped to 1 channel, type_max 15
    EXPECT_EQ(statusByte(9, false, -1), 0x30);
    for (int ch = 1; ch <= 4; ++ch)
        EXPECT_EQ(channelsOf(statusByte(ch, true, 6)), ch);
}

// The value is rounded to thousandths, half away from zero. The count of tenths goes in BCD, low
// digit pair first, with a fifth digit in the low nibble of byte 2. For example, 25.5 is 255
// tenths, written 55 02 00 00. The high nibble of byte 2 is 1 for negative, 2 for +OL and 3 for
// -OL. Byte 3 holds the hundredths and thousandths, so 9.87654 becomes 98 00 00 77.
TEST(MeterSimRecord, EncodesDigitsSignAndOverload) {
    struct Case {
        double celsius;
        const char* record;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1234.5, "45230100"},       {25.5, "55020000"},
        {-200.0, "00201000"},       {0.0, "00000000"},
        {-0.0, "00000000"},         {-0.0004, "00000000"}, // rounds to zero: no "-0.000"
        {-0.0005, "00001001"},                             // rounds away from zero to -0.001
        {0.001, "00000001"},        {0.1, "01000000"},
        {0.05, "00000050"},         {9.87654, "98000077"}, // 9.877
        {-12.3, "23011000"},        {25.4999, "55020000"}, // 25.500 after rounding to thousandths
        {1372.0, "20370100"},       {9999.999, "99990999"},
        {9999.9995, "00002000"}, // does not fit: +OL
        {-10000.0, "00003000"},  // -OL
        {inf, "00002000"},          {-inf, "00003000"},
        {std::nan(""), "00002000"},
    };
    // A value that rounds past 9999.999, or is infinite or NaN, becomes an overload record. NaN
    // and +inf both give +OL.
    for (const Case& c : cases)
        EXPECT_EQ(encodeRecord(c.celsius).toHex(), QByteArray(c.record)) << c.celsius;

    EXPECT_EQ(encodeRecord(Reading::plusOL()), hex("00 00 20 00"));
    EXPECT_EQ(encodeRecord(Reading::minusOL()), hex("00 00 30 00"));
    EXPECT_EQ(overloadRecord(false), hex("00 00 20 00"));
    EXPECT_EQ(overloadRecord(true), hex("00 00 30 00"));
    // An overload wins over whatever value the reading holds.
    EXPECT_EQ(encodeRecord(Reading{25.5, Overload::Negative}), hex("00 00 30 00"));
}

// The 25 bytes are: AA B1 01, two type bytes, the status, interval seconds then minutes in BCD,
// four 4-byte records, and the AB end byte.
TEST(MeterSimFrames, ReadingFrameByteForByte) {
    MeterConfig config;
    config.types = {TypeK, TypeJ, TypeT, TypeE};
    config.status = 0x36;
    config.intervalMin = 2;
    config.intervalSec = 30;
    const Readings readings{Reading::value(1234.5), Reading::value(25.5), Reading::value(-200),
                            Reading::plusOL()};
    const QByteArray frame = readingFrame(config, readings);
    ASSERT_EQ(frame.size(), kReadingFrameSize);
    EXPECT_EQ(frame.toHex(' '),
              hex("AA B1 01 10 32 36 30 02 45 23 01 00 55 02 00 00 00 20 10 00 00 00 20 00 AB")
                  .toHex(' '));
}

TEST(MeterSimFrames, StatusReplyAcknowledgeAndHostFrames) {
    MeterConfig config;
    config.types = {TypeK, TypeJ, TypeT, TypeE};
    // The 9-byte status reply has the same header layout as a reading frame. With no interval set
    // it carries 01 00, meaning 1 s and 0 min.
    EXPECT_EQ(statusReply(config), hex("AA B2 01 10 32 36 01 00 AB")); // default interval 0 min 1 s
    config.types = {TypeN, TypeS, 0x0F, TypeR};
    config.status = 0x46;
    config.intervalMin = 59;
    config.intervalSec = 7;
    // A raw type of 0x0F is written as given.
    EXPECT_EQ(statusReply(config), hex("AA B2 01 56 4F 46 07 59 AB"));
    EXPECT_EQ(acknowledgeFrame().size(), kAcknowledgeSize);
    EXPECT_EQ(acknowledgeFrame().left(3), hex("AA BB 01"));
    EXPECT_EQ(uint8_t(acknowledgeFrame().back()), kEndByte);

    EXPECT_EQ(requestFrame(), hex("AA B4 01 10 AB"));
    EXPECT_EQ(answerFrame(), hex("AA BA 01 31 AB"));
    // Unlike the other host frames, the logger request has no 01 byte and is only four bytes long.
    EXPECT_EQ(loggerRequestFrame(), hex("AA C5 10 AB"));
    EXPECT_EQ(configurationFrame({TypeK, TypeJ, TypeT, TypeE}, 0x00, 1, 0),
              hex("AA B3 01 10 32 00 01 00 AB"));
    // The arguments after the types appear in order as status, seconds and minutes, so 0x24, 30, 2
    // becomes 24 30 02.
    EXPECT_EQ(configurationFrame({TypeK, TypeJ, TypeT, TypeE}, 0x24, 30, 2),
              hex("AA B3 01 10 32 24 30 02 AB"));
}

// feed appends bytes, and next returns complete frames one at a time. skippedBytes counts
// discarded bytes, and pendingBytes counts a held partial frame. For example, with noise 12 34
// before and 00 FF AB between, 5 bytes are skipped. AA B1 is not a host command, so both bytes are
// skipped.
TEST(MeterSimParser, SplitsTheHostStream) {
    struct Case {
        const char* name;
        QByteArray input;
        QList<QByteArray> frames;
        int skipped;
        int pending;
    };
    const QByteArray req = requestFrame();
    const QByteArray ans = answerFrame();
    const QByteArray cfg = configurationFrame({TypeK, TypeJ, TypeT, TypeE}, 0, 1, 0);
    const QByteArray log = loggerRequestFrame();
    const Case cases[] = {
        {"one request", req, {req}, 0, 0},
        {"all four back to back", req + ans + cfg + log, {req, ans, cfg, log}, 0, 0},
        {"noise before and between", hex("12 34") + req + hex("00 FF AB") + ans, {req, ans}, 5, 0},
        {"unknown command is skipped", hex("AA B1") + req, {req}, 2, 0},
        // The broken config's 9 bytes swallow the request's start; resync from the byte after
        // the 0xAA still finds it.
        {"bad end byte, frame hidden behind", hex("AA B3 01") + req + hex("00"), {req}, 4, 0},
        {"request with a wrong end", hex("AA B4 01 10 AC"), {}, 5, 0},
        {"incomplete frame waits", hex("AA B3 01 10"), {}, 0, 4},
        {"lone start byte waits", hex("AA"), {}, 0, 1},
        {"0xAB inside a config frame's data",
         hex("AA B3 01 AB AB 00 AB AB AB"),
         {hex("AA B3 01 AB AB 00 AB AB AB")},
         0,
         0},
    };
    for (const Case& c : cases) {
        HostFrameParser parser;
        parser.feed(c.input);
        QList<QByteArray> got;
        while (auto f = parser.next())
            got.append(*f);
        EXPECT_EQ(got, c.frames) << c.name;
        EXPECT_EQ(parser.skippedBytes(), c.skipped) << c.name;
        EXPECT_EQ(parser.pendingBytes(), c.pending) << c.name;
    }
}

// Fed one byte at a time, the parser still yields both frames and skips only the leading 07.
TEST(MeterSimParser, FramesArrivingByteByByteAndDroppedRemnants) {
    const QByteArray stream =
        hex("07") + configurationFrame({1, 2, 3, 4}, 0x24, 5, 0) + requestFrame();
    HostFrameParser parser;
    QList<QByteArray> got;
    for (char b : stream) {
        parser.feed(QByteArray(1, b));
        while (auto f = parser.next())
            got.append(*f);
    }
    EXPECT_EQ(got,
              (QList<QByteArray>{configurationFrame({1, 2, 3, 4}, 0x24, 5, 0), requestFrame()}));
    EXPECT_EQ(parser.skippedBytes(), 1);

    // A remnant that would otherwise hold the next frame hostage.
    parser.feed(hex("AA B3 01"));
    EXPECT_FALSE(parser.next());
    // dropPending discards the held partial frame, so the next complete frame is parsed from a
    // clean start.
    parser.dropPending();
    EXPECT_EQ(parser.pendingBytes(), 0);
    parser.feed(requestFrame());
    EXPECT_EQ(parser.next(), requestFrame());
}
