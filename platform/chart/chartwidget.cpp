/*
 * Draws a ChartState with QCustomPlot: one axis rect per stacked Y axis, one CurveGraph per
 * subset, and items for vertical lines, graph annotations and a table. rebuild() is the central
 * path. syncData() reads the per-subset point containers or patches them from the state's change
 * list, buildLayout() rebuilds the elements only when the layout key changes, and styleLayout()
 * reapplies their looks. The annotation items are then made afresh, and the current view is
 * applied and replotted. The current view is the top of the zoom stack or the base view taken from
 * data extents and manual scales. ChartPlot hands mouse events to the widget first, which drags
 * the table, tells clicks from drags, and turns rubber bands into pushed zoom views. The
 * renderTo() functions draw the plot at a logical size onto a painter, device or image, then put
 * the on-screen layout back.
 */
#include "platform/chart/chartwidget.h"

#include "platform/chart/chartcustomize.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

namespace plat {

namespace {

// Quiet NaN. As a point's value it breaks the drawn line. As a returned coordinate it means there
// is no axis or no result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A press and release closer than this (Manhattan distance) is a click, as QCustomPlot decides.
constexpr int kClickSlop = 3;
// Smallest rubber band that zooms, in pixels along the zoomed direction.
constexpr int kMinZoomPixels = 3;
// Annotations are hit this close to their symbol or text.
constexpr double kHitTolerance = 4.0;

// ThinSolid, and any value not listed in the switch, falls through to the 1-pixel solid pen below.
QPen gridPen(const ChartState& s) {
    switch (s.gridStyle) {
    case GridStyle::ThickSolid:
        return QPen(s.graphForeColor, 2, Qt::SolidLine);
    case GridStyle::Dot:
        return QPen(s.graphForeColor, 1, Qt::DotLine);
    case GridStyle::Dash:
        return QPen(s.graphForeColor, 1, Qt::DashLine);
    case GridStyle::ThinSolid:
        break;
    }
    return QPen(s.graphForeColor, 1, Qt::SolidLine);
}

// Chart X is turned into an axis key only in date-time mode; otherwise the two are the same
// number. fromAxisX goes the other way, for pixel-to-graph results and zoom bands.
double toAxisX(const ChartState& s, double x) {
    return s.dateTimeX ? chartDaysToAxisSeconds(x) : x;
}
double fromAxisX(const ChartState& s, double k) {
    return s.dateTimeX ? chartAxisSecondsToDays(k) : k;
}

// An invalid (unset) colour falls back to the chart's text colour.
QColor orText(const QColor& c, const ChartState& s) {
    return c.isValid() ? c : s.textColor;
}

// A range that QCustomPlot can draw: ordered, finite, not empty.
std::pair<double, double> usableRange(double lo, double hi, double minHalfSpan) {
    // Non-finite ends give the default range 0..1.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {0.0, 1.0};
    if (lo > hi) std::swap(lo, hi);
    // A span narrower than twice the half-span is widened around its middle. For example, lo = hi
    // = 5 with minHalfSpan 0.5 gives 4.5..5.5.
    if (hi - lo < minHalfSpan * 2) {
        const double mid = (lo + hi) / 2;
        lo = mid - minHalfSpan;
        hi = mid + minHalfSpan;
    }
    return {lo, hi};
}

// The table's text, never smaller than minPixels pixels (at the screen's 96 dots an inch): a
// text size of 60 % of a 9-point font would give 7 pixels, too small to read.
QFont tableFontOf(const ChartState& s, double minPixels) {
    // The point size is turned into pixels at 96 dpi, so 9 pt gives 12 px. Below minPixels, the
    // font switches to a pixel size of ceil(minPixels); for example, minPixels 7.5 gives 8 px.
    QFont f = s.labelFont.toQFont(s.table.textSize);
    if (f.pointSizeF() * 96.0 / 72.0 < minPixels) f.setPixelSize(int(std::ceil(minPixels)));
    return f;
}

// Contrast ratio of two opaque colours, from 1 (same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b) {
    // Relative luminance as WCAG defines it: each sRGB channel is linearised, then weighted. Black
    // on white gives (1 + 0.05) / (0 + 0.05) = 21.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& top, const QColor& below) {
    // Source-over blending of top onto below, with an opaque result. For example, white at alpha
    // 0.5 over black gives (0.5, 0.5, 0.5).
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// The table's background as drawn: its own colour over the plotting area's, made opaque when a
// text would not stand out against the mix (white at half strength over a black plot leaves red
// text on grey), and black or white when even the opaque colour does not serve.
QColor tableBackground(const ChartState& s) {
    const TableAnnotation& t = s.table;
    constexpr double kReadable = 3.0;
    // The lowest contrast of any non-empty cell's text against a background. With no text at all
    // it stays 21, so the first test below passes.
    const auto worst = [&](const QColor& back) {
        double w = 21.0;
        for (int r = 0; r < t.rows(); ++r)
            for (int c = 0; c < t.columns(); ++c)
                if (!t.text(r, c).isEmpty())
                    w = std::min(w, contrastRatio(orText(t.color(r, c), s), back));
        return w;
    };
    // The plotting area's colour is first flattened onto white, so that a translucent table colour
    // is judged against an opaque mix.
    const QColor plotBack = over(s.graphBackColor, QColor(255, 255, 255));
    if (worst(over(t.backColor, plotBack)) >= kReadable) return t.backColor;
    QColor opaque = t.backColor;
    opaque.setAlpha(255);
    // The table colour at full strength is the second choice. The pure colour giving the better
    // worst contrast is the last resort.
    if (worst(opaque) >= kReadable) return opaque;
    const QColor white(255, 255, 255), black(0, 0, 0);
    return worst(white) >= worst(black) ? white : black;
}

// An empty rect means there is no table to draw. columnWidths already include the 4-pixel padding
// on each side.
struct TableLayout {
    QRect rect;
    std::vector<int> columnWidths;
    int rowHeight = 0;
};

bool tableCellBold(const TableAnnotation& t, int row, int column) {
    // Cells in the header rows, and in column 0 when headerColumn is set, are drawn bold and
    // measured bold.
    return row < t.headerRows || (t.headerColumn && column == 0);
}

TableLayout layoutTable(const ChartState& s, const QRect& plotArea, double minPixels) {
    TableLayout l;
    const TableAnnotation& t = s.table;
    // A hidden or empty table, or no plotting area, yields an empty layout that TableItem and the
    // hit test both skip.
    if (!t.show || t.rows() == 0 || t.columns() == 0 || plotArea.isEmpty()) return l;
    QFont normal = tableFontOf(s, minPixels);
    QFont bold = normal;
    bold.setBold(true);
    const QFontMetrics fmNormal(normal), fmBold(bold);
    constexpr int pad = 4;
    // A row is high enough for the taller of the two fonts, plus 2 pixels.
    l.rowHeight = std::max(fmNormal.height(), fmBold.height()) + 2;
    // Every column starts at 8 pixels (the padding alone), so an all-empty column still takes
    // room.
    l.columnWidths.assign(size_t(t.columns()), 2 * pad);
    for (int r = 0; r < t.rows(); ++r) {
        for (int c = 0; c < t.columns(); ++c) {
            const QFontMetrics& fm = tableCellBold(t, r, c) ? fmBold : fmNormal;
            l.columnWidths[size_t(c)] =
                std::max(l.columnWidths[size_t(c)], fm.horizontalAdvance(t.text(r, c)) + 2 * pad);
        }
    }
    int w = 0;
    for (int cw : l.columnWidths)
        w += cw;
    // The extra 2 pixels in each direction hold the 1-pixel border that drawing starts inside.
    const int h = l.rowHeight * t.rows() + 2;
    w += 2;
    // Pushed back inside the plotting area as far as it fits; the stored position stays.
    int left = plotArea.left() + t.x;
    int top = plotArea.top() + t.y;
    // For example, with plot left 50, width 400, table width 120 and t.x 350: min(400, 330) = 330.
    // A table wider than the area is pinned to the area's left edge by the outer max.
    left = std::max(plotArea.left(), std::min(left, plotArea.left() + plotArea.width() - w));
    top = std::max(plotArea.top(), std::min(top, plotArea.top() + plotArea.height() - h));
    l.rect = QRect(left, top, w, h);
    return l;
}

// Pixels from a point to a filled rectangle: 0 inside, -1 for an empty rectangle.
double distanceToRect(const QRectF& r, const QPointF& p) {
    // Distance to the nearest edge along each axis, zero where the point lies between the edges.
    // For example, a point 3 pixels left of the rect and vertically inside it gives 3.
    if (r.isEmpty()) return -1;
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

// ---- Items -------------------------------------------------------------------------------------

// A graph annotation: symbol and text at graph coordinates of axis 0.
class AnnotationItem : public QCPAbstractItem {
public:
    // Positioned in plot coordinates of the rect's bottom and left axes and clipped to that rect.
    // It is not selectable, so QCustomPlot's own selection ignores it; annotationAt() calls
    // selectTest() directly.
    AnnotationItem(QCustomPlot* plot, QCPAxisRect* rect, int index, const GraphAnnotation& a,
                   const QFont& font, const QColor& color)
        : QCPAbstractItem(plot)
        , index_(index)
        , annotation_(a)
        , font_(font)
        , color_(color)
        , position_(createPosition(QStringLiteral("position"))) {
        position_->setType(QCPItemPosition::ptPlotCoords);
        position_->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
        position_->setAxisRect(rect);
        setClipToAxisRect(true);
        setClipAxisRect(rect);
        setSelectable(false);
    }

    QCPItemPosition* position() const { return position_; }
    int index() const { return index_; }
    void setCoords(double key, double value) { position_->setCoords(key, value); }

    // The symbol's box and the text's box, in plot pixels.
    QRectF symbolRect() const {
        // A box kSymbol on each side of the anchor pixel, or empty when the annotation has no
        // symbol.
        if (annotation_.type == AnnotationType::None) return {};
        const QPointF c = position_->pixelPosition();
        return QRectF(c.x() - kSymbol, c.y() - kSymbol, 2 * kSymbol, 2 * kSymbol);
    }
    QRectF textRect() const {
        if (annotation_.text.isEmpty()) return {};
        const QPointF c = position_->pixelPosition();
        const QFontMetricsF fm(font_);
        const double w = fm.horizontalAdvance(annotation_.text);
        // The text starts 3 pixels beyond the symbol's right edge, or at the anchor itself when
        // there is no symbol. It is centred vertically on the anchor.
        const double left = annotation_.type == AnnotationType::None ? c.x() : c.x() + kSymbol + 3;
        return QRectF(left, c.y() - fm.height() / 2, w, fm.height());
    }
    // Uniting with an empty rect gives the other one. An annotation with neither symbol nor text
    // gets an empty rect, which distanceToRect reports as -1, so it is never hit.
    QRectF hitRect() const { return symbolRect().united(textRect()); }

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const override {
        Q_UNUSED(details)
        if (onlySelectable && !mSelectable) return -1;
        // 0 inside the symbol or text box, otherwise the pixel distance to it.
        return distanceToRect(hitRect(), pos);
    }

protected:
    void draw(QCPPainter* painter) override {
        const QPointF c = position_->pixelPosition();
        // A 1.5-pixel pen in the annotation's colour, shared by the symbol outline and the text.
        const QPen pen(color_, 1.5);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        switch (annotation_.type) {
        case AnnotationType::Cross:
            painter->drawLine(QPointF(c.x() - kSymbol, c.y() - kSymbol),
                              QPointF(c.x() + kSymbol, c.y() + kSymbol));
            painter->drawLine(QPointF(c.x() - kSymbol, c.y() + kSymbol),
                              QPointF(c.x() + kSymbol, c.y() - kSymbol));
            break;
        case AnnotationType::Plus:
            painter->drawLine(QPointF(c.x() - kSymbol, c.y()), QPointF(c.x() + kSymbol, c.y()));
            painter->drawLine(QPointF(c.x(), c.y() - kSymbol), QPointF(c.x(), c.y() + kSymbol));
            break;
        case AnnotationType::Dot:
            painter->setBrush(color_);
            // Dot is the only filled symbol, a disc of radius 2.5 whatever kSymbol is.
            painter->drawEllipse(c, 2.5, 2.5);
            break;
        case AnnotationType::Square:
            // The square is drawn 1 pixel inside the symbol box.
            painter->drawRect(symbolRect().adjusted(1, 1, -1, -1));
            break;
        case AnnotationType::None:
            break;
        }
        if (!annotation_.text.isEmpty()) {
            painter->setFont(font_);
            // TextDontClip lets a text wider or taller than its measured box still show in full.
            painter->drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                              annotation_.text);
        }
    }

private:
    // Half the width and height of a symbol, in pixels.
    static constexpr double kSymbol = 5.0;
    // The key of the annotation in the state, reported back by annotationAt() and the hot-spot
    // signals.
    int index_;
    GraphAnnotation annotation_;
    QFont font_;
    QColor color_;
    QCPItemPosition* position_;
};

// A vertical line over every stacked axis at an X of the chart.
class VertLineItem : public QCPAbstractItem {
public:
    // It is not clipped to a single axis rect: clipRect() covers all stacked rects. selectTest()
    // returns -1, so a vertical line never takes a click.
    VertLineItem(QCustomPlot* plot, const ChartWidget* owner, QCPAxis* keyAxis,
                 const VertLineAnnotation& line, double key, const QFont& font, const QColor& color)
        : QCPAbstractItem(plot)
        , owner_(owner)
        , keyAxis_(keyAxis)
        , line_(line)
        , key_(key)
        , font_(font)
        , color_(color) {
        setClipToAxisRect(false);
        setSelectable(false);
    }
    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

protected:
    // One pixel larger than the union of the axis rects, so a line on the rightmost or bottom
    // pixel is not cut.
    QRect clipRect() const override { return owner_->plotRect().adjusted(0, 0, 1, 1); }
    void draw(QCPPainter* painter) override {
        const QRect area = owner_->plotRect();
        if (!keyAxis_ || area.isEmpty()) return;
        // key_ is already an axis key. The line is skipped when its pixel falls outside the
        // plotting area; QRect::right() is left + width - 1, hence the + 1.
        const double px = keyAxis_->coordToPixel(key_);
        if (px < area.left() || px > area.right() + 1) return;
        QPen pen(color_, 1, Qt::SolidLine);
        switch (line_.style) {
        case VertLineStyle::Dash:
            pen.setStyle(Qt::DashLine);
            break;
        case VertLineStyle::Dot:
            pen.setStyle(Qt::DotLine);
            break;
        // Medium and Thick differ from Thin only in width (2 and 3 pixels). Dash and Dot keep
        // width 1.
        case VertLineStyle::Medium:
            pen.setWidth(2);
            break;
        case VertLineStyle::Thick:
            pen.setWidth(3);
            break;
        case VertLineStyle::Thin:
            break;
        }
        painter->setPen(pen);
        // One segment per stacked axis, not across the separators between them.
        for (int a = 0; a < owner_->state().axisCount(); ++a) {
            // Empty rects are skipped. The gaps between stacked rects are left clear because each
            // segment spans only its own rect.
            const QRect r = owner_->axisRect(a);
            if (!r.isEmpty()) painter->drawLine(QPointF(px, r.top()), QPointF(px, r.bottom() + 1));
        }
        if (!line_.text.isEmpty()) {
            painter->setFont(font_);
            // The text's baseline sits its ascent plus 2 pixels below the top of the plotting
            // area, 3 pixels right of the line.
            painter->drawText(QPointF(px + 3, area.top() + QFontMetricsF(font_).ascent() + 2),
                              line_.text);
        }
    }

private:
    const ChartWidget* owner_;
    // QPointer turns null when buildLayout() deletes the axis, and draw() then does nothing.
    QPointer<QCPAxis> keyAxis_;
    VertLineAnnotation line_;
    double key_;
    QFont font_;
    QColor color_;
};

// The table annotation; reads the state at every draw so that a drag shows at once.
class TableItem : public QCPAbstractItem {
public:
    // Not clipped and not selectable; its selectTest is the distance to the owner's current table
    // rect.
    TableItem(QCustomPlot* plot, const ChartWidget* owner)
        : QCPAbstractItem(plot)
        , owner_(owner) {
        setClipToAxisRect(false);
        setSelectable(false);
    }
    double selectTest(const QPointF& pos, bool, QVariant*) const override {
        return distanceToRect(owner_->tableRect(), pos);
    }

protected:
    void draw(QCPPainter* painter) override {
        const ChartState& s = owner_->state();
        const TableAnnotation& t = s.table;
        // The layout is worked out from the state at every draw. handleMove() changes only
        // state_.table.x/y and queues a replot, and the table follows without a rebuild.
        const TableLayout l = layoutTable(s, owner_->plotRect(), owner_->tableMinimumPixels());
        if (l.rect.isEmpty()) return;
        painter->setPen(Qt::NoPen);
        // The background is painted with no pen first; any border is drawn over it.
        painter->setBrush(tableBackground(s));
        painter->drawRect(l.rect);
        const QColor dark = s.textColor;
        const QColor light(255, 255, 255);
        switch (t.border) {
        case TableBorder::Line:
            painter->setPen(QPen(dark, 1));
            painter->setBrush(Qt::NoBrush);
            // The rect is shrunk by one pixel so the 1-pixel outline lies on the table's last row
            // and column rather than just outside.
            painter->drawRect(l.rect.adjusted(0, 0, -1, -1));
            break;
        case TableBorder::Inset:
            // Grey top and left edges and white bottom and right edges give a sunken look.
            painter->setPen(QPen(QColor(128, 128, 128), 1));
            painter->drawLine(l.rect.topLeft(), l.rect.topRight());
            painter->drawLine(l.rect.topLeft(), l.rect.bottomLeft());
            painter->setPen(QPen(light, 1));
            painter->drawLine(l.rect.bottomLeft(), l.rect.bottomRight());
            painter->drawLine(l.rect.topRight(), l.rect.bottomRight());
            break;
        case TableBorder::Shadow:
            painter->setPen(QPen(dark, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(l.rect.adjusted(0, 0, -1, -1));
            // A half-transparent black 2-pixel stroke just outside the bottom and right edges,
            // offset 3 pixels from the corners, reads as a shadow.
            painter->setPen(QPen(QColor(0, 0, 0, 128), 2));
            painter->drawLine(l.rect.bottomLeft() + QPoint(3, 1),
                              l.rect.bottomRight() + QPoint(1, 1));
            painter->drawLine(l.rect.topRight() + QPoint(1, 3),
                              l.rect.bottomRight() + QPoint(1, 1));
            break;
        case TableBorder::None:
            break;
        }
        QFont normal = tableFontOf(s, owner_->tableMinimumPixels());
        QFont bold = normal;
        bold.setBold(true);
        // Drawing starts 1 pixel inside the border. Each cell's text is inset 4 pixels on both
        // sides, matching the padding in layoutTable().
        int y = l.rect.top() + 1;
        for (int r = 0; r < t.rows(); ++r) {
            int x = l.rect.left() + 1;
            for (int c = 0; c < t.columns(); ++c) {
                const int w = l.columnWidths[size_t(c)];
                painter->setFont(tableCellBold(t, r, c) ? bold : normal);
                painter->setPen(orText(t.color(r, c), s));
                painter->drawText(QRect(x + 4, y, w - 8, l.rowHeight),
                                  Qt::AlignLeft | Qt::AlignVCenter, t.text(r, c));
                x += w;
            }
            y += l.rowHeight;
        }
    }

private:
    const ChartWidget* owner_;
};

// The Y ticks of a stacked axis: no more labels than its height holds with room between them,
// and none so close to a separator that its text would reach into the neighbouring axis.
class StackedYTicker : public QCPAxisTicker {
public:
    // neighbourAbove is set for every stacked axis but the top one, neighbourBelow for every one
    // but the bottom one (see buildLayout()).
    StackedYTicker(QCPAxis* axis, bool neighbourAbove, bool neighbourBelow)
        : axis_(axis)
        , above_(neighbourAbove)
        , below_(neighbourBelow) {}

    // The plotting height the ticks were made for; another height needs them made again.
    int generatedFor() const { return generatedFor_; }

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks,
                  QVector<QString>* tickLabels) override {
        // The inner height of the axis rect at the moment the ticks are made. It is stored so that
        // stackedTicksStale() can compare it with the height the layout later gives.
        const int height = axis_ ? axis_->axisRect()->rect().height() : 0;
        generatedFor_ = height;
        const double labelHeight = axis_ ? QFontMetricsF(axis_->tickLabelFont()).height() : 0.0;
        // Without a usable height, label font or range, the plain ticker's result stands
        // unfiltered.
        if (labelHeight <= 0 || height <= 0 || range.size() <= 0) {
            QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks,
                                    tickLabels);
            return;
        }
        // Half a label and a little air from a separator; a label's height and some air
        // between two labels.
        const double reach = labelHeight / 2 + 2;
        const double spacing = labelHeight * 1.25;
        // As many labels as the height holds with room between them; when the ticks of that
        // count all fall next to a separator, a finer step is tried.
        const int wanted = std::clamp(int(height / (labelHeight * 2.5)), 1, 5);
        // Counts from wanted up to 8 are tried in turn. When even 8 leaves no tick, the last,
        // empty filtered set stands.
        for (int count = wanted; count <= std::max(wanted, 8); ++count) {
            setTickCount(count);
            QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks,
                                    tickLabels);
            QVector<double> keptTicks;
            QVector<QString> keptLabels;
            double last = -1e300;
            for (qsizetype i = 0; i < ticks.size(); ++i) {
                // Pixels from the bottom edge, linear in the range. For example, range 0..10 and
                // height 200 put tick 1 at 20 px.
                const double fromBottom = (ticks[i] - range.lower) / range.size() * height;
                // With label height 16, reach is 10 px, so a tick at the bottom edge of an axis
                // with a neighbour below is dropped.
                if (below_ && fromBottom < reach) continue;
                if (above_ && height - fromBottom < reach) continue;
                // Spacing is measured from the last kept tick. last starts far below zero so the
                // first tick that survives the edge tests is kept.
                if (fromBottom - last < spacing) continue;
                last = fromBottom;
                keptTicks.append(ticks[i]);
                // Labels are kept in step with the kept ticks; sub-ticks are left as the base
                // ticker made them.
                if (tickLabels && i < tickLabels->size()) keptLabels.append(tickLabels->at(i));
            }
            ticks = keptTicks;
            if (tickLabels) *tickLabels = keptLabels;
            if (!ticks.isEmpty()) break;
        }
    }

private:
    QPointer<QCPAxis> axis_;
    bool above_;
    bool below_;
    // -1 until the first generate(), so a fresh axis counts as stale.
    int generatedFor_ = -1;
};

// The time axis: its labels name whole seconds at the finest, so ticks are never closer than a
// second. A range of a second or two (a chart of one point) would otherwise give several ticks
// with the same label.
class TimeTicker : public QCPAxisTickerDateTime {
protected:
    // Axis keys are seconds here, so a step of at least 1.0 means ticks at least a second apart.
    double getTickStep(const QCPRange& range) override {
        return std::max(QCPAxisTickerDateTime::getTickStep(range), 1.0);
    }
};

// A curve drawn as a line shows nothing of a point that has no drawn neighbour (a chart of one
// point, or a point between two nulls): such a point gets a dot of the line's colour.
//
// Such points are rare. They are looked for among the points in view after the curve's points
// changed (or the view moved past the points looked at), and a redraw only draws them, instead
// of walking every visible point each time. The chart marks each change it makes
// (dataChanged()); another container, or one of another size, is noticed here.
class CurveGraph : public QCPGraph {
public:
    CurveGraph(QCPAxis* keyAxis, QCPAxis* valueAxis)
        : QCPGraph(keyAxis, valueAxis) {}

