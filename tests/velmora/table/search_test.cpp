// The row search of the table window: the typed row is selected at the top of the grid and the
// mode's graph turns to the page that holds it; a number that names no data row is refused
// with a message.
#include "extremes_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/shell/mainfm.h"

#include <QTest>

using namespace velmora;

namespace {

class Search : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        channels(true, false, false, false);
        Module1.work_mode = kModeLogger;
    }

    void search(const QString& text) {
        grid->Text1->setText_(text);
        grid->Label4_Click();
    }

    // The message box that refuses a row number.
    void expectRefused(const QString& typed) {
        const size_t before = dialogs.shown.size();
        dialogs.answer(plat::vbOK);
        g->setRow(2);
        search(typed);
        ASSERT_EQ(dialogs.shown.size(), before + 1) << typed.toStdString();
        const plat::ScriptedDialogs::Shown& box = dialogs.shown.back();
        EXPECT_EQ(box.text, "This row number is not in the table.");
        EXPECT_EQ(box.style, plat::vbOKOnly);
        EXPECT_EQ(box.title, kAppTitle);
        EXPECT_EQ(grid->Text1->Text(), "") << typed.toStdString();
        EXPECT_EQ(g->Row(), 2) << typed.toStdString(); // nothing else changed
    }
};

TEST_F(Search, FindsALastDataRowAndRefusesTheEmptyRowBelow) {
    fillT1(30, "25.0");
    search("30");
    EXPECT_EQ(dialogs.shown.size(), 0u);
    EXPECT_EQ(g->Row(), 30);
    EXPECT_EQ(g->Col(), 0);
    EXPECT_EQ(g->RowSel(), 30);
    EXPECT_EQ(g->ColSel(), 9);              // the whole row, NO to Unit
    EXPECT_EQ(g->TopRow(), g->maxTopRow()); // as far as the grid can scroll
    EXPECT_EQ(grid->Text1->Text(), "30");

    expectRefused("31");
}

TEST_F(Search, SelectedRowComesToTheTop) {
    fillT1(200, "25.0");
    search("0120");
    EXPECT_EQ(g->Row(), 120);
    EXPECT_EQ(g->TopRow(), 120);
    search("1");
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->TopRow(), 1);
}

TEST_F(Search, NumbersThatNameNoRow) {
    fillT1(30, "25.0");
    for (const char* typed : {"", "0", "0000", "9999", "abc", "-5"})
        expectRefused(QString::fromLatin1(typed));
}

TEST_F(Search, EmptyTableDoesNothing) {
    fillTable({});
    search("1");
    EXPECT_EQ(dialogs.shown.size(), 0u);
    EXPECT_EQ(grid->Text1->Text(), "1");
    EXPECT_EQ(forms::frmgraph2->Text1[0]->Text(), "1"); // untouched: its design page
}

TEST_F(Search, ReviewGraphTurnsToThePageOfTheRow) {
    fillT1(120, "25.0");
    frmgraph2& review = *forms::frmgraph2;
    frmGraph& realTime = *forms::frmGraph;
    struct Case {
        const char* perDivision;
        const char* row;
        const char* page;
    };
    const Case cases[] = {
        {"1", "25", "1"}, {"1", "26", "2"}, {"2", "50", "1"}, {"2", "51", "2"}, {"2", "120", "3"},
    };
    for (const Case& c : cases) {
        review.Text1[2]->setText_(QString::fromLatin1(c.perDivision));
        search(QString::fromLatin1(c.row));
        EXPECT_EQ(review.Text1[0]->Text(), c.page) << c.row << " at " << c.perDivision;
    }
    EXPECT_EQ(realTime.Text1[0]->Text(), "1"); // the other graph is not touched
}

TEST_F(Search, PageBoxChangeRunsAtOnce) {
    fillT1(60, "25.0");
    frmgraph2& review = *forms::frmgraph2;
    review.Text1[2]->setText_("1");
    QStringList seen;
    review.Text1[0]->onChange = [&] { seen << review.Text1[0]->Text(); };
    search("60");
    search("55"); // the same page: no change
    search("26");
    search("1");
    EXPECT_EQ(seen, QStringList({"3", "2", "1"}));
}

TEST_F(Search, RealTimeSearchHidesTheReadingWindowOnce) {
    fillT1(60, "25.0");
    MainFm& main = *forms::MainFm;
    FmMo& reading = *forms::FmMo;
    frmGraph& realTime = *forms::frmGraph;
    Module1.work_mode = kModeRealTime;
    realTime.Text1[2]->setText_("1");

    // Reading window hidden: it stays so and the flag is left alone.
    reading.Hide();
    search("30");
    EXPECT_FALSE(reading.Visible());
    EXPECT_EQ(Module1.mon_hidden_by_table, kFalse);
    EXPECT_EQ(realTime.Text1[0]->Text(), "2");
    EXPECT_EQ(forms::frmgraph2->Text1[0]->Text(), "1"); // untouched

    // Shown with View All checked: the search hides it and notes that Run shows it again.
    reading.Show();
    main.menu("mnVieAll")->setChecked(true);
    search("51");
    EXPECT_FALSE(reading.Visible());
    EXPECT_EQ(Module1.mon_hidden_by_table, kTrue);
    EXPECT_EQ(realTime.Text1[0]->Text(), "3");
}

TEST_F(Search, ClickOnTheLabelTakesTheFocusToTheGrid) {
    fillT1(40, "25.0");
    grid->Show();
    grid->activateWindow();
    grid->Text1->setFocus();
    QTest::keyClicks(grid->Text1, "12");
    QTest::mouseClick(grid->Label4, Qt::LeftButton);
    EXPECT_EQ(g->Row(), 12);
    EXPECT_EQ(g->TopRow(), 12);
    QCoreApplication::processEvents();
    EXPECT_TRUE(g->hasFocus());
}

} // namespace
