// The set names and the mode log lines, free of widgets.

#include "platform/paths.h"
#include "platform/vbfile.h"
#include "platform/vbfmt.h"
#include "velmora/shared/module1.h"
#include "velmora/table/fmgrid_sets.h"

namespace velmora::sets {

namespace {
// Limits on user text and keys: a renamed title keeps at most 26 characters, a renamed name 19,
// and an opened-file item gives a key of its first 24 characters.
constexpr int kTitleMax = 26;
constexpr int kNameMax = 19;
constexpr int kFileKeyMax = 24;
// A mode0/mode2 record has 15 fields: the name, NO, Date, Time, four reading-and-letter pairs and
// three more cells; a mode1 line has 16: the name, the record number and 14 values.
constexpr int kLogFields = 15;
constexpr int kLoggerFields = 16;

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A whole number of decimal digits, optionally signed, blanks around allowed.
std::optional<int> wholeNumber(const QString& text) {
    const QString t = text.trimmed();
    // Nine characters at most keep the value inside int: nine digits reach 999999999 and a sign
    // leaves room for only eight.
    if (t.isEmpty() || t.size() > 9) return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-')) {
        negative = t.at(0) == QLatin1Char('-');
        i = 1;
    }
    // A lone "+" or "-" holds no digit and is no number.
    if (i == t.size()) return std::nullopt;
    int value = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}
} // namespace

// Mode 1 gives mode1.log, the file the logger loader reads; 0 and 2 give the real-time and
// opened-file logs.
QString mode_log_path(int mode) {
    return plat::Paths::join(plat::Paths::dataDir(QStringLiteral("velmora")),
                             QStringLiteral("mode%1.log").arg(mode));
}

QString set_title(bool useMainTitle, const QString& mainTitle) {
    return useMainTitle ? vb::Trim(mainTitle) : kNoTitle;
}

// Two list items per set, so the next number is half the count plus one: 6 items give 4; a failed
// conversion gives 1.
int next_set_number(int listCount) {
    int16_t n = 0;
    // Pairs, so the half is whole; an odd count rounds as the original's integer did.
    if (!vb::CInt(listCount / 2.0 + 1, n)) return 1;
    return n;
}

// The number is padded to three digits, so 7 begins the name as "007_".
QString realtime_set_name(int number, const QDateTime& start) {
    // Date and time come from one reading of the clock, so a set started at midnight cannot
    // get the old day with the new time.
    return vb::FormatDouble(number, QStringLiteral("000")) + QLatin1Char('_') +
           vb::FormatDateTime(start, QStringLiteral("yyyymmdd")) + QLatin1Char('_') +
           vb::FormatDateTime(start, QStringLiteral("hhnnss"));
}

QString key_of_item(const QString& item, int mode) {
    return mode == kModeFile ? item.left(kFileKeyMax) : item;
}

// Only the leading digits count: "012_x" gives 12 and a name that starts with no digit gives 0;
// the loop stops once the value passes 99999, so "1234567" gives 123456 and the int cannot
// overflow.
int set_number_of(const QString& name) {
    int n = 0;
    for (QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        n = n * 10 + (c.unicode() - '0');
        if (n > 99999) break;
    }
    return n;
}

// The length is judged on the trimmed text: over 26 characters yields its first 26, otherwise the
// answer comes back exactly as typed.
std::optional<QString> renamed_title(const QString& answer, const QString& current) {
    if (answer.isEmpty() || answer == current) return std::nullopt;
    const QString trimmed = vb::Trim(answer);
    if (trimmed.size() > kTitleMax) return trimmed.left(kTitleMax);
    return answer;
}

std::optional<QString> renamed_name(const QString& answer, const QString& current) {
    // Trimmed and sanitized before the cut to 19, then right-trimmed again, since the cut may end
    // on a blank.
    const QString name = vb::RTrim(plat::sanitizeForWrite(vb::Trim(answer)).left(kNameMax));
    // A name that comes out as the current one would append the set's rows a second time
    // under the same name, and the set would then load every row twice.
    if (name.isEmpty() || name == current) return std::nullopt;
    return name;
}

// ---- mode0.log and mode2.log ----

