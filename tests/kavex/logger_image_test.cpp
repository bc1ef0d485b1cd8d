// The logger memory image: header fields, the chain of data sets and its checks, start times,
// readings, the data-set list's texts, and what the working copy keeps. Images come from the
// simulator's encoder (written apart from the parser) and are then damaged by hand.

#include "kavex/logger/loggerimage.h"
#include "kavex/main/module.h"
#include "logger_support.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace kavex;
using logger_testing::countingSet;

namespace {

const QDateTime kNow(QDate(2026, 5, 17), QTime(10, 20, 30));
const QDateTime kStart(QDate(2025, 3, 9), QTime(14, 5, 7));

QByteArray imageOf(const std::vector<kavexsim::LoggerSet>& sets) {
    return kavexsim::loggerMemoryImage(sets);
}

LoggerParse parse(const QByteArray& image) {
    return parseLoggerImage(image, loggerEndPointer(image), kNow);
}

// Sets of n = 0 records: 16 bytes each.
QByteArray emptySets(int count) {
    std::vector<kavexsim::LoggerSet> sets(std::size_t(count), countingSet(kStart, 2, 0));
    return imageOf(sets);
}

void setCount(QByteArray& image, int count) {
    image[8] = char(count >> 8);
    image[9] = char(count & 0xFF);
}

double days(const QDateTime& t) {
    return toTDateTime(t);
}

} // namespace

TEST(LoggerImage, HeaderFields) {
    const QByteArray image = kavexsim::loggerMemoryImage({countingSet(kStart, 2, 3)}, 0x05, 0x30);
    EXPECT_EQ(loggerSetCount(image), 1);
    EXPECT_EQ(loggerEndPointer(image), uint32_t(256 + 16 + 3 * 8 - 1));
    // Short images: fields they do not hold read as 0.
    EXPECT_EQ(loggerEndPointer(image.left(12)), 0u);
    EXPECT_EQ(loggerSetCount(image.left(9)), 0);
}

TEST(LoggerImage, SetCountLimits) {
    EXPECT_EQ(parse(emptySets(0)).result, LoggerNoSets);

    const LoggerParse most = parse(emptySets(4000));
    ASSERT_EQ(most.result, LoggerParsed);
    EXPECT_EQ(most.data.size(), 4000);
    EXPECT_EQ(most.data.sets.back().offset, 256 + 3999 * 16);

    QByteArray tooMany = emptySets(4000);
    setCount(tooMany, 4001);
    EXPECT_EQ(parse(tooMany).result, LoggerTooManySets);
}

TEST(LoggerImage, SetsReadingsAndTimes) {
    const QByteArray image =
        imageOf({countingSet(kStart, 330, 3, 250), countingSet(kStart.addDays(1), 0, 2, -100)});
    const LoggerParse p = parse(image);
    ASSERT_EQ(p.result, LoggerParsed);
    ASSERT_EQ(p.data.size(), 2);

    const DataSetInfo& a = p.data.sets[0];
    EXPECT_EQ(a.offset, 256);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.rate, 330);
    EXPECT_EQ(a.unit, 0x01);
    EXPECT_DOUBLE_EQ(a.start, days(kStart));
    const DataSetInfo& b = p.data.sets[1];
    EXPECT_EQ(b.offset, 256 + 16 + 3 * 8);
    EXPECT_EQ(b.rate, 0);

    // Four entries per record, set after set; set 1 starts after set 0's twelve.
    ASSERT_EQ(p.data.values.size(), 4u * 5u);
    ASSERT_EQ(p.data.times.size(), 4u * 5u);
    EXPECT_EQ(p.data.first, (std::vector<std::size_t>{0, 12}));
    // Record 1 of set 0: 254, 255, 256, -257 tenths; a record's readings share one time.
    EXPECT_FLOAT_EQ(p.data.values[4], 25.4f);
    EXPECT_FLOAT_EQ(p.data.values[5], 25.5f);
    EXPECT_FLOAT_EQ(p.data.values[7], -25.7f);
    EXPECT_EQ(p.data.values[4], float(254 * 0.1));
    for (int c = 0; c < 4; ++c)
        EXPECT_DOUBLE_EQ(p.data.times[std::size_t(4 + c)], days(kStart) + 330.0 / 86400.0);
    EXPECT_DOUBLE_EQ(p.data.times[8], days(kStart) + 660.0 / 86400.0);
    // Set 1 counts from -100 tenths; its interval 0 stamps every reading with its start.
    EXPECT_FLOAT_EQ(p.data.values[12], -10.0f);
    EXPECT_FLOAT_EQ(p.data.values[15], 9.7f); // -(-100 + 3)
    for (std::size_t i = 12; i < 20; ++i)
        EXPECT_DOUBLE_EQ(p.data.times[i], days(kStart.addDays(1)));
}

