// The graph windows themselves: their state after loading, the empty frame (plot box, ticks,
// grid, Y labels, titles), the Review button on an empty table, closing and the right-click
// guard of the boxes.
#include "graph_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

using namespace velmora;

namespace {

// Colour value that at() returns for a white pixel; the frame tests compare frame pixels against
// 0, which is black.
constexpr uint32_t kWhite = 0xFFFFFF;

using GraphWindowTest = GraphTest;

TEST_F(GraphWindowTest, LoadTicksBothAutoBoxesAndLocksTheScaleBoxes) {
    // Both windows are cast to GraphWindow* so that one initializer list can hold them and the
    // same checks run on each.
    for (GraphWindow* w : {static_cast<GraphWindow*>(rt), static_cast<GraphWindow*>(rv)}) {
        SCOPED_TRACE(w->name().toStdString());
        EXPECT_EQ(w->Check3[0]->Value(), 1);
        EXPECT_EQ(w->Check3[1]->Value(), 1);
        // With both Check3 boxes ticked, boxes 3 and 4 (the bottom and units boxes, as the
        // real-time tests use them) and their buttons are expected to be disabled, while boxes 0
        // and 2 stay editable.
        for (int i : {3, 4}) {
            EXPECT_FALSE(w->Text1[size_t(i)]->Enabled()) << i;
            EXPECT_FALSE(w->Command1[size_t(i)]->Enabled()) << i;
            EXPECT_FALSE(w->Command3[size_t(i)]->Enabled()) << i;
        }
        for (int i : {0, 2}) {
            EXPECT_TRUE(w->Text1[size_t(i)]->Enabled()) << i;
            EXPECT_TRUE(w->Command1[size_t(i)]->Enabled()) << i;
        }
        EXPECT_EQ(w->Text1[0]->Text(), "1");
        EXPECT_EQ(w->Text1[2]->Text(), "1");
        EXPECT_EQ(w->Text1[3]->Text(), "0");
        EXPECT_EQ(w->Text1[4]->Text(), "1");
        EXPECT_EQ(w->Text1[0]->maxLength(), 5);
        EXPECT_EQ(w->Text1[2]->maxLength(), 2);
        EXPECT_EQ(w->Text1[3]->maxLength(), 5);
        EXPECT_EQ(w->Text1[4]->maxLength(), 3);
        // The legend shows the options' curve colours.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(w->Shape1[size_t(i)]->FillColor(), opt->Picture2[size_t(i + 2)]->BackColor());
        // The picture's scale follows the factors: Y upwards, the plot inside.
        EXPECT_DOUBLE_EQ(w->Picture1->ScaleTop(), 2250.0 * w->plot_sy);
        // A negative height makes Y grow upwards: the top is 2250 and the bottom is 2250 - 2450 =
        // -200 at factor 1, which leaves a band under the plot's zero for the time labels.
        EXPECT_DOUBLE_EQ(w->Picture1->ScaleHeight(), -2450.0 * double(w->plot_sy));
    }
    // Each plot is 25 divisions wide: 25 × 250 = 6250 for the real-time window and 25 × 472 =
    // 11800 for the review window.
    EXPECT_FLOAT_EQ(rt->plot_w(), 6250);
    EXPECT_FLOAT_EQ(rv->plot_w(), 11800);
    // The negative left edge keeps a margin for the Y labels, which other tests find near -550 and
    // -700.
    EXPECT_DOUBLE_EQ(rt->Picture1->ScaleLeft(), -600.0 * rt->plot_sx);
    EXPECT_DOUBLE_EQ(rv->Picture1->ScaleLeft(), -800.0 * rv->plot_sx);
    // The real-time load seeds the scale from its boxes.
    EXPECT_EQ(Module1.y_bottom, 0);
    EXPECT_FLOAT_EQ(Module1.y_div, 1);
    EXPECT_FLOAT_EQ(rt->last_w, 6299.327f);
    EXPECT_FLOAT_EQ(rv->last_w, 13545.59f);
}

TEST_F(GraphWindowTest, ReviewOnAnEmptyTableSaysSoAndDrawsNothing) {
    for (GraphWindow* w : {static_cast<GraphWindow*>(rt), static_cast<GraphWindow*>(rv)}) {
        // The frame is drawn before the snapshot, so the later picture and drawnCount comparisons
        // show that Command2_Click added nothing.
        w->RE_display();
        const QImage before = w->picture();
        const int drawn = w->Picture1->drawnCount();
        // The dialog stub gets its reply before the click that raises the message.
        dialogs.answer(plat::vbOK);
        w->Command2_Click();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().text, "Nothing to review.");
        EXPECT_EQ(dialogs.shown.back().style, plat::vbExclamation | plat::vbOKOnly);
        EXPECT_EQ(dialogs.shown.back().title, w->Caption());
        EXPECT_EQ(w->Picture1->drawnCount(), drawn);
        EXPECT_EQ(w->picture(), before);
        // The bottom box is still "0", so an empty table caused no rescale.
        EXPECT_EQ(w->Text1[3]->Text(), "0");
    }
}

