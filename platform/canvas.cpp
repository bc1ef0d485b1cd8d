#include "platform/canvas.h"

#include "platform/vbform.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace plat {

namespace {

// The image measures fonts at 96 dots per inch whatever the screen says, so that a picture
// drawn offscreen and one drawn on a desktop hold the same pixels.
constexpr int kDotsPerMeter = 3780;
constexpr double kImageDpi = 96.0;

QPointF rounded(const QPointF& p) {
    return QPointF(std::floor(p.x() + 0.5), std::floor(p.y() + 0.5));
}

Qt::PenStyle penStyle(int style) {
    switch (style) {
    case vbDash:
        return Qt::DashLine;
    case vbDot:
        return Qt::DotLine;
    case vbDashDot:
        return Qt::DashDotLine;
    case vbDashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

int shiftMask(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

int buttonMask(Qt::MouseButtons b) {
    int mask = 0;
    if (b & Qt::LeftButton) mask |= vbLeftButton;
    if (b & Qt::RightButton) mask |= vbRightButton;
    if (b & Qt::MiddleButton) mask |= vbMiddleButton;
    return mask;
}

// The whole image pixels a filled box covers.
QRectF fillRect(const VbCanvas::Op& op) {
    const QPointF a = rounded(op.a), b = rounded(op.b);
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()) + 1, std::max(a.y(), b.y()) + 1));
}

// The device pixels whose centres lie in a rectangle of the device.
QRect snapped(const QRectF& r) {
    const QPointF tl = rounded(r.topLeft()), br = rounded(r.bottomRight());
    return QRect(tl.toPoint(), br.toPoint() - QPoint(1, 1));
}

// Executes one statement. `exact` draws the live image: aliased, every point on a whole pixel,
// so that what lands where is predictable. Otherwise the painter carries a transform from
// image pixels to its device, and the statement is drawn smoothly at that resolution.
void execute(QPainter& p, const VbCanvas::Op& op, bool exact) {
    const QColor colour = vbColor(op.colour);
    p.save();
    if (op.mode == vbXorPen || op.mode == vbInvert) {
        if (!p.paintEngine() || !p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) {
            // A device without raster operations (a printer) cannot show what an inverting
            // pen leaves; such lines are transient marks, so they are left out.
            p.restore();
            return;
        }
        p.setCompositionMode(op.mode == vbXorPen ? QPainter::RasterOp_SourceXorDestination
                                                 : QPainter::RasterOp_NotDestination);
    }
    // Pixel i covers [i, i + 1): its centre is at i + 0.5.
    auto at = [exact](const QPointF& q) {
        return exact ? rounded(q) + QPointF(0.5, 0.5) : q + QPointF(0.5, 0.5);
    };
    switch (op.kind) {
    case VbCanvas::Op::LineOp:
    case VbCanvas::Op::BoxOp: {
        const bool styled = op.style != vbSolid;
        QPen pen(colour);
        pen.setWidthF(styled ? 1.0 : double(op.width));
        pen.setStyle(penStyle(op.style));
        pen.setCapStyle(op.width > 1 && !styled ? Qt::RoundCap : Qt::SquareCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (exact && op.width <= 1) {
            // A one-pixel line on whole pixels, both ends included.
            pen.setCapStyle(Qt::SquareCap);
            pen.setWidth(0);
            p.setPen(pen);
            auto line = [&p](const QPointF& a, const QPointF& b) {
                p.drawLine(a.toPoint(), b.toPoint());
            };
            const QPointF a = rounded(op.a), b = rounded(op.b);
            if (op.kind == VbCanvas::Op::LineOp) {
                line(a, b);
            } else {
                line(a, QPointF(b.x(), a.y()));
                line(QPointF(b.x(), a.y()), b);
                line(b, QPointF(a.x(), b.y()));
                line(QPointF(a.x(), b.y()), a);
            }
        } else if (op.kind == VbCanvas::Op::LineOp) {
            p.drawLine(QLineF(at(op.a), at(op.b)));
        } else {
            p.drawRect(QRectF(at(op.a), at(op.b)).normalized());
        }
        break;
    }
    case VbCanvas::Op::FillOp: {
        // Both corners' pixels are inside the box. On another device the box fills whole
        // device pixels, the same ones for the same box, so that a box painted over an equal
        // one leaves what the second alone leaves.
        QRectF r = fillRect(op);
        if (!exact) {
            r = QRectF(snapped(p.transform().mapRect(r)));
            p.resetTransform();
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        if (op.mode == vbCopyPen)
            p.fillRect(r, colour);
        else {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRect(r);
        }
        break;
    }
    case VbCanvas::Op::DotOp: {
        if (exact && op.width <= 1) {
            QPen pen(colour);
            pen.setWidth(0);
            p.setPen(pen);
            p.drawPoint(rounded(op.a).toPoint());
            break;
        }
        const double w = std::max(1, op.width);
        const QPointF c = at(op.a);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        if (w <= 1)
            p.drawRect(QRectF(c - QPointF(0.5, 0.5), QSizeF(1, 1)));
        else
            p.drawEllipse(c, w / 2, w / 2);
        break;
    }
    case VbCanvas::Op::TextOp: {
        QFont f = op.font;
        // The font was measured on the image; on another device it keeps its size in image
        // pixels and grows with the painter's transform.
        if (!exact && p.device()) {
            const int dpi = p.device()->logicalDpiY();
            if (dpi > 0) f.setPointSizeF(op.font.pointSizeF() * kImageDpi / dpi);
        }
        p.setFont(f);
        p.setPen(colour);
        QPointF a = rounded(op.a);
        if (!exact) {
            // The text starts on a whole device pixel, as a filled box's edge does, so that a
            // box that covers the text on the image covers it there too.
            bool invertible = false;
            const QTransform back = p.transform().inverted(&invertible);
            if (invertible) a = back.map(rounded(p.transform().map(a)));
        }
        p.drawText(QPointF(a.x(), a.y() + op.ascent), op.text);
        break;
    }
    }
    p.restore();
}

} // namespace

VbCanvas::VbCanvas(QWidget* parent)
    : VbControl<QFrame>(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves are reported with no button held too.
    setMouseTracking(true);
    m_font.setStyleHint(QFont::SansSerif);
    setFontName(QStringLiteral("MS Sans Serif"));
    m_font.setPointSizeF(8.25);
}

// ---- scale ----

void VbCanvas::Scale(double x1, double y1, double x2, double y2) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
        x1 == x2 || y1 == y2)
        return; // no scale can be made of it; the old one stays
    m_pixelScale = false;
    m_left = x1;
    m_top = y1;
    m_width = x2 - x1;
    m_height = y2 - y1;
}

