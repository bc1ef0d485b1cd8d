// ChartWidget: what it draws (probed in rendered pictures), zoom and its undo, the mouse
// read-out, annotation hot spots, the movable table and the customisation dialog. Set
// VELMORA_SCREENSHOT_DIR to keep a picture of a sample chart.
#include "platform/chart/chartcustomize.h"
#include "platform/chart/chartwidget.h"

#include "support/test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace plat;

namespace {

bool isBlue(const QColor& c) {
    return c.blue() > 150 && c.red() < 90 && c.green() < 90;
}
bool isRed(const QColor& c) {
    return c.red() > 150 && c.blue() < 90 && c.green() < 90;
}

// Whether a pixel within `radius` of `at` passes the test.
bool colourNear(const QImage& img, QPointF at, int radius,
                const std::function<bool(QColor)>& test) {
    const QPoint c = at.toPoint();
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = c + QPoint(dx, dy);
            if (img.rect().contains(p) && test(img.pixelColor(p))) return true;
        }
    return false;
}

void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
           Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void drag(QWidget* w, QPoint from, QPoint to) {
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void click(QWidget* w, QPoint at) {
    mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void doubleClick(QWidget* w, QPoint at) {
    click(w, at);
    mouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// One subset, X 0..10 and Y 5 at every point, on a black plotting area with fixed scales.
ChartState flatLine() {
    ChartState s;
    s.setSubsets(1);
    s.setPoints(11);
    for (int p = 0; p <= 10; ++p) {
        s.setX(0, p, p);
        s.setY(0, p, 5.0);
    }
    s.xScaleControl = ScaleControl::ManualMinAndMax;
    s.manualMinX = 0;
    s.manualMaxX = 10;
    s.setManualScaleControlY(0, ScaleControl::ManualMinAndMax);
    s.setManualMinY(0, 0);
    s.setManualMaxY(0, 10);
    s.graphBackColor = QColor(0, 0, 0);
    s.gridLines = GridLines::None;
    s.setSubsetColor(0, QColor(0, 0, 255));
    s.setSubsetColor(1, QColor(255, 0, 0));
    s.lineWidth = 3;
    return s;
}

class ChartWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        chart.resize(640, 480);
        chart.show();
    }
    void set(const ChartState& s) { chart.setState(s); }
    QPoint px(double x, double y, int axis = 0) const {
        return chart.graphToPixel(x, y, axis).toPoint();
    }
    QWidget* plotWidget() const { return chart.plot(); }

    ChartWidget chart;
};

TEST_F(ChartWidgetTest, DrawsTheCurveAndBreaksItAtTheNullValue) {
    ChartState s = flatLine();
    s.setY(0, 5, 9999.0);
    set(s);
    const QImage img = chart.renderImage(chart.size());
    for (double x : {0.5, 1.5, 3.5, 6.5, 9.5})
        EXPECT_TRUE(colourNear(img, px(x, 5), 1, isBlue)) << "curve missing at x = " << x;
    // Point 5 is null: nothing joins point 4 to point 6.
    for (double x : {4.3, 5.0, 5.7})
        EXPECT_FALSE(colourNear(img, px(x, 5), 3, isBlue)) << "line drawn through the gap at " << x;
    // The plotting area is the graph background; around it the desk colour.
    const QRect area = chart.plotRect();
    EXPECT_EQ(img.pixelColor(area.topLeft() + QPoint(20, 20)), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(2, 2), s.deskColor);
}

TEST_F(ChartWidgetTest, APointWithoutADrawnNeighbourIsADot) {
    // Points 4 and 9 stand between nulls; points 6 and 7 make a line of their own.
    ChartState s = flatLine();
    for (int p : {3, 5, 8, 10})
        s.setY(0, p, 9999.0);
    s.setY(0, 4, 2.0);
    s.setY(0, 9, 8.0);
    set(s);
    const QImage img = chart.renderImage(chart.size());
    EXPECT_TRUE(colourNear(img, px(4, 2), 1, isBlue));
    EXPECT_TRUE(colourNear(img, px(9, 8), 1, isBlue));
    EXPECT_TRUE(colourNear(img, px(6.5, 5), 1, isBlue));
    // Dots, not lines to anywhere.
    for (double x : {3.5, 4.5, 8.5})
        EXPECT_FALSE(colourNear(img, px(x, x < 6 ? 2 : 8), 2, isBlue)) << x;

    // A chart of one point.
    ChartState one = flatLine();
    one.setPoints(1);
    one.setX(0, 0, 5.0);
    one.setY(0, 0, 5.0);
    set(one);
    EXPECT_TRUE(colourNear(chart.renderImage(chart.size()), px(5, 5), 1, isBlue));
}

// Points written after the first drawing make a point lone or end that: its dot comes and goes
// as in a chart given the same data at once, also after the view left it and came back. The
// writes go through the chart's own change list (one point moved at a time), a resize of the
// data and its reset.
TEST_F(ChartWidgetTest, APointGetsAndLosesItsDotAsTheDataChanges) {
    set(flatLine());
    ChartState& s = chart.state();
    const auto drawsAsAFreshChart = [this](const char* step) {
        ChartWidget fresh;
        fresh.resize(chart.size());
        fresh.show();
        fresh.setState(chart.state());
        const QImage img = chart.renderImage(chart.size());
        EXPECT_EQ(img, fresh.renderImage(fresh.size())) << step;
        return img;
    };

    // Its neighbours go while it is out of view: back in view, point 4 stands alone.
    s.manualMinX = 6;
    s.setY(0, 3, 9999.0);
    s.setY(0, 5, 9999.0);
    chart.refresh();
    s.manualMinX = 0;
    chart.refresh();
    QImage img = drawsAsAFreshChart("neighbours gone");
    EXPECT_TRUE(colourNear(img, px(4, 5), 1, isBlue));
    EXPECT_FALSE(colourNear(img, px(3.5, 5), 1, isBlue));

    // One comes back: a line again, and no dot bigger than the line at point 4.
    s.setY(0, 5, 5.0);
    chart.refresh();
    drawsAsAFreshChart("neighbour back");

    // A lone point taken out, one moved between two nulls.
    s.setY(0, 4, 9999.0);
    s.setY(0, 9, 9999.0);
    s.setX(0, 10, 3.5);
    chart.refresh();
    img = drawsAsAFreshChart("moved");
    EXPECT_FALSE(colourNear(img, px(4, 5), 2, isBlue));
    EXPECT_TRUE(colourNear(img, px(3.5, 5), 1, isBlue));

    // Fewer points, then the chart data reset and a first sample.
    s.setPoints(3);
    chart.refresh();
    drawsAsAFreshChart("fewer points");
    s.resetData();
    s.setX(0, 1, 7.0);
    s.setY(0, 1, 2.0);
    chart.refresh();
    img = drawsAsAFreshChart("first sample");
    EXPECT_TRUE(colourNear(img, px(7, 2), 1, isBlue));
}

TEST_F(ChartWidgetTest, LineGapThresholdBreaksLongJumps) {
    ChartState s = flatLine();
    s.setX(0, 6, 9.0); // points 5 .. 6 jump from x 5 to x 9
    s.setX(0, 7, 9.2);
    s.setX(0, 8, 9.4);
    s.setX(0, 9, 9.6);
    s.setX(0, 10, 9.8);
    s.lineGapThreshold = 2.0;
    set(s);
    QImage img = chart.renderImage(chart.size());
    EXPECT_FALSE(colourNear(img, px(7.0, 5), 2, isBlue));
    EXPECT_TRUE(colourNear(img, px(4.5, 5), 1, isBlue));
    chart.state().lineGapThreshold = 1e20; // the real-time graph's setting joins everything
    chart.refresh();
    img = chart.renderImage(chart.size());
    EXPECT_TRUE(colourNear(img, px(7.0, 5), 1, isBlue));
}

TEST_F(ChartWidgetTest, StackedAxesShareXAndTakeTheirProportions) {
    ChartState s = flatLine();
    s.setSubsets(2);
    for (int p = 0; p <= 10; ++p) {
        s.setX(1, p, p);
        s.setY(1, p, 150.0);
    }
    s.setMultiAxesSubsets(0, 1);
    s.setMultiAxesSubsets(1, 1);
    s.setMultiAxesProportion(0, 0.75);
    s.setMultiAxesProportion(1, 0.25);
    s.setManualScaleControlY(1, ScaleControl::ManualMinAndMax);
    s.setManualMinY(1, 100);
    s.setManualMaxY(1, 200);
    set(s);

    const QRect top = chart.axisRect(0), bottom = chart.axisRect(1);
    ASSERT_FALSE(top.isEmpty());
    ASSERT_FALSE(bottom.isEmpty());
    EXPECT_LT(top.bottom(), bottom.top());
    EXPECT_EQ(top.left(), bottom.left()); // margins aligned
    EXPECT_EQ(top.right(), bottom.right());
    EXPECT_NEAR(double(top.height()) / bottom.height(), 3.0, 0.35);
    EXPECT_EQ(chart.visibleYRange(1), (std::pair<double, double>{100.0, 200.0}));

    const QImage img = chart.renderImage(chart.size());
    // Subset 0 in the upper axis at its Y 5, subset 1 in the lower one at its Y 150.
    EXPECT_TRUE(top.contains(px(5, 5, 0)));
    EXPECT_TRUE(colourNear(img, px(2.5, 5, 0), 1, isBlue));
    EXPECT_TRUE(bottom.contains(px(5, 150, 1)));
    EXPECT_TRUE(colourNear(img, px(2.5, 150, 1), 1, isRed));
    EXPECT_EQ(chart.plotRect(), top.united(bottom));
}

TEST_F(ChartWidgetTest, TimeAxisShowsTheStoredTimeWithoutAZoneShift) {
    // A zone with a daylight-saving change inside the range: 2024-03-10 02:00 does not exist in
    // New York local time. The labels must still run 01:00 .. 04:00 as stored.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    tzset();
    const double start = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 10)) + 1.0 / 24;
    ChartState s = flatLine();
    s.dateTimeX = true;
    s.manualMinX = start;
    s.manualMaxX = start + 3.0 / 24;
    for (int p = 0; p <= 10; ++p)
        s.setX(0, p, start + p * 0.3 / 24);
    set(s);
    chart.renderImage(chart.size());
    QCPAxisRect* rect = chart.plot()->axisRect(chart.plot()->axisRectCount() - 1);
    const QVector<QString> labels = rect->axis(QCPAxis::atBottom)->tickVectorLabels();
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.contains(QStringLiteral("02:00:00\n2024/03/10")) ||
                labels.contains(QStringLiteral("02:30:00\n2024/03/10")))
        << labels.join(" | ").toStdString();
    // The read-out converts back to the stored day count.
    double x = 0, y = 0;
    ASSERT_TRUE(
        chart.pixelToGraph(QPointF(chart.plotRect().left(), chart.plotRect().top()), &x, &y));
    EXPECT_NEAR(x, start, 1.0 / 86400 * 60);
    EXPECT_NEAR(y, 10.0, 0.1);
}

