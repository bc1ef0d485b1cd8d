// The options window's effects on the table grid: grid lines, back colour, and the highlight
// colours of the channels' maxima and minima.
#include "options_fixture.h"
#include "velmora/table/fmgrid.h"

using namespace velmora;

namespace {

// The grid's plain back colour, and the colour a label shows while its highlight is off.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMax = 0xFF;   // design max colour
constexpr uint32_t kMin = 0xC000; // design min colour

// Each test starts the options window and keeps the table form and its grid for the helpers below.
class Table : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        start();
        table = &*forms::FmGrid;
        grid = table->MSFlexGrid1;
    }

    // Data rows 1..n of the given column texts (T1..T4), and the empty last row.
    void fill(const std::vector<std::array<const char*, 4>>& rows) {
        // Shrinking to the header row before growing removes rows left by an earlier fill. Five
        // data rows give 7 rows: header, 5 data rows and the empty last row.
        grid->setRows(1);
        grid->setRows(int(rows.size()) + 2);
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c)
                grid->setTextMatrix(int(r) + 1, 3 + c, QString::fromLatin1(rows[r][size_t(c)]));
    }
    // Rows of T1 only.
    void fillT1(int count, const std::map<int, const char*>& special, const char* other = "20") {
        grid->setRows(1);
        grid->setRows(count + 2);
        for (int r = 1; r <= count; ++r) {
            auto it = special.find(r);
            grid->setTextMatrix(r, 3,
                                QString::fromLatin1(it != special.end() ? it->second : other));
        }
    }
    // Reads the colour stored for a cell. painted tells whether a cell colour was ever set at all.
    uint32_t cell(int r, int c) const { return grid->store().cellBack(r, c); }
    bool painted(int r, int c) const { return grid->store().cellPainted(r, c); }
    // A highlight counts as on only while its state label is not white, so the helper sets
    // 0x808080 as well as the caption to match.
    void highlightMax(int channel, const char* caption) {
        table->Label2[size_t(channel)]->setForeColor(0x808080);
        table->Label20[size_t(channel)]->setCaption(QString::fromLatin1(caption));
    }
    void highlightMin(int channel, const char* caption) {
        table->Label3[size_t(channel)]->setForeColor(0x808080);
        table->Label21[size_t(channel)]->setCaption(QString::fromLatin1(caption));
    }

    FmGrid* table = nullptr;
    plat::VbFlexGrid* grid = nullptr;
};

// Only text exactly equal to the caption is painted. "25.0", "20" and "+OL" are not, so just rows
// 2 and 4 of T1 take the max colour.
TEST_F(Table, MaximaArePaintedWhereTheTextIsExactlyTheCaption) {
    fill({{"20", "25", "", ""},
          {"25", "25", "", ""},
          {"25.0", "7", "", ""},
          {"25", "3", "", ""},
          {"+OL", "1", "", ""}});
    highlightMax(0, "25");
    table->Label20[1]->setCaption("25"); // T2's highlight is off
    grid->setRow(1);
    grid->setCol(0);
    options->mark_table_max();
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(painted(r, 3), r == 2 || r == 4) << r;
    EXPECT_EQ(cell(2, 3), kMax);
    EXPECT_EQ(cell(4, 3), kMax);
    for (int r = 1; r <= 6; ++r)
        EXPECT_FALSE(painted(r, 4)) << "T2 is off";
    EXPECT_EQ(table->Label2[0]->ForeColor(), kMax) << "the state takes the colour";
    EXPECT_EQ(table->Label2[1]->ForeColor(), kWhite);
    EXPECT_EQ(grid->Row(), 4) << "left on the last painted cell";
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->TopRow(), 1) << "everything fits";
}

// Minima read Label3 and Label21 and paint with the min colour. Here T2 (column 4) and T4 (column
// 6) are painted, and T1 is untouched.
TEST_F(Table, MinimaUseTheirOwnLabelsAndColour) {
    fill({{"1", "-5", "", "9"}, {"2", "-5", "", "9"}});
    highlightMin(1, "-5");
    highlightMin(3, "9");
    options->mark_table_min();
    EXPECT_EQ(cell(1, 4), kMin);
    EXPECT_EQ(cell(2, 4), kMin);
    EXPECT_EQ(cell(1, 6), kMin);
    EXPECT_FALSE(painted(1, 3));
    EXPECT_EQ(table->Label3[1]->ForeColor(), kMin);
    EXPECT_EQ(table->Label3[0]->ForeColor(), kWhite);
}

