/*
 * Reads and writes the plain-text table files shown in the table window, and turns table rows into
 * chart points. TableTextReader walks the decoded text one line at a time, cuts over-long lines
 * and stops at the first line that has no separator. splitTableLine then breaks each line into at
 * most six fields, and readTableText collects every row the reader gives. tableFileLine writes a
 * row back in the same form. For the graph, applyTableRow parses the Date and Time cells with
 * tableTimeStamp and the four reading cells with tableReadingValue. tablePrintLine and
 * tablePrintLinesPerPage lay out the printed table.
 */
#include "kavex/files/tablefile.h"

#include "kavex/files/graphexport.h"
#include "platform/chart/chartstate.h"
#include "platform/textcodec.h"
#include "platform/vbfmt.h"

#include <QDate>
#include <QDir>
#include <QTime>
#include <charconv>
#include <cmath>
#include <string>

namespace kavex {

// The list must hold exactly kTableColumns entries in grid column order, because the table
// window's FormShow indexes it for columns 0..6 without a size check.
QStringList tableHeader() {
    return {QStringLiteral("No"), QStringLiteral("Date"), QStringLiteral("Time"),
            QStringLiteral("T1"), QStringLiteral("T2"),   QStringLiteral("T3"),
            QStringLiteral("T4")};
}

QString tableTooLargeMessage(const QString& path) {
    // %2 is the limit in whole megabytes, found by integer division: a 64 MiB limit shows as 64.
    // The path is shown with the platform's own directory separators.
    return QStringLiteral("The file %1 is too large to open as a table: a table file may hold at "
                          "most %2 MB.")
        .arg(QDir::toNativeSeparators(path))
        .arg(kTableMaxFileSize / (1024 * 1024));
}

SingleFileKind singleFileKind(const QString& path) {
    // The extension is compared with its leading dot included. A name with any other extension, or
    // with none, gives Other.
    const QString ext = lowerExtension(path);
    if (ext == QLatin1String(".ghf")) return SingleFileKind::Graph;
    if (ext == QLatin1String(".csv")) return SingleFileKind::CommaTable;
    if (ext == QLatin1String(".txt")) return SingleFileKind::TabTable;
    return SingleFileKind::Other;
}

QChar tableSaveSeparator(const QString& path) {
    // Only the last three characters are tested, not the text after a dot. "x.CSV" gives the comma
    // because the text is lowered first, and "datacsv" also gives the comma.
    return path.right(3).toLower() == QLatin1String("csv") ? QChar(u',') : QChar(u'\t');
}

QStringList splitTableLine(const QString& line, QChar separator) {
    // split keeps empty parts, so "a,,b" gives three fields with an empty middle one. "a,b," gives
    // a trailing empty part, which the next step drops.
    QStringList fields = line.split(separator);
    // What follows a closing separator is no field of its own.
    if (fields.size() > 1 && fields.last().isEmpty()) fields.removeLast();
    // Parts after the sixth are dropped. For example, "a,b,c,d,e,f,g," gives 8 parts, 7 once the
    // trailing empty part is dropped, then 6.
    while (fields.size() > kTableFields)
        fields.removeLast();
    return fields;
}

TableTextReader::TableTextReader(QString text, QChar separator)
    : m_text(std::move(text))
    , m_separator(separator) {}

std::optional<QStringList> TableTextReader::next() {
    // Once m_done is set, every later call returns nullopt, even when text is left.
    if (m_done || m_pos >= m_text.size()) {
        m_done = true;
        return std::nullopt;
    }
    qsizetype end = m_pos;
    // The line runs up to, but not including, the first CR or LF.
    while (end < m_text.size() && m_text[end] != u'\r' && m_text[end] != u'\n')
        ++end;
    QString line = m_text.mid(m_pos, end - m_pos);
    m_pos = end;
    // CR and then LF are each consumed at most once. So CR LF, a lone LF and a lone CR each end
    // one line. In LF CR, the CR starts an empty line, and that empty line ends the reading.
    if (m_pos < m_text.size() && m_text[m_pos] == u'\r') ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == u'\n') ++m_pos;

    // A cut line is still returned, split from its first kTableMaxLineLength characters. m_done
    // makes it the last row, and lineCut() reports the cut to the caller.
    if (line.size() > kTableMaxLineLength) {
        line.truncate(kTableMaxLineLength);
        m_cut = true;
        m_done = true;
    }
    // This test runs after the cut. So a line whose only separator lies beyond the cut ends the
    // reading with no row, while m_cut stays set.
    if (!line.contains(m_separator)) {
        m_done = true;
        return std::nullopt;
    }
    return splitTableLine(line, m_separator);
}

std::vector<QStringList> readTableText(const QString& text, QChar separator) {
    std::vector<QStringList> rows;
    TableTextReader reader(text, separator);
    // Rows are collected until the reader's first nullopt. Whether a line was cut cannot be
    // learned from here, because the reader is local.
    while (std::optional<QStringList> row = reader.next())
        rows.push_back(*row);
    return rows;
}

