// The table window's rules without widgets: how a cell moves a column's maximum and minimum,
// what the Max/Min captions show, the times of the extremes, the scroll after a highlight, the
// searched row and its graph page, and the name a set is saved under.
#include "support/test_support.h"
#include "velmora/table/fmgrid_rules.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace velmora {
// Failure messages show the extremes.
void PrintTo(const ColumnExtremes& e, std::ostream* os) {
    *os << "{" << e.max.toStdString() << " @" << e.maxRow << ", " << e.min.toStdString() << " @"
        << e.minRow << "}";
}
} // namespace velmora

namespace {

// Each case starts from kept extremes (max text, min text, max row, min row) and feeds one cell at
// one row into update_extreme. The expected results show that a tie keeps the earlier row, "+OL"
// and "-OL" beat every number in their own direction, placeholders and texts that are not plain
// decimals change nothing, and an absent column empties both texts but keeps both rows.
TEST(ExtremeRule, OneCellAgainstTheKeptExtremes) {
    struct Case {
        // Printed with a failing case, so one loop can report which rule broke.
        const char* what;
        ColumnExtremes before;
        // False stands for a column whose channel is off. The cell is then ignored and both
        // extreme texts come out empty.
        bool present;
        const char* cell;
        // The row that update_extreme stores as maxRow or minRow when this cell becomes a new
        // extreme.
        int row;
        ColumnExtremes after;
    };
    // The single-precision case works out like this: 16777217 is not representable as a float and
    // rounds to 16777216. It therefore ties with the kept maximum, and row 1 stays.
    const Case cases[] = {
        {"larger number raises the maximum",
         {"25.0", "25.0", 1, 1},
         true,
         "27.1",
         2,
         {"27.1", "25.0", 2, 1}},
        {"an equal value keeps the first row",
         {"27.1", "25.0", 2, 1},
         true,
         "27.1",
         3,
         {"27.1", "25.0", 2, 1}},
        {"smaller number lowers the minimum",
         {"27.1", "25.0", 2, 1},
         true,
         "20.5",
         4,
         {"27.1", "20.5", 2, 4}},
        {"the shortest form of a value equals it",
         {"25", "25", 1, 1},
         true,
         "25.0",
         2,
         {"25", "25", 1, 1}},
        {"negative numbers compare as numbers",
         {"-4.9", "-4.9", 1, 1},
         true,
         "-5.0",
         2,
         {"-4.9", "-5.0", 1, 2}},
        {"-12.0 is below 3.0", {"3.0", "3.0", 1, 1}, true, "-12.0", 2, {"3.0", "-12.0", 1, 2}},
        {"single precision: 16777217 is 16777216",
         {"16777216", "16777216", 1, 1},
         true,
         "16777217",
         2,
         {"16777216", "16777216", 1, 1}},
        {"+OL as maximum outlasts every number",
         {"+OL", "20.0", 3, 1},
         true,
         "999.9",
         4,
         {"+OL", "20.0", 3, 1}},
        {"-OL as minimum outlasts every number",
         {"30.0", "-OL", 1, 3},
         true,
         "-199.9",
         4,
         {"30.0", "-OL", 1, 3}},
        {"-OL as maximum gives way to a number",
         {"-OL", "-OL", 1, 1},
         true,
         "30.0",
         2,
         {"30.0", "-OL", 2, 1}},
        {"+OL as minimum gives way to a number",
         {"+OL", "+OL", 1, 1},
         true,
         "30.0",
         2,
         {"+OL", "30.0", 1, 2}},
        {"+OL cell becomes the maximum at its row",
         {"25.0", "20.0", 1, 3},
         true,
         "+OL",
         5,
         {"+OL", "20.0", 5, 3}},
        {"a later +OL keeps the first overload's row",
         {"+OL", "20.0", 5, 3},
         true,
         "+OL",
         7,
         {"+OL", "20.0", 5, 3}},
        {"-OL cell becomes the minimum at its row",
         {"25.0", "20.0", 1, 3},
         true,
         "-OL",
         6,
         {"25.0", "-OL", 1, 6}},
        {"OFF changes nothing", {"25.0", "20.0", 1, 3}, true, "OFF", 6, {"25.0", "20.0", 1, 3}},
        {"???.? changes nothing", {"25.0", "20.0", 1, 3}, true, "???.?", 6, {"25.0", "20.0", 1, 3}},
        {"an empty cell changes nothing",
         {"25.0", "20.0", 1, 3},
         true,
         "",
         6,
         {"25.0", "20.0", 1, 3}},
        {"not plain decimals: 1e3", {"25.0", "20.0", 1, 3}, true, "1e3", 6, {"25.0", "20.0", 1, 3}},
        {"not plain decimals: 12-", {"25.0", "20.0", 1, 3}, true, "12-", 6, {"25.0", "20.0", 1, 3}},
        {"absent column empties both", {"25.0", "20.0", 1, 3}, false, "30.0", 6, {"", "", 1, 3}},
        // A present channel whose first row held no reading still finds its extremes.
        {"no reading in row 1 gives way to the first number",
         {"???.?", "???.?", 1, 1},
         true,
         "22.4",
         2,
         {"22.4", "22.4", 2, 2}},
        {"OFF left from row 1 gives way too",
         {"OFF", "OFF", 1, 1},
         true,
         "-3.0",
         2,
         {"-3.0", "-3.0", 2, 2}},
        {"overload over a placeholder",
         {"???.?", "???.?", 1, 1},
         true,
         "+OL",
         2,
         {"+OL", "???.?", 2, 1}},
    };
    // Each case copies its own starting state, so no case inherits extremes left by the one before
    // it.
    for (const Case& c : cases) {
        ColumnExtremes e = c.before;
        // The cell is passed as a QString, as the grid's text would be.
        update_extreme(e, c.present, QString::fromLatin1(c.cell), c.row);
        EXPECT_EQ(e, c.after) << c.what;
    }
}

// Only plain decimals with an optional leading minus count as numbers. Only the exact upper-case
// "+OL" and "-OL" count as overloads. A comma, an exponent, a trailing minus, lower case or a
// header text all fall into Other.
TEST(ExtremeRule, CellKinds) {
    EXPECT_EQ(cell_kind("25.3"), CellKind::Number);
    EXPECT_EQ(cell_kind("-12.0"), CellKind::Number);
    EXPECT_EQ(cell_kind("2501.6"), CellKind::Number);
    EXPECT_EQ(cell_kind("+OL"), CellKind::OverHigh);
    EXPECT_EQ(cell_kind("-OL"), CellKind::OverLow);
    // "+ol" sits in this list to pin that the overload check is case-sensitive.
    for (const char* other : {"OFF", "???.?", "", "+ol", "25,3", "--", "1e3", "Time"})
        EXPECT_EQ(cell_kind(other), CellKind::Other) << other;
    // Beyond single precision there is nothing to compare with.
    EXPECT_EQ(cell_kind(QString(60, QLatin1Char('9'))), CellKind::Other);
}

// A grid of data rows with T1 in column 3 (and a header row and the empty last row).
void fill(plat::GridStore& g, const QStringList& t1, const QStringList& times = {}) {
    // Ten columns, matching the table window's layout, so that column 2 (Time), 3 (T1) and 4
    // exist.
    g.setCols(10);
    g.setRows(1); // shrinking keeps the texts of the rows that stay
    // Data rows plus the header and the empty last row: four values give six rows, with data in
    // rows 1 to 4. The earlier shrink to one row drops any data rows from a previous call.
    g.setRows(int(t1.size()) + 2);
    g.setText(0, 2, "Time");
    for (int i = 0; i < t1.size(); ++i) {
        g.setText(i + 1, 3, t1[i]);
        // The absent T2 column holds "OFF", which the one-row case below expects to see unchanged.
        g.setText(i + 1, 4, "OFF");
        // Times are written only for the rows that have one, so extreme_time can be checked
        // against a header-only column.
        if (i < times.size()) g.setText(i + 1, 2, times[i]);
    }
}

// table_extremes seeds every column from the texts of row 1 at row 1, then updates from row 2 on.
// Here 27.1 appears at rows 2 and 3, so maxRow is 2.
TEST(ExtremeRule, WholeTableStartsFromRowOne) {
    plat::GridStore g;
    fill(g, {"25.0", "27.1", "27.1", "20.5"});
    // Six flags, one per value column (T1..T4 and the two differences); only T1 is present.
    const ColumnPresence present{true, false, false, false, false, false};
    const TableExtremes e = table_extremes(g, present);
    EXPECT_EQ(e[0], (ColumnExtremes{"27.1", "20.5", 2, 4}));
    // The updates from rows 2 to 4 empty the absent column's texts, while its rows stay at the
    // seed, 1.
    EXPECT_EQ(e[1], (ColumnExtremes{"", "", 1, 1}));

    // One data row: its texts as they stand, absent columns included (no update ran).
    fill(g, {"25.0"});
    // With a single data row no update runs, so the seeded texts stand, including the absent
    // column's "OFF".
    const TableExtremes one = table_extremes(g, present);
    EXPECT_EQ(one[0], (ColumnExtremes{"25.0", "25.0", 1, 1}));
    EXPECT_EQ(one[1], (ColumnExtremes{"OFF", "OFF", 1, 1}));

    // No data row: row 1 is the empty last row.
    fill(g, {});
    // Row 1 is the empty last row, so every column is seeded with empty texts.
    const TableExtremes none = table_extremes(g, present);
    for (const ColumnExtremes& c : none)
        EXPECT_EQ(c, (ColumnExtremes{"", "", 1, 1}));

    // Overloads in row 1.
    fill(g, {"+OL", "30.0"});
    // A "+OL" seed holds the maximum, while the minimum gives way to 30.0 at row 2.
    EXPECT_EQ(table_extremes(g, present)[0], (ColumnExtremes{"+OL", "30.0", 1, 2}));
    fill(g, {"-OL", "30.0"});
    EXPECT_EQ(table_extremes(g, present)[0], (ColumnExtremes{"30.0", "-OL", 2, 1}));
}

// A present column shows numbers with one decimal ("1372" becomes "1372.0"), passes overloads and
// placeholders as they stand, and an absent column shows nothing.
TEST(ExtremeRule, Captions) {
    EXPECT_EQ(extreme_caption(true, "25"), "25.0");
    EXPECT_EQ(extreme_caption(true, "25.0"), "25.0");
    EXPECT_EQ(extreme_caption(true, "-0.5"), "-0.5");
    EXPECT_EQ(extreme_caption(true, "1372"), "1372.0");
    EXPECT_EQ(extreme_caption(true, "+OL"), "+OL");
    EXPECT_EQ(extreme_caption(true, "-OL"), "-OL");
    EXPECT_EQ(extreme_caption(true, "???.?"), "???.?");
    EXPECT_EQ(extreme_caption(false, "25.0"), "");
    EXPECT_EQ(extreme_caption(false, "OFF"), "");
}

// The row text names a grid row, and the time comes from column 2 of that row. Only rows 1 to 3
// hold data here: 0 is the header, 4 is the empty last row, and 5 is beyond the grid.
TEST(ExtremeRule, TimeOfAnExtremeRow) {
    plat::GridStore g;
    fill(g, {"25.0", "27.1", "20.5"}, {"10:00:00", "10:00:05", "10:00:10"});
    EXPECT_EQ(extreme_time(g, "2"), "10:00:05");
    EXPECT_EQ(extreme_time(g, "3"), "10:00:10");
    // Rows that name no data row: never the header's "Time", nor the empty last row.
    for (const char* none : {"", "0", "4", "5", "-1", "x"})
        EXPECT_EQ(extreme_time(g, none), "") << none;
    // Row texts convert to integers, and an empty text gives 0.
    EXPECT_EQ(extreme_row("40"), 40);
    EXPECT_EQ(extreme_row(""), 0);
}

// With fit = height / rowHeight + 1 = 21, a table of more than fit rows gets top = last - 1. For
// example, last match 40 gives top 39. When everything fits, or when nothing was painted or the
// row height is 0, the current top stays.
TEST(HighlightScroll, TopRowAfterPainting) {
    struct Case {
        const char* what;
        int last, top, rows, height, rowHeight;
        int expected;
    };
    // 20 rows of 240 twips fit in 4800 twips, plus the header: fit = 21.
    const Case cases[] = {
        {"nothing painted", 0, 7, 102, 4800, 240, 7},
        {"only row 1, table does not fit", 1, 7, 102, 4800, 240, 1},
        {"only row 1, table fits", 1, 1, 10, 4800, 240, 1},
        {"last match shows second under the header", 40, 1, 102, 4800, 240, 39},
        {"whole table fits: the view stays", 8, 1, 21, 4800, 240, 1},
        {"one row more than fits", 8, 1, 22, 4800, 240, 7},
        {"no row height known", 40, 3, 102, 4800, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(highlight_top_row(c.last, c.top, c.rows, c.height, c.rowHeight), c.expected)
            << c.what;
}

// Leading digits are read as far as they go, and a fraction is rounded. A value outside the 16-bit
// range gives 0, which names no row.
TEST(RowSearch, NumberFromTheBox) {
    EXPECT_EQ(search_row_number("30"), 30);
    EXPECT_EQ(search_row_number("0030"), 30);
    EXPECT_EQ(search_row_number("12a"), 12);
    EXPECT_EQ(search_row_number(""), 0);
    EXPECT_EQ(search_row_number("abc"), 0);
    EXPECT_EQ(search_row_number("-3"), -3);
    EXPECT_EQ(search_row_number("2.5"), 2);   // to the nearest, halves to even
    EXPECT_EQ(search_row_number("99999"), 0); // beyond the 16-bit range: no such row
}

TEST(RowSearch, GraphPageOfARow) {
    struct Case {
        int row;
        double perDivision;
        int page;
    };
    // A page holds 25 divisions of perDivision rows. At 59 per division a page is 1475 rows, so
    // row 1475 is on page 1 and row 1476 on page 2. At 1 per division, row 9999 gives 9999 / 25 =
    // 399.96, rounded up to page 400.
    const Case cases[] = {
        {1, 1, 1},
        {25, 1, 1},
        {26, 1, 2},
        {50, 2, 1},
        {51, 2, 2},
        {100, 2, 2},
        {101, 2, 3},
        {1, 59, 1},
        {1475, 59, 1},
        {1476, 59, 2},
        {9999, 1, 400},
        // A records-a-division box that holds no number counts as 1 record a division.
        {26, 0, 2},
        {10, -5, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graph_page_of_row(c.row, c.perDivision), c.page)
            << c.row << " at " << c.perDivision;
}

// Title and name are both trimmed and joined with "_". A title that is empty, blank or starts with
// "***" is dropped, leaving the name alone.
TEST(SaveBaseName, TitleAndName) {
    EXPECT_EQ(save_base_name("Oven", "001_20240501_100000"), "Oven_001_20240501_100000");
    EXPECT_EQ(save_base_name("  Oven run ", " 001_20240501_100000 "),
              "Oven run_001_20240501_100000");
    EXPECT_EQ(save_base_name("***", "002_20240501_110000"), "002_20240501_110000");
    EXPECT_EQ(save_base_name("***anything", "002"), "002");
    EXPECT_EQ(save_base_name("", "002"), "002");
    EXPECT_EQ(save_base_name("   ", "002"), "002");
}

} // namespace
