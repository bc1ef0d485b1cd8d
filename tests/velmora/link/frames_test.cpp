/*
 * Checks the meter-link frame helpers byte for byte: the frames the program sends, the decoding of
 * received records and configuration bytes, and the reader that takes one received frame from a
 * byte source. The building tests compare whole frames, from the start byte 0xAA to the end byte
 * 0xAB. The decoding tests trace BCD record digits, configuration nibbles and status bits, channel
 * codes and per-type ranges through worked cases. The reader tests feed a BufferSource, a
 * ByteSource over a QByteArray that can be topped up between reads. They check both what readFrame
 * returns and how many bytes it leaves waiting, since the next read starts from there.
 */
#include "velmora/link/frames.h"

#include "platform/vbfmt.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace velmora::frames;

namespace {

// Builds expected bytes from hex text, two digits per byte, so frames can be written as they
// appear on the line.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

} // namespace

// These frames take no arguments, so each is a constant; the logger request is one byte shorter
// than the other two.
TEST(Frames, FixedFramesAreByteExact) {
    EXPECT_EQ(requestFrame(), hex("AAB40110AB"));
    EXPECT_EQ(answerFrame(), hex("AABA0131AB"));
    EXPECT_EQ(loggerRequestFrame(), hex("AAC510AB"));
}

// The fixed filling puts typeByte(T1, T2) and typeByte(T3, T4) after AA B3 01, then status 00 and
// a rate of one second as seconds 01 and minutes 00; {6, 5, 4, 0} gives 56 and 04.
TEST(Frames, ConfigurationFixedFillingCarriesTypesAndOneSecond) {
    // K, J, T, E
    EXPECT_EQ(configFrameFixed({0, 1, 2, 3}), hex("AAB3011032000100AB"));
    EXPECT_EQ(configFrameFixed({6, 5, 4, 0}), hex("AAB3015604000100AB"));
}

TEST(Frames, ConfigurationRateFillingCarriesStatusAndBcdRate) {
    // 2 min 30 s: seconds first, then minutes.
    EXPECT_EQ(configFrameRate({0, 1, 2, 3}, 0x24, 2, 30), hex("AAB3011032243002AB"));
    // With 59 minutes and 7 seconds the rate bytes read 07 59, so the arguments come as status,
    // minutes, seconds while the frame carries seconds before minutes.
    EXPECT_EQ(configFrameRate({0, 0, 0, 0}, 0x00, 59, 7), hex("AAB3010000000759AB"));
    // Even a zero status and a zero rate keep the frame at nine bytes.
    EXPECT_EQ(configFrameRate({0, 0, 0, 0}, 0x05, 0, 0).size(), 9);
}

// T1's nibble lands in the low half and T2's in the high half: typeByte(0, 1) is 0x10, and
// typeByte(0x17, 0x25) keeps only 7 and 5 to give 0x57.
TEST(Frames, TypeByteTakesOnlyTheLowNibbleOfEachType) {
    EXPECT_EQ(typeByte(0, 1), 0x10);
    EXPECT_EQ(typeByte(2, 3), 0x32);
    EXPECT_EQ(typeByte(6, 6), 0x66);
    EXPECT_EQ(typeByte(0x17, 0x25), 0x57);
    EXPECT_EQ(typeByte(-1, 0), 0x0F); // bit text of a negative type: its low four bits
    EXPECT_EQ(typeByte(0, -2), 0xE0);
}

// A value from 0 to 99 is written as its two decimal digits, one per nibble, so 30 becomes 0x30;
// anything outside that range, such as 100 or -1, gives 0.
TEST(Frames, BcdByteReadsTheDecimalDigitsAsHex) {
    const std::pair<int, uint8_t> cases[] = {{0, 0x00},  {7, 0x07},  {10, 0x10},
                                             {30, 0x30}, {59, 0x59}, {99, 0x99},
                                             {100, 0},   {-1, 0},    {-30, 0}};
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(bcdByte(n), expected) << n;
}