TEST_F(ChartWidgetTest, RubberBandZoomAndItsUndoStack) {
    set(flatLine());
    QSignalSpy zoomed(&chart, &ChartWidget::zoomedIn);
    QSignalSpy clicked(&chart, &ChartWidget::clicked);
    const auto full = chart.visibleXRange();

    drag(plotWidget(), px(2, 8), px(6, 2));
    ASSERT_EQ(chart.zoomDepth(), 1);
    EXPECT_EQ(zoomed.count(), 1);
    EXPECT_EQ(clicked.count(), 0); // a drag is no click
    auto [x1, x2] = chart.visibleXRange();
    EXPECT_NEAR(x1, 2.0, 0.05);
    EXPECT_NEAR(x2, 6.0, 0.05);
    EXPECT_NEAR(chart.visibleYRange(0).first, 2.0, 0.05);
    EXPECT_NEAR(chart.visibleYRange(0).second, 8.0, 0.05);

    drag(plotWidget(), px(3, 7), px(4, 3));
    ASSERT_EQ(chart.zoomDepth(), 2);
    EXPECT_NEAR(chart.visibleXRange().first, 3.0, 0.05);

    // A redraw (a new real-time sample) keeps the zoom.
    chart.state().setY(0, 3, 6.0);
    chart.refresh();
    EXPECT_EQ(chart.zoomDepth(), 2);
    EXPECT_NEAR(chart.visibleXRange().first, 3.0, 0.05);

    EXPECT_TRUE(chart.undoZoom());
    EXPECT_NEAR(chart.visibleXRange().first, 2.0, 0.05);
    chart.clearZoom();
    EXPECT_EQ(chart.zoomDepth(), 0);
    EXPECT_EQ(chart.visibleXRange(), full);
    EXPECT_FALSE(chart.undoZoom());

    // A tiny movement is a click, not a zoom.
    drag(plotWidget(), px(5, 5), px(5, 5) + QPoint(1, 1));
    EXPECT_EQ(chart.zoomDepth(), 0);
    EXPECT_EQ(clicked.count(), 1);
    // Starting outside the plotting area draws no band.
    drag(plotWidget(), QPoint(2, 2), px(5, 5));
    EXPECT_EQ(chart.zoomDepth(), 0);
}

