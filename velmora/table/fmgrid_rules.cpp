/*
 * Finds each column's running maximum and minimum from cell texts, and holds the smaller rules for
 * scrolling, row search, graph pages and save names. Each text is sorted into a number, one of the
 * two overload texts, or other. update() applies the one replacement rule that both update_extreme
 * and table_extremes use. update_extreme keeps no state and parses the stored extreme texts again
 * on each call, while table_extremes carries a Reading per extreme across rows and takes numbers
 * from the grid's parsed values. Both work on extremes that start_extremes first filled from row
 * 1.
 */
#include "velmora/table/fmgrid_rules.h"

#include "platform/vbfmt.h"
#include "velmora/shared/module1.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace velmora {

namespace {
constexpr int kTimeColumn = 2;
constexpr int kRowsPerPage = 25; // divisions of one graph page
} // namespace

CellKind cell_kind(const QString& text) {
    if (text == kOverHigh) return CellKind::OverHigh;
    if (text == kOverLow) return CellKind::OverLow;
    float v = 0;
    return cell_value(text, v) ? CellKind::Number : CellKind::Other;
}

bool cell_value(const QString& text, float& value) {
    // Only plain decimals: "12-" or "1e3" are no readings the table writes.
    if (!vb::IsNumericStrict(text)) return false;
    double d = 0;
    // The negated comparison also turns away NaN; a magnitude beyond FLT_MAX is no Number, so
    // cell_kind calls it Other.
    if (!vb::ToDouble(text, d) || !(std::fabs(d) <= double(FLT_MAX))) return false;
    value = float(d);
    return true;
}

void start_extremes(TableExtremes& e, const ExtremeCells& row1) {
    for (int i = 0; i < kExtremeColumns; ++i) {
        ColumnExtremes& c = e[size_t(i)];
        c.max = c.min = row1[size_t(i)];
        c.maxRow = c.minRow = 1;
    }
}

namespace {

// A text with its kind and, for a number, its value, so that a scan compares without parsing
// again.
struct Reading {
    CellKind kind = CellKind::Other;
    float value = 0;
};

Reading reading_of(const QString& text) {
    Reading r;
    if (text == kOverHigh)
        r.kind = CellKind::OverHigh;
    else if (text == kOverLow)
        r.kind = CellKind::OverLow;
    else if (cell_value(text, r.value))
        r.kind = CellKind::Number;
    return r;
}

// The grid keeps the value of a cell it has parsed once.
Reading reading_of(const plat::GridStore& grid, int row, int col, const QString& text) {
    Reading r;
    if (text == kOverHigh)
        r.kind = CellKind::OverHigh;
    else if (text == kOverLow)
        r.kind = CellKind::OverLow;
    else if (grid.number(row, col, r.value))
        r.kind = CellKind::Number;
    return r;
}

// A column's extremes with the readings of their texts.
struct ColumnState {
    // Refers into the TableExtremes being built, so the texts and rows written through it land in
    // the caller's result.
    ColumnExtremes& e;
    Reading max;
    Reading min;
};

// `cell()` gives the cell's text; it is asked only when the text becomes an extreme.
template <typename TextOf>
void update(ColumnState& s, bool present, const TextOf& cell, const Reading& v, int row) {
    ColumnExtremes& e = s.e;
    // Only the texts and readings are emptied; maxRow and minRow keep their last values.
    if (!present) {
        e.max.clear();
        e.min.clear();
        s.max = s.min = Reading{};
        return;
    }
    switch (v.kind) {
    case CellKind::Number:
        // A later equal value never replaces an extreme: the row keeps naming the first one.
        if (s.max.kind == CellKind::OverLow || s.max.kind == CellKind::Other ||
            (s.max.kind == CellKind::Number && s.max.value < v.value)) {
            // Reached from "-OL", from a start that is no reading such as "OFF", or from a smaller
            // number; an OverHigh maximum never gives way to a number. Example: with maximum
            // "25.3", a later "25.3" keeps maxRow and "26.0" takes it over.
            e.max = cell();
            e.maxRow = row;
            s.max = v;
        }
        if (s.min.kind == CellKind::OverHigh || s.min.kind == CellKind::Other ||
            (s.min.kind == CellKind::Number && s.min.value > v.value)) {
            e.min = cell();
            e.minRow = row;
            s.min = v;
        }
        break;
    case CellKind::OverHigh:
        // A second "+OL" keeps the row of the first.
        if (s.max.kind != CellKind::OverHigh) {
            e.max = kOverHigh;
            e.maxRow = row;
            s.max = v;
        }
        break;
    case CellKind::OverLow:
        if (s.min.kind != CellKind::OverLow) {
            e.min = kOverLow;
            e.minRow = row;
            s.min = v;
        }
        break;
    case CellKind::Other:
        break;
    }
}

} // namespace

void update_extreme(ColumnExtremes& e, bool present, const QString& cell, int row) {
    // Nothing is kept between calls: the readings come from the stored texts, parsed anew each
    // time.
    ColumnState s{e, reading_of(e.max), reading_of(e.min)};
    update(
        s, present, [&cell] { return cell; }, reading_of(cell), row);
}

