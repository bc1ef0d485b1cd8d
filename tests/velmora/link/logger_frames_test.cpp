// The logger memory stream without port or windows: record kinds, the set headers and names,
// the mode1.log lines the download writes, and that the table's reader reads them back.

#include "pty_peer.h"
#include "support/test_support.h"
#include "tools/metersim/metersim.h"
#include "velmora/link/logger_frames.h"
#include "velmora/table/fmgrid_sets.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::logger;
using Event = DumpParser::Event;

namespace {

// Turns a spaced hex string into the bytes of one record; each logger record in these tests is 12
// bytes.
QByteArray rec(const char* hex) {
    return hexBytes(hex);
}

// The example set: K and J on T1 and T2, four channels, 5 s, units C, started 2024-06-07
// 15:30:12, and its first reading record.
const QByteArray kHeader1 = rec("10 00 30 05 00 C1 00 00 12 30 15 07");
const QByteArray kHeader2 = rec("06 24 00 00 00 00 00 00 00 00 00 00");
const QByteArray kReading = rec("FA 00 00 00 2C 01 09 01 00 00 14 01");
// The end record is twelve 0xAB bytes; kindOf calls it End only when all twelve match (see
// endButOne and endMarkOnly below).
const QByteArray kEnd(12, char(0xAB));
const QString kName = "001_20240607_153012";

QByteArray dump(const QList<QByteArray>& records) {
    // Every dump begins with the start byte 0xAA; parseDump gives NoStart when it is missing, so
    // the helper puts it in front of the records.
    QByteArray out(1, char(0xAA));
    for (const QByteArray& r : records)
        out += r;
    return out;
}

// A reading record whose bytes count up from `seed`, so that records differ.
QByteArray reading(int seed) {
    QByteArray r;
    for (int i = 0; i < 12; ++i)
        r += char(i == kKindByte ? 0x01 : (seed + i) & 0x7F);
    return r;
}

} // namespace

