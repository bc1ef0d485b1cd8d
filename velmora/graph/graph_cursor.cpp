// The crosshair cursor of both graph windows: a press on the plot shows a vertical line on a
// whole record and a horizontal line on the first nearby curve, a drag moves them and shows the
// table cell under them (a right-button drag also selects that row in the table), the release
// removes them.
//
// The lines are an overlay of the picture, never part of its image, so that a redraw of the
// plot during a drag neither leaves stray lines nor is drawn in an inverting pen.

#include "velmora/graph/graph_cursor.h"

#include "platform/mscomm.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/settings/colour_box.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

namespace graph {

namespace {

constexpr double kDivisionHeight = 78;

double plotRight(const CursorView& v) {
    return double(v.plotWidth) * double(v.plotSx);
}

double plotTop(const CursorView& v) {
    return double(kPlotHeight) * double(v.plotSy);
}

} // namespace

float record_width(float plotWidth, double ti) {
    if (!(ti >= 1) || !std::isfinite(ti)) ti = 1;
    return float(double(plotWidth) / kDivisions / ti);
}

float record_step(const CursorView& v) {
    return record_width(v.plotWidth, v.ti) * v.plotSx;
}

double snap_to_record(double x, float step) {
    if (!(step > 0)) return x;
    return std::floor(x / double(step)) * double(step);
}

int32_t cursor_row_of(double snappedX, float step, double page, double ti) {
    if (!(ti >= 1) || !std::isfinite(ti)) ti = 1;
    if (!(step > 0)) return -1;
    const double k = std::nearbyint(snappedX / double(step));
    const double row = (page - 1) * kDivisions * ti + k;
    if (!std::isfinite(row) || row < INT32_MIN || row > INT32_MAX) return -1;
    return int32_t(std::nearbyint(row));
}

bool row_usable(int32_t row, int gridRows) {
    return row >= 1 && row <= gridRows - 2;
}

double curve_height(float value, double bottom, double units, float plotSy) {
    if (!(units > 0)) return std::nan("");
    const float scaled = float(double(value) * kDivisionHeight * double(plotSy));
    return (double(scaled) - bottom * kDivisionHeight * double(plotSy)) / units;
}

int snap_curve(const std::array<double, kCurves>& heights,
               const std::array<bool, kCurves>& eligible, double y) {
    for (int i = 0; i < kCurves; ++i)
        if (eligible[size_t(i)] && std::abs(y - heights[size_t(i)]) < kSnapDistance) return i;
    return -1;
}

std::array<double, kCurves> curve_heights(const CursorView& v, int32_t row) {
    std::array<double, kCurves> h{};
    for (int i = 0; i < kCurves; ++i) {
        const QString text = v.cell ? v.cell(row, curve_column(i)) : QString();
        const float value = plot_value(text, v.sentinels[size_t(i)]);
        h[size_t(i)] = curve_height(value, v.bottom, v.units, v.plotSy);
    }
    return h;
}

bool cursor_usable(const CursorView& v) {
    return v.gridRows >= 3 && v.ti >= 1 && std::isfinite(v.ti);
}

bool press_accepted(const CursorView& v, double x, double y) {
    const double right = double(v.plotWidth + record_width(v.plotWidth, v.ti)) * double(v.plotSx);
    return x >= 0 && x <= right && y >= 0 && y <= plotTop(v);
}

namespace {

// Snaps X, finds the row and, on a usable row, the curve near y.
CursorPlace snapAt(const CursorView& v, double x, double y, bool raiseToFirst) {
    const float s = record_step(v);
    CursorPlace p;
    p.x = snap_to_record(x, s);
    if (raiseToFirst && p.x <= double(s)) p.x = double(s);
    // Past the right edge the read-out stays on the page's last record, where the line is.
    const double lastX = double(kDivisions) * v.ti * double(s);
    if (p.x > lastX) p.x = lastX;
    p.row = cursor_row_of(p.x, s, v.page, v.ti);
    p.usable = row_usable(p.row, v.gridRows);
    p.y = y;
    if (p.usable) {
        const auto heights = curve_heights(v, p.row);
        p.curve = snap_curve(heights, v.eligible, y);
        if (p.curve >= 0) p.y = heights[size_t(p.curve)];
    }
    return p;
}

} // namespace

CursorPlace place_on_press(const CursorView& v, double x, double y, bool raiseToFirst) {
    return snapAt(v, x, y, raiseToFirst);
}

CursorPlace place_on_move(const CursorView& v, double x, double y) {
    const double right = double(v.plotWidth + record_width(v.plotWidth, v.ti)) * double(v.plotSx);
    x = std::clamp(x, 0.0, right);
    y = std::clamp(y, 0.0, plotTop(v));
    CursorPlace p = snapAt(v, x, y, true);
    p.label = QPointF(p.x + kLabelOffsetX, y + kLabelOffsetY);
    p.x = std::clamp(p.x, 0.0, plotRight(v));
    p.y = std::clamp(p.y, 0.0, plotTop(v));
    return p;
}

} // namespace graph

// ---- the windows ----