TEST_F(ChartWidgetTest, ZoomOnAStackedAxisChangesOnlyItsYAndTheCommonX) {
    ChartState s = flatLine();
    s.setSubsets(2);
    s.setMultiAxesSubsets(0, 1);
    s.setMultiAxesSubsets(1, 1);
    s.setMultiAxesProportion(1, 0.5);
    s.setMultiAxesProportion(0, 0.5);
    s.setManualScaleControlY(1, ScaleControl::ManualMinAndMax);
    s.setManualMinY(1, 100);
    s.setManualMaxY(1, 200);
    set(s);
    drag(plotWidget(), px(1, 180, 1), px(4, 120, 1));
    ASSERT_EQ(chart.zoomDepth(), 1);
    EXPECT_NEAR(chart.visibleYRange(1).first, 120, 1);
    EXPECT_NEAR(chart.visibleYRange(1).second, 180, 1);
    EXPECT_EQ(chart.visibleYRange(0), (std::pair<double, double>{0.0, 10.0}));
    const QCPRange r0 = chart.plot()->axisRect(0)->axis(QCPAxis::atBottom)->range();
    const QCPRange r1 = chart.plot()->axisRect(1)->axis(QCPAxis::atBottom)->range();
    EXPECT_EQ(r0, r1);
    EXPECT_NEAR(r0.lower, 1.0, 0.05);

    // Unsplitting changes the number of axes: the old zoom no longer applies.
    QSignalSpy depth(&chart, &ChartWidget::zoomChanged);
    chart.state().setMultiAxesSubsets(-1, 0);
    chart.state().setMultiAxesProportion(0, 1.0);
    chart.refresh();
    EXPECT_EQ(chart.zoomDepth(), 0);
    ASSERT_EQ(depth.count(), 1);
    EXPECT_EQ(depth.at(0).at(0).toInt(), 0);

    // Horizontal-only zoom leaves Y alone.
    chart.state().zoomMode = ZoomMode::Horizontal;
    chart.refresh();
    drag(plotWidget(), px(2, 8), px(6, 2));
    EXPECT_EQ(chart.visibleYRange(0), (std::pair<double, double>{0.0, 10.0}));
    EXPECT_NEAR(chart.visibleXRange().second, 6.0, 0.05);
}