TEST_F(GraphWindowTest, ClosingHidesTheWindowAndKeepsPictureAndBoxes) {
    MainFm& main = *forms::MainFm;
    plat::VbMenu* mngr = main.menu(QStringLiteral("mngr"));
    ASSERT_NE(mngr, nullptr);
    rt->Show();
    // The menu item is ticked first so the test can see that closing unticks it.
    mngr->setChecked(true);
    // A distinct interval value shows that the boxes survive a hide.
    rt->Text1[2]->setText_(QStringLiteral("7"));
    rt->RE_display();
    const QImage before = rt->picture();
    EXPECT_FALSE(rt->subWindow()->close()); // refused: only hidden
    EXPECT_FALSE(rt->Visible());
    EXPECT_FALSE(mngr->Checked());
    // The refused close leaves the form loaded.
    EXPECT_TRUE(rt->isLoaded());
    rt->Show();
    // The pixels are unchanged after showing again, so showing neither clears nor redraws the
    // picture.
    EXPECT_EQ(rt->picture(), before);
    EXPECT_EQ(rt->Text1[2]->Text(), "7");
}

TEST_F(GraphWindowTest, RightClickOnABoxShowsTheEmptyMenuAndChangesNothing) {
    rt->Show();
    for (int i : {0, 2}) {
        QString shown;
        // The zero-delay timer is queued before the click. It runs on the next event-loop pass,
        // which the popup's own loop provides. It records the popup's objectName and closes the
        // popup so that Text1_MouseDown can return.
        QTimer::singleShot(0, [&shown] {
            // If no popup is open, shown stays empty and the expectation below fails instead of
            // the test hanging.
            if (auto* popup = QApplication::activePopupWidget()) {
                shown = popup->objectName();
                popup->close();
            }
        });
        const QString text = rt->Text1[size_t(i)]->Text();
        rt->Text1_MouseDown(i, plat::vbRightButton);
        EXPECT_EQ(shown, "Mblank") << i;
        EXPECT_TRUE(rt->Text1[size_t(i)]->Enabled()) << i;
        EXPECT_EQ(rt->Text1[size_t(i)]->Text(), text) << i;
    }
}

// ---- the empty frame ----

TEST_F(GraphWindowTest, WhitePlotWithABlackFrameWhenTheBackgroundIsOff) {
    rt->RE_display();
    // Coordinates are plot units: 3125 is half of 6250, and 1950 = 25 divisions × 78, the top
    // edge.
    EXPECT_EQ(at(*rt, 3125, 1000), kWhite);
    EXPECT_EQ(at(*rt, 0, 1000), 0u);    // left edge
    EXPECT_EQ(at(*rt, 6250, 1000), 0u); // right edge
    EXPECT_EQ(at(*rt, 3125, 0), 0u);    // bottom edge
    EXPECT_EQ(at(*rt, 3125, 1950), 0u); // top edge
    // Outside the plot: the picture's back colour.
    EXPECT_EQ(at(*rt, -300, 1000), kWhite);
}