QString log_record_line(const LogRecord& r) {
    // Fields go in the order parse_log_record reads them back: each reading is followed by its
    // letter, and every field is sanitized, quoted and joined by commas.
    QStringList fields;
    fields.reserve(kLogFields);
    fields << r.set_name;
    for (int c = 0; c < 3; ++c)
        fields << r.cells[size_t(c)];
    for (int k = 0; k < 4; ++k)
        fields << r.cells[size_t(3 + k)] << r.letters[size_t(k)];
    fields << r.cells[7] << r.cells[8] << r.cells[9];
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line += QLatin1Char(',');
        line += QLatin1Char('"') + plat::sanitizeForWrite(fields.at(i)) + QLatin1Char('"');
    }
    return line;
}

// Items may be quoted or bare. Tracing "\"A\", 5," gives three items: A quoted, 5 bare, and an
// empty bare item for the trailing comma. An empty line gives one empty bare item.
std::optional<QList<LogItem>> split_log_line(const QString& line) {
    QList<LogItem> items;
    items.reserve(16); // a whole record of either log
    qsizetype p = 0;
    const qsizetype n = line.size();
    while (true) {
        while (p < n && isBlank(line.at(p)))
            ++p;
        if (p < n && line.at(p) == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), p + 1);
            if (close < 0) return std::nullopt; // cut off inside a text
            items << LogItem{line.mid(p + 1, close - p - 1), true};
            p = close + 1;
            while (p < n && isBlank(line.at(p)))
                ++p;
            // After a closing quote only blanks may come before the comma; text there rejects the
            // line.
            if (p < n && line.at(p) != QLatin1Char(',')) return std::nullopt;
        } else {
            qsizetype end = line.indexOf(QLatin1Char(','), p);
            if (end < 0) end = n;
            const QString item = line.mid(p, end - p).trimmed();
            // A bare item holding a quote is a broken quoted text, so the line is rejected.
            if (item.contains(QLatin1Char('"'))) return std::nullopt;
            items << LogItem{item, false};
            p = end;
        }
        if (p >= n) break;
        ++p; // the comma; an item follows even when the line ends here
        if (p >= n) {
            items << LogItem{};
            break;
        }
    }
    return items;
}

// The fields are views into the caller's line, so they are valid only while that text stays
// unchanged; load_set copies what it keeps through LastTexts.
bool split_log_record(QStringView line, LogRecordFields& fields) {
    // split_log_line's rules where every item must be quoted: an unquoted item, even an empty
    // one after a last comma, makes no record.
    qsizetype p = 0;
    const qsizetype n = line.size();
    size_t count = 0;
    while (true) {
        while (p < n && isBlank(line.at(p)))
            ++p;
        if (p >= n || line.at(p) != QLatin1Char('"')) return false;
        const qsizetype close = line.indexOf(QLatin1Char('"'), p + 1);
        if (close < 0) return false; // cut off inside a text
        // Too many fields fail here, too few fail at the final count check, so only exactly the
        // array's size is a record.
        if (count == fields.size()) return false;
        fields[count++] = line.sliced(p + 1, close - p - 1);
        p = close + 1;
        while (p < n && isBlank(line.at(p)))
            ++p;
        if (p >= n) break;
        if (line.at(p) != QLatin1Char(',')) return false;
        ++p;
    }
    return count == fields.size();
}

// The inverse of log_record_line: fields 4, 6, 8 and 10 are readings, 5, 7, 9 and 11 their
// letters, 12 to 14 the last three cells.
std::optional<LogRecord> parse_log_record(const QString& line) {
    LogRecordFields f;
    if (!split_log_record(line, f)) return std::nullopt;
    LogRecord r;
    r.set_name = f[0].toString();
    for (int c = 0; c < 3; ++c)
        r.cells[size_t(c)] = f[size_t(1 + c)].toString();
    for (int k = 0; k < 4; ++k) {
        r.cells[size_t(3 + k)] = f[size_t(4 + 2 * k)].toString();
        r.letters[size_t(k)] = f[size_t(5 + 2 * k)].toString();
    }
    r.cells[7] = f[12].toString();
    r.cells[8] = f[13].toString();
    r.cells[9] = f[14].toString();
    return r;
}

// ---- mode1.log ----

