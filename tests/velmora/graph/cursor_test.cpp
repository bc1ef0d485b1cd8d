// The crosshair cursor: snapping to records and curves without widgets, and the three mouse
// handlers of both graph windows on a small table.
#include "graph_fixture.h"
#include "velmora/graph/graph_cursor.h"

#include <cmath>

using namespace velmora;
using namespace velmora::graph;

namespace {

// ---- plain functions ----

// A view of the real-time plot at factor 1 over a table held in a vector of rows.
struct Table {
    std::vector<std::array<QString, 6>> rows; // data rows 1..n, curves T1..T3-T4
    CursorView view(float plotWidth = kRealTimePlotWidth) const {
        CursorView v;
        v.plotWidth = plotWidth;
        v.page = 1;
        v.ti = 1;
        v.bottom = 0;
        v.units = 100;
        v.gridRows = int(rows.size()) + 2;
        v.cell = [this](int r, int c) {
            if (r < 1 || r > int(rows.size()) || c < 3 || c > 8) return QString();
            return rows[size_t(r - 1)][size_t(c - 3)];
        };
        v.eligible = {true, true, false, false, false, false};
        v.sentinels = {};
        return v;
    }
};

TEST(CursorRules, RecordStepAndRowOfAPosition) {
    struct Case {
        float plotWidth;
        double ti, page, x;
        double snapped;
        int32_t row;
    };
    const Case cases[] = {
        {kRealTimePlotWidth, 1, 1, 0, 0, 0},        // left of the first record: the header
        {kRealTimePlotWidth, 1, 1, 249.9, 0, 0},    //
        {kRealTimePlotWidth, 1, 1, 250, 250, 1},    // first record
        {kRealTimePlotWidth, 1, 1, 6249, 6000, 24}, //
        {kRealTimePlotWidth, 2, 1, 130, 125, 1},    // two records a division
        {kRealTimePlotWidth, 1, 2, 10, 0, 25},      // page 2 starts after row 25
        {kRealTimePlotWidth, 3, 4, 510, 500, 231},  // (4 - 1) x 75 + 6
        {kReviewPlotWidth, 1, 1, 500, 472, 1},      // review: 472 a record
        {kRealTimePlotWidth, 0, 1, 260, 250, 1},    // an empty interval box counts as 1
    };
    for (const Case& c : cases) {
        const float s = record_width(c.plotWidth, c.ti);
        const double x = snap_to_record(c.x, s);
        EXPECT_NEAR(x, c.snapped, 1e-3) << c.x << " ti " << c.ti;
        EXPECT_EQ(cursor_row_of(x, s, c.page, c.ti), c.row) << c.x << " page " << c.page;
    }
    // Rows that do not fit a row number never become usable.
    EXPECT_EQ(cursor_row_of(250, 250, 1e12, 59), -1);
    EXPECT_FALSE(row_usable(-1, 100));
    EXPECT_FALSE(row_usable(0, 100));
    EXPECT_TRUE(row_usable(98, 100));
    EXPECT_FALSE(row_usable(99, 100)); // the empty last row
}

TEST(CursorRules, FirstEligibleCurveWithinTheSnapDistanceWins) {
    const std::array<double, 6> h = {590, 510, 500, 500, 500, 500};
    // T1 at 90 from the pointer and T2 at 10: T1.
    EXPECT_EQ(snap_curve(h, {true, true, true, true, true, true}, 500), 0);
    // T1 switched off or absent: T2, never the farther-on curves before it.
    EXPECT_EQ(snap_curve(h, {false, true, true, true, true, true}, 500), 1);
    EXPECT_EQ(snap_curve(h, {false, false, false, false, false, false}, 500), -1);
    // Exactly 100 away is out.
    EXPECT_EQ(snap_curve({600, 0, 0, 0, 0, 0}, {true, false, false, false, false, false}, 500), -1);
    EXPECT_EQ(snap_curve({599.9, 0, 0, 0, 0, 0}, {true, false, false, false, false, false}, 500),
              0);
    // A height that cannot be computed (units 0) catches nothing.
    const double nan = curve_height(20, 0, 0, 1);
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(snap_curve({nan, 0, 0, 0, 0, 0}, {true, false, false, false, false, false}, 0), -1);
}

TEST(CursorRules, DifferenceSentinelsSnapAtTheSecondChannelsRangeSpan) {
    // T2 of type K in degrees Celsius: -200 .. 1372, so "+OL" is 1572 and "-OL" is -1572.
    const std::array<float, 4> hi = {1372, 1372, 0, 0}, lo = {-200, -200, 0, 0};
    Table t;
    t.rows = {{"10.0", "OFF", "OFF", "OFF", "+OL", "OFF"},
              {"10.0", "OFF", "OFF", "OFF", "-OL", "OFF"}};
    CursorView v = t.view();
    v.bottom = -2000;
    v.units = 200;
    v.eligible = {false, false, false, false, true, false};
    for (int i = 0; i < 6; ++i)
        v.sentinels[size_t(i)] = sentinel_values(i, hi, lo);
    const double over = (1572.0 + 2000) * 78 / 200, under = (-1572.0 + 2000) * 78 / 200;
    EXPECT_NEAR(curve_heights(v, 1)[4], over, 1e-3);
    EXPECT_NEAR(curve_heights(v, 2)[4], under, 1e-3);
    const CursorPlace p = place_on_move(v, 260, over + 50);
    EXPECT_EQ(p.row, 1);
    EXPECT_EQ(p.curve, 4);
    EXPECT_NEAR(p.y, over, 1e-3);
}

TEST(CursorRules, PressAndMovePlacement) {
    Table t;
    for (int r = 1; r <= 30; ++r)
        t.rows.push_back({"5.0", "10.0", "OFF", "OFF", "OFF", "OFF"}); // heights 3.9 and 7.8
    const CursorView v = t.view();
    // The press area reaches one record past the plot's right edge, bounds included.
    EXPECT_TRUE(press_accepted(v, 0, 0));
    EXPECT_TRUE(press_accepted(v, 6500, 1950));
    EXPECT_FALSE(press_accepted(v, 6500.1, 100));
    EXPECT_FALSE(press_accepted(v, -0.1, 100));
    EXPECT_FALSE(press_accepted(v, 100, 1950.1));

    // Left of the first record: the real-time press stays on the header row, the review-style
    // press and every move land on the first record.
    CursorPlace p = place_on_press(v, 100, 50, false);
    EXPECT_EQ(p.x, 0);
    EXPECT_FALSE(p.usable);
    EXPECT_EQ(p.curve, -1);
    EXPECT_EQ(p.y, 50);
    p = place_on_press(v, 100, 50, true);
    EXPECT_EQ(p.x, 250);
    EXPECT_EQ(p.row, 1);
    EXPECT_EQ(p.curve, 0);
    EXPECT_NEAR(p.y, 3.9, 1e-4);
    p = place_on_move(v, -500, 50);
    EXPECT_EQ(p.x, 250);
    EXPECT_EQ(p.row, 1);

    // A curve below the plot is caught from near y = 0 and drawn on the bottom edge; the label
    // keeps the snapped X and the clamped pointer Y.
    CursorView low = v;
    low.bottom = 50;
    p = place_on_move(low, 1010, -40);
    EXPECT_EQ(p.curve, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.label, QPointF(1000 + 80, 0 + 300));

    // Beyond the right edge: the page's last record (row 25), where the line is drawn, for
    // a move and for a press alike.
    p = place_on_move(v, 9000, 2500);
    EXPECT_EQ(p.row, 25);
    EXPECT_EQ(p.x, 6250);
    EXPECT_EQ(p.y, 1950);
    EXPECT_EQ(p.label, QPointF(6250 + 80, 1950 + 300));
    EXPECT_EQ(place_on_press(v, 6500, 100, false).row, 25);
    CursorView slow = v;
    slow.ti = 3;
    EXPECT_EQ(place_on_move(slow, 9000, 100).row, 75);

    // Beyond the last table row: the line follows the pointer, nothing is caught.
    CursorView page2 = v;
    page2.page = 2;
    p = place_on_move(page2, 1500, 4);
    EXPECT_EQ(p.row, 31);
    EXPECT_FALSE(p.usable);
    EXPECT_EQ(p.curve, -1);
    EXPECT_EQ(p.y, 4);
}

// ---- the windows ----

class Cursor : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        opt->Check2[0]->setValue(1);
        channels(true, true, false, false);
        // T1 at 500 and T2 at 1000 on a plot from 0 at 100 a division: heights 390 and 780.
        fill(60, [](int r) {
            return QStringList{r == 3 ? "+OL" : "500.0", "1000.0", "OFF", "OFF", "-500.0", "OFF"};
        });
        for (GraphWindow* w : windows()) {
            w->plot_sx = 1;
            w->plot_sy = 1;
            w->applyPictureScale();
            w->Text1[0]->setText_(QStringLiteral("1"));
            w->Text1[2]->setText_(QStringLiteral("1"));
            w->Text1[3]->setText_(QStringLiteral("0"));
            w->Text1[4]->setText_(QStringLiteral("100"));
        }
    }
    std::vector<GraphWindow*> windows() const { return {rt, rv}; }
    // x of record k of page 1.
    static double recordX(const GraphWindow& w, int k) { return k * double(w.plot_w()) / 25; }
};