void VbCanvas::ScalePixels() {
    m_pixelScale = true;
}

double VbCanvas::ScaleLeft() const {
    return m_pixelScale ? 0 : m_left;
}
double VbCanvas::ScaleTop() const {
    return m_pixelScale ? 0 : m_top;
}
double VbCanvas::ScaleWidth() const {
    return m_pixelScale ? sized().width() : m_width;
}
double VbCanvas::ScaleHeight() const {
    return m_pixelScale ? sized().height() : m_height;
}

double VbCanvas::pixelsPerUnitX() const {
    const double w = ScaleWidth();
    return w == 0 ? 1 : sized().width() / w;
}

double VbCanvas::pixelsPerUnitY() const {
    const double h = ScaleHeight();
    return h == 0 ? 1 : sized().height() / h;
}

QPointF VbCanvas::toPixel(double x, double y) const {
    return QPointF((x - ScaleLeft()) * pixelsPerUnitX(), (y - ScaleTop()) * pixelsPerUnitY());
}

QPointF VbCanvas::fromPixel(const QPointF& px) const {
    return QPointF(ScaleLeft() + px.x() / pixelsPerUnitX(), ScaleTop() + px.y() / pixelsPerUnitY());
}

// ---- state ----

void VbCanvas::setBackColor(uint32_t c) {
    m_back = c;
    Cls();
}