    // The curve's points changed: the lone points are looked for again at the next drawing.
    void dataChanged() { loneStale_ = true; }

protected:
    // The base curve first, then the dots for points that have no line segment.
    void draw(QCPPainter* painter) override {
        QCPGraph::draw(painter);
        drawLonePoints(painter);
    }

private:
    // Equal points at one X are one point.
    static bool sameAs(const QCPGraphData& a, const QCPGraphData& b) {
        // NaN values never compare equal, so break points never join a run.
        return a.key == b.key && a.value == b.value;
    }

    // Of the runs of equal points that start at index `from` up to before `to`, the first
    // index of each that has no drawn neighbour.
    void findLonePoints(int from, int to) {
        // The container's address, its size and the searched index range are recorded so that
        // drawLonePoints() can tell whether this result still applies.
        lone_.clear();
        loneStale_ = false;
        loneOf_ = mDataContainer.data();
        loneCount_ = mDataContainer->size();
        loneFrom_ = from;
        loneTo_ = to;
        const auto first = mDataContainer->constBegin();
        const auto stop = mDataContainer->constEnd();
        // The loop runs run by run. A run that starts before `to` is followed to its end even past
        // `to`.
        for (auto it = first + from; it != stop && it - first < to;) {
            auto last = it;
            while (last + 1 != stop && sameAs(*(last + 1), *it))
                ++last;
            // Only the point just before the run and the one just after it matter. A point is lone
            // when it is not NaN and both neighbours are NaN or absent; for example, in values
            // NaN, 3, NaN the 3 is lone.
            const bool drawnBefore = it != first && !std::isnan((it - 1)->value);
            const bool drawnAfter = last + 1 != stop && !std::isnan((last + 1)->value);
            if (!std::isnan(it->value) && !drawnBefore && !drawnAfter)
                lone_.push_back(int(it - first));
            it = last + 1;
        }
    }