TEST_F(Cursor, BoxesAsSetUp) {
    for (GraphWindow* w : windows()) {
        EXPECT_EQ(w->boxValue(0), 1);
        EXPECT_EQ(w->boxValue(2), 1);
        EXPECT_EQ(w->boxValue(3), 0);
        EXPECT_EQ(w->boxValue(4), 100);
    }
}

TEST_F(Cursor, ClickWithoutMovingLeavesThePlotAsItWas) {
    for (GraphWindow* w : windows()) {
        w->RE_display();
        const QImage before = w->picture();
        const int drawn = w->Picture1->drawnCount();
        w->Picture1_MouseDown(1, 0, recordX(*w, 2) + 5, 400);
        EXPECT_EQ(w->cursor_active, kTrue);
        EXPECT_TRUE(w->Picture1->hasOverlay());
        EXPECT_FLOAT_EQ(w->cursor_last_x, float(recordX(*w, 2)));
        EXPECT_NEAR(w->cursor_last_y, 390, 1e-3); // T1 caught
        EXPECT_FALSE(w->Label7->Visible());       // a press never shows the value
        w->Picture1_MouseUP(1, 0, recordX(*w, 2) + 5, 400);
        EXPECT_EQ(w->cursor_active, kFalse);
        EXPECT_FALSE(w->Picture1->hasOverlay());
        EXPECT_EQ(w->Picture1->drawnCount(), drawn);
        EXPECT_EQ(w->picture(), before);
        EXPECT_EQ(w->Picture1->DrawMode(), plat::vbCopyPen);
    }
    EXPECT_EQ(rt->Check1->Value(), 0);
}

