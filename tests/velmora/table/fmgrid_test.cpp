// The table window's grid and left panel as the rest of the program uses them: the grid's
// set-up, its place in the window, the search box's filter and the close box. Set
// VELMORA_SCREENSHOT_DIR to keep a picture of the window with a few rows.
#include "support/velmora_fixture.h"
#include "velmora/settings/colour_box.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

using namespace velmora;

namespace {

class TableWindow : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        // No language file: the panel keeps its design captions.
        QFile::remove(root + "/program/1033.txt");
        main_proc();
        grid = &*forms::FmGrid;
        g = grid->MSFlexGrid1;
    }

    // A recorded row as real-time recording writes it, and the new empty last row.
    void record(const QStringList& cells) {
        const int r = g->Rows() - 1;
        for (int c = 0; c < cells.size(); ++c)
            g->setTextMatrix(r, c, cells[c]);
        g->setRows(r + 2);
    }

    FmGrid* grid = nullptr;
    plat::VbFlexGrid* g = nullptr;
};

TEST(GridColumnWidths, FixedBelowOnePointOneScaledFromIt) {
    struct Case {
        float ratio;
        std::array<int, 10> widths;
    };
    const Case cases[] = {
        {1.0f, {450, 940, 700, 520, 520, 520, 520, 560, 560, 360}},
        {1.09f, {450, 940, 700, 520, 520, 520, 520, 560, 560, 360}},
        {1.1f, {473, 990, 748, 528, 528, 528, 528, 572, 572, 396}},
        // 480 x 1.25 = 600 and 360 x 1.25 = 450 exactly; 430 x 1.25 = 537.5 goes to even 538.
        {1.25f, {538, 1125, 850, 600, 600, 600, 600, 650, 650, 450}},
        {std::nanf(""), {450, 940, 700, 520, 520, 520, 520, 560, 560, 360}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(grid_col_widths(k.ratio), k.widths) << k.ratio;
}

TEST_F(TableWindow, LoadSetsTheGridUp) {
    EXPECT_EQ(g->Cols(), 10);
    EXPECT_EQ(g->Rows(), 2);
    const QStringList headers{"NO", "Date", "Time",  "T1",    "T2",
                              "T3", "T4",   "T1-T2", "T3-T4", "Unit"};
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(g->TextMatrix(0, c), headers[c]);
        EXPECT_EQ(g->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_EQ(g->ColAlignment(c), 4) << c;
        EXPECT_EQ(g->store().cellFontSize(0, c), 8) << c;
    }
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 0);
    // Started at about the design size, so the fixed widths apply.
    EXPECT_NEAR(grid->col_ratio, 1.0, 0.03);
    EXPECT_EQ(g->ColWidth(0), 450);
    EXPECT_EQ(g->ColWidth(9), 360);
    EXPECT_EQ(g->TextMatrix(1, 3), ""); // no data

    // The grid fills the window right of the left panel.
    EXPECT_NEAR(g->Left(), 2013 * grid->col_ratio, 15);
    EXPECT_NEAR(g->Left() + g->Width(), grid->ScaleWidth(), 15);
    EXPECT_NEAR(g->Height(), grid->ScaleHeight(), 15);
    EXPECT_EQ(g->Top(), 0);
}

TEST_F(TableWindow, PanelControls) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid->Label2[i]->Caption(), "Max");
        EXPECT_EQ(grid->Label3[i]->Caption(), "Min");
        EXPECT_EQ(grid->Label2[i]->ForeColor(), 0xFFFFFFu); // highlight off
        EXPECT_EQ(grid->Label3[i]->ForeColor(), 0xFFFFFFu);
        EXPECT_EQ(grid->Label1[i]->Caption(), QStringLiteral("T%1").arg(i + 1));
        EXPECT_TRUE(grid->Label20[i]->Visible());
        EXPECT_FALSE(grid->Label7[i]->Visible());
        EXPECT_EQ(grid->Label7[i]->Caption(), "");
    }
    EXPECT_EQ(grid->Label4->Caption(), "Search");
    EXPECT_EQ(grid->Label6->Caption(), "Data File");
    EXPECT_EQ(plat::tagOf(grid->Label2[0]), "1131");
    EXPECT_EQ(plat::tagOf(grid->Label3[0]), "1132");
    EXPECT_EQ(plat::tagOf(grid->Label4), "1139");
    EXPECT_EQ(grid->Text1->maxLength(), 4);
    // The controls sit at their places inside the panel.
    EXPECT_EQ(grid->Picture1[2]->parentWidget(), grid->Picture2);
    // The rows stack under the set list, whose height follows the window's.
    EXPECT_NEAR(plat::topTwips(grid->Picture1[2]),
                plat::topTwips(grid->List1) + plat::heightTwips(grid->List1) + 2 * 285, 15);
    EXPECT_NEAR(grid->Label21[2]->Left(), 1500 * grid->col_ratio, 15);
    EXPECT_NEAR(grid->Text1->Left(), 680 * grid->col_ratio, 15);
}

TEST_F(TableWindow, SearchBoxTakesUpToFourDigits) {
    grid->Show();
    QTest::keyClicks(grid->Text1, "12a3");
    EXPECT_EQ(grid->Text1->Text(), "123");
    QTest::keyClicks(grid->Text1, "45-");
    EXPECT_EQ(grid->Text1->Text(), "1234");
    QTest::keyClick(grid->Text1, Qt::Key_Backspace);
    EXPECT_EQ(grid->Text1->Text(), "123");

    // The right button shows the empty menu, never the edit menu with its Paste.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = popup->objectName();
            popup->close();
        }
    });
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5),
                            grid->Text1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid->Text1, &right);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, "Mblank");
    EXPECT_EQ(grid->Text1->Text(), "123");
}