    void drawLonePoints(QCPPainter* painter) {
        // Points drawn as marks already show each point.
        if (lineStyle() == lsNone || !scatterStyle().isNone()) return;
        if (!keyAxis() || !valueAxis() || mDataContainer->isEmpty()) return;
        // The runs of the visible points and of the one beyond each edge: from the first point
        // of the run at the left, up to the right one, or to the curve's end when the right
        // one's run goes on past it.
        QCPGraphDataContainer::const_iterator it, end;
        getVisibleDataBounds(it, end, QCPDataRange(0, dataCount()));
        const auto first = mDataContainer->constBegin();
        const auto stop = mDataContainer->constEnd();
        // Nothing is visible: no lone point needs drawing.
        if (it == end || it == stop) return;
        // The left edge is moved back to the start of its run, so a run is always judged whole.
        while (it != first && sameAs(*(it - 1), *it))
            --it;
        const int from = int(it - first);
        // When the run at the right edge continues past it, the search goes to the curve's end so
        // that run is not cut.
        const int to =
            end != stop && sameAs(*(end - 1), *end) ? int(stop - first) : int(end - first);
        // The cached search is reused while the window stays inside the range searched before, on
        // the same container and size, with no dataChanged() since. For example, zooming in reuses
        // it, while panning past loneTo_ searches again.
        if (loneStale_ || loneOf_ != mDataContainer.data() ||
            loneCount_ != mDataContainer->size() || from < loneFrom_ || to > loneTo_)
            findLonePoints(from, to);
        // lone_ is filled in ascending index order, so a binary search finds the first lone point
        // at or after `from`.
        auto lone = std::lower_bound(lone_.cbegin(), lone_.cend(), from);
        if (lone == lone_.cend() || *lone >= to) return;
        // The dot is 3 pixels plus the pen width across, the same size styleLayout() uses for
        // point markers.
        const QCPScatterStyle dot(QCPScatterStyle::ssDisc, 3.0 + pen().widthF());
        applyScattersAntialiasingHint(painter);
        dot.applyTo(painter, pen());
        for (; lone != lone_.cend() && *lone < to; ++lone) {
            const QCPGraphData& p = *(first + *lone);
            dot.drawShape(painter, coordsToPixels(p.key, p.value));
        }
    }

    std::vector<int> lone_;
    bool loneStale_ = true;
    // Where the lone points were looked for: the container, its size, the runs' index range.
    const QCPGraphDataContainer* loneOf_ = nullptr;
    int loneCount_ = 0;
    int loneFrom_ = 0;
    int loneTo_ = 0;
};

} // namespace

// ---- The plot: mouse events go through the widget first -------------------------------------

class ChartPlot : public QCustomPlot {
public:
    // The owning widget is also the Qt parent and receives every mouse event first.
    explicit ChartPlot(ChartWidget* owner)
        : QCustomPlot(owner)
        , owner_(owner) {}

    // setViewport() is called only when the viewport differs from the widget's rect, as it does
    // after renderTo() has drawn at another size.
    void syncViewport() {
        if (viewport() != rect()) setViewport(rect());
    }

protected:
    // The base pass lays out with the stretch factors and ticks from before. A second pass runs
    // only when the heights were rebalanced or a stacked ticker was made for another height;
    // without it, labels would be filtered for the wrong height.
    void updateLayout() override {
        QCustomPlot::updateLayout();
        const bool rebalanced = owner_->balanceAxisHeights();
        // Ticks are made before the layout runs; stacked axes whose height changed need them
        // made again for the height they really got.
        if (rebalanced || owner_->stackedTicksStale()) QCustomPlot::updateLayout();
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press the widget takes (the start of a table drag) never reaches QCustomPlot, so no
        // rubber band starts.
        if (!owner_->handlePress(e)) QCustomPlot::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!owner_->handleMove(e)) QCustomPlot::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        bool click = false;
        // The click is decided before QCustomPlot ends any rubber band, which may zoom through
        // onRubberBand(). afterRelease() then turns the selection rect off and reports the click.
        if (owner_->handleRelease(e, &click)) return;
        QCustomPlot::mouseReleaseEvent(e);
        owner_->afterRelease(e, click);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // QCustomPlot handles the double click first; the widget then marks the press so the
        // following release is not taken for a click.
        QCustomPlot::mouseDoubleClickEvent(e);
        owner_->handleDoubleClick(e);
    }