TEST_F(Cursor, OptionOffNothingHappensButTheRealTimeFlagIsCleared) {
    opt->Check2[0]->setValue(0);
    rt->Check1->setValue(1);
    for (GraphWindow* w : windows()) {
        w->Picture1_MouseDown(1, 0, 1000, 400);
        w->Picture1_MouseMove(2, 0, 1000, 400);
        EXPECT_EQ(w->cursor_active, kFalse);
        EXPECT_FALSE(w->Picture1->hasOverlay());
        EXPECT_FALSE(w->Label7->Visible());
        EXPECT_EQ(g->Row(), 0);
        w->Picture1_MouseUP(1, 0, 1000, 400);
    }
    EXPECT_EQ(rt->Check1->Value(), 0);
}

TEST_F(Cursor, PressLeftOfTheFirstRecordDiffersBetweenTheWindows) {
    rt->Picture1_MouseDown(1, 0, 100, 385);
    EXPECT_EQ(rt->cursor_last_x, 0);
    EXPECT_EQ(rt->cursor_last_y, 385); // the header row: no curve
    EXPECT_EQ(rt->Check1->Value(), 1);
    rt->Picture1_MouseMove(1, 0, 100, 385);
    EXPECT_EQ(rt->cursor_last_x, 250); // the first move jumps to the first record
    EXPECT_NEAR(rt->cursor_last_y, 390, 1e-3);
    EXPECT_TRUE(rt->Label7->Visible());
    EXPECT_EQ(rt->Label7->Caption(), QStringLiteral("500.0"));

    rv->Picture1_MouseDown(1, 0, 100, 385);
    EXPECT_EQ(rv->cursor_last_x, 472);
    EXPECT_NEAR(rv->cursor_last_y, 390, 1e-3);
}

