// The Window menu's arrangements and the main window's resize handler.
#include "support/velmora_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

using namespace velmora;

namespace {

// Each test starts the program and keeps the main form. Expected places are written relative to
// its inner scale size, so they hold at any window size.
class Arrange : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        main_proc();
        // `forms::MainFm` is dereferenced to a raw pointer so the helpers below can reach the
        // menus and the scale size.
        main = &*forms::MainFm;
    }
    // Checks all four edges of a form with a tolerance of one unit each. Every message carries the
    // form's object name, so a failure says which window is wrong.
    static void expectPlace(const plat::VbForm& f, double left, double top, double width,
                            double height) {
        EXPECT_NEAR(f.Left(), left, 1) << f.objectName().toStdString();
        EXPECT_NEAR(f.Top(), top, 1) << f.objectName().toStdString();
        EXPECT_NEAR(f.Width(), width, 1) << f.objectName().toStdString();
        EXPECT_NEAR(f.Height(), height, 1) << f.objectName().toStdString();
    }
    // Arrangement handlers mark the item they perform and clear the others, as the cascade test
    // shows with `mnArr_icons`.
    bool marked(const char* name) { return main->menu(name)->Checked(); }
    double W() const { return main->ScaleWidth(); }
    double H() const { return main->ScaleHeight(); }
    MainFm* main = nullptr;
};

// In the default layout the reading window is a column 4040 wide over the full height at the
// right, and the graph is a strip 4575 tall at the top left. The table fills the rest below the
// graph. For example, with `W()` at 11000 the graph is 6960 wide and the reading window starts at
// left 6960.
TEST_F(Arrange, DefaultArrangementFillsTheInnerArea) {
    main->mnArr_icons_Click();
    EXPECT_TRUE(marked("mnArr_icons"));
    // The real-time graph is placed even while hidden.
    EXPECT_FALSE(forms::frmGraph->Visible());
    expectPlace(*forms::frmGraph, 0, 0, W() - 4040, 4575);
    expectPlace(*forms::FmMo, W() - 4040, 0, 4040, H());
    // The table's own rule has the last word on its size.
    expectPlace(*forms::FmGrid, 0, 4575, W() - 4040, H() - 4575);
}

// A hidden graph keeps the 123,456 3000x2000 place it was given. Once the graph is shown, a second
// cascade moves it to 1000,1500 with the default size. The reading window goes to 7600,2800 and
// keeps its width and full height.
TEST_F(Arrange, CascadeLeavesHiddenGraphsAloneAndMarksItself) {
    forms::frmGraph->Move(123, 456, 3000, 2000);
    main->mncascade_Click();
    EXPECT_TRUE(marked("mncascade"));
    EXPECT_FALSE(marked("mnArr_icons"));
    expectPlace(*forms::frmGraph, 123, 456, 3000, 2000);
    expectPlace(*forms::FmMo, 7600, 2800, 4040, H());

    // The same handler is clicked again because a shown graph is treated differently from a hidden
    // one.
    forms::frmGraph->Show();
    main->mncascade_Click();
    expectPlace(*forms::frmGraph, 1000, 1500, W() - 4040, 4575);
}

// A height set by hand (3333) survives the horizontal arrangement instead of falling back to 4575.
TEST_F(Arrange, HorizontalKeepsTheGraphsHeight) {
    forms::frmGraph->Show();
    forms::frmGraph->setHeight(3333);
    main->mnhorizontal_Click();
    expectPlace(*forms::frmGraph, 0, 1400, W() - 4040, 3333);
    expectPlace(*forms::FmMo, 0, 2800, 4040, H());
}

// In logger and file work modes the vertical arrangement gives the table the whole width `W()`. In
// idle mode it leaves 4040 for the reading window. `work_mode` lives on `Module1`, so it is set
// back to idle before the last click.
TEST_F(Arrange, TableIsWideInLoggerAndFileModes) {
    for (int16_t mode : {kModeLogger, kModeFile}) {
        Module1.work_mode = mode;
        main->mnvertical_Click();
        EXPECT_NEAR(forms::FmGrid->Width(), W(), 1) << mode;
        EXPECT_NEAR(forms::FmGrid->Height(), H() - 4575, 1) << mode;
    }
    Module1.work_mode = kModeIdle;
    main->mnvertical_Click();
    EXPECT_NEAR(forms::FmGrid->Width(), W() - 4040, 1);
}

// Sizes below the minimum are raised: a width of 9000 becomes 12000 and a height of 6000 becomes
// 8850.
TEST_F(Arrange, NormalMainWindowKeepsItsMinimumSize) {
    main->setWidth(9000);
    EXPECT_DOUBLE_EQ(main->Width(), 12000);
    main->setHeight(6000);
    EXPECT_DOUBLE_EQ(main->Height(), 8850);
}