// A caption alone does not turn a highlight on while the label is still white. So nothing is
// painted, and the scroll position and current cell stay as they were.
TEST_F(Table, NothingHighlightedPaintsNothingAndDoesNotScroll) {
    fillT1(300, {{120, "90"}});
    table->Label20[0]->setCaption("90");
    grid->setTopRow(40);
    grid->setRow(7);
    grid->setCol(2);
    options->mark_table_max();
    options->mark_table_min();
    for (int r = 1; r < grid->Rows(); ++r)
        ASSERT_FALSE(painted(r, 3)) << r;
    EXPECT_EQ(grid->TopRow(), 40);
    EXPECT_EQ(grid->Row(), 7) << "the current cell stays where it was";
    EXPECT_EQ(grid->Col(), 2);
}

// An empty caption, meaning no extreme yet, must not match the empty cells.
TEST_F(Table, NoExtremeYetMarksNoEmptyCell) {
    fill({{"", "", "", ""}, {"", "", "", ""}});
    highlightMax(0, "");
    options->mark_table_max();
    EXPECT_FALSE(painted(1, 3));
    EXPECT_FALSE(painted(2, 3));
}

// The rows shown are the grid height divided by the row height. The last painted row, 150, becomes
// the second visible row, so TopRow is 149 unless maxTopRow is smaller.
TEST_F(Table, LastPaintedRowBecomesTheSecondVisibleRow) {
    fillT1(300, {{100, "90"}, {150, "90"}});
    const int shown = grid->Height() / grid->RowHeight(1);
    ASSERT_GT(grid->Rows(), shown + 1) << "the grid must scroll for this test";
    highlightMax(0, "90");
    options->mark_table_max();
    EXPECT_EQ(cell(100, 3), kMax);
    EXPECT_EQ(cell(150, 3), kMax);
    EXPECT_EQ(grid->TopRow(), std::min(149, grid->maxTopRow()));

    // A maximum in row 1 only takes the grid back to the top.
    fillT1(300, {{1, "95"}});
    grid->setTopRow(60);
    highlightMax(0, "95");
    options->mark_table_max();
    // When the last painted row is 1, TopRow goes to 1, because 1 is the least it can be.
    EXPECT_EQ(grid->TopRow(), 1);
}

// With only the header and the empty row, nothing is painted. A refresh still resets row 1's
// channel cells to the grid back colour.
TEST_F(Table, EmptyTableIsPaintedNowhereButItsRowIsReset) {
    grid->setRows(1);
    grid->setRows(2);
    highlightMax(0, "");
    options->mark_table_max();
    EXPECT_FALSE(painted(1, 3));
    grid->setBackColor(0xDDEEFF);
    table->Label2[0]->setForeColor(kWhite);
    options->refresh_table_back();
    for (int c = 3; c <= 6; ++c)
        EXPECT_TRUE(painted(1, c)) << c;
    EXPECT_EQ(cell(1, 6), 0xDDEEFFu);
}

// With T1's max highlight on, T1 cells holding either highlight colour keep it. Other colours and
// every T2 cell revert to the grid back colour, and column 0 is untouched.
TEST_F(Table, RefreshResetsChannelCellsAndSparesHighlightsOfChannelsThatAreOn) {
    fill({{"1", "2", "3", "4"}, {"5", "6", "7", "8"}});
    grid->setBackColor(0xF0F0F0);
    auto paint = [&](int r, int c, uint32_t colour) {
        grid->setRow(r);
        grid->setCol(c);
        grid->setCellBackColor(colour);
    };
    paint(1, 3, kMax);
    paint(2, 3, kMin);
    paint(3, 3, 0x123456); // a former colour that no highlight uses now
    paint(1, 4, kMax);     // T2 has both highlights off
    paint(2, 0, 0x654321); // not a channel column
    table->Label2[0]->setForeColor(kMax);
    options->refresh_table_back();
    EXPECT_EQ(cell(1, 3), kMax);
    EXPECT_EQ(cell(2, 3), kMin);
    EXPECT_EQ(cell(3, 3), 0xF0F0F0u) << "the empty last row too";
    EXPECT_EQ(cell(1, 4), 0xF0F0F0u);
    EXPECT_EQ(cell(2, 0), 0x654321u);
    // The refresh leaves the cursor on the last cell it visited: row 3, column 6.
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 6);

    table->Label2[0]->setForeColor(kWhite);
    options->refresh_table_back();
    EXPECT_EQ(cell(1, 3), 0xF0F0F0u);
    EXPECT_EQ(cell(2, 3), 0xF0F0F0u);
}