namespace {

bool cursorOptionOn() {
    return forms::fmOption->Check2[0]->Value() == 1;
}

bool curveEligible(int curve) {
    const Module1State& m = Module1;
    if (forms::fmOption->Check2[size_t(2 + curve)]->Value() != 1) return false;
    if (curve < 4) return m.ch_on[size_t(curve)] == kTrue;
    return (curve == 4 ? m.diff12_on : m.diff34_on) == kTrue;
}

graph::CursorView viewOf(const GraphWindow& w) {
    graph::CursorView v;
    v.plotWidth = w.plot_w();
    v.plotSx = w.plot_sx;
    v.plotSy = w.plot_sy;
    v.page = w.boxValue(0);
    v.ti = w.boxValue(2);
    v.bottom = w.boxValue(3);
    v.units = w.boxValue(4);
    const plat::VbFlexGrid* g = forms::FmGrid->MSFlexGrid1;
    v.gridRows = g->Rows();
    v.cell = [g](int r, int c) { return g->TextMatrix(r, c); };
    for (int i = 0; i < graph::kCurves; ++i) {
        v.eligible[size_t(i)] = curveEligible(i);
        v.sentinels[size_t(i)] = graph::sentinel_values(i, Module1.range_hi, Module1.range_lo);
    }
    return v;
}

} // namespace

void GraphWindow::hookCursor() {
    Picture1->onMouseDown = [this](int b, int s, double x, double y) {
        Picture1_MouseDown(b, s, x, y);
    };
    Picture1->onMouseMove = [this](int b, int s, double x, double y) {
        Picture1_MouseMove(b, s, x, y);
    };
    Picture1->onMouseUp = [this](int b, int s, double x, double y) {
        Picture1_MouseUP(b, s, x, y);
    };
}

void GraphWindow::showCrosshair() {
    const double right = double(m_plotW) * double(plot_sx);
    const double top = double(graph::kPlotHeight) * double(plot_sy);
    const double x = cursor_last_x, y = cursor_last_y;
    Picture1->setOverlay({QLineF(0, y, right, y), QLineF(x, 0, x, top)},
                         forms::fmOption->Picture2[0]->BackColor());
}

void GraphWindow::setCursorFlag(bool on) {
    if (auto* rt = qobject_cast<frmGraph*>(this)) rt->Check1->setValue(on ? 1 : 0);
}

void GraphWindow::Picture1_MouseDown(int, int, double x, double y) {
    if (isRealTime()) {
        const MainFm& main = *forms::MainFm;
        if (main.MSComm1 && main.MSComm1->PortOpen()) return;
    }
    if (cursor_active) return;
    if (!cursorOptionOn()) return;
    // Without a record, or without a record width, there is nothing to point at.
    const graph::CursorView v = viewOf(*this);
    if (!graph::cursor_usable(v)) return;
    setCursorFlag(true);
    if (!graph::press_accepted(v, x, y)) {
        cursor_active = kFalse;
        return;
    }
    cursor_active = kTrue;
    const graph::CursorPlace p = graph::place_on_press(v, x, y, !isRealTime());
    // A press never shows the value; the first move does.
    Label7->setVisible_(false);
    cursor_last_x = float(p.x);
    cursor_last_y = float(p.y);
    showCrosshair();
}

void GraphWindow::Picture1_MouseMove(int button, int, double x, double y) {
    if (!cursorOptionOn() || !cursor_active) return;
    const graph::CursorView v = viewOf(*this);
    if (!graph::cursor_usable(v)) return;
    const graph::CursorPlace p = graph::place_on_move(v, x, y);
    if (p.curve < 0) {
        Label7->setVisible_(false);
    } else {
        FmGrid& table = *forms::FmGrid;
        plat::VbFlexGrid* g = table.MSFlexGrid1;
        Label7->setCaption(g->TextMatrix(p.row, graph::curve_column(p.curve)));
        Label7->adjustSize();
        Picture1->placeChild(Label7, p.label.x(), p.label.y());
        // Near the picture's right or top edge the label moves back inside, whole.
        const QRect inside = Picture1->contentsRect();
        const QSize size = Label7->size();
        Label7->move(std::clamp(Label7->x(), inside.left(),
                                std::max(inside.left(), inside.right() + 1 - size.width())),
                     std::clamp(Label7->y(), inside.top(),
                                std::max(inside.top(), inside.bottom() + 1 - size.height())));
        Label7->setVisible_(true);
        Label7->raise();
        const MainFm& main = *forms::MainFm;
        const bool running = main.mnrun && main.mnrun->Checked();
        if (button == plat::vbRightButton && !running) {
            g->setRow(p.row);
            g->setCol(0);
            g->setColSel(9);
            g->setTopRow(p.row);
            // Refused quietly while the table window is hidden.
            g->SetFocus();
        }
    }
    cursor_last_x = float(p.x);
    cursor_last_y = float(p.y);
    showCrosshair();
}

void GraphWindow::Picture1_MouseUP(int, int, double, double) {
    // An active crosshair always goes, also when the option was switched off during the drag;
    // otherwise the lines and the active state would outlive the drag and block the next press.
    const bool wasActive = cursor_active != kFalse;
    if (wasActive) {
        cursor_active = kFalse;
        Picture1->clearOverlay();
    }
    if (!cursorOptionOn()) {
        if (wasActive) Label7->setVisible_(false);
        setCursorFlag(false);
        return;
    }
    Label7->setVisible_(false);
    Picture1->setDrawMode(plat::vbCopyPen);
    setCursorFlag(false);
}

void frmGraph::cancel_cursor() {
    // The redraw that follows wipes the picture; the overlay lies over it, so it goes here, in
    // every case, lest a crosshair outlive the drag it belonged to.
    cursor_active = kFalse;
    Picture1->clearOverlay();
    if (cursorOptionOn()) {
        Label7->setVisible_(false);
        Picture1->setDrawMode(plat::vbCopyPen);
    }
    Check1->setValue(0);
}

} // namespace velmora
