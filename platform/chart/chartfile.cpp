/*
 * Turns a ChartState into a little-endian binary block and back, and wraps that block in a
 * length-prefixed graph file for saving and loading. Writer appends fields through a QDataStream,
 * and Reader reads them back in the same order. Reader keeps a sticky failure flag and checks
 * every count and length against the bytes left before allocating anything. writeState and
 * readState must list the fields in exactly the same order and widths, since nothing in the block
 * names them. Decoding fills a local state and replaces the caller's only on full success, with no
 * bytes left over.
 */
#include "platform/chart/chartfile.h"

#include "platform/safefile.h"

#include <QDataStream>
#include <QFile>
#include <bit>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

// No text of a chart comes near this; a longer one means a damaged block.
constexpr uint32_t kMaxTextBytes = 1024 * 1024;
// Smallest encoded sizes, to check a count against the bytes left before allocating.
constexpr qint64 kMinTextBytes = 4;
// A colour is a validity byte plus a 32-bit ARGB value.
constexpr qint64 kColorBytes = 5;
// Worked: index 4, type 4, x 8, y 8, empty text 4 and colour 5 give 33 bytes, so 1000 annotations
// need at least 33000 bytes left.
constexpr qint64 kMinAnnotationBytes = 4 + 4 + 8 + 8 + kMinTextBytes + kColorBytes;
// Index 4, x 8, empty text 4, colour 5 and style byte 1 make 22 bytes.
constexpr qint64 kMinVertLineBytes = 4 + 8 + kMinTextBytes + kColorBytes + 1;
// A scale byte, two doubles and an empty text make 21 bytes.
constexpr qint64 kMinYAxisBytes = 1 + 8 + 8 + kMinTextBytes;
constexpr qint64 kMinCellBytes = kMinTextBytes + kColorBytes;

// The stream is bound to bytes_ in the constructor, so s_ must stay declared after bytes_ for the
// buffer to exist when the stream is built.
class Writer {
public:
    Writer()
        : s_(&bytes_, QIODevice::WriteOnly) {
        s_.setByteOrder(QDataStream::LittleEndian);
    }
    // Returns the bytes written so far; the writer can keep appending afterwards.
    QByteArray take() { return bytes_; }

    void raw(const char* p, int n) { s_.writeRawData(p, n); }
    void u8(uint8_t v) { s_ << quint8(v); }
    void u16(uint16_t v) { s_ << quint16(v); }
    void u32(uint32_t v) { s_ << quint32(v); }
    void i32(int32_t v) { s_ << qint32(v); }
    // Doubles and floats go out as their raw bit patterns through integer writes, so QDataStream's
    // floating-point precision setting plays no part and NaN payloads are kept.
    void f64(double v) { s_ << quint64(std::bit_cast<uint64_t>(v)); }
    void f32(float v) { s_ << quint32(std::bit_cast<uint32_t>(v)); }
    void flag(bool v) { u8(v ? 1 : 0); }
    // Text is a 32-bit byte count followed by that many UTF-8 bytes with no terminator, so an
    // empty string is four zero bytes.
    void str(const QString& v) {
        const QByteArray utf8 = v.toUtf8();
        u32(uint32_t(utf8.size()));
        raw(utf8.constData(), int(utf8.size()));
    }
    // An invalid colour is written as flag 0 and value 0, the only form Reader accepts for it.
    void color(const QColor& c) {
        flag(c.isValid());
        u32(c.isValid() ? uint32_t(c.rgba()) : 0u);
    }
    void font(const ChartFont& f) {
        str(f.family);
        f64(f.pointSize);
        flag(f.bold);
        flag(f.italic);
    }

private:
    QByteArray bytes_;
    QDataStream s_;
};

