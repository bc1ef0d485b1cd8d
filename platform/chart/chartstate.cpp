/*
 * Keeps a chart's settings and data in plain containers. X and Y sit in flat subset-major arrays
 * (X as double, Y as float), which resize copies into fresh arrays. Per-axis and per-subset
 * settings live in vectors that grow on demand, and annotations live in sparse maps. Data writes
 * go through touch(), which takes a new stamp and, once forgetChanges() has set a base, records
 * each point's old values before the write. resize, resetData and the bulk setters call restamp()
 * instead, which leaves no base until forgetChanges() is called again. Equality treats NaN as
 * equal to NaN and compares unset entries by their defaults.
 */
#include "platform/chart/chartstate.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

namespace plat {

namespace {

// Returned by x() for any index outside the counts, subset -1 included.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes listed one by one; beyond this a drawing is better off reading the data afresh.
constexpr size_t kMaxListedChanges = 1 << 16;

// A counter shared by all ChartState objects, starting at 1, so 0 is never a stamp and can mean
// "no base" in changesBase_. fetch_add gives each call a distinct value across threads; relaxed
// order suffices because only distinctness is used.
uint64_t newDataStamp() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Comparing bits makes a NaN equal to a NaN with the same bits; the == test adds 0.0 and -0.0,
// whose bits differ.
bool sameFloat(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (a == b);
}

} // namespace

// Any two NaNs compare equal, whatever their bits, and 0.0 equals -0.0.
bool chartSameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Two invalid colours are equal whatever else they hold; valid ones are compared by their 8-bit
// ARGB value only.
bool chartSameColor(const QColor& a, const QColor& b) {
    if (a.isValid() != b.isValid()) return false;
    return !a.isValid() || a.rgba() == b.rgba();
}

// A size of 0 or less falls back to 9 points, and a percent of 0 or less leaves the size unscaled.
// For example, 9 points at 150 percent gives 13.5, and 9 at 5000 percent gives 450, clamped to
// 200.
QFont ChartFont::toQFont(double percent) const {
    QFont f(family);
    double size = pointSize > 0 ? pointSize : 9.0;
    if (percent > 0) size = size * percent / 100.0;
    f.setPointSizeF(std::clamp(size, 4.0, 200.0));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

bool YAxisSettings::operator==(const YAxisSettings& o) const {
    return scaleControl == o.scaleControl && chartSameNumber(manualMin, o.manualMin) &&
           chartSameNumber(manualMax, o.manualMax) && label == o.label;
}

bool GraphAnnotation::operator==(const GraphAnnotation& o) const {
    return type == o.type && chartSameNumber(x, o.x) && chartSameNumber(y, o.y) && text == o.text &&
           chartSameColor(color, o.color);
}

bool VertLineAnnotation::operator==(const VertLineAnnotation& o) const {
    return chartSameNumber(x, o.x) && text == o.text && chartSameColor(color, o.color) &&
           style == o.style;
}

// ---- TableAnnotation -------------------------------------------------------------------------

bool TableAnnotation::setSize(int rows, int columns) {
    // Checked before anything is allocated, so a refused size leaves the table exactly as it was.
    if (rows < 0 || columns < 0 || rows > kChartMaxTableRows || columns > kChartMaxTableColumns)
        return false;
    if (rows == rows_ && columns == columns_) return true;
    // The cells are rebuilt row-major in new vectors, and only the overlap is copied. Going from
    // 2x3 to 3x2, cells with r < 2 and c < 2 keep their values and the new row 2 is empty.
    std::vector<QString> texts(size_t(rows) * size_t(columns));
    std::vector<QColor> colors(size_t(rows) * size_t(columns));
    for (int r = 0; r < std::min(rows, rows_); ++r) {
        for (int c = 0; c < std::min(columns, columns_); ++c) {
            // The source index uses the old column count and the target index the new one, because
            // a row's start moves when the column count changes.
            texts[size_t(r) * columns + c] = texts_[size_t(r) * columns_ + c];
            colors[size_t(r) * columns + c] = colors_[size_t(r) * columns_ + c];
        }
    }
    rows_ = rows;
    columns_ = columns;
    texts_ = std::move(texts);
    colors_ = std::move(colors);
    return true;
}

QString TableAnnotation::text(int row, int column) const {
    // An out-of-range cell reads as an empty string rather than failing.
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return {};
    return texts_[size_t(row) * columns_ + column];
}

bool TableAnnotation::setText(int row, int column, const QString& text) {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return false;
    texts_[size_t(row) * columns_ + column] = text;
    return true;
}

QColor TableAnnotation::color(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return {};
    return colors_[size_t(row) * columns_ + column];
}

bool TableAnnotation::setColor(int row, int column, const QColor& color) {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return false;
    colors_[size_t(row) * columns_ + column] = color;
    return true;
}

// The size check comes first, so colors_ and o.colors_ have the same length when the loop below
// indexes both. Colours are compared with chartSameColor so that two invalid cells count as equal.
bool TableAnnotation::operator==(const TableAnnotation& o) const {
    if (show != o.show || x != o.x || y != o.y || movable != o.movable ||
        !chartSameColor(backColor, o.backColor) || headerRows != o.headerRows ||
        headerColumn != o.headerColumn || border != o.border || textSize != o.textSize ||
        rows_ != o.rows_ || columns_ != o.columns_ || texts_ != o.texts_)
        return false;
    for (size_t i = 0; i < colors_.size(); ++i)
        if (!chartSameColor(colors_[i], o.colors_[i])) return false;
    return true;
}

// ---- ChartState: data -----------------------------------------------------------------------

ChartState::ChartState() {
    // Both arrays start at the default 1 x 4 points, with X 0 and Y null.
    xs_.assign(size_t(subsets_) * points_, 0.0);
    ys_.assign(size_t(subsets_) * points_, float(kChartNullValue));
    // This gives a fresh stamp with no base, so changes are not listed until forgetChanges() is
    // called.
    restamp();
}

// Used for any change the per-point list cannot describe. A base of 0 tells a drawing to reread
// all data.
void ChartState::restamp() {
    dataStamp_ = newDataStamp();
    changesBase_ = 0;
    changes_.clear();
    changed_.clear();
}

void ChartState::forgetChanges() {
    // From here on, touch() lists each written point against this stamp.
    changesBase_ = dataStamp_;
    changes_.clear();
    changed_.clear();
}

// Must run before the value is written, because it records xs_[i] and ys_[i] as the old values.
// Each write takes a new stamp even when no list is kept.
void ChartState::touch(int subset, int point) {
    dataStamp_ = newDataStamp();
    if (changesBase_ == 0) return;
    const size_t i = size_t(subset) * points_ + point;
    // A second write to the same point is not listed again, so the entry keeps the value from
    // before the first write.
    if (!changed_.insert(int64_t(i)).second) return;
    // Once 65536 distinct points are listed, the list is dropped and the base falls to 0. Later
    // writes only take stamps until forgetChanges().
    if (changes_.size() >= kMaxListedChanges) {
        restamp();
        return;
    }
    changes_.push_back({subset, point, xs_[i], ys_[i]});
}

bool ChartState::resize(int subsets, int points) {
    // The product is taken in 64 bits. 4 subsets x 4,000,000 points (16,000,000 values) passes; 5
    // x 4,000,000 is refused.
    if (subsets < 0 || points < 0 || subsets > kChartMaxSubsets || points > kChartMaxPoints ||
        int64_t(subsets) * points > kChartMaxValues)
        return false;
    // Unchanged counts return without restamping, so any list being kept survives.
    if (subsets == subsets_ && points == points_) return true;
    // New places get the current nullValue, which may differ from 9999 if it has been changed.
    const float null = float(nullValue);
    std::vector<double> xs(size_t(subsets) * points, 0.0);
    std::vector<float> ys(size_t(subsets) * points, null);
    const int keepS = std::min(subsets, subsets_);
    const int keepP = std::min(points, points_);
    // Each kept subset copies its first keepP points. Going from 2 x 4 to 3 x 2, subsets 0 and 1
    // keep points 0 and 1, and subset 2 starts as X 0 and Y null.
    for (int s = 0; s < keepS; ++s) {
        std::copy_n(xs_.begin() + ptrdiff_t(s) * points_, keepP,
                    xs.begin() + ptrdiff_t(s) * points);
        std::copy_n(ys_.begin() + ptrdiff_t(s) * points_, keepP,
                    ys.begin() + ptrdiff_t(s) * points);
    }
    subsets_ = subsets;
    points_ = points;
    xs_ = std::move(xs);
    ys_ = std::move(ys);
    // Positions shift when the point count changes, so the change list cannot follow them.
    restamp();
    return true;
}

bool ChartState::setSubsets(int n) {
    return resize(n, points_);
}
bool ChartState::setPoints(int n) {
    return resize(subsets_, n);
}

double ChartState::x(int subset, int point) const {
    if (subset < 0 || point < 0 || subset >= subsets_ || point >= points_) return kNaN;
    return xs_[size_t(subset) * points_ + point];
}

float ChartState::y(int subset, int point) const {
    if (subset < 0 || point < 0 || subset >= subsets_ || point >= points_)
        return std::numeric_limits<float>::quiet_NaN();
    return ys_[size_t(subset) * points_ + point];
}

bool ChartState::setX(int subset, int point, double value) {
    if (point < 0 || point >= points_ || subset < -1 || subset >= subsets_) return false;
    if (subset == -1) {
        // With no subsets, a write to every subset writes nothing and reports false.
        if (subsets_ == 0) return false;
        for (int s = 0; s < subsets_; ++s) {
            // Each subset's point is touched just before its own write, so every old value is
            // recorded.
            touch(s, point);
            xs_[size_t(s) * points_ + point] = value;
        }
        return true;
    }
    touch(subset, point);
    xs_[size_t(subset) * points_ + point] = value;
    return true;
}

bool ChartState::setY(int subset, int point, double value) {
    if (point < 0 || point >= points_ || subset < -1 || subset >= subsets_) return false;
    // Narrowed to single precision, so the value read back can differ from the one given. Doubles
    // beyond the float range become infinite, which isNull treats as null.
    const float v = float(value);
    if (subset == -1) {
        if (subsets_ == 0) return false;
        for (int s = 0; s < subsets_; ++s) {
            touch(s, point);
            ys_[size_t(s) * points_ + point] = v;
        }
        return true;
    }
    touch(subset, point);
    ys_[size_t(subset) * points_ + point] = v;
    return true;
}

int ChartState::setXBulk(std::span<const double> values, int perPoint) {
    if (perPoint <= 0) return 0;
    // The restamp happens even when nothing gets stored, an empty span included, so a bulk call
    // always drops the change list.
    restamp();
    int stored = 0;
    for (size_t k = 0; k < values.size(); ++k) {
        // Element k goes to point k / perPoint and subset k % perPoint. With perPoint 4, element 9
        // goes to point 2, subset 1. With a single subset, only every fourth element is stored.
        const size_t r = k / size_t(perPoint);
        const int c = int(k % size_t(perPoint));
        if (c >= subsets_ || r >= size_t(points_)) continue;
        xs_[size_t(c) * points_ + r] = values[k];
        ++stored;
    }
    return stored;
}

int ChartState::setYBulk(std::span<const float> values, int perPoint) {
    if (perPoint <= 0) return 0;
    restamp();
    int stored = 0;
    for (size_t k = 0; k < values.size(); ++k) {
        const size_t r = k / size_t(perPoint);
        const int c = int(k % size_t(perPoint));
        if (c >= subsets_ || r >= size_t(points_)) continue;
        ys_[size_t(c) * points_ + r] = values[k];
        ++stored;
    }
    return stored;
}

void ChartState::resetData() {
    // Uses the current nullValue, like resize.
    restamp();
    std::fill(xs_.begin(), xs_.end(), 0.0);
    std::fill(ys_.begin(), ys_.end(), float(nullValue));
}

bool ChartState::isNull(float y) const {
    // Compared as a single because that is how Y is stored; 9999 is exact in a float.
    return !std::isfinite(y) || y == float(nullValue);
}

// ---- Axes -----------------------------------------------------------------------------------

bool ChartState::setMultiAxesSubsets(int axis, int count) {
    // Axis -1 clears the list whatever the count is, so every subset goes back onto one axis.
    if (axis == -1) {
        subsetsPerAxis_.clear();
        return true;
    }
    if (axis < 0 || axis >= kChartMaxAxes) return false;
    if (size_t(axis) >= subsetsPerAxis_.size()) subsetsPerAxis_.resize(size_t(axis) + 1, 0);
    // A negative count is stored as 0, and a count above 256 as 256.
    subsetsPerAxis_[size_t(axis)] = std::clamp(count, 0, kChartMaxSubsets);
    return true;
}

int ChartState::multiAxesSubsets(int axis) const {
    if (axis < 0 || size_t(axis) >= subsetsPerAxis_.size()) return 0;
    return subsetsPerAxis_[size_t(axis)];
}

bool ChartState::setMultiAxesProportion(int axis, double proportion) {
    if (axis == -1) {
        proportions_.clear();
        return true;
    }
    if (axis < 0 || axis >= kChartMaxAxes) return false;
    // Gaps are filled with 0.0, which axisShares treats as a missing share.
    if (size_t(axis) >= proportions_.size()) proportions_.resize(size_t(axis) + 1, 0.0);
    proportions_[size_t(axis)] = proportion;
    return true;
}

double ChartState::multiAxesProportion(int axis) const {
    if (axis < 0 || size_t(axis) >= proportions_.size()) return 0.0;
    return proportions_[size_t(axis)];
}

int ChartState::axisCount() const {
    // Only the subsets-per-axis list sets the axis count; the proportions list may be longer or
    // shorter.
    return std::max<int>(1, int(subsetsPerAxis_.size()));
}

// Walks a running total of subsets per axis. With {2, 1}, subsets 0 and 1 go on axis 0, subset 2
// on axis 1, and subset 5, beyond the total, on the last axis, 1.
int ChartState::axisOfSubset(int subset) const {
    if (subsetsPerAxis_.empty()) return 0;
    int first = 0;
    for (size_t a = 0; a < subsetsPerAxis_.size(); ++a) {
        first += subsetsPerAxis_[a];
        if (subset < first) return int(a);
    }
    return int(subsetsPerAxis_.size()) - 1;
}

std::vector<double> ChartState::axisShares() const {
    const int n = axisCount();
    // With one axis, any stored proportions are ignored.
    if (n == 1) return {1.0};
    std::vector<double> shares(size_t(n), 0.0);
    double given = 0.0;
    int missing = 0;
    for (int a = 0; a < n; ++a) {
        const double p = multiAxesProportion(a);
        if (std::isfinite(p) && p > 0) {
            shares[size_t(a)] = p;
            given += p;
        } else {
            ++missing;
        }
    }
    // A missing share gets the mean of the given ones, or an equal part when none is given.
    const double fill = given > 0 ? given / (n - missing) : 1.0;
    double total = 0.0;
    for (double& s : shares) {
        if (s <= 0) s = fill;
        total += s;
    }
    for (double& s : shares)
        s /= total;
    return shares;
}

YAxisSettings ChartState::yAxis(int axis) const {
    // An axis beyond the list reads as a default-constructed entry, which is what keeps operator==
    // comparing up to the longer list.
    if (axis < 0 || size_t(axis) >= yAxes_.size()) return {};
    return yAxes_[size_t(axis)];
}

// Grows the list with default entries up to the axis. The pointer goes stale when the vector grows
// again, so callers use it at once.
YAxisSettings* ChartState::yAxisFor(int axis) {
    if (axis < 0 || axis >= kChartMaxAxes) return nullptr;
    if (size_t(axis) >= yAxes_.size()) yAxes_.resize(size_t(axis) + 1);
    return &yAxes_[size_t(axis)];
}

bool ChartState::setYAxis(int axis, const YAxisSettings& settings) {
    YAxisSettings* a = yAxisFor(axis);
    if (!a) return false;
    *a = settings;
    return true;
}

bool ChartState::setManualScaleControlY(int axis, ScaleControl control) {
    YAxisSettings* a = yAxisFor(axis);
    if (!a) return false;
    a->scaleControl = control;
    return true;
}

bool ChartState::setManualMinY(int axis, double value) {
    YAxisSettings* a = yAxisFor(axis);
    if (!a) return false;
    a->manualMin = value;
    return true;
}

bool ChartState::setManualMaxY(int axis, double value) {
    YAxisSettings* a = yAxisFor(axis);
    if (!a) return false;
    a->manualMax = value;
    return true;
}

bool ChartState::setYAxisLabel(int axis, const QString& label) {
    YAxisSettings* a = yAxisFor(axis);
    if (!a) return false;
    a->label = label;
    return true;
}

// ---- Subset labels and colours --------------------------------------------------------------

QString ChartState::subsetLabel(int subset) const {
    // Labels are kept apart from the subset count; an index never set reads as "".
    if (subset < 0 || size_t(subset) >= subsetLabels_.size()) return {};
    return subsetLabels_[size_t(subset)];
}

bool ChartState::setSubsetLabel(int subset, const QString& label) {
    if (subset < 0 || subset >= kChartMaxSubsets) return false;
    if (size_t(subset) >= subsetLabels_.size()) subsetLabels_.resize(size_t(subset) + 1);
    subsetLabels_[size_t(subset)] = label;
    return true;
}

// The eight-colour palette repeats, so subset 9 gets index 1 (red). A negative subset gets the
// first colour.
QColor ChartState::defaultSubsetColor(int subset) {
    static const QColor palette[] = {QColor(0, 0, 255),   QColor(255, 0, 0),   QColor(0, 160, 0),
                                     QColor(255, 0, 255), QColor(0, 160, 160), QColor(160, 120, 0),
                                     QColor(96, 96, 96),  QColor(255, 128, 0)};
    return palette[size_t(std::max(subset, 0)) % std::size(palette)];
}

QColor ChartState::subsetColor(int subset) const {
    // An invalid stored colour falls back to the palette, so setting an invalid colour restores
    // the default.
    if (subset >= 0 && size_t(subset) < subsetColors_.size() &&
        subsetColors_[size_t(subset)].isValid())
        return subsetColors_[size_t(subset)];
    return defaultSubsetColor(subset);
}

bool ChartState::setSubsetColor(int subset, const QColor& color) {
    if (subset < 0 || subset >= kChartMaxSubsets) return false;
    if (size_t(subset) >= subsetColors_.size()) subsetColors_.resize(size_t(subset) + 1);
    subsetColors_[size_t(subset)] = color;
    return true;
}

// ---- Annotations ----------------------------------------------------------------------------

GraphAnnotation ChartState::graphAnnotation(int index) const {
    // find does not insert, so reading an index never adds an entry.
    const auto it = annotations_.find(index);
    return it == annotations_.end() ? GraphAnnotation{} : it->second;
}

GraphAnnotation* ChartState::annotationFor(int index) {
    if (index < 0 || index > kChartMaxAnnotationIndex) return nullptr;
    // operator[] inserts a default entry when the index is absent, so setting any single field
    // creates an entry that graphAnnotations() then lists.
    return &annotations_[index];
}

bool ChartState::setGraphAnnotation(int index, const GraphAnnotation& a) {
    GraphAnnotation* p = annotationFor(index);
    if (!p) return false;
    *p = a;
    return true;
}

bool ChartState::setGraphAnnotationType(int index, AnnotationType type) {
    GraphAnnotation* p = annotationFor(index);
    if (!p) return false;
    p->type = type;
    return true;
}

bool ChartState::setGraphAnnotationX(int index, double x) {
    GraphAnnotation* p = annotationFor(index);
    if (!p) return false;
    p->x = x;
    return true;
}

bool ChartState::setGraphAnnotationY(int index, double y) {
    GraphAnnotation* p = annotationFor(index);
    if (!p) return false;
    p->y = y;
    return true;
}

bool ChartState::setGraphAnnotationText(int index, const QString& text) {
    GraphAnnotation* p = annotationFor(index);
    if (!p) return false;
    p->text = text;
    return true;
}

bool ChartState::setGraphAnnotationColor(int index, const QColor& color) {
    GraphAnnotation* p = annotationFor(index);
    if (!p) return false;
    p->color = color;
    return true;
}

VertLineAnnotation ChartState::vertLine(int index) const {
    const auto it = vertLines_.find(index);
    return it == vertLines_.end() ? VertLineAnnotation{} : it->second;
}

VertLineAnnotation* ChartState::vertLineFor(int index) {
    if (index < 0 || index > kChartMaxAnnotationIndex) return nullptr;
    // Like annotationFor: any setter creates a default entry with X NaN, which is not drawn.
    return &vertLines_[index];
}

bool ChartState::setVertLine(int index, const VertLineAnnotation& line) {
    VertLineAnnotation* p = vertLineFor(index);
    if (!p) return false;
    *p = line;
    return true;
}

bool ChartState::setVertLineX(int index, double x) {
    VertLineAnnotation* p = vertLineFor(index);
    if (!p) return false;
    p->x = x;
    return true;
}

bool ChartState::setVertLineText(int index, const QString& text) {
    VertLineAnnotation* p = vertLineFor(index);
    if (!p) return false;
    p->text = text;
    return true;
}

bool ChartState::setVertLineColor(int index, const QColor& color) {
    VertLineAnnotation* p = vertLineFor(index);
    if (!p) return false;
    p->color = color;
    return true;
}

bool ChartState::setVertLineStyle(int index, VertLineStyle style) {
    VertLineAnnotation* p = vertLineFor(index);
    if (!p) return false;
    p->style = style;
    return true;
}

// ---- Equality -------------------------------------------------------------------------------

bool ChartState::operator==(const ChartState& o) const {
    // The counts are checked first so that the loop below can index both arrays. Stamps and change
    // lists are not compared.
    if (subsets_ != o.subsets_ || points_ != o.points_) return false;
    for (size_t i = 0; i < xs_.size(); ++i) {
        // X is compared by bits or by ==, in the same way sameFloat compares Y.
        if (std::bit_cast<uint64_t>(xs_[i]) != std::bit_cast<uint64_t>(o.xs_[i]) &&
            !(xs_[i] == o.xs_[i]))
            return false;
        if (!sameFloat(ys_[i], o.ys_[i])) return false;
    }
    if (!chartSameNumber(nullValue, o.nullValue) ||
        !chartSameNumber(lineGapThreshold, o.lineGapThreshold) || dateTimeX != o.dateTimeX ||
        xScaleControl != o.xScaleControl || !chartSameNumber(manualMinX, o.manualMinX) ||
        !chartSameNumber(manualMaxX, o.manualMaxX) || xAxisLabel != o.xAxisLabel)
        return false;
    // Subsets per axis are compared as whole vectors. Proportions are compared one by one so that
    // NaN matches NaN.
    if (subsetsPerAxis_ != o.subsetsPerAxis_ || proportions_.size() != o.proportions_.size())
        return false;
    for (size_t i = 0; i < proportions_.size(); ++i)
        if (!chartSameNumber(proportions_[i], o.proportions_[i])) return false;
    // Entries never set and entries set to their defaults are the same setting.
    for (int a = 0; a < std::max(yAxisSettingsCount(), o.yAxisSettingsCount()); ++a)
        if (!(yAxis(a) == o.yAxis(a))) return false;
    // An unset label reads "", so a trailing empty label and no label count as the same.
    for (int s = 0; s < std::max(subsetLabelsCount(), o.subsetLabelsCount()); ++s)
        if (subsetLabel(s) != o.subsetLabel(s)) return false;
    // Compared through subsetColor, so a colour set to its palette default equals an unset one.
    for (int s = 0; s < std::max(subsetColorsCount(), o.subsetColorsCount()); ++s)
        if (!chartSameColor(subsetColor(s), o.subsetColor(s))) return false;
    if (mainTitle != o.mainTitle || subTitle != o.subTitle ||
        !chartSameColor(deskColor, o.deskColor) ||
        !chartSameColor(graphBackColor, o.graphBackColor) ||
        !chartSameColor(graphForeColor, o.graphForeColor) ||
        !chartSameColor(textColor, o.textColor) || !(titleFont == o.titleFont) ||
        !(subTitleFont == o.subTitleFont) || !(labelFont == o.labelFont))
        return false;
    if (gridLines != o.gridLines || gridStyle != o.gridStyle || showLegend != o.showLegend ||
        legendLocation != o.legendLocation || plottingMethod != o.plottingMethod ||
        lineWidth != o.lineWidth || axisSeparator != o.axisSeparator || zoomMode != o.zoomMode)
        return false;
    // Entries are compared through the maps, so an entry at default values still differs from a
    // missing index.
    if (showGraphAnnotations != o.showGraphAnnotations ||
        graphAnnotationTextSize != o.graphAnnotationTextSize ||
        allowGraphAnnotHotSpots != o.allowGraphAnnotHotSpots || annotations_ != o.annotations_)
        return false;
    if (showVertLineAnnotations != o.showVertLineAnnotations ||
        allowVertLineAnnotHotSpots != o.allowVertLineAnnotHotSpots ||
        lineAnnotationTextSize != o.lineAnnotationTextSize || vertLines_ != o.vertLines_)
        return false;
    // Defers to TableAnnotation::operator==, which treats two invalid cell colours as equal.
    return table == o.table;
}

} // namespace plat
