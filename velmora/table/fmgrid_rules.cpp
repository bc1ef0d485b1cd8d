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

void update_extreme(ColumnExtremes& e, bool present, const QString& cell, int row) {
    if (!present) {
        e.max.clear();
        e.min.clear();
        return;
    }
    switch (cell_kind(cell)) {
    case CellKind::Number: {
        float v = 0;
        cell_value(cell, v);
        float kept = 0;
        // A later equal value never replaces an extreme: the row keeps naming the first one.
        switch (cell_kind(e.max)) {
        case CellKind::OverHigh:
            break;
        case CellKind::Number:
            if (cell_value(e.max, kept) && kept < v) {
                e.max = cell;
                e.maxRow = row;
            }
            break;
        case CellKind::OverLow:
        case CellKind::Other:
            e.max = cell;
            e.maxRow = row;
            break;
        }
        switch (cell_kind(e.min)) {
        case CellKind::OverLow:
            break;
        case CellKind::Number:
            if (cell_value(e.min, kept) && kept > v) {
                e.min = cell;
                e.minRow = row;
            }
            break;
        case CellKind::OverHigh:
        case CellKind::Other:
            e.min = cell;
            e.minRow = row;
            break;
        }
        break;
    }
    case CellKind::OverHigh:
        if (e.max != kOverHigh) {
            e.max = kOverHigh;
            e.maxRow = row;
        }
        break;
    case CellKind::OverLow:
        if (e.min != kOverLow) {
            e.min = kOverLow;
            e.minRow = row;
        }
        break;
    case CellKind::Other:
        break;
    }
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
    start_extremes(e, extreme_cells(grid, 1));
    const int last = grid.rows() - 2;
    for (int r = 2; r <= last; ++r)
        update_extremes(e, present, extreme_cells(grid, r), r);
    return e;
}

QString extreme_caption(bool present, const QString& extreme) {
    if (!present) return {};
    if (cell_kind(extreme) != CellKind::Number) return extreme;
    return vb::FormatText(extreme, QStringLiteral("####0.0"));
}

int extreme_row(const QString& text) {
    int32_t row = 0;
    if (!vb::CLng(vb::Val(text), row)) return 0;
    return row;
}

QString extreme_time(const plat::GridStore& grid, const QString& rowText) {
    const int row = extreme_row(rowText);
    if (row < 1 || row > grid.rows() - 2) return {};
    return grid.text(row, kTimeColumn);
}

int highlight_top_row(int last, int currentTop, int rows, int gridHeight, int rowHeight) {
    if (last <= 0) return currentTop;
    if (last == 1) return 1;
    const int fit = rowHeight > 0 ? gridHeight / rowHeight + 1 : INT_MAX;
    return fit < rows ? last - 1 : currentTop;
}

int search_row_number(const QString& text) {
    int16_t row = 0;
    if (!vb::CInt(vb::Val(text), row)) return 0;
    return row;
}

int graph_page_of_row(int row, double recordsPerDivision) {
    const double d =
        recordsPerDivision >= 1 && std::isfinite(recordsPerDivision) ? recordsPerDivision : 1.0;
    const double x = double(row) / kRowsPerPage / d;
    const double page = std::ceil(x);
    return page >= 1 ? int(page) : 1;
}

QString save_base_name(const QString& titleItem, const QString& nameItem) {
    QString title = vb::Trim(titleItem);
    if (title.startsWith(kNoTitle)) title.clear();
    const QString name = vb::Trim(nameItem);
    return title.isEmpty() ? name : title + QLatin1Char('_') + name;
}

} // namespace velmora
