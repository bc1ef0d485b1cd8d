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

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A press and release closer than this (Manhattan distance) is a click, as QCustomPlot decides.
constexpr int kClickSlop = 3;
// Smallest rubber band that zooms, in pixels along the zoomed direction.
constexpr int kMinZoomPixels = 3;
// Annotations are hit this close to their symbol or text.
constexpr double kHitTolerance = 4.0;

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

double toAxisX(const ChartState& s, double x) {
    return s.dateTimeX ? chartDaysToAxisSeconds(x) : x;
}
double fromAxisX(const ChartState& s, double k) {
    return s.dateTimeX ? chartAxisSecondsToDays(k) : k;
}

QColor orText(const QColor& c, const ChartState& s) {
    return c.isValid() ? c : s.textColor;
}

// A range that QCustomPlot can draw: ordered, finite, not empty.
std::pair<double, double> usableRange(double lo, double hi, double minHalfSpan) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {0.0, 1.0};
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo < minHalfSpan * 2) {
        const double mid = (lo + hi) / 2;
        lo = mid - minHalfSpan;
        hi = mid + minHalfSpan;
    }
    return {lo, hi};
}

QFont tableFontOf(const ChartState& s) {
    return s.labelFont.toQFont(s.table.textSize);
}

struct TableLayout {
    QRect rect;
    std::vector<int> columnWidths;
    int rowHeight = 0;
};

bool tableCellBold(const TableAnnotation& t, int row, int column) {
    return row < t.headerRows || (t.headerColumn && column == 0);
}

TableLayout layoutTable(const ChartState& s, const QRect& plotArea) {
    TableLayout l;
    const TableAnnotation& t = s.table;
    if (!t.show || t.rows() == 0 || t.columns() == 0 || plotArea.isEmpty()) return l;
    QFont normal = tableFontOf(s);
    QFont bold = normal;
    bold.setBold(true);
    const QFontMetrics fmNormal(normal), fmBold(bold);
    constexpr int pad = 4;
    l.rowHeight = std::max(fmNormal.height(), fmBold.height()) + 2;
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
    const int h = l.rowHeight * t.rows() + 2;
    w += 2;
    // Pushed back inside the plotting area as far as it fits; the stored position stays.
    int left = plotArea.left() + t.x;
    int top = plotArea.top() + t.y;
    left = std::max(plotArea.left(), std::min(left, plotArea.left() + plotArea.width() - w));
    top = std::max(plotArea.top(), std::min(top, plotArea.top() + plotArea.height() - h));
    l.rect = QRect(left, top, w, h);
    return l;
}

// Pixels from a point to a filled rectangle: 0 inside, -1 for an empty rectangle.
double distanceToRect(const QRectF& r, const QPointF& p) {
    if (r.isEmpty()) return -1;
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

// ---- Items -------------------------------------------------------------------------------------

// A graph annotation: symbol and text at graph coordinates of axis 0.
class AnnotationItem : public QCPAbstractItem {
public:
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
        if (annotation_.type == AnnotationType::None) return {};
        const QPointF c = position_->pixelPosition();
        return QRectF(c.x() - kSymbol, c.y() - kSymbol, 2 * kSymbol, 2 * kSymbol);
    }
    QRectF textRect() const {
        if (annotation_.text.isEmpty()) return {};
        const QPointF c = position_->pixelPosition();
        const QFontMetricsF fm(font_);
        const double w = fm.horizontalAdvance(annotation_.text);
        const double left = annotation_.type == AnnotationType::None ? c.x() : c.x() + kSymbol + 3;
        return QRectF(left, c.y() - fm.height() / 2, w, fm.height());
    }
    QRectF hitRect() const { return symbolRect().united(textRect()); }

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const override {
        Q_UNUSED(details)
        if (onlySelectable && !mSelectable) return -1;
        return distanceToRect(hitRect(), pos);
    }

protected:
    void draw(QCPPainter* painter) override {
        const QPointF c = position_->pixelPosition();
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
            painter->drawEllipse(c, 2.5, 2.5);
            break;
        case AnnotationType::Square:
            painter->drawRect(symbolRect().adjusted(1, 1, -1, -1));
            break;
        case AnnotationType::None:
            break;
        }
        if (!annotation_.text.isEmpty()) {
            painter->setFont(font_);
            painter->drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                              annotation_.text);
        }
    }