TEST_F(GraphWindowTest, BackgroundColourFillsThePlotWithoutFrame) {
    // Ticking option 8 and giving its picture a colour switches the plot background on.
    opt->Check2[8]->setValue(1);
    opt->Picture2[8]->setBackColor(0x402000);
    for (GraphWindow* w : {static_cast<GraphWindow*>(rt), static_cast<GraphWindow*>(rv)}) {
        w->RE_display();
        const double right = w->plot_w();
        // Even the edges show the fill colour, so no black frame is drawn over it.
        EXPECT_EQ(at(*w, right / 2, 1000), 0x402000u);
        EXPECT_EQ(at(*w, 0, 1000), 0x402000u);
        EXPECT_EQ(at(*w, right, 1000), 0x402000u);
    }
}

TEST_F(GraphWindowTest, TicksAlwaysGridLinesOnlyWhenSwitchedOn) {
    // The ticks and grid are drawn in this colour, so lines() can pick them out by colour.
    const uint32_t grid = 0x00C0C0;
    opt->Picture2[1]->setBackColor(grid);
    opt->Check2[1]->setValue(0);
    opt->Picture2[1]->setBackColor(grid); // unticking whitened it
    rt->RE_display();
    std::vector<QLineF> l = lines(*rt, grid);
    ASSERT_EQ(l.size(), 48u); // 24 on the left edge, 24 on the bottom edge
    // The left-edge ticks come first: the first one runs from x 5 to x 100 at y 78, one division
    // up. l[24] is the first bottom tick at x 250, running from y 10 to y 80.
    EXPECT_NEAR(l[0].x1(), 5, 1);
    EXPECT_NEAR(l[0].x2(), 100, 1);
    EXPECT_NEAR(l[0].y1(), 78, 1);
    EXPECT_NEAR(l[24].x1(), 250, 1);
    EXPECT_NEAR(l[24].y1(), 10, 1);
    EXPECT_NEAR(l[24].y2(), 80, 1);
    // With the grid switched off, no dotted operation may appear at all.
    for (const plat::VbCanvas::Op& op : rt->Picture1->drawn())
        EXPECT_NE(op.style, plat::vbDot);

    opt->Check2[1]->setValue(1);
    rt->RE_display();
    l = lines(*rt, grid);
    // 56 = the 48 ticks plus 8 dotted grid lines.
    ASSERT_EQ(l.size(), 56u);
    // Four horizontal and four vertical dotted lines at divisions 5, 10, 15, 20, ending on the
    // plot's right and top edges.
    std::vector<QLineF> dotted;
    for (const plat::VbCanvas::Op& op : rt->Picture1->drawn())
        if (op.style == plat::vbDot)
            dotted.emplace_back(rt->Picture1->fromPixel(op.a), rt->Picture1->fromPixel(op.b));
    ASSERT_EQ(dotted.size(), 8u);
    for (int k = 0; k < 4; ++k) {
        // The dotted lines alternate, horizontal then vertical, for each fifth division k.
        const QLineF h = dotted[size_t(2 * k)], v = dotted[size_t(2 * k + 1)];
        // Every fifth division: 5 × 78 = 390 upwards and 5 × 250 = 1250 across.
        EXPECT_NEAR(h.y1(), 390.0 * (k + 1), 1);
        EXPECT_NEAR(h.x2(), 6250, 1);
        EXPECT_NEAR(v.x1(), 1250.0 * (k + 1), 1);
        EXPECT_NEAR(v.y2(), 1950, 1);
    }
    // The review window's grid ends on its wider plot.
    rv->RE_display();
    std::vector<QLineF> r;
    for (const plat::VbCanvas::Op& op : rv->Picture1->drawn())
        if (op.style == plat::vbDot)
            r.emplace_back(rv->Picture1->fromPixel(op.a), rv->Picture1->fromPixel(op.b));
    ASSERT_EQ(r.size(), 8u);
    EXPECT_NEAR(r[0].x2(), 11800, 1);
    // The last vertical line is at division 20 of the review window: 4 × 5 × 472 = 9440.
    EXPECT_NEAR(r[7].x1(), 4 * 5 * 472, 1);
}