class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : s_(bytes) {
        s_.setByteOrder(QDataStream::LittleEndian);
    }

    // True only while no check has failed and the stream has not run past the end. Once the bytes
    // run out, the integer readers return 0.
    bool ok() const { return ok_ && s_.status() == QDataStream::Ok; }
    void fail() { ok_ = false; }
    qint64 remaining() const { return s_.device()->bytesAvailable(); }
    bool atEnd() const { return s_.atEnd(); }

    uint8_t u8() {
        quint8 v = 0;
        s_ >> v;
        return v;
    }
    uint16_t u16() {
        quint16 v = 0;
        s_ >> v;
        return v;
    }
    uint32_t u32() {
        quint32 v = 0;
        s_ >> v;
        return v;
    }
    int32_t i32() {
        qint32 v = 0;
        s_ >> v;
        return v;
    }
    double f64() {
        quint64 v = 0;
        s_ >> v;
        return std::bit_cast<double>(uint64_t(v));
    }
    float f32() { return std::bit_cast<float>(uint32_t(u32())); }
    // Any byte other than 0 or 1 fails, so each boolean has a single encoding.
    bool flag() {
        const uint8_t v = u8();
        if (v > 1) fail();
        return v == 1;
    }
    QString str() {
        const uint32_t n = u32();
        // The length is checked against the 1 MiB cap and the bytes left before the buffer is
        // made, so an oversized count fails without allocating.
        if (!ok() || n > kMaxTextBytes || qint64(n) > remaining()) {
            fail();
            return {};
        }
        QByteArray b(qsizetype(n), Qt::Uninitialized);
        if (s_.readRawData(b.data(), int(n)) != int(n)) fail();
        return QString::fromUtf8(b);
    }
    QColor color() {
        const bool valid = flag();
        const uint32_t rgba = u32();
        if (!valid) {
            // An invalid colour must carry value 0; any other value marks the block as corrupt.
            if (rgba != 0) fail();
            return {};
        }
        return QColor::fromRgba(rgba);
    }
    ChartFont font() {
        ChartFont f;
        f.family = str();
        f.pointSize = f64();
        f.bold = flag();
        f.italic = flag();
        // Negating the range test also rejects NaN, for which both comparisons are false.
        if (!(f.pointSize >= 1.0 && f.pointSize <= 500.0)) fail();
        return f;
    }
    // An enumeration stored as a byte, at most maxValue.
    template <class E> E enumByte(int maxValue) {
        const uint8_t v = u8();
        if (v > maxValue) fail();
        return E(v);
    }
    // A count that must fit both the limit and the bytes left at minBytes per item.
    uint32_t count(uint32_t limit, qint64 minBytes) {
        const uint32_t n = u32();
        if (!ok() || n > limit || qint64(n) * minBytes > remaining()) {
            fail();
            return 0;
        }
        return n;
    }
    // An int within [lo, hi].
    int32_t intIn(int32_t lo, int32_t hi) {
        const int32_t v = i32();
        if (v < lo || v > hi) fail();
        return v;
    }

private:
    QDataStream s_;
    bool ok_ = true;
};

