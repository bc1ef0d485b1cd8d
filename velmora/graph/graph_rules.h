#pragma once

// The arithmetic of the graph windows without widgets: where a table row and a value land on
// the plot, which rows a page shows, the value a cell is plotted at, the Y labels, the pages
// the boxes allow and the automatic vertical scale.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace velmora::graph {

// The plot has 25 divisions each way; its height is 1950 units times the Y factor.
constexpr int kDivisions = 25;
constexpr float kPlotHeight = 1950;
// Plot widths (before the X factor) of the real-time and the review window.
constexpr float kRealTimePlotWidth = 6250;
constexpr float kReviewPlotWidth = 11800;
// The page is a 16-bit number: a long opened set (65,535 rows at one record a division) has
// pages past 2,600. The records-per-division box holds 1..59.
constexpr int kMaxPage = 32767;
constexpr int kMaxRecordsPerDivision = 59;

// ---- geometry ----

// Width and height of one division.
float x_step_of(float plotWidth, float plotSx);
float y_step_of(float plotSy);

// X of table row `row` on page `page` at `ti` records a division: the last row of the previous
// page lies on the left edge (0), the page's last row on the right edge (25 x xStep).
float x_of_row(double row, int page, float ti, float xStep);
// Y of value v for bottom value `bottom` and `units` a division: bottom on the bottom edge,
// bottom + 25 x units on the top edge.
float y_of_value(double v, float bottom, float units, float yStep);

// The rows page `page` shows at `ti` records a division: first = (page - 1) x 25 x ti + 1,
// last = page x 25 x ti, each taken to the nearest whole number.
struct PageRows {
    int32_t first = 0;
    int32_t last = 0;
};
PageRows page_rows(int page, float ti);
// Row whose time label k (0..5) names: (page - 1) x 25 x ti + 5 x k x ti to the nearest whole
// number (label 0 prints the row after it, the page's first row). Kept in 32 bits, so that
// every page up to 400 at 59 records a division gets its labels.
int32_t label_row(int page, float ti, int k);

// Last page the axis boxes allow for a grid of `rows` rows (header and empty last row
// included): the whole part of (rows - 2) / 25 / ti, plus 1. An interval below 1 (a box left
// at "0" or empty while the table was empty) counts as 1.
int last_page(int rows, double ti);
// Page of real-time record `rec`: rec / 25 / ti, rounded up unless it is whole.
int record_page(int32_t rec, double ti);

// ---- values ----

// The two curve indexes of the differences and the grid column of curve i (0 T1 .. 5 T3-T4).
constexpr int kCurves = 6;
constexpr int curve_column(int curve) {
    return 3 + curve;
}
// What the sentinels stand for on curve i: `over` for "+OL", `other` for any other text that
// is no number. T1..T4 use their own range; T1-T2 uses T2's range and T3-T4 T4's range, as
// |lo| + |hi| and lo - hi.
struct SentinelValues {
    float over = 0;
    float other = 0;
};
SentinelValues sentinel_values(int curve, const std::array<float, 4>& rangeHi,
                               const std::array<float, 4>& rangeLo);
// Plot value of a cell: a number as the table writes it, else the sentinel's value ("+OL" as
// exact text, anything else, empty included, the other value).
float plot_value(const QString& cell, const SentinelValues& s);

// Text of Y label i (0 bottom .. 5 top): the whole number nearest to bottom + 5 x i x units
// (halves to even), with a leading blank when not negative.
QString y_label(double bottom, double units, int i);

// ---- automatic scale ----

// Halves to even, saturated to the 16-bit range (the scale never reaches it with the meters'
// ranges; saturating keeps an absurd limit from stopping the routine half-way).
int16_t round16(double v);
// Halves to even, saturated to the 32-bit range.
int32_t round32(double v);

// The largest and smallest of the values; both 0 for no values.
struct Extent {
    float max = 0;
    float min = 0;
};
Extent extent_of(const std::vector<float>& values);

// Units a division and margin factor for an extent: units = round16((max - min) / 20), at
// least 1; a range below 12 (units test in single precision) is small and gets margin 10,
// others margin 2.
struct UnitsChoice {
    float units = 1;
    float margin = 2;
    bool small = false;
};
UnitsChoice choose_units(const Extent& e);
// The automatic bottom value for `units`: round16(min - margin x units).
int16_t auto_bottom(const Extent& e, float margin, float units);
// Whether 25 divisions of `units` above `bottom` end strictly below the maximum.
bool top_falls_short(const Extent& e, float units, double bottom);

// Real time: whether a new value comes within one division of the top or bottom edge
// (strictly beyond y_top - y_div or y_bottom + y_div, thresholds in single precision).
bool near_edge(float value, int32_t yTop, int32_t yBottom, float yDiv);

} // namespace velmora::graph
