#pragma once

// Reading spreadsheet files of the Excel 97-2003 format (.xls) through libfreexl: the first
// worksheet only (the library cannot tell which sheet was active), passively (no macros, no
// links). Anything that is not such a file, an .xlsx workbook included, is told apart before
// the library sees it.
//
// The library trusts the lengths inside a file and crashes on some damaged ones, so it reads
// in a child process of its own that streams the cells back through a pipe, row by row: a file
// that kills the child, or keeps it busy without getting anywhere beyond a time limit, is
// reported as damaged and the program carries on.

#include <QDate>
#include <QString>
#include <QTime>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace plat {

class XlsReader {
public:
    enum class Status {
        Ok,
        NotFound,   // no such file (or not a regular file)
        Empty,      // a file of 0 bytes
        Unreadable, // the file cannot be read (permissions, a read error)
        NotXls,     // some other kind of file
        Xlsx,       // a workbook of the later, zipped format
        Damaged,    // it claims to be a workbook but cannot be read as one
        Protected,  // the workbook is encrypted
        Failed,     // the reading process could not be started
        Cancelled,  // the caller stopped the reading (cancel flag, or a sink that said no)
    };

    struct Cell {
        enum Type { Empty, Int, Double, Text, Date, DateTime, Time };
        Type type = Empty;
        // Int and Double.
        double number = 0;
        // Text: the text. Date: "yyyy-MM-dd", DateTime: "yyyy-MM-dd HH:mm:ss", Time:
        // "HH:mm:ss", as the library gives them.
        QString text;

        // The date of a Date or DateTime cell; invalid otherwise.
        QDate date() const;
        // The time of day of a Time or DateTime cell (midnight for a Date); invalid otherwise.
        QTime time() const;
    };

    // A cell as the reading process hands it over, without a copy: `text` holds the UTF-8
    // bytes and stays valid only during the call that hands the cell over.
    struct CellView {
        Cell::Type type = Cell::Empty;
        double number = 0;
        std::string_view text;

        Cell toCell() const;
    };

    // Takes the sheet while it is read (on the thread that runs read()).
    class RowSink {
    public:
        virtual ~RowSink() = default;
        // While the library takes the file apart, before the sheet's extent is known: it has
        // read about `done` of the file's `total` bytes. Best effort: not every system lets the
        // reading process be watched, and small files are done before the first look.
        virtual void parsing(qint64 done, qint64 total) {
            Q_UNUSED(done);
            Q_UNUSED(total);
        }
        // The sheet's extent, once, before the first row; false stops the reading.
        virtual bool begin(uint32_t rows, uint16_t columns) {
            Q_UNUSED(rows);
            Q_UNUSED(columns);
            return true;
        }
        // Row `row` (0-based), rows in sheet order and none left out, with one cell per column
        // (`count` = the columns of begin(); empty cells included); false stops the reading.
        virtual bool row(uint32_t row, const CellView* cells, uint16_t count) = 0;
    };

    XlsReader() = default;
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;
    ~XlsReader();

    // Reads every cell of the file's first worksheet; anything read before is dropped. Ok or
    // the reason why not (nothing is kept then).
    Status open(const QString& path);
    bool isOpen() const { return m_open; }
    // Drops what was read.
    void close();

    // Streams the file's first worksheet into `sink` as the reading process delivers it,
    // keeping nothing itself; for files too large to hold twice. Any thread may call it (it
    // touches nothing of the windows). Rows handed over count only when the result is Ok: a
    // reading process that dies halfway gives Damaged after some rows. Setting *cancel (from
    // any thread) stops the reading within a fraction of a second, with Cancelled.
    Status read(const QString& path, RowSink& sink,
                const std::atomic<bool>* cancel = nullptr) const;

    // How long the reading process may go on without getting any further (no more of the file
    // read, no cell delivered) before it is stopped: 30 s until set. Where the process cannot
    // be watched while the library works, the limit is on the whole reading.
    void setTimeLimitMs(int ms) { m_timeLimitMs = ms; }

    // The sheet's extent: rows 0..rows()-1 and columns 0..columns()-1 hold every cell (0 and
    // 0 for an empty sheet).
    uint32_t rows() const { return m_rows; }
    uint16_t columns() const { return m_cols; }
    // A cell by 0-based row and column; an Empty cell outside the extent.
    Cell cell(uint32_t row, uint16_t column) const;

    // A short English sentence for a status other than Ok.
    static QString describe(Status s);
    // The program that runs the library (velmora-xlsread): beside this program, or in
    // ../libexec/velmora once installed; empty when there is none.
    static QString helperPath();

private:
    bool m_open = false;
    int m_timeLimitMs = 30000;
    uint32_t m_rows = 0;
    uint16_t m_cols = 0;
    // Cells that are not empty, by row << 16 | column.
    std::unordered_map<uint64_t, Cell> m_cells;
};

} // namespace plat
