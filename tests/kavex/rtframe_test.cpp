// The real-time frame, the identify reply, the framing of the received stream and the poll
// interval correction, as plain functions.

#include "kavex/link/rtframe.h"

#include "frame_builder.h"
#include "support/test_support.h"

#include <QList>
#include <gtest/gtest.h>

using namespace kavex;
using kavex_test::FrameBuilder;

namespace {

QString overloadText() {
    return QString::fromLatin1(kOverloadText);
}

std::array<QString, 4> texts(const FrameBuilder& b) {
    const auto f = parseRealTimeFrame(b.build());
    EXPECT_TRUE(f.has_value());
    return f ? panelValueTexts(*f) : std::array<QString, 4>{};
}

} // namespace

TEST(KavexFrame, BytesToInt16IsSigned16Bit) {
    struct Case {
        uint8_t high, low;
        int32_t value;
    };
    for (const Case& c : {Case{0x00, 0xFA, 250}, Case{0xFF, 0xFF, -1}, Case{0x80, 0x00, -32768},
                          Case{0x7F, 0xFF, 32767}, Case{0xFB, 0x2E, -1234}, Case{0x01, 0x00, 256}})
        EXPECT_EQ(BytesToInt16(c.high, c.low), c.value) << int(c.high) << " " << int(c.low);
}

TEST(KavexFrame, IdentifyReplyNeedsTheModelInItsFirstFourBytes) {
    struct Case {
        QByteArray reply;
        int model;
    };
    for (const Case& c : {Case{"582\r\n", 582}, Case{"586\r\n", 586}, Case{"K586", 586},
                          Case{"5825", 582}, Case{"x586yyyy", 586},
                          // beyond the fourth byte it does not count
                          Case{"12345862", 0}, Case{"KX-9\r", 0},
                          // fewer than four bytes is no meter
                          Case{"58", 0}, Case{"586", 0}, Case{"", 0}})
        EXPECT_EQ(identifyModel(c.reply), c.model) << c.reply.toStdString();
}

TEST(KavexFrame, ParseAcceptsOnlyFramedFortyFiveBytes) {
    const QByteArray good = FrameBuilder().build();
    EXPECT_TRUE(parseRealTimeFrame(good).has_value());
    QByteArray badEnd = good;
    badEnd[44] = 0x04;
    EXPECT_FALSE(parseRealTimeFrame(badEnd).has_value());
    QByteArray badStart = good;
    badStart[0] = 0x01;
    EXPECT_FALSE(parseRealTimeFrame(badStart).has_value());
    EXPECT_FALSE(parseRealTimeFrame(good.left(44)).has_value());
    EXPECT_FALSE(parseRealTimeFrame(good + "x").has_value());
}

TEST(KavexFrame, NormalCelsiusFrameShowsEveryValueWithOneDecimal) {
    FrameBuilder b; // status A 0x80, every value 0x00FA
    const auto f = parseRealTimeFrame(b.build());
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->celsius());
    EXPECT_EQ(f->displayMode(), 0);
    for (const QString& t : panelValueTexts(*f))
        EXPECT_EQ(t, "25.0");
    EXPECT_FLOAT_EQ(f->current[3], 25.0f);
}

TEST(KavexFrame, RelativeFahrenheitShowsCurrentMinusReference) {
    FrameBuilder b;
    b.statusA = 0x10;
    b.current[0] = 0x0100;
    b.reference[0] = 0x00FA;
    const auto f = parseRealTimeFrame(b.build());
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->celsius());
    EXPECT_EQ(panelValueTexts(*f)[0], "0.6");
    EXPECT_EQ(panelValueTexts(*f)[1], "0.0");
    // The live reading is the current value, whatever the display shows.
    EXPECT_FLOAT_EQ(f->current[0], 25.6f);
}

