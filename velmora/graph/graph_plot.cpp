// The curves: the page plot of the table's rows, the real-time step that extends the graph by
// each recorded row, and the mark of a searched row.

#include "platform/flexgrid.h"
#include "platform/vbfmt.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/graph/graph_rules.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <cmath>
#include <vector>

namespace velmora {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kTimeColumn = 2;
// Options of the curves (index + 2), the Hi lines (10 + channel) and Low lines (14 + channel).
constexpr int kFirstCurveOption = 2;
constexpr int kFirstHiOption = 10;
constexpr int kFirstLowOption = 14;

bool ticked(const plat::VbCheckBox* box) {
    return box && box->Value() == 1;
}

plat::VbFlexGrid& grid() {
    return *forms::FmGrid->MSFlexGrid1;
}

graph::SentinelValues sentinels(int curve) {
    return graph::sentinel_values(curve, Module1.range_hi, Module1.range_lo);
}

float cellValue(int row, int curve) {
    return graph::plot_value(grid().TextMatrix(row, graph::curve_column(curve)), sentinels(curve));
}

// A limit line: whether it is switched on for a present channel whose curve is shown, and
// its value.
struct Limit {
    int channel;
    int index; // 0 Hi, 1 Low
};
constexpr Limit kLimits[8] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};

int limitOption(const Limit& l) {
    return (l.index == 0 ? kFirstHiOption : kFirstLowOption) + l.channel;
}

bool limitDrawn(const Limit& l) {
    fmOption& o = *forms::fmOption;
    return Module1.ch_on[size_t(l.channel)] != 0 &&
           ticked(o.Check2[size_t(kFirstCurveOption + l.channel)]) &&
           ticked(o.Check2[size_t(limitOption(l))]);
}

double limitValue(const Limit& l) {
    plat::VbTextBox* box = forms::fmOption->limitBox(l.channel, l.index);
    return box ? vb::Val(box->Text()) : 0;
}

uint32_t limitColour(const Limit& l) {
    return forms::fmOption->Picture2[size_t(limitOption(l))]->BackColor();
}

} // namespace

// ---- shared pieces ----

bool GraphWindow::curvePresent(int curve) {
    if (curve < 4) return Module1.ch_on[size_t(curve)] != 0;
    return (curve == 4 ? Module1.diff12_on : Module1.diff34_on) != 0;
}

bool GraphWindow::curveSwitchedOn(int curve) {
    return ticked(forms::fmOption->Check2[size_t(kFirstCurveOption + curve)]);
}

int GraphWindow::curveWidth() {
    int16_t w = 1;
    if (!vb::CInt(vb::Val(forms::fmOption->Combo3[2]->Text()), w)) w = 1;
    return w;
}

uint32_t GraphWindow::curveColour(int curve) const {
    return Shape1[size_t(curve)]->FillColor();
}

void GraphWindow::syncCurveBoxes() {
    for (int i = 0; i < graph::kCurves; ++i) {
        plat::VbCheckBox* box = Check2[size_t(i)];
        if (curvePresent(i)) {
            box->setEnabled_(true);
            Shape1[size_t(i)]->setVisible_(true);
            box->setValue(curveSwitchedOn(i) ? 1 : 0);
        } else {
            box->setValue(0);
            box->setEnabled_(false);
            Shape1[size_t(i)]->setVisible_(false);
        }
    }
}

void GraphWindow::syncLegendColours() {
    fmOption& o = *forms::fmOption;
    for (int i = 0; i < graph::kCurves; ++i)
        Shape1[size_t(i)]->setFillColor(o.Picture2[size_t(kFirstCurveOption + i)]->BackColor());
}

void GraphWindow::paintBands() {
    const double right = graph::kDivisions * double(x_step);
    Picture1->LineBoxFilled(0, 1960.0 * plot_sy, right, 2250.0 * plot_sy, kWhite);
    Title();
    // The -10 keeps the plot's bottom edge; it is not scaled.
    Picture1->LineBoxFilled(0, -10, right, -250.0 * plot_sy, kWhite);
}

void GraphWindow::timeLabels(int page, float ti, int32_t lastRow) {
    plat::VbFlexGrid& g = grid();
    for (int k = 0; k <= 5; ++k) {
        const int32_t row = graph::label_row(page, ti, k);
        if (row > lastRow) continue;
        Picture1->setCurrentY(-50.0 * plot_sy);
        if (k == 0) {
            Picture1->setCurrentX(0);
            Picture1->Print(g.TextMatrix(row + 1, kTimeColumn));
        } else {
            Picture1->setCurrentX(timeLabelX(k));
            Picture1->Print(g.TextMatrix(row, kTimeColumn));
        }
    }
}

