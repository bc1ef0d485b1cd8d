// The table grid: the store's row and colour rules, the current cell, TopRow clamping, the
// wheel, Enabled, and the model that the view reads.
#include "platform/flexgrid.h"
#include "support/test_support.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace plat;

namespace {

void fillRow(GridStore& s, int r, const QString& prefix) {
    for (int c = 0; c < s.cols(); ++c)
        s.setText(r, c, prefix + QString::number(c));
}

TEST(GridStoreTest, ShrinkingKeepsTheRemainingRowsAndRegrowingGivesEmptyRows) {
    GridStore s;
    EXPECT_EQ(s.rows(), 2);
    EXPECT_EQ(s.cols(), 2);
    s.setCols(10);
    s.setRows(5);
    for (int r = 0; r < 5; ++r)
        fillRow(s, r, QStringLiteral("r%1c").arg(r));
    s.setCellBack(1, 3, 0x0000FF);
    s.setCellBack(3, 3, 0x00FF00);

    // Rows = 2 keeps the header and row 1 exactly as they were.
    s.setRows(2);
    EXPECT_EQ(s.rows(), 2);
    EXPECT_EQ(s.text(0, 9), "r0c9");
    EXPECT_EQ(s.text(1, 3), "r1c3");
    EXPECT_EQ(s.cellBack(1, 3), 0x0000FFu);

    // Rows dropped and grown again come back empty and unpainted.
    s.setRows(4);
    EXPECT_EQ(s.text(3, 3), "");
    EXPECT_FALSE(s.cellPainted(3, 3));
    EXPECT_EQ(s.cellBack(3, 3), s.backColor());

    // The way callers empty row 1: cut to the header, then grow.
    s.setRows(1);
    s.setRows(2);
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(s.text(1, c), "") << c;
    EXPECT_FALSE(s.cellPainted(1, 3));
    EXPECT_EQ(s.text(0, 0), "r0c0");

    // Fewer columns drop the cells to the right; growing gives empty ones.
    s.setCols(3);
    s.setCols(10);
    EXPECT_EQ(s.text(0, 2), "r0c2");
    EXPECT_EQ(s.text(0, 3), "");

    // Nothing below the header row or the first column, nor absurd sizes.
    for (int n : {0, -1, 2000000}) {
        s.setRows(n);
        s.setCols(n);
    }
    EXPECT_EQ(s.rows(), 2);
    EXPECT_EQ(s.cols(), 10);
}

TEST(GridStoreTest, WritesOutsideTheGridFailAndNeverGrowIt) {
    GridStore s;
    s.setCols(10);
    s.setRows(3);
    struct Case {
        int r, c;
    };
    for (Case k : {Case{3, 0}, Case{-1, 0}, Case{0, 10}, Case{1, -1}, Case{100, 100}}) {
        EXPECT_FALSE(s.setText(k.r, k.c, "x")) << k.r << "," << k.c;
        EXPECT_FALSE(s.setCellBack(k.r, k.c, 0xFF)) << k.r << "," << k.c;
        EXPECT_FALSE(s.setCellFontSize(k.r, k.c, 8)) << k.r << "," << k.c;
        EXPECT_EQ(s.text(k.r, k.c), "");
    }
    EXPECT_EQ(s.rows(), 3);
    EXPECT_EQ(s.cols(), 10);
    EXPECT_TRUE(s.setText(2, 9, "last"));
    EXPECT_EQ(s.text(2, 9), "last");
}

TEST(GridStoreTest, UnpaintedCellsFollowTheBackColourAndPaintedOnesKeepTheirs) {
    GridStore s;
    s.setCols(5);
    s.setRows(4);
    EXPECT_EQ(s.cellBack(2, 2), 0xFFFFFFu);
    s.setCellBack(2, 2, 0x0000FF);
    s.setCellBack(2, 3, 0x00FFFF);
    s.setBackColor(0xC0FFC0);
    EXPECT_EQ(s.cellBack(2, 2), 0x0000FFu);
    EXPECT_EQ(s.cellBack(2, 3), 0x00FFFFu);
    EXPECT_EQ(s.cellBack(1, 2), 0xC0FFC0u);
    EXPECT_EQ(s.cellBack(3, 4), 0xC0FFC0u);
    // Painting in the back colour is still a colour of its own: it stays when the back
    // colour changes again.
    s.setCellBack(1, 1, 0xC0FFC0);
    s.setBackColor(0xFFFFFF);
    EXPECT_EQ(s.cellBack(1, 1), 0xC0FFC0u);
}

// A grid of ten columns with `rows` rows, row r holding "r,c" texts.
void setUpTable(VbFlexGrid& g, int rows) {
    g.setCols(10);
    g.setRows(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 10; ++c)
            g.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

TEST(GridStoreTest, NumbersAreParsedOnceAndAgainOnlyAfterTheTextChanges) {
    GridStore s;
    s.setCols(4);
    s.setRows(3);
    struct Case {
        const char* text;
        bool number;
        float value;
    };
    const Case cases[] = {
        {"25.3", true, 25.3f}, {"-200.0", true, -200.0f}, {"1234.5", true, 1234.5f},
        {" 7", true, 7.0f},    {"OFF", false, 0},         {"+OL", false, 0},
        {"1e3", false, 0},     {"12-", false, 0},         {"", false, 0},
        {"5e40", false, 0},    {"-.", false, 0},
    };
    for (const Case& k : cases) {
        s.setText(1, 2, QStringLiteral("x")); // a change, so the text below is new
        s.setText(1, 2, QString::fromLatin1(k.text));
        const int64_t before = s.numberParses();
        float v = -1;
        EXPECT_EQ(s.number(1, 2, v), k.number) << k.text;
        if (k.number) {
            EXPECT_FLOAT_EQ(v, k.value) << k.text;
        }
        EXPECT_EQ(s.number(1, 2, v), k.number) << k.text;
        EXPECT_EQ(s.numberParses() - before, 1) << k.text;
    }
    // A value beyond single precision is no reading.
    float v = 0;
    s.setText(2, 0, QStringLiteral("1") + QString(40, QLatin1Char('0')) + QStringLiteral(".0"));
    EXPECT_FALSE(s.number(2, 0, v));

    // Writing the same text keeps what was parsed; another text is parsed afresh.
    s.setText(1, 1, QStringLiteral("-12.5"));
    ASSERT_TRUE(s.number(1, 1, v));
    const int64_t before = s.numberParses();
    s.setText(1, 1, QStringLiteral("-12.5"));
    EXPECT_TRUE(s.number(1, 1, v));
    EXPECT_EQ(s.numberParses(), before);
    s.setText(1, 1, QStringLiteral("OFF"));
    EXPECT_FALSE(s.number(1, 1, v));
    EXPECT_EQ(s.numberParses(), before + 1);

    // Rows and columns that move keep their cells; new cells hold nothing.
    s.setText(2, 3, QStringLiteral("3.5"));
    s.setCols(6);
    s.setRows(5);
    EXPECT_TRUE(s.number(2, 3, v));
    EXPECT_FLOAT_EQ(v, 3.5f);
    EXPECT_EQ(s.text(2, 3), "3.5");
    EXPECT_FALSE(s.number(4, 5, v));
    s.setCols(3);
    EXPECT_EQ(s.text(2, 3), "");
    EXPECT_FALSE(s.number(2, 3, v)); // outside the grid
    s.setRows(2);
    s.setRows(3);
    EXPECT_EQ(s.text(2, 0), "");
    EXPECT_FALSE(s.number(2, 0, v));
}

TEST(VbFlexGridTest, PaintingTheCurrentCellLeavesItCurrentAndColoursOnlyThatCell) {
    VbFlexGrid g;
    setUpTable(g, 6);
    g.setRow(2);
    g.setCol(3);
    g.setCellBackColor(0x0000FF);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.CellBackColor(), 0x0000FFu);
    g.setRow(4);
    EXPECT_EQ(g.CellBackColor(), 0xFFFFFFu); // (4, 3) was never painted
    g.setCellBackColor(0x00FFFF);
    g.setCol(4);
    g.setBackColor(0xE0E0E0);
    EXPECT_EQ(g.CellBackColor(), 0xE0E0E0u);
    EXPECT_EQ(g.store().cellBack(2, 3), 0x0000FFu);
    EXPECT_EQ(g.store().cellBack(4, 3), 0x00FFFFu);
    EXPECT_EQ(g.store().cellBack(3, 3), 0xE0E0E0u);
    // The view shows the colours.
    const QModelIndex painted = g.model()->index(2 - 1, 3);
    EXPECT_EQ(g.model()->data(painted, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    const QModelIndex plain = g.model()->index(3 - 1, 3);
    EXPECT_EQ(g.model()->data(plain, Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xE0, 0xE0));
}

TEST(VbFlexGridTest, CurrentCellAndSelection) {
    VbFlexGrid g;
    setUpTable(g, 20);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    // Outside the grid: refused, the current cell stays.
    for (int bad : {-1, 20, 99})
        g.setRow(bad);
    for (int bad : {-1, 10})
        g.setCol(bad);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);

    // A whole row selected as the search does it: Row, Col, then ColSel.
    g.setRow(7);
    g.setCol(0);
    g.setColSel(9);
    EXPECT_EQ(g.RowSel(), 7);
    EXPECT_EQ(g.ColSel(), 9);
    EXPECT_EQ(g.currentIndex(), g.model()->index(6, 0));
    EXPECT_EQ(g.selectionModel()->selectedIndexes().size(), 10);
    EXPECT_TRUE(g.selectionModel()->isSelected(g.model()->index(6, 9)));
    // Moving the current cell collapses the selection onto it.
    g.setRow(3);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(g.ColSel(), 0);
    EXPECT_FALSE(g.selectionModel()->hasSelection());

    // Shrinking the grid below the current row moves it to the last row.
    g.setRow(15);
    g.setRows(10);
    EXPECT_EQ(g.Row(), 9);
    EXPECT_EQ(g.currentIndex(), g.model()->index(8, 0));

    // The header row can be current (its cells take their own font size).
    g.setRow(0);
    g.setCol(4);
    g.setCellFontSize(8);
    EXPECT_EQ(g.CellFontSize(), 8);
    EXPECT_EQ(g.model()->headerData(4, Qt::Horizontal, Qt::FontRole).value<QFont>().pointSizeF(),
              8);
    EXPECT_FALSE(g.currentIndex().isValid());
}

TEST(VbFlexGridTest, PropertiesReadBackAsSet) {
    VbFlexGrid g;
    g.setCols(10);
    g.setFontSize(8 * 1.0796865);
    EXPECT_DOUBLE_EQ(g.FontSize(), 8 * 1.0796865);
    g.setFontName("No Such Font At All");
    EXPECT_EQ(g.FontName(), "No Such Font At All");
    for (double bad : {0.0, -3.0, std::nan("")})
        g.setFontSize(bad);
    EXPECT_DOUBLE_EQ(g.FontSize(), 8 * 1.0796865);

    g.setGridLines(3);
    g.setGridLines(4);
    g.setGridLines(-1);
    EXPECT_EQ(g.GridLines(), 3);

    EXPECT_EQ(g.ColWidth(2), 960);
    g.setColWidth(2, 473);
    EXPECT_EQ(g.ColWidth(2), 473);
    EXPECT_EQ(g.columnWidth(2), 32); // 31.5 px, rounded
    g.setColWidth(2, -1);
    EXPECT_EQ(g.ColWidth(2), 960);

    g.setColAlignment(3, 4);
    g.setTextMatrix(1, 3, "25.0");
    EXPECT_EQ(g.model()->data(g.model()->index(0, 3), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter));

    // A larger font makes every row higher.
    const int before = g.RowHeight(1);
    g.setFontSize(16);
    EXPECT_GT(g.RowHeight(1), before);
    EXPECT_EQ(g.RowHeight(0), g.RowHeight(1));
}

// Rows that the grid shows whole: int(Height / RowHeight(1)).
int fitting(const VbFlexGrid& g) {
    return g.Height() / g.RowHeight(1);
}

TEST(VbFlexGridTest, TopRowIsClampedToWhatCanScroll) {
    VbFlexGrid g;
    g.setCols(10);
    g.Move(0, 0, 6000, 3000);
    const int n = fitting(g);
    ASSERT_GE(n, 5);

    struct Case {
        int rows, wanted, expected;
    };
    const Case cases[] = {
        {n + 1, 5, 1},        // fits: Rows <= n + 1, TopRow stays 1
        {n + 1, 2, 1},        //
        {n + 2, 100, 2},      // one row more than fits: one row of scrolling
        {100, 50, 50},        //
        {100, 1000, 100 - n}, // as far as the grid can scroll
        {100, 0, 1},          // never above the first data row
        {100, -7, 1},         //
        {2, 1, 1},            // an empty table
    };
    for (const Case& k : cases) {
        g.setRows(k.rows);
        g.setTopRow(1);
        g.setTopRow(k.wanted);
        EXPECT_EQ(g.TopRow(), k.expected) << k.rows << " rows, TopRow " << k.wanted;
        EXPECT_EQ(g.verticalScrollBar()->value(), k.expected - 1);
    }

    // Fewer rows pull the top row back; a taller grid too.
    g.setRows(100);
    g.setTopRow(90);
    g.setRows(40);
    EXPECT_EQ(g.TopRow(), 40 - n);
    g.Move(0, 0, 6000, 30000);
    EXPECT_EQ(g.TopRow(), std::max(1, 40 - fitting(g)));
}

TEST(VbFlexGridTest, TopRowIsTheFirstRowShown) {
    VbFlexGrid g;
    setUpTable(g, 60);
    g.Move(0, 0, 9000, 3000);
    g.show();
    QCoreApplication::processEvents();
    g.setTopRow(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.TopRow(), 20);
    EXPECT_EQ(g.rowAt(0), 20 - 1);
    // The user drags the scroll bar: TopRow follows.
    g.verticalScrollBar()->setValue(30);
    EXPECT_EQ(g.TopRow(), 31);
    // Rows added one at a time (as records arrive) keep the view where the code put it.
    for (int i = 0; i < 20; ++i) {
        g.setRows(g.Rows() + 1);
        g.setTopRow(g.Rows() - 4);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(g.TopRow(), 80 - fitting(g));
    EXPECT_EQ(g.rowAt(0), g.TopRow() - 1);
}

class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUpTable(g, 50);
        g.Move(0, 0, 9000, 3000);
        g.show();
        g.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
        g.SetFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(g.hasGridFocus());
    }

    void wheel(int delta) {
        const QPointF at(50, 50);
        QWheelEvent e(at, g.viewport()->mapToGlobal(at), QPoint(0, delta), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.viewport(), &e);
    }

    VbFlexGrid g;
};

TEST_F(WheelTest, OneRowPerMessageAndNeverAboveRowOne) {
    ASSERT_EQ(g.TopRow(), 1);
    wheel(120); // away from the user at the top: nothing, and the view does not scroll
    EXPECT_EQ(g.TopRow(), 1);
    wheel(-120); // toward the user
    EXPECT_EQ(g.TopRow(), 2);
    wheel(-360); // a fast spin in one message
    EXPECT_EQ(g.TopRow(), 3);
    wheel(120);
    wheel(120);
    wheel(120);
    EXPECT_EQ(g.TopRow(), 1);

    // Smooth wheels: fractions add up to one notch; a turn back starts over.
    wheel(-40);
    wheel(-40);
    EXPECT_EQ(g.TopRow(), 1);
    wheel(-40);
    EXPECT_EQ(g.TopRow(), 2);
    wheel(-100);
    wheel(60);
    wheel(-100);
    EXPECT_EQ(g.TopRow(), 2);
    wheel(-20);
    EXPECT_EQ(g.TopRow(), 3);

    // Not beyond the bottom.
    g.setTopRow(g.maxTopRow());
    wheel(-120);
    EXPECT_EQ(g.TopRow(), g.maxTopRow());
}

TEST_F(WheelTest, OnlyWhileFocused) {
    g.clearFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(g.hasGridFocus());
    wheel(-120);
    EXPECT_EQ(g.TopRow(), 1);
    g.SetFocus();
    wheel(-120);
    EXPECT_EQ(g.TopRow(), 2);
}

TEST_F(WheelTest, DisabledGridBlocksClicksKeysAndWheelWithoutGreying) {
    g.setRow(1);
    g.setCol(1);
    g.setEnabled_(false);
    EXPECT_FALSE(g.Enabled());
    EXPECT_TRUE(g.isEnabled()); // not greyed
    EXPECT_FALSE(g.hasGridFocus());

    const QRect cell = g.visualRect(g.model()->index(3, 5));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    g.SetFocus();
    EXPECT_FALSE(g.hasGridFocus());
    wheel(-120);
    EXPECT_EQ(g.TopRow(), 1);
    // Code still works on a disabled grid.
    g.setTopRow(5);
    EXPECT_EQ(g.TopRow(), 5);
    g.setTopRow(1);

    g.setEnabled_(true);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 5);
    EXPECT_EQ(g.RowSel(), 4);
}

