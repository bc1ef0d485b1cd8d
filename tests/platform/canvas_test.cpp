// The picture box: user scale with Y growing upwards, the drawing statements, the persistent
// image, rendering at another size, the overlay and mouse positions in scale units.
#include "platform/canvas.h"
#include "support/test_support.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace plat;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;

// A 200 x 100 pixel picture scaled like the graphs: X -100..100, Y 150 at the top to -50 at
// the bottom, so one unit is one pixel across and half a pixel down.
class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        c.resize(200 + 2 * c.frameWidth(), 100 + 2 * c.frameWidth());
        c.setBackColor(kWhite);
        c.Scale(-100, 150, 100, -50);
    }
    uint32_t px(int x, int y) const { return fromQColor(QColor(c.image().pixel(x, y))); }
    // Pixels of colour `colour` in image row y.
    int countInRow(int y, uint32_t colour) const {
        int n = 0;
        for (int x = 0; x < c.image().width(); ++x)
            n += px(x, y) == colour;
        return n;
    }
    int countAll(uint32_t colour) const {
        int n = 0;
        for (int y = 0; y < c.image().height(); ++y)
            n += countInRow(y, colour);
        return n;
    }
    VbCanvas c;
};

TEST_F(Canvas, ScaleMapsCornersAndGrowsUpwards) {
    EXPECT_EQ(c.image().size(), QSize(200, 100));
    EXPECT_EQ(c.image().format(), QImage::Format_RGB32);
    EXPECT_DOUBLE_EQ(c.ScaleWidth(), 200);
    EXPECT_DOUBLE_EQ(c.ScaleHeight(), -200);
    EXPECT_EQ(c.toPixel(-100, 150), QPointF(0, 0));
    EXPECT_EQ(c.toPixel(0, 0), QPointF(100, 75));
    EXPECT_EQ(c.toPixel(100, -50), QPointF(200, 100));
    EXPECT_EQ(c.fromPixel(QPointF(100, 75)), QPointF(0, 0));
    // A scale without extent is refused and the old one stays.
    c.Scale(5, 5, 5, 10);
    EXPECT_DOUBLE_EQ(c.ScaleLeft(), -100);
    EXPECT_DOUBLE_EQ(c.ScaleHeight(), -200);
    c.ScalePixels();
    EXPECT_DOUBLE_EQ(c.ScaleWidth(), 200);
    EXPECT_EQ(c.toPixel(10, 20), QPointF(10, 20));
}

TEST_F(Canvas, LineLeavesTheCurrentPointAtItsEndSoCurvesContinue) {
    c.Line(-50, 0, 0, 0, kRed);
    EXPECT_DOUBLE_EQ(c.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(c.CurrentY(), 0);
    c.LineTo(0, 100, kBlue); // up: towards the top of the image
    EXPECT_EQ(px(75, 75), kRed);
    EXPECT_EQ(px(50, 75), kRed);
    EXPECT_EQ(px(100, 50), kBlue);
    EXPECT_EQ(px(100, 30), kBlue);
    EXPECT_EQ(px(100, 80), kWhite); // nothing below the start
    EXPECT_EQ(px(120, 75), kWhite);
    // The fore colour is the default colour.
    c.setForeColor(kBlue);
    c.Line(-100, 140, 100, 140);
    EXPECT_EQ(countInRow(5, kBlue), 200);
}

TEST_F(Canvas, BoxOutlineAndFilledBox) {
    c.LineBox(-80, 100, -40, 60, kRed);
    EXPECT_EQ(px(20, 25), kRed);   // top-left corner
    EXPECT_EQ(px(40, 45), kRed);   // middle of the bottom edge
    EXPECT_EQ(px(60, 35), kRed);   // middle of the right edge
    EXPECT_EQ(px(40, 35), kWhite); // inside stays
    c.LineBoxFilled(0, 0, 10, -10, kBlue);
    // Both corners' pixels are covered: 11 x 6 pixels.
    EXPECT_EQ(countAll(kBlue), 11 * 6);
    EXPECT_EQ(px(100, 75), kBlue);
    EXPECT_EQ(px(110, 80), kBlue);
    EXPECT_DOUBLE_EQ(c.CurrentX(), 10);
    EXPECT_DOUBLE_EQ(c.CurrentY(), -10);
}

TEST_F(Canvas, PSetIsAFilledDotOfDrawWidthPixels) {
    struct Case {
        int width;
        int across;
    } cases[] = {{1, 1}, {5, 5}, {7, 7}, {9, 9}};
    for (const Case& k : cases) {
        c.Cls();
        c.setDrawWidth(k.width);
        c.PSet(0, 0, kRed);
        EXPECT_EQ(countInRow(75, kRed), k.across) << "width " << k.width;
        EXPECT_EQ(px(100, 75), kRed);
        EXPECT_DOUBLE_EQ(c.CurrentX(), 0);
    }
    c.setDrawWidth(0);
    EXPECT_EQ(c.DrawWidth(), 1);
}

TEST_F(Canvas, DottedLineLeavesGapsAndSolidDoesNot) {
    c.setDrawStyle(vbDot);
    c.Line(-100, 0, 100, 0, kRed);
    const int dotted = countInRow(75, kRed);
    EXPECT_GT(dotted, 30);
    EXPECT_LT(dotted, 150);
    c.setDrawStyle(vbSolid);
    c.Line(-100, 0, 100, 0, kRed);
    EXPECT_GE(countInRow(75, kRed), 200);
}

TEST_F(Canvas, XorPenDrawnTwiceRestoresThePicture) {
    c.LineBoxFilled(-100, 150, 0, -50, kBlue);
    const QImage before = c.image().copy();
    c.setDrawMode(vbXorPen);
    c.Line(-100, 0, 100, 0, kRed);
    EXPECT_EQ(px(150, 75), kWhite ^ kRed);
    EXPECT_EQ(px(50, 75), kBlue ^ kRed);
    EXPECT_EQ(qAlpha(c.image().pixel(150, 75)), 255); // still an opaque picture
    c.Line(-100, 0, 100, 0, kRed);
    EXPECT_EQ(px(150, 75), kWhite);
    EXPECT_EQ(px(50, 75), kBlue);
    EXPECT_EQ(c.image().convertToFormat(QImage::Format_RGB32), before);
}

TEST_F(Canvas, PrintPutsTheTextBelowAndRightOfTheCurrentPoint) {
    c.setForeColor(0);
    c.setFontName(QStringLiteral("DejaVu Sans"));
    c.setFontSize(10);
    c.setCurrentX(0);
    c.setCurrentY(100);
    const double h = c.TextHeight(QStringLiteral("Ag"));
    EXPECT_LT(h, 0); // Y grows upwards, so a line of text has a negative height
    c.Print(QStringLiteral("Ag"));
    const QPointF anchor = c.toPixel(0, 100); // (100, 25)
    int above = 0, below = 0, left = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            if (px(x, y) == kWhite) continue; // text is smoothed: any ink counts
            if (y < anchor.y()) ++above;
            if (y >= anchor.y()) ++below;
            if (x < anchor.x()) ++left;
        }
    EXPECT_EQ(above, 0);
    EXPECT_EQ(left, 0);
    EXPECT_GT(below, 20);
    // The next line starts at the left edge, one text height lower.
    EXPECT_DOUBLE_EQ(c.CurrentX(), -100);
    EXPECT_DOUBLE_EQ(c.CurrentY(), 100 + h);
    c.setCurrentX(0);
    c.Print(QStringLiteral("x"), false);
    EXPECT_DOUBLE_EQ(c.CurrentX(), c.TextWidth(QStringLiteral("x")));
}

