// ChartState: the index semantics the second program relies on, without any widget.
#include "platform/chart/chartstate.h"

#include "support/test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace plat;

namespace {

// 2 subsets x 3 points, X = 10 * subset + point, Y = 100 + X.
ChartState smallChart() {
    // Two subsets of three points. For example, subset 1 point 2 has X 12 and Y 112, so every cell
    // is distinct.
    ChartState s;
    EXPECT_TRUE(s.setSubsets(2));
    EXPECT_TRUE(s.setPoints(3));
    for (int sub = 0; sub < 2; ++sub) {
        for (int p = 0; p < 3; ++p) {
            s.setX(sub, p, 10.0 * sub + p);
            s.setY(sub, p, 100.0 + 10.0 * sub + p);
        }
    }
    return s;
}

// Interleaves x and y for each cell, subset by subset. For the 2 x 3 chart that gives 12 values.
std::vector<double> allValues(const ChartState& s) {
    std::vector<double> v;
    for (int sub = 0; sub < s.subsets(); ++sub)
        for (int p = 0; p < s.points(); ++p) {
            v.push_back(s.x(sub, p));
            v.push_back(s.y(sub, p));
        }
    return v;
}

TEST(ChartStateData, WritesAndReadsByIndex) {
    struct Case {
        const char* what;
        int subset, point;
        bool accepted;
        // The cells (subset, point) that must hold the written value afterwards.
        std::vector<std::pair<int, int>> changed;
    };
    // Subset -1 is the only out-of-range subset a write accepts, and it writes that point in every
    // subset. The point must still be in range.
    const std::vector<Case> cases = {
        {"first cell", 0, 0, true, {{0, 0}}},
        {"last cell", 1, 2, true, {{1, 2}}},
        {"subset -1 writes every subset", -1, 1, true, {{0, 1}, {1, 1}}},
        {"subset at the count", 2, 0, false, {}},
        {"point at the count", 0, 3, false, {}},
        {"subset -2", -2, 0, false, {}},
        {"negative point", 0, -1, false, {}},
        {"subset -1 with a point beyond", -1, 3, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChartState s = smallChart();
        const ChartState before = s;
        // setX and setY accept and refuse exactly the same indices.
        EXPECT_EQ(s.setX(c.subset, c.point, 777.5), c.accepted);
        EXPECT_EQ(s.setY(c.subset, c.point, 55.25), c.accepted);
        for (int sub = 0; sub < 2; ++sub) {
            for (int p = 0; p < 3; ++p) {
                const bool written = std::find(c.changed.begin(), c.changed.end(),
                                               std::pair{sub, p}) != c.changed.end();
                EXPECT_EQ(s.x(sub, p), written ? 777.5 : before.x(sub, p)) << sub << "," << p;
                // 55.25 is exact as a float, so the Y check can compare for equality.
                EXPECT_EQ(s.y(sub, p), written ? 55.25f : before.y(sub, p)) << sub << "," << p;
            }
        }
    }
}

TEST(ChartStateData, ReadsOutsideTheCountsAreNaN) {
    const ChartState s = smallChart();
    // Reads refuse subset -1 as well and return NaN, unlike writes.
    for (auto [sub, p] :
         std::vector<std::pair<int, int>>{{2, 0}, {0, 3}, {-1, 0}, {0, -1}, {99, 99}}) {
        EXPECT_TRUE(std::isnan(s.x(sub, p))) << sub << "," << p;
        EXPECT_TRUE(std::isnan(s.y(sub, p))) << sub << "," << p;
    }
}

TEST(ChartStateData, YIsStoredAsASingle) {
    ChartState s = smallChart();
    // 0.1 comes back as the nearest float, which differs from the double 0.1.
    s.setY(0, 0, 0.1);
    EXPECT_EQ(s.y(0, 0), 0.1f);
    EXPECT_NE(double(s.y(0, 0)), 0.1);
    s.setX(0, 0, 45123.123456789012);
    EXPECT_EQ(s.x(0, 0), 45123.123456789012); // X keeps double precision (time stamps)
}

TEST(ChartStateData, ResizingKeepsValuesAndFillsNewPlacesWithNullAtTimeZero) {
    ChartState s = smallChart();
    // After shrinking to 2 points, point 2 is out of range and reads as NaN.
    ASSERT_TRUE(s.setPoints(2));
    EXPECT_TRUE(std::isnan(s.x(0, 2)));
    // Growing back gives the new points X 0 and Y 9999, not the values that were dropped.
    ASSERT_TRUE(s.setPoints(4));
    // The last kept point survives (the real-time stop trims without losing its last sample).
    EXPECT_EQ(s.x(1, 1), 11.0);
    EXPECT_EQ(s.y(1, 1), 111.0f);
    for (int p : {2, 3}) {
        EXPECT_EQ(s.x(0, p), 0.0);
        EXPECT_EQ(s.y(0, p), 9999.0f);
        EXPECT_TRUE(s.isNull(s.y(0, p)));
    }
    // A new subset gets the same fill, while existing subsets keep their values.
    ASSERT_TRUE(s.setSubsets(3));
    EXPECT_EQ(s.x(2, 0), 0.0);
    EXPECT_EQ(s.y(2, 0), 9999.0f);
    EXPECT_EQ(s.y(0, 1), 101.0f);
    ASSERT_TRUE(s.setPoints(0));
    EXPECT_EQ(s.points(), 0);
    // With no points every index is out of range, so the write returns false.
    EXPECT_FALSE(s.setX(0, 0, 1.0)); // a write to a chart without points is refused
}

TEST(ChartStateData, ImpossibleCountsAreRefused) {
    ChartState s = smallChart();
    const ChartState before = s;
    EXPECT_FALSE(s.setPoints(-1));
    EXPECT_FALSE(s.setSubsets(-1));
    EXPECT_FALSE(s.setPoints(kChartMaxPoints + 1));
    EXPECT_FALSE(s.setSubsets(kChartMaxSubsets + 1));
    ASSERT_TRUE(s.setSubsets(8));
    // Each count is within its own limit, but 8 subsets times this many points would go over
    // kChartMaxValues.
    EXPECT_FALSE(s.setPoints(int(kChartMaxValues / 8) + 1)); // the product is too large
    ASSERT_TRUE(s.setSubsets(2));
    // The refused calls changed nothing, and growing to 8 subsets then shrinking back to 2 yields
    // a state equal to the original.
    EXPECT_EQ(s, before);
}

TEST(ChartStateData, BulkSettersMapElement4rPlusCToSubsetCPointR) {
    ChartState s;
    ASSERT_TRUE(s.setSubsets(4));
    ASSERT_TRUE(s.setPoints(3));
    std::vector<double> xs;
    std::vector<float> ys;
    // Fourteen values for a 4 x 3 chart, so the last two have no place.
    for (int k = 0; k < 14; ++k) { // two more than the chart holds
        xs.push_back(1000.0 + k);
        ys.push_back(float(k) / 2);
    }
    // Both setters return how many values they placed. Element k goes to subset k % 4 and point k
    // / 4, so element 6 lands in subset 2, point 1, with X 1006.
    EXPECT_EQ(s.setXBulk(xs), 12);
    EXPECT_EQ(s.setYBulk(ys), 12);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(s.x(c, r), 1000.0 + 4 * r + c);
            EXPECT_EQ(s.y(c, r), float(4 * r + c) / 2);
        }
    }

