#pragma once

// The chart of the second program as plain data: its points, scales, stacked axes, titles,
// colours, fonts, grid and annotations. Everything the program sets or reads on a chart lives
// here; ChartWidget only draws it, and the graph file stores it whole.
//
// Index semantics the program relies on:
// - Data are subsets x points. X is a double, in date-time charts a day count from 1899-12-30
//   with the time of day as the fraction; Y is a single. A Y equal to the null value (9999 unless
//   changed) is not drawn and breaks the line.
// - Subset -1 in a data write means every subset at that point.
// - Reads outside the subset or point count give NaN; writes there are refused (false).
// - Changing the subset or point count keeps every value that still has a place; new places get
//   X 0 and Y null, so a point never written is neither drawn nor taken for a time stamp.
// - Per-subset labels and colours and per-axis scales are kept apart from the subset count, so a
//   chart can be set up for four channels while it holds one subset.

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <unordered_set>
#include <vector>

namespace plat {

// The chart's default null value: a Y of 9999 means "no reading".
inline constexpr double kChartNullValue = 9999.0;

// Limits that keep a chart (and a graph file claiming one) within reason.
inline constexpr int kChartMaxSubsets = 256;
inline constexpr int kChartMaxPoints = 4'000'000;
inline constexpr int64_t kChartMaxValues = 16'000'000; // subsets x points
inline constexpr int kChartMaxAxes = 64;
inline constexpr int kChartMaxAnnotationIndex = 1'000'000;
inline constexpr int kChartMaxTableRows = 1000;
inline constexpr int kChartMaxTableColumns = 100;

// Day count of 1970-01-01 in the chart's date-time scale (days from 1899-12-30).
inline constexpr double kChartUnixEpochDays = 25569.0;

// How one end of a scale is chosen: from the data, or from the manual value.
enum class ScaleControl : uint8_t { Auto = 0, ManualMin = 1, ManualMax = 2, ManualMinAndMax = 3 };

enum class GridLines : uint8_t { None = 0, YAxis = 1, XAxis = 2, YPlusXAxis = 3 };
enum class GridStyle : uint8_t { ThinSolid = 0, ThickSolid = 1, Dot = 2, Dash = 3 };
enum class LegendLocation : uint8_t { Top = 0, Bottom = 1, Left = 2, Right = 3 };
enum class PlottingMethod : uint8_t { Line = 0, Points = 1, PointsPlusLine = 2 };
// The line drawn between stacked axes.
enum class AxisSeparator : uint8_t { None = 0, ThinLine = 1, MediumLine = 2, ThickLine = 3 };
// Which directions a rubber-band zoom changes.
enum class ZoomMode : uint8_t { None = 0, Horizontal = 1, Vertical = 2, HorzPlusVert = 3 };

// Symbol of a graph annotation. An annotation of type None with an empty text draws nothing,
// which is how the program removes one.
enum class AnnotationType : int32_t { None = 0, Plus = 1, Cross = 2, Dot = 3, Square = 4 };

enum class VertLineStyle : uint8_t { Thin = 0, Dash = 1, Dot = 2, Medium = 3, Thick = 4 };
enum class TableBorder : uint8_t { None = 0, Line = 1, Inset = 2, Shadow = 3 };

// A font by name; absent families are substituted by fontconfig when drawn.
struct ChartFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 9.0;
    bool bold = false;
    bool italic = false;

    // The font scaled by percent/100 (the chart's text-size settings are percentages).
    QFont toQFont(double percent = 100.0) const;
    bool operator==(const ChartFont&) const = default;
};

struct YAxisSettings {
    ScaleControl scaleControl = ScaleControl::Auto;
    double manualMin = 0.0;
    double manualMax = 0.0;
    QString label;

    bool operator==(const YAxisSettings& o) const;
};

// A mark placed at graph coordinates of axis 0 (X as the data's X, Y on axis 0's scale).
struct GraphAnnotation {
    AnnotationType type = AnnotationType::None;
    double x = 0.0;
    double y = 0.0;
    QString text;
    // Invalid: drawn in the chart's text colour.
    QColor color;