private:
    ChartWidget* owner_;
};

// ---- ChartWidget ------------------------------------------------------------------------------

namespace {

// Every pen and label uses the text colour. The zero line gets the grid pen, so it looks like any
// other grid line, and sub-grids stay off.
void styleAxis(QCPAxis* axis, const ChartState& s, const QFont& font) {
    const QPen pen(s.textColor);
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    axis->setTickLabelColor(s.textColor);
    axis->setLabelColor(s.textColor);
    axis->setTickLabelFont(font);
    axis->setLabelFont(font);
    axis->grid()->setPen(gridPen(s));
    axis->grid()->setZeroLinePen(gridPen(s));
    axis->grid()->setSubGridVisible(false);
}

// Unknown values and ThinLine give a 1-pixel line in the text colour; None hides the separator.
QPen separatorPen(const ChartState& s) {
    switch (s.axisSeparator) {
    case AxisSeparator::None:
        return QPen(Qt::NoPen);
    case AxisSeparator::MediumLine:
        return QPen(s.textColor, 2);
    case AxisSeparator::ThickLine:
        return QPen(s.textColor, 3);
    case AxisSeparator::ThinLine:
        break;
    }
    return QPen(s.textColor, 1);
}

// A legend with no fill and no border. At the top or bottom it fills columns first so entries sit
// side by side; at the sides it fills rows first. Wrap 0 means no wrapping.
QCPLegend* makeLegend(const ChartState& s) {
    auto* legend = new QCPLegend;
    legend->setFont(s.labelFont.toQFont());
    legend->setTextColor(s.textColor);
    legend->setBrush(Qt::NoBrush);
    legend->setBorderPen(Qt::NoPen);
    legend->setIconSize(24, 10);
    const bool across =
        s.legendLocation == LegendLocation::Top || s.legendLocation == LegendLocation::Bottom;
    legend->setFillOrder(across ? QCPLayoutGrid::foColumnsFirst : QCPLayoutGrid::foRowsFirst);
    legend->setWrap(0);
    return legend;
}

} // namespace

// The C locale keeps tick labels in the same number format on every system. No built-in
// interactions are on; the selection rect is enabled per press by handlePress(). Legend entries
// are added by buildLayout(), and mouse tracking makes moves without a button emit mouseMoved.
ChartWidget::ChartWidget(QWidget* parent)
    : QWidget(parent) {
    plot_ = new ChartPlot(this);
    plot_->setGeometry(rect());
    plot_->setLocale(QLocale::c());
    plot_->setInteractions(QCP::Interactions());
    plot_->setAutoAddPlottableToLegend(false);
    plot_->setSelectionRectMode(QCP::srmNone);
    plot_->setMouseTracking(true);
    plot_->selectionRect()->setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
    plot_->selectionRect()->setBrush(QColor(128, 128, 255, 50));
    // An accepted rubber band becomes a zoom step.
    connect(plot_->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& r, QMouseEvent*) { onRubberBand(r); });
    // Builds the plot from the default state so the widget draws something before setState().
    rebuild();
}

ChartWidget::~ChartWidget() = default;

// Also the fallback size for renderTo() and renderImage() when the plot has no size.
QSize ChartWidget::sizeHint() const {
    return QSize(640, 400);
}
QSize ChartWidget::minimumSizeHint() const {
    return QSize(160, 120);
}

void ChartWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The plot always covers the whole widget.
    plot_->setGeometry(rect());
}

QCustomPlot* ChartWidget::plot() const {
    return plot_;
}

void ChartWidget::setState(const ChartState& state) {
    state_ = state;
    // A new state drops every zoom step; zoomChanged is emitted only if there were any.
    setZoomStack({});
    rebuild();
}

void ChartWidget::refresh() {
    // Zoom steps survive a refresh unless the number of axes changed, since each view holds one Y
    // range per axis.
    if (!zoomStack_.empty() && int(zoomStack_.back().y.size()) != state_.axisCount())
        setZoomStack({});
    rebuild();
}

void ChartWidget::reinitAndReset() {
    setZoomStack({});
    rebuild();
}

void ChartWidget::setZoomStack(std::vector<View> stack) {
    // Only a change in depth is signalled: replacing the views with the same number of new ones
    // emits nothing.
    const bool changed = stack.size() != zoomStack_.size();
    zoomStack_ = std::move(stack);
    if (changed) emit zoomChanged(zoomDepth());
}

ChartWidget::View ChartWidget::baseView() const {
    const ChartState& s = state_;
    const int axes = s.axisCount();
    constexpr double inf = std::numeric_limits<double>::infinity();
    double xMin = inf, xMax = -inf;
    // Starting at +inf/-inf, an axis with no data is left with min > max, which picks the default
    // 0..1 below.
    std::vector<double> yMin(size_t(axes), inf), yMax(size_t(axes), -inf);
    // Bounded by curves_ as well, in case a subset has no curve entry yet.
    for (int sub = 0; sub < s.subsets() && size_t(sub) < curves_.size(); ++sub) {
        const Curve& c = curves_[size_t(sub)];
        // Curves with no finite, non-null point take no part in the extents.
        if (!c.any) continue;
        const size_t a = size_t(s.axisOfSubset(sub));
        xMin = std::min(xMin, c.xMin);
        xMax = std::max(xMax, c.xMax);
        yMin[a] = std::min(yMin[a], c.yMin);
        yMax[a] = std::max(yMax[a], c.yMax);
    }
    View v;
    // The X extent is not padded, unlike Y.
    double lo = xMin <= xMax ? xMin : 0.0;
    double hi = xMin <= xMax ? xMax : 1.0;
    if (s.xScaleControl == ScaleControl::ManualMin ||
        s.xScaleControl == ScaleControl::ManualMinAndMax)
        lo = s.manualMinX;
    if (s.xScaleControl == ScaleControl::ManualMax ||
        s.xScaleControl == ScaleControl::ManualMinAndMax)
        hi = s.manualMaxX;
    // The smallest half-span is one second in days in date-time mode, otherwise 0.5.
    std::tie(v.xLo, v.xHi) = usableRange(lo, hi, s.dateTimeX ? 1.0 / 86400.0 : 0.5);
    for (int a = 0; a < axes; ++a) {
        const YAxisSettings ya = s.yAxis(a);
        double ylo = 0.0, yhi = 1.0;
        if (yMin[size_t(a)] <= yMax[size_t(a)]) {
            // 5 % of the span on each side. For example, data 10..30 gives 9..31. A single value
            // gives 0 padding and is widened by usableRange().
            const double pad = (yMax[size_t(a)] - yMin[size_t(a)]) * 0.05;
            ylo = yMin[size_t(a)] - pad;
            yhi = yMax[size_t(a)] + pad;
        }
        if (ya.scaleControl == ScaleControl::ManualMin ||
            ya.scaleControl == ScaleControl::ManualMinAndMax)
            ylo = ya.manualMin;
        if (ya.scaleControl == ScaleControl::ManualMax ||
            ya.scaleControl == ScaleControl::ManualMinAndMax)
            yhi = ya.manualMax;
        v.y.push_back(usableRange(ylo, yhi, 0.5));
    }
    return v;
}

ChartWidget::View ChartWidget::currentView() const {
    // The top of the zoom stack, or the data-based view when there is no zoom step.
    return zoomStack_.empty() ? baseView() : zoomStack_.back();
}

// ---- Curve data ------------------------------------------------------------------------------