TEST_F(Canvas, ClsClearsToTheBackColourAndThePictureSurvivesHiding) {
    c.Line(-100, 0, 100, 0, kRed);
    EXPECT_EQ(c.drawnCount(), 1);
    c.show();
    c.hide();
    c.show();
    EXPECT_EQ(px(10, 75), kRed);
    // The shown box paints its image.
    const QImage shown = c.grab().toImage();
    EXPECT_EQ(fromQColor(QColor(shown.pixel(10 + c.frameWidth(), 75 + c.frameWidth()))), kRed);
    c.setCurrentX(5);
    c.Cls();
    EXPECT_EQ(px(10, 75), kWhite);
    EXPECT_EQ(c.drawnCount(), 0);
    EXPECT_DOUBLE_EQ(c.CurrentX(), 0);
    c.setBackColor(kBlue); // a new back colour clears too
    EXPECT_EQ(px(10, 75), kBlue);
    EXPECT_EQ(c.Point(0, 0), int64_t(kBlue));
    EXPECT_EQ(c.Point(500, 0), -1);
}

TEST_F(Canvas, ResizeKeepsWhatWasDrawnAndTheScaleFollows) {
    c.Line(-100, 140, 100, 140, kRed); // image row 5
    c.resize(400 + 2 * c.frameWidth(), 200 + 2 * c.frameWidth());
    EXPECT_EQ(c.image().size(), QSize(400, 200));
    EXPECT_EQ(px(50, 5), kRed);
    EXPECT_EQ(px(300, 5), kWhite);
    EXPECT_EQ(c.toPixel(0, 0), QPointF(200, 150));
}

