#pragma once

// The picture box the graphs draw on: a persistent image with a user scale, drawn by the
// runtime's statements (Line, Line B/BF, PSet, Print, Cls) and kept until the next Cls, also
// while the box is hidden or covered.
//
// - Coordinates are in the user scale set by Scale(): ScaleLeft/ScaleTop are the values at the
//   top-left corner, ScaleWidth/ScaleHeight the extent to the opposite corner; a negative
//   ScaleHeight makes Y grow upwards.
// - Every drawing statement leaves CurrentX/CurrentY where the runtime left them (a line at its
//   end, a point on itself, printed text at the start of the next text line), so that a curve
//   continues with LineTo().
// - Besides the image the box keeps the list of what was drawn since the last Cls, in image
//   pixels, so that the same picture can be rendered crisply at any size (a printout or a
//   picture file larger than the screen). A statement that a later plain filled box covers
//   wholly is forgotten, so that a band painted again for every new row keeps the list short;
//   what render() draws at the picture's size or larger stays the same to the pixel.
// - Statements reach the image in batches, when the image is looked at (painted, probed,
//   handed out) rather than one by one; what ends up in it is the same.
// - A crosshair (or any set of lines) can be laid over the picture without touching the image.

#include "platform/controls.h"

#include <QFont>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace plat {

// DrawStyle values.
enum DrawStyleValue : int { vbSolid = 0, vbDash = 1, vbDot = 2, vbDashDot = 3, vbDashDotDot = 4 };
// DrawMode values (the two the programs use and the inverting one).
enum DrawModeValue : int { vbInvert = 6, vbXorPen = 7, vbCopyPen = 13 };
// Mouse buttons as the runtime numbers them (also a mask of the buttons held).
enum MouseButtonValue : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

class VbCanvas : public VbControl<QFrame> {
    Q_OBJECT
public:
    explicit VbCanvas(QWidget* parent = nullptr);

    // ---- the user scale ----
    // Scale (x1, y1)-(x2, y2): (x1, y1) is the top-left corner, (x2, y2) the bottom-right one.
    void Scale(double x1, double y1, double x2, double y2);
    // Back to pixels with the origin at the top-left corner.
    void ScalePixels();
    // Without a scale of its own the box measures in pixels from its top-left corner.
    double ScaleLeft() const;
    double ScaleTop() const;
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Scale units <-> pixels of the image (fractional, not rounded).
    QPointF toPixel(double x, double y) const;
    QPointF fromPixel(const QPointF& px) const;
    // Pixels per scale unit (negative along an axis that grows upwards).
    double pixelsPerUnitX() const;
    double pixelsPerUnitY() const;

    // ---- drawing state ----
    double CurrentX() const { return m_curX; }
    double CurrentY() const { return m_curY; }
    void setCurrentX(double x) { m_curX = x; }
    void setCurrentY(double y) { m_curY = y; }
    // Pen width in pixels (at least 1).
    int DrawWidth() const { return m_drawWidth; }
    void setDrawWidth(int w) { m_drawWidth = w < 1 ? 1 : w; }
    // vbSolid .. vbDashDotDot; other styles draw solid. Styled lines are drawn one pixel wide,
    // as the runtime did.
    int DrawStyle() const { return m_drawStyle; }
    void setDrawStyle(int s) { m_drawStyle = s; }
    // vbCopyPen, vbXorPen or vbInvert; other modes draw as vbCopyPen.
    int DrawMode() const { return m_drawMode; }
    void setDrawMode(int m) { m_drawMode = m; }
    // 0x00BBGGRR or a system colour. BackColor is what Cls clears to.
    uint32_t ForeColor() const { return m_fore; }
    void setForeColor(uint32_t c) { m_fore = c; }
    uint32_t BackColor() const { return m_back; }
    // Setting the back colour clears the picture, as the runtime did.
    void setBackColor(uint32_t c);
    // The font of Print; the size in points may be fractional. A family this machine lacks is
    // drawn by its substitute, a little narrowed.
    QString FontName() const { return m_font.family(); }
    void setFontName(const QString& name);
    double FontSize() const { return m_font.pointSizeF(); }
    void setFontSize(double points);
    bool FontBold() const { return m_font.bold(); }
    void setFontBold(bool b) { m_font.setBold(b); }
    QFont drawFont() const { return m_font; }

    // ---- drawing statements (colour -1: the ForeColor) ----
    // Clears the picture to BackColor and puts the current point at (0, 0).
    void Cls();
    // Line (x1, y1)-(x2, y2); the current point moves to (x2, y2).
    void Line(double x1, double y1, double x2, double y2, int64_t colour = -1);
    // Line -(x2, y2): from the current point.
    void LineTo(double x2, double y2, int64_t colour = -1);
    // Line ... , B: the outline of the box with these corners.
    void LineBox(double x1, double y1, double x2, double y2, int64_t colour = -1);
    // Line ... , BF: the box filled in the line's colour.
    void LineBoxFilled(double x1, double y1, double x2, double y2, int64_t colour = -1);
    // PSet: one pixel, or with DrawWidth above 1 a filled dot that many pixels across, centred
    // on the point; the current point moves there.
    void PSet(double x, double y, int64_t colour = -1);
    // Print: the text with its top-left corner at the current point, in ForeColor and the
    // font; afterwards the current point is at the start of the next line (CurrentX back at
    // ScaleLeft), or, with newLine false, right after the text.
    void Print(const QString& text, bool newLine = true);
    // Size of a text in scale units (the height is negative on an axis that grows upwards).
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // The colour of the pixel under a point, -1 outside the picture.
    int64_t Point(double x, double y) const;

