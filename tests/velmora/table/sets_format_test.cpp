// The data-set rules without windows: names and titles, the mode log records, the logger lines
// and the decoding of a logger set.
#include "support/test_support.h"
#include "velmora/shared/module1.h"
#include "velmora/table/fmgrid_sets.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::sets;

namespace {

const QString kDegC = QString(QChar(0x00B0)) + "C";

LogRecord sampleRecord() {
    LogRecord r;
    r.set_name = "003_20240305_140709";
    r.cells = {"0001", "2024/03/05", "14:07:09", "25.3", "-12.0",
               "OFF",  "OFF",        "37.3",     "OFF",  kDegC};
    r.letters = {"K", "J", "", ""};
    return r;
}

TEST(SetNames, TitlesNumbersAndNames) {
    EXPECT_EQ(set_title(true, "  Oven test  "), "Oven test");
    EXPECT_EQ(set_title(false, "Oven test"), "***");
    EXPECT_EQ(set_title(true, ""), "");

    // One more than the listed pairs: the first set is 001, three listed sets give 004.
    EXPECT_EQ(next_set_number(0), 1);
    EXPECT_EQ(next_set_number(6), 4);
    EXPECT_EQ(next_set_number(4), 3); // after one of three sets was deleted

    const QDateTime start(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(realtime_set_name(3, start), "003_20240305_140709");
    EXPECT_EQ(realtime_set_name(1000, start), "1000_20240305_140709");

    // Modes 0 and 1 look for the whole name, mode 2 for its first 24 characters.
    EXPECT_EQ(key_of_item("1000_20240305_140709", kModeRealTime), "1000_20240305_140709");
    EXPECT_EQ(key_of_item("003_20240305_140709", kModeLogger), "003_20240305_140709");
    EXPECT_EQ(key_of_item("abcdefghijklmnopqrstuvwxyz", kModeFile), "abcdefghijklmnopqrstuvwx");

    EXPECT_EQ(set_number_of("003_20240305_140709"), 3);
    EXPECT_EQ(set_number_of("1000_20240305_140709"), 1000);
    EXPECT_EQ(set_number_of("***"), 0);
    EXPECT_EQ(set_number_of(""), 0);
}

TEST(SetNames, RenamedTitle) {
    struct Case {
        QString answer, current;
        std::optional<QString> result;
    };
    const QString thirty = "abcdefghijklmnopqrstuvwxyz1234";
    const QString twenty = "abcdefghijklmnopqrst";
    const Case cases[] = {
        {"", "Oven", std::nullopt},
        {"Oven", "Oven", std::nullopt},
        {"Kiln", "Oven", QString("Kiln")},
        // Longer than 26 without its blanks: the first 26 of the trimmed text.
        {"  " + thirty + "  ", "Oven", thirty.left(26)},
        // Shorter: kept as typed, blanks and all.
        {"  " + twenty + "  ", "Oven", "  " + twenty + "  "},
        {" Oven", "Oven", QString(" Oven")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renamed_title(c.answer, c.current), c.result) << c.answer.toStdString();
}

TEST(SetNames, RenamedName) {
    struct Case {
        QString answer, current;
        std::optional<QString> result;
    };
    const QString old = "001_20240305_140709";
    const Case cases[] = {
        {"", old, std::nullopt},
        {old, old, std::nullopt},
        // Blanks around the current name still name the same set: nothing to write twice.
        {"  " + old + " ", old, std::nullopt},
        {"   ", old, std::nullopt},
        {"  Run A  ", old, QString("Run A")},
        // Cut to 19, then no blanks at the end of the cut.
        {"abcdefghijklmnopqrstuvwxy", old, QString("abcdefghijklmnopqrs")},
        {"abcdefghijklmnopq  rstu", old, QString("abcdefghijklmnopq")},
        // A log field cannot hold a quote.
        {"my \"best\" run", old, QString("my 'best' run")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renamed_name(c.answer, c.current), c.result) << c.answer.toStdString();
}

TEST(LogRecords, WrittenAsFifteenQuotedFields) {
    const QString line = log_record_line(sampleRecord());
    EXPECT_EQ(line, "\"003_20240305_140709\",\"0001\",\"2024/03/05\",\"14:07:09\",\"25.3\",\"K\","
                    "\"-12.0\",\"J\",\"OFF\",\"\",\"OFF\",\"\",\"37.3\",\"OFF\",\"" +
                        kDegC + "\"");
    EXPECT_EQ(parse_log_record(line), sampleRecord());
}

TEST(LogRecords, TextsThatWouldBreakTheLineAreMadeHarmless) {
    LogRecord r = sampleRecord();
    r.set_name = "a \"b\", c";
    r.cells[1] = "x\r\ny";
    const QString line = log_record_line(r);
    EXPECT_FALSE(line.contains('\n'));
    const auto back = parse_log_record(line);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->set_name, "a 'b', c");
    EXPECT_EQ(back->cells[1], "x  y");
    EXPECT_EQ(back->cells[2], "14:07:09");
}

TEST(LogRecords, DamagedLinesAreRefused) {
    const QString line = log_record_line(sampleRecord());
    // A line cut off anywhere is no record, also right after a comma or a closing quote.
    for (qsizetype n = 0; n < line.size(); ++n)
        EXPECT_FALSE(parse_log_record(line.left(n)).has_value()) << n;
    const QString bad[] = {
        "",
        line + ",\"extra\"",
        line + ",",
        QString(line).replace("\"0001\"", "0001"),       // a bare field
        QString(line).replace("\"0001\"", "\"00\"01\""), // text after a closing quote
        "\"001\",0,\"16\",\"0\",\"48\",\"5\",\"0\",\"193\",\"0\",\"0\",\"12\",\"30\",\"15\","
        "\"07\",\"06\",\"24\"", // a logger line
    };
    for (const QString& b : bad)
        EXPECT_FALSE(parse_log_record(b).has_value()) << b.toStdString();
    // Blanks around the fields are tolerated.
    EXPECT_TRUE(parse_log_record(QString(line).replace(",", " , ")).has_value());
}

// The example lines of the logger log: the header of a first set with K and J on T1 and T2,
// four channels, 5 s, units C, started 2024-06-07 15:30:12, and its first record.
const QString kHeader = "\"001_20240607_153012\",0,\"16\",\"0\",\"48\",\"5\",\"0\",\"193\",\"0\","
                        "\"0\",\"12\",\"30\",\"15\",\"07\",\"06\",\"24\"";
const QString kRecord = "\"001_20240607_153012\",1,\"250\",\"0\",\"0\",\"0\",\"44\",\"1\",\"9\","
                        "\"1\",\"0\",\"0\",\"20\",\"1\",\"0\",\"0\"";

TEST(LoggerLines, HeaderAndRecordOfTheExample) {
    const auto header = parse_logger_line(kHeader);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->set_name, "001_20240607_153012");
    EXPECT_EQ(header->no, 0);
    const LoggerHeader h = decode_logger_header(*header);
    EXPECT_EQ(h.type[0], 0); // K
    EXPECT_EQ(h.type[1], 1); // J
    EXPECT_EQ(h.type[2], 0);
    EXPECT_EQ(h.type[3], 0);
    EXPECT_EQ(h.code, QString("11"));
    EXPECT_EQ(h.interval, 5);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(h.unit[size_t(n)], 0);
    EXPECT_EQ(h.start.second, 12);
    EXPECT_EQ(h.start.minute, 30);
    EXPECT_EQ(h.start.hour, 15);
    EXPECT_EQ(h.start.day, 7);
    EXPECT_EQ(h.start.month, 6);
    EXPECT_EQ(h.start.year, 24);

    const auto record = parse_logger_line(kRecord);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->no, 1);
    EXPECT_EQ(logger_reading(*record, 0), QString("25"));   // 250 tenths
    EXPECT_EQ(logger_reading(*record, 1), QString("30"));   // 1 x 256 + 44
    EXPECT_EQ(logger_reading(*record, 2), QString("26.5")); // 1 x 256 + 9
    EXPECT_EQ(logger_reading(*record, 3), QString("27.6")); // 1 x 256 + 20
}

TEST(LoggerLines, DamagedLinesAreRefused) {
    for (qsizetype n = 0; n < kRecord.size(); ++n)
        EXPECT_FALSE(parse_logger_line(kRecord.left(n)).has_value()) << n;
    const QString bad[] = {
        QString(kRecord).replace(",1,", ",x,"),
        QString(kRecord).replace(",1,", ",40000,"),
        QString(kRecord).replace(",1,", ",1.5,"),
        kRecord + ",\"0\"",
    };
    for (const QString& b : bad)
        EXPECT_FALSE(parse_logger_line(b).has_value()) << b.toStdString();
    // Any length of digits reads into the record number.
    EXPECT_EQ(parse_logger_line(QString(kRecord).replace(",1,", ",00012,"))->no, 12);
    EXPECT_EQ(parse_logger_line(QString(kRecord).replace(",1,", ",\"7\","))->no, 7);
}

TEST(LoggerLines, ByteAndBcdTexts) {
    EXPECT_EQ(byte_value("0"), 0);
    EXPECT_EQ(byte_value("255"), 255);
    EXPECT_EQ(byte_value(" 7 "), 7);
    for (const char* t : {"256", "-1", "", "x", "1.5", "0x10", "-0"})
        EXPECT_FALSE(byte_value(t).has_value()) << t;

    EXPECT_EQ(bcd_of_byte("48"), 30); // 0x30
    EXPECT_EQ(bcd_of_byte("5"), 5);
    EXPECT_EQ(bcd_of_byte("153"), 99);           // 0x99
    EXPECT_FALSE(bcd_of_byte("26").has_value()); // 0x1A
    EXPECT_FALSE(bcd_of_byte("x").has_value());

    EXPECT_EQ(bcd_of_digits("07"), 7);
    EXPECT_EQ(bcd_of_digits("24"), 24);
    for (const char* t : {"1A", "", "123", "-1"})
        EXPECT_FALSE(bcd_of_digits(t).has_value()) << t;
}

TEST(LoggerLines, HeaderValuesThatAreNoNumbersAreLeftOut) {
    auto header = parse_logger_line(kHeader);
    ASSERT_TRUE(header.has_value());
    header->v[0] = "x";  // types of T1, T2
    header->v[2] = "";   // status: no channel code
    header->v[3] = "26"; // 0x1A seconds: no BCD, so no interval
    header->v[7] = "50"; // units of T3 (2) and T4 (3)
    header->v[8] = "5F";
    const LoggerHeader h = decode_logger_header(*header);
    EXPECT_FALSE(h.type[0].has_value());
    EXPECT_FALSE(h.type[1].has_value());
    EXPECT_EQ(h.type[2], 0);
    EXPECT_FALSE(h.code.has_value());
    EXPECT_FALSE(h.interval.has_value());
    EXPECT_EQ(h.unit[2], 2);
    EXPECT_EQ(h.unit[3], 3);
    EXPECT_EQ(h.start.second, 0);
    EXPECT_EQ(h.start.minute, 30);
}

TEST(LoggerLines, ChannelCodesAndReadings) {
    struct Code {
        const char* code;
        std::array<bool, 4> decoded;
    };
    const Code codes[] = {{"00", {true, false, false, false}},
                          {"01", {true, true, false, false}},
                          {"10", {true, true, true, false}},
                          {"11", {true, true, true, true}},
                          {"", {true, false, false, false}}};
    for (const Code& c : codes)
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(code_decodes(c.code, n), c.decoded[size_t(n)]) << c.code << " T" << n + 1;

    struct Bytes {
        QString low, high, extra;
        std::optional<QString> reading;
    };
    const Bytes cases[] = {
        {"255", "127", "255", QString("+OL")},
        {"255", "255", "255", QString("-OL")},
        {"100", "128", "0", QString("-10")}, // sign bit with 100 tenths
        {"253", "0", "0", QString("25.3")},
        {"255", "127", "0", QString("3276.7")}, // the largest magnitude, not an overload
        {"0", "0", "0", QString("0")},
        {"0", "128", "0", QString("0")},
        {"300", "0", "0", std::nullopt},
        {"1", "x", "0", std::nullopt},
    };
    for (const Bytes& b : cases) {
        LoggerLine line;
        line.no = 1;
        line.v.fill("0");
        line.v[0] = b.low;
        line.v[1] = b.high;
        line.v[2] = b.extra;
        EXPECT_EQ(logger_reading(line, 0), b.reading)
            << b.low.toStdString() << "," << b.high.toStdString() << "," << b.extra.toStdString();
    }
}

TEST(LoggerLines, DifferenceCells) {
    struct Case {
        bool on;
        int unitA, unitB;
        QString a, b;
        std::optional<QString> cell;
    };
    const Case cases[] = {
        {false, 0, 0, "25.3", "20.0", QString("OFF")},
        {true, 0, 1, "25.3", "20.0", QString("OFF")},
        {true, 0, 0, "+OL", "20.0", QString("+OL")},
        {true, 0, 0, "-OL", "+OL", QString("-OL")},
        {true, 0, 0, "???.?", "20.0", std::nullopt},
        {true, 0, 0, "25.3", "+OL", QString("-OL")},
        {true, 0, 0, "25.3", "-OL", QString("+OL")},
        {true, 0, 0, "25.3", "???.?", std::nullopt},
        {true, 0, 0, "25.3", "20.1", QString("5.2")},
        {true, 2, 2, "-10.0", "0.0", QString("-10.0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logger_difference(c.on, c.unitA, c.unitB, c.a, c.b), c.cell)
            << c.a.toStdString() << " - " << c.b.toStdString();
}

TEST(LoggerLines, TimeStampsCrossDaysMonthsAndYears) {
    struct Case {
        LoggerStamp start;
        int32_t seconds;
        LoggerStamp end;
        int february;
    };
    const Case cases[] = {
        // 30 s past 23:59:45 on 28 February: 1 March, or 29 February in a leap year.
        {{45, 59, 23, 28, 2, 23}, 30, {15, 0, 0, 1, 3, 23}, 28},
        {{45, 59, 23, 28, 2, 24}, 30, {15, 0, 0, 29, 2, 24}, 29},
        // New year: February takes the new year's length.
        {{59, 59, 23, 31, 12, 23}, 1, {0, 0, 0, 1, 1, 24}, 29},
        {{59, 59, 23, 31, 12, 24}, 1, {0, 0, 0, 1, 1, 25}, 28},
        // The largest interval, 99 min 99 s.
        {{0, 0, 10, 5, 6, 24}, 99 * 60 + 99, {39, 40, 11, 5, 6, 24}, 29},
        // A day beyond its month moves on with the next record, carry or not.
        {{0, 0, 0, 31, 4, 24}, 1, {1, 0, 0, 1, 5, 24}, 29},
        // A month that is none gets no day check.
        {{0, 0, 23, 40, 13, 24}, 3600, {0, 0, 0, 41, 13, 24}, 29},
    };
    for (const Case& c : cases) {
        std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        days[1] = february_days(c.start.year);
        LoggerStamp s = c.start;
        advance_stamp(s, c.seconds, days);
        EXPECT_EQ(stamp_date(s), stamp_date(c.end)) << stamp_date(c.start).toStdString();
        EXPECT_EQ(stamp_time(s), stamp_time(c.end)) << stamp_time(c.start).toStdString();
        EXPECT_EQ(days[1], c.february);
    }
    EXPECT_EQ(stamp_date({6, 45, 3, 25, 11, 9}), "2009/11/25");
    EXPECT_EQ(stamp_time({6, 45, 3, 25, 11, 9}), "03:45:06");
    EXPECT_EQ(stamp_time({0, 0, 25, 1, 1, 9}), ""); // no time of day
}

TEST(LoadedSets, TypeLetters) {
    const char* letters[] = {"K", "J", "T", "E", "R", "S", "N"};
    for (int16_t i = 0; i < 7; ++i)
        EXPECT_EQ(type_of_letter(letters[i]), i);
    for (const char* other : {"", " ", "k", "KJ", "B"})
        EXPECT_FALSE(type_of_letter(other).has_value()) << other;
}

} // namespace