    // Fewer subsets than channels: the channels without a subset are skipped, not wrapped.
    ChartState two;
    ASSERT_TRUE(two.setSubsets(2));
    ASSERT_TRUE(two.setPoints(3));
    // Only elements with k % 4 below 2 are placed, giving 6. Subset 1 point 2 gets element 4 * 2 +
    // 1, which is 9.
    EXPECT_EQ(two.setXBulk(xs), 6);
    EXPECT_EQ(two.x(1, 2), 1000.0 + 4 * 2 + 1);
    // Fewer values than the chart holds: the rest is left as it was.
    ChartState partial;
    ASSERT_TRUE(partial.setSubsets(4));
    ASSERT_TRUE(partial.setPoints(3));
    // Five values reach element 4, which is subset 0 point 1. Subset 1 point 1 would need element
    // 5, so it keeps its fill X of 0.
    EXPECT_EQ(partial.setXBulk(std::span<const double>(xs).first(5)), 5);
    EXPECT_EQ(partial.x(0, 1), 1004.0);
    EXPECT_EQ(partial.x(1, 1), 0.0);
}

TEST(ChartStateData, ResetLeavesNothingPlottedAndEveryTimeStampZero) {
    ChartState s = smallChart();
    // Reset keeps the counts but sets every X to 0 and every Y to the null value.
    s.resetData();
    for (int sub = 0; sub < 2; ++sub)
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(s.x(sub, p), 0.0);
            EXPECT_TRUE(s.isNull(s.y(sub, p)));
        }
    // NaN is treated as null as well as nullValue, and a value just below 9999 is not.
    EXPECT_TRUE(s.isNull(std::nanf("")));
    EXPECT_FALSE(s.isNull(9998.0f));
    // nullValue can be changed. Once it is, 9999 becomes ordinary data.
    s.nullValue = -1;
    EXPECT_TRUE(s.isNull(-1.0f));
    EXPECT_FALSE(s.isNull(9999.0f));
}

