#pragma once

// The real-time graph window (frmGraph) and the review graph window (frmgraph2): up to six
// curves of the table's rows, page by page, on a 25 x 25 division plot with Hi/Low limit lines,
// and the boxes beside the plot that choose the page and the scales.
//
// The plot is drawn into the persistent picture box Picture1 in a user scale whose Y grows
// upwards: the plot rectangle runs from (0, 0) to (plot_w x plot_sx, 1950 x plot_sy), the band
// at its left holds the Y labels, the band above the titles, the band below the time labels.

#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/vbform.h"

#include <QFrame>
#include <QImage>
#include <QPointF>
#include <array>

class QMdiArea;
class QPainter;

namespace velmora {

// A legend swatch: a filled rectangle.
class GraphShape : public plat::VbControl<QFrame> {
public:
    explicit GraphShape(QWidget* parent = nullptr);
    uint32_t FillColor() const { return m_fill; }
    void setFillColor(uint32_t colour);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    uint32_t m_fill = 0;
};

// What both graph windows share.
class GraphWindow : public plat::VbForm {
    Q_OBJECT
public:
    // ---- controls ----
    // The plot.
    plat::VbCanvas* Picture1 = nullptr;
    // The cursor's value label inside the plot (hidden).
    plat::VbLabel* Label7 = nullptr;
    // Review.
    plat::VbCommandButton* Command2 = nullptr;
    // Curve boxes T1, T2, T3, T4, T1-T2, T3-T4, and their legend swatches.
    std::array<plat::VbCheckBox*, 6> Check2{};
    std::array<GraphShape*, 6> Shape1{};
    // "Temperature" and "Interval": the two-line heading of the units box.
    std::array<plat::VbLabel*, 2> Label1{};
    // Auto boxes: 0 units a division (box 4), 1 bottom value (box 3).
    std::array<plat::VbCheckBox*, 2> Check3{};
    // Axis boxes: 0 PAGE, 2 TIME INTERVAL (records a division), 3 bottom value, 4 units a
    // division. There is no box 1.
    std::array<plat::VbTextBox*, 5> Text1{};
    // Captions "TIME INTERVAL" and "PAGE".
    plat::VbLabel* Label9 = nullptr;
    plat::VbLabel* Label10 = nullptr;
    // Spin buttons of box i (0, 2, 3, 4): up and down.
    std::array<plat::VbCommandButton*, 5> Command1{};
    std::array<plat::VbCommandButton*, 5> Command3{};
    // Containers: 0 the PAGE spin pair, 1 the bottom-value group, 2 the units group, 3 the
    // TIME INTERVAL spin pair, 4 the bottom-value spin pair, 5 the units spin pair.
    std::array<QWidget*, 6> Frame1{};

    // ---- window variables ----
    float h_ratio = 0;
    float w_ratio = 0;
    float resize_kw = 1;
    float resize_kh = 1;
    // Factors of every logical X and Y coordinate of the plot.
    float plot_sx = 1;
    float plot_sy = 1;
    // Reference size of the re-layout (0 until the load has run).
    float last_w = 0;
    float last_h = 0;
    // Size of one division, recomputed before each drawing.
    float x_step = 0;
    float y_step = 0;
    // Plot width before plot_sx: 6250 (real time) or 11800 (review).
    float plot_w() const { return m_plotW; }

    // ---- routines other windows call ----
    // Clears the plot and draws the empty frame: box, ticks and grid, Y labels, titles.
    void RE_display();
    // The Review button: message 1421 on an empty table, else the automatic scale, the empty
    // frame and the page shown.
    void Command2_Click();
    // Marks the row typed into the table's search box with a dot on every shown curve.
    void search_dot();
    // Plots the page shown in the PAGE box over the frame (nothing on an empty table).
    void data();

    // ---- frame steps ----
    // The ticks and the grid (set_tick or set_tick_size).
    void set_grid();
    // The six Y labels.
    void TickTextX();
    // Main title and sub title.
    void Title();

    // ---- handlers of the boxes and buttons ----
    void Text1_Change(int index);
    void Text1_KeyPress(int index, int& keyAscii);
    void Text1_MouseDown(int index, int button);
    void Command1_Click(int index); // up
    void Command3_Click(int index); // down
    void Check2_Click(int index);
    void Check3_Click(int index);

    // ---- the picture for the picture file and the printout ----
    // The plot's image as it stands (what the window shows).
    QImage picture() const;
    // The same picture drawn again at another size, sharp at that resolution.
    QImage renderPicture(const QSize& size) const;
    void renderPicture(QPainter& painter, const QRectF& target) const;

    // The leading number of an axis box (0 for a box without number).
    double boxValue(int index) const;
    // The picture's user scale for the present factors plot_sx and plot_sy.
    void applyPictureScale();
    // Each Auto box wide enough for its whole caption within its group, or in a smaller font
    // where the group is too narrow; after every layout pass and caption change.
    void fitAutoBoxes();

protected:
    GraphWindow(const QString& name, QMdiArea* area, float plotWidth);

    void Form_QueryUnload(int& cancel, int unloadMode) override;
    // Nothing while the window or the main window is minimized; otherwise ResizeAll.
    void Form_Resize() override;
    // The re-layout pass (frmgraph_resize.cpp): controls scaled from the last size, the plot
    // factors from the new size, the plot redrawn.
    void ResizeAll();

    virtual bool isRealTime() const = 0;
    // The picture's user scale edges left and right before plot_sx.
    virtual float scaleLeft() const = 0;
    virtual float scaleRight() const = 0;
    // X of the Y labels and of the titles before plot_sx.
    virtual float labelX() const = 0;
    virtual float titleX() const = 0;
    // X where time label k (1..5) starts.
    virtual float timeLabelX(int k) const = 0;
    // The plot box and the tick step of the window.
    virtual void frameBox() = 0;
    virtual void tickStep() = 0;
    // Runs at the start of RE_display (the real-time window ends a cursor there).
    virtual void beforeRedisplay() {}