TEST_F(Cursor, PressOutsideThePlotArmsButDoesNotStart) {
    rt->Picture1_MouseDown(1, 0, -100, 400);
    EXPECT_EQ(rt->cursor_active, kFalse);
    EXPECT_EQ(rt->Check1->Value(), 1);
    rt->Picture1_MouseMove(1, 0, 1000, 400);
    EXPECT_FALSE(rt->Picture1->hasOverlay());
    rt->Picture1_MouseUP(1, 0, 1000, 400);
    EXPECT_EQ(rt->Check1->Value(), 0);
}

TEST_F(Cursor, RightDragOnACurveSelectsTheRow) {
    table->Show();
    for (GraphWindow* w : windows()) {
        g->setRow(1);
        w->Picture1_MouseDown(2, 0, 1000, 700);
        w->Picture1_MouseMove(2, 0, recordX(*w, 3) + 1, 1100); // row 3: T1 "+OL" at 1372
        EXPECT_TRUE(w->Label7->Visible());
        EXPECT_EQ(w->Label7->Caption(), QStringLiteral("+OL"));
        EXPECT_NEAR(w->cursor_last_y, 1372.0 * 78 / 100, 1e-2);
        EXPECT_EQ(g->TopRow(), g->maxTopRow() < 3 ? g->maxTopRow() : 3);
        EXPECT_EQ(g->Row(), 3);
        EXPECT_EQ(g->Col(), 0);
        EXPECT_EQ(g->ColSel(), 9);
        w->Picture1_MouseUP(2, 0, 0, 0);
        EXPECT_FALSE(w->Label7->Visible());
    }
}

TEST_F(Cursor, OtherButtonsOrARunningAcquisitionOnlyMoveTheCrosshair) {
    for (int buttons : {1, 3}) {
        g->setRow(1);
        rv->Picture1_MouseDown(1, 0, 1000, 700);
        rv->Picture1_MouseMove(buttons, 0, recordX(*rv, 5) + 1, 800); // T2 at 780
        EXPECT_EQ(rv->Label7->Caption(), QStringLiteral("1000.0"));
        EXPECT_EQ(g->Row(), 1) << buttons;
        rv->Picture1_MouseUP(1, 0, 0, 0);
    }
    forms::MainFm->mnrun->setChecked(true);
    rv->Picture1_MouseDown(2, 0, 1000, 700);
    rv->Picture1_MouseMove(2, 0, recordX(*rv, 5) + 1, 800);
    EXPECT_TRUE(rv->Label7->Visible());
    EXPECT_EQ(g->Row(), 1);
    rv->Picture1_MouseUP(2, 0, 0, 0);
    forms::MainFm->mnrun->setChecked(false);
}

TEST_F(Cursor, SwitchedOffCurvesAreNeverCaught) {
    opt->Check2[2]->setValue(0); // T1 off in the options
    rv->Picture1_MouseDown(1, 0, 1000, 390);
    rv->Picture1_MouseMove(1, 0, 1000, 390);
    EXPECT_EQ(rv->cursor_last_y, 390); // the pointer, not T1 (390 is also T1's height)
    EXPECT_FALSE(rv->Label7->Visible());
    rv->Picture1_MouseMove(1, 0, 1000, 700);
    EXPECT_EQ(rv->Label7->Caption(), QStringLiteral("1000.0"));
    rv->Picture1_MouseUP(1, 0, 0, 0);
}

