#pragma once

// Table files and the table printout, free of widgets.
//
// A table file holds one line per data row: the row's Date, Time, T1, T2, T3 and T4 cells, each
// followed by the separator (tab in .txt files, comma in .csv files), and CR LF. There is no
// header line and no quoting. Reading accepts the same lines without the closing separator, so
// a graph's text export opens as a table too.
//
// The table itself is the grid of the table window: row 0 the header, then the data rows;
// column 0 the row number, columns 1..6 the six fields. A table without data has one empty row.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace plat {
class ChartState;
}

namespace kavex {

// Columns of the grid: "No" and the six fields.
inline constexpr int kTableColumns = 7;
inline constexpr int kTableFields = 6;
// Longer lines are cut here, and the reading ends after such a line.
inline constexpr int kTableMaxLineLength = 179;
// Larger files are not read at all.
inline constexpr qint64 kTableMaxFileSize = 64LL * 1024 * 1024;
// The message for such a file: it names the file and the limit.
QString tableTooLargeMessage(const QString& path);

// "No", "Date", "Time", "T1", "T2", "T3", "T4".
QStringList tableHeader();

// What the open command makes of a chosen name, by its lower-case extension.
enum class SingleFileKind { Other, Graph, TabTable, CommaTable };
SingleFileKind singleFileKind(const QString& path);
// The separator of a table file being saved: the comma when the name's last three characters
// are "csv" in any case (whatever type the dialog showed), else the tab.
QChar tableSaveSeparator(const QString& path);

// The fields of one line: split at every separator, an empty text between two separators is an
// empty field, the empty text after a closing separator is no field, and fields after the
// sixth are dropped.
QStringList splitTableLine(const QString& line, QChar separator);

// Reads the rows of a table file one by one. The reading ends at the end of the text, at the
// first line that holds no separator (an empty line included; that line gives no row), or
// after a line longer than kTableMaxLineLength, which gives its first kTableMaxLineLength
// characters. Lines end with CR LF, LF or CR.
class TableTextReader {
public:
    TableTextReader(QString text, QChar separator);
    // The fields of the next row, or nullopt when the reading has ended.
    std::optional<QStringList> next();
    // A line was cut to kTableMaxLineLength characters (and the reading ended after it).
    bool lineCut() const { return m_cut; }

private:
    QString m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    bool m_done = false;
    bool m_cut = false;
};

// Every row the reader gives.
std::vector<QStringList> readTableText(const QString& text, QChar separator);

// The bytes of a table file, decoded as every text file of the suite is (UTF-8, or the legacy
// code page for files that are not UTF-8).
QString decodeTableFile(const QByteArray& bytes);

// One line of a table file: each of the six cells followed by the separator (missing cells are
// empty), then CR LF.
QString tableFileLine(const QStringList& cells, QChar separator);

// The save dialog's types in the "name|pattern|..." form: tab-separated text, and
// comma-separated text only where the decimal separator is not a comma.
QString tableSaveFilter(QChar decimalSeparator = u'.');
// The chooser's caption of its second button for the Open command.
QString openSingleFileCaption(QChar decimalSeparator = u'.');

// ---- table to graph ----

// Date and time cells, joined by a blank, as a date-time (days since 1899-12-30). Dates are
// year/month/day with a four-digit year, times hour:minute with optional seconds and
// milliseconds; the time may be left out (midnight). nullopt when the text is no date and time.
std::optional<double> tableTimeStamp(const QString& date, const QString& time);
// The message of a date and time that cannot be read: "'<text>' is not a valid date and time".
QString invalidDateTimeMessage(const QString& date, const QString& time);
// A reading cell as a chart value: "OL" is the chart's null value 9999, anything else a decimal
// number with "." (an exponent allowed, blanks around it ignored, not tabs). nullopt for other
// texts: "12,5" is no number.
std::optional<double> tableReadingValue(const QString& cell);
// Writes one grid row (the seven cells) into point `point` of subsets 0..3: the time stamp as
// X of all four, then T1..T4 as Y. A cell that cannot be read ends the row there; what came
// before it stays. False when the row ended early.
bool applyTableRow(plat::ChartState& chart, int point, const QStringList& rowCells);

// ---- printout ----

// The printout's text of one grid row: each cell followed by two blanks for every character by
// which it is shorter than its column (17 for the Time column, 10 for the others), and by one
// blank when it is as long as its column or longer.
QString tablePrintLine(const QStringList& rowCells);
// Lines on one page: line k stands one line height below line k - 1, the first one line height
// below the top, and every line lies wholly on the page. At least 1.
int tablePrintLinesPerPage(double pageHeight, double lineHeight);

} // namespace kavex