TEST(LoggerImage, EmptySetIsCheckedAtItsOwnMarkers) {
    QByteArray image = imageOf({countingSet(kStart, 2, 0), countingSet(kStart, 2, 1)});
    LoggerParse p = parse(image);
    ASSERT_EQ(p.result, LoggerParsed);
    EXPECT_EQ(p.data.sets[0].count, 0);
    EXPECT_EQ(p.data.sets[1].offset, 256 + 16);
    EXPECT_EQ(p.data.first, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(dataSetRow(0, p.data.sets[0])[4], "0");

    // Its end markers sit at p + 14 and p + 15.
    image[256 + 15] = char(0x00);
    p = parse(image);
    EXPECT_EQ(p.result, LoggerBadSet);
    EXPECT_EQ(p.failedSet, 0);
    EXPECT_EQ(p.lastGoodByte, 255);
}

TEST(LoggerImage, BrokenSetsEndTheParse) {
    const QByteArray good =
        imageOf({countingSet(kStart, 2, 2), countingSet(kStart, 2, 3), countingSet(kStart, 2, 1)});
    const int set1 = 256 + 16 + 2 * 8;
    const int set1End = set1 + 15 + 3 * 8;
    struct Case {
        const char* what;
        std::function<void(QByteArray&, int64_t&)> damage;
        int failedSet;
        int lastGoodByte;
    };
    const std::vector<Case> cases = {
        {"first start marker", [](QByteArray& im, int64_t&) { im[256] = 0x00; }, 0, 255},
        {"second start marker", [&](QByteArray& im, int64_t&) { im[set1 + 1] = char(0xA5); }, 1,
         set1 - 1},
        {"end marker 5A", [&](QByteArray& im, int64_t&) { im[set1End - 1] = 0x00; }, 1, set1 - 1},
        {"end marker A5", [&](QByteArray& im, int64_t&) { im[set1End] = 0x00; }, 1, set1 - 1},
        // The end pointer one byte short of set 1's last byte.
        {"end beyond the end pointer", [&](QByteArray&, int64_t& end) { end = set1End - 1; }, 1,
         set1 - 1},
        // A record count that runs past the image.
        {"count beyond the image",
         [&](QByteArray& im, int64_t& end) {
             im[set1 + 12] = char(0x7F);
             end = 0xFFFFFF;
         },
         1, set1 - 1},
        {"image cut inside set 2", [&](QByteArray& im, int64_t&) { im.truncate(set1End + 5); }, 2,
         set1End},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray image = good;
        int64_t end = loggerEndPointer(good);
        c.damage(image, end);
        const LoggerParse p = parseLoggerImage(image, end, kNow);
        EXPECT_EQ(p.result, LoggerBadSet);
        EXPECT_EQ(p.failedSet, c.failedSet);
        EXPECT_EQ(p.lastGoodByte, c.lastGoodByte);
        EXPECT_EQ(p.data.size(), 0); // nothing of a failed parse is kept
    }
}

TEST(LoggerImage, ShortImagesAndTrailingBytes) {
    // Shorter than the header: a data error while the header counts sets.
    QByteArray stub(200, '\0');
    setCount(stub, 1);
    EXPECT_EQ(parse(stub).result, LoggerBadSet);
    EXPECT_EQ(parse(QByteArray(5, '\0')).result, LoggerNoSets);

    // What lies beyond the last set (the rest of a block, erased flash) is not looked at.
    QByteArray image = imageOf({countingSet(kStart, 2, 2)});
    const QByteArray exact = image;
    image.append(QByteArray(100, char(0xFF)));
    const LoggerParse a = parse(image);
    const LoggerParse b = parse(exact);
    ASSERT_EQ(a.result, LoggerParsed);
    EXPECT_EQ(a.data, b.data);
}

TEST(LoggerImage, StartDates) {
    const QDateTime now = kNow;
    struct Case {
        std::array<uint8_t, 6> bytes;
        QDateTime expected;
    };
    const std::vector<Case> cases = {
        {{0x19, 0x03, 0x09, 0x14, 0x05, 0x07}, QDateTime(QDate(2019, 3, 9), QTime(14, 5, 7))},
        // The meter's years 2010..2015 have a hexadecimal second digit.
        {{0x1A, 0x03, 0x09, 0x14, 0x05, 0x07}, QDateTime(QDate(2010, 3, 9), QTime(14, 5, 7))},
        {{0x1F, 0x12, 0x31, 0x23, 0x59, 0x59}, QDateTime(QDate(2015, 12, 31), QTime(23, 59, 59))},
        // A field that is no decimal number takes the matching part of now.
        {{0x2F, 0x03, 0x09, 0x14, 0x05, 0x07}, QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7))},
        {{0x19, 0x0B, 0x09, 0x14, 0x05, 0x07}, QDateTime(QDate(2019, 5, 9), QTime(14, 5, 7))},
        {{0x19, 0x03, 0x09, 0x1C, 0x05, 0x07}, QDateTime(QDate(2019, 3, 9), QTime(10, 5, 7))},
        {{0x19, 0x03, 0x09, 0x14, 0xF0, 0xAA}, QDateTime(QDate(2019, 3, 9), QTime(14, 20, 30))},
        // Fields that form no date or time: the start is now.
        {{0x19, 0x13, 0x09, 0x14, 0x05, 0x07}, now},
        {{0x19, 0x00, 0x09, 0x14, 0x05, 0x07}, now},
        {{0x19, 0x02, 0x30, 0x14, 0x05, 0x07}, now},
        {{0x19, 0x03, 0x09, 0x24, 0x05, 0x07}, now},
        {{0x19, 0x03, 0x09, 0x14, 0x60, 0x07}, now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(decodeSetStart(c.bytes, now), c.expected);
    }
    EXPECT_EQ(bcdValue(0x1A), std::nullopt); // the replacement is for the year only
    EXPECT_EQ(bcdValue(0x1A, true), 10);
    EXPECT_EQ(bcdValue(0x99), 99);
}