// Fields are written in the exact order readState reads them. For any content other than
// WholeChart the point count is 0, so no data values follow. In that case the table is saved
// hidden with blank cells, while its size, layout and colours are kept.
void writeState(Writer& w, const ChartState& s, GraphContent content) {
    w.raw(kGraphFileMagic, 4);
    w.u16(kGraphFileVersion);

    const bool whole = content == GraphContent::WholeChart;
    const int points = whole ? s.points() : 0;
    w.i32(s.subsets());
    w.i32(points);
    w.f64(s.nullValue);
    w.f64(s.lineGapThreshold);
    // All X values come first as doubles, subset by subset, then all Y values as floats. That
    // makes 12 bytes per value, which readState checks.
    for (int sub = 0; sub < s.subsets(); ++sub)
        for (int p = 0; p < points; ++p)
            w.f64(s.x(sub, p));
    for (int sub = 0; sub < s.subsets(); ++sub)
        for (int p = 0; p < points; ++p)
            w.f32(s.y(sub, p));

    w.flag(s.dateTimeX);
    w.u8(uint8_t(s.xScaleControl));
    w.f64(s.manualMinX);
    w.f64(s.manualMaxX);
    w.str(s.xAxisLabel);

    w.u32(uint32_t(s.multiAxesSubsetsCount()));
    for (int a = 0; a < s.multiAxesSubsetsCount(); ++a)
        w.i32(s.multiAxesSubsets(a));
    w.u32(uint32_t(s.multiAxesProportionsCount()));
    for (int a = 0; a < s.multiAxesProportionsCount(); ++a)
        w.f64(s.multiAxesProportion(a));
    w.u32(uint32_t(s.yAxisSettingsCount()));
    for (int a = 0; a < s.yAxisSettingsCount(); ++a) {
        const YAxisSettings y = s.yAxis(a);
        w.u8(uint8_t(y.scaleControl));
        w.f64(y.manualMin);
        w.f64(y.manualMax);
        w.str(y.label);
    }

    w.str(s.mainTitle);
    w.str(s.subTitle);
    w.u32(uint32_t(s.subsetLabelsCount()));
    for (int i = 0; i < s.subsetLabelsCount(); ++i)
        w.str(s.subsetLabel(i));
    w.u32(uint32_t(s.subsetColorsCount()));
    for (int i = 0; i < s.subsetColorsCount(); ++i)
        w.color(s.subsetColor(i));
    w.color(s.deskColor);
    w.color(s.graphBackColor);
    w.color(s.graphForeColor);
    w.color(s.textColor);
    w.font(s.titleFont);
    w.font(s.subTitleFont);
    w.font(s.labelFont);

    w.u8(uint8_t(s.gridLines));
    w.u8(uint8_t(s.gridStyle));
    w.flag(s.showLegend);
    w.u8(uint8_t(s.legendLocation));
    w.u8(uint8_t(s.plottingMethod));
    w.i32(s.lineWidth);
    w.u8(uint8_t(s.axisSeparator));
    w.u8(uint8_t(s.zoomMode));

    w.flag(s.showGraphAnnotations);
    w.i32(s.graphAnnotationTextSize);
    w.flag(s.allowGraphAnnotHotSpots);
    w.u32(uint32_t(s.graphAnnotations().size()));
    // readState accepts only strictly increasing indices, so annotations must come out in
    // ascending index order; the same holds for the vertical lines below.
    for (const auto& [index, a] : s.graphAnnotations()) {
        w.i32(index);
        w.i32(int32_t(a.type));
        w.f64(a.x);
        w.f64(a.y);
        w.str(a.text);
        w.color(a.color);
    }

    w.flag(s.showVertLineAnnotations);
    w.flag(s.allowVertLineAnnotHotSpots);
    w.i32(s.lineAnnotationTextSize);
    w.u32(uint32_t(s.vertLines().size()));
    for (const auto& [index, v] : s.vertLines()) {
        w.i32(index);
        w.f64(v.x);
        w.str(v.text);
        w.color(v.color);
        w.u8(uint8_t(v.style));
    }

    const TableAnnotation& t = s.table;
    w.flag(whole && t.show);
    w.i32(t.x);
    w.i32(t.y);
    w.flag(t.movable);
    w.color(t.backColor);
    w.i32(t.headerRows);
    w.flag(t.headerColumn);
    w.u8(uint8_t(t.border));
    w.i32(t.textSize);
    w.i32(t.rows());
    w.i32(t.columns());
    for (int r = 0; r < t.rows(); ++r) {
        for (int c = 0; c < t.columns(); ++c) {
            w.str(whole ? t.text(r, c) : QString());
            w.color(t.color(r, c));
        }
    }
}

// Upper bound, as a percentage, for the annotation and table text sizes read back.
constexpr int kMaxTextSize = 10000; // percent

