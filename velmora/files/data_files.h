#pragma once

// The two data files a shown data set is saved as and opened from, without widgets: the text
// data file (quoted fixed-width fields, a closing block of extremes) and the spreadsheet data
// file (.xls: extremes in rows 1 to 3, heads in row 4, the rows from row 5 on). Writers take
// the set as the table window shows it; readers give back rows for the grid, or the reason
// why the file cannot be taken.

#include "platform/safefile.h"
#include "platform/xlsreader.h"
#include "platform/xlswriter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace plat {
class VbListBox;
}

namespace velmora::files {

// Ten grid cells of a data row: NO, Date, Time, T1..T4, T1-T2, T3-T4, Unit.
using GridRow = std::array<QString, 10>;

// The shown set as the save command hands it over.
struct DataTable {
    std::vector<GridRow> rows;
    // Type letters of T1..T4 (empty for an absent channel).
    std::array<QString, 4> letters;
    // T1..T4: the table window's Max and Min captions.
    std::array<QString, 4> maxText;
    std::array<QString, 4> minText;
    // T1..T4: the times of the rows of the maximum and the minimum (text file only).
    std::array<QString, 4> maxTime;
    std::array<QString, 4> minTime;
};

// Called after data row `row` (1-based) was written.
using RowProgress = std::function<void(int row)>;
// Called while a file is read: `done` of `total` (bytes of a text file; for a spreadsheet
// kSheetProgressSteps steps, most of them the library's pass over the file, the rest the rows).
using ReadProgress = std::function<void(qint64 done, qint64 total)>;

// ---- text data file ----

constexpr int kTxtFields = 14;
// Field widths of the header, separator and data lines.
extern const std::array<int, kTxtFields> kTxtWidths;
// Header texts, exactly as wide as their fields.
extern const std::array<QString, kTxtFields> kTxtHeader;

// The fourteen fields of data row `index` (0-based) of the table, each padded with blanks to
// its width. A longer text is kept whole (the line is then longer), never cut: a cut value
// would read back as another number.
QStringList txt_data_fields(const DataTable& t, int index);
// Every line of the file as its fields, before quoting: the header, a separator, the data
// lines, a separator, then for T1..T4 a MAX line, a MIN line and a blank line.
QList<QStringList> txt_lines(const DataTable& t);

// Writes the file (each field in quotes, commas between, CR LF after every line). An existing
// file is replaced only once the new one is complete; after a failure it is unchanged and no
// other file is left. Nothing failed on success, else the reason.
plat::WriteError write_txt_file(const QString& path, const DataTable& t,
                                const RowProgress& progress = {});

// ---- spreadsheet data file ----

// Column widths of A..N in characters, and the height of every row in twips (16.5 points).
extern const std::array<double, kTxtFields> kXlsWidths;
constexpr int kXlsRowHeight = 330;
// Sheet rows above the data ("MAX"/"MIN", the extremes, their times, the heads), which leave a
// spreadsheet data file room for 65,532 data rows.
constexpr int kXlsHeadRows = 4;
constexpr int kXlsMaxDataRows = plat::XlsWriter::kMaxRows - kXlsHeadRows;
// Heads of sheet row 4.
extern const std::array<QString, kTxtFields> kXlsHeads;

// The sheet of the set: "MAX"/"MIN" over D1..K1, each extreme and the time of the first row
// that holds it in rows 2 and 3, the heads in row 4 and data row r in row 4 + r. Cells are
// typed as a spreadsheet types input: numbers, dates and times become values, everything
// else text.
plat::XlsWriter xls_sheet(const DataTable& t, const RowProgress& progress = {});
// Writes the sheet to `path` (replacing a file only once the new one is complete). Nothing
// failed on success, else the reason; a set the format cannot hold fails as a file too large
// (EFBIG).
plat::WriteError write_xls_file(const QString& path, const DataTable& t,
                                const RowProgress& progress = {});

// ---- reading ----

enum class ReadStatus {
    Ok,
    NotFound,   // no such file
    Empty,      // 0 bytes
    Unreadable, // cannot be read
    TooLarge,   // far larger than any data file
    Foreign,    // not a data file of this program
    Truncated,  // a data file with its end missing
    Damaged,    // a data file whose inside is broken
    Xlsx,       // a workbook of the later format
    Failed,     // the reader could not run
    Cancelled,  // the reading was stopped before its end
};

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    // A sentence for the user when the status is not Ok.
    QString detail;
    // The data rows for the grid, in file order.
    std::vector<GridRow> rows;
    // Type letters of the last data row (empty without rows).
    std::array<QString, 4> letters;
};