TEST(KavexFrame, DisplayModeChoosesValuesAndTheirOverloadByte) {
    FrameBuilder b;
    b.current = {101, 102, 103, 104};
    b.maximum = {301, 302, 303, 304};
    b.minimum = {-51, -52, -53, -54};
    b.olCurrent = 0x01;
    b.olReference = 0x02;
    b.olMaximum = 0x04;
    b.olMinimum = 0x08;
    const QString ol = overloadText();

    b.statusA = 0x80 | 0x02; // MAX
    EXPECT_EQ(texts(b), (std::array<QString, 4>{"30.1", "30.2", ol, "30.4"}));
    b.statusA = 0x80 | 0x04; // MIN
    EXPECT_EQ(texts(b), (std::array<QString, 4>{"-5.1", "-5.2", "-5.3", ol}));
    b.statusA = 0x80 | 0x06; // MAX/MIN shows the current readings
    EXPECT_EQ(texts(b), (std::array<QString, 4>{ol, "10.2", "10.3", "10.4"}));
    b.statusA = 0x80; // normal
    EXPECT_EQ(texts(b), (std::array<QString, 4>{ol, "10.2", "10.3", "10.4"}));
    b.statusA = 0x80 | 0x10; // REL: the reference's overload counts too
    b.reference = {0, 0, 0, 0};
    EXPECT_EQ(texts(b), (std::array<QString, 4>{ol, ol, "10.3", "10.4"}));
    b.statusA = 0x80 | 0x06 | 0x10; // MAX/MIN with REL is the relative display too
    EXPECT_EQ(texts(b), (std::array<QString, 4>{ol, ol, "10.3", "10.4"}));
}

TEST(KavexFrame, OverloadAndWholeNumberFlagsPerChannel) {
    FrameBuilder b;
    b.olCurrent = 0x02;
    EXPECT_EQ(texts(b), (std::array<QString, 4>{"25.0", overloadText(), "25.0", "25.0"}));

    FrameBuilder w;
    w.whole = 0x01;
    w.current[0] = -1234; // 0xFB 0x2E
    w.current[1] = 12345;
    EXPECT_EQ(texts(w)[0], "-123");
    EXPECT_EQ(texts(w)[1], "1234.5");
    // The whole part drops the fraction toward zero, never rounding up.
    w.current[0] = 9999;
    EXPECT_EQ(texts(w)[0], "999");
    // Bits 4-7 mean nothing.
    FrameBuilder high;
    high.olCurrent = 0xF0;
    high.whole = 0xF0;
    EXPECT_EQ(texts(high)[0], "25.0");
}

TEST(KavexFrame, T1T2ModeShowsTheDifference) {
    FrameBuilder b;
    b.statusA = 0x80 | 0x08;
    b.current = {300, 255, 111, 222};
    EXPECT_EQ(texts(b), (std::array<QString, 4>{"30.0", "25.5", "1 -- 2", "4.5"}));
    b.whole = 0x02; // either side whole: the difference is whole too
    EXPECT_EQ(texts(b)[3], "4");
    b.whole = 0;
    b.olCurrent = 0x02; // T2 overloaded
    EXPECT_EQ(texts(b), (std::array<QString, 4>{"30.0", overloadText(), "1 -- 2", overloadText()}));
    b.olCurrent = 0x04; // T3's overload does not touch the difference
    EXPECT_EQ(texts(b)[3], "4.5");
}

TEST(KavexFrame, ExtremeValuesKeepSinglePrecisionText) {
    FrameBuilder b;
    b.current = {32767, -32768, 1, -1};
    EXPECT_EQ(texts(b), (std::array<QString, 4>{"3276.7", "-3276.8", "0.1", "-0.1"}));
}

TEST(KavexFrame, IndicatorsFollowTheStatusBytes) {
    FrameBuilder b;
    b.statusA = 0x01 | 0x04 | 0x08 | 0x20 | 0x40; // logging, MIN, T1-T2, HOLD, battery, F
    b.statusB = 0x81;
    const auto p = panelIndicators(*parseRealTimeFrame(b.build()));
    EXPECT_TRUE(p.recBlink);
    EXPECT_TRUE(p.recSteady);
    EXPECT_TRUE(p.hold);
    EXPECT_FALSE(p.rel);
    EXPECT_EQ(p.displayMode, 4);
    EXPECT_TRUE(p.autoOff);
    EXPECT_FALSE(p.celsius);
    EXPECT_TRUE(p.batteryLow);
    EXPECT_TRUE(p.t1t2Mode);
}

