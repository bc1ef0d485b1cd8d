// The automatic vertical scale: extremes of the plotted channels, differences and switched-on
// limit lines give the units a division and the bottom value, written into the mode's graph
// as far as its Auto boxes ask for it.
#include "graph_fixture.h"

using namespace velmora;

namespace {

class TickText : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        Module1.work_mode = kModeRealTime;
        channels(true, false, false, false);
        fillT1(30, "20.0");
        main = &*forms::MainFm;
    }
    // The shown set's extremes of channel n as the table's labels hold them.
    void extremes(int n, const QString& max, const QString& min) {
        table->Label20[size_t(n)]->setCaption(max);
        table->Label21[size_t(n)]->setCaption(min);
    }
    void scale() { main->Tick_text(); }
    MainFm* main = nullptr;
};

TEST_F(TickText, RealTimeWithBothAutoBoxes) {
    struct Case {
        const char* max;
        const char* min;
        const char* bottom;
        const char* units;
        int top;
    } cases[] = {
        {"25.3", "20.1", "10", "1", 35},    // small range
        {"32.0", "20.0", "18", "1", 43},    // exactly 12 is not small
        {"31.9", "20.0", "10", "1", 35},    // small
        {"50.0", "0.0", "-6", "3", 69},     // 2.5 -> 2, top falls short: 3
        {"90.0", "0.0", "-8", "4", 92},     // 4.5 -> 4, top reaches 90
        {"-10.5", "-50.5", "-54", "2", -4}, // bottom -54.5 -> -54
        {"12.5", "12.5", "2", "1", 27},     // one value
        {"+OL", "-OL", "-358", "79", 1617}, // the range ends of type K
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        extremes(0, QString::fromLatin1(c.max), QString::fromLatin1(c.min));
        scale();
        EXPECT_EQ(rt->Text1[3]->Text(), c.bottom);
        EXPECT_EQ(rt->Text1[4]->Text(), c.units);
        EXPECT_EQ(Module1.y_top, c.top);
        EXPECT_EQ(Module1.y_bottom, rt->Text1[3]->Text().toInt());
        EXPECT_FLOAT_EQ(Module1.y_div, rt->Text1[4]->Text().toFloat());
        EXPECT_EQ(Module1.scale_busy, 0);
    }
}

TEST_F(TickText, NothingHappensWithoutDataOrWithoutAChannelCurve) {
    extremes(0, "50.0", "0.0");
    for (int step = 0; step < 2; ++step) {
        if (step == 0) {
            g->setTextMatrix(1, 3, QString()); // no data row
        } else {
            writeRow(1, {"20.0"});
            for (int i = 2; i <= 5; ++i)
                opt->Check2[size_t(i)]->setValue(0);
            opt->Check2[6]->setValue(1); // a difference alone does not count
        }
        Module1.extent_max = 123;
        scale();
        EXPECT_EQ(rt->Text1[3]->Text(), "0");
        EXPECT_EQ(rt->Text1[4]->Text(), "1");
        EXPECT_FLOAT_EQ(Module1.extent_max, 123);
        EXPECT_EQ(Module1.scale_busy, 0);
    }
}

TEST_F(TickText, NothingCollectedGivesMinusTenAndOne) {
    // T2's curve is ticked but T2 is absent; T1's curve is off.
    opt->Check2[2]->setValue(0);
    extremes(0, "50.0", "0.0");
    scale();
    EXPECT_EQ(rt->Text1[3]->Text(), "-10");
    EXPECT_EQ(rt->Text1[4]->Text(), "1");
    EXPECT_EQ(Module1.y_top, 15);
    EXPECT_FLOAT_EQ(Module1.extent_max, 0);
    EXPECT_FLOAT_EQ(Module1.extent_min, 0);
}

