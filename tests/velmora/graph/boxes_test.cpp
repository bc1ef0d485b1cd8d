// The boxes beside the plot: what they accept, how each corrects itself, the shared scale
// values they set, what they redraw, and the spin, Auto and curve boxes.
#include "graph_fixture.h"

using namespace velmora;

namespace {

class Boxes : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        Module1.work_mode = kModeRealTime;
        channels(true, false, false, false);
    }
    static void type(GraphWindow& w, int index, const QString& text) {
        w.Text1[size_t(index)]->setText_(text);
    }
    static QString box(const GraphWindow& w, int index) { return w.Text1[size_t(index)]->Text(); }
    int t1Lines(const GraphWindow& w) const {
        return int(lines(w, w.Shape1[0]->FillColor()).size());
    }
};

TEST_F(Boxes, KeyFilterLetsDigitsBackspaceAndMinusInTheBottomBoxOnly) {
    struct Case {
        int box;
        int key;
        bool passes;
    } cases[] = {{0, '5', true},  {0, 8, true},    {0, '-', false}, {0, 'a', false},
                 {0, '.', false}, {2, '-', false}, {3, '-', true},  {3, '0', true},
                 {4, '-', false}, {4, 13, false},  {3, ' ', false}, {4, '9', true}};
    for (const Case& c : cases) {
        int key = c.key;
        rt->Text1_KeyPress(c.box, key);
        EXPECT_EQ(key != 0, c.passes) << c.box << " " << c.key;
        if (c.passes) {
            EXPECT_EQ(key, c.key);
        }
    }
}

TEST_F(Boxes, WithoutDataTheBoxesKeepAnything) {
    g->setRows(1);
    g->setRows(2);
    const int drawn = rt->Picture1->drawnCount();
    type(*rt, 0, "0");
    type(*rt, 2, "");
    type(*rt, 4, "0");
    EXPECT_EQ(box(*rt, 0), "0");
    EXPECT_EQ(box(*rt, 2), "");
    EXPECT_EQ(box(*rt, 4), "0");
    EXPECT_EQ(rt->Picture1->drawnCount(), drawn);
    EXPECT_FLOAT_EQ(Module1.y_div, 1);
    // The first change after rows arrived corrects them.
    fillT1(10, "20.0");
    type(*rt, 0, "00");
    EXPECT_EQ(box(*rt, 0), "1");
}

TEST_F(Boxes, PageIsClampedToTheLastPageAndRedrawn) {
    fillT1(50, "20.0"); // R = 52: last page 3
    type(*rt, 0, "9");
    EXPECT_EQ(box(*rt, 0), "3");
    EXPECT_EQ(t1Lines(*rt), 0); // page 3 starts at row 51: only the frame
    EXPECT_GT(rt->Picture1->drawnCount(), 0);
    type(*rt, 0, "2");
    EXPECT_EQ(t1Lines(*rt), 25);
    type(*rt, 0, "999");
    EXPECT_EQ(box(*rt, 0), "3");
    type(*rt, 0, "x");
    EXPECT_EQ(box(*rt, 0), "1");
    fillT1(60, "20.0");
    type(*rt, 0, "3");
    EXPECT_EQ(t1Lines(*rt), 10); // rows 51..60
    // The review window draws its page the same way.
    Module1.work_mode = kModeFile;
    type(*rv, 0, "2");
    EXPECT_EQ(box(*rv, 0), "2");
    EXPECT_EQ(t1Lines(*rv), 25);
    type(*rv, 0, "7");
    EXPECT_EQ(box(*rv, 0), "3");
}

TEST_F(Boxes, PageHeldBackWhileTheScaleIsBusy) {
    fillT1(50, "20.0");
    Module1.scale_busy = kTrue;
    type(*rt, 0, "2");
    EXPECT_EQ(t1Lines(*rt), 0); // the empty frame only
    EXPECT_GT(rt->Picture1->drawnCount(), 0);
    type(*rv, 0, "2"); // not held back in the review window
    EXPECT_EQ(t1Lines(*rv), 25);
}