namespace {

// The same drawn value: NaN (a break) equals NaN.
bool sameValue(double a, double b) {
    // Lets a break compare equal to a break, which == alone never does.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Points further apart in X than this are not joined (in axis units).
double gapOf(const ChartState& s) {
    // The threshold is scaled by 86400 in date-time mode. A zero or negative threshold gives
    // infinity, so no gaps are ever inserted.
    return s.lineGapThreshold > 0 ? s.lineGapThreshold * (s.dateTimeX ? 86400.0 : 1.0)
                                  : std::numeric_limits<double>::infinity();
}

} // namespace

// Null Y becomes NaN, which breaks the line; points further apart than the gap threshold get a
// NaN between them for the same effect. Points are drawn in X order, points of equal X in their
// own order.
void ChartWidget::readCurve(int sub) {
    // The container is made once and kept. The curve holds the same shared container (setData in
    // buildLayout()), so refilling it updates the curve without a new layout.
    const ChartState& s = state_;
    Curve& c = curves_[size_t(sub)];
    if (!c.data) c.data.reset(new Container);
    QVector<QCPGraphData> pts;
    pts.reserve(s.points());
    c.any = false;
    c.extentStale = false;
    for (int i = 0; i < s.points(); ++i) {
        const double x = s.x(sub, i);
        // A point with a non-finite X is dropped entirely, not turned into a break.
        if (!std::isfinite(x)) continue;
        const float y = s.y(sub, i);
        if (s.isNull(y)) {
            // A null Y is kept as a break at its X but takes no part in the extents.
            pts.append(QCPGraphData(toAxisX(s, x), kNaN));
            continue;
        }
        pts.append(QCPGraphData(toAxisX(s, x), double(y)));
        if (!c.any) {
            c.xMin = c.xMax = x;
            c.yMin = c.yMax = double(y);
            c.any = true;
        } else {
            c.xMin = std::min(c.xMin, x);
            c.xMax = std::max(c.xMax, x);
            c.yMin = std::min(c.yMin, double(y));
            c.yMax = std::max(c.yMax, double(y));
        }
    }
    const auto byKey = [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; };
    // Sorting only when needed. stable_sort keeps points of equal X in the order they were read.
    if (!std::is_sorted(pts.cbegin(), pts.cend(), byKey))
        std::stable_sort(pts.begin(), pts.end(), byKey);
    c.mixedTies = false;
    bool gapBreaks = false;
    const double gap = gapOf(s);
    for (qsizetype i = 1; i < pts.size(); ++i) {
        const QCPGraphData& a = pts[i - 1];
        const QCPGraphData& b = pts[i];
        // mixedTies marks equal keys with different values, which applyChange() cannot patch.
        if (a.key == b.key && !sameValue(a.value, b.value)) c.mixedTies = true;
        if (b.key - a.key > gap) gapBreaks = true;
    }
    c.gapBreaks = gapBreaks;
    if (gapBreaks) {
        QVector<QCPGraphData> broken;
        broken.reserve(pts.size() + pts.size() / 8);
        for (qsizetype i = 0; i < pts.size(); ++i) {
            // For example, with a gap of 10, keys 0, 5 and 30 get a NaN at 17.5 between 5 and 30.
            if (i > 0 && pts[i].key - pts[i - 1].key > gap)
                broken.append(QCPGraphData((pts[i].key + pts[i - 1].key) / 2, kNaN));
            broken.append(pts[i]);
        }
        pts = std::move(broken);
    }
    // The points are sorted by now, so the container is told so.
    c.data->set(pts, true);
}

// Extents are worked out again from the state's points, not from the container, in chart units.
void ChartWidget::updateExtent(int sub) {
    Curve& c = curves_[size_t(sub)];
    c.any = false;
    c.extentStale = false;
    for (int i = 0; i < state_.points(); ++i) {
        const double x = state_.x(sub, i);
        const float y = state_.y(sub, i);
        if (!std::isfinite(x) || state_.isNull(y)) continue;
        if (!c.any) {
            c.xMin = c.xMax = x;
            c.yMin = c.yMax = double(y);
            c.any = true;
            continue;
        }
        c.xMin = std::min(c.xMin, x);
        c.xMax = std::max(c.xMax, x);
        c.yMin = std::min(c.yMin, double(y));
        c.yMax = std::max(c.yMax, double(y));
    }
}

// Moves one point of a curve from its old place to its new one; false when the change cannot be
// made in place (the subset is then read afresh).
bool ChartWidget::applyChange(const ChartState::PointChange& ch) {
    const ChartState& s = state_;
    Curve& c = curves_[size_t(ch.subset)];
    // With gap breaks or unequal ties, a single-point patch could leave the container wrong, so
    // the subset is read afresh.
    if (c.gapBreaks || c.mixedTies) return false;
    struct Entry {
        bool present = false;
        double x = 0; // chart units
        QCPGraphData d;
    };
    const auto entryOf = [&](double x, float y) {
        Entry e;
        if (!std::isfinite(x)) return e;
        e.present = true;
        e.x = x;
        e.d = QCPGraphData(toAxisX(s, x), s.isNull(y) ? kNaN : double(y));
        return e;
    };
    const Entry before = entryOf(ch.oldX, ch.oldY);
    const Entry after = entryOf(s.x(ch.subset, ch.point), s.y(ch.subset, ch.point));
    // A point that was and stays absent, or whose key and drawn value did not change, needs no
    // work.
    if (before.present == after.present &&
        (!before.present ||
         (before.d.key == after.d.key && sameValue(before.d.value, after.d.value))))
        return true;
    Container& data = *c.data;
    // Points of equal X all hold the same Y here, so the first of them stands for all.
    const auto firstAt = [&](double key) {
        // findBegin() without range expansion gives the first point with a key not below `key`;
        // only an exact key match counts.
        auto it = data.findBegin(key, false);
        return it != data.constEnd() && it->key == key ? it : data.constEnd();
    };
    if (before.present) {
        const auto it = firstAt(before.d.key);
        // The container must hold the old point as recorded; otherwise it and the state have
        // drifted apart.
        if (it == data.constEnd() || !sameValue(it->value, before.d.value)) return false;
        data.remove(before.d.key);
        // A removed point on or beyond a recorded extreme may have been that extreme, so the
        // extent is worked out again later. An inner point leaves it valid.
        if (!std::isnan(before.d.value) && (before.x <= c.xMin || before.x >= c.xMax ||
                                            before.d.value <= c.yMin || before.d.value >= c.yMax))
            c.extentStale = true;
    }
    if (after.present) {
        const auto it = firstAt(after.d.key);
        // Adding a different value at an existing key would create a mixed tie.
        if (it != data.constEnd() && !sameValue(it->value, after.d.value)) return false;
        data.add(after.d);
        // A break adds to the container but not to the extents.
        if (!std::isnan(after.d.value)) {
            if (!c.any) {
                c.xMin = c.xMax = after.x;
                c.yMin = c.yMax = after.d.value;
                c.any = true;
            } else {
                c.xMin = std::min(c.xMin, after.x);
                c.xMax = std::max(c.xMax, after.x);
                c.yMin = std::min(c.yMin, after.d.value);
                c.yMax = std::max(c.yMax, after.d.value);
            }
        }
    }
    // Points now further apart than the gap threshold need a break between them.
    if (!data.isEmpty() && (data.constEnd() - 1)->key - data.constBegin()->key > gapOf(s))
        return false;
    return true;
}

void ChartWidget::syncData() {
    ChartState& s = state_;
    // Everything whose change makes patching meaningless: the data stamp, null value, gap
    // threshold, date-time mode and subset count.
    const DataKey key{s.dataStamp(), s.nullValue, s.lineGapThreshold, s.dateTimeX, s.subsets()};
    // A base of 0, or a change list made against data other than what was last read, forces every
    // subset to be read afresh.
    const bool whole = s.changesBase() == 0 || s.changesBase() != dataKey_.stamp ||
                       !sameValue(key.nullValue, dataKey_.nullValue) ||
                       !sameValue(key.gap, dataKey_.gap) || key.dateTimeX != dataKey_.dateTimeX ||
                       key.subsets != dataKey_.subsets;
    // Done before either branch, so every subset index below has its entry.
    curves_.resize(size_t(std::max(s.subsets(), 0)));
    // The curves drawing a subset whose points changed look for their lone points again.
    const auto changed = [this](size_t sub) {
        // graphs_ can be shorter than curves_ before buildLayout() has run for a new subset count.
        if (sub < graphs_.size()) static_cast<CurveGraph*>(graphs_[sub])->dataChanged();
    };
    if (whole) {
        for (int sub = 0; sub < s.subsets(); ++sub) {
            readCurve(sub);
            changed(size_t(sub));
        }
    } else if (!s.changes().empty()) {
        std::vector<char> reread(curves_.size(), 0);
        for (const ChartState::PointChange& ch : s.changes()) {
            // Marked even when the change turns out to be no change; an extra search costs only
            // time.
            changed(size_t(ch.subset));
            // Once a subset is to be read afresh, its remaining changes are skipped; the full read
            // covers them.
            if (reread[size_t(ch.subset)]) continue;
            if (!applyChange(ch)) reread[size_t(ch.subset)] = 1;
        }
        for (size_t sub = 0; sub < curves_.size(); ++sub) {
            if (reread[sub])
                readCurve(int(sub));
            else if (curves_[sub].extentStale)
                updateExtent(int(sub));
        }
    }
    // The changes are applied now; clearing them and storing the key makes the next call compare
    // against this data.
    s.forgetChanges();
    dataKey_ = key;
}

// ---- Layout ----------------------------------------------------------------------------------

ChartWidget::LayoutKey ChartWidget::layoutKeyOf(const ChartState& s) const {
    // Only what needs new layout elements. Colours, texts and fonts are left to styleLayout() on
    // every rebuild.
    LayoutKey k;
    k.axes = s.axisCount();
    // A title of blanks counts as no title, while a subtitle of blanks keeps its row (see
    // buildLayout()).
    k.title = !s.mainTitle.trimmed().isEmpty();
    k.subTitle = !s.subTitle.isEmpty();
    k.legend = s.showLegend && s.subsets() > 0;
    k.legendLocation = s.legendLocation;
    k.dateTimeX = s.dateTimeX;
    k.subsetAxes.reserve(size_t(std::max(s.subsets(), 0)));
    for (int sub = 0; sub < s.subsets(); ++sub)
        k.subsetAxes.push_back(s.axisOfSubset(sub));
    return k;
}

// Order matters. The data is read before any layout so new graphs get filled containers, and the
// layout exists before styling. Items are made after both, since they refer to axis rect 0, and
// the view is applied last.
void ChartWidget::rebuild() {
    ChartPlot* p = plot_;
    // The plot may have been laid out at another size by renderTo().
    if (p->geometry() != rect()) p->setGeometry(rect());
    p->syncViewport();
    syncData();
    LayoutKey key = layoutKeyOf(state_);
    if (!layoutKey_ || !(*layoutKey_ == key)) {
        buildLayout();
        layoutKey_ = std::move(key);
    }
    styleLayout();

    // Annotations, drawn over the curves in index order.
    const ChartState& s = state_;
    // Every item is deleted and made again on each rebuild. Items are drawn in creation order, so
    // annotations go over vertical lines and the table over both.
    p->clearItems();
    if (s.showVertLineAnnotations) {
        const QFont f = s.labelFont.toQFont(s.lineAnnotationTextSize);
        for (const auto& [index, line] : s.vertLines()) {
            // A line with a non-finite X has no place on the axis and is skipped.
            if (!std::isfinite(line.x)) continue;
            new VertLineItem(p, this, axisRects_.front()->axis(QCPAxis::atBottom), line,
                             toAxisX(s, line.x), f, orText(line.color, s));
        }
    }
    if (s.showGraphAnnotations) {
        const QFont f = s.labelFont.toQFont(s.graphAnnotationTextSize);
        for (const auto& [index, a] : s.graphAnnotations()) {
            if (!a.isVisible()) continue;
            // Each annotation keeps its index in the state, so a hit reports which one it was.
            auto* item = new AnnotationItem(p, axisRects_.front(), index, a, f, orText(a.color, s));
            item->setCoords(toAxisX(s, a.x), a.y);
        }
    }
    if (s.table.show) new TableItem(p, this);

    applyView(currentView());
    p->replot();
}

// The plot's elements: titles, legend, one axis rect per axis and one curve per subset. Their
// looks are styleLayout()'s.
void ChartWidget::buildLayout() {
    // Items and plottables go before the layout is cleared, since they refer to axes the layout
    // owns.
    ChartPlot* p = plot_;
    const ChartState& s = state_;
    p->clearItems();
    p->clearPlottables();
    graphs_.clear();
    axisRects_.clear();
    axisRows_.clear();
    titleElement_ = nullptr;
    subTitleElement_ = nullptr;
    legend_ = nullptr;
    p->plotLayout()->clear();
    delete marginGroup_;
    // The shared margin group keeps the left and right margins of every stacked rect equal, so
    // their X axes line up.
    marginGroup_ = new QCPMarginGroup(p);

    QCPLayoutGrid* grid = p->plotLayout();
    // No spacing between rows; stacked rects are kept apart only by their own margins
    // (styleLayout()).
    grid->setRowSpacing(0);
    int row = 0;
    // Titles and a legend above or below take their natural height; the axes share the rest.
    auto addFixedRow = [&](QCPLayoutElement* e) {
        grid->addElement(row, 0, e);
        // A tiny stretch factor gives these rows little more than their minimum height.
        grid->setRowStretchFactor(row, 0.0001);
        ++row;
    };
    if (!s.mainTitle.trimmed().isEmpty()) {
        titleElement_ = new QCPTextElement(p, s.mainTitle, s.titleFont.toQFont());
        addFixedRow(titleElement_);
    }
    // ---- blank subtitle line (added for Kavex's graph window) ----
    // A subtitle of blanks still takes its line, as the program's " " asks: the graph window's
    // read-out panel sits there, over the chart's top-left corner, instead of over the legend.
    if (!s.subTitle.isEmpty()) {
        subTitleElement_ = new QCPTextElement(p, s.subTitle, s.subTitleFont.toQFont());
        addFixedRow(subTitleElement_);
    }
    // ---- end of blank subtitle line ----
    QCPLegend* legend = s.showLegend && s.subsets() > 0 ? makeLegend(s) : nullptr;
    legend_ = legend;
    if (legend && s.legendLocation == LegendLocation::Top) addFixedRow(legend);

    const int axes = s.axisCount();
    // A single ticker is shared by the bottom axes of all rects, so they tick alike.
    QSharedPointer<QCPAxisTicker> ticker;
    if (s.dateTimeX) {
        QSharedPointer<QCPAxisTickerDateTime> t(new TimeTicker);
        // UTC keys for naive date-times: labels show the stored time without any shift.
        t->setDateTimeSpec(Qt::UTC);
        ticker = t;
    } else {
        ticker = QSharedPointer<QCPAxisTicker>(new QCPAxisTicker);
    }
    for (int a = 0; a < axes; ++a) {
        auto* r = new QCPAxisRect(p, true);
        grid->addElement(row, 0, r);
        axisRows_.push_back(row);
        ++row;
        r->setMarginGroup(QCP::msLeft | QCP::msRight, marginGroup_);
        // Dragging and wheel zoom are off; zooming goes only through the rubber band and
        // zoomToPixels().
        r->setRangeDrag(Qt::Orientations());
        r->setRangeZoom(Qt::Orientations());
        r->axis(QCPAxis::atBottom)->setTicker(ticker);
        // The filtering Y ticker is used only with more than one axis. A single axis keeps the
        // default one.
        if (axes > 1) {
            QCPAxis* left = r->axis(QCPAxis::atLeft);
            left->setTicker(
                QSharedPointer<QCPAxisTicker>(new StackedYTicker(left, a > 0, a < axes - 1)));
        }
        axisRects_.push_back(r);
    }
    if (legend && s.legendLocation == LegendLocation::Bottom) addFixedRow(legend);
    if (legend &&
        (s.legendLocation == LegendLocation::Left || s.legendLocation == LegendLocation::Right)) {
        const Qt::Alignment side =
            s.legendLocation == LegendLocation::Left ? Qt::AlignLeft : Qt::AlignRight;
        // Side legends float in the top corner of axis rect 0 instead of taking a layout cell.
        axisRects_.front()->insetLayout()->addElement(legend, Qt::AlignTop | side);
    }
    if (legend) legend->setLayer(QStringLiteral("legend"));

    for (int sub = 0; sub < s.subsets(); ++sub) {
        // axisOfSubset() is expected to name an existing axis; it indexes axisRects_ directly.
        QCPAxisRect* r = axisRects_[size_t(s.axisOfSubset(sub))];
        // The plot registers and owns the curve.
        QCPGraph* g = new CurveGraph(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
        // The curve shares the subset's container, so later data patches show without making the
        // curve again.
        g->setData(curves_[size_t(sub)].data);
        if (legend) g->addToLegend(legend);
        graphs_.push_back(g);
    }
}

void ChartWidget::styleLayout() {
    ChartPlot* p = plot_;
    const ChartState& s = state_;
    p->setBackground(QBrush(s.deskColor));
    if (titleElement_) {
        titleElement_->setText(s.mainTitle);
        titleElement_->setFont(s.titleFont.toQFont());
        titleElement_->setTextColor(s.textColor);
    }
    if (subTitleElement_) {
        subTitleElement_->setText(s.subTitle);
        subTitleElement_->setFont(s.subTitleFont.toQFont());
        subTitleElement_->setTextColor(s.textColor);
    }
    if (legend_) {
        legend_->setFont(s.labelFont.toQFont());
        legend_->setTextColor(s.textColor);
        for (int i = 0; i < legend_->itemCount(); ++i)
            if (QCPAbstractLegendItem* item = legend_->item(i)) item->setTextColor(s.textColor);
        // Side legends lie over the curves, so they get an opaque fill and an outline; legends in
        // their own row stay transparent.
        if (s.legendLocation == LegendLocation::Left || s.legendLocation == LegendLocation::Right) {
            legend_->setBrush(QBrush(s.deskColor));
            legend_->setBorderPen(QPen(s.textColor));
        }
    }

    QCPLayoutGrid* grid = p->plotLayout();
    const int axes = int(axisRects_.size());
    const std::vector<double> shares = s.axisShares();
    const QFont labelFont = s.labelFont.toQFont();
    for (int a = 0; a < axes; ++a) {
        QCPAxisRect* r = axisRects_[size_t(a)];
        // The state's share becomes the row's stretch factor, at least 0.001 so a zero share still
        // gets a row. balanceAxisHeights() corrects these later for the margins.
        grid->setRowStretchFactor(axisRows_[size_t(a)], std::max(shares[size_t(a)], 0.001));
        // Stacked axes sit close together, a few pixels for the separator between them.
        r->setMinimumMargins(QMargins(15, a == 0 ? 12 : 3, 15, a == axes - 1 ? 15 : 3));
        r->setBackground(QBrush(s.graphBackColor));
        for (QCPAxis* ax : r->axes())
            styleAxis(ax, s, labelFont);
        QCPAxis* bottom = r->axis(QCPAxis::atBottom);
        QCPAxis* left = r->axis(QCPAxis::atLeft);
        QCPAxis* top = r->axis(QCPAxis::atTop);
        QCPAxis* right = r->axis(QCPAxis::atRight);
        bottom->grid()->setVisible(s.gridLines == GridLines::XAxis ||
                                   s.gridLines == GridLines::YPlusXAxis);
        left->grid()->setVisible(s.gridLines == GridLines::YAxis ||
                                 s.gridLines == GridLines::YPlusXAxis);
        left->setLabel(s.yAxis(a).label);
        // The top and right axes only frame the plotting area.
        for (QCPAxis* frame : {top, right}) {
            // Shown with no ticks, labels or padding, they draw only their base line as a frame.
            frame->setVisible(true);
            frame->setTicks(false);
            frame->setTickLabels(false);
            frame->setPadding(0);
            frame->grid()->setVisible(false);
        }
        // Only the lowest axis shows the X labels.
        if (a > 0) top->setBasePen(separatorPen(s));
        if (a < axes - 1) {
            bottom->setTicks(false);
            bottom->setTickLabels(false);
            bottom->setPadding(0);
            bottom->setBasePen(separatorPen(s));
        } else {
            bottom->setLabel(s.xAxisLabel);
        }
    }

    // Line width is kept between 1 and 10 pixels.
    const int width = std::clamp(s.lineWidth, 1, 10);
    for (size_t sub = 0; sub < graphs_.size(); ++sub) {
        QCPGraph* g = graphs_[sub];
        g->setPen(QPen(s.subsetColor(int(sub)), width));
        // Points draws no line, Line draws no markers, and any other method draws both. Markers
        // are discs of 3 pixels plus the line width.
        g->setLineStyle(s.plottingMethod == PlottingMethod::Points ? QCPGraph::lsNone
                                                                   : QCPGraph::lsLine);
        g->setScatterStyle(s.plottingMethod != PlottingMethod::Line
                               ? QCPScatterStyle(QCPScatterStyle::ssDisc, 3.0 + width)
                               : QCPScatterStyle());
        const QString label = s.subsetLabel(int(sub));
        // An unnamed subset is listed by its number counted from 1.
        g->setName(label.isEmpty() ? QStringLiteral("Subset %1").arg(sub + 1) : label);
    }
}

void ChartWidget::applyView(const View& v) {
    // Every stacked rect gets the same X range. A Y range is set only for axes the view holds one
    // for.
    const double k1 = toAxisX(state_, v.xLo), k2 = toAxisX(state_, v.xHi);
    for (size_t a = 0; a < axisRects_.size(); ++a) {
        QCPAxis* bottom = axisRects_[a]->axis(QCPAxis::atBottom);
        bottom->setRange(k1, k2);
        if (a < v.y.size())
            axisRects_[a]->axis(QCPAxis::atLeft)->setRange(v.y[a].first, v.y[a].second);
        if (auto t = qSharedPointerDynamicCast<QCPAxisTickerDateTime>(bottom->ticker())) {
            // The date matters once the view spans days; below that the time of day does.
            const bool days = std::abs(v.xHi - v.xLo) > 2.0;
            t->setDateTimeFormat(days ? QStringLiteral("yyyy/MM/dd\nHH:mm")
                                      : QStringLiteral("HH:mm:ss\nyyyy/MM/dd"));
        }
    }
}

// True when any stacked Y ticker last made its ticks for a height other than the rect's current
// inner height.
bool ChartWidget::stackedTicksStale() const {
    for (const QCPAxisRect* r : axisRects_) {
        const auto t =
            qSharedPointerDynamicCast<StackedYTicker>(r->axis(QCPAxis::atLeft)->ticker());
        if (t && t->generatedFor() != r->rect().height()) return true;
    }
    return false;
}

// Stretch factors share out the outer heights, margins included, while the shares are meant for
// the inner heights. Each factor therefore becomes share × total inner height + that rect's
// margin. For example, 400 inner pixels shared 0.5/0.5 with margins 40 and 18 give factors 240 and
// 218, then inner heights 200 and 200.
bool ChartWidget::balanceAxisHeights() {
    if (axisRects_.size() < 2) return false;
    const std::vector<double> shares = state_.axisShares();
    if (shares.size() != axisRects_.size()) return false;
    int inner = 0;
    for (const QCPAxisRect* r : axisRects_)
        inner += r->rect().height();
    if (inner <= 0) return false;
    QCPLayoutGrid* grid = plot_->plotLayout();
    bool changed = false;
    for (size_t a = 0; a < axisRects_.size(); ++a) {
        const QCPAxisRect* r = axisRects_[a];
        const int margin = r->outerRect().height() - r->rect().height();
        const double want = std::max(shares[a] * inner + margin, 1.0);
        const int row = axisRows_[a];
        // A tolerance of half a unit keeps rounding from triggering another layout pass every
        // time.
        if (std::abs(grid->rowStretchFactors().value(row) - want) > 0.5) {
            grid->setRowStretchFactor(row, want);
            changed = true;
        }
    }
    return changed;
}

// ---- Zoom ------------------------------------------------------------------------------------

bool ChartWidget::zoomToPixels(const QRect& pixels) {
    // The axis under the band's centre is zoomed, and the band is first clipped to that axis's
    // rect.
    if (state_.zoomMode == ZoomMode::None || axisRects_.empty()) return false;
    const QRect band = pixels.normalized();
    const int a = axisIndexAt(band.center());
    if (a < 0) return false;
    QCPAxisRect* ar = axisRects_[size_t(a)];
    const QRect r = band.intersected(ar->rect());
    // Each direction zooms only when the mode allows it and the clipped band is at least
    // kMinZoomPixels across in that direction. A thin horizontal drag zooms X only.
    const bool zoomX =
        (state_.zoomMode == ZoomMode::Horizontal || state_.zoomMode == ZoomMode::HorzPlusVert) &&
        r.width() >= kMinZoomPixels;
    const bool zoomY =
        (state_.zoomMode == ZoomMode::Vertical || state_.zoomMode == ZoomMode::HorzPlusVert) &&
        r.height() >= kMinZoomPixels;
    if (!zoomX && !zoomY) return false;
    View v = currentView();
    if (zoomX) {
        const QCPAxis* bottom = ar->axis(QCPAxis::atBottom);
        const double k1 = fromAxisX(state_, bottom->pixelToCoord(r.left()));
        // Pixel edges are used: right + 1 is the outer edge of the last pixel, so a 100-pixel band
        // covers 100 pixels of data.
        const double k2 = fromAxisX(state_, bottom->pixelToCoord(r.right() + 1));
        v.xLo = std::min(k1, k2);
        v.xHi = std::max(k1, k2);
    }
    if (zoomY && size_t(a) < v.y.size()) {
        const QCPAxis* left = ar->axis(QCPAxis::atLeft);
        const double y1 = left->pixelToCoord(r.bottom() + 1);
        const double y2 = left->pixelToCoord(r.top());
        // Only the zoomed axis's Y range changes; the other axes keep theirs from the current
        // view.
        v.y[size_t(a)] = {std::min(y1, y2), std::max(y1, y2)};
    }
    // The new step goes on a copy of the stack and is swapped in.
    std::vector<View> stack = zoomStack_;
    stack.push_back(std::move(v));
    zoomStack_.swap(stack);
    applyView(zoomStack_.back());
    plot_->replot();
    // zoomedIn is emitted before the new depth is signalled.
    emit zoomedIn();
    emit zoomChanged(zoomDepth());
    return true;
}

bool ChartWidget::undoZoom() {
    if (zoomStack_.empty()) return false;
    // Popping the last step falls back to the data-based view.
    zoomStack_.pop_back();
    applyView(currentView());
    plot_->replot();
    emit zoomChanged(zoomDepth());
    return true;
}

// Does nothing, and signals nothing, when there is no zoom step.
void ChartWidget::clearZoom() {
    if (zoomStack_.empty()) return;
    zoomStack_.clear();
    applyView(currentView());
    plot_->replot();
    emit zoomChanged(0);
}

void ChartWidget::onRubberBand(const QRect& rect) {
    zoomToPixels(rect);
}

std::pair<double, double> ChartWidget::visibleXRange() const {
    // Without axes, the view is reported; otherwise axis 0's live range, turned back into chart
    // units.
    if (axisRects_.empty()) {
        const View v = currentView();
        return {v.xLo, v.xHi};
    }
    const QCPRange r = axisRects_.front()->axis(QCPAxis::atBottom)->range();
    return {fromAxisX(state_, r.lower), fromAxisX(state_, r.upper)};
}

std::pair<double, double> ChartWidget::visibleYRange(int axis) const {
    // An index with no axis gives NaN for both ends.
    if (axis < 0 || size_t(axis) >= axisRects_.size()) return {kNaN, kNaN};
    const QCPRange r = axisRects_[size_t(axis)]->axis(QCPAxis::atLeft)->range();
    return {r.lower, r.upper};
}

// ---- Geometry ---------------------------------------------------------------------------------

QRect ChartWidget::plotRect() const {
    // The union of every rect, including the gaps between stacked rects; empty when there are no
    // axes.
    QRect u;
    for (const QCPAxisRect* r : axisRects_)
        u = u.united(r->rect());
    return u;
}

QRect ChartWidget::axisRect(int axis) const {
    if (axis < 0 || size_t(axis) >= axisRects_.size()) return {};
    return axisRects_[size_t(axis)]->rect();
}

// -1 outside the plotting area. A pixel in a gap between stacked rects goes to the nearer one; for
// example, rect 0 ending at y 199 and rect 1 starting at 210 put y 203 on axis 0 (4 pixels against
// 7).
int ChartWidget::axisIndexAt(const QPoint& pixel) const {
    const QRect all = plotRect();
    if (!all.contains(pixel)) return -1;
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t a = 0; a < axisRects_.size(); ++a) {
        const QRect r = axisRects_[a]->rect();
        if (r.contains(pixel)) return int(a);
        // Between two stacked axes: the nearer one.
        const int d = pixel.y() < r.top() ? r.top() - pixel.y() : pixel.y() - r.bottom();
        if (d < bestDistance) {
            bestDistance = d;
            best = int(a);
        }
    }
    return best;
}

// Always uses axis 0's scales, even for a pixel over another stacked axis. With no plotting area
// it returns false and leaves x and y untouched, so callers pass NaN in.
bool ChartWidget::pixelToGraph(const QPointF& pixel, double* x, double* y) const {
    if (axisRects_.empty() || plotRect().isEmpty()) return false;
    const QCPAxisRect* r = axisRects_.front();
    if (x) *x = fromAxisX(state_, r->axis(QCPAxis::atBottom)->pixelToCoord(pixel.x()));
    if (y) *y = r->axis(QCPAxis::atLeft)->pixelToCoord(pixel.y());
    return true;
}

// An axis index out of range gives a NaN point.
QPointF ChartWidget::graphToPixel(double x, double y, int axis) const {
    if (axis < 0 || size_t(axis) >= axisRects_.size()) return {kNaN, kNaN};
    const QCPAxisRect* r = axisRects_[size_t(axis)];
    return {r->axis(QCPAxis::atBottom)->coordToPixel(toAxisX(state_, x)),
            r->axis(QCPAxis::atLeft)->coordToPixel(y)};
}

int ChartWidget::annotationAt(const QPointF& pixel) const {
    // Hot spots work only while graph annotations are shown.
    if (!state_.showGraphAnnotations || axisRects_.empty()) return -1;
    // Annotations are clipped to axis 0; what is cut off cannot be hit.
    if (!axisRects_.front()->rect().contains(pixel.toPoint())) return -1;
    int best = -1;
    // Only annotations within kHitTolerance pixels of their symbol or text box are hit.
    double bestDistance = kHitTolerance;
    for (int i = 0; i < plot_->itemCount(); ++i) {
        // Vertical lines and the table are other item types and are skipped here.
        const auto* item = dynamic_cast<const AnnotationItem*>(plot_->item(i));
        if (!item) continue;
        const double d = item->selectTest(pixel, false, nullptr);
        // On a tie the later one wins: it is drawn on top.
        if (d >= 0 && d <= bestDistance) {
            bestDistance = d;
            best = item->index();
        }
    }
    return best;
}

QRect ChartWidget::tableRect() const {
    // The same layout as TableItem draws, worked out from the current state and the present
    // plotting area.
    return layoutTable(state_, plotRect(), tableMinPixels_).rect;
}

QFont ChartWidget::tableFont() const {
    return tableFontOf(state_, tableMinPixels_);
}

QColor ChartWidget::tableBackColor() const {
    return tableBackground(state_);
}

// ---- Pointer ---------------------------------------------------------------------------------

QCursor ChartWidget::crossCursor() {
    // The cross is drawn white and 3 pixels wide under a black 1-pixel cross, so it shows on light
    // and dark backgrounds alike. The hotspot is the centre of the 32×32 pixmap.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    {
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::white, 3));
        painter.drawLine(6, 6, 26, 26);
        painter.drawLine(6, 26, 26, 6);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(6, 6, 26, 26);
        painter.drawLine(6, 26, 26, 6);
    }
    return QCursor(pm, 16, 16);
}

