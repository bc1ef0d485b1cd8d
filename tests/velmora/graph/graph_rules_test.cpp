// The graph arithmetic without windows: point rule, page rows, time-label rows, the pages the
// boxes allow, plot values of the sentinels, Y labels and the automatic scale.
#include "support/test_support.h"
#include "velmora/graph/graph_rules.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace velmora::graph;

namespace {

TEST(GraphGeometry, DivisionsAndPointRule) {
    // Factors 2: the real-time plot is twice 6250 x 1950, a division 500 x 156 (review 944).
    EXPECT_FLOAT_EQ(x_step_of(kRealTimePlotWidth, 2), 500);
    EXPECT_FLOAT_EQ(x_step_of(kReviewPlotWidth, 2), 944);
    EXPECT_FLOAT_EQ(y_step_of(2), 156);
    EXPECT_FLOAT_EQ(y_step_of(1), 78);

    struct Case {
        double row;
        int page;
        float ti;
        float xStep;
        float x;
    } cases[] = {
        {101, 3, 2, 500, 250},     // TI 2 on page 3: the page's first row, one record in
        {150, 3, 2, 500, 12500},   // its last row on the right edge
        {100, 3, 2, 500, 0},       // the previous page's last row on the left edge
        {1, 1, 2, 250, 125},       // TI 2, page 1: row 1 half a division in
        {30, 1, 2, 250, 3750},     // row 30 at 15 divisions
        {26, 2, 1, 250, 250},      // TI 1, page 2 starts at row 26
        {30, 2, 1, 250, 1250},     // the searched row 30 on page 2
        {30, 2, 1, 472, 2360},     // ... in the review window
        {9999, 400, 1, 250, 6000}, // the last record of a set lies on page 400
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(x_of_row(c.row, c.page, c.ti, c.xStep), c.x)
            << "row " << c.row << " page " << c.page;

    // Single precision, as the plot computes it: within a thousandth of a unit.
    EXPECT_NEAR(y_of_value(25, 0, 1, 78), 1950, 1e-3); // top edge
    EXPECT_NEAR(y_of_value(0, 0, 1, 78), 0, 1e-3);
    EXPECT_NEAR(y_of_value(-35, -35, 3, 78), 0, 1e-3); // B on the bottom edge
    EXPECT_NEAR(y_of_value(40, -35, 3, 78), 1950, 1e-3);
    EXPECT_NEAR(y_of_value(10, 10, 1, 156), 0, 1e-3);
}

TEST(GraphGeometry, PageRowsAndTimeLabelRows) {
    struct Case {
        int page;
        float ti;
        int32_t first, last;
        std::array<int32_t, 6> labels;
    } cases[] = {
        {1, 2, 1, 50, {0, 10, 20, 30, 40, 50}},
        {2, 1, 26, 50, {25, 30, 35, 40, 45, 50}},
        {3, 2, 101, 150, {100, 110, 120, 130, 140, 150}},
        {400, 1, 9976, 10000, {9975, 9980, 9985, 9990, 9995, 10000}},
        // Beyond 16 bits: page 400 at 59 records a division still has its labels.
        {400, 59, 588526, 590000, {588525, 588820, 589115, 589410, 589705, 590000}},
    };
    for (const Case& c : cases) {
        const PageRows r = page_rows(c.page, c.ti);
        EXPECT_EQ(r.first, c.first) << c.page << "/" << c.ti;
        EXPECT_EQ(r.last, c.last) << c.page << "/" << c.ti;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(label_row(c.page, c.ti, k), c.labels[size_t(k)]) << "label " << k;
    }
}

TEST(GraphGeometry, LastPageAndRecordPage) {
    struct Last {
        int rows;
        double ti;
        int page;
    } lasts[] = {
        {2, 1, 1},   // empty table
        {52, 1, 3},  // 50 data rows: a full page 2 still gives page 3
        {62, 1, 3},  // 60 rows
        {27, 1, 2},  // 25 rows: page 1 is full, so 2
        {102, 2, 3}, // 100 rows at 2 a division
        {52, 0, 3},  // an interval below 1 counts as 1
        {52, -4, 3},
    };
    for (const Last& l : lasts)
        EXPECT_EQ(last_page(l.rows, l.ti), l.page) << l.rows << "/" << l.ti;

    struct Rec {
        int32_t rec;
        double ti;
        int page;
    } recs[] = {{1, 1, 1},  {25, 1, 1},     {26, 1, 2},   {50, 2, 1},
                {51, 2, 2}, {9999, 1, 400}, {9999, 59, 7}};
    for (const Rec& r : recs)
        EXPECT_EQ(record_page(r.rec, r.ti), r.page) << r.rec << "/" << r.ti;
}

TEST(GraphValues, SentinelsStandForTheRangeEnds) {
    const std::array<float, 4> hi{1372, 1372, 400, 760};
    const std::array<float, 4> lo{-200, -200, -200, -210};
    struct Case {
        int curve;
        const char* cell;
        float value;
    } cases[] = {
        {0, "25.3", 25.3f}, {0, "+OL", 1372},   {0, "-OL", -200},  {0, "OFF", -200},
        {0, "", -200},      {0, "-12.0", -12},  {2, "+OL", 400},   {3, "-OL", -210},
        {4, "+OL", 1572},   {4, "-OL", -1572},  {4, "OFF", -1572}, {4, "3.5", 3.5f},
        {5, "+OL", 970},    {5, "???.?", -970},
    };
    for (const Case& c : cases) {
        const SentinelValues s = sentinel_values(c.curve, hi, lo);
        EXPECT_FLOAT_EQ(plot_value(QString::fromLatin1(c.cell), s), c.value)
            << "curve " << c.curve << " cell " << c.cell;
    }
}

TEST(GraphValues, YLabelsNameEveryFifthGridLine) {
    const QStringList a = {"-35", "-20", "-5", " 10", " 25", " 40"};
    const QStringList b = {" 0", " 5", " 10", " 15", " 20", " 25"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(y_label(-35, 3, i), a[i]);
        EXPECT_EQ(y_label(0, 1, i), b[i]);
    }
    // Halves go to the even neighbour.
    EXPECT_EQ(y_label(2.5, 0, 0), " 2");
    EXPECT_EQ(y_label(3.5, 0, 0), " 4");
    EXPECT_EQ(y_label(-0.5, 0, 0), " 0");
    EXPECT_EQ(y_label(-9999, 999, 5), " 14976");
}

TEST(AutoScale, UnitsBottomAndGrowthFromTheExtent) {
    struct Case {
        std::vector<float> values;
        float units; // after the one growth
        int bottom;
        bool small;
    } cases[] = {
        {{25.3f, 20.1f}, 1, 10, true},     // range below 12
        {{32, 20}, 1, 18, false},          // range exactly 12 is not small
        {{31.9f, 20}, 1, 10, true},        //
        {{50, 0}, 3, -6, false},           // 2.5 -> 2, 46 short of 50: grows to 3
        {{90, 0}, 4, -8, false},           // 4.5 -> 4, top 92 reaches 90
        {{-10.5f, -50.5f}, 2, -54, false}, // bottom -54.5 -> -54
        {{12.5f}, 1, 2, true},             // one value: 2.5 -> 2
        {{}, 1, -10, true},                // nothing collected
        {{1372, -200, 30, 20}, 79, -358, false},
    };
    for (const Case& c : cases) {
        const Extent e = extent_of(c.values);
        const UnitsChoice u = choose_units(e);
        EXPECT_EQ(u.small, c.small) << e.max << "/" << e.min;
        EXPECT_FLOAT_EQ(u.margin, c.small ? 10.0f : 2.0f);
        float units = u.units;
        if (top_falls_short(e, units, auto_bottom(e, u.margin, units))) units += 1;
        EXPECT_FLOAT_EQ(units, c.units) << e.max << "/" << e.min;
        EXPECT_EQ(auto_bottom(e, u.margin, units), c.bottom) << e.max << "/" << e.min;
    }
    // A top that reaches the maximum exactly does not fall short.
    EXPECT_FALSE(top_falls_short({50, 0}, 2, 0));
    EXPECT_TRUE(top_falls_short({50.5f, 0}, 2, 0));
}

TEST(AutoScale, RoundingAndSaturation) {
    EXPECT_EQ(round32(25 * 2.5 - 3), 60); // 59.5 to even
    EXPECT_EQ(round32(25 * 2.5 - 2), 60); // 60.5 to even
    EXPECT_EQ(round16(-54.5), -54);
    EXPECT_EQ(round16(1e9), 32767);
    EXPECT_EQ(round16(-1e9), -32768);
    EXPECT_EQ(round32(1e12), 2147483647);
}

TEST(AutoScale, NearEdgeIsStrictlyBeyondOneDivisionFromAnEdge) {
    // Scale 10 .. 35, one unit a division.
    struct Case {
        float v;
        bool near;
    } cases[] = {{34, false}, {34.1f, true}, {11, false}, {10.9f, true},
                 {20, false}, {-500, true},  {1372, true}};
    for (const Case& c : cases)
        EXPECT_EQ(near_edge(c.v, 35, 10, 1), c.near) << c.v;
}

} // namespace