private:
    static constexpr double kSymbol = 5.0;
    int index_;
    GraphAnnotation annotation_;
    QFont font_;
    QColor color_;
    QCPItemPosition* position_;
};

// A vertical line over every stacked axis at an X of the chart.
class VertLineItem : public QCPAbstractItem {
public:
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
    QRect clipRect() const override { return owner_->plotRect().adjusted(0, 0, 1, 1); }
    void draw(QCPPainter* painter) override {
        const QRect area = owner_->plotRect();
        if (!keyAxis_ || area.isEmpty()) return;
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
            const QRect r = owner_->axisRect(a);
            if (!r.isEmpty()) painter->drawLine(QPointF(px, r.top()), QPointF(px, r.bottom() + 1));
        }
        if (!line_.text.isEmpty()) {
            painter->setFont(font_);
            painter->drawText(QPointF(px + 3, area.top() + QFontMetricsF(font_).ascent() + 2),
                              line_.text);
        }
    }

private:
    const ChartWidget* owner_;
    QPointer<QCPAxis> keyAxis_;
    VertLineAnnotation line_;
    double key_;
    QFont font_;
    QColor color_;
};

// The table annotation; reads the state at every draw so that a drag shows at once.
class TableItem : public QCPAbstractItem {
public:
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
        const TableLayout l = layoutTable(s, owner_->plotRect());
        if (l.rect.isEmpty()) return;
        painter->setPen(Qt::NoPen);
        painter->setBrush(t.backColor);
        painter->drawRect(l.rect);
        const QColor dark = s.textColor;
        const QColor light(255, 255, 255);
        switch (t.border) {
        case TableBorder::Line:
            painter->setPen(QPen(dark, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(l.rect.adjusted(0, 0, -1, -1));
            break;
        case TableBorder::Inset:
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
            painter->setPen(QPen(QColor(0, 0, 0, 128), 2));
            painter->drawLine(l.rect.bottomLeft() + QPoint(3, 1),
                              l.rect.bottomRight() + QPoint(1, 1));
            painter->drawLine(l.rect.topRight() + QPoint(1, 3),
                              l.rect.bottomRight() + QPoint(1, 1));
            break;
        case TableBorder::None:
            break;
        }
        QFont normal = tableFontOf(s);
        QFont bold = normal;
        bold.setBold(true);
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

} // namespace

// ---- The plot: mouse events go through the widget first -------------------------------------

class ChartPlot : public QCustomPlot {
public:
    explicit ChartPlot(ChartWidget* owner)
        : QCustomPlot(owner)
        , owner_(owner) {}

    void syncViewport() {
        if (viewport() != rect()) setViewport(rect());
    }

protected:
    void updateLayout() override {
        QCustomPlot::updateLayout();
        if (owner_->balanceAxisHeights()) QCustomPlot::updateLayout();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!owner_->handlePress(e)) QCustomPlot::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!owner_->handleMove(e)) QCustomPlot::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        bool click = false;
        if (owner_->handleRelease(e, &click)) return;
        QCustomPlot::mouseReleaseEvent(e);
        owner_->afterRelease(e, click);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QCustomPlot::mouseDoubleClickEvent(e);
        owner_->handleDoubleClick(e);
    }

private:
    ChartWidget* owner_;
};

// ---- ChartWidget ------------------------------------------------------------------------------

namespace {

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
    connect(plot_->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& r, QMouseEvent*) { onRubberBand(r); });
    rebuild();
}

ChartWidget::~ChartWidget() = default;

QSize ChartWidget::sizeHint() const {
    return QSize(640, 400);
}
QSize ChartWidget::minimumSizeHint() const {
    return QSize(160, 120);
}

void ChartWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    plot_->setGeometry(rect());
}

QCustomPlot* ChartWidget::plot() const {
    return plot_;
}

void ChartWidget::setState(const ChartState& state) {
    state_ = state;
    setZoomStack({});
    rebuild();
}

void ChartWidget::refresh() {
    if (!zoomStack_.empty() && int(zoomStack_.back().y.size()) != state_.axisCount())
        setZoomStack({});
    rebuild();
}

void ChartWidget::reinitAndReset() {
    setZoomStack({});
    rebuild();
}

void ChartWidget::setZoomStack(std::vector<View> stack) {
    const bool changed = stack.size() != zoomStack_.size();
    zoomStack_ = std::move(stack);
    if (changed) emit zoomChanged(zoomDepth());
}

ChartWidget::View ChartWidget::baseView() const {
    const ChartState& s = state_;
    const int axes = s.axisCount();
    constexpr double inf = std::numeric_limits<double>::infinity();
    double xMin = inf, xMax = -inf;
    std::vector<double> yMin(size_t(axes), inf), yMax(size_t(axes), -inf);
    for (int sub = 0; sub < s.subsets(); ++sub) {
        const size_t a = size_t(s.axisOfSubset(sub));
        for (int p = 0; p < s.points(); ++p) {
            const float y = s.y(sub, p);
            const double x = s.x(sub, p);
            if (s.isNull(y) || !std::isfinite(x)) continue;
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            yMin[a] = std::min(yMin[a], double(y));
            yMax[a] = std::max(yMax[a], double(y));
        }
    }
    View v;
    double lo = xMin <= xMax ? xMin : 0.0;
    double hi = xMin <= xMax ? xMax : 1.0;
    if (s.xScaleControl == ScaleControl::ManualMin ||
        s.xScaleControl == ScaleControl::ManualMinAndMax)
        lo = s.manualMinX;
    if (s.xScaleControl == ScaleControl::ManualMax ||
        s.xScaleControl == ScaleControl::ManualMinAndMax)
        hi = s.manualMaxX;
    std::tie(v.xLo, v.xHi) = usableRange(lo, hi, s.dateTimeX ? 1.0 / 86400.0 : 0.5);
    for (int a = 0; a < axes; ++a) {
        const YAxisSettings ya = s.yAxis(a);
        double ylo = 0.0, yhi = 1.0;
        if (yMin[size_t(a)] <= yMax[size_t(a)]) {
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
    return zoomStack_.empty() ? baseView() : zoomStack_.back();
}

void ChartWidget::rebuild() {
    ChartPlot* p = plot_;
    const ChartState& s = state_;
    if (p->geometry() != rect()) p->setGeometry(rect());
    p->syncViewport();
    p->clearItems();
    p->clearPlottables();
    axisRects_.clear();
    axisRows_.clear();
    p->plotLayout()->clear();
    delete marginGroup_;
    marginGroup_ = new QCPMarginGroup(p);
    p->setBackground(QBrush(s.deskColor));

    QCPLayoutGrid* grid = p->plotLayout();
    grid->setRowSpacing(0);
    int row = 0;
    // Titles and a legend above or below take their natural height; the axes share the rest.
    auto addFixedRow = [&](QCPLayoutElement* e) {
        grid->addElement(row, 0, e);
        grid->setRowStretchFactor(row, 0.0001);
        ++row;
    };
    if (!s.mainTitle.trimmed().isEmpty()) {
        auto* t = new QCPTextElement(p, s.mainTitle, s.titleFont.toQFont());
        t->setTextColor(s.textColor);
        addFixedRow(t);
    }
    // ---- blank subtitle line (added for Kavex's graph window) ----
    // A subtitle of blanks still takes its line, as the program's " " asks: the graph window's
    // read-out panel sits there, over the chart's top-left corner, instead of over the legend.
    if (!s.subTitle.isEmpty()) {
        auto* t = new QCPTextElement(p, s.subTitle, s.subTitleFont.toQFont());
        t->setTextColor(s.textColor);
        addFixedRow(t);
    }
    // ---- end of blank subtitle line ----
    QCPLegend* legend = s.showLegend && s.subsets() > 0 ? makeLegend(s) : nullptr;
    if (legend && s.legendLocation == LegendLocation::Top) addFixedRow(legend);

    const int axes = s.axisCount();
    const std::vector<double> shares = s.axisShares();
    const QFont labelFont = s.labelFont.toQFont();
    QSharedPointer<QCPAxisTicker> ticker;
    if (s.dateTimeX) {
        QSharedPointer<QCPAxisTickerDateTime> t(new QCPAxisTickerDateTime);
        // UTC keys for naive date-times: labels show the stored time without any shift.
        t->setDateTimeSpec(Qt::UTC);
        ticker = t;
    } else {
        ticker = QSharedPointer<QCPAxisTicker>(new QCPAxisTicker);
    }
    for (int a = 0; a < axes; ++a) {
        auto* r = new QCPAxisRect(p, true);
        grid->addElement(row, 0, r);
        grid->setRowStretchFactor(row, std::max(shares[size_t(a)], 0.001));
        axisRows_.push_back(row);
        ++row;
        r->setMarginGroup(QCP::msLeft | QCP::msRight, marginGroup_);
        // Stacked axes sit close together, a few pixels for the separator between them.
        r->setMinimumMargins(QMargins(15, a == 0 ? 12 : 3, 15, a == axes - 1 ? 15 : 3));
        r->setBackground(QBrush(s.graphBackColor));
        r->setRangeDrag(Qt::Orientations());
        r->setRangeZoom(Qt::Orientations());
        for (QCPAxis* ax : r->axes())
            styleAxis(ax, s, labelFont);
        QCPAxis* bottom = r->axis(QCPAxis::atBottom);
        QCPAxis* left = r->axis(QCPAxis::atLeft);
        QCPAxis* top = r->axis(QCPAxis::atTop);
        QCPAxis* right = r->axis(QCPAxis::atRight);
        bottom->setTicker(ticker);
        bottom->grid()->setVisible(s.gridLines == GridLines::XAxis ||
                                   s.gridLines == GridLines::YPlusXAxis);
        left->grid()->setVisible(s.gridLines == GridLines::YAxis ||
                                 s.gridLines == GridLines::YPlusXAxis);
        left->setLabel(s.yAxis(a).label);
        // The top and right axes only frame the plotting area.
        for (QCPAxis* frame : {top, right}) {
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
        axisRects_.push_back(r);
    }
    if (legend && s.legendLocation == LegendLocation::Bottom) addFixedRow(legend);
    if (legend &&
        (s.legendLocation == LegendLocation::Left || s.legendLocation == LegendLocation::Right)) {
        const Qt::Alignment side =
            s.legendLocation == LegendLocation::Left ? Qt::AlignLeft : Qt::AlignRight;
        axisRects_.front()->insetLayout()->addElement(legend, Qt::AlignTop | side);
        legend->setBrush(QBrush(s.deskColor));
        legend->setBorderPen(QPen(s.textColor));
    }
    if (legend) legend->setLayer(QStringLiteral("legend"));

    // Curves. Null Y becomes NaN, which breaks the line; points further apart than the gap
    // threshold get a NaN between them for the same effect.
    const double gap = s.lineGapThreshold > 0 ? s.lineGapThreshold * (s.dateTimeX ? 86400.0 : 1.0)
                                              : std::numeric_limits<double>::infinity();
    const int width = std::clamp(s.lineWidth, 1, 10);
    for (int sub = 0; sub < s.subsets(); ++sub) {
        QCPAxisRect* r = axisRects_[size_t(s.axisOfSubset(sub))];
        QCPGraph* g = p->addGraph(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
        std::vector<std::pair<double, double>> pts;
        pts.reserve(size_t(s.points()));
        for (int i = 0; i < s.points(); ++i) {
            const double x = s.x(sub, i);
            if (!std::isfinite(x)) continue;
            const float y = s.y(sub, i);
            pts.emplace_back(toAxisX(s, x), s.isNull(y) ? kNaN : double(y));
        }
        std::stable_sort(pts.begin(), pts.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QVector<QCPGraphData> data;
        data.reserve(qsizetype(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i > 0 && pts[i].first - pts[i - 1].first > gap)
                data.append(QCPGraphData((pts[i].first + pts[i - 1].first) / 2, kNaN));
            data.append(QCPGraphData(pts[i].first, pts[i].second));
        }
        g->data()->set(data, true);
        g->setPen(QPen(s.subsetColor(sub), width));
        g->setLineStyle(s.plottingMethod == PlottingMethod::Points ? QCPGraph::lsNone
                                                                   : QCPGraph::lsLine);
        if (s.plottingMethod != PlottingMethod::Line)
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 3.0 + width));
        const QString label = s.subsetLabel(sub);
        g->setName(label.isEmpty() ? QStringLiteral("Subset %1").arg(sub + 1) : label);
        if (legend) g->addToLegend(legend);
    }

    // Annotations, drawn over the curves in index order.
    if (s.showVertLineAnnotations) {
        const QFont f = s.labelFont.toQFont(s.lineAnnotationTextSize);
        for (const auto& [index, line] : s.vertLines()) {
            if (!std::isfinite(line.x)) continue;
            new VertLineItem(p, this, axisRects_.front()->axis(QCPAxis::atBottom), line,
                             toAxisX(s, line.x), f, orText(line.color, s));
        }
    }
    if (s.showGraphAnnotations) {
        const QFont f = s.labelFont.toQFont(s.graphAnnotationTextSize);
        for (const auto& [index, a] : s.graphAnnotations()) {
            if (!a.isVisible()) continue;
            auto* item = new AnnotationItem(p, axisRects_.front(), index, a, f, orText(a.color, s));
            item->setCoords(toAxisX(s, a.x), a.y);
        }
    }
    if (s.table.show) new TableItem(p, this);

    applyView(currentView());
    p->replot();
}

void ChartWidget::applyView(const View& v) {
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
        if (std::abs(grid->rowStretchFactors().value(row) - want) > 0.5) {
            grid->setRowStretchFactor(row, want);
            changed = true;
        }
    }
    return changed;
}

// ---- Zoom ------------------------------------------------------------------------------------

bool ChartWidget::zoomToPixels(const QRect& pixels) {
    if (state_.zoomMode == ZoomMode::None || axisRects_.empty()) return false;
    const QRect band = pixels.normalized();
    const int a = axisIndexAt(band.center());
    if (a < 0) return false;
    QCPAxisRect* ar = axisRects_[size_t(a)];
    const QRect r = band.intersected(ar->rect());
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
        const double k2 = fromAxisX(state_, bottom->pixelToCoord(r.right() + 1));
        v.xLo = std::min(k1, k2);
        v.xHi = std::max(k1, k2);
    }
    if (zoomY && size_t(a) < v.y.size()) {
        const QCPAxis* left = ar->axis(QCPAxis::atLeft);
        const double y1 = left->pixelToCoord(r.bottom() + 1);
        const double y2 = left->pixelToCoord(r.top());
        v.y[size_t(a)] = {std::min(y1, y2), std::max(y1, y2)};
    }
    std::vector<View> stack = zoomStack_;
    stack.push_back(std::move(v));
    zoomStack_.swap(stack);
    applyView(zoomStack_.back());
    plot_->replot();
    emit zoomedIn();
    emit zoomChanged(zoomDepth());
    return true;
}

bool ChartWidget::undoZoom() {
    if (zoomStack_.empty()) return false;
    zoomStack_.pop_back();
    applyView(currentView());
    plot_->replot();
    emit zoomChanged(zoomDepth());
    return true;
}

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
    if (axisRects_.empty()) {
        const View v = currentView();
        return {v.xLo, v.xHi};
    }
    const QCPRange r = axisRects_.front()->axis(QCPAxis::atBottom)->range();
    return {fromAxisX(state_, r.lower), fromAxisX(state_, r.upper)};
}

