#pragma once

// The chart control of the second program, drawing a ChartState with QCustomPlot.
//
// - Stacked Y axes: one axis rect per axis, heights from the state's proportions, left and right
//   margins aligned, one X range shared by all.
// - Date-time X (state.dateTimeX): the stored date and time are shown as they are (no time zone
//   or daylight-saving shift).
// - A Y equal to the null value is not drawn and breaks the line.
// - Graph annotations, vertical lines and the table annotation are plot items; annotations are
//   hit-tested for the hot-spot signal, a movable table can be dragged.
// - Rubber-band zoom (left button drag inside the plotting area) with an undo stack of our own.
// - Mouse clicks and moves are reported with the graph coordinates of axis 0.
//
// The program changes state() and then calls refresh(), as it set chart properties and then
// asked for a redraw. The chart commands the program uses map as follows:
//   sgResetImage + sgInvalidateImage -> refresh()        sgReinitAndReset -> reinitAndReset()
//   sgUndoZoom -> clearZoom()                             sgCustomize -> customize()
//   OnZoomIn -> zoomedIn()   OnClick -> clicked()   OnMouseMove -> mouseMoved()
//   OnGraphAnnotHotSpot -> annotationHotSpot()   OnCustomizeDlg -> customizeDialogClosed()
//   last mouse position -> lastMousePos()   plotting rectangle -> plotRect()
//   pixel to graph on axis 0 -> pixelToGraph()   "dialog accepted" -> lastCustomizeAccepted()
//   ArrowCursor 1 / 2 / cross -> setPointer(Arrow / Text / Cross), marks need no click offset
//   hidden customisation pages -> setCustomizePages()   print -> renderTo()

#include "platform/chart/chartstate.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSharedPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCustomPlot;
class QCPGraph;
class QCPGraphData;
template <class DataType> class QCPDataContainer;
class QCPLegend;
class QCPPainter;
class QCPTextElement;
class QCPAxisRect;
class QCPMarginGroup;
class QMouseEvent;
class QPaintDevice;
class QPainter;