// From the cases, c2's low nibble is the thousands digit, c1 holds hundreds and tens, c0 units and
// tenths, c3 hundredths and thousandths, and bit 4 of c2 (0x10) is the minus sign. So 0x56, 0x34,
// 0x02, 0x78 reads 2345.678; leading zeros and trailing fraction zeros are dropped, so 0x30, 0, 0,
// 0x50 gives "3.05".
TEST(Frames, RecordTextDecodesTheDigitsAndSign) {
    struct Case {
        uint8_t c0, c1, c2, c3;
        const char* text;
    };
    const Case cases[] = {
        {0x45, 0x23, 0x01, 0x00, "1234.5"},   {0x55, 0x02, 0x00, 0x00, "25.5"},
        {0x00, 0x20, 0x10, 0x00, "-200"},     {0x00, 0x00, 0x00, 0x00, "0"},
        {0x00, 0x00, 0x10, 0x00, "0"}, // minus zero is still zero
        {0x00, 0x00, 0x00, 0x12, "0.012"},    {0x01, 0x00, 0x00, 0x00, "0.1"},
        {0x00, 0x00, 0x00, 0x01, "0.001"},    {0x99, 0x99, 0x19, 0x99, "-9999.999"},
        {0x56, 0x34, 0x02, 0x78, "2345.678"}, {0x30, 0x00, 0x00, 0x50, "3.05"},
        {0x45, 0x23, 0xC1, 0x00, "1234.5"}, // bits 6 and 7 of c2 are not used
    };
    for (const auto& c : cases) {
        const auto text = recordText(c.c0, c.c1, c.c2, c.c3);
        ASSERT_TRUE(text.has_value()) << c.text;
        EXPECT_EQ(*text, QString::fromLatin1(c.text));
    }
}

// Bit 5 of c2 (0x20) marks an overload, returned as "+OL" or "-OL" with the sign taken from bit 4,
// before any digit is checked.
TEST(Frames, RecordOverloadFlagWinsOverTheDigits) {
    EXPECT_EQ(recordText(0x45, 0x23, 0x20, 0x00), QStringLiteral("+OL"));
    EXPECT_EQ(recordText(0x45, 0x23, 0x30, 0x00), QStringLiteral("-OL"));
    // Digits that would be invalid are not read at all.
    EXPECT_EQ(recordText(0xFF, 0xFF, 0x2F, 0xFF), QStringLiteral("+OL"));
    EXPECT_EQ(recordText(0xFF, 0xFF, 0xFF, 0xFF), QStringLiteral("-OL"));
}

// A nibble above 9 in any digit position that is read makes the whole record invalid: an empty
// optional, never partial text.
TEST(Frames, RecordWithANonDecimalDigitIsInvalid) {
    // One bad nibble in each digit position that is read.
    EXPECT_FALSE(recordText(0x00, 0x00, 0x0A, 0x00)); // thousands
    EXPECT_FALSE(recordText(0x00, 0xB0, 0x00, 0x00)); // hundreds
    EXPECT_FALSE(recordText(0x00, 0x0C, 0x00, 0x00)); // tens
    EXPECT_FALSE(recordText(0xD0, 0x00, 0x00, 0x00)); // units
    EXPECT_FALSE(recordText(0x0E, 0x00, 0x00, 0x00)); // tenths
    EXPECT_FALSE(recordText(0x00, 0x00, 0x00, 0xF0)); // hundredths
    EXPECT_FALSE(recordText(0x00, 0x00, 0x10, 0x0A)); // thousandths, negative
}

TEST(Frames, FrameRecordTextPicksEachChannelsRecord) {
    // AA B1 xx t12 t34 st ss mm, then T1..T4, then AB.
    const QByteArray frame = hex("AAB1FF103236010055020000002010004523010000000012AB");
    // kReadingLength is 25: eight header bytes, four 4-byte records and the end byte.
    ASSERT_EQ(frame.size(), kReadingLength);
    // Channel 0's record is the four bytes from offset 8 (55 02 00 00), and each next channel
    // follows four bytes on.
    EXPECT_EQ(frameRecordText(frame, 0), QStringLiteral("25.5"));
    EXPECT_EQ(frameRecordText(frame, 1), QStringLiteral("-200"));
    EXPECT_EQ(frameRecordText(frame, 2), QStringLiteral("1234.5"));
    EXPECT_EQ(frameRecordText(frame, 3), QStringLiteral("0.012"));
    // A channel outside 0..3, or a frame shorter than kReadingLength, gives no text.
    EXPECT_FALSE(frameRecordText(frame, -1));
    EXPECT_FALSE(frameRecordText(frame, 4));
    EXPECT_FALSE(frameRecordText(frame.left(kReadingLength - 1), 3));
}