// ---- the page plot ----

void GraphWindow::data() {
    pagePlot(true, false);
}

void frmGraph::data_auto() {
    pagePlot(false, true);
}

void GraphWindow::pagePlot(bool emptyTest, bool keepEnds) {
    plat::VbFlexGrid& g = grid();
    if (emptyTest && g.TextMatrix(1, 3).isEmpty()) return;
    syncCurveBoxes();
    // With no channel curve ticked nothing is drawn, not even a difference.
    bool anyChannel = false;
    for (int i = 0; i < 4; ++i)
        anyChannel = anyChannel || Check2[size_t(i)]->Value() != 0;
    if (!anyChannel) return;

    plat::VbCanvas& p = *Picture1;
    p.setDrawStyle(plat::vbSolid);
    y_step = graph::y_step_of(plot_sy);
    x_step = graph::x_step_of(m_plotW, plot_sx);
    const float ti = float(boxValue(2));
    if (ti <= 0) return;
    syncLegendColours();
    int16_t page = 0;
    if (!vb::CInt(boxValue(0), page) || page == 0) return;
    // A page below 1 holds no rows; its rows would reach into the header.
    if (page < 0) return;
    const graph::PageRows rows = graph::page_rows(page, ti);
    const int32_t lastData = g.Rows() - 2;
    if (rows.first > lastData) return;

    std::array<float, graph::kCurves> prev{};
    for (int i = 0; i < graph::kCurves; ++i)
        if (curvePresent(i)) prev[size_t(i)] = cellValue(rows.first, i);
    const float bottom = float(boxValue(3));
    const float units = float(boxValue(4));
    // Without units a division no value has a height; the frame stays empty.
    if (units == 0) return;

    // Nothing below changes the options or the boxes, so what each row needs of them is read
    // once for the page.
    struct Curve {
        int index;
        uint32_t colour;
        int column;
        graph::SentinelValues sentinels;
    };
    std::vector<Curve> curves;
    for (int i = 0; i < graph::kCurves; ++i)
        if (curvePresent(i) && curveSwitchedOn(i))
            curves.push_back({i, curveColour(i), graph::curve_column(i), sentinels(i)});
    struct LimitLine {
        double value;
        uint32_t colour;
    };
    std::vector<LimitLine> limits;
    for (const Limit& l : kLimits)
        if (limitDrawn(l)) limits.push_back({limitValue(l), limitColour(l)});

    const int width = curveWidth();
    auto x = [&](int32_t r) { return graph::x_of_row(r, page, ti, x_step); };
    auto y = [&](double v) { return graph::y_of_value(v, bottom, units, y_step); };
    int32_t drawn = 0;
    for (int32_t r = rows.first; r <= rows.last; ++r) {
        if (r > lastData) break;
        const double x0 = x(r - 1), x1 = x(r);
        for (const Curve& c : curves) {
            float& value = prev[size_t(c.index)];
            p.PSet(x0, y(value), c.colour);
            value = graph::plot_value(g.TextMatrix(r, c.column), c.sentinels);
            p.setDrawWidth(width);
            p.LineTo(x1, y(value), c.colour);
            if (keepEnds) m_lastPt[c.index] = QPointF(p.CurrentX(), p.CurrentY());
        }
        for (const LimitLine& l : limits) {
            const double v = y(l.value);
            p.PSet(x0, v, l.colour);
            p.setDrawWidth(width);
            p.LineTo(x1, v, l.colour);
        }
        drawn = r;
    }
    if (drawn == 0) return;
    // The bands, titles and time labels of each row's pass cover those of the rows before
    // it at the same places, so the last row's pass alone leaves the same picture.
    paintBands();
    labelPen();
    timeLabels(page, ti, drawn);
}

// ---- one recorded row ----

