// The automatic vertical scale of the graph of the current work mode: units a division and
// bottom value from the extremes of the plotted channels and differences and from the limit
// lines that are switched on, written into the graph's scale boxes as far as its Auto boxes
// ask for it.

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

namespace velmora {

namespace {

bool ticked(const plat::VbCheckBox* box) {
    return box && box->Value() == 1;
}

// The value of an extreme's text: a number as it stands, else what its sentinel stands for.
QString extremeText(const QString& text, float over, float other) {
    if (vb::IsNumeric(text)) return text;
    return vb::CStrSingle(text == kOverHigh ? over : other);
}

float numberOf(const QString& text) {
    double v = 0;
    vb::ToDouble(text, v);
    return float(v);
}

// A difference extreme that is no number is replaced, for good, by the number it stands for.
void settleDifference(QString& extreme, int secondChannel) {
    if (vb::IsNumeric(extreme)) return;
    const float hi = Module1.range_hi[size_t(secondChannel)];
    const float lo = Module1.range_lo[size_t(secondChannel)];
    extreme = vb::CStrSingle(extreme == kOverHigh ? float(std::abs(lo) + std::abs(hi)) : lo - hi);
}

// Clears scale_busy however the routine ends.
struct BusyScope {
    BusyScope() { Module1.scale_busy = kTrue; }
    ~BusyScope() { Module1.scale_busy = kFalse; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace

void MainFm::Tick_text() {
    Module1State& m = Module1;
    FmGrid& table = *forms::FmGrid;
    fmOption& o = *forms::fmOption;
    if (table.MSFlexGrid1->TextMatrix(1, 3).isEmpty()) return;
    bool anyChannel = false;
    for (int i = 2; i <= 5; ++i)
        anyChannel = anyChannel || ticked(o.Check2[size_t(i)]);
    if (!anyChannel) return;

    BusyScope busy;
    m.extent_max = 0;
    m.extent_min = 0;
    std::vector<float> values;
    values.reserve(20);

    for (int i = 0; i < 4; ++i) {
        const auto n = size_t(i);
        if (m.ch_on[n] == 0 || !ticked(o.Check2[n + 2])) continue;
        const QString maxText =
            extremeText(table.Label20[n]->Caption(), m.range_hi[n], m.range_lo[n]);
        const QString minText =
            extremeText(table.Label21[n]->Caption(), m.range_hi[n], m.range_lo[n]);
        values.push_back(numberOf(maxText));
        values.push_back(numberOf(minText));
    }
    struct Difference {
        int16_t on;
        int option;
        QString* max;
        QString* min;
        int second;
    };
    const Difference differences[] = {{m.diff12_on, 6, &m.diff12_max, &m.diff12_min, 1},
                                      {m.diff34_on, 7, &m.diff34_max, &m.diff34_min, 3}};
    for (const Difference& d : differences) {
        if (d.on == 0 || !ticked(o.Check2[size_t(d.option)])) continue;
        settleDifference(*d.max, d.second);
        settleDifference(*d.min, d.second);
        values.push_back(numberOf(*d.max));
        values.push_back(numberOf(*d.min));
    }
    for (int i = 0; i < 4; ++i) {
        if (m.ch_on[size_t(i)] == 0) continue;
        if (ticked(o.Check2[size_t(10 + i)]))
            values.push_back(float(vb::Val(o.limitBox(i, 0)->Text())));
        if (ticked(o.Check2[size_t(14 + i)]))
            values.push_back(float(vb::Val(o.limitBox(i, 1)->Text())));
    }

    const graph::Extent extent = graph::extent_of(values);
    m.tick_max = extent.max;
    m.tick_min = extent.min;
    m.extent_max = extent.max;
    m.extent_min = extent.min;
    const graph::UnitsChoice choice = graph::choose_units(extent);
    m.y_div = choice.units;
    auto bottomFor = [&](float units) { return graph::auto_bottom(extent, choice.margin, units); };
    auto fallsShort = [&](float units) {
        return graph::top_falls_short(extent, units, bottomFor(units));
    };

    if (m.work_mode == kModeRealTime) {
        frmGraph& g = *forms::frmGraph;
        const bool unitsAuto = ticked(g.Check3[0]);
        const bool bottomAuto = ticked(g.Check3[1]);
        if (unitsAuto && bottomAuto) {
            m.y_bottom = bottomFor(m.y_div);
            if (fallsShort(m.y_div)) {
                m.y_div += 1;
                m.y_bottom = bottomFor(m.y_div);
            }
            g.Text1[3]->setText_(QString::number(bottomFor(m.y_div)));
            g.Text1[4]->setText_(vb::CStrSingle(m.y_div));
        } else if (unitsAuto) {
            if (fallsShort(m.y_div)) m.y_div += 1;
            m.y_bottom = graph::round32(g.boxValue(3));
            g.Text1[4]->setText_(vb::CStrSingle(m.y_div));
        } else if (bottomAuto) {
            m.y_div = float(g.boxValue(4));
            m.y_bottom = bottomFor(m.y_div);
            if (fallsShort(m.y_div)) {
                m.y_div += 1;
                m.y_bottom = bottomFor(m.y_div);
            }
            g.Text1[3]->setText_(QString::number(bottomFor(m.y_div)));
        } else {
            m.y_div = float(g.boxValue(4));
            m.y_bottom = graph::round32(g.boxValue(3));
        }
        m.y_top = graph::round32(25.0 * double(m.y_div) + m.y_bottom);
        return;
    }

    // The review graph: the units are always the computed ones; y_bottom and y_top belong to
    // the real-time graph and stay.
    frmgraph2& g = *forms::frmgraph2;
    if (fallsShort(m.y_div)) m.y_div += 1;
    if (ticked(g.Check3[1])) g.Text1[3]->setText_(QString::number(bottomFor(m.y_div)));
    if (ticked(g.Check3[0])) g.Text1[4]->setText_(vb::CStrSingle(m.y_div));
}

} // namespace velmora