std::optional<LoggerLine> parse_logger_line(const QString& line) {
    const std::optional<QList<LogItem>> items = split_log_line(line);
    if (!items || items->size() != kLoggerFields) return std::nullopt;
    for (qsizetype i = 0; i < items->size(); ++i)
        if (i != 1 && !items->at(i).quoted) return std::nullopt;
    const std::optional<int> no = wholeNumber(items->at(1).text);
    if (!no || *no < -32768 || *no > 32767) return std::nullopt;
    LoggerLine l;
    l.set_name = items->at(0).text;
    l.no = int16_t(*no);
    for (int i = 0; i < 14; ++i)
        l.v[size_t(i)] = items->at(2 + i).text;
    return l;
}

// wholeNumber reads "-0" as 0, so the explicit minus check is what rejects it.
std::optional<int> byte_value(const QString& text) {
    const std::optional<int> v = wholeNumber(text);
    if (!v || *v < 0 || *v > 255 || text.trimmed().startsWith(QLatin1Char('-')))
        return std::nullopt;
    return v;
}

// Each nibble must be a decimal digit: byte 89 is 0x59 and gives 59, while 90 (0x5A) gives none.
std::optional<int> bcd_of_byte(const QString& text) {
    const std::optional<int> b = byte_value(text);
    if (!b || (*b >> 4) > 9 || (*b & 0x0F) > 9) return std::nullopt;
    return (*b >> 4) * 10 + (*b & 0x0F);
}

// One or two decimal digits as written: "07" gives 7, "123" or "7a" give none.
std::optional<int> bcd_of_digits(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 2) return std::nullopt;
    int v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

LoggerHeader decode_logger_header(const LoggerLine& header) {
    LoggerHeader h;
    // Types and units are nibbles, T1 (T3) in the low and T2 (T4) in the high one.
    for (int b = 0; b < 2; ++b) {
        // A types byte of 33 (0x21) gives type 1 to the first channel of the pair and type 2 to
        // the second; an unreadable byte leaves both types unset.
        if (const auto types = byte_value(header.v[size_t(b)])) {
            h.type[size_t(2 * b)] = *types & 0x0F;
            h.type[size_t(2 * b + 1)] = *types >> 4;
        }
        if (const auto units = byte_value(header.v[size_t(6 + b)])) {
            h.unit[size_t(2 * b)] = *units & 0x0F;
            h.unit[size_t(2 * b + 1)] = *units >> 4;
        }
    }
    // Bits 0x20 and 0x10 of the status byte form the code: 48 (0x30) gives "11", 16 (0x10) gives
    // "01".
    if (const auto status = byte_value(header.v[2]))
        h.code = QString(QLatin1Char((*status & 0x20) ? '1' : '0')) +
                 QLatin1Char((*status & 0x10) ? '1' : '0');
    const auto sec = bcd_of_byte(header.v[3]);
    const auto min = bcd_of_byte(header.v[4]);
    // Seconds and minutes are BCD bytes: minute byte 1 and second byte 48 (0x30) give an interval
    // of 90 seconds.
    if (sec && min) h.interval = *min * 60 + *sec;
    int* fields[6] = {&h.start.second, &h.start.minute, &h.start.hour,
                      &h.start.day,    &h.start.month,  &h.start.year};
    for (int i = 0; i < 6; ++i)
        *fields[i] = bcd_of_digits(header.v[size_t(8 + i)]).value_or(0);
    return h;
}

// The code's numeric value must reach the channel's threshold: "00" decodes only T1, "01" T1 and
// T2, "10" T1 to T3, "11" all four.
bool code_decodes(const QString& code, int channel) {
    static constexpr double kFrom[4] = {-1e9, 1, 10, 11};
    return channel >= 0 && channel < 4 && vb::Val(code) >= kFrom[channel];
}