// Reads everything after the version into `s`; false on any impossible value.
bool readState(Reader& r, ChartState& s) {
    // Worked: 4 subsets of 1000 points is 4000 values. That passes only if it is within
    // kChartMaxValues and at least 48000 bytes remain, checked before setSubsets and setPoints
    // allocate.
    const int subsets = r.intIn(0, kChartMaxSubsets);
    const int points = r.intIn(0, kChartMaxPoints);
    if (!r.ok() || int64_t(subsets) * points > kChartMaxValues) return false;
    if (int64_t(subsets) * points * 12 > r.remaining()) return false;
    s.nullValue = r.f64();
    s.lineGapThreshold = r.f64();
    // A false result from either setter ends the read.
    if (!s.setSubsets(subsets) || !s.setPoints(points)) return false;
    for (int sub = 0; sub < subsets; ++sub)
        for (int p = 0; p < points; ++p)
            s.setX(sub, p, r.f64());
    for (int sub = 0; sub < subsets; ++sub)
        for (int p = 0; p < points; ++p)
            s.setY(sub, p, r.f32());

    s.dateTimeX = r.flag();
    s.xScaleControl = r.enumByte<ScaleControl>(3);
    s.manualMinX = r.f64();
    s.manualMaxX = r.f64();
    s.xAxisLabel = r.str();

    s.setMultiAxesSubsets(-1, 0);
    // Each multi-axis subset count is one 4-byte int and each proportion one 8-byte double, which
    // are the per-item sizes passed to count().
    const uint32_t axesN = r.count(kChartMaxAxes, 4);
    for (uint32_t a = 0; a < axesN; ++a)
        s.setMultiAxesSubsets(int(a), r.intIn(0, kChartMaxSubsets));
    s.setMultiAxesProportion(-1, 0);
    const uint32_t propN = r.count(kChartMaxAxes, 8);
    for (uint32_t a = 0; a < propN; ++a)
        s.setMultiAxesProportion(int(a), r.f64());
    const uint32_t yN = r.count(kChartMaxAxes, kMinYAxisBytes);
    for (uint32_t a = 0; a < yN; ++a) {
        YAxisSettings y;
        y.scaleControl = r.enumByte<ScaleControl>(3);
        y.manualMin = r.f64();
        y.manualMax = r.f64();
        y.label = r.str();
        s.setYAxis(int(a), y);
    }

    s.mainTitle = r.str();
    s.subTitle = r.str();
    // Subset labels and colours are limited to kChartMaxSubsets entries, independent of the
    // chart's subset count.
    const uint32_t labelsN = r.count(kChartMaxSubsets, kMinTextBytes);
    for (uint32_t i = 0; i < labelsN; ++i)
        s.setSubsetLabel(int(i), r.str());
    const uint32_t colorsN = r.count(kChartMaxSubsets, kColorBytes);
    for (uint32_t i = 0; i < colorsN; ++i)
        s.setSubsetColor(int(i), r.color());
    s.deskColor = r.color();
    s.graphBackColor = r.color();
    s.graphForeColor = r.color();
    s.textColor = r.color();
    s.titleFont = r.font();
    s.subTitleFont = r.font();
    s.labelFont = r.font();

    s.gridLines = r.enumByte<GridLines>(3);
    s.gridStyle = r.enumByte<GridStyle>(3);
    s.showLegend = r.flag();
    s.legendLocation = r.enumByte<LegendLocation>(3);
    // Enumeration bytes are checked against their highest value: a plotting method byte of 3
    // fails, since only 0 to 2 pass.
    s.plottingMethod = r.enumByte<PlottingMethod>(2);
    s.lineWidth = r.intIn(0, 100);
    s.axisSeparator = r.enumByte<AxisSeparator>(3);
    s.zoomMode = r.enumByte<ZoomMode>(3);
    // Stops before the annotation sections once any value so far has failed.
    if (!r.ok()) return false;

    s.showGraphAnnotations = r.flag();
    s.graphAnnotationTextSize = r.intIn(0, kMaxTextSize);
    s.allowGraphAnnotHotSpots = r.flag();
    s.clearGraphAnnotations();
    const uint32_t annN = r.count(kChartMaxAnnotationIndex + 1, kMinAnnotationBytes);
    // previous holds the last index read, and each new index must exceed it, so 2 followed by 2,
    // or 5 followed by 3, fails.
    int previous = -1;
    // The loop quits at the first failure, and an annotation is stored only if all its fields read
    // cleanly.
    for (uint32_t i = 0; i < annN && r.ok(); ++i) {
        const int index = r.intIn(previous + 1, kChartMaxAnnotationIndex);
        previous = index;
        GraphAnnotation a;
        a.type = AnnotationType(r.intIn(0, int(AnnotationType::Square)));
        a.x = r.f64();
        a.y = r.f64();
        a.text = r.str();
        a.color = r.color();
        if (r.ok()) s.setGraphAnnotation(index, a);
    }

    s.showVertLineAnnotations = r.flag();
    s.allowVertLineAnnotHotSpots = r.flag();
    s.lineAnnotationTextSize = r.intIn(0, kMaxTextSize);
    s.clearVertLines();
    const uint32_t vN = r.count(kChartMaxAnnotationIndex + 1, kMinVertLineBytes);
    previous = -1;
    for (uint32_t i = 0; i < vN && r.ok(); ++i) {
        const int index = r.intIn(previous + 1, kChartMaxAnnotationIndex);
        previous = index;
        VertLineAnnotation v;
        v.x = r.f64();
        v.text = r.str();
        v.color = r.color();
        v.style = r.enumByte<VertLineStyle>(4);
        if (r.ok()) s.setVertLine(index, v);
    }

    TableAnnotation t;
    t.show = r.flag();
    // The table position accepts any 32-bit value, unlike the checked fields around it.
    t.x = r.i32();
    t.y = r.i32();
    t.movable = r.flag();
    t.backColor = r.color();
    t.headerRows = r.intIn(0, kChartMaxTableRows);
    t.headerColumn = r.flag();
    t.border = r.enumByte<TableBorder>(3);
    t.textSize = r.intIn(0, kMaxTextSize);
    const int rows = r.intIn(0, kChartMaxTableRows);
    const int columns = r.intIn(0, kChartMaxTableColumns);
    // Cells are at least 9 bytes each, so a 100 by 50 table needs 45000 bytes left before setSize
    // allocates it.
    if (!r.ok() || int64_t(rows) * columns * kMinCellBytes > r.remaining()) return false;
    t.setSize(rows, columns);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            t.setText(row, c, r.str());
            t.setColor(row, c, r.color());
        }
    }
    // The table is built separately and moved in only after all its cells were read.
    s.table = std::move(t);
    // Trailing bytes are checked by the caller.
    return r.ok();
}

} // namespace

