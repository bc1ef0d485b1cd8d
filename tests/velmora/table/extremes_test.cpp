// The running maximum and minimum of the table window: row by row while recording, afresh
// over a loaded set, and the times of the extremes that the Save command writes.
#include "extremes_fixture.h"

using namespace velmora;

namespace {

using Extremes = TableTest;

TEST_F(Extremes, FirstRecordedRowStartsTheSet) {
    channels(true, false, false, false);
    // Left over from an earlier set: the first row of a new one replaces them.
    Module1.diff12_max = "99.0";
    Module1.diff34_min = "-99.0";
    grid->rowLabel(0, 0)->setCaption("17");
    record({"25.0", "OFF", "OFF", "OFF", "OFF", "OFF"});

    EXPECT_EQ(max(0), "25.0");
    EXPECT_EQ(min(0), "25.0");
    EXPECT_EQ(maxRow(0), "1");
    EXPECT_EQ(minRow(0), "1");
    for (int n = 1; n < 4; ++n) {
        EXPECT_EQ(max(n), "") << n;
        EXPECT_EQ(min(n), "") << n;
    }
    EXPECT_EQ(Module1.diff12_max, "");
    EXPECT_EQ(Module1.diff12_min, "");
    EXPECT_EQ(Module1.diff34_min, "");
    EXPECT_EQ(Module1.ch_max[0], "25.0");
}

TEST_F(Extremes, RecordingKeepsTheFirstRowOfAnExtreme) {
    channels(true, true, false, false);
    const QStringList t1{"25.0", "27.1", "27.1", "20.5", "26.0"};
    const QStringList t2{"20.0", "19.5", "21.0", "21.0", "18.0"};
    for (int i = 0; i < t1.size(); ++i) {
        const double d = t1[i].toDouble() - t2[i].toDouble();
        record({t1[i], t2[i], "OFF", "OFF", QString::number(d, 'f', 1), "OFF"});
    }
    EXPECT_EQ(max(0), "27.1");
    EXPECT_EQ(maxRow(0), "2"); // not 3
    EXPECT_EQ(min(0), "20.5");
    EXPECT_EQ(minRow(0), "4");
    EXPECT_EQ(max(1), "21.0");
    EXPECT_EQ(maxRow(1), "3");
    EXPECT_EQ(min(1), "18.0");
    EXPECT_EQ(minRow(1), "5");
    // The differences live only in the shared texts: 5.0, 7.6, 6.1, -0.5, 8.0.
    EXPECT_EQ(Module1.diff12_max, "8.0");
    EXPECT_EQ(Module1.diff12_min, "-0.5");
    EXPECT_EQ(Module1.diff34_max, "");
}

TEST_F(Extremes, OverloadsStayForTheRestOfTheSet) {
    channels(true, false, false, false);
    for (const char* v : {"30.0", "+OL", "999.9", "-OL", "-199.9", "31.0"})
        record({v});
    EXPECT_EQ(max(0), "+OL");
    EXPECT_EQ(maxRow(0), "2"); // where the overload first appeared
    EXPECT_EQ(min(0), "-OL");
    EXPECT_EQ(minRow(0), "4");
}

TEST_F(Extremes, OverloadInTheFirstRow) {
    channels(true, false, false, false);
    record({"+OL"});
    EXPECT_EQ(max(0), "+OL");
    EXPECT_EQ(min(0), "+OL");
    record({"30.0"});
    EXPECT_EQ(max(0), "+OL");
    EXPECT_EQ(min(0), "30.0");
    EXPECT_EQ(minRow(0), "2");

    g->setRows(1);
    g->setRows(2);
    record({"-OL"});
    record({"30.0"});
    EXPECT_EQ(max(0), "30.0");
    EXPECT_EQ(maxRow(0), "2");
    EXPECT_EQ(min(0), "-OL");
    EXPECT_EQ(minRow(0), "1");
}

TEST_F(Extremes, PlaceholdersChangeNothing) {
    channels(true, false, false, false);
    record({"25.0"});
    record({"???.?"});
    record({"OFF"});
    record({""});
    EXPECT_EQ(max(0), "25.0");
    EXPECT_EQ(min(0), "25.0");
    EXPECT_EQ(maxRow(0), "1");
}

TEST_F(Extremes, CaptionsAreTheStateBetweenRows) {
    channels(true, true, false, false);
    record({"25", "3.0", "OFF", "OFF", "22.0"});
    // Shown with one decimal although the cell holds 25.
    EXPECT_EQ(max(0), "25.0");
    record({"-5.0", "-4.9", "OFF", "OFF", "-0.1"});
    EXPECT_EQ(min(0), "-5.0");
    EXPECT_EQ(min(1), "-4.9");
    EXPECT_EQ(minRow(1), "2");
    // The graph's scale may put a number in place of a difference overload between rows; the
    // next row goes on from that number.
    Module1.diff12_max = "50";
    record({"26.0", "0.0", "OFF", "OFF", "26.0"});
    EXPECT_EQ(Module1.diff12_max, "50");
    EXPECT_EQ(Module1.diff12_min, "-0.1");
}

TEST_F(Extremes, LoadedSetIsWalkedFromRowOne) {
    channels(true, false, true, false);
    Module1.diff12_max = "99.0"; // nothing of an earlier set is used
    fillTable({{"25.0", "OFF", "-5.0"},
               {"27.1", "OFF", "-4.9"},
               {"27.1", "OFF", "-OL"},
               {"20.5", "OFF", "3.0"}});
    grid->max_min12();
    EXPECT_EQ(max(0), "27.1");
    EXPECT_EQ(maxRow(0), "2");
    EXPECT_EQ(min(0), "20.5");
    EXPECT_EQ(minRow(0), "4");
    EXPECT_EQ(max(1), ""); // absent
    EXPECT_EQ(max(2), "3.0");
    EXPECT_EQ(min(2), "-OL");
    EXPECT_EQ(minRow(2), "3");
    EXPECT_EQ(Module1.diff12_max, "");
}

TEST_F(Extremes, LoadedSetWithOneRowShowsItsTexts) {
    channels(true, false, false, false);
    fillTable({{"25", "OFF", "OFF", "OFF", "OFF", "OFF"}});
    grid->max_min12();
    // No comparison ran: the texts of row 1 stand as they are, an absent channel's too.
    EXPECT_EQ(max(0), "25");
    EXPECT_EQ(min(0), "25");
    EXPECT_EQ(max(1), "OFF");
    EXPECT_EQ(maxRow(0), "1");
}

TEST_F(Extremes, EmptyTableHasNoExtremes) {
    channels(true, true, true, true);
    grid->Label20[0]->setCaption("30.0");
    fillTable({});
    grid->max_min12();
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(max(n), "") << n;
        EXPECT_EQ(min(n), "") << n;
    }
    EXPECT_EQ(Module1.diff12_max, "");
}