    // The plot box: filled background, or white with a black frame.
    void drawPlotBox();
    // Division sizes, ticks of the given lengths and the dotted grid.
    struct TickShape {
        double leftX1, leftX2;     // a tick on the left edge runs from (leftX1, h) to (leftX2, h)
        double bottomY1, bottomY2; // a tick on the bottom edge from (x, bottomY1) to (x, bottomY2)
        double gridRightMargin;    // right end of a horizontal grid line: ScaleWidth - this
    };
    void drawTicks(const TickShape& shape);

    // The page plot; `emptyTest` ends at once on an empty table, `keepEnds` records each
    // curve's end point in last_pt.
    void pagePlot(bool emptyTest, bool keepEnds);
    // Curve boxes and swatches in line with the channels present and the curve options.
    void syncCurveBoxes();
    // The swatches take the curve colours of the options window.
    void syncLegendColours();
    // Whether curve i (0..5) is present in the shown data.
    static bool curvePresent(int curve);
    // Whether the option of curve i is ticked.
    static bool curveSwitchedOn(int curve);
    // The white title band and the titles, then the white time-label band.
    void paintBands();
    // Line width 1 and the label font of the options.
    void labelPen();
    // Time labels of page `page` at `ti` records a division, as far as row `lastRow`.
    void timeLabels(int page, float ti, int32_t lastRow);
    // Curve line width of the options (1..5 in the list).
    static int curveWidth();

    // Load steps both windows share: ratios, factors, placement and the picture's scale.
    void loadCommon(double width);
    // Design layout of the controls in twips.
    void placeControls(bool review);

    // Box rules.
    void pageRule();
    void intervalRule();
    void bottomRule();
    void unitsRule();
    // Disables (locked) or enables box `index` with its spin buttons.
    void setBoxLocked(int index, bool locked);
    // Writes a box (its change rule runs nested when the text changes).
    void setBox(int index, const QString& text);
    // Row count of the table's grid, header and empty last row included.
    static int gridRows();
    // The last page the boxes allow for the present grid and TIME INTERVAL.
    int lastPage() const;

    // The legend colours the curves are drawn in.
    uint32_t curveColour(int curve) const;

    float m_plotW;
    QPointF m_lastPt[6];

    // ==== crosshair cursor (graph_cursor.cpp) ====
public:
    // -1 while the crosshair is shown and follows the pointer, 0 otherwise.
    int16_t cursor_active = 0;
    // Where the two crosshair lines were last drawn, in the picture's scale.
    float cursor_last_x = 0;
    float cursor_last_y = 0;
    // Picture1's mouse events (button 1 left, 2 right, 4 middle; a move gets the buttons held).
    void Picture1_MouseDown(int button, int shift, double x, double y);
    void Picture1_MouseMove(int button, int shift, double x, double y);
    void Picture1_MouseUP(int button, int shift, double x, double y);
    // Routes Picture1's mouse events to the three handlers above.
    void hookCursor();

protected:
    // The crosshair overlay at cursor_last_x, cursor_last_y across the plot.
    void showCrosshair();
    // Check1 of the real-time window; nothing in the review window.
    void setCursorFlag(bool on);
    // ==== end of crosshair cursor ====
};

class frmGraph : public GraphWindow {
    Q_OBJECT
public:
    explicit frmGraph(QMdiArea* area);

    // Hidden flag of the crosshair cursor: 1 while a cursor is active.
    plat::VbCheckBox* Check1 = nullptr;

    // End point of each curve (X, Y in the picture's scale) as data_auto last drew it.
    QPointF last_pt(int curve) const { return m_lastPt[curve]; }
    void setLast_pt(int curve, const QPointF& p) { m_lastPt[curve] = p; }

    // The plot box, the tick step and the label erase of this window.
    void TickLine();
    void set_tick();
    void TickClean();
    // The page plot, also recording each curve's end point (no empty-table test).
    void data_auto();
    // Plots the row just recorded, number rec_no.
    void data_all();
    // Ends an active crosshair cursor: its lines and value label go, Check1 is cleared.
    void cancel_cursor();

protected:
    void Form_Load() override;
    bool isRealTime() const override { return true; }
    float scaleLeft() const override { return -600; }
    float scaleRight() const override { return 6600; }
    float labelX() const override { return -550; }
    float titleX() const override { return 2300; }
    float timeLabelX(int k) const override { return 5 * k * x_step - 400; }
    void frameBox() override { TickLine(); }
    void tickStep() override { set_tick(); }
    void beforeRedisplay() override;
};

class frmgraph2 : public GraphWindow {
    Q_OBJECT
public:
    explicit frmgraph2(QMdiArea* area);

    void TickLineB();
    void set_tick_size();
    // The type indexes ch_type(0..3) from the type letters of the shown set (FmGrid.Label7):
    // K 0, J 1, T 2, E 3, R 4, S 5, N 6; any other text leaves that channel's type as it was.
    void sett();

protected:
    void Form_Load() override;
    bool isRealTime() const override { return false; }
    float scaleLeft() const override { return -800; }
    float scaleRight() const override { return 12250; }
    float labelX() const override { return -700; }
    float titleX() const override { return 5000; }
    float timeLabelX(int k) const override { return 5 * k * x_step - x_step; }
    void frameBox() override { TickLineB(); }
    void tickStep() override { set_tick_size(); }
};

} // namespace velmora