std::pair<double, double> ChartWidget::visibleYRange(int axis) const {
    if (axis < 0 || size_t(axis) >= axisRects_.size()) return {kNaN, kNaN};
    const QCPRange r = axisRects_[size_t(axis)]->axis(QCPAxis::atLeft)->range();
    return {r.lower, r.upper};
}

// ---- Geometry ---------------------------------------------------------------------------------

QRect ChartWidget::plotRect() const {
    QRect u;
    for (const QCPAxisRect* r : axisRects_)
        u = u.united(r->rect());
    return u;
}

QRect ChartWidget::axisRect(int axis) const {
    if (axis < 0 || size_t(axis) >= axisRects_.size()) return {};
    return axisRects_[size_t(axis)]->rect();
}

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

bool ChartWidget::pixelToGraph(const QPointF& pixel, double* x, double* y) const {
    if (axisRects_.empty() || plotRect().isEmpty()) return false;
    const QCPAxisRect* r = axisRects_.front();
    if (x) *x = fromAxisX(state_, r->axis(QCPAxis::atBottom)->pixelToCoord(pixel.x()));
    if (y) *y = r->axis(QCPAxis::atLeft)->pixelToCoord(pixel.y());
    return true;
}

QPointF ChartWidget::graphToPixel(double x, double y, int axis) const {
    if (axis < 0 || size_t(axis) >= axisRects_.size()) return {kNaN, kNaN};
    const QCPAxisRect* r = axisRects_[size_t(axis)];
    return {r->axis(QCPAxis::atBottom)->coordToPixel(toAxisX(state_, x)),
            r->axis(QCPAxis::atLeft)->coordToPixel(y)};
}

