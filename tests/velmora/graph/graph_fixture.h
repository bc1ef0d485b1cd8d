#pragma once

// The started program with both graph windows, a table to plot and probes of the plot picture
// in the picture's own scale.

#include "platform/canvas.h"
#include "support/velmora_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/graph/graph_rules.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QStringList>
#include <functional>

class GraphTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        QFile::remove(root + "/program/1033.txt");
        velmora::main_proc();
        velmora::Module1.lang_entry(1421) = QStringLiteral("Nothing to review.");
        rt = &*velmora::forms::frmGraph;
        rv = &*velmora::forms::frmgraph2;
        opt = &*velmora::forms::fmOption;
        table = &*velmora::forms::FmGrid;
        g = table->MSFlexGrid1;
        // A white plot with a black frame is the easiest to probe.
        opt->Check2[8]->setValue(0);
        opt->Text6[0]->setText_(QStringLiteral("Main"));
        opt->Text6[1]->setText_(QStringLiteral("Sub"));
    }

    // Presence of T1..T4; a difference is present with both of its channels. Type K in
    // degrees Celsius: -200 .. 1372.
    static void channels(bool t1, bool t2, bool t3, bool t4) {
        auto flag = [](bool on) { return on ? velmora::kTrue : velmora::kFalse; };
        velmora::Module1State& m = velmora::Module1;
        m.ch_on = {flag(t1), flag(t2), flag(t3), flag(t4)};
        m.diff12_on = flag(t1 && t2);
        m.diff34_on = flag(t3 && t4);
        for (size_t n = 0; n < 4; ++n) {
            m.range_hi[n] = m.ch_on[n] ? 1372.0f : 0.0f;
            m.range_lo[n] = m.ch_on[n] ? -200.0f : 0.0f;
        }
    }

    static QString timeOf(int r) {
        return QStringLiteral("%1:%2:%3")
            .arg(r / 3600, 2, 10, QLatin1Char('0'))
            .arg(r / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(r % 60, 2, 10, QLatin1Char('0'));
    }

    void writeRow(int r, const QStringList& values) {
        g->setTextMatrix(r, 0, QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0')));
        g->setTextMatrix(r, 1, QStringLiteral("2024/05/01"));
        g->setTextMatrix(r, 2, timeOf(r));
        for (int i = 0; i < 6; ++i)
            g->setTextMatrix(r, 3 + i, i < values.size() ? values[i] : QStringLiteral("OFF"));
        g->setTextMatrix(r, 9, QString::fromUtf8("\u00B0C"));
    }

    // A set of n rows, each row's cells from `row` (T1..T4, T1-T2, T3-T4), with the empty row
    // after them and the extremes, as the set loaders leave the grid.
    void fill(int n, const std::function<QStringList(int)>& row) {
        g->setRows(1);
        g->setRows(2);
        g->setRows(n + 2);
        for (int r = 1; r <= n; ++r)
            writeRow(r, row(r));
        table->max_min12();
    }
    // n rows of T1 only, all at `value`.
    void fillT1(int n, const QString& value) {
        fill(n, [&](int) { return QStringList{value}; });
    }

    // The colour of the picture at a point of its scale.
    static uint32_t at(const velmora::GraphWindow& w, double x, double y) {
        return uint32_t(w.Picture1->Point(x, y));
    }
    // Texts printed since the last clear, with their anchors in the picture's scale.
    struct Printed {
        QString text;
        QPointF anchor;
    };
    static std::vector<Printed> printed(const velmora::GraphWindow& w) {
        std::vector<Printed> out;
        for (const plat::VbCanvas::Op& op : w.Picture1->drawn())
            if (op.kind == plat::VbCanvas::Op::TextOp)
                out.push_back({op.text, w.Picture1->fromPixel(op.a)});
        return out;
    }
    static QStringList printedTexts(const velmora::GraphWindow& w) {
        QStringList out;
        for (const Printed& p : printed(w))
            out << p.text;
        return out;
    }
    // Lines drawn in `colour`, end points in the picture's scale.
    static std::vector<QLineF> lines(const velmora::GraphWindow& w, uint32_t colour) {
        std::vector<QLineF> out;
        for (const plat::VbCanvas::Op& op : w.Picture1->drawn())
            if (op.kind == plat::VbCanvas::Op::LineOp && op.colour == colour)
                out.emplace_back(w.Picture1->fromPixel(op.a), w.Picture1->fromPixel(op.b));
        return out;
    }

    // The curve colour of curve i as the legend shows it.
    uint32_t curveColour(int i) const { return rt->Shape1[size_t(i)]->FillColor(); }

    velmora::frmGraph* rt = nullptr;
    velmora::frmgraph2* rv = nullptr;
    velmora::fmOption* opt = nullptr;
    velmora::FmGrid* table = nullptr;
    plat::VbFlexGrid* g = nullptr;
};
