#pragma once

// Where the graph windows' crosshair cursor stands, without widgets: the vertical line snaps to
// a whole record of the page shown, the horizontal line to the first eligible curve near the
// pointer. All positions are in the plot picture's scale units (X to the right, Y upwards).

#include "velmora/graph/graph_rules.h"

#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace velmora::graph {

// A curve within this distance of the pointer catches the horizontal line (not scaled).
constexpr double kSnapDistance = 100;
// The value label stands this far right of the vertical line and above the pointer.
constexpr double kLabelOffsetX = 80;
constexpr double kLabelOffsetY = 300;

// What one cursor event reads of its window and of the table.
struct CursorView {
    float plotWidth = kRealTimePlotWidth;
    float plotSx = 1;
    float plotSy = 1;
    // The axis boxes: PAGE, TIME INTERVAL, bottom value, units a division.
    double page = 1;
    double ti = 1;
    double bottom = 0;
    double units = 1;
    // Grid rows, header and empty last row included.
    int gridRows = 0;
    // Cell text of the table (row, column).
    std::function<QString(int, int)> cell;
    // Curve i is switched on in the options and present in the data.
    std::array<bool, kCurves> eligible{};
    // What "+OL" and other non-numbers stand for on each curve.
    std::array<SentinelValues, kCurves> sentinels{};
};

// Record width u = W / 25 / TI in single precision; an interval below 1 or not finite (the box
// left empty or at 0 while the table was empty) counts as 1.
float record_width(float plotWidth, double ti);
// The scaled record step s = u x plot_sx.
float record_step(const CursorView& v);
// X rounded down to a whole record step.
double snap_to_record(double x, float step);
// Table row under a snapped X: (page - 1) x 25 x TI + the record index X / s to the nearest
// whole number. Positions whose row would not fit in 32 bits give -1 (never a usable row).
int32_t cursor_row_of(double snappedX, float step, double page, double ti);
// Data rows are 1 .. rows - 2 (the header and the always-empty last row excluded).
bool row_usable(int32_t row, int gridRows);
// Height of value v as the curves are drawn: (v x 78 x plot_sy - bottom x 78 x plot_sy) / units
// with the first product in single precision. Not finite when units is not above 0.
double curve_height(float value, double bottom, double units, float plotSy);
// The first eligible curve, in the order T1 .. T3-T4, whose height lies strictly within
// kSnapDistance of y; -1 for none. A later, closer curve is never preferred.
int snap_curve(const std::array<double, kCurves>& heights,
               const std::array<bool, kCurves>& eligible, double y);
// Heights of the six curves at a table row.
std::array<double, kCurves> curve_heights(const CursorView& v, int32_t row);

// Whether the cursor can point at anything: the table holds a record and the interval is at
// least 1. Otherwise every mouse event leaves it idle.
bool cursor_usable(const CursorView& v);
// Whether a press starts the cursor: 0 <= X <= (W + u) x plot_sx and 0 <= Y <= 1950 x plot_sy.
bool press_accepted(const CursorView& v, double x, double y);

// Where one event puts the crosshair.
struct CursorPlace {
    double x = 0;        // the vertical line
    double y = 0;        // the horizontal line
    int32_t row = -1;    // table row under the vertical line
    bool usable = false; // the row holds a record
    int curve = -1;      // the curve the horizontal line snapped to, -1 none
    QPointF label;       // top-left of the value label while a curve is caught
};

// A press: X snapped (and raised to the page's first record when `raiseToFirst`) and kept at
// the page's last record (25 x TI), the lines not clamped further.
CursorPlace place_on_press(const CursorView& v, double x, double y, bool raiseToFirst);
// A move: the pointer clamped to the plot plus one record at the right, snapped, raised to
// the first record and kept at the page's last record; the label placed from the snapped X and
// clamped Y; the lines then clamped to the plot itself.
CursorPlace place_on_move(const CursorView& v, double x, double y);

} // namespace velmora::graph