    // False for type None with an empty text: such an annotation draws nothing and is not hit.
    bool isVisible() const { return type != AnnotationType::None || !text.isEmpty(); }
    bool operator==(const GraphAnnotation& o) const;
};

// A vertical line over the whole plotting area at X. X is NaN until set: a line whose colour
// alone was set is not drawn.
struct VertLineAnnotation {
    double x = std::numeric_limits<double>::quiet_NaN();
    QString text;
    QColor color; // invalid: text colour
    VertLineStyle style = VertLineStyle::Thin;

    bool operator==(const VertLineAnnotation& o) const;
};

// A table drawn over the plotting area, its top-left corner x, y pixels from the plotting area's
// top-left corner (the placement the program's "inside the plot at 550, 50" asks for). When the
// plotting area is too small the table is pushed back inside it as far as it fits; the stored
// position is not changed by that. A movable table can be dragged with the mouse, which
// updates x and y.
class TableAnnotation {
public:
    bool show = false;
    int x = 0;
    int y = 0;
    bool movable = false;
    QColor backColor = QColor(255, 255, 255);
    int headerRows = 0;        // the first rows drawn bold
    bool headerColumn = false; // the first column drawn bold
    TableBorder border = TableBorder::Line;
    int textSize = 100; // percent of the chart's label font

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Resizes the table, keeping the cells that still have a place. False (and no change) when
    // either count is negative or beyond the limits.
    bool setSize(int rows, int columns);
    bool setRows(int rows) { return setSize(rows, columns_); }
    bool setColumns(int columns) { return setSize(rows_, columns); }
    // Cells outside the table read as empty / invalid and are not written (false).
    QString text(int row, int column) const;
    bool setText(int row, int column, const QString& text);
    // Invalid: the chart's text colour.
    QColor color(int row, int column) const;
    bool setColor(int row, int column, const QColor& color);

    bool operator==(const TableAnnotation& o) const;

private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<QString> texts_;
    std::vector<QColor> colors_;
};

class ChartState {
public:
    ChartState();

    // ---- Data ----------------------------------------------------------------------------
    int subsets() const { return subsets_; }
    int points() const { return points_; }
    // False (and no change) for a negative count or one beyond the limits.
    bool setSubsets(int n);
    bool setPoints(int n);

    // NaN outside the counts (also for subset -1).
    double x(int subset, int point) const;
    float y(int subset, int point) const;
    // Subset -1 writes every subset at that point. False when the subset or point is outside the
    // counts (nothing written). Y is stored as a single.
    bool setX(int subset, int point, double value);
    bool setY(int subset, int point, double value);

    // Bulk setters for data laid out point by point: element perPoint * r + c goes to subset c,
    // point r (the logger's four channels: element 4r + c). Elements whose subset or point is
    // outside the counts are skipped. Returns the number of values stored.
    int setXBulk(std::span<const double> values, int perPoint = 4);
    int setYBulk(std::span<const float> values, int perPoint = 4);

    // Every point of every subset: X 0 and Y null (the program's "chart data reset").
    void resetData();

    // The null value of Y (9999 by default); compared as a single.
    double nullValue = kChartNullValue;
    // True for the null value and for NaN / infinities: such a Y is not drawn.
    bool isNull(float y) const;

    // Consecutive points (in X order) further apart than this in X are not joined; 0 or less
    // joins all.
    double lineGapThreshold = 0.0;

    // ---- X axis --------------------------------------------------------------------------
    // X values are date-times (days from 1899-12-30) shown as naive date and time labels.
    bool dateTimeX = false;
    ScaleControl xScaleControl = ScaleControl::Auto;
    double manualMinX = 0.0;
    double manualMaxX = 0.0;
    QString xAxisLabel;

