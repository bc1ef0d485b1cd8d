// The pictures of the front panel, drawn once: a four-channel thermometer in its holster with
// the display window where the readings go and the six keys under it.

#include "kavex/link/frmpanel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kavex {

namespace {

// Draws a key with a light-to-dark vertical gradient of face. The outline is inset half a pixel so
// the 1-pixel pen falls on whole pixels with antialiasing, and a "\n" in the caption gives two
// centred lines.
void key(QPainter& p, const QRectF& r, const QString& caption, const QColor& face) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, face.lighter(135));
    g.setColorAt(1, face.darker(120));
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, caption);
}

// Draws a 22 x 16 plug face centred on c with two pin holes either side of the centre, and the
// name in a box starting 9 pixels below c.
void socket(QPainter& p, const QPointF& c, const QString& name) {
    p.setPen(QPen(QColor(15, 15, 15), 1));
    p.setBrush(QColor(235, 225, 200));
    p.drawRoundedRect(QRectF(c.x() - 11, c.y() - 8, 22, 16), 3, 3);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(QRectF(c.x() - 7, c.y() - 2.5, 4, 5));
    p.drawRect(QRectF(c.x() + 3, c.y() - 2.5, 4, 5));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(230, 230, 230));
    p.drawText(QRectF(c.x() - 15, c.y() + 9, 30, 12), Qt::AlignCenter, name);
}

} // namespace

QPixmap panelFace() {
    // Every shape below uses fixed pixel coordinates in this 150 x 436 pixmap, so the key and
    // display positions only match controls placed at the same coordinates.
    QPixmap pm(150, 436);
    pm.fill(Qt::white);
    QPainter p(&pm);
    // The .5 offsets used below put 1-pixel lines on pixel centres, which keeps them sharp with
    // antialiasing on.
    p.setRenderHint(QPainter::Antialiasing);

    // Holster and body.
    p.setPen(QPen(QColor(120, 90, 0), 1));
    p.setBrush(QColor(242, 190, 40));
    // The holster is drawn first and the body 4 to 6 pixels inside it, so a rim of the holster
    // colour shows around the body.
    p.drawRoundedRect(QRectF(1.5, 2.5, 147, 431), 16, 16);
    // The horizontal gradient is lighter in the middle than at both edges.
    QLinearGradient body(0, 0, 150, 0);
    body.setColorAt(0, QColor(62, 68, 76));
    body.setColorAt(0.5, QColor(78, 85, 94));
    body.setColorAt(1, QColor(58, 64, 72));
    p.setPen(QPen(QColor(25, 25, 25), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(5.5, 8.5, 139, 419), 11, 11);

    // Name plate.
    QFont brand(QStringLiteral("Arial"));
    brand.setPixelSize(15);
    brand.setBold(true);
    brand.setItalic(true);
    p.setFont(brand);
    p.setPen(QColor(250, 210, 70));
    p.drawText(QRectF(8, 16, 134, 20), Qt::AlignCenter, QStringLiteral("KAVEX"));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(8);
    small.setBold(true);
    p.setFont(small);
    p.setPen(QColor(220, 220, 220));
    p.drawText(QRectF(8, 37, 134, 12), Qt::AlignCenter, QStringLiteral("4 CHANNEL THERMOMETER"));
    p.drawText(QRectF(8, 48, 134, 12), Qt::AlignCenter, QStringLiteral("DATALOGGER"));

    // The display window (the readings and marks are separate controls drawn over it).
    p.setPen(QPen(QColor(15, 15, 15), 2));
    p.setBrush(QColor(30, 34, 38));
    // The dark frame is drawn first and the lighter display area 3 pixels inside it, without a
    // pen, so no line is drawn around the display area.
    p.drawRoundedRect(QRectF(6, 63, 138, 96), 5, 5);
    QLinearGradient lcd(0, 66, 0, 156);
    lcd.setColorAt(0, QColor(204, 214, 190));
    lcd.setColorAt(1, QColor(184, 196, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(lcd);
    p.drawRect(QRectF(9, 68, 132, 86));
    // A faint rule between the two rows of readings.
    p.setPen(QPen(QColor(160, 172, 150), 1));
    p.drawLine(QPointF(12, 106.5), QPointF(138, 106.5));
    // The vertical line divides the left and right readings; it stops at 134, above the display's
    // bottom at 154.
    p.drawLine(QPointF(75.5, 72), QPointF(75.5, 134));

    // Keys (their key areas lie over these pictures).
    const QColor grey(95, 100, 108);
    // The OFF key is the only one drawn with a red face; the rest share the grey.
    key(p, QRectF(21, 191, 42, 28), QStringLiteral("OFF"), QColor(170, 40, 40));
    key(p, QRectF(83, 192, 44, 28), QStringLiteral("T1-T2"), grey);
    key(p, QRectF(22, 245, 42, 28), QStringLiteral("HOLD"), grey);
    key(p, QRectF(84, 246, 42, 28), QStringLiteral("MAX\nMIN"), grey);
    key(p, QRectF(23, 295, 41, 31), QStringLiteral("REC"), grey);
    key(p, QRectF(78, 298, 51, 29), QStringLiteral("\u00B0C/\u00B0F"), grey);

    // Probe sockets at the bottom.
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(QColor(45, 50, 56));
    p.drawRoundedRect(QRectF(10, 352, 130, 66), 6, 6);
    // The sockets sit in two rows and two columns, with T1 and T3 on the left.
    socket(p, QPointF(34, 368), QStringLiteral("T1"));
    socket(p, QPointF(116, 368), QStringLiteral("T2"));
    socket(p, QPointF(34, 395), QStringLiteral("T3"));
    socket(p, QPointF(116, 395), QStringLiteral("T4"));
    p.setFont(small);
    p.setPen(QColor(250, 210, 70));
    // The label is centred between the two socket columns.
    p.drawText(QRectF(52, 374, 46, 24), Qt::AlignCenter, QStringLiteral("TYPE K"));
    // Painting is ended here, before the pixmap is returned.
    p.end();
    return pm;
}

// The pen-drawn rectangle covers 9 x 7 pixels; the 1-pixel strip at x 9 is the terminal, and the
// 2-pixel bar near the other end shows the remaining charge.
QPixmap batteryMark() {
    QPixmap pm(10, 7);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(20, 24, 20));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, 8, 6);
    p.fillRect(9, 2, 1, 3, QColor(20, 24, 20));
    p.fillRect(2, 2, 2, 3, QColor(20, 24, 20));
    return pm;
}

// Draws a clock face: an 11-pixel circle with one hand from the centre (7, 7) upward and one
// toward the lower right.
QPixmap autoOffMark() {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 24, 20), 1.3));
    p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    p.drawLine(QPointF(7, 7), QPointF(7, 3.5));
    p.drawLine(QPointF(7, 7), QPointF(9.5, 8.5));
    return pm;
}

} // namespace kavex
