// The table window's layout: its size from the main window, the left panel and the grid from
// fixed numbers times col_ratio, the work mode's width, the maximized and minimized states, the
// unscaled table font and a window too low for the rows.
#include "platform/flexgrid.h"
#include "platform/relayout.h"
#include "support/velmora_fixture.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QFontMetricsF>
#include <QMdiSubWindow>
#include <QScrollBar>

using namespace velmora;

namespace {

constexpr double kTwipsPerUnit = 0.8637492;

class TableLayout : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        QFile::remove(root + "/program/1033.txt");
        main_proc();
        grid = &*forms::FmGrid;
        main = &*forms::MainFm;
    }

    // Any change of the window's size runs its layout.
    void nudge() { grid->setWidth(grid->Width() - 15); }

    FmGrid* grid = nullptr;
    MainFm* main = nullptr;
};

TEST_F(TableLayout, DesignNumbersTimesColRatio) {
    main->Move(0, 0, 15000, 11000);
    const double w = 15000 / 12000.0;
    const double h = 11000 / 8850.0;
    EXPECT_FLOAT_EQ(grid->w_ratio, float(w));
    EXPECT_FLOAT_EQ(grid->h_ratio, float(h));
    // Idle: the width stops short of the reading window's column; the height fills the main
    // window below the graphs.
    EXPECT_NEAR(grid->Width(), main->ScaleWidth() - 4040 * w, 1e-3);
    EXPECT_NEAR(grid->Height(), main->ScaleHeight() - 4575 * h, 1e-3);

    const float r = float(grid->ScaleWidth() / kTwipsPerUnit) / 8874.104f;
    EXPECT_EQ(grid->col_ratio, r);
    const double sh = grid->ScaleHeight();
    const double panel = 2330 * double(r) * kTwipsPerUnit;
    const double list = sh - 200 - 1425;
    struct Case {
        const QWidget* w;
        double left, top, width, height;
    };
    const Case cases[] = {
        {grid->Picture2, 0, 0, panel, sh},
        {grid->MSFlexGrid1, panel, 0, grid->ScaleWidth() - panel, sh},
        // The list's title keeps to the panel, the search box to its row.
        {grid->Label6, 0, 0, panel, 200},
        {grid->List1, 0, 200, 1980 * r, list},
        {grid->Picture1[0], 0, list + 200, 1980 * r, 285},
        {grid->Picture1[3], 0, list + 200 + 3 * 285, 1980 * r, 285},
        {grid->Picture1[4], 0, list + 200 + 4 * 285, 1980 * r, 255},
        {grid->Label1[2], 0, 0, 260 * r, 260},
        {grid->Label2[2], 260 * r, 10, 380 * r, 235},
        {grid->Label3[2], 1110 * r, 10, 380 * r, 235},
        {grid->Label20[2], 630 * r, 10, 460 * r, 240},
        {grid->Label21[2], 1500 * r, 10, 440 * r, 240},
        {grid->Label4, 0, -10, 660 * r, 255},
        {grid->Text1, 680 * r, 20, 800 * r, 235},
    };
    for (const Case& k : cases) {
        const std::string name = k.w->objectName().toStdString();
        EXPECT_NEAR(plat::leftTwips(k.w), k.left, 1e-3) << name;
        EXPECT_NEAR(plat::topTwips(k.w), k.top, 1e-3) << name;
        EXPECT_NEAR(plat::widthTwips(k.w), k.width, 1e-3) << name;
        EXPECT_NEAR(plat::heightTwips(k.w), k.height, 1e-3) << name;
    }
    for (const QWidget* w :
         {static_cast<const QWidget*>(grid->Label6), static_cast<const QWidget*>(grid->List1),
          static_cast<const QWidget*>(grid->Label2[1]),
          static_cast<const QWidget*>(grid->Label21[3]), static_cast<const QWidget*>(grid->Label4),
          static_cast<const QWidget*>(grid->Text1)})
        EXPECT_EQ(plat::fontSizeOf(w), 8) << w->objectName().toStdString();
    // The rows under the list fill 1395 of the 1425 units the list leaves them.
    EXPECT_NEAR(plat::topTwips(grid->Picture1[4]) + plat::heightTwips(grid->Picture1[4]), sh - 30,
                1e-3);
}