    // ---- Stacked Y axes ------------------------------------------------------------------
    // Subsets per axis, from axis 0 at the top. Axis -1 clears the list: every subset on one
    // axis (the value is then ignored). Setting axis i grows the list with zeros up to i.
    // Negative counts are stored as 0. False for an axis beyond the limit.
    bool setMultiAxesSubsets(int axis, int count);
    // 0 for an axis beyond the list.
    int multiAxesSubsets(int axis) const;
    // Height share of each axis. Axis -1 clears the list. The list starts as {1.0}. A share is
    // read back exactly as set; drawing uses the shares of the existing axes made to add up to
    // 1, with a missing, negative or non-finite share taken as an equal share.
    bool setMultiAxesProportion(int axis, double proportion);
    // 0 for an axis beyond the list.
    double multiAxesProportion(int axis) const;
    int multiAxesSubsetsCount() const { return int(subsetsPerAxis_.size()); }
    int multiAxesProportionsCount() const { return int(proportions_.size()); }

    // Number of axes drawn: the length of the subsets-per-axis list, at least 1.
    int axisCount() const;
    // The axis subset s is drawn on. Subsets beyond the list's total go on the last axis.
    int axisOfSubset(int subset) const;
    // The drawn height share of each axis (axisCount() values adding up to 1).
    std::vector<double> axisShares() const;

    // Per-axis Y scale and label, kept for any axis index 0..kChartMaxAxes-1 whether or not the
    // axis is drawn. Reads beyond what was set give the defaults (automatic scale, no label).
    YAxisSettings yAxis(int axis) const;
    bool setYAxis(int axis, const YAxisSettings& settings);
    bool setManualScaleControlY(int axis, ScaleControl control);
    bool setManualMinY(int axis, double value);
    bool setManualMaxY(int axis, double value);
    bool setYAxisLabel(int axis, const QString& label);
    int yAxisSettingsCount() const { return int(yAxes_.size()); }

    // ---- Titles, labels, colours, fonts --------------------------------------------------
    QString mainTitle;
    QString subTitle;

    // Subset labels (legend) and line colours by subset index 0..kChartMaxSubsets-1, kept
    // whatever the subset count. An unset label reads "" and the legend shows "Subset n"
    // (1-based); an unset colour reads as the default palette colour of that index.
    QString subsetLabel(int subset) const;
    bool setSubsetLabel(int subset, const QString& label);
    QColor subsetColor(int subset) const;
    bool setSubsetColor(int subset, const QColor& color);
    int subsetLabelsCount() const { return int(subsetLabels_.size()); }
    int subsetColorsCount() const { return int(subsetColors_.size()); }
    static QColor defaultSubsetColor(int subset);

    // The area around the plot (desk), the plotting area, grid and frame (graph fore) and every
    // text. Colours may carry alpha.
    QColor deskColor = QColor(192, 192, 192);
    QColor graphBackColor = QColor(255, 255, 255);
    QColor graphForeColor = QColor(0, 0, 0);
    QColor textColor = QColor(0, 0, 0);

    ChartFont titleFont{QStringLiteral("Arial"), 12.0, true, false};
    ChartFont subTitleFont{QStringLiteral("Arial"), 10.0, false, false};
    // Axis labels, tick labels, legend; the base of the annotation text sizes.
    ChartFont labelFont{QStringLiteral("Arial"), 9.0, false, false};

    // ---- Style ---------------------------------------------------------------------------
    GridLines gridLines = GridLines::YPlusXAxis;
    GridStyle gridStyle = GridStyle::ThinSolid;
    bool showLegend = true;
    LegendLocation legendLocation = LegendLocation::Top;
    PlottingMethod plottingMethod = PlottingMethod::Line;
    int lineWidth = 1; // pixels, 1..10
    AxisSeparator axisSeparator = AxisSeparator::ThinLine;
    ZoomMode zoomMode = ZoomMode::HorzPlusVert;

    // ---- Graph annotations (indexed from 0, sparse) -------------------------------------
    bool showGraphAnnotations = true;
    int graphAnnotationTextSize = 100; // percent of the label font
    // Clicks on visible annotations are reported as hot spots.
    bool allowGraphAnnotHotSpots = false;