QString decodeTableFile(const QByteArray& bytes) {
    return plat::decodeText(bytes);
}

QString tableFileLine(const QStringList& cells, QChar separator) {
    QString line;
    // One separator is always written after each of six positions. An empty list gives six
    // separators and CR LF, and cells after the sixth are not written.
    for (int c = 0; c < kTableFields; ++c) {
        if (c < cells.size()) line += cells[c];
        line += separator;
    }
    line += QLatin1String("\r\n");
    return line;
}

QString tableSaveFilter(QChar decimalSeparator) {
    // With a comma as the decimal separator, only the tab-separated type is offered.
    if (decimalSeparator == u',')
        return QStringLiteral(" TXT file(*.txt,data seperated by tab) |*.TXT");
    return QStringLiteral("TXT file(*.txt,data seperated by tab)|*.TXT"
                          "                             "
                          "|EXCEL file format(*.CSV,seperated by comma) |*.CSV");
}

QString openSingleFileCaption(QChar decimalSeparator) {
    // The CSV type is left out of the caption under the same rule as tableSaveFilter.
    return decimalSeparator == u',' ? QStringLiteral("Open single data flle(*.TXT,*.GHF)")
                                    : QStringLiteral("Open single data file(*.TXT,*.CSV,*.GHF)");
}

// ---- table to graph ----