void VbCanvas::setFontName(const QString& name) {
    if (name.isEmpty() || name == m_font.family()) return;
    m_font.setFamily(name);
    // The faces that stand in for the original's missing fonts are wider than those; texts
    // placed for the original (time labels five divisions apart) would run into each other.
    m_font.setStretch(QFontDatabase::hasFamily(name) ? int(QFont::Unstretched)
                                                     : int(QFont::SemiCondensed));
}

void VbCanvas::setFontSize(double points) {
    if (std::isfinite(points) && points > 0) m_font.setPointSizeF(points);
}

uint32_t VbCanvas::resolve(int64_t colour) const {
    const uint32_t c = colour < 0 ? m_fore : uint32_t(colour);
    return fromQColor(vbColor(c));
}

// ---- the image ----

namespace {

// Rows of one band of the statements' index.
constexpr int kRowBand = 8;
constexpr int kMaxRowBands = 2048;

int rowBandOf(double top) {
    const double band = std::floor(top / kRowBand);
    if (!(band > 0)) return 0;
    return band >= kMaxRowBands - 1 ? kMaxRowBands - 1 : int(band);
}

// Whether a one-pixel solid line in the copy pen, which batches of such lines can draw
// together on the image.
bool plainLine(const VbCanvas::Op& op) {
    return op.kind == VbCanvas::Op::LineOp && op.width <= 1 && op.style == vbSolid &&
           op.mode == vbCopyPen;
}

} // namespace

QFont VbCanvas::noFont() {
    static const QFont font;
    return font;
}

bool VbCanvas::event(QEvent* e) {
    if (e->type() == QEvent::ContentsRectChange) m_boxSize = QSize();
    return VbControl<QFrame>::event(e);
}

void VbCanvas::ensureImage() const {
    if (size() != m_boxSize) {
        m_boxSize = size();
        m_insideSize = contentsRect().size();
    }
    QSize size = m_insideSize;
    if (size.width() < 1) size.setWidth(1);
    if (size.height() < 1) size.setHeight(1);
    if (m_image.size() == size) return;
    // What was drawn at the old size lands in the old image, as it would have at once.
    paintPending();
    QImage next(size, QImage::Format_RGB32);
    next.setDotsPerMeterX(kDotsPerMeter);
    next.setDotsPerMeterY(kDotsPerMeter);
    next.fill(vbColor(m_back));
    if (!m_image.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, m_image);
    }
    m_image = next;
}

const QImage& VbCanvas::sized() const {
    ensureImage();
    return m_image;
}

void VbCanvas::flush() const {
    ensureImage();
    paintPending();
}

void VbCanvas::paintPending() const {
    if (m_painted >= m_ops.size() || m_image.isNull()) {
        m_painted = m_ops.size();
        return;
    }
    QPainter p(&m_image);
    std::vector<QLine> batch;
    const int w = m_image.width(), h = m_image.height();
    for (size_t i = m_painted; i < m_ops.size();) {
        const Op& op = m_ops[i];
        if (op.kind == Op::DotOp && op.width <= 1 && op.mode == vbCopyPen) {
            // One opaque pixel, as the one-pixel pen leaves it.
            const QPoint at = rounded(op.a).toPoint();
            if (at.x() >= 0 && at.y() >= 0 && at.x() < w && at.y() < h)
                reinterpret_cast<QRgb*>(m_image.scanLine(at.y()))[at.x()] = qRgb(
                    int(op.colour & 0xFF), int(op.colour >> 8 & 0xFF), int(op.colour >> 16 & 0xFF));
            ++i;
            continue;
        }
        if (plainLine(op)) {
            // A run of such lines in one colour: one pen, one call, the same pixels.
            batch.clear();
            size_t j = i;
            for (; j < m_ops.size() && plainLine(m_ops[j]) && m_ops[j].colour == op.colour; ++j)
                batch.emplace_back(rounded(m_ops[j].a).toPoint(), rounded(m_ops[j].b).toPoint());
            QPen pen(vbColor(op.colour));
            pen.setWidth(0);
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            p.drawLines(batch.data(), int(batch.size()));
            i = j;
            continue;
        }
        execute(p, op, true);
        ++i;
    }
    m_painted = m_ops.size();
}