int ChartWidget::annotationAt(const QPointF& pixel) const {
    if (!state_.showGraphAnnotations || axisRects_.empty()) return -1;
    // Annotations are clipped to axis 0; what is cut off cannot be hit.
    if (!axisRects_.front()->rect().contains(pixel.toPoint())) return -1;
    int best = -1;
    double bestDistance = kHitTolerance;
    for (int i = 0; i < plot_->itemCount(); ++i) {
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
    return layoutTable(state_, plotRect()).rect;
}

// ---- Pointer ---------------------------------------------------------------------------------

QCursor ChartWidget::crossCursor() {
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
    const QPoint pos = e->position().toPoint();
    lastMouse_ = pos;
    pressPos_ = pos;
    pressIsDoubleClick_ = false;
    pressActive_ = e->button() == Qt::LeftButton;
    if (e->button() == Qt::LeftButton && state_.table.movable) {
        const QRect tr = tableRect();
        if (!tr.isEmpty() && tr.contains(pos)) {
            draggingTable_ = true;
            const QRect area = plotRect();
            tableDragOrigin_ = QPoint(tr.left() - area.left(), tr.top() - area.top());
            return true;
        }
    }
    const bool zoomable = e->button() == Qt::LeftButton && state_.zoomMode != ZoomMode::None &&
                          plotRect().contains(pos);
    plot_->setSelectionRectMode(zoomable ? QCP::srmCustom : QCP::srmNone);
    return false;
}

bool ChartWidget::handleMove(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    lastMouse_ = pos;
    if (draggingTable_) {
        const QRect area = plotRect();
        const QRect tr = tableRect();
        const int nx = tableDragOrigin_.x() + pos.x() - pressPos_.x();
        const int ny = tableDragOrigin_.y() + pos.y() - pressPos_.y();
        state_.table.x = std::clamp(nx, 0, std::max(0, area.width() - tr.width()));
        state_.table.y = std::clamp(ny, 0, std::max(0, area.height() - tr.height()));
        plot_->replot(QCustomPlot::rpQueuedReplot);
        return true;
    }
    double x = kNaN, y = kNaN;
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
        emit tableMoved(state_.table.x, state_.table.y);
        return true;
    }
    *wasClick = pressActive_ && e->button() == Qt::LeftButton && !pressIsDoubleClick_ &&
                (pos - pressPos_).manhattanLength() <= kClickSlop;
    pressActive_ = false;
    return false;
}