// No text data file is anywhere near this size (9999 rows take about 1.4 MB).
constexpr qint64 kMaxTxtBytes = 32 * 1024 * 1024;

// Reads a text data file. Every item is taken without its surrounding blanks; groups of
// fourteen items that begin with a number are the rows, which fill the grid in file order.
// The file must start with the header and end with the closing block; a file without the
// header is Foreign, one whose closing block or last line is missing Truncated, and one whose
// lines in between are neither separators nor rows Damaged.
ReadResult read_txt_file(const QString& path, const ReadProgress& progress = {});

// Reads a spreadsheet data file: sheet rows 5 to the last one become the rows. The sheet must
// carry the heads in row 4.
ReadResult read_xls_file(const QString& path, const ReadProgress& progress = {});

// The steps of a spreadsheet's progress: the first kSheetParseSteps while the library goes
// through the file (nearly all of the time when the sheet holds dates), the rest for the rows.
constexpr qint64 kSheetProgressSteps = 1000;
constexpr qint64 kSheetParseSteps = 900;

// Where the spreadsheet reader hands its rows while it reads, on the thread that reads.
struct RowStream {
    // Takes the next rows, in file order, `batchRows` at a time (the last batch may be
    // shorter); the result then holds no rows. Unset: the rows are kept in the result.
    std::function<void(std::vector<GridRow>&& rows)> batch;
    int batchRows = 1024;
    // Called only when the step changes.
    ReadProgress progress;
    // Set from any thread to stop the reading (status Cancelled).
    const std::atomic<bool>* cancel = nullptr;
};
// As above, the rows going to `stream`. Rows handed over count only when the status is Ok:
// a workbook found damaged after some of its rows, or a cancelled reading, gives a failure
// after batches were handed over.
ReadResult read_xls_file(const QString& path, const RowStream& stream);

// How the spreadsheet reader turns cell values into grid texts: "0000" (NO), "hh:nn:ss"
// (Time), "####0.0" (readings and differences) and "as text" (Date, letters, Unit). A text
// that is not a number (or time) passes unchanged.
QString xls_number_text(const plat::XlsReader::Cell& c, const QString& pattern);
QString xls_time_text(const plat::XlsReader::Cell& c);
QString xls_plain_text(const plat::XlsReader::Cell& c);

// ---- names ----

// The set name of an opened file: the file's name up to its first ".", at most 24 characters.
QString set_name_of_path(const QString& path);
// A name offered in the save dialog: "/" and "\" (folder separators here or there) become
// "_".
QString proposed_file_name(const QString& baseName);
// The extension of file type 1 ("txt") or 2 ("xls"); empty for any other.
QString type_extension(int filterIndex);
// `path` with the chosen type's extension added when its name has none.
QString with_type_extension(const QString& path, int filterIndex);

// The path chosen in the last save dialog of the data save command (kept after the command;
// emptied when a save command starts).
QString& chosen_file_name();

// The number of data rows each data file held when the save command wrote it, by absolute
// path: a real-time set saved during a pause and recorded on afterwards is not saved whole.
QHash<QString, int>& saved_row_counts();
// Whether `fileName` (as given, so relative to the current folder) exists and holds all
// `rows` rows of its set as far as this program knows: a file it did not write counts as
// whole.
bool saved_whole(const QString& fileName, int rows);

// The name a save dialog proposes for the selected set: its "title_name" (the name alone
// without a title) in the real-time and logger modes, where each set is a title item and a
// name item; an opened file's set name in the opened-file mode.
QString selected_set_base_name(const plat::VbListBox& list, int selected);

} // namespace velmora::files
