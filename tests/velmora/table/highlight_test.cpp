// The Max and Min labels of the table window: a click paints every cell of the channel that
// holds the shown extreme and scrolls to the last one; the next click restores them. The
// label's text colour is the highlight state (white = off).
#include "extremes_fixture.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/settings/colour_box.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"

#include <QTest>

using namespace velmora;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

class Highlight : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        options = &*forms::fmOption;
        maxColour = options->Picture1->BackColor();
        minColour = options->Picture3->BackColor();
        channels(true, true, false, false);
    }

    // The colour a cell shows and whether it was ever painted.
    uint32_t back(int r, int c) const { return g->store().cellBack(r, c); }
    bool painted(int r, int c) const { return g->store().cellPainted(r, c); }

    fmOption* options = nullptr;
    uint32_t maxColour = 0;
    uint32_t minColour = 0;
};

TEST_F(Highlight, ColoursOfTheOptionsDiffer) {
    // The tests below tell the two highlights apart by these colours.
    EXPECT_NE(maxColour, minColour);
    EXPECT_NE(maxColour, kWhite);
    EXPECT_NE(minColour, kWhite);
}

TEST_F(Highlight, MaximumOnAndOffInATableThatDoesNotFit) {
    fillT1(100, "25.0", {{2, "27.1"}, {5, "27.1"}, {40, "27.1"}, {41, "27.10"}});
    grid->max_min12();
    ASSERT_EQ(max(0), "27.1");
    ASSERT_LT(g->Height() / g->RowHeight(1) + 1, g->Rows()); // the table does not fit

    grid->Label2_Click(0);
    for (int r : {2, 5, 40})
        EXPECT_EQ(back(r, 3), maxColour) << r;
    EXPECT_FALSE(painted(41, 3)); // "27.10" is not the text "27.1"
    EXPECT_FALSE(painted(3, 3));
    EXPECT_FALSE(painted(2, 4)); // only the channel's own column
    EXPECT_EQ(grid->Label2[0]->ForeColor(), maxColour);
    EXPECT_EQ(g->TopRow(), 39); // the last match is the second row under the header
    EXPECT_EQ(g->Row(), 40);    // the last painted cell stays current
    EXPECT_EQ(g->Col(), 3);

    g->setTopRow(10);
    grid->Label2_Click(0);
    for (int r : {2, 5, 40})
        EXPECT_EQ(back(r, 3), g->BackColor()) << r;
    EXPECT_EQ(grid->Label2[0]->ForeColor(), kWhite);
    EXPECT_EQ(g->TopRow(), 10); // switching off does not scroll
}

TEST_F(Highlight, OffRestoresTheGridsPresentBackColour) {
    fillT1(5, "25.0", {{3, "30.0"}});
    grid->max_min12();
    grid->Label2_Click(0);
    ASSERT_EQ(back(3, 3), maxColour);
    g->setBackColor(0x00E0FFFF); // the row colour of the options changed meanwhile
    grid->Label2_Click(0);
    EXPECT_EQ(back(3, 3), 0x00E0FFFFu);
}

TEST_F(Highlight, OnlyMatchInRowOneScrollsToTheTop) {
    // A table that does not fit, viewed further down.
    fillT1(60, "25.0", {{1, "10.0"}});
    grid->max_min12();
    g->setTopRow(30);
    ASSERT_EQ(g->TopRow(), 30);
    grid->Label3_Click(0);
    EXPECT_EQ(back(1, 3), minColour);
    EXPECT_EQ(g->TopRow(), 1);

    // And in a table that fits.
    fillT1(3, "25.0", {{1, "10.0"}});
    grid->max_min12();
    grid->Label3[0]->setForeColor(kWhite);
    grid->Label3_Click(0);
    EXPECT_EQ(back(1, 3), minColour);
    EXPECT_EQ(g->TopRow(), 1);
}

TEST_F(Highlight, WholeTableFitsSoTheViewStays) {
    fillT1(6, "25.0", {{5, "30.0"}});
    grid->max_min12();
    ASSERT_GE(g->Height() / g->RowHeight(1) + 1, g->Rows());
    grid->Label2_Click(0);
    EXPECT_EQ(back(5, 3), maxColour);
    EXPECT_EQ(g->TopRow(), 1);
}

TEST_F(Highlight, OverloadMaximumPaintsEveryOverloadCell) {
    fillT1(6, "25.0", {{2, "+OL"}, {4, "+OL"}, {5, "-OL"}});
    grid->max_min12();
    ASSERT_EQ(max(0), "+OL");
    grid->Label2_Click(0);
    EXPECT_EQ(back(2, 3), maxColour);
    EXPECT_EQ(back(4, 3), maxColour);
    EXPECT_FALSE(painted(5, 3));
    grid->Label3_Click(0);
    EXPECT_EQ(back(5, 3), minColour);
}