TEST_F(ChartWidgetTest, ClicksAndMovesReportGraphCoordinatesOfAxisZero) {
    ChartState s = flatLine();
    s.setSubsets(2);
    s.setMultiAxesSubsets(0, 1);
    s.setMultiAxesSubsets(1, 1);
    s.setMultiAxesProportion(1, 0.5);
    s.setMultiAxesProportion(0, 0.5);
    s.setManualScaleControlY(1, ScaleControl::ManualMinAndMax);
    s.setManualMinY(1, 100);
    s.setManualMaxY(1, 200);
    set(s);
    QSignalSpy clicked(&chart, &ChartWidget::clicked);
    QSignalSpy moved(&chart, &ChartWidget::mouseMoved);

    // A click in the lower axis still reads on axis 0's scale (extrapolated below 0).
    const QPoint inLower = px(7, 150, 1);
    click(plotWidget(), inLower);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toPoint(), inLower);
    EXPECT_NEAR(clicked.at(0).at(1).toDouble(), 7.0, 0.05);
    EXPECT_LT(clicked.at(0).at(2).toDouble(), 0.0);
    EXPECT_TRUE(clicked.at(0).at(3).toBool());
    EXPECT_EQ(chart.lastMousePos(), inLower);

    // Outside the plotting area (on the axis labels).
    click(plotWidget(), QPoint(5, chart.plotRect().center().y()));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_FALSE(clicked.at(1).at(3).toBool());

    // The top-left corner of the plotting area reads the top of axis 0 and the left edge.
    mouse(plotWidget(), QEvent::MouseMove, chart.plotRect().topLeft(), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_NEAR(moved.at(0).at(1).toDouble(), 0.0, 0.05);
    EXPECT_NEAR(moved.at(0).at(2).toDouble(), 10.0, 0.1);
    EXPECT_TRUE(moved.at(0).at(3).toBool());
}