void frmGraph::data_all() {
    Module1State& m = Module1;
    plat::VbFlexGrid& g = grid();
    const float ti = float(boxValue(2));
    if (ti <= 0) return;
    if (g.TextMatrix(1, 3).isEmpty()) return;
    syncCurveBoxes();
    bool anyChannel = false;
    for (int i = 0; i < 4; ++i)
        anyChannel = anyChannel || Check2[size_t(i)]->Value() != 0;
    if (!anyChannel) return;

    plat::VbCanvas& p = *Picture1;
    p.setDrawStyle(plat::vbSolid);
    x_step = graph::x_step_of(m_plotW, plot_sx);
    y_step = graph::y_step_of(plot_sy);
    syncLegendColours();

    const int32_t rec = m.rec_no;
    const int page = graph::record_page(rec, ti);
    // A new page (or another page shown) redraws through the PAGE box's rule.
    setBox(0, QString::number(page));
    const int32_t first = graph::page_rows(page, ti).first;

    std::array<float, graph::kCurves> current{};
    if (g.Row() - first < 1) {
        for (int i = 0; i < graph::kCurves; ++i)
            if (curvePresent(i)) current[size_t(i)] = cellValue(first, i);
        if (first == 1) {
            forms::MainFm->Tick_text();
            TickClean();
            TickTextX();
            Title();
        }
    } else {
        const int previous = g.Row() - 1;
        for (int i = 0; i < graph::kCurves; ++i) {
            const QString cell = g.TextMatrix(previous, graph::curve_column(i));
            double v = 0;
            if (vb::ToDouble(cell, v))
                current[size_t(i)] = float(v);
            else if (curvePresent(i))
                current[size_t(i)] = graph::plot_value(cell, sentinels(i));
        }
    }

    float bottom = float(boxValue(3));
    float units = float(boxValue(4));
    // The units rule keeps the box above 0; a box left at 0 before the first row would give
    // no heights at all, so nothing is drawn until it is corrected.
    if (units == 0) return;
    auto x = [&](int32_t r) { return graph::x_of_row(r, page, ti, x_step); };
    auto y = [&](double v) { return graph::y_of_value(v, bottom, units, y_step); };
    const bool bothAuto = Check3[0]->Value() == 1 && Check3[1]->Value() == 1;
    const int width = curveWidth();

    for (int i = 0; i < graph::kCurves; ++i) {
        if (!curvePresent(i) || !curveSwitchedOn(i)) continue;
        const QPointF start(x(rec - 1), y(current[size_t(i)]));
        const float value = cellValue(rec, i);
        current[size_t(i)] = value;
        if (!bothAuto || !graph::near_edge(value, m.y_top, m.y_bottom, m.y_div)) {
            p.setDrawWidth(width);
            p.Line(start.x(), start.y(), x(rec), y(value), curveColour(i));
            continue;
        }
        // Rescale: new scale, the page again up to the previous record, then the new
        // segments of the curves handled so far.
        forms::MainFm->Tick_text();
        RE_display();
        data_auto();
        bottom = float(boxValue(3));
        units = float(boxValue(4));
        if (units == 0) return;
        if (rec == first)
            for (int j = 0; j <= i; ++j)
                m_lastPt[j] = QPointF(x(rec - 1), y(current[size_t(j)]));
        p.setDrawWidth(width);
        p.Line(m_lastPt[i].x(), m_lastPt[i].y(), x(rec), y(value), curveColour(i));
        for (int j = 0; j < i; ++j) {
            if (!curvePresent(j) || !curveSwitchedOn(j)) continue;
            p.Line(m_lastPt[j].x(), m_lastPt[j].y(), x(rec), y(current[size_t(j)]), curveColour(j));
        }
        paintBands();
    }

    for (const Limit& l : kLimits) {
        if (!limitDrawn(l)) continue;
        const double v = limitValue(l);
        p.setDrawWidth(width);
        p.Line(x(rec - 1), y(v), x(rec), y(v), limitColour(l));
    }
    paintBands();
    labelPen();
    timeLabels(page, ti, rec);
}

// ---- searched row ----

void GraphWindow::search_dot() {
    fmOption& o = *forms::fmOption;
    int16_t row = 0;
    if (!vb::CInt(vb::Val(forms::FmGrid->Text1->Text()), row)) return;
    y_step = graph::y_step_of(plot_sy);
    x_step = graph::x_step_of(m_plotW, plot_sx);
    const float ti = float(boxValue(2));
    const float bottom = float(boxValue(3));
    const float units = float(boxValue(4));
    // The box rules keep both above 0 once the table has rows; a dot cannot be placed
    // without them.
    if (ti <= 0 || units == 0) return;
    const int width = curveWidth();
    Picture1->setDrawWidth(width + 4);
    for (int i = 0; i < graph::kCurves; ++i) {
        if (!curvePresent(i) || !ticked(o.Check2[size_t(kFirstCurveOption + i)])) continue;
        const float v = cellValue(row, i);
        const double page = boxValue(0);
        const double x =
            (double(row) - (page - 1) * graph::kDivisions * double(ti)) * double(x_step) / ti;
        Picture1->PSet(x, graph::y_of_value(v, bottom, units, y_step), curveColour(i));
    }
    Picture1->setDrawWidth(width);
}

} // namespace velmora