namespace {

// Reads 1..maxDigits decimal digits at pos.
bool readNumber(const QString& s, qsizetype& pos, int maxDigits, int& out) {
    int digits = 0;
    int v = 0;
    // Only ASCII digits are taken. QChar::isDigit alone would also accept digits of other scripts,
    // whose code minus '0' is not their value.
    while (pos < s.size() && s[pos].isDigit() && s[pos].unicode() < 128) {
        // A run longer than maxDigits fails outright instead of stopping, so "20245" is no
        // four-digit year.
        if (++digits > maxDigits) return false;
        v = v * 10 + (s[pos].unicode() - u'0');
        ++pos;
    }
    out = v;
    // With no digit at all the result is false, out is 0 and pos has not moved.
    return digits > 0;
}

bool expect(const QString& s, qsizetype& pos, QChar c) {
    // c is consumed only on a match and pos is unchanged otherwise. This lets callers probe
    // optional parts such as ":ss" and ".mmm".
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

void skipBlanks(const QString& s, qsizetype& pos) {
    // Only spaces count as blanks here; tabs do not.
    while (pos < s.size() && s[pos] == u' ')
        ++pos;
}

} // namespace

std::optional<double> tableTimeStamp(const QString& date, const QString& time) {
    // The cells are joined with a space. A date with an empty time cell then ends in one blank,
    // which is skipped, and reads as midnight.
    const QString text = date + u' ' + time;
    qsizetype pos = 0;
    skipBlanks(text, pos);

    const qsizetype yearStart = pos;
    int year = 0, month = 0, day = 0;
    // The year must be exactly four digits. pos - yearStart counts what was consumed, so "024"
    // fails here, and readNumber already rejects five digits.
    if (!readNumber(text, pos, 4, year) || pos - yearStart != 4) return std::nullopt;
    // Month and day take one or two digits, so "2024/3/1" is accepted.
    if (!expect(text, pos, u'/') || !readNumber(text, pos, 2, month)) return std::nullopt;
    if (!expect(text, pos, u'/') || !readNumber(text, pos, 2, day)) return std::nullopt;
    const QDate d(year, month, day);
    // QDate rejects dates that do not exist, such as 2023/02/29 or a month of 13.
    if (!d.isValid()) return std::nullopt;

    skipBlanks(text, pos);
    int hour = 0, minute = 0, second = 0, ms = 0;
    // If nothing follows the date and its blanks, the time stays 00:00:00.000. Otherwise
    // hour:minute is required.
    if (pos < text.size()) {
        if (!readNumber(text, pos, 2, hour)) return std::nullopt;
        if (!expect(text, pos, u':') || !readNumber(text, pos, 2, minute)) return std::nullopt;
        if (expect(text, pos, u':')) {
            if (!readNumber(text, pos, 2, second)) return std::nullopt;
            if (expect(text, pos, u'.')) {
                const qsizetype msStart = pos;
                if (!readNumber(text, pos, 3, ms)) return std::nullopt;
                // The fraction digits are scaled to milliseconds: ".5" reads 5 and becomes 500,
                // ".05" becomes 50, and ".123" stays 123.
                for (qsizetype i = pos - msStart; i < 3; ++i)
                    ms *= 10;
            }
        }
        skipBlanks(text, pos);
        // Any trailing text other than spaces, such as "10:00 PM", rejects the whole stamp.
        if (pos != text.size()) return std::nullopt;
    }
    const QTime t(hour, minute, second, ms);
    // readNumber allows any two digits, so QTime is what rejects an hour of 24 or a minute of 60.
    if (!t.isValid()) return std::nullopt;

    // The date-time scale counts whole days from 1899-12-30 with the time of day as the
    // fraction; before that day the fraction still counts forward in time of day.
    const qint64 days = QDate(1899, 12, 30).daysTo(d);
    const double fraction = t.msecsSinceStartOfDay() / 86400000.0;
    // For example, 1900-01-01 12:00 gives 2 days plus 0.5, which is 2.5. 1899-12-29 06:00 gives -1
    // day and a fraction of 0.25, which is -1.25.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QString invalidDateTimeMessage(const QString& date, const QString& time) {
    return QStringLiteral("'%1' is not a valid date and time").arg(date + u' ' + time);
}

std::optional<double> tableReadingValue(const QString& cell) {
    // "OL" is matched exactly before trimming. " OL" is trimmed to "OL" afterwards, has no digits,
    // and is no reading.
    if (cell == QLatin1String("OL")) return plat::kChartNullValue;
    const QString t = vb::Trim(cell);
    // Sign, digits with at most one ".", and an exponent; nothing else.
    std::string s;
    s.reserve(size_t(t.size()));
    qsizetype i = 0;
    auto isDigit = [&t](qsizetype k) {
        return k < t.size() && t[k].unicode() >= u'0' && t[k].unicode() <= u'9';
    };
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        // A plus sign is dropped instead of copied, because std::from_chars does not accept a
        // leading '+'.
        if (t[i] == u'-') s += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (isDigit(i)) {
        s += char(t[i++].unicode());
        ++mantissaDigits;
    }
    // Digits may stand on either side of the point, so ".5" and "5." both count, as long as the
    // mantissa has at least one digit.
    if (i < t.size() && t[i] == u'.') {
        s += '.';
        ++i;
        while (isDigit(i)) {
            s += char(t[i++].unicode());
            ++mantissaDigits;
        }
    }
    // A lone sign, a lone "." or an empty cell has no mantissa digit and is no number.
    if (mantissaDigits == 0) return std::nullopt;
    // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" fail. The
    // exponent sign is copied, since from_chars accepts it there.
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        s += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) s += char(t[i++].unicode());
        if (!isDigit(i)) return std::nullopt;
        while (isDigit(i))
            s += char(t[i++].unicode());
    }
    // Any character left over rejects the text, such as the comma in "12,5", a second "." or a
    // space inside.
    if (i != t.size()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // For a value beyond the double range, such as "1e999", from_chars reports an error code, so
    // it is no reading. The isfinite test adds a second check.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool applyTableRow(plat::ChartState& chart, int point, const QStringList& rowCells) {
    // Cells missing from a short row read as empty, which fails to parse and ends the row.
    auto cell = [&rowCells](int c) { return c < rowCells.size() ? rowCells[c] : QString(); };
    // The row uses column 1 as Date, column 2 as Time and columns 3..6 as T1..T4. Column 0, the
    // row number, is not read.
    const std::optional<double> x = tableTimeStamp(cell(1), cell(2));
    if (!x) return false;
    // The X is written before any reading is checked. So a row whose readings fail still leaves
    // its time stamp in the point.
    chart.setX(-1, point, *x);
    for (int channel = 0; channel < 4; ++channel) {
        const std::optional<double> y = tableReadingValue(cell(3 + channel));
        // The row stops at the first unreadable reading. Channels before it keep their new values;
        // later channels keep whatever the point held.
        if (!y) return false;
        chart.setY(channel, point, *y);
    }
    return true;
}

// ---- printout ----

QString tablePrintLine(const QStringList& rowCells) {
    QString line;
    for (int c = 0; c < rowCells.size(); ++c) {
        const QString& text = rowCells[c];
        // Column 2 is the Time column, 17 wide; the others are 10 wide. There are two blanks per
        // missing character, so "12.5" in a 10-wide column is followed by 12 blanks.
        const int width = c == 2 ? 17 : 10;
        line += text;
        // A text that fills its column still gets one blank, or it would run into the next
        // one ("2024/03/0110:00:00").
        line += QString(text.size() < width ? 2 * (width - text.size()) : 1, u' ');
    }
    return line;
}

int tablePrintLinesPerPage(double pageHeight, double lineHeight) {
    // A zero, negative or NaN line height is caught by !(x > 0), and an infinite or NaN page
    // height is caught by the isfinite test. Both give one line per page.
    if (!(lineHeight > 0) || !std::isfinite(pageHeight)) return 1;
    // Line k spans (k + 1) to (k + 2) line heights from the top.
    const int whole = int(std::floor(pageHeight / lineHeight + 1e-9));
    return std::max(1, whole - 1);
}

} // namespace kavex