// Ok maps to an empty string; the return after the switch covers values outside the enumeration.
QString graphFileStatusText(GraphFileStatus status) {
    switch (status) {
    case GraphFileStatus::Ok:
        return {};
    case GraphFileStatus::CannotOpen:
        return QStringLiteral("The graph file cannot be opened.");
    case GraphFileStatus::CannotWrite:
        return QStringLiteral("The graph file cannot be written.");
    case GraphFileStatus::TooShort:
        return QStringLiteral("The graph file is empty or too short to hold a graph.");
    case GraphFileStatus::BadLength:
        return QStringLiteral("The graph file is incomplete: it is shorter than it says.");
    case GraphFileStatus::TooLarge:
        return QStringLiteral("The file is too large to be a graph file.");
    case GraphFileStatus::Foreign:
        return QStringLiteral("This graph file was not written by this version of the program "
                              "(graph files of the Windows program cannot be opened).");
    case GraphFileStatus::FutureVersion:
        return QStringLiteral("This graph file was written by a newer version of the program.");
    case GraphFileStatus::Corrupt:
        return QStringLiteral("The graph file is damaged.");
    }
    return QStringLiteral("The graph file cannot be read.");
}

QByteArray encodeChartState(const ChartState& state, GraphContent content) {
    Writer w;
    writeState(w, state, content);
    return w.take();
}

// The block must start with the four magic bytes or it counts as foreign, and two version bytes
// must follow. Version 0 is corrupt, a version above the current one is FutureVersion, and any
// other version is read with the current layout.
GraphFileStatus decodeChartState(const QByteArray& block, ChartState& out) {
    if (block.size() < 4 || std::memcmp(block.constData(), kGraphFileMagic, 4) != 0)
        return GraphFileStatus::Foreign;
    if (block.size() < 6) return GraphFileStatus::Corrupt;
    Reader r(block.mid(4));
    const uint16_t version = r.u16();
    if (version == 0) return GraphFileStatus::Corrupt;
    if (version > kGraphFileVersion) return GraphFileStatus::FutureVersion;
    ChartState s;
    // Bytes left after the last field make the block corrupt, and out is replaced only on success.
    if (!readState(r, s) || !r.ok() || !r.atEnd()) return GraphFileStatus::Corrupt;
    out = std::move(s);
    return GraphFileStatus::Ok;
}

// Worked: a 300-byte block gets the prefix 2C 01 00 00, its length with the least significant byte
// first.
QByteArray encodeGraphFile(const ChartState& state, GraphContent content) {
    const QByteArray block = encodeChartState(state, content);
    const uint32_t n = uint32_t(block.size());
    QByteArray file;
    file.reserve(block.size() + 4);
    for (int i = 0; i < 4; ++i)
        file.append(char((n >> (8 * i)) & 0xFF));
    file.append(block);
    return file;
}

GraphFileStatus decodeGraphFile(const QByteArray& fileBytes, ChartState& out) {
    if (fileBytes.size() < 4) return GraphFileStatus::TooShort;
    const auto* p = reinterpret_cast<const unsigned char*>(fileBytes.constData());
    const uint32_t n =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    // A length larger than the bytes present is BadLength; any bytes beyond the stated length are
    // dropped by mid().
    if (qint64(n) > fileBytes.size() - 4) return GraphFileStatus::BadLength;
    return decodeChartState(fileBytes.mid(4, qsizetype(n)), out);
}

// A false result from writeFileSafely is reported as CannotWrite.
GraphFileStatus saveGraphFile(const QString& path, const ChartState& state, GraphContent content) {
    return writeFileSafely(path, encodeGraphFile(state, content)) ? GraphFileStatus::Ok
                                                                  : GraphFileStatus::CannotWrite;
}

GraphFileStatus loadGraphFile(const QString& path, ChartState& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return GraphFileStatus::CannotOpen;
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (f.size() > kGraphFileMaxSize) return GraphFileStatus::TooLarge;
    const QByteArray bytes = f.readAll();
    // A read error after a successful open is reported as CannotOpen.
    if (f.error() != QFileDevice::NoError) return GraphFileStatus::CannotOpen;
    return decodeGraphFile(bytes, out);
}

} // namespace plat
