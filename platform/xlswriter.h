#pragma once

// A spreadsheet file in the Excel 97-2003 format (.xls), written by ourselves: a compound file
// holding one "Workbook" stream of BIFF8 records with a single worksheet. Only what the data
// files need: numbers, texts, dates and times, column widths and one height for every row.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <map>
#include <optional>

namespace plat {

struct WriteError;

// Serial numbers of the 1900 date system, as the spreadsheet stores dates: whole days, with
// 1900-01-01 as day 1. The system counts a 29 February 1900 that never was, so from 1900-03-01
// on the serial is the number of days since 1899-12-30. nullopt before 1900-01-01 and for an
// invalid date.
std::optional<double> xlsDateSerial(const QDate& d);
// The date of a serial's whole part (the reverse of xlsDateSerial); invalid below 1.
QDate xlsDateOfSerial(double serial);

// One cell value.
struct XlsCell {
    enum Kind { Number, Text, Date, Time };
    Kind kind = Text;
    // Number: the value; Date: the day serial; Time: the fraction of a day (0 <= x < 1).
    double number = 0;
    // Text only.
    QString text;
    friend bool operator==(const XlsCell&, const XlsCell&) = default;
};

// What a spreadsheet makes of a text typed into a cell:
// - a signed decimal ("25.0", "-3", "0001", ".5") is a number (leading zeros go: "0001" is 1);
// - "h:mm:ss" (hours 0..23) is a time of day;
// - "yyyy/MM/dd" of a real date from 1900 on is a date;
// - any other text ("OFF", "+OL", "K", the unit) stays text, exactly as given;
// - an empty text is no cell at all (nullopt).
// Blanks count: " 25" is text.
std::optional<XlsCell> xlsTypedCell(const QString& text);

class XlsWriter {
public:
    // The format's limits: rows 0..65535, columns 0..255.
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxCols = 256;
    // Whether a sheet `rows` rows high and `columns` columns wide fits the format, to be asked
    // before anything is written: no file of this format holds more. Every sheet that fits can
    // be saved, unless its texts alone run to gigabytes (see toBytes).
    static constexpr bool fits(qint64 rows, qint64 columns) {
        return rows >= 0 && rows <= kMaxRows && columns >= 0 && columns <= kMaxCols;
    }
    // A cell holds at most this many characters; longer texts are cut.
    static constexpr int kMaxTextLength = 32767;

    // Name of the worksheet ("Sheet1" until set); at most 31 characters, and none of
    // : \ / ? * [ ] (such characters become "_").
    void setSheetName(const QString& name);
    QString sheetName() const { return m_sheetName; }

    // Width of a column (0-based) in characters of the default font (Arial 10, whose digits are
    // 7 pixels wide): stored as trunc((chars * 7 + 5) / 7 * 256) 1/256ths of a character. False
    // for a column outside the sheet or a width outside 0..255.
    bool setColumnWidth(int col, double chars);
    // Height of every row in twips (20 to the point); 255 twips (12.75 points) until set. False
    // outside 1..8192.
    bool setRowHeight(int twips);
    int rowHeight() const { return m_rowHeight; }

    // Cells by 0-based row and column; false outside the sheet, or for a value that cannot be
    // stored (a non-finite number, a negative date serial, a time outside 0..1). A cell written
    // again is replaced.
    bool setCell(int row, int col, const XlsCell& cell);
    bool setNumber(int row, int col, double value);
    bool setText(int row, int col, const QString& text);
    // As xlsTypedCell makes of the text; an empty text removes the cell. False outside the
    // sheet.
    bool setTyped(int row, int col, const QString& text);
    // The cell as written, nullopt for none.
    std::optional<XlsCell> cell(int row, int col) const;

    // The BIFF8 "Workbook" stream, and the whole file. The stream is padded with zeros to
    // 4096 bytes at least, so that it is an ordinary stream of the compound file and no mini
    // stream is needed.
    QByteArray workbookStream() const;
    // Empty only when the stream would pass the 2 GB a stream of this compound-file version
    // holds; a full sheet of numbers takes about 300 MB.
    QByteArray toBytes() const;

    // Writes the file through a temporary file that replaces `path` only when complete, so a
    // failed save leaves an existing file as it was. False with a reason in *error, and in
    // *failure why the file could not be written (None when the sheet itself was the reason).
    bool save(const QString& path, QString* error = nullptr, WriteError* failure = nullptr) const;

private:
    using Row = std::map<int, XlsCell>;
    std::map<int, Row> m_rows;
    std::map<int, int> m_colWidths; // 1/256 character
    int m_rowHeight = 255;
    QString m_sheetName = QStringLiteral("Sheet1");
};

} // namespace plat