TEST(ChartStateAxes, SplitAndUnsplitAsTheGraphWindowDoesIt) {
    ChartState s;
    ASSERT_TRUE(s.setSubsets(4));
    // Four subsets on one axis, before any split.
    EXPECT_EQ(s.axisCount(), 1);
    EXPECT_EQ(s.multiAxesProportion(0), 1.0); // an unsplit chart: axis 0 takes the whole height
    EXPECT_EQ(s.multiAxesSubsets(1), 0);

    for (int a = 0; a < 4; ++a) {
        // One subset per axis, each taking a quarter of the height, makes four axes.
        s.setMultiAxesSubsets(a, 1);
        s.setMultiAxesProportion(a, 0.25);
    }
    EXPECT_EQ(s.axisCount(), 4);
    EXPECT_EQ(s.multiAxesSubsets(1), 1);
    for (int sub = 0; sub < 4; ++sub)
        EXPECT_EQ(s.axisOfSubset(sub), sub);
    EXPECT_EQ(s.axisShares(), (std::vector<double>{0.25, 0.25, 0.25, 0.25}));

    // Unsplit: axis index -1 := 0, then axis 0's share := 1.
    s.setMultiAxesSubsets(-1, 0);
    s.setMultiAxesProportion(0, 1.0);
    EXPECT_EQ(s.axisCount(), 1);
    EXPECT_EQ(s.multiAxesSubsets(1), 0);
    EXPECT_EQ(s.multiAxesProportion(0), 1.0);
    // The stored proportion for axis 1 stays, but axisShares lists only axes in use.
    EXPECT_EQ(s.multiAxesProportion(1), 0.25); // read back as set
    for (int sub = 0; sub < 4; ++sub)
        EXPECT_EQ(s.axisOfSubset(sub), 0);
    EXPECT_EQ(s.axisShares(), std::vector<double>{1.0});
}