TEST_F(GraphWindowTest, YLabelsNameTheGridLinesFromTheBoxes) {
    rt->Text1[3]->setText_(QStringLiteral("-35"));
    rt->Text1[4]->setText_(QStringLiteral("3"));
    rt->RE_display();
    const std::vector<Printed> p = printed(*rt);
    ASSERT_GE(p.size(), 6u);
    // Bottom -35 with 3 units a division, labelled every fifth division: -35 + 15i gives -35, -20,
    // -5, 10, 25, 40. Positive values carry a leading space.
    const QStringList want = {"-35", "-20", "-5", " 10", " 25", " 40"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p[size_t(i)].text, want[i]);
        EXPECT_NEAR(p[size_t(i)].anchor.x(), -550, 20);
        // Each label sits half a division (39) above its grid line, and the lowest one is raised
        // by a further 50.
        const double y = 5 * i * 78 + 39 + (i == 0 ? 50 : 0);
        EXPECT_NEAR(p[size_t(i)].anchor.y(), y, 10);
    }
    rv->Text1[3]->setText_(QStringLiteral("0"));
    rv->RE_display();
    const std::vector<Printed> q = printed(*rv);
    ASSERT_GE(q.size(), 6u);
    // Bottom 0 with 1 unit a division gives 0 + 5 × 5 = 25 for the sixth label.
    EXPECT_EQ(q[5].text, " 25");
    EXPECT_NEAR(q[0].anchor.x(), -700, 20);
}

TEST_F(GraphWindowTest, TitlesAboveThePlotWhenSwitchedOn) {
    rt->RE_display();
    QStringList texts = printedTexts(*rt);
    // Six Y labels come first, followed by the two titles.
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts[6], "Main");
    EXPECT_EQ(texts[7], "Sub");
    const std::vector<Printed> p = printed(*rt);
    EXPECT_NEAR(p[6].anchor.x(), 2300, 20);
    // Both titles lie above the plot top at 1950 and below ScaleTop 2250. The review window
    // centres its title further right, at 5000.
    EXPECT_NEAR(p[6].anchor.y(), 2220, 10);
    EXPECT_NEAR(p[7].anchor.y(), 2080, 10);
    rv->RE_display();
    EXPECT_NEAR(printed(*rv)[6].anchor.x(), 5000, 20);

    // With both title options off, only the six Y labels remain.
    opt->Check8[1]->setValue(0);
    opt->Check8[2]->setValue(0);
    rt->RE_display();
    EXPECT_EQ(printedTexts(*rt).size(), 6);
}

TEST_F(GraphWindowTest, FactorTwoDoublesThePlotRectangle) {
    rt->plot_sx = 2;
    rt->plot_sy = 2;
    // The picture's scale must follow the new factors before drawing, otherwise the frame would
    // land at factor-1 positions.
    rt->applyPictureScale();
    rt->RE_display();
    // The steps double: 2 × 250 = 500 and 2 × 78 = 156. The edges then fall at 25 × 500 = 12500
    // and 25 × 156 = 3900.
    EXPECT_FLOAT_EQ(rt->x_step, 500);
    EXPECT_FLOAT_EQ(rt->y_step, 156);
    EXPECT_EQ(at(*rt, 12500, 2000), 0u); // right edge
    EXPECT_EQ(at(*rt, 6000, 3900), 0u);  // top edge
    EXPECT_EQ(at(*rt, 6000, 2000), kWhite);
    rv->plot_sx = 2;
    rv->plot_sy = 2;
    rv->applyPictureScale();
    rv->RE_display();
    // The review window's step is 2 × 472 = 944, and its right edge is 25 × 944 = 23600.
    EXPECT_FLOAT_EQ(rv->x_step, 944);
    EXPECT_EQ(at(*rv, 23600, 2000), 0u);
}

