// The searched-row mark: one dot, four pixels wider than the curves, on every shown curve at
// the row's place and value.
#include "graph_fixture.h"

using namespace velmora;

namespace {

class SearchDot : public GraphTest {
protected:
    // The dots drawn since the last clear, in the picture's scale, with width and colour.
    struct Dot {
        QPointF at;
        int width;
        uint32_t colour;
    };
    static std::vector<Dot> dots(const GraphWindow& w) {
        std::vector<Dot> out;
        for (const plat::VbCanvas::Op& op : w.Picture1->drawn())
            if (op.kind == plat::VbCanvas::Op::DotOp)
                out.push_back({w.Picture1->fromPixel(op.a), op.width, op.colour});
        return out;
    }
    void search(GraphWindow& w, int row) {
        table->Text1->setText_(QString::number(row));
        w.RE_display();
        w.search_dot();
    }
};

TEST_F(SearchDot, MarksTheRowOnItsPageAtItsValue) {
    channels(true, false, false, false);
    fillT1(60, "25.0");
    for (GraphWindow* w : {static_cast<GraphWindow*>(rt), static_cast<GraphWindow*>(rv)}) {
        w->Text1[0]->setText_(QStringLiteral("2"));
        search(*w, 30);
        const std::vector<Dot> d = dots(*w);
        ASSERT_EQ(d.size(), 1u);
        const double x = w == rt ? 1250 : 2360; // five divisions in
        EXPECT_NEAR(d[0].at.x(), x, 1);
        EXPECT_NEAR(d[0].at.y(), 1950, 1); // 25 on the top edge
        EXPECT_EQ(d[0].width, 5);          // curve width 1 + 4
        EXPECT_EQ(d[0].colour, w->Shape1[0]->FillColor());
        EXPECT_EQ(at(*w, x, 1950), w->Shape1[0]->FillColor());
        EXPECT_EQ(w->Picture1->DrawWidth(), 1);
    }
}

TEST_F(SearchDot, SentinelsAreMarkedAtTheRangeEnds) {
    channels(true, true, false, false);
    fill(3, [](int r) {
        const QStringList t2 = {"+OL", "", "-OL"};
        const QStringList d = {"+OL", "-OL", "OFF"};
        return QStringList{"20.0", t2[r - 1], "OFF", "OFF", d[r - 1], "OFF"};
    });
    rt->Text1[3]->setText_(QStringLiteral("-2000"));
    rt->Text1[4]->setText_(QStringLiteral("200"));
    auto y = [](double v) { return (v + 2000) * 78 / 200; };
    struct Case {
        int row;
        double t2, diff;
    } cases[] = {{1, 1372, 1572}, {2, -200, -1572}, {3, -200, -1572}};
    for (const Case& c : cases) {
        search(*rt, c.row);
        const std::vector<Dot> d = dots(*rt);
        ASSERT_EQ(d.size(), 3u) << c.row; // T1, T2, T1-T2
        EXPECT_NEAR(d[1].at.y(), y(c.t2), 1) << c.row;
        EXPECT_NEAR(d[2].at.y(), y(c.diff), 1) << c.row;
    }
}

TEST_F(SearchDot, DotsAreFourPixelsWiderThanTheCurves) {
    channels(true, false, false, false);
    fillT1(10, "10.0");
    opt->Combo3[2]->setText_(QStringLiteral("3"));
    search(*rt, 5);
    ASSERT_EQ(dots(*rt).size(), 1u);
    EXPECT_EQ(dots(*rt)[0].width, 7);
    EXPECT_EQ(rt->Picture1->DrawWidth(), 3);
    // Seven pixels across the dot's row of the picture.
    const QPoint c = rt->Picture1->toPixel(5 * 250, 10 * 78).toPoint();
    int across = 0;
    for (int dx = -6; dx <= 6; ++dx)
        across += plat::fromQColor(QColor(rt->picture().pixel(c + QPoint(dx, 0)))) ==
                  rt->Shape1[0]->FillColor();
    EXPECT_EQ(across, 7);
}

TEST_F(SearchDot, SwitchedOffOrAbsentCurvesGetNoDot) {
    channels(true, true, false, false);
    fill(10, [](int) { return QStringList{"10.0", "11.0", "OFF", "OFF", "-1.0"}; });
    opt->Check2[3]->setValue(0); // T2 off
    opt->Check2[5]->setValue(1); // T4 on, but absent
    search(*rt, 5);
    const std::vector<Dot> d = dots(*rt);
    ASSERT_EQ(d.size(), 2u); // T1 and T1-T2
    EXPECT_EQ(d[0].colour, rt->Shape1[0]->FillColor());
    EXPECT_EQ(d[1].colour, rt->Shape1[4]->FillColor());
}

TEST_F(SearchDot, TheTablesSearchTurnsThePageAndMarksTheRow) {
    Module1.work_mode = kModeFile;
    channels(true, false, false, false);
    fillT1(80, "12.0");
    table->Text1->setText_(QStringLiteral("60"));
    table->Label4_Click();
    EXPECT_EQ(rv->Text1[0]->Text(), "3");
    // The page plot's own points are one pixel; the mark is five.
    std::vector<Dot> d;
    for (const Dot& dot : dots(*rv))
        if (dot.width == 5) d.push_back(dot);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_GT(lines(*rv, rv->Shape1[0]->FillColor()).size(), 0u);
    EXPECT_NEAR(d[0].at.x(), 10 * 472, 1); // row 60 is ten rows into page 3
}

} // namespace