TEST_F(Cursor, ASecondButtonIsIgnoredAndTheFirstReleaseEnds) {
    rv->Picture1_MouseDown(1, 0, 1000, 400);
    rv->Picture1_MouseDown(2, 0, 3000, 800);
    EXPECT_FLOAT_EQ(rv->cursor_last_x, 944);
    rv->Picture1_MouseUP(1, 0, 0, 0);
    EXPECT_EQ(rv->cursor_active, kFalse);
    EXPECT_FALSE(rv->Picture1->hasOverlay());
    rv->Picture1_MouseUP(2, 0, 0, 0);
    EXPECT_FALSE(rv->Label7->Visible());
    // A new press starts again.
    rv->Picture1_MouseDown(1, 0, 1000, 400);
    EXPECT_EQ(rv->cursor_active, kTrue);
}

TEST_F(Cursor, RealTimeRedrawEndsTheDrag) {
    rt->Picture1_MouseDown(1, 0, 1000, 400);
    rt->Picture1_MouseMove(1, 0, 1300, 400);
    ASSERT_TRUE(rt->Label7->Visible());
    rt->RE_display();
    EXPECT_EQ(rt->cursor_active, kFalse);
    EXPECT_EQ(rt->Check1->Value(), 0);
    EXPECT_FALSE(rt->Picture1->hasOverlay());
    EXPECT_FALSE(rt->Label7->Visible());
    rt->Picture1_MouseMove(1, 0, 2000, 400);
    EXPECT_FALSE(rt->Picture1->hasOverlay());
    rt->Picture1_MouseUP(1, 0, 0, 0);
    EXPECT_EQ(rt->Picture1->DrawMode(), plat::vbCopyPen);
}

TEST_F(Cursor, ReviewRedrawKeepsTheCrosshairAndDrawsInCopyPen) {
    rv->Picture1_MouseDown(1, 0, 1000, 400);
    rv->RE_display();
    EXPECT_EQ(rv->cursor_active, kTrue);
    EXPECT_TRUE(rv->Picture1->hasOverlay());
    EXPECT_EQ(rv->Picture1->DrawMode(), plat::vbCopyPen);
    rv->Picture1_MouseUP(1, 0, 0, 0);
    EXPECT_FALSE(rv->Picture1->hasOverlay());
}

TEST_F(Cursor, OptionSwitchedOffDuringADragStillEndsItOnRelease) {
    for (GraphWindow* w : windows()) {
        w->Picture1_MouseDown(1, 0, 1000, 400);
        w->Picture1_MouseMove(1, 0, 1300, 400);
        opt->Check2[0]->setValue(0);
        w->Picture1_MouseUP(1, 0, 0, 0);
        EXPECT_EQ(w->cursor_active, kFalse);
        EXPECT_FALSE(w->Picture1->hasOverlay());
        EXPECT_FALSE(w->Label7->Visible());
        opt->Check2[0]->setValue(1);
        w->Picture1_MouseDown(1, 0, 1000, 400);
        EXPECT_EQ(w->cursor_active, kTrue); // not blocked by a stale drag
        w->Picture1_MouseUP(1, 0, 0, 0);
    }
}

TEST_F(Cursor, HookedMouseEventsReachTheHandlers) {
    rv->hookCursor();
    ASSERT_TRUE(rv->Picture1->onMouseDown);
    rv->Picture1->onMouseDown(1, 0, 1000, 400);
    EXPECT_EQ(rv->cursor_active, kTrue);
    rv->Picture1->onMouseUp(1, 0, 1000, 400);
    EXPECT_EQ(rv->cursor_active, kFalse);
}

} // namespace