const QImage& VbCanvas::image() const {
    flush();
    return m_image;
}

const std::vector<VbCanvas::Op>& VbCanvas::drawn() const {
    compact();
    return m_ops;
}

void VbCanvas::setReferenceDrawing(bool on) {
    flush();
    m_reference = on;
}

QRectF VbCanvas::reachOf(const Op& op) const {
    switch (op.kind) {
    case Op::FillOp:
        return fillRect(op);
    case Op::TextOp: {
        // The ink about the anchor, with room for the small differences of the glyphs at
        // another size. Ink that stays right of and below the anchor starts on the anchor's
        // device pixel (see execute), so it needs no room there.
        const TextMeasure& m = measure(op.font, op.text);
        const QRectF ink = m.ink.translated(0, op.ascent);
        constexpr double grow = 1.02, room = 1.1;
        const double left = ink.left() >= 0 ? 0 : ink.left() * grow - room;
        const double top = ink.top() >= 0 ? 0 : ink.top() * grow - room;
        const double right = std::max(ink.right(), m.advance) * grow + room;
        const double bottom = std::max(0.0, ink.bottom()) * grow + room;
        const QPointF a = rounded(op.a);
        return QRectF(QPointF(a.x() + left, a.y() + top), QPointF(a.x() + right, a.y() + bottom));
    }
    case Op::DotOp: {
        const double r = std::max(1, op.width) / 2.0 + 1.5;
        const QPointF c = op.a + QPointF(0.5, 0.5);
        return QRectF(c - QPointF(r, r), c + QPointF(r, r));
    }
    default: {
        // Square or round ends reach half the width past the ends, diagonally.
        const double w = op.style != vbSolid ? 1.0 : double(std::max(1, op.width));
        const double pad = 0.75 * w + 1.5;
        return QRectF(op.a, op.b).normalized().translated(0.5, 0.5).adjusted(-pad, -pad, pad, pad);
    }
    }
}

const VbCanvas::TextMeasure& VbCanvas::measure(const QFont& font, const QString& text) const {
    fontAscent(font);
    auto it = m_measures.constFind(text);
    if (it != m_measures.constEnd()) return *it;
    // Texts that change at every statement (values, times) would grow it without end.
    constexpr qsizetype kMaxMeasures = 256;
    if (m_measures.size() >= kMaxMeasures) m_measures.clear();
    const QFontMetricsF fm(font, &sized());
    return *m_measures.insert(text, {fm.tightBoundingRect(text), fm.horizontalAdvance(text)});
}

double VbCanvas::fontAscent(const QFont& font) const {
    if (!m_fontMeasured || !(font == m_measuredFont)) {
        m_measures.clear();
        m_fontMeasured = true;
        m_measuredFont = font;
        m_measuredAscent = QFontMetricsF(font, &sized()).ascent();
    }
    return m_measuredAscent;
}

void VbCanvas::index(uint32_t at) const {
    const size_t band = size_t(rowBandOf(m_ops[at].reach.top()));
    if (m_rowBands.size() <= band) m_rowBands.resize(band + 1);
    m_rowBands[band].push_back(at);
}

void VbCanvas::prune(const QRectF& cover) {
    if (m_rowBands.empty()) return;
    const int last = std::min(rowBandOf(cover.bottom()), int(m_rowBands.size()) - 1);
    for (int band = rowBandOf(cover.top()); band <= last; ++band)
        std::erase_if(m_rowBands[size_t(band)], [&](uint32_t at) {
            Op& o = m_ops[at];
            if (!o.covered && cover.contains(o.reach)) {
                o.covered = true;
                ++m_coveredCount;
            }
            return o.covered;
        });
}