// A resize lays the windows out the default way but leaves Cascade marked. `w_ratio` is the new
// width over the minimum width, 15000/12000 = 1.25. The reading window's width scales by it,
// 4040*1.25 = 5050, so the graph is `W()`-5050 wide.
TEST_F(Arrange, ResizeLaysOutTheDefaultWayWhateverIsMarked) {
    forms::frmGraph->Show();
    main->mncascade_Click();
    main->setWidth(15000);
    EXPECT_TRUE(marked("mncascade"));
    EXPECT_FLOAT_EQ(main->w_ratio, 15000 / 12000.0f);
    expectPlace(*forms::FmMo, W() - 4040 * 1.25, 0, 4040 * 1.25, H());
    expectPlace(*forms::frmGraph, 0, 0, W() - 4040 * 1.25, 4575);
}

// A resize leaves a minimized child minimized and keeps a maximized child maximized.
TEST_F(Arrange, MinimizedChildStaysAndMaximizedChildStaysMaximized) {
    forms::FmMo->Show();
    forms::FmGrid->Show();
    forms::FmMo->setWindowState_(plat::vbMinimized);
    forms::FmGrid->setWindowState_(plat::vbMaximized);
    main->setWidth(14000);
    EXPECT_EQ(forms::FmMo->WindowState(), plat::vbMinimized);
    EXPECT_EQ(forms::FmGrid->WindowState(), plat::vbMaximized);
}

TEST_F(Arrange, ShrinkingBothSidesAtOnceRestoresTheMinimumAndLaysOutTheChildren) {
    // As a window manager resizes the window (xdotool windowsize 600 400).
    main->Show();
    forms::FmMo->Show();
    // Letting events run shows the window first; the second call lets the resize event reach the
    // handler before anything is measured.
    QCoreApplication::processEvents();
    main->resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(main->Width(), 12000);
    EXPECT_DOUBLE_EQ(main->Height(), 8850);
    // The minimum of 12000x8850 twips comes out as 800x590 pixels, which is 15 twips per pixel on
    // both axes.
    EXPECT_EQ(main->size(), QSize(800, 590));
    expectPlace(*forms::FmMo, W() - 4040, 0, 4040, H());
    expectPlace(*forms::frmGraph, 0, 0, W() - 4040, 4575);
    expectPlace(*forms::FmGrid, 0, 4575, W() - 4040, H() - 4575);
}

// With all four windows shown, each MDI sub-window must lie inside the area's own rect. On failure
// the message reports the right edge that sticks out.
TEST_F(Arrange, VerticalKeepsEveryWindowInsideTheMainWindow) {
    forms::frmGraph->Show();
    forms::frmgraph2->Show();
    forms::FmGrid->Show();
    forms::FmMo->Show();
    main->mnvertical_Click();
    QCoreApplication::processEvents();
    for (plat::VbForm* f : std::initializer_list<plat::VbForm*>{
             &*forms::frmGraph, &*forms::frmgraph2, &*forms::FmGrid, &*forms::FmMo}) {
        QWidget* sub = f->subWindow();
        ASSERT_TRUE(sub);
        const QRect area = sub->parentWidget()->rect();
        EXPECT_TRUE(area.contains(sub->geometry()))
            << f->objectName().toStdString() << " right " << sub->geometry().right() << " of "
            << area.right();
    }
    // The review graph's page box is where a user can reach it.
    QWidget* page = forms::frmgraph2->Text1[0];
    QWidget* area = forms::frmgraph2->subWindow()->parentWidget();
    // The page box's top-left is mapped into MDI area coordinates so it can be compared with the
    // area's rect.
    const QRect box(page->mapTo(area, QPoint(0, 0)), page->size());
    EXPECT_TRUE(area->rect().contains(box)) << box.right() << " of " << area->rect().right();
}

// The window manager draws the main window's title bar and borders outside the window, so the
// work area is the window less its menu bar and tool bar: the reading window and the table
// reach down to its bottom and the reading window to its right edge, with no strip left over.
TEST_F(Arrange, TheChildrenReachTheEdgesOfTheWorkArea) {
    forms::FmMo->Show();
    forms::FmGrid->Show();
    forms::frmGraph->Show();
    QCoreApplication::processEvents();
    // The check runs at the minimum width and at a wider one, so both a clamped size and a free
    // size are covered. At each, the scale size must match the MDI area converted to twips within
    // 15, which is one pixel at the rate above.
    for (double width : {12000.0, 16500.0}) {
        main->setWidth(width);
        QCoreApplication::processEvents();
        const QWidget* area = forms::FmGrid->subWindow()->parentWidget();
        EXPECT_NEAR(main->ScaleWidth(), plat::pxToTwips(area->width()), 15) << width;
        EXPECT_NEAR(main->ScaleHeight(), plat::pxToTwips(area->height()), 15) << width;
        for (plat::VbForm* f : {static_cast<plat::VbForm*>(&*forms::FmMo),
                                static_cast<plat::VbForm*>(&*forms::FmGrid)}) {
            const QRect r = f->subWindow()->geometry();
            // `QRect::bottom` is top+height-1, so a window that touches the lower edge has a
            // bottom equal to the area height minus one.
            EXPECT_NEAR(r.bottom(), area->height() - 1, 1)
                << f->objectName().toStdString() << " at " << width;
        }
        EXPECT_NEAR(forms::FmMo->subWindow()->geometry().right(), area->width() - 1, 1) << width;
    }
}

} // namespace