TEST(ChartStateAxes, SubsetsBeyondTheListGoOnTheLastAxisAndSharesAreMadeWhole) {
    ChartState s;
    ASSERT_TRUE(s.setSubsets(4));
    // Only two axes have subsets assigned, so subsets 2 and 3 fall on axis 1, the last one.
    s.setMultiAxesSubsets(0, 1);
    s.setMultiAxesSubsets(1, 1);
    EXPECT_EQ(s.axisOfSubset(2), 1);
    EXPECT_EQ(s.axisOfSubset(3), 1);

    // Shares: given 0.6 and a missing one (the list holds only axis 0's 1.0 replaced by 0.6).
    s.setMultiAxesProportion(-1, 0);
    s.setMultiAxesProportion(0, 0.6);
    const std::vector<double> shares = s.axisShares();
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_DOUBLE_EQ(shares[0], 0.5);
    EXPECT_DOUBLE_EQ(shares[1], 0.5);
    s.setMultiAxesProportion(1, 0.2);
    // When both shares are positive they are scaled to sum to 1: 0.6 / (0.6 + 0.2) = 0.75. A zero
    // share, as above, or a NaN or negative one, as below, gives equal shares in these cases.
    EXPECT_DOUBLE_EQ(s.axisShares()[0], 0.75);
    s.setMultiAxesProportion(0, std::nan(""));
    s.setMultiAxesProportion(1, -3);
    EXPECT_EQ(s.axisShares(), (std::vector<double>{0.5, 0.5}));
    // kChartMaxAxes is one past the last valid axis index.
    EXPECT_FALSE(s.setMultiAxesSubsets(kChartMaxAxes, 1));
}

TEST(ChartStateAxes, PerAxisScalesAndSubsetSettingsOutliveTheCounts) {
    ChartState s; // one subset, one axis
    // Axis settings beyond the single subset's axis are stored anyway and wait for the chart to
    // grow.
    for (int a = 0; a < 4; ++a) {
        s.setManualScaleControlY(a, ScaleControl::ManualMinAndMax);
        s.setManualMinY(a, -10 - a);
        s.setManualMaxY(a, 50 + a);
        s.setSubsetLabel(a, QStringLiteral("T%1").arg(a + 1));
    }
    EXPECT_EQ(s.yAxis(3).manualMin, -13.0);
    EXPECT_EQ(s.yAxis(3).scaleControl, ScaleControl::ManualMinAndMax);
    // An axis never written reads back with default settings.
    EXPECT_EQ(s.yAxis(9).scaleControl, ScaleControl::Auto); // never set: defaults
    EXPECT_EQ(s.subsetLabel(3), "T4");
    ASSERT_TRUE(s.setSubsets(4));
    ASSERT_TRUE(s.setSubsets(1));
    // Shrinking the subset count keeps per-channel labels. A channel never labelled reads empty
    // and gets its default colour.
    EXPECT_EQ(s.subsetLabel(2), "T3"); // shrinking the data keeps the channel set-up
    EXPECT_EQ(s.subsetLabel(7), "");
    EXPECT_EQ(s.subsetColor(7), ChartState::defaultSubsetColor(7));
    // A negative axis or an index at kChartMaxSubsets is refused.
    EXPECT_FALSE(s.setManualMinY(-1, 0));
    EXPECT_FALSE(s.setSubsetLabel(kChartMaxSubsets, "x"));
}

TEST(ChartStateAnnotations, SparseIndicesDefaultsAndRemoval) {
    ChartState s;
    // An index never set reads as a default annotation, which draws nothing.
    EXPECT_EQ(s.graphAnnotation(4), GraphAnnotation{});
    EXPECT_FALSE(s.graphAnnotation(4).isVisible());
    ASSERT_TRUE(s.setGraphAnnotationType(4, AnnotationType::Cross));
    s.setGraphAnnotationX(4, 45000.5);
    s.setGraphAnnotationY(4, 21.5);
    s.setGraphAnnotationColor(4, QColor(255, 0, 0));
    EXPECT_TRUE(s.graphAnnotation(4).isVisible());
    // Only index 4 is stored. Setting it does not create entries 0 to 3.
    EXPECT_EQ(s.graphAnnotations().size(), 1u);
    EXPECT_EQ(s.graphAnnotation(3), GraphAnnotation{});

    // A text annotation, then the double-click removal: type 0 and an empty text.
    s.setGraphAnnotationText(5, QStringLiteral("peak"));
    EXPECT_TRUE(s.graphAnnotation(5).isVisible());
    // Removal takes both steps. The annotation stays visible while it has a type or a text.
    s.setGraphAnnotationType(4, AnnotationType::None);
    s.setGraphAnnotationText(4, QString());
    EXPECT_FALSE(s.graphAnnotation(4).isVisible());

    EXPECT_FALSE(s.setGraphAnnotationText(-1, "x"));
    EXPECT_FALSE(s.setGraphAnnotationText(kChartMaxAnnotationIndex + 1, "x"));
    // kChartMaxAnnotationIndex itself is valid, and one past it is not.
    EXPECT_TRUE(s.setGraphAnnotationText(kChartMaxAnnotationIndex, "x"));

    // Vertical lines: a colour alone places no line.
    s.setVertLineColor(1, QColor(255, 0, 0));
    EXPECT_TRUE(std::isnan(s.vertLine(1).x));
    s.setVertLineX(1, 3.0);
    EXPECT_EQ(s.vertLine(1).x, 3.0);
}