std::optional<QString> logger_reading(const LoggerLine& record, int channel) {
    // Low, high and extra byte of each channel; the extra byte swaps places every other channel.
    static constexpr int kBytes[4][3] = {{0, 1, 2}, {4, 5, 3}, {6, 7, 8}, {10, 11, 9}};
    if (channel < 0 || channel > 3) return std::nullopt;
    const auto low = byte_value(record.v[size_t(kBytes[channel][0])]);
    const auto high = byte_value(record.v[size_t(kBytes[channel][1])]);
    const auto extra = byte_value(record.v[size_t(kBytes[channel][2])]);
    // The extra byte decides nothing for a plain reading, but it must still be a valid byte, since
    // it is part of the overload patterns below.
    if (!low || !high || !extra) return std::nullopt;
    if (*low == 255 && *high == 127 && *extra == 255) return kOverHigh;
    if (*low == 255 && *high == 255 && *extra == 255) return kOverLow;
    // Bit 7 of the high byte is the sign: low 210 and high 4 give 1234, read as 123.4; high 132
    // gives -123.4.
    const int magnitude = (*high & 0x7F) * 256 + *low;
    // Tenths, exactly as the text "+dddd.d" reads at single precision.
    float value = float(magnitude) / 10.0f;
    if (*high & 0x80) value = -value;
    return vb::CStrSingle(value);
}

std::optional<QString> logger_difference(bool on, int unitA, int unitB, const QString& a,
                                         const QString& b) {
    // Differences of channels in different units are shown as off.
    if (!on || unitA != unitB) return kChannelOff;
    if (a == kOverHigh || a == kOverLow) return a;
    double x = 0, y = 0;
    if (!vb::ToDouble(a, x)) return std::nullopt;
    // Subtracting a reading over the top gives one under the bottom and the reverse, so b's
    // overload is flipped; a's overload was already passed through unchanged above.
    if (b == kOverHigh) return kOverLow;
    if (b == kOverLow) return kOverHigh;
    if (!vb::ToDouble(b, y)) return std::nullopt;
    return vb::FormatDouble(x - y, QStringLiteral("###0.0"));
}

int february_days(int year) {
    // The two-digit year is added to 2000 before the leap check; only a result of 1 gives 29 days.
    return Module1State::is_leap_year(int16_t(2000 + year)) == 1 ? 29 : 28;
}

void advance_stamp(LoggerStamp& s, int32_t seconds, std::array<int, 12>& monthDays) {
    int carry = 0;
    // The interval carries upward one unit at a time: 23:59:30 plus 60 seconds becomes 00:00:30
    // with the day increased by one.
    const int32_t sec = s.second + seconds;
    s.second = sec % 60;
    carry = sec / 60;
    const int32_t min = s.minute + carry;
    s.minute = min % 60;
    carry = min / 60;
    const int32_t hour = s.hour + carry;
    s.hour = hour % 24;
    carry = hour / 24;
    s.day += carry;
    // Checked for every record, carry or not; a month that is none has no length to check.
    if (s.month < 1 || s.month > 12) return;
    if (s.day > monthDays[size_t(s.month - 1)]) {
        s.day = 1;
        // A new year also refreshes February in the caller's month table, so the next year's
        // length check uses it.
        if (s.month == 12) {
            s.month = 1;
            ++s.year;
            monthDays[1] = february_days(s.year);
        } else {
            ++s.month;
        }
    }
}

// The year is always written after "20", in the form 20yy/mm/dd.
QString stamp_date(const LoggerStamp& s) {
    auto two = [](int v) { return vb::FormatDouble(v, QStringLiteral("00")); };
    return QStringLiteral("20") + two(s.year) + QLatin1Char('/') + two(s.month) + QLatin1Char('/') +
           two(s.day);
}

QString stamp_time(const LoggerStamp& s) {
    // A clock field out of range yields an empty time rather than a misleading one; the date gets
    // no such check.
    if (s.hour < 0 || s.hour > 23 || s.minute < 0 || s.minute > 59 || s.second < 0 || s.second > 59)
        return {};
    auto two = [](int v) { return vb::FormatDouble(v, QStringLiteral("00")); };
    return two(s.hour) + QLatin1Char(':') + two(s.minute) + QLatin1Char(':') + two(s.second);
}

// The letter's place in the table is its type index, 0 to 6; any other text, including lower case,
// gives none.
std::optional<int16_t> type_of_letter(const QString& letter) {
    static const char* kLetters[] = {"K", "J", "T", "E", "R", "S", "N"};
    for (int16_t i = 0; i < 7; ++i)
        if (letter == QLatin1String(kLetters[i])) return i;
    return std::nullopt;
}

} // namespace velmora::sets