TEST_F(TickText, SentinelExtremesAndDifferencesStandForTheirRanges) {
    channels(true, true, false, false);
    extremes(0, "+OL", "20.0");
    extremes(1, "25.0", "");
    Module1.diff12_max = QStringLiteral("+OL");
    Module1.diff12_min = QStringLiteral("-OL");
    scale();
    EXPECT_FLOAT_EQ(Module1.extent_max, 1572);
    EXPECT_FLOAT_EQ(Module1.extent_min, -1572);
    // The difference texts keep the numbers they were replaced by.
    EXPECT_EQ(Module1.diff12_max, "1572");
    EXPECT_EQ(Module1.diff12_min, "-1572");
    // Without the difference curve: T1's +OL is 1372, T2's empty minimum -200.
    opt->Check2[6]->setValue(0);
    scale();
    EXPECT_FLOAT_EQ(Module1.extent_max, 1372);
    EXPECT_FLOAT_EQ(Module1.extent_min, -200);
}

TEST_F(TickText, LimitLinesOfPresentChannelsEnterEvenWithTheirCurveOff) {
    channels(true, true, false, false);
    extremes(0, "25.0", "20.0");
    extremes(1, "25.0", "20.0");
    opt->Check2[3]->setValue(0); // T2's curve off
    opt->Check2[6]->setValue(0);
    opt->Check2[11]->setValue(1); // T2 Hi line
    opt->limitBox(1, 0)->setText_(QStringLiteral("100"));
    opt->Check2[12]->setValue(1); // T3 Hi line: T3 is absent
    opt->limitBox(2, 0)->setText_(QStringLiteral("-500"));
    scale();
    EXPECT_FLOAT_EQ(Module1.extent_max, 100);
    EXPECT_FLOAT_EQ(Module1.extent_min, 20);
}

TEST_F(TickText, RealTimeWithOneOrNoAutoBox) {
    extremes(0, "50.0", "0.0");
    // Units fixed at 2 in the box: the top falls short, the units grow to 3 unseen and the
    // bottom is that of 3 units.
    rt->Check3[0]->setValue(0);
    rt->Text1[4]->setText_(QStringLiteral("2"));
    scale();
    EXPECT_EQ(rt->Text1[4]->Text(), "2");
    EXPECT_EQ(rt->Text1[3]->Text(), "-6");
    EXPECT_FLOAT_EQ(Module1.y_div, 3);
    // Both fixed: read back from the boxes.
    rt->Check3[1]->setValue(0);
    rt->Text1[3]->setText_(QStringLiteral("5"));
    rt->Text1[4]->setText_(QStringLiteral("4"));
    scale();
    EXPECT_EQ(rt->Text1[3]->Text(), "5");
    EXPECT_FLOAT_EQ(Module1.y_div, 4);
    EXPECT_EQ(Module1.y_bottom, 5);
    EXPECT_EQ(Module1.y_top, 105);
}

TEST_F(TickText, ReviewGraphTakesTheComputedUnitsAndLeavesTheRealTimeScale) {
    Module1.work_mode = kModeFile;
    Module1.y_bottom = 7;
    Module1.y_top = 32;
    extremes(0, "50.0", "0.0");
    scale();
    EXPECT_EQ(rv->Text1[3]->Text(), "-6");
    EXPECT_EQ(rv->Text1[4]->Text(), "3");
    EXPECT_EQ(rt->Text1[3]->Text(), "0");
    EXPECT_EQ(Module1.y_bottom, 7);
    EXPECT_EQ(Module1.y_top, 32);
    // Units Auto off: the bottom of the computed units, box 4 as it was.
    rv->Check3[0]->setValue(0);
    rv->Text1[4]->setText_(QStringLiteral("9"));
    extremes(0, "90.0", "0.0");
    scale();
    EXPECT_EQ(rv->Text1[3]->Text(), "-8");
    EXPECT_EQ(rv->Text1[4]->Text(), "9");
    EXPECT_FLOAT_EQ(Module1.y_div, 4);
}

} // namespace
