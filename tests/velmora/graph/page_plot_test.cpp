// The page plot: the curve boxes follow the channels present, the rows of the page shown are
// joined into curves with the limit lines, and the time labels name every fifth division.
#include "graph_fixture.h"

using namespace velmora;

namespace {

class PagePlot : public GraphTest {
protected:
    // Frame and page of the real-time window with the boxes as given (no rules while they are
    // written: they run only with data, so the table is filled afterwards).
    void show(GraphWindow& w, const char* page, const char* ti, const char* bottom = "0",
              const char* units = "1") {
        w.Text1[0]->blockSignals(true);
        w.Text1[0]->setText_(QString::fromLatin1(page));
        w.Text1[0]->blockSignals(false);
        w.Text1[2]->blockSignals(true);
        w.Text1[2]->setText_(QString::fromLatin1(ti));
        w.Text1[2]->blockSignals(false);
        w.Text1[3]->blockSignals(true);
        w.Text1[3]->setText_(QString::fromLatin1(bottom));
        w.Text1[3]->blockSignals(false);
        w.Text1[4]->blockSignals(true);
        w.Text1[4]->setText_(QString::fromLatin1(units));
        w.Text1[4]->blockSignals(false);
        w.RE_display();
        w.data();
    }
};

TEST_F(PagePlot, EmptyTableChangesNothingButDataAutoStillSetsTheBoxes) {
    channels(true, true, false, false);
    rt->RE_display();
    const int drawn = rt->Picture1->drawnCount();
    rt->data();
    rv->data();
    EXPECT_EQ(rt->Picture1->drawnCount(), drawn);
    EXPECT_TRUE(rt->Check2[2]->Enabled()); // untouched
    rt->data_auto();
    EXPECT_EQ(rt->Picture1->drawnCount(), drawn);
    EXPECT_FALSE(rt->Check2[2]->Enabled());
    EXPECT_FALSE(rt->Shape1[2]->Visible());
}

TEST_F(PagePlot, AbsentCurvesAreUntickedDisabledAndSwitchedOffInTheOptions) {
    channels(true, true, false, false);
    fillT1(10, "20.0");
    show(*rt, "1", "1");
    for (int i : {0, 1, 4}) {
        EXPECT_EQ(rt->Check2[size_t(i)]->Value(), 1) << i;
        EXPECT_TRUE(rt->Check2[size_t(i)]->Enabled()) << i;
        EXPECT_TRUE(rt->Shape1[size_t(i)]->Visible()) << i;
    }
    for (int i : {2, 3, 5}) {
        EXPECT_EQ(rt->Check2[size_t(i)]->Value(), 0) << i;
        EXPECT_FALSE(rt->Check2[size_t(i)]->Enabled()) << i;
        EXPECT_FALSE(rt->Shape1[size_t(i)]->Visible()) << i;
        EXPECT_EQ(opt->Check2[size_t(i + 2)]->Value(), 0) << i;
    }
    EXPECT_EQ(opt->Check2[6]->Value(), 1);
    // The switched-off option stays off when the channel comes back.
    channels(true, true, true, true);
    show(*rt, "1", "1");
    EXPECT_TRUE(rt->Check2[2]->Enabled());
    EXPECT_EQ(rt->Check2[2]->Value(), 0);
}

TEST_F(PagePlot, OnlyADifferenceTickedDrawsNothingAtAll) {
    channels(true, true, true, true);
    fill(30, [](int) { return QStringList{"20.0", "21.0", "22.0", "23.0", "-1.0", "-1.0"}; });
    for (int i = 2; i <= 5; ++i)
        opt->Check2[size_t(i)]->setValue(0);
    rt->RE_display();
    const int drawn = rt->Picture1->drawnCount();
    rt->data();
    EXPECT_EQ(rt->Picture1->drawnCount(), drawn); // not even the time labels
}

TEST_F(PagePlot, HalfADivisionPerRowAtTwoRecordsADivision) {
    channels(true, false, false, false);
    // Values 0.5 .. 15: all inside the plot.
    fill(30, [](int r) { return QStringList{QString::number(r / 2.0, 'f', 1)}; });
    show(*rt, "1", "2");
    const std::vector<QLineF> t1 = lines(*rt, curveColour(0));
    ASSERT_EQ(t1.size(), 30u);
    // The first segment is a level lead-in from the left edge to row 1.
    EXPECT_NEAR(t1[0].x1(), 0, 2);
    EXPECT_NEAR(t1[0].x2(), 125, 2);
    EXPECT_NEAR(t1[0].y1(), 39, 1);
    EXPECT_NEAR(t1[0].y2(), 39, 1);
    // Then row to row, ending at row 30 on 15 divisions.
    EXPECT_NEAR(t1[1].x2(), 250, 2);
    EXPECT_NEAR(t1[1].y2(), 78, 1);
    EXPECT_NEAR(t1[29].x2(), 3750, 2);
    EXPECT_NEAR(t1[29].y2(), 15 * 78, 1);
    // Time labels of rows 1, 10, 20 and 30; rows 40 and 50 are not there yet.
    QStringList texts = printedTexts(*rt);
    for (int r : {1, 10, 20, 30})
        EXPECT_TRUE(texts.contains(timeOf(r))) << r;
    for (int r : {40, 50})
        EXPECT_FALSE(texts.contains(timeOf(r))) << r;
    for (const Printed& p : printed(*rt)) {
        if (p.text == timeOf(1)) {
            EXPECT_NEAR(p.anchor.x(), 0, 20);
        }
        if (p.text == timeOf(10)) {
            EXPECT_NEAR(p.anchor.x(), 1250 - 400, 20);
        }
        if (p.text == timeOf(30)) {
            EXPECT_NEAR(p.anchor.x(), 3750 - 400, 20);
            EXPECT_NEAR(p.anchor.y(), -50, 10);
        }
    }
}

TEST_F(PagePlot, SecondPageShowsRows26To50) {
    channels(true, false, false, false);
    fill(60, [](int r) { return QStringList{QString::number(r % 20) + ".0"}; });
    show(*rt, "2", "1");
    const std::vector<QLineF> t1 = lines(*rt, curveColour(0));
    ASSERT_EQ(t1.size(), 25u);
    EXPECT_NEAR(t1[0].x1(), 0, 2);
    EXPECT_NEAR(t1[0].y1(), 6 * 78, 1); // row 26 at its own value
    EXPECT_NEAR(t1[24].x2(), 6250, 2);  // row 50 on the right edge
    EXPECT_NEAR(t1[24].y2(), 10 * 78, 1);
    const QStringList texts = printedTexts(*rt);
    for (int r : {26, 30, 35, 40, 45, 50})
        EXPECT_TRUE(texts.contains(timeOf(r))) << r;
    EXPECT_FALSE(texts.contains(timeOf(25)));
    EXPECT_FALSE(texts.contains(timeOf(51)));
}

TEST_F(PagePlot, SentinelsArePlottedAtTheRangeEnds) {
    channels(true, true, false, false);
    const QStringList t1 = {"+OL", "-OL", "OFF", "", "10.0"};
    const QStringList d12 = {"+OL", "-OL", "OFF", "5.0", "5.0"};
    fill(5, [&](int r) { return QStringList{t1[r - 1], "0.0", "OFF", "OFF", d12[r - 1], "OFF"}; });
    // A scale that shows all of them.
    show(*rt, "1", "1", "-2000", "200");
    const std::vector<QLineF> a = lines(*rt, curveColour(0));
    ASSERT_EQ(a.size(), 5u);
    auto y = [](double v) { return (v + 2000) * 78 / 200; };
    EXPECT_NEAR(a[0].y2(), y(1372), 1);
    EXPECT_NEAR(a[1].y2(), y(-200), 1);
    EXPECT_NEAR(a[2].y2(), y(-200), 1);
    EXPECT_NEAR(a[3].y2(), y(-200), 1);
    const std::vector<QLineF> d = lines(*rt, curveColour(4));
    ASSERT_EQ(d.size(), 5u);
    EXPECT_NEAR(d[0].y2(), y(1572), 1);
    EXPECT_NEAR(d[1].y2(), y(-1572), 1);
    EXPECT_NEAR(d[2].y2(), y(-1572), 1);
}

TEST_F(PagePlot, PageBeyondTheDataDrawsNothingOverTheFrame) {
    channels(true, false, false, false);
    fillT1(50, "20.0");
    rt->Text1[0]->blockSignals(true);
    rt->Text1[0]->setText_(QStringLiteral("3"));
    rt->Text1[0]->blockSignals(false);
    rt->RE_display();
    const int drawn = rt->Picture1->drawnCount();
    rt->data();
    EXPECT_EQ(rt->Picture1->drawnCount(), drawn);
}

TEST_F(PagePlot, LimitLinesGoWithTheirChannelsCurve) {
    channels(true, true, false, false);
    fill(10, [](int) { return QStringList{"5.0", "6.0"}; });
    opt->Check2[10]->setValue(1); // T1 Hi
    opt->Check2[15]->setValue(1); // T2 Low
    opt->limitBox(0, 0)->setText_(QStringLiteral("20"));
    opt->limitBox(1, 1)->setText_(QStringLiteral("2.5"));
    const uint32_t hi = opt->Picture2[10]->BackColor();
    const uint32_t low = opt->Picture2[15]->BackColor();
    show(*rt, "1", "1");
    std::vector<QLineF> h = lines(*rt, hi);
    ASSERT_EQ(h.size(), 10u);
    EXPECT_NEAR(h[0].x1(), 0, 2);
    EXPECT_NEAR(h[9].x2(), 2500, 2);
    for (const QLineF& l : h)
        EXPECT_NEAR(l.y1(), 20 * 78, 1);
    EXPECT_EQ(lines(*rt, low).size(), 10u);
    // Without T1's curve its Hi line goes too.
    opt->Check2[2]->setValue(0);
    show(*rt, "1", "1");
    EXPECT_EQ(lines(*rt, hi).size(), 0u);
    EXPECT_EQ(lines(*rt, low).size(), 10u);
}

TEST_F(PagePlot, ValuesBelowTheScaleArePaintedOverByTheLabelBand) {
    channels(true, false, false, false);
    fillT1(25, "-2.0"); // 2 units below the bottom: y = -156, inside the picture
    show(*rt, "1", "1");
    EXPECT_EQ(at(*rt, 3000, -156), 0xFFFFFFu); // under the white band
    // Segments wholly under the band are gone from the picture for good.
    EXPECT_LT(lines(*rt, curveColour(0)).size(), 25u);
}

TEST_F(PagePlot, DataAutoKeepsTheEndOfEachDrawnCurve) {
    channels(true, true, false, false);
    fill(30, [](int r) { return QStringList{QString::number(r) + ".0", "3.0"}; });
    rt->setLast_pt(2, QPointF(-1, -1));
    rt->Text1[0]->blockSignals(true);
    rt->Text1[0]->setText_(QStringLiteral("2"));
    rt->Text1[0]->blockSignals(false);
    rt->RE_display();
    rt->data_auto();
    // Page 2 holds rows 26..30: T1 ends at row 30.
    EXPECT_NEAR(rt->last_pt(0).x(), 5 * 250, 0.01);
    EXPECT_NEAR(rt->last_pt(0).y(), 30 * 78, 0.01);
    EXPECT_NEAR(rt->last_pt(1).y(), 3 * 78, 0.01);
    EXPECT_EQ(rt->last_pt(2), QPointF(-1, -1)); // T3 is absent
}

TEST_F(PagePlot, ReviewWindowUsesItsWiderPlotAndLabelPlaces) {
    channels(true, false, false, false);
    Module1.work_mode = kModeFile;
    fillT1(25, "20.0");
    show(*rv, "1", "1");
    const std::vector<QLineF> t1 = lines(*rv, rv->Shape1[0]->FillColor());
    ASSERT_EQ(t1.size(), 25u);
    EXPECT_NEAR(t1[24].x2(), 11800, 2);
    bool found = false;
    for (const Printed& p : printed(*rv)) {
        if (p.text != timeOf(5)) continue;
        found = true;
        EXPECT_NEAR(p.anchor.x(), 5 * 472 - 472, 20);
    }
    EXPECT_TRUE(found);
}

} // namespace