TEST_F(Highlight, MaxAndMinOfOneChannelAreIndependent) {
    fillT1(4, "25.0");
    grid->max_min12();
    ASSERT_EQ(max(0), min(0));
    grid->Label2_Click(0);
    grid->Label3_Click(0);
    // Every cell matches both; the later click's colour wins.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(back(r, 3), minColour) << r;
    EXPECT_EQ(grid->Label2[0]->ForeColor(), maxColour);
    EXPECT_EQ(grid->Label3[0]->ForeColor(), minColour);
    // Switching the maximum off restores the cells although the minimum is still on.
    grid->Label2_Click(0);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(back(r, 3), g->BackColor()) << r;
    EXPECT_EQ(grid->Label2[0]->ForeColor(), kWhite);
    EXPECT_EQ(grid->Label3[0]->ForeColor(), minColour);
}

TEST_F(Highlight, WhiteMaximumColourNeverSwitchesOff) {
    fillT1(4, "25.0", {{2, "30.0"}});
    grid->max_min12();
    options->Picture1->setBackColor(kWhite);
    grid->Label2_Click(0);
    EXPECT_EQ(back(2, 3), kWhite);
    EXPECT_TRUE(painted(2, 3));
    EXPECT_EQ(grid->Label2[0]->ForeColor(), kWhite);
    // The next click paints again instead of restoring.
    options->Picture1->setBackColor(0x00FF00FF);
    grid->Label2_Click(0);
    EXPECT_EQ(back(2, 3), 0x00FF00FFu);
}

TEST_F(Highlight, AbsentChannelAndEmptyTable) {
    fillT1(4, "25.0");
    grid->max_min12();
    // T3 is off: the click is ignored.
    grid->Label2_Click(2);
    EXPECT_EQ(grid->Label2[2]->ForeColor(), kWhite);
    // Out of range: nothing.
    grid->Label2_Click(4);
    grid->Label3_Click(-1);

    // No data rows: nothing painted, nothing scrolls, the label still toggles.
    fillTable({});
    grid->max_min12();
    ASSERT_EQ(max(0), "");
    grid->Label2_Click(0);
    EXPECT_FALSE(painted(1, 3)); // the empty last row is no maximum
    EXPECT_EQ(grid->Label2[0]->ForeColor(), maxColour);
    grid->Label2_Click(0);
    EXPECT_EQ(grid->Label2[0]->ForeColor(), kWhite);
}

TEST_F(Highlight, ClickOnTheLabelOnlyWhileEnabled) {
    grid->Show();
    fillT1(4, "25.0", {{3, "30.0"}});
    grid->max_min12();
    QTest::mouseClick(grid->Label2[0], Qt::LeftButton);
    EXPECT_EQ(back(3, 3), maxColour);
    EXPECT_EQ(grid->Label2[0]->ForeColor(), maxColour);

    // Disabled during a run or a download: the click does nothing.
    grid->Label2[0]->setEnabled_(false);
    QTest::mouseClick(grid->Label2[0], Qt::LeftButton);
    EXPECT_EQ(grid->Label2[0]->ForeColor(), maxColour);
}

TEST_F(Highlight, RealTimeClickHidesTheReadingWindow) {
    fillT1(4, "25.0", {{3, "30.0"}});
    grid->max_min12();
    MainFm& main = *forms::MainFm;
    FmMo& reading = *forms::FmMo;

    // Outside real time the reading window is left alone.
    Module1.work_mode = kModeLogger;
    reading.Show();
    grid->Label2_Click(0);
    EXPECT_TRUE(reading.Visible());
    EXPECT_EQ(Module1.mon_hidden_by_table, kFalse);

    // In real time, with View All checked as Run leaves it, the click hides it first.
    Module1.work_mode = kModeRealTime;
    main.menu("mnVieAll")->setChecked(true);
    grid->Label2_Click(0);
    EXPECT_FALSE(reading.Visible());
    EXPECT_FALSE(main.menu("mnVieAll")->Checked());
    EXPECT_EQ(Module1.mon_hidden_by_table, kTrue);
    EXPECT_EQ(back(3, 3), g->BackColor()); // and the click did its own work too

    // With the reading window hidden nothing changes the flag.
    Module1.mon_hidden_by_table = kFalse;
    grid->Label2_Click(0);
    EXPECT_EQ(Module1.mon_hidden_by_table, kFalse);
    EXPECT_EQ(back(3, 3), maxColour);
}

} // namespace