    // ---- the picture ----
    // The persistent image (Format_RGB32), as large as the inside of the box.
    const QImage& image() const;
    // Renders what was drawn since the last Cls into `target` on any painter (printer, PDF, a
    // larger image): the picture stretched to the target, drawn again at that resolution and
    // with the text scaled with it, so that it stays sharp. Overlays are not included.
    void render(QPainter& painter, const QRectF& target) const;
    // The picture drawn again into a new image of `size` pixels.
    QImage renderImage(const QSize& size) const;
    // Number of statements kept since the last Cls (tests and diagnostics).
    int drawnCount() const { return int(m_ops.size() - m_coveredCount); }
    // The plain way of drawing, as a reference for tests: every statement kept, none
    // forgotten, each painted into the image by itself the moment it is made. Off by default.
    void setReferenceDrawing(bool on);

    // ---- overlay (not part of the image) ----
    // Lines in scale units drawn over the picture until cleared; a crosshair is two of them.
    void setOverlay(const std::vector<QLineF>& scaleLines, uint32_t colour);
    void clearOverlay();
    bool hasOverlay() const { return !m_overlay.empty(); }
    // A vertical and a horizontal line through (x, y) across the whole picture.
    void setCrosshair(double x, double y, uint32_t colour);

    // Places a child widget (a value label) with its top-left corner at a point of the scale.
    void placeChild(QWidget* child, double x, double y);

    // ---- mouse, in scale units ----
    // button: the button pressed or released (vbLeftButton..); for a move the buttons held.
    // shift: 1 Shift, 2 Ctrl, 4 Alt.
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;

    // The font of statements that print nothing (shared, so that making one costs little).
    static QFont noFont();

    // One drawing statement as kept for render(): coordinates in image pixels.
    struct Op {
        enum Kind { LineOp, BoxOp, FillOp, DotOp, TextOp } kind = LineOp;
        QPointF a, b;
        uint32_t colour = 0; // 0x00BBGGRR, resolved
        int width = 1;
        int style = vbSolid;
        int mode = vbCopyPen;
        QString text;
        QFont font = noFont();
        // Texts: the font's ascent on the image, where render() puts the base line.
        double ascent = 0;
        // The image pixels render() can touch with this statement at the picture's size or
        // larger, generously; for a filled box the whole pixels it fills.
        QRectF reach;
        // Covered by a later plain filled box: left out of render() (and of drawn()).
        bool covered = false;
    };

    // What was drawn since the last Cls and is not covered, oldest first (tests and
    // diagnostics).
    const std::vector<Op>& drawn() const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Brings the image to the size of the box's inside, keeping what it holds.
    void ensureImage() const;
    // Paints the statements recorded since the last flush into the image (paintPending
    // without bringing the image to size first).
    void flush() const;
    void paintPending() const;
    // The image at the box's size, with or without the latest statements in it.
    const QImage& sized() const;
    // Drops covered statements from the list once they are in the image.
    void compact() const;
    void index(uint32_t at) const;
    // Marks the statements wholly under the filled box `cover` (image pixels) as covered.
    void prune(const QRectF& cover);
    QRectF reachOf(const Op& op) const;
    // What the statements need to know of a text in a font, measured on the image.
    struct TextMeasure {
        QRectF ink;
        double advance = 0;
    };
    const TextMeasure& measure(const QFont& font, const QString& text) const;
    double fontAscent(const QFont& font) const;
    uint32_t resolve(int64_t colour) const;
    void draw(Op op);
    // A line or a box between two points in the user scale, in the current pen.
    void shape(int kind, double x1, double y1, double x2, double y2, int64_t colour);
    void mouse(QMouseEvent* e, const std::function<void(int, int, double, double)>& handler,
               bool move);

    mutable QImage m_image;
    // The inside's size for the box's size (asked for at every statement, and cheap so).
    mutable QSize m_boxSize;
    mutable QSize m_insideSize;
    // Statements since the last Cls; the first m_painted of them are in the image.
    mutable std::vector<Op> m_ops;
    mutable size_t m_painted = 0;
    mutable size_t m_coveredCount = 0;
    // Positions in m_ops by the image row band (kRowBand rows) where their reach begins, so
    // that a filled box looks only at the statements that can lie under it.
    mutable std::vector<std::vector<uint32_t>> m_rowBands;
    // Measures of the texts printed in the latest font: a real-time graph prints the same
    // labels at every step, and measuring a text costs more than drawing it.
    mutable bool m_fontMeasured = false;
    mutable QFont m_measuredFont;
    mutable double m_measuredAscent = 0;
    mutable QHash<QString, TextMeasure> m_measures;
    bool m_reference = false;
    std::vector<QLineF> m_overlay;
    uint32_t m_overlayColour = 0;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_pixelScale = true;
    double m_curX = 0, m_curY = 0;
    int m_drawWidth = 1;
    int m_drawStyle = vbSolid;
    int m_drawMode = vbCopyPen;
    uint32_t m_fore = 0x80000008; // window text
    uint32_t m_back = 0x80000005; // window
    QFont m_font;
};

} // namespace plat
