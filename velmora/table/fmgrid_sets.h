#pragma once

// Data sets without widgets: the names and titles of the set list, the lines of the mode logs
// (mode0.log and mode2.log records, the logger lines of mode1.log) and the decoding of a logger
// set into table rows.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace velmora {

namespace sets {

// ---- the set list ----

// Path of the log of work mode 0, 1 or 2 (mode0.log ..), in the program's data folder: the
// folder of the program itself is read-only here.
QString mode_log_path(int mode);

// Title of a new real-time or logger set: the graph's main title without surrounding blanks
// while "The Graph Main Title for the data file name." is ticked, else "***".
QString set_title(bool useMainTitle, const QString& mainTitle);
// Number of the next real-time set for a list of `listCount` items (title/name pairs).
int next_set_number(int listCount);
// "nnn_yyyymmdd_hhnnss": the set number (at least three digits) and the start time.
QString realtime_set_name(int number, const QDateTime& start);

// The name a loader looks for, from the selected name item: mode 2 takes its first 24
// characters, as the Open command cuts the names it writes; modes 0 and 1 the whole name, so
// that sets numbered 1000 and above (20 characters) load too.
QString key_of_item(const QString& item, int mode);
// The set number at the start of a real-time or logger name ("003_..." is 3); 0 for none.
int set_number_of(const QString& name);

// A new title typed for a set: nullopt when the answer is empty or equal to the current title
// (nothing changes); a title longer than 26 characters without its surrounding blanks becomes
// the first 26 of those, a shorter one stays as typed, blanks included.
std::optional<QString> renamed_title(const QString& answer, const QString& current);
// A new real-time name typed for a set: without surrounding blanks, cut to 19 characters and
// without blanks left at the end of the cut; quotes and control characters, which a log field
// cannot hold, become "'" and blanks. nullopt when that leaves nothing or the current name.
std::optional<QString> renamed_name(const QString& answer, const QString& current);

// ---- mode0.log and mode2.log ----

// One record: the set's name, the ten cells of a grid row (NO .. Unit) and the type letters of
// T1..T4.
struct LogRecord {
    QString set_name;
    std::array<QString, 10> cells;
    std::array<QString, 4> letters;
    bool operator==(const LogRecord&) const = default;
};

// The record as one line without its line end: 15 fields in double quotes separated by
// commas (name, NO, Date, Time, T1, T1 letter, T2, T2 letter, T3, T3 letter, T4, T4 letter,
// T1-T2, T3-T4, Unit). A quote or a control character in a text, which would break the line,
// is written as "'" or a blank.
QString log_record_line(const LogRecord& r);
// The record of a line; nullopt for a line that is not a whole record (truncated, garbled,
// another count of fields, a field out of quotes).
std::optional<LogRecord> parse_log_record(const QString& line);
// The 15 fields of a mode 0 / mode 2 record as views into `line`, by the same rules as
// parse_log_record (which is built on it); false for a line that is not a whole record.
using LogRecordFields = std::array<QStringView, 15>;
bool split_log_record(QStringView line, LogRecordFields& fields);

// One comma-separated item of a log line: its text (quotes removed, blanks around a bare item
// dropped) and whether it stood in quotes.
struct LogItem {
    QString text;
    bool quoted = false;
};
// The items of a log line; nullopt when a quote is left open or text follows a closing quote.
std::optional<QList<LogItem>> split_log_line(const QString& line);

// ---- mode1.log ----

// One logger line: the set's name, the record number (0 for the set's header) and the
// fourteen values h0..h13 or b0..b13 as texts.
struct LoggerLine {
    QString set_name;
    int16_t no = 0;
    std::array<QString, 14> v;
};
// nullopt for a line that is not 16 items, whose second item is no 16-bit whole number or
// whose other items are not in quotes (a line cut off after a comma).
std::optional<LoggerLine> parse_logger_line(const QString& line);

// The value of a decimal byte text ("0" .. "255"); nullopt for anything else.
std::optional<int> byte_value(const QString& text);
// A BCD byte given as its decimal value ("48" is 0x30, so 30); nullopt when it is no byte or
// a digit is above 9.
std::optional<int> bcd_of_byte(const QString& text);
// A BCD byte given as its two hexadecimal digits ("07", "24"); nullopt for a digit above 9.
std::optional<int> bcd_of_digits(const QString& text);

// Start time of a logger set, advanced record by record. Year is the two-digit year.
struct LoggerStamp {
    int second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
};

// What a logger header says; a value whose text is not valid is nullopt (the target keeps its
// value), except the start time, whose fields are then 0.
struct LoggerHeader {
    // Nibbles of the type and unit bytes: T1..T4, 0..15.
    std::array<std::optional<int>, 4> type;
    std::array<std::optional<int>, 4> unit;
    // "00", "01", "10" or "11".
    std::optional<QString> code;
    // Seconds between records.
    std::optional<int32_t> interval;
    LoggerStamp start;
};
LoggerHeader decode_logger_header(const LoggerLine& header);

// The grid cell of a channel that a channel code decodes: T1 always, T2 from "01", T3 from
// "10", T4 from "11".
bool code_decodes(const QString& code, int channel);
// The reading of channel 0..3 in a logger record: "+OL", "-OL" or the value in tenths in the
// general number format ("25.3", "-10"); nullopt when one of its three bytes is no byte.
std::optional<QString> logger_reading(const LoggerLine& record, int channel);
// A T1-T2 or T3-T4 cell from the shown readings a and b: "OFF" while the difference is off or
// the units differ, the overload rules, else a - b in "###0.0"; nullopt where the cell is not
// written (a or b another text).
std::optional<QString> logger_difference(bool on, int unitA, int unitB, const QString& a,
                                         const QString& b);

// Advances the stamp by `seconds` with the month table (index 0 = January); a new year sets
// February for that year. A month outside 1..12 gets no day carry.
void advance_stamp(LoggerStamp& s, int32_t seconds, std::array<int, 12>& monthDays);
// February's length for a two-digit logger year.
int february_days(int year);
// The Date cell "20yy/mm/dd" and the Time cell "hh:nn:ss" (empty when the time is no time of
// day).
QString stamp_date(const LoggerStamp& s);
QString stamp_time(const LoggerStamp& s);

// ---- the loaded set ----

// The type index of a type letter (K 0, J 1, T 2, E 3, R 4, S 5, N 6); nullopt for any other
// text, compared exactly.
std::optional<int16_t> type_of_letter(const QString& letter);

} // namespace sets
} // namespace velmora