    // An index never written reads as the default annotation (type None, 0, 0, "", invalid).
    GraphAnnotation graphAnnotation(int index) const;
    // False for a negative index or one beyond kChartMaxAnnotationIndex.
    bool setGraphAnnotation(int index, const GraphAnnotation& a);
    bool setGraphAnnotationType(int index, AnnotationType type);
    bool setGraphAnnotationX(int index, double x);
    bool setGraphAnnotationY(int index, double y);
    bool setGraphAnnotationText(int index, const QString& text);
    bool setGraphAnnotationColor(int index, const QColor& color);
    const std::map<int, GraphAnnotation>& graphAnnotations() const { return annotations_; }
    void clearGraphAnnotations() { annotations_.clear(); }

    // ---- Vertical line annotations (indexed from 0, sparse) ------------------------------
    bool showVertLineAnnotations = false;
    bool allowVertLineAnnotHotSpots = false;
    int lineAnnotationTextSize = 100;

    VertLineAnnotation vertLine(int index) const;
    bool setVertLine(int index, const VertLineAnnotation& line);
    bool setVertLineX(int index, double x);
    bool setVertLineText(int index, const QString& text);
    bool setVertLineColor(int index, const QColor& color);
    bool setVertLineStyle(int index, VertLineStyle style);
    const std::map<int, VertLineAnnotation>& vertLines() const { return vertLines_; }
    void clearVertLines() { vertLines_.clear(); }

    // ---- Table annotation ----------------------------------------------------------------
    TableAnnotation table;

    // Same settings, data (NaN equal to NaN, compared bit for bit) and annotations.
    bool operator==(const ChartState& o) const;

    // ---- Change tracking (for a drawing that keeps its own copy of the points) -----------
    // A point written since changesBase(), with the X and Y it had before.
    struct PointChange {
        int subset;
        int point;
        double oldX;
        float oldY;
    };
    // Every content of the data has its own stamp; copies share it, every write gives a new one.
    uint64_t dataStamp() const { return dataStamp_; }
    // The stamp from which changes() lists every point written since, or 0 when the list does
    // not cover everything (a resize, a reset, a bulk write or too many writes since).
    uint64_t changesBase() const { return changesBase_; }
    const std::vector<PointChange>& changes() const { return changes_; }
    // Starts a new list from the current data.
    void forgetChanges();

private:
    // Records the point's old values before a write (once per point until forgetChanges()).
    void touch(int subset, int point);
    // A change the list cannot describe.
    void restamp();

    uint64_t dataStamp_ = 0;
    uint64_t changesBase_ = 0;
    std::vector<PointChange> changes_;
    std::unordered_set<int64_t> changed_;

    int subsets_ = 1;
    int points_ = 4;
    std::vector<double> xs_; // subset-major: subset * points_ + point
    std::vector<float> ys_;
    std::vector<int> subsetsPerAxis_;
    std::vector<double> proportions_{1.0};
    std::vector<YAxisSettings> yAxes_;
    std::vector<QString> subsetLabels_;
    std::vector<QColor> subsetColors_; // invalid: not set
    std::map<int, GraphAnnotation> annotations_;
    std::map<int, VertLineAnnotation> vertLines_;

    bool resize(int subsets, int points);
    YAxisSettings* yAxisFor(int axis);
    GraphAnnotation* annotationFor(int index);
    VertLineAnnotation* vertLineFor(int index);
};

// The same number, NaN equal to NaN (for comparing states).
bool chartSameNumber(double a, double b);
// The same colour: both invalid, or the same ARGB.
bool chartSameColor(const QColor& a, const QColor& b);

// X of the chart (days from 1899-12-30) to seconds since 1970-01-01 taken as UTC, and back: the
// time axis works in these seconds so that labels show the stored date and time unchanged.
inline double chartDaysToAxisSeconds(double days) {
    return (days - kChartUnixEpochDays) * 86400.0;
}
inline double chartAxisSecondsToDays(double s) {
    return s / 86400.0 + kChartUnixEpochDays;
}

} // namespace plat