void ChartWidget::setPointer(ChartPointer pointer) {
    // The choice is stored as well as applied, to the plot rather than to the widget.
    pointer_ = pointer;
    switch (pointer) {
    case ChartPointer::Arrow:
        plot_->setCursor(Qt::ArrowCursor);
        break;
    case ChartPointer::Text:
        plot_->setCursor(Qt::IBeamCursor);
        break;
    case ChartPointer::Cross:
        plot_->setCursor(crossCursor());
        break;
    }
}

// ---- Mouse -----------------------------------------------------------------------------------

bool ChartWidget::handlePress(QMouseEvent* e) {
    // Each press resets the double-click mark. Only a left press can later become a click.
    const QPoint pos = e->position().toPoint();
    lastMouse_ = pos;
    pressPos_ = pos;
    pressIsDoubleClick_ = false;
    pressActive_ = e->button() == Qt::LeftButton;
    if (e->button() == Qt::LeftButton && state_.table.movable) {
        const QRect tr = tableRect();
        // A left press on a movable table starts a drag. The table's offset within the plotting
        // area is stored so moves are applied relative to it, and the press is kept from
        // QCustomPlot.
        if (!tr.isEmpty() && tr.contains(pos)) {
            draggingTable_ = true;
            const QRect area = plotRect();
            tableDragOrigin_ = QPoint(tr.left() - area.left(), tr.top() - area.top());
            return true;
        }
    }
    const bool zoomable = e->button() == Qt::LeftButton && state_.zoomMode != ZoomMode::None &&
                          plotRect().contains(pos);
    // Set before QCustomPlot sees the press, so a rubber band starts only for left presses inside
    // the plotting area with zooming on.
    plot_->setSelectionRectMode(zoomable ? QCP::srmCustom : QCP::srmNone);
    return false;
}