TEST(LoggerRecords, KindIsToldByByteFive) {
    struct Case {
        QByteArray record;
        RecordKind kind;
    };
    // Only byte 11 differs from a true end record, and the result is Malformed, not Reading.
    QByteArray endButOne = kEnd;
    endButOne[11] = 0x00;
    // 0xAB at byte 5 with the other bytes zero is Malformed as well.
    QByteArray endMarkOnly(12, 0x00);
    endMarkOnly[5] = char(0xAB);
    QByteArray markElsewhere = kEnd;
    markElsewhere[5] = 0x00;
    // Length is checked first: 11 or 13 bytes, or an empty array, are Malformed whatever byte 5
    // holds.
    const Case cases[] = {
        {kHeader1, RecordKind::SetHeader},
        {kEnd, RecordKind::End},
        {endButOne, RecordKind::Malformed},
        {endMarkOnly, RecordKind::Malformed},
        {markElsewhere, RecordKind::Reading}, // 0xAB everywhere but byte 5
        {kReading, RecordKind::Reading},
        {kHeader2, RecordKind::Reading},
        {kReading.left(11), RecordKind::Malformed},
        {kReading + '\0', RecordKind::Malformed},
        {QByteArray(), RecordKind::Malformed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kindOf(c.record), c.kind) << c.record.toHex(' ').toStdString();
}

// The lines of the example, exactly as the log holds them.
TEST(LoggerRecords, ExampleSetGivesTheExampleLines) {
    // The first eight header bytes become decimal text (0x30 gives "48", 0xC1 gives "193"), and
    // bytes 8 to 11 keep their hex digits ("12", "30", "15", "07"). The last two texts are the
    // second record's first two bytes, "06" and "24".
    const HeaderTexts h = headerTexts(kHeader1, kHeader2);
    EXPECT_EQ(h, (HeaderTexts{"16", "0", "48", "5", "0", "193", "0", "0", "12", "30", "15", "07",
                              "06", "24"}));
    // The set number is padded to three digits. Then come "20" and texts 13, 12 and 11 (year 24,
    // month 06, day 07), then texts 10, 9 and 8 (15, 30, 12): "001_20240607_153012".
    EXPECT_EQ(setName(1, h), kName);
    EXPECT_EQ(headerLine(kName, h),
              "\"001_20240607_153012\",0,\"16\",\"0\",\"48\",\"5\",\"0\",\"193\",\"0\",\"0\","
              "\"12\",\"30\",\"15\",\"07\",\"06\",\"24\"");
    // A reading line carries its record number in place of the header line's 0. Its twelve bytes
    // follow in decimal, and two "0" fields make the count match the header line's fourteen.
    EXPECT_EQ(recordLine(kName, 1, kReading),
              "\"001_20240607_153012\",1,\"250\",\"0\",\"0\",\"0\",\"44\",\"1\",\"9\",\"1\","
              "\"0\",\"0\",\"20\",\"1\",\"0\",\"0\"");
}

TEST(LoggerRecords, SetNames) {
    HeaderTexts h = headerTexts(kHeader1, kHeader2);
    EXPECT_EQ(setName(12, h), "012_20240607_153012");
    EXPECT_EQ(setName(999, h), "999_20240607_153012");
    // From the 1000th set on the number takes four digits and the name 20 characters.
    EXPECT_EQ(setName(1000, h), "1000_20240607_153012");
    EXPECT_EQ(setName(1000, h).size(), 20);
    // A byte that is no BCD keeps its hexadecimal digits.
    QByteArray odd = kHeader1;
    // Byte 11 (the day) and byte 8 (the seconds) are set to values that are not BCD.
    odd[11] = char(0x1A);
    odd[8] = char(0xFF);
    h = headerTexts(odd, rec("0C 99 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(h[11], "1A");
    EXPECT_EQ(h[12], "0C");
    // Trace: year "99" and month "0C" from the second record, day "1A", then hours 15, minutes 30
    // and seconds "FF", giving "002_20990C1A_1530FF".
    EXPECT_EQ(setName(2, h), "002_20990C1A_1530FF");
}

TEST(LoggerRecords, ProgressSteps) {
    // Each move adds 100 to the top up to 1480 and then wraps to 480. Over totals 1 to 600 there
    // are twelve moves, and a total of 0 never moves it.
    double top = kProgressTop;
    std::vector<double> tops;
    for (int32_t total = 1; total <= 600; ++total)
        if (progressMoves(total)) {
            top = nextProgressTop(top);
            tops.push_back(top);
        }
    EXPECT_EQ(tops, (std::vector<double>{580, 680, 780, 880, 980, 1080, 1180, 1280, 1380, 1480, 480,
                                         580}));
    EXPECT_FALSE(progressMoves(0));
}

TEST(LoggerParser, RecordNumbersStartAgainWithEverySet) {
    DumpParser p;
    EXPECT_EQ(p.take(kHeader1).event, Event::HeaderStarted);
    EXPECT_TRUE(p.inHeader());
    // A header takes two records: the first only starts it, and the second yields the SetHeader
    // event with the set number, name and line.
    const auto header = p.take(kHeader2);
    EXPECT_EQ(header.event, Event::SetHeader);
    EXPECT_EQ(header.setNumber, 1);
    EXPECT_EQ(header.setName, kName);
    EXPECT_EQ(header.line, headerLine(kName, header.header));
    // Record numbers count from 1 within the set, and each line uses the set's name.
    for (int i = 1; i <= 120; ++i) {
        const auto s = p.take(reading(i));
        ASSERT_EQ(s.event, Event::Reading);
        EXPECT_EQ(s.recordNo, i);
        EXPECT_EQ(s.setNumber, 1);
        EXPECT_EQ(s.line, recordLine(kName, i, reading(i)));
    }
    // Same start time: the set number alone keeps the names apart.
    const auto started = p.take(kHeader1);
    EXPECT_EQ(started.event, Event::HeaderStarted);
    EXPECT_EQ(started.setNumber, 2);
    // The second record of a header is taken whatever its byte 5 says.
    QByteArray second = kHeader2;
    second[5] = char(0xAB);
    EXPECT_EQ(p.take(second).setName, "002_20240607_153012");
    // The record number starts again at 1 in the new set.
    EXPECT_EQ(p.take(reading(7)).recordNo, 1);
    // recordTotal counts readings across all sets: 120 + 1.
    EXPECT_EQ(p.recordTotal(), 121);
    EXPECT_EQ(p.take(kEnd).event, Event::End);
    EXPECT_TRUE(p.finished());
    // Nothing after the end counts.
    EXPECT_EQ(p.take(reading(8)).event, Event::End);
    EXPECT_EQ(p.recordTotal(), 121);
}

TEST(LoggerParser, ReadingBeforeAnyHeaderEndsTheStream) {
    DumpParser p;
    // A reading before any header gives Orphan. After that even a valid header is Orphan, and no
    // set is ever started.
    EXPECT_EQ(p.take(kReading).event, Event::Orphan);
    EXPECT_EQ(p.take(kHeader1).event, Event::Orphan);
    EXPECT_EQ(p.setNumber(), 0);
}

TEST(LoggerDump, WholeDumps) {
    // Byte 5 is still 0xAB, so this record is Malformed rather than End; the dump stops there and
    // keeps the sets before it.
    QByteArray malformed = kEnd;
    malformed[0] = 0x00;
    struct Case {
        const char* what;
        QByteArray bytes;
        DumpEnd end;
        std::vector<int> records; // readings per listed set
    };
    // One complete set with two readings, used as the prefix of most cases.
    const QByteArray set1 = kHeader1 + kHeader2 + reading(1) + reading(2);
    const Case cases[] = {
        {"empty memory", dump({kEnd}), DumpEnd::Complete, {}},
        {"one set, no readings", dump({kHeader1, kHeader2, kEnd}), DumpEnd::Complete, {0}},
        {"two sets", dump({set1, kHeader1, kHeader2, reading(3), kEnd}), DumpEnd::Complete, {2, 1}},
        {"bytes after the end", dump({set1, kEnd, kHeader1, kHeader2}), DumpEnd::Complete, {2}},
        {"nothing", QByteArray(), DumpEnd::NoStart, {}},
        {"no start byte", set1 + kEnd, DumpEnd::NoStart, {}},
        {"start byte only", dump({}), DumpEnd::Cut, {}},
        {"cut inside a reading", dump({set1, reading(3).left(7)}), DumpEnd::Cut, {2}},
        {"cut after a reading", dump({set1}), DumpEnd::Cut, {2}},
        {"header without its second record", dump({set1, kHeader1}), DumpEnd::Cut, {2}},
        {"header cut in its second record",
         dump({set1, kHeader1, kHeader2.left(3)}),
         DumpEnd::Cut,
         {2}},
        {"malformed end", dump({set1, malformed, kEnd}), DumpEnd::Malformed, {2}},
        {"reading first", dump({reading(1), kHeader1, kHeader2, kEnd}), DumpEnd::Orphan, {}},
    };
    for (const Case& c : cases) {
        // d.end tells how the stream stopped, and d.sets lists the sets read up to that point,
        // each with its readings.
        const Dump d = parseDump(c.bytes);
        EXPECT_EQ(d.end, c.end) << c.what;
        std::vector<int> records;
        for (const DumpSet& s : d.sets)
            records.push_back(int(s.records.size()));
        EXPECT_EQ(records, c.records) << c.what;
    }
}

// Everything the download writes, read back by the table window's line reader: the same name,
// record numbers and values, for every kind of line.
TEST(LoggerDump, TheTableReadsWhatTheDownloadWrites) {
    // The dump holds two sets: the example set with two readings, and a set whose header has a
    // minute that is not BCD and no readings.
    QList<QByteArray> records = {kHeader1, kHeader2, kReading, reading(0x70)};
    QByteArray oddHeader = kHeader1;
    oddHeader[9] = char(0x5F); // a minute that is no BCD
    records << oddHeader << rec("12 20 00 00 00 00 00 00 00 00 00 00") << kEnd;
    const Dump d = parseDump(dump(records));
    ASSERT_EQ(d.end, DumpEnd::Complete);
    const QStringList lines = logLines(d);
    // One line per header and per reading; the end record adds no line.
    ASSERT_EQ(lines.size(), 4);

    const auto header = sets::parse_logger_line(lines[0]);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->set_name, kName);
    EXPECT_EQ(header->no, 0);
    const sets::LoggerHeader h = sets::decode_logger_header(*header);
    EXPECT_EQ(h.type[1], 1);
    EXPECT_EQ(h.code, QString("11"));
    EXPECT_EQ(h.interval, 5);
    EXPECT_EQ(h.start.second, 12);
    EXPECT_EQ(h.start.year, 24);

    const auto first = sets::parse_logger_line(lines[1]);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->set_name, kName);
    EXPECT_EQ(first->no, 1);
    EXPECT_EQ(sets::logger_reading(*first, 0), QString("25"));
    EXPECT_EQ(sets::logger_reading(*first, 3), QString("27.6"));
    const auto second = sets::parse_logger_line(lines[2]);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->no, 2);
    // Each of the twelve bytes of the second reading comes back unchanged through its text field.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(sets::byte_value(second->v[size_t(i)]), uint8_t(reading(0x70).at(i))) << i;

    const auto odd = sets::parse_logger_line(lines[3]);
    ASSERT_TRUE(odd.has_value());
    // The name keeps the non-BCD minute as "5F". The day 07 comes from the first header record,
    // and month 12 and year 20 come from the second.
    EXPECT_EQ(odd->set_name, "002_20201207_155F12");
    const sets::LoggerHeader oh = sets::decode_logger_header(*odd);
    EXPECT_EQ(oh.start.minute, 0); // the reader's rule for a digit that is none
    EXPECT_EQ(oh.start.month, 12);
}