TEST_F(TableLayout, DraggedBorderSpringsBackAndAMoveStays) {
    grid->Show();
    QMdiSubWindow* sub = grid->subWindow();
    ASSERT_TRUE(sub->isVisible());
    const double width = grid->Width();
    const double height = grid->Height();
    sub->resize(sub->width() - 40, sub->height() + 30);
    EXPECT_DOUBLE_EQ(grid->Width(), width);
    EXPECT_DOUBLE_EQ(grid->Height(), height);
    EXPECT_EQ(sub->width(), plat::twipsToPx(width));

    sub->move(sub->x() + 20, sub->y() + 10);
    EXPECT_DOUBLE_EQ(grid->Left(), plat::pxToTwips(sub->x()));
    nudge();
    EXPECT_DOUBLE_EQ(grid->Left(), plat::pxToTwips(sub->x()));
    EXPECT_DOUBLE_EQ(grid->Width(), width);
}

TEST_F(TableLayout, WorkModeDecidesTheWidth) {
    const double full = main->ScaleWidth();
    const double shorter = full - 4040 * main->Width() / 12000.0;
    struct Case {
        WorkMode mode;
        bool running;
        double width;
    };
    const Case cases[] = {
        {kModeIdle, false, shorter}, {kModeRealTime, false, shorter}, {kModeLogger, false, full},
        {kModeFile, false, full},    {kModeLogger, true, shorter},    {kModeFile, true, shorter},
    };
    for (const Case& k : cases) {
        Module1.work_mode = k.mode;
        main->mnrun->setChecked(k.running);
        nudge();
        EXPECT_NEAR(grid->Width(), k.width, 1e-3) << k.mode << " " << k.running;
        // The grid reaches the window's right edge either way.
        EXPECT_NEAR(plat::leftTwips(grid->MSFlexGrid1) + plat::widthTwips(grid->MSFlexGrid1),
                    grid->ScaleWidth(), 1e-3)
            << k.mode << " " << k.running;
    }
}

TEST_F(TableLayout, ColumnsScaleFromColRatio1Point1) {
    // In idle the client is 0.66333 of the main window's width less 120 twips; col_ratio 1.1
    // falls between these two widths.
    main->Move(0, 0, 12880, 8850);
    ASSERT_LT(grid->col_ratio, 1.1f);
    EXPECT_EQ(grid->MSFlexGrid1->ColWidth(1), 940);
    EXPECT_EQ(grid->MSFlexGrid1->ColWidth(9), 360);
    main->Move(0, 0, 12900, 8850);
    ASSERT_GE(grid->col_ratio, 1.1f);
    EXPECT_EQ(grid->MSFlexGrid1->ColWidth(1), int(std::nearbyint(900 * grid->col_ratio)));
    EXPECT_EQ(grid->MSFlexGrid1->ColWidth(9), int(std::nearbyint(360 * grid->col_ratio)));
    EXPECT_GT(grid->MSFlexGrid1->ColWidth(1), 940);
}

// The set-up (Download, Open, Close) and the layout of a resize give the grid the same font:
// the size chosen in the options scaled with the window's width, or the largest below it at
// which the widest date, time, reading and difference show whole in their columns.
TEST_F(TableLayout, OneTableFontWhicheverLayoutStepRanLast) {
    plat::VbFlexGrid& g = *grid->MSFlexGrid1;
    const std::pair<int, QString> widest[] = {
        {1, "0000/00/00"}, {2, "00:00:00"}, {3, "0000.0"}, {6, "-000.0"}, {8, "-0000.0"}};
    for (double mainWidth : {12000.0, 22500.0}) {
        for (const char* chosen : {"8", "12", "16"}) {
            const std::string at = std::to_string(mainWidth) + " " + chosen;
            main->Move(0, 0, mainWidth, 8850);
            forms::fmOption->Combo2[1]->setText_(chosen);
            grid->msfl_set();
            const double size = g.FontSize();
            EXPECT_LE(size, QString(chosen).toDouble() * grid->col_ratio + 1e-6) << at;
            nudge();
            EXPECT_EQ(g.FontSize(), size) << at;
            EXPECT_EQ(g.FontName(), forms::fmOption->Combo2[0]->Text());
            QFont f(g.FontName());
            f.setPointSizeF(size);
            for (const auto& [c, text] : widest)
                EXPECT_LE(QFontMetricsF(f).horizontalAdvance(text), g.cellTextWidth(1, c))
                    << at << " " << text.toStdString();
        }
    }
    // A wide window gives its wider columns a larger font than the size chosen.
    forms::fmOption->Combo2[1]->setText_("8");
    nudge();
    EXPECT_GT(g.FontSize(), 8);
}