void update_extremes(TableExtremes& e, const ColumnPresence& present, const ExtremeCells& cells,
                     int row) {
    for (int i = 0; i < kExtremeColumns; ++i)
        update_extreme(e[size_t(i)], present[size_t(i)], cells[size_t(i)], row);
}

ExtremeCells extreme_cells(const plat::GridStore& grid, int row) {
    ExtremeCells cells;
    for (int i = 0; i < kExtremeColumns; ++i)
        cells[size_t(i)] = grid.text(row, extreme_grid_column(i));
    return cells;
}

TableExtremes table_extremes(const plat::GridStore& grid, const ColumnPresence& present) {
    TableExtremes e;
    // Both extremes of every column start as row 1's text, absent columns included; the row loop
    // below empties the absent ones, but it runs only when last is at least 2.
    start_extremes(e, extreme_cells(grid, 1));
    const int last = grid.rows() - 2;
    std::array<ColumnState, kExtremeColumns> states = {
        ColumnState{e[0], {}, {}}, ColumnState{e[1], {}, {}}, ColumnState{e[2], {}, {}},
        ColumnState{e[3], {}, {}}, ColumnState{e[4], {}, {}}, ColumnState{e[5], {}, {}}};
    for (int i = 0; i < kExtremeColumns; ++i) {
        ColumnState& s = states[size_t(i)];
        // Row 1's readings go through the grid's cache, so a number in row 1 is parsed once.
        s.max = s.min = reading_of(grid, 1, extreme_grid_column(i), s.e.max);
    }
    // Row by row, as the grid keeps its cells; each cell parsed at most once (the grid keeps
    // what it parsed).
    for (int r = 2; r <= last; ++r) {
        for (int i = 0; i < kExtremeColumns; ++i) {
            const int col = extreme_grid_column(i);
            const bool on = present[size_t(i)];
            // Handed to update unevaluated, so a cell's text is fetched only when it becomes an
            // extreme or must be classified.
            const auto text = [&grid, r, col] { return grid.text(r, col); };
            Reading v;
            // Most cells are numbers, known from the grid without their text.
            if (on && grid.number(r, col, v.value))
                v.kind = CellKind::Number;
            else if (on)
                v = reading_of(grid, r, col, text());
            update(states[size_t(i)], on, text, v, r);
        }
    }
    return e;
}

QString extreme_caption(bool present, const QString& extreme) {
    if (!present) return {};
    // Overload texts and other non-readings are shown as stored; only numbers are formatted to one
    // decimal.
    if (cell_kind(extreme) != CellKind::Number) return extreme;
    return vb::FormatText(extreme, QStringLiteral("####0.0"));
}

int extreme_row(const QString& text) {
    int32_t row = 0;
    // Val takes the leading number; a value CLng cannot hold gives 0 instead of a row.
    if (!vb::CLng(vb::Val(text), row)) return 0;
    return row;
}

QString extreme_time(const plat::GridStore& grid, const QString& rowText) {
    const int row = extreme_row(rowText);
    // The range excludes 0 (text naming no row) and the header row.
    if (row < 1 || row > grid.rows() - 2) return {};
    return grid.text(row, kTimeColumn);
}

int highlight_top_row(int last, int currentTop, int rows, int gridHeight, int rowHeight) {
    if (last <= 0) return currentTop;
    if (last == 1) return 1;
    // fit counts whole visible rows plus the header; a zero or negative row height makes fit
    // INT_MAX, so the top row stays. Example: height 2000 and row height 240 give 8 + 1 = 9, and
    // with 30 rows the top moves to last - 1.
    const int fit = rowHeight > 0 ? gridHeight / rowHeight + 1 : INT_MAX;
    return fit < rows ? last - 1 : currentTop;
}

int search_row_number(const QString& text) {
    int16_t row = 0;
    // A value outside the 16-bit range fails CInt and gives 0.
    if (!vb::CInt(vb::Val(text), row)) return 0;
    return row;
}

int graph_page_of_row(int row, double recordsPerDivision) {
    // NaN fails the >= test and infinity fails isfinite, so both count as 1.
    const double d =
        recordsPerDivision >= 1 && std::isfinite(recordsPerDivision) ? recordsPerDivision : 1.0;
    const double x = double(row) / kRowsPerPage / d;
    // Example: row 60 with d = 1 gives 2.4, page 3; with d = 2 it gives 1.2, page 2; row 50 with d
    // = 1 gives exactly 2, the last row of page 2. Row 0 or below gives page 1.
    const double page = std::ceil(x);
    return page >= 1 ? int(page) : 1;
}

QString save_base_name(const QString& titleItem, const QString& nameItem) {
    QString title = vb::Trim(titleItem);
    // A title starting with kNoTitle counts as none, leaving the name alone; example: " Run A "
    // and "S01" give "Run A_S01".
    if (title.startsWith(kNoTitle)) title.clear();
    const QString name = vb::Trim(nameItem);
    return title.isEmpty() ? name : title + QLatin1Char('_') + name;
}

} // namespace velmora
