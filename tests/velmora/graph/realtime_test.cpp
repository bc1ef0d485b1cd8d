// The real-time step: each recorded row extends the curves by one segment, turns the page when
// it opens a new one and rescales when a value nears the top or bottom edge.
#include "graph_fixture.h"

using namespace velmora;

namespace {

class RealTime : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        Module1.work_mode = kModeRealTime;
        channels(true, true, false, false);
        // T1 and T2 make the scale; their difference is not shown.
        opt->Check2[6]->setValue(0);
        // A fresh run: only the header, the first record goes into row 1.
        g->setRows(1);
        g->setRows(2);
        Module1.rec_no = 1;
        g->setRow(1);
        rt->Show();
    }

    // One record as the recorder writes it: the cells of row rec_no, the extremes, the graph,
    // then the next empty row.
    void record(const QStringList& values) {
        const int r = Module1.rec_no;
        writeRow(r, values);
        g->setRow(r);
        table->max_min();
        rt->data_all();
        g->setRows(g->Rows() + 1);
        g->setRow(g->Row() + 1);
        ++Module1.rec_no;
    }
    // T1 at v, T2 at 20 and their difference.
    void recordT1(double v) {
        record({QString::number(v, 'f', 1), QStringLiteral("20.0"), QStringLiteral("OFF"),
                QStringLiteral("OFF"), QString::number(v - 20, 'f', 1)});
    }
    std::vector<QLineF> t1() const { return lines(*rt, curveColour(0)); }
    // Whether a pixel of `colour` lies within two pixels of a point.
    static bool near(const GraphWindow& w, double x, double y, uint32_t colour) {
        const QPoint c = w.Picture1->toPixel(x, y).toPoint();
        const QImage img = w.picture();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p = c + QPoint(dx, dy);
                if (img.rect().contains(p) && plat::fromQColor(QColor(img.pixel(p))) == colour)
                    return true;
            }
        return false;
    }
};

TEST_F(RealTime, FirstRecordSetsTheScaleAndStartsWithALevelLine) {
    recordT1(25.3);
    // Page 1; the PAGE rule does nothing with fewer than 3 grid rows.
    EXPECT_EQ(rt->Text1[0]->Text(), "1");
    // Extremes 25.3 (T1) and 20.0 (T2): units 1, bottom round(10.0) = 10.
    EXPECT_EQ(rt->Text1[3]->Text(), "10");
    EXPECT_EQ(rt->Text1[4]->Text(), "1");
    EXPECT_EQ(Module1.y_bottom, 10);
    EXPECT_EQ(Module1.y_top, 35);
    // The Y labels show the new scale.
    EXPECT_TRUE(printedTexts(*rt).contains(" 10"));
    EXPECT_TRUE(printedTexts(*rt).contains(" 35"));
    const std::vector<QLineF> l = t1();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NEAR(l[0].x1(), 0, 1);
    EXPECT_NEAR(l[0].x2(), 250, 1);
    EXPECT_NEAR(l[0].y1(), (25.3 - 10) * 78, 1);
    EXPECT_NEAR(l[0].y2(), (25.3 - 10) * 78, 1);
    EXPECT_TRUE(printedTexts(*rt).contains(timeOf(1)));
}

TEST_F(RealTime, EachRecordAddsOneSegmentFromThePreviousRecord) {
    for (int i = 0; i < 5; ++i)
        recordT1(20 + i);
    const std::vector<QLineF> l = t1();
    // Records 1 and 2 drew while the page was open; record 2 made the table big enough for
    // the PAGE rule, so what stands is the latest segments of the page.
    ASSERT_FALSE(l.empty());
    const QLineF last = l.back();
    EXPECT_NEAR(last.x1(), 4 * 250, 1);
    EXPECT_NEAR(last.x2(), 5 * 250, 1);
    const double bottom = rt->boxValue(3);
    EXPECT_NEAR(last.y1(), (23 - bottom) * 78, 1);
    EXPECT_NEAR(last.y2(), (24 - bottom) * 78, 1);
    EXPECT_TRUE(printedTexts(*rt).contains(timeOf(5)));
}

TEST_F(RealTime, ANewPageClearsThePlotAndStartsAgainAtTheLeftEdge) {
    for (int i = 1; i <= 25; ++i)
        recordT1(20 + (i % 3));
    EXPECT_EQ(rt->Text1[0]->Text(), "1");
    recordT1(21);
    EXPECT_EQ(rt->Text1[0]->Text(), "2");
    const std::vector<QLineF> l = t1();
    ASSERT_EQ(l.size(), 1u); // no line joins the previous page
    EXPECT_NEAR(l[0].x1(), 0, 1);
    EXPECT_NEAR(l[0].x2(), 250, 1);
    EXPECT_NEAR(l[0].y1(), l[0].y2(), 0.5);
    EXPECT_TRUE(printedTexts(*rt).contains(timeOf(26)));
    EXPECT_FALSE(printedTexts(*rt).contains(timeOf(25)));
}

TEST_F(RealTime, TwoRecordsADivisionAdvanceHalfADivision) {
    rt->Text1[2]->setText_(QStringLiteral("2"));
    for (int i = 1; i <= 51; ++i)
        recordT1(20);
    EXPECT_EQ(rt->Text1[0]->Text(), "2"); // a page holds 50 records
    const std::vector<QLineF> l = t1();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NEAR(l[0].x2(), 125, 1);
}