void VbCanvas::compact() const {
    if (m_coveredCount == 0) return;
    // Covered statements still belong in the image.
    flush();
    std::erase_if(m_ops, [](const Op& o) { return o.covered; });
    m_coveredCount = 0;
    m_painted = m_ops.size();
    m_rowBands.clear();
    for (size_t i = 0; i < m_ops.size(); ++i)
        index(uint32_t(i));
}

void VbCanvas::draw(Op op) {
    ensureImage();
    op.reach = reachOf(op);
    if (m_reference) {
        {
            QPainter p(&m_image);
            execute(p, op, true);
        }
        m_ops.push_back(std::move(op));
        m_painted = m_ops.size();
        update();
        return;
    }
    // A plain filled box hides for good whatever lies wholly under it; forgetting those keeps
    // the list short where a band is painted again for every new row (real-time graphs).
    if (op.kind == Op::FillOp && op.mode == vbCopyPen) prune(op.reach);
    const bool wasPainted = m_painted == m_ops.size();
    m_ops.push_back(std::move(op));
    index(uint32_t(m_ops.size() - 1));
    if (m_coveredCount > 256 && m_coveredCount * 2 > m_ops.size()) compact();
    // One repaint for all that comes before the next paint.
    if (wasPainted) update();
}

void VbCanvas::Cls() {
    ensureImage();
    m_image.fill(vbColor(m_back));
    m_ops.clear();
    m_painted = 0;
    m_coveredCount = 0;
    m_rowBands.clear();
    m_curX = 0;
    m_curY = 0;
    update();
}

void VbCanvas::shape(int kind, double x1, double y1, double x2, double y2, int64_t colour) {
    Op op;
    op.kind = Op::Kind(kind);
    op.a = toPixel(x1, y1);
    op.b = toPixel(x2, y2);
    op.colour = resolve(colour);
    // A filled box has no outline to take a width or a style.
    if (op.kind != Op::FillOp) {
        op.width = m_drawWidth;
        op.style = m_drawStyle;
    }
    op.mode = m_drawMode;
    draw(std::move(op));
    // The current point ends at the second corner, where a following line continues.
    m_curX = x2;
    m_curY = y2;
}

void VbCanvas::Line(double x1, double y1, double x2, double y2, int64_t colour) {
    shape(Op::LineOp, x1, y1, x2, y2, colour);
}

void VbCanvas::LineTo(double x2, double y2, int64_t colour) {
    Line(m_curX, m_curY, x2, y2, colour);
}

void VbCanvas::LineBox(double x1, double y1, double x2, double y2, int64_t colour) {
    shape(Op::BoxOp, x1, y1, x2, y2, colour);
}

void VbCanvas::LineBoxFilled(double x1, double y1, double x2, double y2, int64_t colour) {
    shape(Op::FillOp, x1, y1, x2, y2, colour);
}

void VbCanvas::PSet(double x, double y, int64_t colour) {
    Op op;
    op.kind = Op::DotOp;
    op.a = toPixel(x, y);
    op.colour = resolve(colour);
    op.width = m_drawWidth;
    op.mode = m_drawMode;
    draw(std::move(op));
    m_curX = x;
    m_curY = y;
}

void VbCanvas::Print(const QString& text, bool newLine) {
    Op op;
    op.kind = Op::TextOp;
    op.a = toPixel(m_curX, m_curY);
    op.colour = resolve(-1);
    op.text = text;
    op.font = m_font;
    op.ascent = fontAscent(m_font);
    draw(std::move(op));
    if (newLine) {
        m_curX = ScaleLeft();
        m_curY += TextHeight(text);
    } else {
        m_curX += TextWidth(text);
    }
}

double VbCanvas::TextWidth(const QString& text) const {
    const QFontMetricsF fm(m_font, &sized());
    return fm.horizontalAdvance(text) / pixelsPerUnitX();
}