bool ChartWidget::handleMove(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    lastMouse_ = pos;
    if (draggingTable_) {
        const QRect area = plotRect();
        const QRect tr = tableRect();
        // New offset = offset at the press + mouse travel. For example, origin (20, 30), press
        // (100, 100) and mouse at (150, 90) give (70, 20).
        const int nx = tableDragOrigin_.x() + pos.x() - pressPos_.x();
        const int ny = tableDragOrigin_.y() + pos.y() - pressPos_.y();
        // The stored offset is kept inside the plotting area; a table larger than the area is held
        // at 0.
        state_.table.x = std::clamp(nx, 0, std::max(0, area.width() - tr.width()));
        state_.table.y = std::clamp(ny, 0, std::max(0, area.height() - tr.height()));
        // Only the state changes and a queued replot draws it; no rebuild runs during a drag.
        plot_->replot(QCustomPlot::rpQueuedReplot);
        return true;
    }
    double x = kNaN, y = kNaN;
    // x and y stay NaN when there is no plotting area.
    pixelToGraph(pos, &x, &y);
    emit mouseMoved(pos, x, y, plotRect().contains(pos));
    return false;
}

bool ChartWidget::handleRelease(QMouseEvent* e, bool* wasClick) {
    const QPoint pos = e->position().toPoint();
    lastMouse_ = pos;
    if (draggingTable_) {
        draggingTable_ = false;
        pressActive_ = false;
        plot_->replot();
        // The table's final offset is reported once, at the end of the drag.
        emit tableMoved(state_.table.x, state_.table.y);
        return true;
    }
    *wasClick = pressActive_ && e->button() == Qt::LeftButton && !pressIsDoubleClick_ &&
                (pos - pressPos_).manhattanLength() <= kClickSlop;
    pressActive_ = false;
    return false;
}