// At the size the window starts with, the vertical scroll bar of a long table lies beside the
// last column, not over it, and no row needs scrolling across.
TEST_F(TableLayout, TheScrollBarLeavesTheUnitColumnInSight) {
    grid->Show();
    plat::VbFlexGrid& g = *grid->MSFlexGrid1;
    g.setRows(62);
    for (int r = 1; r <= 60; ++r)
        g.setTextMatrix(r, 9, QString::fromUtf8("\u00B0C"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(g.verticalScrollBar()->isVisible());
    EXPECT_LE(g.columnViewportPosition(9) + g.columnWidth(9), g.viewport()->width());
    EXPECT_FALSE(g.horizontalScrollBar()->isVisible());
    EXPECT_EQ(g.ColWidth(9), 360); // as set; only the drawing is narrower
}

TEST_F(TableLayout, SameSizeSameLayout) {
    std::vector<QRectF> before;
    const std::vector<QWidget*> controls = plat::layoutControls(grid->client());
    for (const QWidget* w : controls)
        before.emplace_back(plat::leftTwips(w), plat::topTwips(w), plat::widthTwips(w),
                            plat::heightTwips(w));
    for (int i = 0; i < 20; ++i)
        nudge();
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(QRectF(plat::leftTwips(controls[i]), plat::topTwips(controls[i]),
                         plat::widthTwips(controls[i]), plat::heightTwips(controls[i])),
                  before[i])
            << controls[i]->objectName().toStdString();
}

TEST_F(TableLayout, MaximizedKeepsItsSizeAndLaysOutTheArea) {
    grid->Show();
    const double width = grid->Width();
    const double height = grid->Height();
    grid->setWindowState_(plat::vbMaximized);
    // Nothing is written to the window's own size, which its normal state gets back.
    EXPECT_DOUBLE_EQ(grid->Width(), width);
    EXPECT_DOUBLE_EQ(grid->Height(), height);
    const QWidget* client = grid->client();
    ASSERT_GT(client->width(), plat::twipsToPx(width));
    EXPECT_NEAR(grid->MSFlexGrid1->geometry().right(), client->width() - 1, 1);
    EXPECT_NEAR(grid->Picture2->height(), client->height(), 1);

    grid->setWindowState_(plat::vbNormal);
    EXPECT_DOUBLE_EQ(grid->Width(), width);
    EXPECT_NEAR(grid->MSFlexGrid1->geometry().right(), plat::twipsToPx(grid->ScaleWidth()) - 1, 1);
}

TEST_F(TableLayout, MinimizedWindowsLeaveTheLayoutAlone) {
    const double width = grid->Width();
    grid->setWindowState_(plat::vbMinimized);
    grid->setWidth(width - 300);
    EXPECT_DOUBLE_EQ(grid->Width(), width - 300);
    grid->setWindowState_(plat::vbNormal); // the next layout restores the width
    EXPECT_DOUBLE_EQ(grid->Width(), width);

    main->setWindowState_(plat::vbMinimized);
    grid->setWidth(width - 300);
    EXPECT_DOUBLE_EQ(grid->Width(), width - 300);
}

TEST_F(TableLayout, WindowTooLowForTheRowsGetsAnEmptyList) {
    // Only a maximized window escapes the height rule; hidden, it measures by its own size.
    grid->setWindowState_(plat::vbMaximized);
    grid->setHeight(1500);
    EXPECT_DOUBLE_EQ(plat::heightTwips(grid->List1), 0);
    EXPECT_DOUBLE_EQ(plat::topTwips(grid->Picture1[0]), 200);
    grid->setHeight(3000);
    EXPECT_NEAR(plat::heightTwips(grid->List1), grid->ScaleHeight() - 1625, 1e-9);
}

} // namespace