// The simulated meter's encoder, written apart from this parser, against the parser and the
// table's decoding: every value comes back as the meter was given it.
TEST(LoggerDump, SimulatedMeterMemoryReadsBack) {
    // Channels get four different types and units, so index mix-ups would show in the decoded
    // header.
    metersim::LoggerSet a;
    a.types = {metersim::TypeK, metersim::TypeJ, metersim::TypeT, metersim::TypeE};
    a.status = metersim::statusByte(4, false, 6);
    a.units = {metersim::UnitC, metersim::UnitF, metersim::UnitK, metersim::UnitC};
    // 2 min 30 s is decoded below as an interval of 150.
    a.intervalMin = 2;
    a.intervalSec = 30;
    a.start = QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58));
    using metersim::Reading;
    a.records = {
        {Reading::value(25.3), Reading::value(-10), Reading::plusOL(), Reading::minusOL()},
        {Reading::value(3276.7), Reading::value(-3276.7), Reading::value(0), Reading::value(0.04)}};
    metersim::LoggerSet b;
    b.status = metersim::statusByte(1, false, 6);
    b.start = QDateTime(QDate(2032, 1, 1), QTime(0, 0, 5));

    // loggerMemory is given no start byte here, so 0xAA is put in front for parseDump.
    const Dump d = parseDump(char(0xAA) + metersim::loggerMemory({a, b}));
    ASSERT_EQ(d.end, DumpEnd::Complete);
    ASSERT_EQ(d.sets.size(), 2);
    EXPECT_EQ(d.sets[0].name, "001_20311231_235958");
    EXPECT_EQ(d.sets[1].name, "002_20320101_000005");
    // A set with no readings still gets a header and a name.
    EXPECT_TRUE(d.sets[1].records.isEmpty());

    const QStringList lines = logLines(d);
    // parse_logger_line is dereferenced without a check, because the test relies on a header line
    // being there.
    const sets::LoggerHeader h = sets::decode_logger_header(*sets::parse_logger_line(lines[0]));
    EXPECT_EQ(h.type[0], 0);
    EXPECT_EQ(h.type[3], 3);
    EXPECT_EQ(h.unit[1], 1);
    EXPECT_EQ(h.unit[2], 2);
    EXPECT_EQ(h.code, QString("11"));
    EXPECT_EQ(h.interval, 150);
    const std::vector<std::vector<QString>> want = {{"25.3", "-10", "+OL", "-OL"},
                                                    {"3276.7", "-3276.7", "0", "0"}};
    for (int r = 0; r < 2; ++r) {
        const auto line = sets::parse_logger_line(lines[1 + r]);
        ASSERT_TRUE(line.has_value());
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sets::logger_reading(*line, c), want[size_t(r)][size_t(c)]) << r << c;
    }
    // lines[3] is set b's header, since set a has two reading lines before it.
    const sets::LoggerHeader hb = sets::decode_logger_header(*sets::parse_logger_line(lines[3]));
    EXPECT_EQ(hb.code, QString("00"));
}