TEST_F(ChartWidgetTest, AnnotationsAreHitWhereTheyAreDrawn) {
    ChartState s = flatLine();
    s.allowGraphAnnotHotSpots = true;
    s.setGraphAnnotation(4, {AnnotationType::Cross, 3.0, 8.0, {}, QColor(255, 0, 0)});
    s.setGraphAnnotation(5, {AnnotationType::None, 6.0, 2.0, QStringLiteral("boiling point"), {}});
    s.setGraphAnnotation(6, {AnnotationType::None, 8.0, 8.0, {}, {}});   // removed: draws nothing
    s.setGraphAnnotation(7, {AnnotationType::Cross, 30.0, 8.0, {}, {}}); // outside the view
    set(s);
    const QImage img = chart.renderImage(chart.size());
    EXPECT_TRUE(colourNear(img, px(3, 8), 2, isRed));

    EXPECT_EQ(chart.annotationAt(px(3, 8)), 4);
    EXPECT_EQ(chart.annotationAt(px(3, 8) + QPoint(7, 0)), 4); // within the symbol and tolerance
    EXPECT_EQ(chart.annotationAt(px(3, 8) + QPoint(20, 20)), -1);
    EXPECT_EQ(chart.annotationAt(px(6, 2) + QPoint(30, 0)), 5); // on the text
    EXPECT_EQ(chart.annotationAt(px(8, 8)), -1);
    EXPECT_EQ(chart.annotationAt(QPointF(chart.plotRect().right() - 1, px(3, 8).y())), -1);

    QSignalSpy hot(&chart, &ChartWidget::annotationHotSpot);
    QSignalSpy clicked(&chart, &ChartWidget::clicked);
    click(plotWidget(), px(3, 8));
    ASSERT_EQ(hot.count(), 1);
    EXPECT_EQ(hot.at(0).at(0).toInt(), 4);
    EXPECT_FALSE(hot.at(0).at(1).toBool());
    doubleClick(plotWidget(), px(6, 2) + QPoint(30, 0));
    ASSERT_EQ(hot.count(), 3);
    EXPECT_EQ(hot.at(2).at(0).toInt(), 5);
    EXPECT_TRUE(hot.at(2).at(1).toBool());
    EXPECT_EQ(clicked.count(), 2); // the single click and the double click's first click

    // The double-click removal as the graph window does it.
    chart.state().setGraphAnnotationType(5, AnnotationType::None);
    chart.state().setGraphAnnotationText(5, QString());
    chart.refresh();
    EXPECT_EQ(chart.annotationAt(px(6, 2) + QPoint(30, 0)), -1);

    // Without the hot-spot switch no hot spot is reported.
    chart.state().allowGraphAnnotHotSpots = false;
    chart.refresh();
    click(plotWidget(), px(3, 8));
    EXPECT_EQ(hot.count(), 3);
}

TEST_F(ChartWidgetTest, TableAnnotationSitsInsideThePlotAndCanBeDragged) {
    ChartState s = flatLine();
    TableAnnotation& t = s.table;
    t.show = true;
    t.setSize(3, 2);
    t.setText(0, 0, QStringLiteral("Start Time:"));
    t.setText(0, 1, QStringLiteral("2024/04/01 12:00:00"));
    t.setText(2, 1, QStringLiteral("25.5"));
    t.setColor(2, 1, QColor(255, 0, 0));
    t.x = 550;
    t.y = 50;
    t.movable = true;
    t.backColor = QColor(255, 255, 255, 129);
    t.border = TableBorder::Inset;
    t.textSize = 60;
    set(s);
    const QRect area = chart.plotRect();
    QRect r = chart.tableRect();
    ASSERT_FALSE(r.isEmpty());
    EXPECT_TRUE(area.contains(r)) << "a table wider than the room left of x 550 is pushed inside";
    EXPECT_EQ(r.top(), area.top() + 50);

    // The translucent white would show as grey over the black plotting area, where the red
    // text cannot be read: it is drawn opaque.
    const QImage img = chart.renderImage(chart.size());
    const QColor bg = img.pixelColor(r.left() + 2, r.bottom() - 2);
    EXPECT_EQ(bg, QColor(255, 255, 255));

    QSignalSpy moved(&chart, &ChartWidget::tableMoved);
    QSignalSpy clicked(&chart, &ChartWidget::clicked);
    drag(plotWidget(), r.center(), r.center() - QPoint(100, -40));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(chart.zoomDepth(), 0);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(chart.state().table.y, 90);
    EXPECT_EQ(chart.tableRect().left(), r.left() - 100);
    EXPECT_EQ(chart.state().table.x, r.left() - 100 - area.left());

    // A fixed table is not a drag handle: a drag over it zooms.
    chart.state().table.movable = false;
    chart.refresh();
    r = chart.tableRect();
    drag(plotWidget(), r.topLeft() + QPoint(2, 2), r.topLeft() + QPoint(60, 40));
    EXPECT_EQ(chart.zoomDepth(), 1);
}