void ChartWidget::afterRelease(QMouseEvent* e, bool wasClick) {
    // The rubber band is turned off after each release, so the next press decides afresh.
    plot_->setSelectionRectMode(QCP::srmNone);
    if (!wasClick) return;
    const QPoint pos = e->position().toPoint();
    if (state_.allowGraphAnnotHotSpots) {
        const int index = annotationAt(pos);
        // The hot spot is reported before the general click signal.
        if (index >= 0) emit annotationHotSpot(index, false);
    }
    double x = kNaN, y = kNaN;
    pixelToGraph(pos, &x, &y);
    emit clicked(pos, x, y, plotRect().contains(pos));
}

void ChartWidget::handleDoubleClick(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    lastMouse_ = pos;
    pressPos_ = pos;
    // Marks this press so its release is not reported as a second single click.
    pressIsDoubleClick_ = true;
    pressActive_ = false;
    if (e->button() == Qt::LeftButton && state_.allowGraphAnnotHotSpots) {
        const int index = annotationAt(pos);
        if (index >= 0) emit annotationHotSpot(index, true);
    }
}

// ---- Customisation ---------------------------------------------------------------------------

bool ChartWidget::customize() {
    // The dialog edits a copy, so a cancelled dialog leaves the chart untouched. A set
    // customizeHandler_ replaces the standard dialog.
    ChartState copy = state_;
    const bool accepted = customizeHandler_ ? customizeHandler_(copy, customizePages_, this)
                                            : runChartCustomizeDialog(copy, customizePages_, this);
    lastCustomizeAccepted_ = accepted;
    if (accepted) {
        state_ = std::move(copy);
        // refresh() keeps the zoom steps when the number of axes did not change.
        refresh();
    }
    emit customizeDialogClosed(accepted);
    return accepted;
}

// ---- Rendering -------------------------------------------------------------------------------

void ChartWidget::renderTo(QCPPainter* painter, const QRectF& target, QSize logicalSize) {
    // The logical size is the size the chart is laid out at. It defaults to the plot's present
    // size, then to sizeHint().
    QSize logical = logicalSize.isEmpty() ? plot_->size() : logicalSize;
    if (logical.isEmpty()) logical = sizeHint();
    if (!painter || !painter->isActive() || target.isEmpty()) return;
    painter->save();
    painter->translate(target.topLeft());
    // The logical size is scaled onto the target. For example, a 640×400 chart on a 1280×800
    // target is drawn at twice the size.
    painter->scale(target.width() / logical.width(), target.height() / logical.height());
    plot_->toPainter(painter, logical.width(), logical.height());
    painter->restore();
    // The plot was laid out at the logical size; put the widget's own layout back.
    plot_->syncViewport();
    // The replot redraws the widget at its own size after toPainter() laid it out at the logical
    // size.
    plot_->replot();
}

void ChartWidget::renderTo(QPainter* painter, const QRectF& target, QSize logicalSize) {
    if (!painter || !painter->isActive() || target.isEmpty()) return;
    QSize logical = logicalSize.isEmpty() ? plot_->size() : logicalSize;
    if (logical.isEmpty()) logical = sizeHint();
    // The chart is first recorded into a QPicture through a QCustomPlot painter, since toPainter()
    // needs one, then played back onto the plain painter.
    QPicture picture;
    {
        QCPPainter recorder;
        if (!recorder.begin(&picture)) return;
        // Vectorised mode with no caching records shapes and text rather than cached pixmaps.
        recorder.setMode(QCPPainter::pmVectorized);
        recorder.setMode(QCPPainter::pmNoCaching);
        renderTo(&recorder, QRectF(QPointF(0, 0), QSizeF(logical)), logical);
        recorder.end();
    }
    painter->save();
    painter->translate(target.topLeft());
    painter->scale(target.width() / logical.width(), target.height() / logical.height());
    // The playback is clipped to the logical area, so nothing spills beyond the target.
    painter->setClipRect(QRectF(QPointF(0, 0), QSizeF(logical)), Qt::IntersectClip);
    painter->drawPicture(0, 0, picture);
    painter->restore();
}

bool ChartWidget::renderTo(QPaintDevice* device, const QRectF& target, QSize logicalSize) {
    if (!device) return false;
    QCPPainter painter;
    if (!painter.begin(device)) return false;
    // Paged devices such as printers and PDF writers get vector output without cached pixmaps.
    if (dynamic_cast<QPagedPaintDevice*>(device)) {
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
    }
    renderTo(&painter, target, logicalSize);
    painter.end();
    // True once the painter began, even when renderTo() then drew nothing because the target was
    // empty.
    return true;
}

QImage ChartWidget::renderImage(QSize size) {
    // An empty size falls back to the plot's size, then to sizeHint().
    if (size.isEmpty()) size = plot_->size().isEmpty() ? sizeHint() : plot_->size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The image is filled with the desk colour first, so transparent parts of the chart show that
    // colour.
    image.fill(state_.deskColor);
    {
        QCPPainter painter(&image);
        renderTo(&painter, QRectF(QPointF(0, 0), QSizeF(size)), size);
    }
    return image;
}

} // namespace plat
