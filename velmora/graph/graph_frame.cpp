// The empty frame of a graph: the plot box, the tick marks, the dotted grid, the Y labels and
// the titles, drawn in the picture's user scale (Y upwards).

#include "platform/vbfmt.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/graph/graph_rules.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"

#include <cmath>

namespace velmora {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;
// Options: 1 grid, 8 plot background.
constexpr int kGridOption = 1;
constexpr int kBackgroundOption = 8;

bool ticked(const plat::VbCheckBox* box) {
    return box && box->Value() == 1;
}

} // namespace

// ---- plot box ----

void GraphWindow::drawPlotBox() {
    fmOption& o = *forms::fmOption;
    const double w = double(m_plotW) * plot_sx;
    const double h = double(graph::kPlotHeight) * plot_sy;
    // No pen of its own: the width and style the last step left.
    if (ticked(o.Check2[kBackgroundOption])) {
        Picture1->LineBoxFilled(0, 0, w, h, o.Picture2[kBackgroundOption]->BackColor());
        return;
    }
    Picture1->LineBoxFilled(0, 0, w, h, kWhite);
    Picture1->Line(0, 0, w, 0, kBlack);
    Picture1->Line(0, 0, 0, h, kBlack);
    Picture1->Line(w, 0, w, h, kBlack);
    Picture1->Line(0, h, w, h, kBlack);
}

void frmGraph::TickLine() {
    drawPlotBox();
}

void frmgraph2::TickLineB() {
    drawPlotBox();
}

// ---- ticks and grid ----

void GraphWindow::set_grid() {
    tickStep();
}

void GraphWindow::drawTicks(const TickShape& shape) {
    fmOption& o = *forms::fmOption;
    plat::VbCanvas& p = *Picture1;
    p.setDrawStyle(plat::vbSolid);
    p.setDrawWidth(1);
    p.setDrawMode(plat::vbCopyPen);
    y_step = graph::y_step_of(plot_sy);
    x_step = graph::x_step_of(m_plotW, plot_sx);
    const uint32_t grid = o.Picture2[kGridOption]->BackColor();
    for (int i = 1; i <= 24; ++i)
        p.Line(shape.leftX1, i * double(y_step), shape.leftX2, i * double(y_step), grid);
    for (int i = 1; i <= 24; ++i)
        p.Line(i * double(x_step), shape.bottomY1, i * double(x_step), shape.bottomY2, grid);
    p.setDrawStyle(plat::vbDot);
    if (ticked(o.Check2[kGridOption])) {
        // Every fifth division, which ends exactly on the plot's right and top edges.
        const double right = p.ScaleWidth() - shape.gridRightMargin;
        const double top = std::abs(p.ScaleHeight() + 300.0 * plot_sy + 200.0 * plot_sy);
        for (int k = 1; k <= 24 / 5; ++k) {
            p.Line(0, 5.0 * k * y_step, right, 5.0 * k * y_step, grid);
            p.Line(5.0 * k * x_step, 0, 5.0 * k * x_step, top, grid);
        }
    }
    p.setDrawWidth(1);
    p.setDrawStyle(plat::vbSolid);
}

void frmGraph::set_tick() {
    // The tick lengths of this window are plain units, not multiplied by the factors.
    drawTicks({5, 100, 10, 80, 600.0 * plot_sx + 350.0 * plot_sx});
}

void frmgraph2::set_tick_size() {
    drawTicks({2, 100.0 * plot_sy, 2, 80.0 * plot_sx, 800.0 * plot_sx + 450.0 * plot_sx});
}

// ---- labels and titles ----

void GraphWindow::labelPen() {
    fmOption& o = *forms::fmOption;
    Picture1->setDrawWidth(1);
    Picture1->setFontName(o.Combo3[0]->Text());
    Picture1->setFontSize(vb::Val(o.Combo3[1]->Text()));
}

void GraphWindow::TickTextX() {
    fmOption& o = *forms::fmOption;
    Picture1->setFontName(o.Combo3[0]->Text());
    Picture1->setFontSize(vb::Val(o.Combo3[1]->Text()));
    const double bottom = boxValue(3);
    const double units = boxValue(4);
    for (int i = 0; i < 6; ++i) {
        Picture1->setCurrentX(double(labelX()) * plot_sx);
        double y = 5.0 * i * y_step + y_step / 2.0;
        if (i == 0) y += 50; // keeps the bottom label clear of the time labels
        Picture1->setCurrentY(y);
        Picture1->Print(graph::y_label(bottom, units, i));
    }
}

void GraphWindow::Title() {
    fmOption& o = *forms::fmOption;
    Picture1->setFontName(o.Combo3[0]->Text());
    Picture1->setFontSize(vb::Val(o.Combo3[1]->Text()));
    if (ticked(o.Check8[1])) {
        Picture1->setCurrentX(double(titleX()) * plot_sx);
        Picture1->setCurrentY(2220.0 * plot_sy);
        Picture1->Print(o.Text6[0]->Text());
    }
    if (ticked(o.Check8[2])) {
        Picture1->setCurrentX(double(titleX()) * plot_sx);
        Picture1->setCurrentY(2080.0 * plot_sy);
        Picture1->Print(o.Text6[1]->Text());
    }
}

void frmGraph::TickClean() {
    Picture1->LineBoxFilled(-550.0 * plot_sx, -40.0 * plot_sy, -50.0 * plot_sx, 2000.5 * plot_sy,
                            kWhite);
}

} // namespace velmora
