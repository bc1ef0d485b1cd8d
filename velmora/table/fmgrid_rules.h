#pragma once

// The table window's rules that need no widgets: the running maximum and minimum of a column,
// the times kept beside them, where the grid scrolls after a highlight, the row search's number
// and graph page, and the file name a set is saved under.

#include "platform/flexgrid.h"

#include <QString>
#include <array>

namespace velmora {

// ---- maximum and minimum ----

// How a cell takes part in the extremes: a reading ("25.3", "-12.0"), one of the two overload
// texts, or anything else ("OFF", "???.?", "") that is passed over.
enum class CellKind { Number, OverHigh, OverLow, Other };
CellKind cell_kind(const QString& text);
// The value of a Number cell at single precision; false for any other cell.
bool cell_value(const QString& text, float& value);

// The extremes of one column and, for T1..T4, the grid rows in which they first occurred.
struct ColumnExtremes {
    QString max;
    QString min;
    int maxRow = 1;
    int minRow = 1;
    friend bool operator==(const ColumnExtremes&, const ColumnExtremes&) = default;
};

// The six columns that keep extremes, in the order they are updated: T1..T4, T1-T2, T3-T4.
constexpr int kExtremeColumns = 6;
// Grid column of extreme column i: T1..T4 are grid columns 3..6, T1-T2 and T3-T4 7 and 8.
constexpr int extreme_grid_column(int i) {
    return 3 + i;
}
using TableExtremes = std::array<ColumnExtremes, kExtremeColumns>;
// Presence of T1..T4, T1-T2, T3-T4.
using ColumnPresence = std::array<bool, kExtremeColumns>;
// The six cells of one row, in the order of the columns above.
using ExtremeCells = std::array<QString, kExtremeColumns>;

// A set starts from its first row: both extremes of every column take that row's text as it
// is, whatever it holds, with row 1.
void start_extremes(TableExtremes& e, const ExtremeCells& row1);

// One cell of row `row` against a column's extremes:
// - absent column: both extremes become empty;
// - a number raises the maximum when strictly larger and lowers the minimum when strictly
//   smaller (single precision), recording `row`; "-OL" as maximum and "+OL" as minimum give
//   way to any number, and an extreme that is no reading at all ("OFF", "???.?" left from the
//   first row) gives way to the first number, so that the column still finds its extremes;
// - "+OL" becomes the maximum and "-OL" the minimum, recording the row where the overload
//   first appeared, so that the saved time names it;
// - any other cell changes nothing.
void update_extreme(ColumnExtremes& e, bool present, const QString& cell, int row);
// The same for the six cells of one row.
void update_extremes(TableExtremes& e, const ColumnPresence& present, const ExtremeCells& cells,
                     int row);

// The six cells of grid row r.
ExtremeCells extreme_cells(const plat::GridStore& grid, int row);
// The extremes of a whole table (data rows 1 .. rows - 2), starting from row 1.
TableExtremes table_extremes(const plat::GridStore& grid, const ColumnPresence& present);

// What the Max/Min caption of a channel shows: a number in "####0.0", an overload text as it
// is, nothing for an absent channel.
QString extreme_caption(bool present, const QString& extreme);

// The row number kept as text in a hidden label; 0 for a text that names no row.
int extreme_row(const QString& text);
// The Time cell of the data row that `rowText` names; empty when it names no data row (the
// table was emptied after the row was recorded), never the header's "Time".
QString extreme_time(const plat::GridStore& grid, const QString& rowText);

// ---- highlight ----

// The grid's top row after the cells of a highlight were painted, `last` being the last painted
// row: unchanged when nothing was painted or the whole table fits the grid (fit = whole rows of
// `rowHeight` in `gridHeight`, plus the header), row 1 for a match in row 1, otherwise the row
// above the last match so that it shows as the second row under the header.
int highlight_top_row(int last, int currentTop, int rows, int gridHeight, int rowHeight);

// ---- row search ----

// The row typed into the search box: its leading number taken to the nearest whole number;
// 0 (no such row) for a text without one or beyond the 16-bit range.
int search_row_number(const QString& text);
// The graph page whose 25 divisions of `recordsPerDivision` records hold data row `row`
// (page p holds rows (p - 1) x 25 x d + 1 .. p x 25 x d). A records-a-division value below 1
// (not a number, or a box that was never set) counts as 1, the smallest the graph allows.
int graph_page_of_row(int row, double recordsPerDivision);

// ---- save prompt ----

// The file name a set is offered under and looked for: "title_name", or the name alone when
// the set has no title (an empty title item or one starting with "***"). Blanks around either
// part are dropped.
QString save_base_name(const QString& titleItem, const QString& nameItem);

} // namespace velmora