TEST(KavexFrameDecoder, IndicatorsOnlyWhenAStatusByteChanges) {
    FrameDecoder d;
    FrameBuilder b;
    b.statusA = 0x00;
    b.statusB = 0x00;
    // The remembered bytes start at 0, so a first frame with both at 0 changes nothing.
    EXPECT_FALSE(d.decode(b.build())->indicators.has_value());
    b.statusA = 0x80;
    EXPECT_TRUE(d.decode(b.build())->indicators.has_value());
    EXPECT_FALSE(d.decode(b.build())->indicators.has_value());
    for (int i = 0; i < 4; ++i) {
        b.statusB = i % 2 ? 0x00 : 0x01;
        EXPECT_TRUE(d.decode(b.build())->indicators.has_value()) << i;
    }
    EXPECT_EQ(d.previousStatusA(), 0x80);
    EXPECT_EQ(d.previousStatusB(), 0x00);
    // Bytes that are not a frame leave the state alone.
    QByteArray bad = b.build();
    bad[1] = char(0x01);
    bad[44] = 0x00;
    EXPECT_FALSE(d.decode(bad).has_value());
    EXPECT_EQ(d.previousStatusA(), 0x80);
}

TEST(KavexFrameDecoder, HoldFreezesTheValuesFromTheFrameAfterTheFirstHoldFrame) {
    FrameDecoder d;
    FrameBuilder b;
    std::vector<bool> writes;
    for (uint8_t a : {0x80, 0xA0, 0xA0, 0x80, 0x80}) {
        b.statusA = a;
        writes.push_back(d.decode(b.build())->writeValues);
    }
    // Written: the normal frame and the first HOLD frame; then neither the second HOLD frame
    // nor the first after the release; the one after that again.
    EXPECT_EQ(writes, (std::vector<bool>{true, true, false, false, true}));
}

TEST(KavexFraming, TakeFrameCutsTheStream) {
    const QByteArray frame = FrameBuilder().build();
    FrameBuilder other;
    other.current[0] = 0x0102; // a 0x02 inside the data
    const QByteArray frame2 = other.build();

    struct Case {
        const char* name;
        QByteArray input;
        QList<QByteArray> frames;
        QByteArray rest;
    };
    const Case cases[] = {
        {"one frame", frame, {frame}, {}},
        {"two frames in one event", frame + frame2, {frame, frame2}, {}},
        {"noise before the start is dropped", QByteArray("\x11\x22\x33") + frame, {frame}, {}},
        {"a partial frame waits", frame.left(30), {}, frame.left(30)},
        {"a frame and a partial one", frame + frame2.left(10), {frame}, frame2.left(10)},
        {"no start byte at all empties", QByteArray(60, 'x'), {}, {}},
        // A stray 0x02 whose byte 44 is not 0x03 costs one byte per try.
        {"stray start byte", QByteArray("\x02\x05", 2) + frame, {frame}, {}},
        // Starting inside frame2's data at its 0x02 (byte 7), alignment comes back with the next
        // frame.
        {"misaligned at a data 0x02", frame2.mid(8) + frame, {frame}, {}},
    };
    for (const Case& c : cases) {
        QByteArray rx = c.input;
        QList<QByteArray> got;
        while (const auto f = takeFrame(rx))
            got.append(*f);
        EXPECT_EQ(got, c.frames) << c.name;
        EXPECT_EQ(rx.toHex(), c.rest.toHex()) << c.name;
    }
}

TEST(KavexFraming, FrameSplitOverSeveralEventsIsAssembled) {
    const QByteArray frame = FrameBuilder().build();
    QByteArray rx;
    rx.append(frame.left(10));
    EXPECT_FALSE(takeFrame(rx));
    rx.append(frame.mid(10, 20));
    EXPECT_FALSE(takeFrame(rx));
    rx.append(frame.mid(30));
    EXPECT_EQ(takeFrame(rx), frame);
    EXPECT_TRUE(rx.isEmpty());
}

TEST(KavexPollInterval, CorrectionHoldsOneSecondWithAFloorOf500) {
    struct Case {
        int interval;
        uint32_t elapsed;
        int next;
    };
    for (const Case& c :
         {Case{1000, 1000, 1000}, Case{1000, 1200, 800}, Case{1000, 900, 1100},
          Case{800, 1000, 800}, Case{1000, 1499, 501}, Case{1000, 1500, 500}, Case{1000, 1501, 500},
          Case{1000, 60000, 500}, Case{1000, 0xFFFFFFFFu, 500}, Case{500, 0, 1500}})
        EXPECT_EQ(correctedInterval(c.interval, c.elapsed), c.next)
            << c.interval << " " << c.elapsed;
}