TEST(Frames, DecodeConfigSplitsTypesAndStatus) {
    // The first byte's low nibble is T1's type and its high nibble T2's, the second byte the same
    // for T3 and T4. In status 0x36 the low nibble gives typeMax 6, bit 6 clear gives common type
    // "0", and bits 5 and 4 give code "11".
    MeterConfig c = decodeConfig(0x10, 0x32, 0x36);
    EXPECT_EQ(c.types, (std::array<int16_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(c.status, 0x36);
    EXPECT_EQ(c.typeMax, 6);
    EXPECT_EQ(c.commonType, QStringLiteral("0"));
    EXPECT_EQ(c.chCode, QStringLiteral("11"));

    // 0x46 sets bit 6, so the common type is "1", and bits 5 and 4 are clear, giving code "00".
    c = decodeConfig(0x00, 0x00, 0x46);
    EXPECT_EQ(c.commonType, QStringLiteral("1"));
    EXPECT_EQ(c.chCode, QStringLiteral("00"));
    EXPECT_EQ(c.typeMax, 6);

    // Bit 7 is not used; nibbles come through whole, 0..15.
    c = decodeConfig(0xFE, 0x9C, 0x80);
    EXPECT_EQ(c.types, (std::array<int16_t, 4>{14, 15, 12, 9}));
    EXPECT_EQ(c.status, 0x80);
    EXPECT_EQ(c.typeMax, 0);
    EXPECT_EQ(c.commonType, QStringLiteral("0"));
    EXPECT_EQ(c.chCode, QStringLiteral("00"));

    // 0x1F has bits 5 and 4 as 01, so code "01", and its low nibble 15 comes through as typeMax
    // unclamped.
    EXPECT_EQ(decodeConfig(0, 0, 0x1F).chCode, QStringLiteral("01"));
    EXPECT_EQ(decodeConfig(0, 0, 0x1F).typeMax, 15);
    EXPECT_EQ(decodeConfig(0, 0, 0x20).chCode, QStringLiteral("10"));
}

// Presence uses -1 for on and 0 for off; each code step adds one channel, codes from "01" up turn
// on the T1-T2 difference, and only "11" turns on the T3-T4 one.
TEST(Frames, ChannelCodeGivesPresentChannelsAndDifferences) {
    struct Case {
        const char* code;
        std::array<int16_t, 4> chOn;
        int16_t diff12, diff34;
        int channels;
    };
    const Case cases[] = {
        {"00", {-1, 0, 0, 0}, 0, 0, 1},
        {"01", {-1, -1, 0, 0}, -1, 0, 2},
        {"10", {-1, -1, -1, 0}, -1, 0, 3},
        {"11", {-1, -1, -1, -1}, -1, -1, 4},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        const ChannelPresence p = presenceOf(code);
        EXPECT_EQ(p.chOn, c.chOn) << c.code;
        EXPECT_EQ(p.diff12, c.diff12) << c.code;
        EXPECT_EQ(p.diff34, c.diff34) << c.code;
        EXPECT_EQ(channelsOf(code), c.channels) << c.code;
        EXPECT_TRUE(isChannelCode(code));
    }
    // Any other text, including empty text or three digits, fails isChannelCode but still maps to
    // the single-channel "00" layout.
    for (const char* unknown : {"", "1", "2", "111", "0b"}) {
        const QString code = QString::fromLatin1(unknown);
        EXPECT_FALSE(isChannelCode(code)) << unknown;
        EXPECT_EQ(channelsOf(code), 1) << unknown;
        EXPECT_EQ(presenceOf(code).chOn, (std::array<int16_t, 4>{-1, 0, 0, 0})) << unknown;
        EXPECT_EQ(presenceOf(code).diff12, 0) << unknown;
    }
}

TEST(Frames, RangeOfEveryTypeAndUnit) {
    // {low, high} in C, F and K, as the general text of the stored single: a value that missed
    // the one-decimal rounding would show as 73.14999.
    struct Case {
        int type;
        const char* limits[3][2];
    };
    const Case cases[] = {
        {0, {{"-200", "1372"}, {"-328", "2501.6"}, {"73.1", "1645.2"}}}, // K
        {1, {{"-210", "1200"}, {"-346", "2192"}, {"63.1", "1473.2"}}},   // J
        {2, {{"-250", "400"}, {"-418", "752"}, {"23.1", "673.2"}}},      // T
        {3, {{"-210", "1000"}, {"-346", "1832"}, {"63.1", "1273.2"}}},   // E
        {4, {{"0", "1767"}, {"32", "3212.6"}, {"273.2", "2040.2"}}},     // R
        {5, {{"0", "1767"}, {"32", "3212.6"}, {"273.2", "2040.2"}}},     // S
        {6, {{"-150", "1300"}, {"-238", "2372"}, {"123.2", "1573.2"}}},  // N
    };
    // Each of the seven types 0..6 has a range in each of the three units.
    for (const auto& c : cases) {
        for (int unit = 0; unit < 3; ++unit) {
            const auto r = rangeOf(c.type, unit);
            ASSERT_TRUE(r.has_value()) << c.type << " " << unit;
            EXPECT_EQ(vb::CStrSingle(r->lo), QString::fromLatin1(c.limits[unit][0]))
                << "type " << c.type << " unit " << unit;
            EXPECT_EQ(vb::CStrSingle(r->hi), QString::fromLatin1(c.limits[unit][1]))
                << "type " << c.type << " unit " << unit;
        }
    }
    // The boxes show them with one decimal.
    EXPECT_EQ(vb::FormatSingle(rangeOf(0, 0)->lo, QStringLiteral("####0.0")),
              QStringLiteral("-200.0"));
    EXPECT_EQ(vb::FormatSingle(rangeOf(4, 2)->lo, QStringLiteral("####0.0")),
              QStringLiteral("273.2"));
}

// Only types 0..6 and units 0..2 have ranges; any other, including 15, which a type nibble can
// carry, gives no value.
TEST(Frames, RangeOfRejectsUnknownTypesAndUnits) {
    EXPECT_FALSE(rangeOf(-1, 0));
    EXPECT_FALSE(rangeOf(7, 0));
    EXPECT_FALSE(rangeOf(15, 0));
    EXPECT_FALSE(rangeOf(0, -1));
    EXPECT_FALSE(rangeOf(0, 3));
}

// The status value's hex digits are read as decimal text: 0x36 prints as "36" and gives 36. A
// digit A..F as in 0x5F or 0xA0, a negative value, or "300" from 0x300 gives 0, while 0x100 gives
// 100.
TEST(Frames, RateStatusByteReadsTheHexTextAsDecimal) {
    const std::pair<int16_t, uint8_t> cases[] = {
        {0x36, 36}, {0x05, 5}, {0x00, 0}, {0x46, 46},   {0x99, 99},
        {0x5F, 0},  {0xA0, 0}, {-1, 0},   {0x100, 100}, {0x300, 0},
    };
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(rateStatusByte(status), expected) << status;
}

namespace {

// Received bytes in a plain buffer; more can arrive between reads.
class BufferSource : public ByteSource {
public:
    explicit BufferSource(const QByteArray& bytes)
        : bytes_(bytes) {}
    // Reports every byte not yet taken.
    int waiting() override { return int(bytes_.size()); }
    // Returns at most n bytes from the front and removes them, so a short buffer yields a short
    // result, not padding.
    QByteArray take(int n) override {
        const QByteArray out = bytes_.left(n);
        bytes_.remove(0, out.size());
        return out;
    }
    // Appends bytes as if more had come in, for tests that read again after a partial frame.
    void arrive(const QByteArray& more) { bytes_ += more; }

private:
    QByteArray bytes_;
};

} // namespace

// A status reply is nine bytes: start, command, one byte that is not kept, then a six-byte tail
// whose last byte must be 0xAB for wellEnded.
TEST(ReceivedFrames, StatusReplyIsValidOnlyWithItsEndByte) {
    BufferSource in(hex("AAB2FF1032360000AB"));
    ReceivedFrame f = readFrame(in);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.command, kCmdStatus);
    EXPECT_EQ(f.tail, hex("1032360000AB"));
    EXPECT_TRUE(f.wellEnded);
    EXPECT_EQ(in.waiting(), 0);

    // Here the ninth byte is 00, so the frame is still found and fully taken but marked as badly
    // ended.
    BufferSource bad(hex("AAB2FF103236000000"));
    f = readFrame(bad);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.command, kCmdStatus);
    EXPECT_FALSE(f.wellEnded);
    EXPECT_EQ(bad.waiting(), 0); // all nine bytes were taken
}