TEST_F(Boxes, TimeIntervalIsClampedAndMovesThePageToTheLast) {
    fillT1(60, "20.0");
    type(*rt, 0, "1");
    type(*rt, 2, "0");
    EXPECT_EQ(box(*rt, 2), "1");
    EXPECT_EQ(box(*rt, 0), "3");
    type(*rt, 2, "75");
    EXPECT_EQ(box(*rt, 2), "59");
    EXPECT_EQ(box(*rt, 0), "1");
    // The real-time graph rescales: T1 at 20 gives bottom 10.
    EXPECT_EQ(box(*rt, 3), "10");
    type(*rt, 2, "2");
    EXPECT_EQ(box(*rt, 0), "2");
    EXPECT_EQ(t1Lines(*rt), 10); // rows 51..60 of page 2
    // The review graph: page 1 first, then the last page.
    type(*rv, 2, "2");
    EXPECT_EQ(box(*rv, 0), "2");
    EXPECT_EQ(t1Lines(*rv), 10);
    type(*rv, 2, "x");
    EXPECT_EQ(box(*rv, 2), "1");
    EXPECT_EQ(box(*rv, 0), "3");
}

TEST_F(Boxes, BottomValueOfTheRealTimeGraph) {
    fillT1(30, "20.0");
    rt->Check3[1]->setValue(0);
    type(*rt, 3, "");
    EXPECT_EQ(box(*rt, 3), "0");
    type(*rt, 3, "-");
    EXPECT_EQ(box(*rt, 3), "-"); // kept, so that digits can follow
    EXPECT_EQ(Module1.y_bottom, 0);
    type(*rt, 3, "-12");
    EXPECT_EQ(Module1.y_bottom, -12);
    type(*rt, 3, "99999");
    EXPECT_EQ(box(*rt, 3), "9999");
    type(*rt, 3, "-99999"); // cut to 5 characters: "-9999"
    EXPECT_EQ(box(*rt, 3), "-9999");
    // Shared values: y_top from the units and the bottom.
    Module1.y_div = 2.5f;
    type(*rt, 3, "-3");
    EXPECT_EQ(Module1.y_top, 60); // 59.5 to even
    type(*rt, 3, "-2");
    EXPECT_EQ(Module1.y_top, 60); // 60.5 to even
    // The review graph writes "0" for a text without number and keeps the shared values.
    rv->Check3[1]->setValue(0);
    type(*rv, 3, "-");
    EXPECT_EQ(box(*rv, 3), "0");
    EXPECT_EQ(Module1.y_bottom, -2);
}

TEST_F(Boxes, AutoBottomStaysBelowTheSmallestValue) {
    fillT1(30, "20.0");
    Module1.y_div = 1;
    Module1.extent_max = 40;
    Module1.extent_min = 20.5f;
    type(*rt, 3, "30");
    EXPECT_EQ(box(*rt, 3), "19");
    Module1.extent_min = -12.5f;
    type(*rt, 3, "30");
    EXPECT_EQ(box(*rt, 3), "-13"); // the whole part of -13.5
    // A bottom above the largest value: two divisions below it in real time, one in review.
    Module1.extent_min = 50;
    Module1.extent_max = 10;
    type(*rt, 3, "45");
    EXPECT_EQ(box(*rt, 3), "8");
    type(*rv, 3, "45");
    EXPECT_EQ(box(*rv, 3), "9");
}

TEST_F(Boxes, AutoUnitsGrowToReachTheLargestValue) {
    fillT1(30, "20.0");
    Module1.extent_max = 130;
    Module1.y_div = 5;
    // Bottom 0: 130 + 5 is above 25 x 5, so the units become 130 / 25 + 1.
    type(*rt, 4, "5");
    EXPECT_EQ(box(*rt, 4), "6");
    EXPECT_FLOAT_EQ(Module1.y_div, 6);
    type(*rt, 4, "0");
    EXPECT_EQ(box(*rt, 4), "6");
    rt->Check3[0]->setValue(0);
    type(*rt, 4, "0");
    EXPECT_EQ(box(*rt, 4), "1");
    EXPECT_FLOAT_EQ(Module1.y_div, 1);
    type(*rt, 4, "x");
    EXPECT_EQ(box(*rt, 4), "1");
}