TEST_F(Canvas, RenderDrawsTheSamePictureAtAnotherSize) {
    c.LineBoxFilled(-100, 150, 100, -50, kBlue);
    c.setDrawWidth(3);
    c.Line(-100, 0, 100, 0, kRed); // row 75 of 100
    c.setDrawWidth(1);
    c.setFontSize(8);
    c.setForeColor(kWhite);
    c.setCurrentX(0);
    c.setCurrentY(140);
    c.Print(QStringLiteral("T"));
    const QImage big = c.renderImage(QSize(800, 400));
    ASSERT_EQ(big.size(), QSize(800, 400));
    auto at = [&big](int x, int y) { return fromQColor(QColor(big.pixel(x, y))); };
    EXPECT_EQ(at(400, 302), kRed); // 75.5 of 100 is 302 of 400
    EXPECT_EQ(at(400, 200), kBlue);
    EXPECT_EQ(at(400, 330), kBlue);
    // The text grew with the picture: white pixels in the band under its anchor (row 20 of
    // 400), many more than the small picture has.
    int white = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 400; x < 460; ++x)
            white += at(x, y) == kWhite;
    int small = 0;
    for (int y = 0; y < 100; ++y)
        small += countInRow(y, kWhite);
    EXPECT_GT(white, 3 * small);
    // On a painter with an offset target.
    QImage page(1000, 600, QImage::Format_RGB32);
    page.fill(Qt::black);
    QPainter p(&page);
    c.render(p, QRectF(100, 100, 400, 200));
    p.end();
    EXPECT_EQ(fromQColor(QColor(page.pixel(300, 251))), kRed);
    EXPECT_EQ(fromQColor(QColor(page.pixel(50, 50))), 0u);
}

TEST_F(Canvas, OverlayIsPaintedButNotPartOfTheImage) {
    c.show();
    c.setCrosshair(0, 0, kRed);
    EXPECT_TRUE(c.hasOverlay());
    EXPECT_EQ(countAll(kRed), 0);
    const QImage shown = c.grab().toImage();
    const int f = c.frameWidth();
    EXPECT_EQ(fromQColor(QColor(shown.pixel(100 + f, 10 + f))), kRed); // vertical
    EXPECT_EQ(fromQColor(QColor(shown.pixel(10 + f, 75 + f))), kRed);  // horizontal
    c.clearOverlay();
    const QImage cleared = c.grab().toImage();
    EXPECT_EQ(fromQColor(QColor(cleared.pixel(100 + f, 10 + f))), kWhite);
    // A child is placed at a point of the scale.
    QWidget child(&c);
    c.placeChild(&child, 0, 0);
    EXPECT_EQ(child.pos(), QPoint(100 + f, 75 + f));
}

TEST_F(Canvas, MouseEventsReportScaleUnitsAndButtons) {
    c.show();
    struct Event {
        char kind;
        int button, shift;
        double x, y;
    };
    std::vector<Event> got;
    c.onMouseDown = [&](int b, int s, double x, double y) { got.push_back({'d', b, s, x, y}); };
    c.onMouseUp = [&](int b, int s, double x, double y) { got.push_back({'u', b, s, x, y}); };
    c.onMouseMove = [&](int b, int s, double x, double y) { got.push_back({'m', b, s, x, y}); };
    const QPoint at(100 + c.frameWidth(), 75 + c.frameWidth());
    QTest::mousePress(&c, Qt::RightButton, Qt::ShiftModifier, at);
    QTest::mouseRelease(&c, Qt::RightButton, Qt::NoModifier, at + QPoint(10, 0));
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.front().kind, 'd');
    EXPECT_EQ(got.front().button, vbRightButton);
    EXPECT_EQ(got.front().shift, 1);
    EXPECT_NEAR(got.front().x, 0, 1e-9);
    EXPECT_NEAR(got.front().y, 0, 1e-9);
    EXPECT_EQ(got.back().kind, 'u');
    EXPECT_NEAR(got.back().x, 10, 1e-9);
}

} // namespace

namespace {

TEST_F(Canvas, AFilledBoxForgetsWhatItCoversWhollyAndTheRenderStaysTheSame) {
    c.setForeColor(0);
    c.setCurrentX(-50);
    c.setCurrentY(100);
    c.Print(QStringLiteral("hidden"));
    c.Line(-90, 0, 90, 0, kRed); // runs out of the box below
    c.LineBoxFilled(-60, 110, 60, 20, kBlue);
    EXPECT_EQ(c.drawnCount(), 2); // the line and the box; the text is gone
    const QImage shown = c.image().copy();
    EXPECT_EQ(c.renderImage(c.image().size()).pixel(100, 40), shown.pixel(100, 40));
    EXPECT_EQ(fromQColor(QColor(c.renderImage(c.image().size()).pixel(100, 40))), kBlue);
}

TEST_F(Canvas, ATextIsMeasuredInTheFontItWasPrintedIn) {
    // The same text in a small and a large font, then small again: a box over the small one
    // forgets only the small ones, whatever was measured for the text before.
    const QString text = QStringLiteral("Wide 88:88");
    c.setForeColor(0);
    c.setFontSize(8);
    const double w = c.TextWidth(text), h = c.TextHeight(text);
    auto printAtCorner = [&] {
        c.setCurrentX(-90);
        c.setCurrentY(140);
        c.Print(text);
    };
    auto cover = [&] { c.LineBoxFilled(-94, 146, -90 + w + 6, 140 + h - 8, kBlue); };
    printAtCorner();
    c.setFontSize(30);
    printAtCorner();
    c.setFontSize(8);
    printAtCorner();
    cover();
    EXPECT_EQ(c.drawnCount(), 2); // the large text and the box
    c.setFontSize(30);
    printAtCorner();
    c.setFontSize(8);
    cover();
    EXPECT_EQ(c.drawnCount(), 3); // both large texts and the latest box
}

} // namespace