TEST_F(TableWindow, SetUpDropsRowsButKeepsRowOne) {
    record({"0001", "2024/05/01", "10:00:00", "25.0"});
    record({"0002", "2024/05/01", "10:00:01", "25.5"});
    ASSERT_EQ(g->Rows(), 4);
    g->setRow(2);
    grid->msfl_set();
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 3), "25.0");
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 0);
}

TEST_F(TableWindow, WiderWindowScalesTheColumns) {
    // Logger sets without Run take the main window's full width.
    forms::MainFm->Move(0, 0, 18000, 12000);
    Module1.work_mode = kModeLogger;
    grid->setWidth(grid->Width() - 15); // a change of size lays the window out again
    ASSERT_GE(grid->col_ratio, 1.1f);
    EXPECT_EQ(g->ColWidth(0), int(std::nearbyint(430 * grid->col_ratio)));
    EXPECT_EQ(g->ColWidth(9), int(std::nearbyint(360 * grid->col_ratio)));
    EXPECT_NEAR(g->Left() + g->Width(), grid->ScaleWidth(), 15);
}

TEST_F(TableWindow, SetUpTakesLinesColourAndFontFromTheOptions) {
    fmOption& o = *forms::fmOption;
    struct Case {
        std::array<int, 4> ticks; // Grid Lines, flat, inset, raised
        int before;
        int after;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 0, 3}, // the last ticked wins
        {{1, 1, 1, 0}, 0, 2},
        {{1, 0, 0, 0}, 2, 2}, // none of the styles: the style stays
        {{0, 1, 1, 1}, 3, 0}, // no grid lines at all
    };
    for (const Case& c : cases) {
        g->setGridLines(c.before);
        for (int i = 0; i < 4; ++i) {
            QSignalBlocker quiet(o.Check3[size_t(i)]); // the boxes' own handlers act at once
            o.Check3[size_t(i)]->setValue(c.ticks[size_t(i)]);
        }
        grid->msfl_set();
        EXPECT_EQ(g->GridLines(), c.after) << c.ticks[0] << c.ticks[1] << c.ticks[2] << c.ticks[3];
    }

    o.Picture8->setBackColor(0x00E0FFFF);
    {
        QSignalBlocker quiet(o.Check4);
        o.Check4->setValue(1);
    }
    grid->msfl_set();
    EXPECT_EQ(g->BackColor(), 0x00E0FFFFu);
    {
        QSignalBlocker quiet(o.Check4);
        o.Check4->setValue(0);
    }
    grid->msfl_set();
    EXPECT_EQ(g->BackColor(), 0x00FFFFFFu);

    // The chosen size, or the largest below it at which every column shows its widest text.
    o.Combo2[1]->setText_("12");
    grid->msfl_set();
    EXPECT_LE(g->FontSize(), 12);
    EXPECT_LE(QFontMetricsF(g->font()).horizontalAdvance("00:00:00"), g->cellTextWidth(1, 2));
    EXPECT_EQ(g->FontName(), o.Combo2[0]->Text());
}

TEST_F(TableWindow, CloseBoxKeepsTheRows) {
    grid->Show();
    record({"0001", "2024/05/01", "10:00:00", "25.0"});
    grid->subWindow()->close();
    EXPECT_FALSE(grid->Visible());
    grid->Show();
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(1, 3), "25.0");
}

TEST_F(TableWindow, Screenshot) {
    MainFm& main = *forms::MainFm;
    main.resize(1024, 740);
    grid->Show();
    grid->List1->AddItem("***");
    grid->List1->AddItem("001_20240501_100000");
    g->setGridLines(1);
    const QStringList temps{"25.0", "25.4", "26.1", "25.9", "24.8", "25.2"};
    for (int i = 0; i < temps.size(); ++i) {
        const QString t1 = temps[i];
        record({QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')), "2024/05/01",
                QStringLiteral("10:00:%1").arg(i, 2, 10, QLatin1Char('0')), t1, "23.5", "OFF",
                "OFF", QString::number(t1.toDouble() - 23.5, 'f', 1), "OFF",
                QString::fromUtf8("°C")});
    }
    grid->Label20[0]->setText("26.1");
    grid->Label21[0]->setText("24.8");
    grid->Label20[1]->setText("23.5");
    grid->Label21[1]->setText("23.5");
    // The maximum of T1 highlighted, as the highlight routines paint it.
    grid->Label2[0]->setForeColor(0x0000FF);
    g->setRow(3);
    g->setCol(3);
    g->setCellBackColor(0x0000FF);
    g->setRow(g->Rows() - 1);
    g->setCol(0);
    QCoreApplication::processEvents();

    QImage shot = grid->subWindow()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The painted cell shows its colour.
    const QRect cell = g->visualRect(g->model()->index(2, 3));
    const QPoint inShot =
        g->viewport()->mapTo(grid->subWindow(), cell.topLeft() + QPoint(3, cell.height() / 2));
    EXPECT_EQ(shot.pixelColor(inShot), QColor(255, 0, 0));
    QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + "/fmgrid.png");
}

} // namespace