TEST_F(ChartWidgetTest, CustomisationAcceptedOrCancelled) {
    set(flatLine());
    QSignalSpy closed(&chart, &ChartWidget::customizeDialogClosed);
    unsigned pagesSeen = 0;
    chart.setCustomizePages(CustomizeColours);
    chart.setCustomizeHandler([&](ChartState& s, unsigned pages, QWidget*) {
        pagesSeen = pages;
        s.mainTitle = QStringLiteral("Oven 3");
        return true;
    });
    EXPECT_TRUE(chart.customize());
    EXPECT_EQ(pagesSeen, unsigned(CustomizeColours));
    EXPECT_TRUE(chart.lastCustomizeAccepted());
    EXPECT_EQ(chart.state().mainTitle, "Oven 3");
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(closed.at(0).at(0).toBool());

    chart.setCustomizeHandler([](ChartState& s, unsigned, QWidget*) {
        s.mainTitle = QStringLiteral("discarded");
        return false;
    });
    EXPECT_FALSE(chart.customize());
    EXPECT_FALSE(chart.lastCustomizeAccepted());
    EXPECT_EQ(chart.state().mainTitle, "Oven 3");
    ASSERT_EQ(closed.count(), 2);
    EXPECT_FALSE(closed.at(1).at(0).toBool());
}

TEST(ChartCustomizeDialog, ShowsTheAskedPagesAndChangesOnlyWhatWasEdited) {
    ChartState s = flatLine();
    s.setSubsets(4);
    s.labelFont.pointSize = 8.25;
    {
        ChartCustomizeDialog d(s, CustomizeAllPages);
        EXPECT_EQ(d.pageTitles(), (QStringList{"Titles", "Style", "Subsets", "Fonts", "Colours"}));
        EXPECT_EQ(d.result(), s); // opened and confirmed without edits: nothing changes
        auto* title = d.findChild<QLineEdit*>(QStringLiteral("mainTitle"));
        auto* label = d.findChild<QLineEdit*>(QStringLiteral("subsetLabel2"));
        ASSERT_TRUE(title && label);
        title->setText(QStringLiteral("Kiln"));
        label->setText(QStringLiteral("Door"));
        const ChartState r = d.result();
        EXPECT_EQ(r.mainTitle, "Kiln");
        EXPECT_EQ(r.subsetLabel(2), "Door");
        EXPECT_EQ(r.subsetLabel(1), "");
        EXPECT_EQ(r.labelFont.pointSize, 8.25);
    }
    ChartCustomizeDialog colours(s, CustomizeColours);
    EXPECT_EQ(colours.pageTitles(), QStringList{"Colours"});
    EXPECT_EQ(colours.findChild<QLineEdit*>(QStringLiteral("mainTitle")), nullptr);
    EXPECT_EQ(colours.result(), s);
}

TEST_F(ChartWidgetTest, RendersToAPdfAndKeepsItsOwnLayout) {
    set(flatLine());
    const QRect before = chart.plotRect();
    QTemporaryDir dir;
    const QString path = dir.path() + "/chart.pdf";
    {
        QPdfWriter pdf(path);
        ASSERT_TRUE(chart.renderTo(&pdf, QRectF(0, 0, pdf.width(), pdf.height() / 2)));
    }
    EXPECT_GT(QFileInfo(path).size(), 1000);
    // Through a plain painter, as a print job holds one: the curve lands in the target half.
    QImage page(800, 1000, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        chart.renderTo(&painter, QRectF(0, 500, 800, 500), chart.size());
    }
    const QPointF at = chart.graphToPixel(2.5, 5);
    EXPECT_TRUE(colourNear(page, QPointF(at.x() * 800 / 640, 500 + at.y() * 500 / 480), 2, isBlue));
    EXPECT_EQ(page.pixelColor(400, 250), QColor(Qt::white));
    const QImage small = chart.renderImage(QSize(320, 200));
    EXPECT_EQ(small.size(), QSize(320, 200));
    EXPECT_EQ(chart.plotRect(), before); // the widget is laid out at its own size again
}