// Check4 ticked applies Picture8's colour to the grid and its cells. Unticked gives white.
TEST_F(Table, RowColourBoxSwitchesTheGridBackColour) {
    fill({{"1", "", "", ""}});
    options->Picture8->setBackColor(0xCCFFCC);
    options->Check4->setValue(1);
    EXPECT_EQ(grid->BackColor(), 0xCCFFCCu);
    EXPECT_EQ(cell(1, 3), 0xCCFFCCu);
    options->Check4->setValue(0);
    EXPECT_EQ(grid->BackColor(), kWhite) << "white whatever the swatch holds";
    EXPECT_EQ(cell(1, 3), kWhite);
    options->Check4->setValue(1);
    EXPECT_EQ(grid->BackColor(), 0xCCFFCCu);
}

// Ticking Check3[3] unticks Check3[1], so at most one style box is ticked. Unticking Grid Lines
// disables the style boxes but keeps their ticks.
TEST_F(Table, StyleBoxesActAsAGroupOfAtMostOne) {
    auto boxes = [&] {
        QString s;
        for (auto* b : options->Check3)
            s += QString::number(b->Value());
        return s;
    };
    EXPECT_EQ(boxes(), "1100");
    options->Check3[3]->setValue(1);
    EXPECT_EQ(boxes(), "1001");
    EXPECT_EQ(grid->GridLines(), 3);
    options->Check3[3]->setValue(0);
    EXPECT_EQ(boxes(), "1000");
    EXPECT_EQ(grid->GridLines(), 0) << "no lines although Grid Lines is ticked";
    options->Check3[2]->setValue(1);
    EXPECT_EQ(grid->GridLines(), 2);
    options->Check3[0]->setValue(0);
    EXPECT_EQ(grid->GridLines(), 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_FALSE(options->Check3[size_t(k)]->Enabled()) << k;
    EXPECT_EQ(boxes(), "0010") << "the ticks stay";
    options->Check3[0]->setValue(1);
    EXPECT_EQ(grid->GridLines(), 2);
    EXPECT_TRUE(options->Check3[2]->Enabled());
}

// The colour dialog's answer is queued. Clicking a swatch then repaints the highlighted cells and
// the state label in the new colour.
TEST_F(Table, NewHighlightColoursRepaintTheirCells) {
    fill({{"9", "", "", ""}, {"1", "", "", ""}});
    highlightMax(0, "9");
    highlightMin(0, "1");
    dialogs.answerColour(0x00FFFF);
    options->Picture1_Click();
    EXPECT_EQ(cell(1, 3), 0x00FFFFu);
    EXPECT_EQ(table->Label2[0]->ForeColor(), 0x00FFFFu);
    dialogs.answerColour(0xFF00FF);
    options->Picture3_Click();
    EXPECT_EQ(cell(2, 3), 0xFF00FFu);
    EXPECT_EQ(table->Label3[0]->ForeColor(), 0xFF00FFu);
}

// Command3 applies the style at once and sets the min swatch to 0xFFFF. It also marks the table
// defaults pending; Cancel keeps them pending, and the next OK applies them once.
TEST_F(Table, TableDefaultsPendingUntilTheNextOk) {
    fill({{"9", "", "", ""}, {"4", "", "", ""}});
    options->Check3[0]->setValue(0);
    options->Picture1->setBackColor(0x0000AA);
    options->Command3_Click();
    EXPECT_EQ(grid->GridLines(), 1) << "the style applies at once";
    EXPECT_EQ(options->Picture3->BackColor(), 0xFFFFu) << "yellow, not the design green";
    EXPECT_EQ(options->table_defaults_pending, kTrue);
    options->Command2_Click(); // Cancel keeps it pending
    EXPECT_EQ(options->table_defaults_pending, kTrue);

    // Later, with other changes in between, OK still applies the table settings.
    grid->setGridLines(0);
    grid->setBackColor(0x123456);
    highlightMax(0, "9");
    options->Check9->setValue(0);
    options->Command1_Click();
    EXPECT_EQ(grid->GridLines(), 1);
    EXPECT_EQ(grid->BackColor(), kWhite);
    // The defaults also reset the max colour, so 0x0000AA is replaced by 0xFF in the painted T1
    // cell.
    EXPECT_EQ(cell(1, 3), 0xFFu);
    EXPECT_EQ(cell(2, 3), kWhite);
    EXPECT_EQ(options->table_defaults_pending, 0);

    grid->setGridLines(0);
    options->Command1_Click();
    EXPECT_EQ(grid->GridLines(), 0) << "applied once only";
}

} // namespace