namespace plat {

// Pages of the customisation dialog (flags). Titles is the first page, Style the second.
enum ChartCustomizePage : unsigned {
    CustomizeTitles = 1,
    CustomizeStyle = 2,
    CustomizeSubsets = 4,
    CustomizeFonts = 8,
    CustomizeColours = 16,
    CustomizeAllPages = 31,
};

// Pointer shapes over the chart. The cross has its hot spot at the middle of the drawn cross, so
// a mark placed at the reported click position lands where the pointer shows it (no offset).
enum class ChartPointer { Arrow, Text, Cross };

class ChartPlot;

class ChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget* parent = nullptr);
    ~ChartWidget() override;

    // ---- State -------------------------------------------------------------------------------
    // Change it, then call refresh().
    ChartState& state() { return state_; }
    const ChartState& state() const { return state_; }
    // Replaces the whole state (a graph file or the template was read), drops any zoom and
    // redraws.
    void setState(const ChartState& state);

    // Redraws from the state (the program's "chart refresh"). A zoom in effect stays, unless the
    // number of axes changed.
    void refresh();
    // Drops the zoom and redraws (re-initialise and reset).
    void reinitAndReset();

    // ---- Zoom --------------------------------------------------------------------------------
    // Number of zooms in effect (0: the view the state's scales give).
    int zoomDepth() const { return int(zoomStack_.size()); }
    // Back one zoom; false when not zoomed.
    bool undoZoom();
    // Back to the unzoomed view: what the program's "Undo Zoom" command does.
    void clearZoom();
    // Zooms to a rectangle of widget pixels, as the rubber band does: X (shared by every axis)
    // and the Y of the axis under the rectangle's centre, as the state's zoom mode allows. False
    // (nothing changed) when the rectangle is outside the plotting area or too small.
    bool zoomToPixels(const QRect& pixels);

    // The visible ranges in chart units (X in days for date-time charts).
    std::pair<double, double> visibleXRange() const;
    std::pair<double, double> visibleYRange(int axis) const;

    // ---- Geometry ----------------------------------------------------------------------------
    // The plotting area (all axes together) in widget pixels, as laid out at the last redraw.
    QRect plotRect() const;
    // The plotting area of one axis; empty for an axis that is not drawn.
    QRect axisRect(int axis) const;
    // Widget pixels to graph coordinates of axis 0 (whatever axis lies under the pixel). False
    // before the first layout.
    bool pixelToGraph(const QPointF& pixel, double* x, double* y) const;
    // Graph coordinates to widget pixels on the given axis.
    QPointF graphToPixel(double x, double y, int axis = 0) const;
    // Where the mouse was at the last mouse event over the chart (widget pixels).
    QPoint lastMousePos() const { return lastMouse_; }

    // The visible graph annotation under the pixel (nearest within a few pixels), or -1.
    int annotationAt(const QPointF& pixel) const;
    // Where the table annotation is drawn (widget pixels); empty when it is not shown.
    QRect tableRect() const;
    // The table's text is never drawn smaller than this many pixels of the chart's layout (9 by
    // default, readable on a screen; a printout whose page scale shrinks the layout asks more).
    void setTableMinimumPixels(double pixels) { tableMinPixels_ = pixels; }
    double tableMinimumPixels() const { return tableMinPixels_; }
    // The regular font of the table's cells, and its background as drawn: opaque where the
    // state's colour, mixed with the plotting area, would leave a text without contrast.
    QFont tableFont() const;
    QColor tableBackColor() const;

    // ---- Pointer -----------------------------------------------------------------------------
    void setPointer(ChartPointer pointer);
    ChartPointer pointer() const { return pointer_; }
    // A 32 x 32 diagonal cross (black strokes with a white outline), hot spot at its middle.
    static QCursor crossCursor();

    // ---- Customisation dialog ----------------------------------------------------------------
    // Shows the pages given (ChartCustomizePage flags) of our modal customisation dialog on a
    // copy of the state; on OK the copy replaces the state and the chart is redrawn. Returns
    // whether the changes were accepted, remembers it (lastCustomizeAccepted) and emits
    // customizeDialogClosed.
    bool customize();
    bool lastCustomizeAccepted() const { return lastCustomizeAccepted_; }
    void setCustomizePages(unsigned pages) { customizePages_ = pages; }
    unsigned customizePages() const { return customizePages_; }
    // Replaces the dialog (tests): the handler edits the state it is given and returns true for
    // OK. An empty handler restores our dialog.
    using CustomizeHandler =
        std::function<bool(ChartState& state, unsigned pages, QWidget* parent)>;
    void setCustomizeHandler(CustomizeHandler handler) { customizeHandler_ = std::move(handler); }

    // ---- Rendering ---------------------------------------------------------------------------
    // Draws the chart laid out at logicalSize (default: the widget's size) into target, scaled
    // to fit. Vector output on printers and PDF.
    void renderTo(QCPPainter* painter, const QRectF& target, QSize logicalSize = QSize());
    // The same for any painter (a print job's): the chart is recorded as vector drawing commands
    // and replayed into target.
    void renderTo(QPainter* painter, const QRectF& target, QSize logicalSize = QSize());
    // Opens its own painter on the device (a QPrinter, a QImage ...). False when it cannot paint.
    bool renderTo(QPaintDevice* device, const QRectF& target, QSize logicalSize = QSize());
    // The chart laid out at `size`.
    QImage renderImage(QSize size);

    // The underlying plot, for what this class does not cover.
    QCustomPlot* plot() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A left click (press and release without moving) anywhere on the chart; x, y in graph
    // coordinates of axis 0; insidePlot: the pixel lies in plotRect() (edges included).
    void clicked(QPoint pixel, double x, double y, bool insidePlot);
    void mouseMoved(QPoint pixel, double x, double y, bool insidePlot);
    // A click or double click on a visible graph annotation while the state allows graph
    // annotation hot spots. A double click also gives one clicked() for its first click.
    void annotationHotSpot(int index, bool doubleClick);
    // The user zoomed with the rubber band.
    void zoomedIn();
    // The zoom depth changed (zoom, undo, clear, or a redraw that had to drop the zoom).
    void zoomChanged(int depth);
    void customizeDialogClosed(bool accepted);
    // The user dropped the table annotation at x, y (already stored in the state).
    void tableMoved(int x, int y);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class ChartPlot;

    struct View {
        double xLo = 0, xHi = 1;
        std::vector<std::pair<double, double>> y; // per axis
    };

    // What decides the plot's elements: while it stays the same a redraw keeps the axis rects,
    // titles, legend and curves and only restyles them.
    struct LayoutKey {
        int axes = 0;
        bool title = false;
        bool subTitle = false;
        bool legend = false;
        LegendLocation legendLocation = LegendLocation::Top;
        bool dateTimeX = false;
        std::vector<int> subsetAxes;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey layoutKeyOf(const ChartState& s) const;

    // The drawn points of one subset, kept between redraws and brought up to date from the
    // state's change list.
    using Container = QCPDataContainer<QCPGraphData>;
    struct Curve {
        QSharedPointer<Container> data;
        // Extent of the drawn points (X in chart units); stale after a point on its edge went.
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        bool any = false;
        bool extentStale = false;
        // Line breaks were put in for the gap threshold.
        bool gapBreaks = false;
        // Some points share an X but not their Y: their order is the points' order, which the
        // container cannot tell, so changes there read the subset afresh.
        bool mixedTies = false;
    };
    struct DataKey {
        uint64_t stamp = 0;
        double nullValue = 0;
        double gap = 0;
        bool dateTimeX = false;
        int subsets = -1;
    };
    std::vector<Curve> curves_;
    DataKey dataKey_;
    void syncData();
    void readCurve(int subset);
    bool applyChange(const ChartState::PointChange& change);
    void updateExtent(int subset);

    ChartState state_;
    ChartPlot* plot_ = nullptr;
    QCPMarginGroup* marginGroup_ = nullptr;
    std::vector<QCPAxisRect*> axisRects_;
    std::vector<int> axisRows_;     // layout row of each axis rect
    std::vector<QCPGraph*> graphs_; // one per subset, each a CurveGraph
    QCPTextElement* titleElement_ = nullptr;
    QCPTextElement* subTitleElement_ = nullptr;
    QCPLegend* legend_ = nullptr;
    std::optional<LayoutKey> layoutKey_;
    std::vector<View> zoomStack_;
    ChartPointer pointer_ = ChartPointer::Arrow;
    unsigned customizePages_ = CustomizeAllPages;
    CustomizeHandler customizeHandler_;
    bool lastCustomizeAccepted_ = false;
    double tableMinPixels_ = 9.0;

    QPoint lastMouse_;
    QPoint pressPos_;
    bool pressIsDoubleClick_ = false;
    bool pressActive_ = false;
    bool draggingTable_ = false;
    QPoint tableDragOrigin_;

    View baseView() const;
    View currentView() const;
    void rebuild();
    void buildLayout();
    void styleLayout();
    void applyView(const View& view);
    int axisIndexAt(const QPoint& pixel) const;
    // Sets the rows' stretch so that the axes' plotting areas (not their outer boxes with tick
    // labels) get the state's shares; true when it changed anything and the layout must rerun.
    bool balanceAxisHeights();
    // A stacked axis's ticks were made for another height than the one it has now.
    bool stackedTicksStale() const;
    void setZoomStack(std::vector<View> stack);

    // Mouse handling for ChartPlot; true when the event was consumed.
    bool handlePress(QMouseEvent* e);
    bool handleMove(QMouseEvent* e);
    bool handleRelease(QMouseEvent* e, bool* wasClick);
    void afterRelease(QMouseEvent* e, bool wasClick);
    void handleDoubleClick(QMouseEvent* e);
    void onRubberBand(const QRect& rect);
};

} // namespace plat