TEST_F(ChartWidgetTest, SampleChartPicture) {
    // Two stacked axes as the real-time graph shows them, with marks, a cursor line and the
    // MAX/MIN table.
    const double t0 = QDate(1899, 12, 30).daysTo(QDate(2024, 4, 1)) + 12.0 / 24;
    ChartState s;
    s.setSubsets(2);
    s.setPoints(120);
    for (int p = 0; p < 120; ++p) {
        const double x = t0 + p * 2.0 / 86400;
        s.setX(-1, p, x);
        s.setY(0, p, 22.0 + 6.0 * std::sin(p / 12.0));
        s.setY(1, p, p >= 50 && p < 58 ? 9999.0 : 80.0 + 15.0 * std::cos(p / 20.0));
    }
    s.dateTimeX = true;
    s.xScaleControl = ScaleControl::ManualMinAndMax;
    s.manualMinX = t0;
    s.manualMaxX = t0 + 250.0 / 86400;
    s.xAxisLabel = QStringLiteral("Time");
    s.subTitle = QStringLiteral(" ");
    for (int a = 0; a < 2; ++a) {
        s.setMultiAxesSubsets(a, 1);
        s.setMultiAxesProportion(a, 0.5);
        s.setManualScaleControlY(a, ScaleControl::ManualMinAndMax);
    }
    s.setManualMinY(0, -10);
    s.setManualMaxY(0, 50);
    s.setManualMinY(1, 30);
    s.setManualMaxY(1, 130);
    s.setSubsetLabel(0, "T1");
    s.setSubsetLabel(1, "T2");
    s.setSubsetColor(0, QColor(0, 0, 255));
    s.setSubsetColor(1, QColor(0, 255, 255));
    s.graphForeColor = QColor(0, 128, 0);
    s.graphBackColor = QColor(0, 0, 0);
    s.gridStyle = GridStyle::Dot;
    s.showGraphAnnotations = true;
    s.graphAnnotationTextSize = 100;
    s.setGraphAnnotation(4,
                         {AnnotationType::Cross, t0 + 60.0 / 86400, 28.0, {}, QColor(255, 255, 0)});
    s.setGraphAnnotation(5, {AnnotationType::None, t0 + 130.0 / 86400, 12.0,
                             QStringLiteral("door opened"), QColor(255, 255, 0)});
    s.showVertLineAnnotations = true;
    s.setVertLine(
        0, {t0 + 180.0 / 86400, QStringLiteral("cursor"), QColor(255, 0, 0), VertLineStyle::Dash});
    s.table.show = true;
    s.table.setSize(4, 2);
    const char* rows[4][2] = {{"Start Time:", "2024/04/01 12:00:00"},
                              {"Data No:", "120"},
                              {"T1 MAX:", "28.0@2024/04/01 12:00:38"},
                              {"T1 MIN:", "16.0@2024/04/01 12:01:52"}};
    for (int r = 0; r < 4; ++r) {
        s.table.setText(r, 0, rows[r][0]);
        s.table.setText(r, 1, rows[r][1]);
        s.table.setColor(r, 1, QColor(255, 0, 0));
    }
    s.table.x = 550;
    s.table.y = 50;
    s.table.backColor = QColor(255, 255, 255, 129);
    s.table.border = TableBorder::Inset;
    s.table.textSize = 80;
    chart.resize(900, 560);
    set(s);
    const QImage img = chart.plot()->grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(colourNear(img, px(t0 + 20.0 / 86400, s.y(0, 10), 0), 2, isBlue));
    const QString out = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!out.isEmpty()) img.save(out + "/kavex-chart-stacked.png");
}

} // namespace

// Four stacked axes of the same scale: the lowest label of one axis and the highest of the next
// meet at the separator, and small axes have room for only a few labels.
TEST_F(ChartWidgetTest, StackedAxisLabelsNeverOverlap) {
    ChartState s = flatLine();
    s.setSubsets(4);
    for (int a = 0; a < 4; ++a) {
        s.setMultiAxesSubsets(a, 1);
        s.setMultiAxesProportion(a, 0.25);
        s.setManualScaleControlY(a, ScaleControl::ManualMinAndMax);
        s.setManualMinY(a, -10);
        s.setManualMaxY(a, 50);
    }
    set(s);
    for (const QSize size : {QSize(640, 480), QSize(800, 330), QSize(500, 250), QSize(400, 180)}) {
        chart.resize(size);
        chart.refresh();
        struct Box {
            int axis;
            double top, bottom;
            QString text;
        };
        std::vector<Box> boxes;
        for (int a = 0; a < 4; ++a) {
            QCPAxis* left = chart.plot()->axisRect(a)->axis(QCPAxis::atLeft);
            const double h = QFontMetricsF(left->tickLabelFont()).height();
            const QVector<double> ticks = left->tickVector();
            const QVector<QString> labels = left->tickVectorLabels();
            for (qsizetype i = 0; i < ticks.size(); ++i) {
                const double y = left->coordToPixel(ticks[i]);
                boxes.push_back({a, y - h / 2, y + h / 2, labels.value(i)});
            }
        }
        for (int a = 0; a < 4; ++a)
            EXPECT_TRUE(
                std::any_of(boxes.begin(), boxes.end(), [a](const Box& b) { return b.axis == a; }))
                << "axis " << a << " without labels at " << size.width() << "x" << size.height();
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& p = boxes[i];
                const Box& q = boxes[j];
                EXPECT_TRUE(p.bottom <= q.top || q.bottom <= p.top)
                    << "axis " << p.axis << " \"" << p.text.toStdString() << "\" and axis "
                    << q.axis << " \"" << q.text.toStdString() << "\" overlap at " << size.width()
                    << "x" << size.height();
            }
    }
}