TEST_F(Extremes, LargeLoadedSet) {
    channels(true, false, false, false);
    QList<QStringList> rows;
    for (int r = 1; r <= 9999; ++r)
        rows.append({QString::number(20.0 + (r % 100) / 10.0, 'f', 1)});
    rows[5000] = {"35.5"};
    g->setRedraw(false);
    fillTable(rows);
    g->setRedraw(true);
    grid->max_min12();
    EXPECT_EQ(max(0), "35.5");
    EXPECT_EQ(maxRow(0), "5001");
    EXPECT_EQ(min(0), "20.0");
    EXPECT_EQ(minRow(0), "100");
}

TEST_F(Extremes, SavedTimesOfTheExtremeRows) {
    channels(true, false, true, false);
    fillTable({{"25.0", "OFF", "1.0"}, {"27.1", "OFF", "0.5"}, {"20.5", "OFF", "2.0"}});
    grid->max_min12();
    grid->sav_minmax();
    EXPECT_EQ(grid->Text3[0]->Text(), timeOf(2));
    EXPECT_EQ(grid->Text3[1]->Text(), timeOf(3));
    EXPECT_EQ(grid->Text5[0]->Text(), timeOf(3));
    EXPECT_EQ(grid->Text5[1]->Text(), timeOf(2));
    EXPECT_EQ(grid->timeBox(0, 0), grid->Text3[0]);
    EXPECT_EQ(grid->timeBox(3, 1), grid->Text6[1]);

    // An absent channel's boxes are empty, whatever its row labels hold.
    channels(true, false, false, false);
    grid->Label11[0]->setCaption("2");
    grid->Text5[0]->setText_("stale");
    grid->sav_minmax();
    EXPECT_EQ(grid->Text5[0]->Text(), "");
    EXPECT_EQ(grid->Text5[1]->Text(), "");
    EXPECT_EQ(grid->Text4[0]->Text(), "");

    // Rows that no longer exist (the table was emptied): no time, not the header's "Time".
    fillTable({});
    grid->sav_minmax();
    EXPECT_EQ(grid->Text3[0]->Text(), "");
    EXPECT_EQ(grid->Text3[1]->Text(), "");
}

TEST_F(Extremes, HiddenHoldersAreNeverShown) {
    grid->Show();
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(grid->rowLabel(n, i)->Visible());
            EXPECT_FALSE(grid->timeBox(n, i)->Visible());
        }
    EXPECT_EQ(grid->rowLabel(4, 0), nullptr);
    EXPECT_EQ(grid->timeBox(0, 2), nullptr);
}

} // namespace