double VbCanvas::TextHeight(const QString& text) const {
    Q_UNUSED(text);
    const QFontMetricsF fm(m_font, &sized());
    return fm.height() / pixelsPerUnitY();
}

int64_t VbCanvas::Point(double x, double y) const {
    const QPointF px = rounded(toPixel(x, y));
    const QImage& img = image();
    const int ix = int(px.x()), iy = int(px.y());
    if (ix < 0 || iy < 0 || ix >= img.width() || iy >= img.height()) return -1;
    return fromQColor(QColor(img.pixel(ix, iy)));
}

void VbCanvas::render(QPainter& painter, const QRectF& target) const {
    const QImage& img = sized();
    painter.save();
    painter.setClipRect(target);
    painter.fillRect(target, vbColor(m_back));
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(target.width() / img.width(), target.height() / img.height());
    painter.setTransform(t, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Op& op : m_ops)
        if (!op.covered) execute(painter, op, false);
    painter.restore();
}

QImage VbCanvas::renderImage(const QSize& size) const {
    QImage out(size.isValid() && !size.isEmpty() ? size : sized().size(), QImage::Format_RGB32);
    out.setDotsPerMeterX(kDotsPerMeter);
    out.setDotsPerMeterY(kDotsPerMeter);
    out.fill(vbColor(m_back));
    QPainter p(&out);
    render(p, QRectF(QPointF(0, 0), QSizeF(out.size())));
    return out;
}

// ---- overlay and children ----

void VbCanvas::setOverlay(const std::vector<QLineF>& scaleLines, uint32_t colour) {
    m_overlay = scaleLines;
    m_overlayColour = colour;
    update();
}

void VbCanvas::clearOverlay() {
    if (m_overlay.empty()) return;
    m_overlay.clear();
    update();
}

void VbCanvas::setCrosshair(double x, double y, uint32_t colour) {
    const double l = ScaleLeft(), t = ScaleTop();
    const double r = l + ScaleWidth(), b = t + ScaleHeight();
    setOverlay({QLineF(x, t, x, b), QLineF(l, y, r, y)}, colour);
}

void VbCanvas::placeChild(QWidget* child, double x, double y) {
    if (!child) return;
    const QPointF px = rounded(toPixel(x, y));
    child->move(contentsRect().topLeft() + px.toPoint());
}

// ---- events ----

void VbCanvas::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    const QImage& img = image();
    QPainter p(this);
    const QRect inside = contentsRect();
    p.drawImage(inside.topLeft(), img);
    if (!m_overlay.empty()) {
        p.setClipRect(inside);
        QPen pen(vbColor(m_overlayColour));
        pen.setWidth(0);
        p.setPen(pen);
        for (const QLineF& l : m_overlay) {
            const QPointF a = rounded(toPixel(l.x1(), l.y1())) + inside.topLeft();
            const QPointF b = rounded(toPixel(l.x2(), l.y2())) + inside.topLeft();
            p.drawLine(a.toPoint(), b.toPoint());
        }
    }
}

void VbCanvas::mouse(QMouseEvent* e, const std::function<void(int, int, double, double)>& handler,
                     bool move) {
    // The handler may replace itself while it runs.
    const auto run = handler;
    if (!run || isBeingDestroyed(this)) return;
    const QPointF px = e->position() - QPointF(contentsRect().topLeft());
    const QPointF s = fromPixel(px);
    const int button = move ? buttonMask(e->buttons()) : buttonMask(e->button());
    run(button, shiftMask(e->modifiers()), s.x(), s.y());
}

void VbCanvas::mousePressEvent(QMouseEvent* e) {
    mouse(e, onMouseDown, false);
}

void VbCanvas::mouseMoveEvent(QMouseEvent* e) {
    mouse(e, onMouseMove, true);
}

void VbCanvas::mouseReleaseEvent(QMouseEvent* e) {
    mouse(e, onMouseUp, false);
}

} // namespace plat