TEST(ReceivedFrames, StartByteWithNothingAfterItReadsNoFrame) {
    // The start byte is found but no command byte follows, so nothing is found and the garbage and
    // the 0xAA are both consumed.
    BufferSource in(hex("1234AA"));
    EXPECT_FALSE(readFrame(in).found);
    EXPECT_EQ(in.waiting(), 0); // all three bytes are lost
    // The frame that follows is found by its own start byte.
    in.arrive(hex("AAB2011032360001AB"));
    const ReceivedFrame f = readFrame(in);
    EXPECT_TRUE(f.found);
    EXPECT_TRUE(f.wellEnded);
    EXPECT_EQ(f.tail.left(3), hex("103236"));

    // With no start byte at all every byte is consumed, and an empty source simply reports nothing
    // found.
    BufferSource none(hex("123456"));
    EXPECT_FALSE(readFrame(none).found);
    EXPECT_EQ(none.waiting(), 0);
    BufferSource empty{QByteArray()};
    EXPECT_FALSE(readFrame(empty).found);
}

TEST(ReceivedFrames, EachCommandTakesItsOwnLength) {
    struct Case {
        const char* what;
        const char* bytes;
        uint8_t command;
        int tail;
        bool wellEnded;
        int left; // bytes still waiting afterwards
    };
    // Tail lengths per command: reading 22 (25 bytes in all), status 6, acknowledge 2 with no
    // end-byte check, unknown none. When fewer bytes have arrived the tail is shorter and the
    // frame counts as badly ended.
    const Case cases[] = {
        {"reading frame", "AAB101103236010055020000002010004523010000000012AB", kCmdReading, 22,
         true, 0},
        {"garbage first", "00FF12AAB2011032360001AB", kCmdStatus, 6, true, 0},
        {"acknowledge, end byte not examined", "AABB010000", kCmdAck, 2, true, 0},
        {"unknown command costs three bytes", "AAC1011032360001AB", 0xC1, 0, false, 6},
        {"reading frame whose tail has not all come", "AAB1011032360100550200", kCmdReading, 8,
         false, 0},
        {"reading frame with a bad end byte", "AAB101103236010055020000002010004523010000000012AC",
         kCmdReading, 22, false, 0},
        {"a lone byte after the start byte is the command", "AAB1", kCmdReading, 0, false, 0},
        {"a status reply followed by more", "AAB2011032360001ABAAB1", kCmdStatus, 6, true, 2},
    };
    // Every case finds a frame; the cases differ in how much tail was taken and what was left. The
    // unknown 0xC1 takes AA C1 01 and leaves the other 6 of its 9 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferSource in(hex(c.bytes));
        const ReceivedFrame f = readFrame(in);
        EXPECT_TRUE(f.found);
        EXPECT_EQ(f.command, c.command);
        EXPECT_EQ(f.tail.size(), c.tail);
        EXPECT_EQ(f.wellEnded, c.wellEnded);
        EXPECT_EQ(in.waiting(), c.left);
    }
}

// readCommand takes a predicate that runs before each byte while it searches for 0xAA; a false
// result ends the search with no command.
TEST(ReceivedFrames, TheSearchForTheStartByteCanBeStopped) {
    BufferSource in(hex("0102AAB2011032360001AB"));
    int calls = 0;
    // Runs before every byte of the search; stopping leaves the rest unread.
    EXPECT_FALSE(readCommand(in, [&] { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(in.waiting(), 10);

    calls = 0;
    // The search resumes at 0x02, then reaches the 0xAA on the second call and reads B2 as the
    // command without calling the predicate again.
    EXPECT_EQ(readCommand(in, [&] { return ++calls > 0; }), kCmdStatus);
    EXPECT_EQ(calls, 2); // 0x02, then the start byte
}