// Points written one by one after the first drawing (a recording's samples, a point moved
// back in X, a point taken out, a tie on X) draw what a chart given the same data at once
// draws.
TEST_F(ChartWidgetTest, PointsWrittenAfterTheFirstDrawingDrawTheSameAsAFreshChart) {
    ChartState base = flatLine();
    base.setSubsets(2);
    base.setPoints(40);
    base.resetData();
    base.lineGapThreshold = 1e20;
    base.xScaleControl = ScaleControl::ManualMinAndMax;
    base.manualMinX = 0;
    base.manualMaxX = 20;
    set(base);
    ChartState& s = chart.state();
    // The recording's samples, one refresh each.
    for (int p = 0; p < 12; ++p) {
        s.setX(-1, p, p);
        s.setY(0, p, 2.0 + (p % 3));
        s.setY(1, p, 8.0 - (p % 4));
        chart.refresh();
    }
    // A sample moved back before the others, one taken out again, two sharing an X, one
    // written twice before a refresh.
    s.setX(0, 12, 0.5);
    s.setY(0, 12, 9.0);
    s.setX(1, 3, 0.0);
    s.setY(1, 3, 9999.0);
    s.setX(0, 13, 6.0);
    s.setY(0, 13, 1.0);
    chart.refresh();
    s.setX(1, 14, 15.0);
    s.setY(1, 14, 5.0);
    s.setY(1, 14, 6.0);
    s.setY(0, 2, 9999.0);
    chart.refresh();

    ChartWidget fresh;
    fresh.resize(chart.size());
    fresh.show();
    fresh.setState(chart.state());
    for (int sub = 0; sub < 2; ++sub) {
        const auto mine = chart.plot()->graph(sub)->data();
        const auto theirs = fresh.plot()->graph(sub)->data();
        ASSERT_EQ(mine->size(), theirs->size()) << "subset " << sub;
        for (int i = 0; i < mine->size(); ++i) {
            EXPECT_EQ(mine->at(i)->key, theirs->at(i)->key) << sub << " " << i;
            const double a = mine->at(i)->value, b = theirs->at(i)->value;
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << sub << " " << i;
        }
    }
    EXPECT_EQ(chart.renderImage(chart.size()), fresh.renderImage(fresh.size()));
    EXPECT_EQ(chart.visibleYRange(0), fresh.visibleYRange(0));
}

// The MAX/MIN table the graph window puts on a black chart: red values on white at about half
// strength, at 60 % of a 9-point font.
TEST_F(ChartWidgetTest, TheTableIsReadableOnADarkChart) {
    ChartState s = flatLine();
    s.table.setSize(3, 2);
    s.table.show = true;
    for (int r = 0; r < 3; ++r) {
        s.table.setText(r, 0, "T1 MAX:");
        s.table.setText(r, 1, "25.5@2026/01/01 10:00:10");
        s.table.setColor(r, 1, QColor(255, 0, 0));
    }
    s.table.x = 20;
    s.table.y = 20;
    s.table.backColor = QColor(255, 255, 255, 129);
    s.table.border = TableBorder::Inset;
    s.table.textSize = 60;
    set(s);
    const QFont f = chart.tableFont();
    const double pixels = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
    EXPECT_GE(pixels, 9.0);
    // The background as drawn, beside the first cell's text.
    const QImage img = chart.renderImage(chart.size());
    const QColor back = img.pixelColor(chart.tableRect().topLeft() + QPoint(2, 4));
    const auto luminance = [](const QColor& c) {
        const auto ch = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double lb = luminance(back), lr = luminance(QColor(255, 0, 0));
    EXPECT_GE((std::max(lb, lr) + 0.05) / (std::min(lb, lr) + 0.05), 3.0)
        << "background " << back.name().toStdString();
    // A printout asks for larger text; the screen's size comes back afterwards.
    chart.setTableMinimumPixels(13.0);
    EXPECT_EQ(chart.tableFont().pixelSize(), 13);
    chart.setTableMinimumPixels(9.0);
    EXPECT_EQ(chart.tableFont().pixelSize(), 9);
}