TEST(LoggerImage, ListRows) {
    kavexsim::LoggerSet f = countingSet(kStart, 330, 12, 0, false);
    QByteArray image = imageOf({countingSet(kStart, 2, 1), f});
    // Only bit 0 tells the unit.
    image[256 + 11] = char(0x03);
    image[256 + 16 + 8 + 11] = char(0x02);
    const LoggerParse p = parse(image);
    ASSERT_EQ(p.result, LoggerParsed);
    EXPECT_EQ(dataSetRow(0, p.data.sets[0]),
              (std::array<QString, 6>{"1", "2025/03/09", "14:05:07", "00:02", "1", "C"}));
    EXPECT_EQ(dataSetRow(1, p.data.sets[1]),
              (std::array<QString, 6>{"2", "2025/03/09", "14:05:07", "05:30", "12", "F"}));

    EXPECT_EQ(dataSetRateText(0), "00:00");
    EXPECT_EQ(dataSetRateText(59), "00:59");
    EXPECT_EQ(dataSetRateText(3600), "60:00");
    EXPECT_EQ(dataSetRateText(32767), "546:07");
}

TEST(LoggerImage, WorkingCopyLengthAndKeepingTheGoodSets) {
    QByteArray image = imageOf({countingSet(kStart, 2, 2), countingSet(kStart, 5, 3)});
    const int end = int(loggerEndPointer(image));
    EXPECT_EQ(workingCopyLength(image), image.size()); // end + 1 bytes held: all of them
    image.append(QByteArray(1000, char(0xFF)));
    EXPECT_EQ(workingCopyLength(image), end + 257);
    EXPECT_EQ(workingCopyLength(image.left(300)), 300);

    // Set 1 is spoilt: keeping set 0 makes an image that parses to it alone.
    image[256 + 32 + 1] = 0x00;
    const LoggerParse bad = parse(image);
    ASSERT_EQ(bad.result, LoggerBadSet);
    const QByteArray kept = truncatedLoggerImage(image, bad.failedSet, bad.lastGoodByte);
    ASSERT_EQ(kept.size(), 256 + 32);
    EXPECT_EQ(loggerSetCount(kept), 1);
    EXPECT_EQ(loggerEndPointer(kept), uint32_t(256 + 31));
    const LoggerParse good = parse(kept);
    ASSERT_EQ(good.result, LoggerParsed);
    EXPECT_EQ(good.data.size(), 1);
    EXPECT_EQ(good.data.sets[0].count, 2);
    // Nothing to keep when the first set is the bad one.
    EXPECT_TRUE(truncatedLoggerImage(image, 0, 255).isEmpty());
}