void ChartWidget::afterRelease(QMouseEvent* e, bool wasClick) {
    plot_->setSelectionRectMode(QCP::srmNone);
    if (!wasClick) return;
    const QPoint pos = e->position().toPoint();
    if (state_.allowGraphAnnotHotSpots) {
        const int index = annotationAt(pos);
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
    pressIsDoubleClick_ = true;
    pressActive_ = false;
    if (e->button() == Qt::LeftButton && state_.allowGraphAnnotHotSpots) {
        const int index = annotationAt(pos);
        if (index >= 0) emit annotationHotSpot(index, true);
    }
}

// ---- Customisation ---------------------------------------------------------------------------

bool ChartWidget::customize() {
    ChartState copy = state_;
    const bool accepted = customizeHandler_ ? customizeHandler_(copy, customizePages_, this)
                                            : runChartCustomizeDialog(copy, customizePages_, this);
    lastCustomizeAccepted_ = accepted;
    if (accepted) {
        state_ = std::move(copy);
        refresh();
    }
    emit customizeDialogClosed(accepted);
    return accepted;
}

// ---- Rendering -------------------------------------------------------------------------------

void ChartWidget::renderTo(QCPPainter* painter, const QRectF& target, QSize logicalSize) {
    QSize logical = logicalSize.isEmpty() ? plot_->size() : logicalSize;
    if (logical.isEmpty()) logical = sizeHint();
    if (!painter || !painter->isActive() || target.isEmpty()) return;
    painter->save();
    painter->translate(target.topLeft());
    painter->scale(target.width() / logical.width(), target.height() / logical.height());
    plot_->toPainter(painter, logical.width(), logical.height());
    painter->restore();
    // The plot was laid out at the logical size; put the widget's own layout back.
    plot_->syncViewport();
    plot_->replot();
}

void ChartWidget::renderTo(QPainter* painter, const QRectF& target, QSize logicalSize) {
    if (!painter || !painter->isActive() || target.isEmpty()) return;
    QSize logical = logicalSize.isEmpty() ? plot_->size() : logicalSize;
    if (logical.isEmpty()) logical = sizeHint();
    QPicture picture;
    {
        QCPPainter recorder;
        if (!recorder.begin(&picture)) return;
        recorder.setMode(QCPPainter::pmVectorized);
        recorder.setMode(QCPPainter::pmNoCaching);
        renderTo(&recorder, QRectF(QPointF(0, 0), QSizeF(logical)), logical);
        recorder.end();
    }
    painter->save();
    painter->translate(target.topLeft());
    painter->scale(target.width() / logical.width(), target.height() / logical.height());
    painter->setClipRect(QRectF(QPointF(0, 0), QSizeF(logical)), Qt::IntersectClip);
    painter->drawPicture(0, 0, picture);
    painter->restore();
}

bool ChartWidget::renderTo(QPaintDevice* device, const QRectF& target, QSize logicalSize) {
    if (!device) return false;
    QCPPainter painter;
    if (!painter.begin(device)) return false;
    if (dynamic_cast<QPagedPaintDevice*>(device)) {
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
    }
    renderTo(&painter, target, logicalSize);
    painter.end();
    return true;
}

QImage ChartWidget::renderImage(QSize size) {
    if (size.isEmpty()) size = plot_->size().isEmpty() ? sizeHint() : plot_->size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(state_.deskColor);
    {
        QCPPainter painter(&image);
        renderTo(&painter, QRectF(QPointF(0, 0), QSizeF(size)), size);
    }
    return image;
}

} // namespace plat