TEST_F(GraphWindowTest, RedisplayEndsAnActiveCursorFirst) {
    opt->Check2[0]->setValue(1);
    rt->Check1->setValue(1);
    // A crosshair overlay and a visible Label7 stand for an active cursor, which RE_display must
    // end before drawing.
    rt->Picture1->setCrosshair(1000, 1000, 0xFF);
    rt->Label7->setVisible_(true);
    rt->RE_display();
    EXPECT_EQ(rt->Check1->Value(), 0);
    EXPECT_FALSE(rt->Picture1->hasOverlay());
    EXPECT_FALSE(rt->Label7->Visible());
}

// The outcome depends on the fixture's main-window size when the review window loaded, so both
// branches are checked.
TEST_F(GraphWindowTest, ReviewWindowDrawsItsFrameAtLoadOnlyAtTheDesignSize) {
    // The main window had its design size when the review window loaded, or it had not.
    if (rv->plot_sx == 1.0f && rv->plot_sy == 1.0f)
        EXPECT_GT(rv->Picture1->drawnCount(), 0);
    else
        EXPECT_EQ(rv->Picture1->drawnCount(), 0);
}

} // namespace

namespace {

TEST_F(GraphWindowTest, ReviewWithDataScalesFirstThenDrawsThePage) {
    Module1.work_mode = kModeFile;
    channels(true, false, false, false);
    fillT1(30, "50.0");
    rv->Show();
    rv->Command2_Click();
    // With data in the table, no "Nothing to review." message appears.
    EXPECT_TRUE(dialogs.shown.empty());
    // 50 alone: a small range, bottom 40, one unit a division.
    EXPECT_EQ(rv->Text1[3]->Text(), "40");
    const QStringList texts = printedTexts(*rv);
    EXPECT_TRUE(texts.contains(" 40"));
    // Bottom 40 with 1 unit a division puts the top label at 40 + 25 = 65.
    EXPECT_TRUE(texts.contains(" 65"));
    // Page 1 shows rows 1 to 25: a level lead-in plus 24 row-to-row segments makes 25, even though
    // 30 rows exist.
    EXPECT_EQ(lines(*rv, rv->Shape1[0]->FillColor()).size(), 25u);
}

TEST_F(GraphWindowTest, OptionsOkGivesTheGraphsTheirFontAndRedraws) {
    Module1.work_mode = kModeRealTime;
    channels(true, false, false, false);
    opt->Combo3[1]->setText_(QStringLiteral("12"));
    opt->Combo3[0]->setText_(QStringLiteral("DejaVu Serif"));
    // Empty table: both frames redrawn, shown or not.
    rt->Picture1->Cls();
    rv->Picture1->Cls();
    opt->Command1_Click();
    for (GraphWindow* w : {static_cast<GraphWindow*>(rt), static_cast<GraphWindow*>(rv)}) {
        EXPECT_DOUBLE_EQ(w->Picture1->FontSize(), 12);
        EXPECT_EQ(w->Picture1->FontName(), "DejaVu Serif");
        EXPECT_GT(w->Picture1->drawnCount(), 0);
    }
    // With data, the shown graph reviews: its page is drawn.
    fillT1(10, "20.0");
    rt->Show();
    opt->Command1_Click();
    // Ten rows give a lead-in plus 9 row-to-row segments.
    EXPECT_EQ(lines(*rt, curveColour(0)).size(), 10u);
}

} // namespace