TEST(ChartStateAnnotations, TableCellsKeepTheirPlaceWhenResized) {
    TableAnnotation t;
    ASSERT_TRUE(t.setSize(15, 2));
    t.setText(0, 0, "Start Time:");
    t.setText(14, 1, "22.500");
    t.setColor(3, 1, QColor(255, 0, 0));
    // Resizing keeps each cell at its row and column. New cells have an invalid colour, meaning
    // none was set.
    ASSERT_TRUE(t.setSize(16, 3));
    EXPECT_EQ(t.text(0, 0), "Start Time:");
    EXPECT_EQ(t.text(14, 1), "22.500");
    EXPECT_EQ(t.color(3, 1), QColor(255, 0, 0));
    EXPECT_FALSE(t.color(3, 0).isValid());
    // Shrinking to 2 x 1 drops row 14, and reading outside the table gives an empty text.
    ASSERT_TRUE(t.setSize(2, 1));
    EXPECT_EQ(t.text(14, 1), "");
    // Row 2 is outside a 2-row table, and the failed setSize calls below leave the size unchanged.
    EXPECT_FALSE(t.setText(2, 0, "x"));
    EXPECT_FALSE(t.setSize(kChartMaxTableRows + 1, 1));
    EXPECT_FALSE(t.setSize(1, -1));
    EXPECT_EQ(t.rows(), 2);
}

TEST(ChartStateCompare, EqualityCoversDataSettingsAndNaN) {
    ChartState a = smallChart();
    ChartState b = smallChart();
    // NaN in the same cell counts as equal, so saved and loaded charts with NaN compare equal.
    a.setX(0, 0, std::nan(""));
    b.setX(0, 0, std::nan(""));
    EXPECT_EQ(a, b);
    b.setY(1, 2, 1.0);
    EXPECT_FALSE(a == b);
    b = a;
    b.table.x = 1;
    EXPECT_FALSE(a == b);
    b = a;
    // Writing a per-axis entry with its default value produces no difference, while a changed
    // label does.
    b.setManualMaxY(0, 0.0); // a per-axis entry set to its defaults is the same setting
    EXPECT_EQ(a, b);
    b.setYAxisLabel(0, "x");
    EXPECT_FALSE(a == b);
    // Every value, every cell.
    EXPECT_EQ(allValues(a).size(), 12u);
}

TEST(ChartStateTime, DayCountsMapToUtcSecondsAndBack) {
    // Day 25569 is second 0, and each day adds 86400 seconds, so 25570.5 gives 1.5 x 86400 =
    // 129600.
    EXPECT_EQ(chartDaysToAxisSeconds(25569.0), 0.0);
    EXPECT_EQ(chartDaysToAxisSeconds(25570.5), 1.5 * 86400);
    // A day fraction of 0.0625, exact in binary, survives the conversion both ways.
    EXPECT_DOUBLE_EQ(chartAxisSecondsToDays(chartDaysToAxisSeconds(45383.0625)), 45383.0625);
}

} // namespace