TEST(VbFlexGridTest, SetFocusOnAHiddenGridDoesNothing) {
    VbFlexGrid g;
    g.SetFocus();
    EXPECT_FALSE(g.hasFocus());
    EXPECT_FALSE(g.hasGridFocus());
}

TEST(VbFlexGridTest, ModelShowsTheHeaderRowAndAnnouncesEachAddedRow) {
    VbFlexGrid g;
    g.setCols(10);
    g.setTextMatrix(0, 3, "T1");
    QAbstractItemModel* m = g.model();
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->columnCount(), 10);
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "T1");
    EXPECT_FALSE(g.verticalHeader()->isVisible());

    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    for (int i = 0; i < 3; ++i)
        g.setRows(g.Rows() + 1);
    ASSERT_EQ(inserted.size(), 3);
    EXPECT_EQ(inserted[2][1].toInt(), 3); // model row 3 = grid row 4
    EXPECT_EQ(inserted[2][2].toInt(), 3);
    EXPECT_EQ(m->rowCount(), g.Rows() - 1);

    g.setTextMatrix(4, 9, "°C");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(m->data(m->index(3, 9)).toString(), "°C");

    g.setRows(1);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(m->rowCount(), 0);
}

TEST(VbFlexGridTest, BulkLoadWithRedrawOffIsOneReset) {
    VbFlexGrid g;
    g.setCols(10);
    g.Move(0, 0, 9000, 3000);
    g.setColWidth(3, 520);
    g.show();
    QAbstractItemModel* m = g.model();
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(m, &QAbstractItemModel::modelReset);

    g.setRedraw(false);
    for (int r = 1; r <= 9999; ++r) {
        g.setRows(r + 1);
        for (int c = 0; c < 10; ++c)
            g.setTextMatrix(r, c, QString::number(r * 10 + c));
        g.setRow(r);
    }
    g.setTopRow(5000);
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(m->rowCount(), 1); // the view has not seen the rows yet
    g.setRedraw(true);

    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(m->rowCount(), 9999);
    EXPECT_EQ(m->data(m->index(9998, 9)).toString(), "99999");
    EXPECT_EQ(g.TopRow(), 5000);
    EXPECT_EQ(g.verticalScrollBar()->value(), 4999);
    EXPECT_EQ(g.currentIndex(), m->index(9998, 1));
    EXPECT_EQ(g.ColWidth(3), 520);
    EXPECT_EQ(g.columnWidth(3), 35); // widths survive the reset
}