TEST_F(Boxes, WhileTheScaleIsBusyBoxesSetValuesButDrawNothing) {
    fillT1(30, "20.0");
    rt->RE_display();
    const int drawn = rt->Picture1->drawnCount();
    Module1.scale_busy = kTrue;
    for (plat::VbCheckBox* autoBox : rt->Check3) {
        autoBox->blockSignals(true);
        autoBox->setValue(0);
        autoBox->blockSignals(false);
    }
    type(*rt, 3, "7");
    type(*rt, 4, "2");
    EXPECT_EQ(Module1.y_bottom, 7);
    EXPECT_FLOAT_EQ(Module1.y_div, 2);
    EXPECT_EQ(Module1.y_top, 57);
    EXPECT_EQ(rt->Picture1->drawnCount(), drawn);
}

TEST_F(Boxes, SpinButtons) {
    fillT1(50, "20.0"); // last page 3
    type(*rt, 0, "3");
    rt->Command1_Click(0);
    EXPECT_EQ(box(*rt, 0), "3"); // at the last page: nothing
    rt->Command3_Click(0);
    EXPECT_EQ(box(*rt, 0), "2");
    rt->Command1_Click(0);
    EXPECT_EQ(box(*rt, 0), "3");
    type(*rt, 0, "1");
    rt->Command3_Click(0);
    EXPECT_EQ(box(*rt, 0), "1");
    type(*rt, 2, "59");
    rt->Command1_Click(2);
    EXPECT_EQ(box(*rt, 2), "59");
    rt->Command3_Click(2);
    EXPECT_EQ(box(*rt, 2), "58");
    rt->Check3[0]->setValue(0);
    rt->Check3[1]->setValue(0);
    type(*rt, 4, "1");
    rt->Command3_Click(4);
    EXPECT_EQ(box(*rt, 4), "1");
    rt->Command1_Click(4);
    EXPECT_EQ(box(*rt, 4), "2");
    type(*rt, 3, "0");
    rt->Command3_Click(3);
    rt->Command3_Click(3);
    EXPECT_EQ(box(*rt, 3), "-2");
    // The review graph's interval down on an empty box ends at 1.
    g->setRows(1);
    g->setRows(2);
    type(*rv, 2, "");
    rv->Command3_Click(2);
    EXPECT_EQ(box(*rv, 2), "1");
}

TEST_F(Boxes, AutoBoxesLockTheirBoxAndRescaleOnlyInRealTime) {
    // With an empty table the real-time graph still rescales and redraws (an empty frame).
    rt->Check3[0]->setValue(0);
    EXPECT_TRUE(rt->Text1[4]->Enabled());
    EXPECT_TRUE(rt->Command1[4]->Enabled());
    EXPECT_TRUE(rt->Command3[4]->Enabled());
    rt->Picture1->Cls();
    rt->Check3[0]->setValue(1);
    EXPECT_FALSE(rt->Text1[4]->Enabled());
    EXPECT_FALSE(rt->Command3[4]->Enabled());
    EXPECT_GT(rt->Picture1->drawnCount(), 0);
    rt->Check3[1]->setValue(0);
    EXPECT_TRUE(rt->Text1[3]->Enabled());
    rv->Check3[1]->setValue(0);
    EXPECT_TRUE(rv->Text1[3]->Enabled());
    rv->Picture1->Cls();
    rv->Check3[1]->setValue(1);
    EXPECT_FALSE(rv->Text1[3]->Enabled());
    EXPECT_EQ(rv->Picture1->drawnCount(), 0);
}

TEST_F(Boxes, CurveBoxesSwitchTheOptionAndLeaveTheGraph) {
    channels(true, true, true, true);
    fillT1(30, "20.0");
    rt->RE_display();
    const int drawn = rt->Picture1->drawnCount();
    rt->Check2[2]->setValue(0);
    EXPECT_EQ(opt->Check2[4]->Value(), 0);
    EXPECT_EQ(rt->Picture1->drawnCount(), drawn);
    rt->Check2[2]->setValue(1);
    EXPECT_EQ(opt->Check2[4]->Value(), 1);
}

} // namespace
