/*
 * Pure, stateless arithmetic for the graph windows: it maps table rows and values to plot
 * coordinates, works out page row ranges, label rows and page counts, picks the values that
 * sentinel cells are plotted at, formats Y labels and sets the automatic vertical scale.
 * Conversions to whole numbers go through vb::CLng or vb::CInt, and a result out of range
 * saturates to the type's limit instead of failing.
 */
#include "velmora/graph/graph_rules.h"

#include "platform/vbfmt.h"
#include "velmora/shared/module1.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::graph {

namespace {

int32_t nearest32(double v) {
    int32_t out = 0;
    // When CLng cannot convert, the result saturates by sign, and a value not above 0 (NaN
    // included) gives the minimum.
    if (vb::CLng(v, out)) return out;
    return v > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

} // namespace

float x_step_of(float plotWidth, float plotSx) {
    return plotSx * plotWidth / kDivisions;
}

float y_step_of(float plotSy) {
    return plotSy * kPlotHeight / kDivisions;
}

float x_of_row(double row, int page, float ti, float xStep) {
    const double firstOffset = double(page - 1) * kDivisions * double(ti);
    // For example, page 2, ti 1 and xStep 10 give firstOffset 25, so row 25 lands at 0 and row 50
    // at 250.
    return float((row - firstOffset) * double(xStep) / double(ti));
}

float y_of_value(double v, float bottom, float units, float yStep) {
    // For example, bottom -10, units 2 and yStep 78 put -10 at 0 and 40 at 1950.
    return float(v * yStep / units - double(bottom / units) * yStep);
}

PageRows page_rows(int page, float ti) {
    const float before = float(page - 1) * kDivisions * ti;
    // For example, page 1 at ti 2 gives rows 1 to 50.
    return {nearest32(double(before + 1.0f)), nearest32(double(float(page) * kDivisions * ti))};
}

int32_t label_row(int page, float ti, int k) {
    return nearest32(double(float(page - 1) * kDivisions * ti + float(5 * k) * ti));
}

int last_page(int rows, double ti) {
    // The negated test also catches NaN.
    if (!(ti >= 1) || !std::isfinite(ti)) ti = 1;
    const double q = double(rows - 2) / kDivisions / ti;
    // For example, 52 rows at ti 1 give 50 / 25 = 2, so page 3.
    return int(std::trunc(q)) + 1;
}

int record_page(int32_t rec, double ti) {
    if (!(ti > 0) || !std::isfinite(ti)) ti = 1;
    const double q = double(rec) / kDivisions / ti;
    const double whole = std::floor(q);
    // For example, at ti 1 record 50 is on page 2, record 51 on page 3, and record 0 on page 0.
    return int(q == whole ? whole : whole + 1);
}

SentinelValues sentinel_values(int curve, const std::array<float, 4>& rangeHi,
                               const std::array<float, 4>& rangeLo) {
    if (curve >= 0 && curve < 4) return {rangeHi[size_t(curve)], rangeLo[size_t(curve)]};
    // Any index outside 0..4, 5 included, takes range 3. For example, hi 10 and lo -5 give over 15
    // and other -15.
    const size_t second = curve == 4 ? 1 : 3;
    const float hi = rangeHi[second], lo = rangeLo[second];
    return {std::abs(lo) + std::abs(hi), lo - hi};
}

float plot_value(const QString& cell, const SentinelValues& s) {
    double v = 0;
    if (vb::ToDouble(cell, v)) return float(v);
    return cell == kOverHigh ? s.over : s.other;
}

QString y_label(double bottom, double units, int i) {
    const double v = std::nearbyint(bottom + 5.0 * i * units);
    const auto n = static_cast<long long>(v);
    // For example, bottom -10, units 2 and i 3 give " 20".
    return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n);
}

int16_t round16(double v) {
    int16_t out = 0;
    if (vb::CInt(v, out)) return out;
    return v > 0 ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int16_t>::min();
}

int32_t round32(double v) {
    return nearest32(v);
}

Extent extent_of(const std::vector<float>& values) {
    if (values.empty()) return {};
    Extent e{values.front(), values.front()};
    for (float v : values) {
        if (v > e.max) e.max = v;
        if (v < e.min) e.min = v;
    }
    return e;
}

UnitsChoice choose_units(const Extent& e) {
    // For example, max 30 and min 0 give q 1.5, units 2 and margin 2, while max 10 gives q 0.5,
    // units 1 and margin 10.
    const double q = (double(e.max) - double(e.min)) / 20.0;
    UnitsChoice c;
    c.units = float(round16(q));
    if (c.units < 1) c.units = 1;
    c.small = float(q) < 0.6f;
    c.margin = c.small ? 10.0f : 2.0f;
    return c;
}

int16_t auto_bottom(const Extent& e, float margin, float units) {
    return round16(double(e.min) - double(margin) * double(units));
}

bool top_falls_short(const Extent& e, float units, double bottom) {
    // For example, units 2 and bottom -4 reach 46, which is not short of a max of 30.
    return float(25.0 * double(units) + bottom) < e.max;
}

bool near_edge(float value, int32_t yTop, int32_t yBottom, float yDiv) {
    const float high = float(double(yTop) - double(yDiv));
    const float low = float(double(yBottom) + double(yDiv));
    return value > high || value < low;
}

} // namespace velmora::graph
