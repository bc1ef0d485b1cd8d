/*
 * Draws the program's pictures in code rather than loading image files. Each public function hands
 * a painting lambda to drawn, which paints it antialiased onto a transparent square pixmap and
 * wraps the result in a QIcon. programIcon is 32 px and okGlyph is 16 px. toolGlyph picks one of
 * eight 24 px drawings by exact key and returns a null icon for any other key. All coordinates in
 * the lambdas are pixels of that square, with the origin at the top-left.
 */
#include "kavex/main/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace kavex {

namespace {

// The painter is ended before the pixmap is copied into the icon, so every stroke the lambda made
// is in the picture the icon keeps.
QIcon drawn(int size, const std::function<void(QPainter&)>& paint) {
    QPixmap pm(size, size);
    // A new QPixmap has undefined contents, so it is cleared to transparent first; otherwise the
    // corners outside the shapes would show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pm);
}

// The shared outline colour of the drawings, so they all use the same dark grey.
const QColor kInk(40, 40, 40);

} // namespace

QIcon programIcon() {
    return drawn(32, [](QPainter& p) {
        // A small thermometer face: body, display and four dots for the channels.
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(250, 200, 60));
        // The body spans x 6..26 and y 1.5..30.5, leaving room for the 1.5 px pen inside the 32 px
        // square.
        p.drawRoundedRect(QRectF(6, 1.5, 20, 29), 4, 4);
        p.setBrush(QColor(190, 210, 190));
        p.drawRect(QRectF(9, 5, 14, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        // The dots start at x 9.5, 13, 16.5 and 20; the last ends at 22.5, inside the display's
        // span of 9..23.
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QRectF(9.5 + i * 3.5, 19, 2.5, 2.5));
        p.drawRect(QRectF(10, 24, 12, 2));
    });
}

QIcon okGlyph() {
    return drawn(16, [](QPainter& p) {
        // Round caps and joins keep the 2.5 px stroke from ending in square corners at the tick's
        // three points.
        p.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        p.drawPath(tick);
    });
}

QIcon toolGlyph(const QString& key) {
    // Keys are matched exactly and case-sensitively, so "Open" falls through to the empty icon.
    if (key == u"open")
        return drawn(24, [](QPainter& p) {
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(QRectF(3, 7, 15, 12));
            QPainterPath flap;
            flap.moveTo(3, 19);
            flap.lineTo(7, 11);
            flap.lineTo(21, 11);
            flap.lineTo(18, 19);
            // Closing the path makes the flap a filled four-sided shape, drawn over the folder
            // body as its open front.
            flap.closeSubpath();
            p.setBrush(QColor(250, 220, 120));
            p.drawPath(flap);
        });
    if (key == u"save")
        return drawn(24, [](QPainter& p) {
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(QColor(60, 90, 170));
            p.drawRect(QRectF(4, 4, 16, 16));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 4, 10, 6));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(7, 13, 10, 7));
        });
    if (key == u"print")
        return drawn(24, [](QPainter& p) {
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 3, 10, 7));
            p.setBrush(QColor(170, 170, 170));
            p.drawRoundedRect(QRectF(3, 9, 18, 8), 1.5, 1.5);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 14, 10, 7));
        });
    if (key == u"logger")
        return drawn(24, [](QPainter& p) {
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(QColor(230, 230, 230));
            p.drawRect(QRectF(3, 4, 18, 16));
            p.setPen(QPen(QColor(200, 30, 30), 1.6));
            p.drawPolyline(QPolygonF({{5, 16}, {9, 11}, {12, 13}, {16, 7}, {19, 9}}));
            p.setPen(QPen(kInk, 1));
            // Draws axis ticks at y 7, 12 and 17 on the left edge of the frame.
            for (int y = 7; y <= 17; y += 5)
                p.drawLine(QPointF(3, y), QPointF(4.5, y));
        });
    if (key == u"tograph")
        return drawn(24, [](QPainter& p) {
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2, 4, 9, 14));
            // Draws the sheet's ruled lines at y 8, 11, 14 and 17.
            for (int y = 8; y < 18; y += 3)
                p.drawLine(QPointF(2, y), QPointF(11, y));
            p.setPen(QPen(QColor(30, 120, 30), 1.6));
            // Three strokes make an arrow whose point is at (15, 11), pointing from the table to
            // the graph.
            p.drawLine(QPointF(12, 11), QPointF(15, 11));
            p.drawLine(QPointF(13.5, 9), QPointF(15, 11));
            p.drawLine(QPointF(13.5, 13), QPointF(15, 11));
            p.setPen(QPen(QColor(30, 60, 200), 1.6));
            p.drawPolyline(QPolygonF({{16, 18}, {18, 12}, {20, 15}, {22, 7}}));
        });
    if (key == u"run")
        return drawn(24, [](QPainter& p) {
            p.setPen(QPen(QColor(0, 100, 0), 1));
            p.setBrush(QColor(30, 170, 60));
            p.drawPolygon(QPolygonF({{7, 4}, {20, 12}, {7, 20}}));
        });
    if (key == u"stop")
        return drawn(24, [](QPainter& p) {
            p.setPen(QPen(QColor(120, 0, 0), 1));
            p.setBrush(QColor(210, 40, 40));
            p.drawRect(QRectF(6, 6, 12, 12));
        });
    if (key == u"help")
        return drawn(24, [](QPainter& p) {
            p.setPen(QPen(QColor(20, 60, 160), 1.2));
            p.setBrush(QColor(220, 230, 255));
            p.drawEllipse(QRectF(3, 3, 18, 18));
            // Starts from the painter's default font and sets a pixel size, so the 14 px mark fits
            // the 18 px circle.
            QFont f = p.font();
            f.setPixelSize(14);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
        });
    // Unknown keys give a null QIcon, which callers get instead of a drawing.
    return {};
}

} // namespace kavex