TEST_F(RealTime, AValueNearTheTopRescalesAndRedrawsThePage) {
    recordT1(20);
    recordT1(20);
    recordT1(21);
    EXPECT_EQ(Module1.y_top, 35);
    const int bottomBefore = Module1.y_bottom;
    recordT1(40); // beyond 35 - 1
    // Extremes 40 and 20: one unit a division, bottom 20 - 2 = 18, top 43.
    EXPECT_EQ(rt->Text1[3]->Text(), "18");
    EXPECT_EQ(rt->Text1[4]->Text(), "1");
    EXPECT_EQ(Module1.y_top, 43);
    EXPECT_NE(Module1.y_bottom, bottomBefore);
    const double b = rt->boxValue(3), d = rt->boxValue(4);
    auto y = [&](double v) { return (v - b) * 78 / d; };
    // The page again in the new scale, then the new segment ends at record 4.
    const std::vector<QLineF> l = t1();
    ASSERT_GE(l.size(), 4u);
    EXPECT_NEAR(l.back().x2(), 4 * 250, 1);
    EXPECT_NEAR(l.back().y2(), y(40), 1);
    EXPECT_NEAR(l.back().y1(), y(21), 1);
    // T2 was drawn afterwards in the new scale too.
    const std::vector<QLineF> t2 = lines(*rt, curveColour(1));
    ASSERT_FALSE(t2.empty());
    EXPECT_NEAR(t2.back().y2(), y(20), 1);
    EXPECT_TRUE(printedTexts(*rt).contains(graph::y_label(b, d, 5)));
}

TEST_F(RealTime, AValueAtTheThresholdDoesNotRescale) {
    recordT1(20);
    recordT1(20);
    ASSERT_EQ(Module1.y_top, 35); // extremes 20/20: bottom 10, top 35
    recordT1(34);                 // exactly y_top - y_div
    EXPECT_EQ(Module1.y_top, 35);
    EXPECT_EQ(rt->Text1[3]->Text(), "10");
}

TEST_F(RealTime, WithOneAutoBoxOffAValueBeyondTheScaleIsNotRescaled) {
    recordT1(20);
    recordT1(20);
    rt->Check3[0]->setValue(0);
    recordT1(500);
    EXPECT_EQ(Module1.y_top, 35);
    EXPECT_EQ(rt->Text1[4]->Text(), "1");
    // Drawn beyond the plot; the title band is painted white over it, the plot keeps it.
    const QLineF up = t1().back();
    auto xAt = [&up](double y) {
        return up.x1() + (up.x2() - up.x1()) * (y - up.y1()) / (up.y2() - up.y1());
    };
    EXPECT_TRUE(near(*rt, xAt(1900), 1900, curveColour(0)));
    EXPECT_FALSE(near(*rt, xAt(2100), 2100, curveColour(0)));
}

TEST_F(RealTime, NoChannelCurveTickedDrawsNothingAndKeepsThePage) {
    for (int i = 1; i <= 25; ++i)
        recordT1(20);
    for (int i = 2; i <= 5; ++i)
        opt->Check2[size_t(i)]->setValue(0);
    const int drawn = rt->Picture1->drawnCount();
    recordT1(20);
    EXPECT_EQ(rt->Text1[0]->Text(), "1");
    EXPECT_EQ(rt->Picture1->drawnCount(), drawn);
}

TEST_F(RealTime, AnAbsentChannelIsSwitchedOff) {
    channels(true, false, false, false);
    record({QStringLiteral("20.0"), QStringLiteral("OFF")});
    EXPECT_EQ(rt->Check2[1]->Value(), 0);
    EXPECT_FALSE(rt->Check2[1]->Enabled());
    EXPECT_FALSE(rt->Shape1[1]->Visible());
    EXPECT_EQ(opt->Check2[3]->Value(), 0);
    EXPECT_TRUE(lines(*rt, curveColour(1)).empty());
}

TEST_F(RealTime, NoIntervalOrNoFirstRecordDrawsNothing) {
    rt->Text1[2]->blockSignals(true);
    rt->Text1[2]->setText_(QString());
    rt->Text1[2]->blockSignals(false);
    const int drawn = rt->Picture1->drawnCount();
    recordT1(20);
    EXPECT_EQ(rt->Picture1->drawnCount(), drawn);
    EXPECT_EQ(rt->Text1[3]->Text(), "0"); // no scale either
}

TEST_F(RealTime, LimitLinesContinueRecordByRecord) {
    opt->Check2[10]->setValue(1);
    opt->limitBox(0, 0)->setText_(QStringLiteral("30"));
    for (int i = 0; i < 4; ++i)
        recordT1(20);
    const std::vector<QLineF> hi = lines(*rt, opt->Picture2[10]->BackColor());
    ASSERT_FALSE(hi.empty());
    EXPECT_NEAR(hi.back().x1(), 3 * 250, 1);
    EXPECT_NEAR(hi.back().x2(), 4 * 250, 1);
    EXPECT_NEAR(hi.back().y1(), (30 - rt->boxValue(3)) * 78 / rt->boxValue(4), 1);
}

} // namespace