// Whether any pixel in the columns x0..x1 between rows y0..y1 is dark (text ink).
bool inkIn(const QImage& img, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (qGray(img.pixel(x, y)) < 128) return true;
    return false;
}

TEST(VbFlexGridTest, ACellTooNarrowForItsTextShowsItWholeInASmallerFont) {
    VbFlexGrid g;
    g.setCols(4);
    g.setRows(3);
    g.Move(0, 0, 4000, 1500);
    g.setFontName(QStringLiteral("MS Sans Serif"));
    g.setFontSize(8.25);
    g.setGridLines(0);
    for (int c = 0; c < 4; ++c)
        g.setColAlignment(c, 4);
    g.setColWidth(0, 960);
    g.setColWidth(1, 360); // 24 px: no six-character reading fits at 8.25 points
    g.setColWidth(2, 600);
    g.setColWidth(3, 960);
    g.setTextMatrix(0, 1, QStringLiteral("T1-T2"));
    g.setTextMatrix(1, 1, QStringLiteral("-106.5"));
    g.setTextMatrix(2, 1, QStringLiteral("1234.5"));
    g.setTextMatrix(1, 2, QStringLiteral("2024/03/05 14:00:00"));
    g.setTextMatrix(1, 3, QStringLiteral("1.0"));
    g.setRow(0);
    g.setCol(1);
    g.setCellFontSize(8);
    g.setRow(2);
    g.setCol(0);
    g.show();
    QApplication::processEvents();

    struct Case {
        int r, c;
    };
    for (const Case& k : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{1, 2}}) {
        const QString text = g.TextMatrix(k.r, k.c);
        const QFont f = g.cellFont(k.r, k.c);
        EXPECT_LE(QFontMetricsF(f).horizontalAdvance(text), g.cellTextWidth(k.r, k.c))
            << text.toStdString();
        EXPECT_GT(f.pointSizeF(), 0.0);
    }
    // The grid's own font would cut them, so the cases above test the fitting.
    EXPECT_GT(QFontMetricsF(g.font()).horizontalAdvance(QStringLiteral("-106.5")),
              g.cellTextWidth(1, 1));
    // A text that fits keeps the grid's font.
    EXPECT_EQ(g.cellFont(1, 3).pointSizeF(), g.font().pointSizeF());

    // Painted: the text lies inside the margins of its cell, so nothing of it is cut.
    const QImage img = g.viewport()->grab().toImage();
    const QRect cell = g.visualRect(g.model()->index(0, 1));
    ASSERT_TRUE(cell.isValid());
    EXPECT_TRUE(inkIn(img, cell.left() + 2, cell.right() - 2, cell.top(), cell.bottom()));
    EXPECT_FALSE(inkIn(img, cell.left(), cell.left() + 1, cell.top(), cell.bottom() - 1));
    EXPECT_FALSE(inkIn(img, cell.right() - 1, cell.right(), cell.top(), cell.bottom() - 1));
}

} // namespace
