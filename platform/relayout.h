#pragma once

// Proportional re-layout of a window's controls when its client area changes size, and the two
// controls that only this layout needs: the frame (a container that passes its container's
// units on to its children) and the line.
//
// A window keeps a reference size (last_w, last_h). Each pass scales every control's current
// position, size and font by current size / reference and then makes the current size the new
// reference, so the window holds no copy of its design positions. The arithmetic is single
// precision and divides by the reference before multiplying, as the original runtime did.
//
// Units: every control measures in the units of its container. Controls placed directly on a
// window's client measure in the window's scale (twips per unit across and down); a frame
// measures its children in the units of its own container; any other container (a picture box)
// measures its children in twips unless it was given a scale of its own.

#include "platform/controls.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {

class VbForm;

// A frame: a container drawn with or without a border, with an optional caption.
class VbFrame : public VbControl<QGroupBox> {
    Q_OBJECT
public:
    explicit VbFrame(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return title(); }
    void setCaption(const QString& c) { setTitle(c); }
    // 0 none, 1 fixed single.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_borderStyle = 1;
};

// A line between two points of its container, kept in exact twips. The widget covers the
// line's bounding box and lets the mouse through.
class VbLine : public QWidget {
    Q_OBJECT
public:
    explicit VbLine(QWidget* parent = nullptr);
    double X1() const { return m_x1; }
    double Y1() const { return m_y1; }
    double X2() const { return m_x2; }
    double Y2() const { return m_y2; }
    // End points in twips; non-finite values keep the old ones.
    void setLine(double x1, double y1, double x2, double y2);
    uint32_t BorderColor() const { return m_colour; }
    void setBorderColor(uint32_t colour);
    // Pen width in pixels (at least 1).
    int BorderWidth() const { return m_penWidth; }
    void setBorderWidth(int width);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void place();
    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    uint32_t m_colour = 0x80000008; // window text
    int m_penWidth = 1;
};

// The largest point size, at most `font`'s own, at which every one of `texts` fits inside
// `room` (pixels) with a pixel to spare all round, as measured by the metrics of the font
// really in use (a substitute family can be much wider than the one asked for): across by
// advance and ink, down by the ink where a line placed by `vertical` puts it. Never below
// `minimum` points; a font without a point size gives 0.
double fittedPointSize(const QFont& font, const QStringList& texts, const QSizeF& room,
                       Qt::Alignment vertical = Qt::AlignVCenter, double minimum = 1);

// The advance of the widest of the ten digits.
double widestDigitAdvance(const QFontMetricsF& metrics);

// `font`, sized in pixels, at the largest pixel size up to its own at which `text` leaves a
// pixel to spare at each side of `width` pixels, by the metrics of the font really in use;
// never below `minimum` pixels.
QFont fittedPixelFont(QFont font, const QString& text, int width, int minimum = 7);

// A label that always shows its whole caption: its font() stays what the window sets (the
// layout pass scales it), but it paints with shownFont(), made smaller when the caption would
// not fit the part of the label that its container shows. Sizing texts keep the shown size
// from jumping between captions: the size leaves room for each of them as well as for the
// caption. In a sizing text a '0' stands for the widest digit of the font.
class FitLabel : public VbLabel {
    Q_OBJECT
public:
    using VbLabel::VbLabel;
    void setSizingTexts(const QStringList& texts);
    QStringList sizingTexts() const { return m_sizing; }
    // The part of the contents that the label's container does not cut off, in the label's
    // own coordinates; the caption is drawn inside it.
    QRect textRoom() const;
    // The font the caption is painted with.
    QFont shownFont() const;
    // The narrowest width, at most `limit` pixels, at which the caption would be painted at
    // `points` (`limit` when even that is too narrow); its height and container as they are.
    int narrowestWidthAt(double points, int limit) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QStringList m_sizing;
};

// Gives a text box the largest font, up to the size that the window wants for it, at which
// each of `sizingTexts` ('0' for the widest digit) is shown whole. The wanted size is the box's
// font at the first call; a layout pass that scales the font in between scales it too, up to
// `cap` points when that is above 0.
void fitTextBox(QLineEdit* box, const QStringList& sizingTexts, double cap = 0);
// The narrowest width, at most `limit` pixels, at which fitTextBox would leave `box` a font of
// `points` for `sizingTexts` (`limit` when even that is too narrow).
int narrowestTextBoxWidth(const QLineEdit* box, const QStringList& sizingTexts, double points,
                          int limit);

// What a control is to the layout pass, decided by its class: QPushButton is a command button,
// QCheckBox a check box, QLineEdit a text box, QGroupBox (VbFrame) a frame, VbLine a line;
// everything else (labels, picture boxes, lists, combo boxes, option buttons, grids) is Other.
enum class ControlKind { Other, CommandButton, CheckBox, TextBox, Frame, Line };
ControlKind controlKind(const QWidget* control);

// The controls of a window in control order: depth first from the client, into frames and
// picture boxes but not into the inner widgets of Qt's composite widgets (the viewport of a
// list, the edit field of a combo box), nor into widgets whose children a Qt layout places.
std::vector<QWidget*> layoutControls(QWidget* client);

// Twips per layout unit.
struct UnitScale {
    double x = 1;
    double y = 1;
};

// Positions and sizes of a window's controls in their containers' units, over the exact twips
// that the controls keep.
class LayoutUnits {
public:
    // `form` gives the client and its size; `formScale` is the window's own scale (twips per
    // unit), which applies to the controls placed directly on the client.
    explicit LayoutUnits(const VbForm& form, UnitScale formScale = {});

    // A container (a picture box with a user scale) whose children measure in `scale`.
    void setContainerScale(const QWidget* container, UnitScale scale);

    // The scale of the container that holds `control`.
    UnitScale scaleOf(const QWidget* control) const;
    // The scale in which `container` measures its children.
    UnitScale childScale(const QWidget* container) const;

    double Left(const QWidget* c) const;
    double Top(const QWidget* c) const;
    double Width(const QWidget* c) const;
    double Height(const QWidget* c) const;
    void Move(QWidget* c, double left, double top, double width, double height) const;
    void setLeft(QWidget* c, double v) const;
    void setTop(QWidget* c, double v) const;
    void setWidth(QWidget* c, double v) const;
    void setHeight(QWidget* c, double v) const;

    // Inner size of a container in the units of its children: the window's ScaleWidth and
    // ScaleHeight for the client, the whole size for a frame, the size inside the border for
    // any other QFrame, the whole size otherwise.
    double ScaleWidth(const QWidget* container) const;
    double ScaleHeight(const QWidget* container) const;

    // A line's end points in its container's units.
    double X1(const VbLine* l) const;
    double Y1(const VbLine* l) const;
    double X2(const VbLine* l) const;
    double Y2(const VbLine* l) const;
    void setLine(VbLine* l, double x1, double y1, double x2, double y2) const;

    QWidget* client() const { return m_client; }
    const VbForm& form() const { return m_form; }
    UnitScale formScale() const { return m_formScale; }

private:
    const VbForm& m_form;
    QWidget* m_client;
    UnitScale m_formScale;
    QHash<const QWidget*, UnitScale> m_own;
};

// A control's font size in points (0 when it has none in points) and its setter, which ignores
// sizes that are not positive and finite.
double fontSizeOf(const QWidget* control);
void setFontSizeOf(QWidget* control, double points);
// A font greater than `cap` becomes `cap`.
void capFontSize(QWidget* control, double cap);

// How a variant of the pass treats a kind of control.
enum class LayoutTreatment { Untouched, MoveOnly, Scaled };
// Which ratio the fonts follow.
enum class FontBasis { Width, Height };

struct RelayoutVariant {
    LayoutTreatment commandButtons;
    LayoutTreatment frames;
    LayoutTreatment checkBoxes;
    FontBasis fontBasis;
    // Text boxes whose font grows above this get it; 0 for no cap.
    float textBoxFontCap;
};

// The graph windows: buttons untouched, check boxes moved only, fonts by width, no cap.
inline constexpr RelayoutVariant kGraphVariant{LayoutTreatment::Untouched, LayoutTreatment::Scaled,
                                               LayoutTreatment::MoveOnly, FontBasis::Width, 0};
// The channel panels: buttons and frames untouched, fonts by height, text boxes capped at 12.
inline constexpr RelayoutVariant kChannelPanelVariant{
    LayoutTreatment::Untouched, LayoutTreatment::Untouched, LayoutTreatment::Scaled,
    FontBasis::Height, 12};
// The difference panels: everything scaled, fonts by height, text boxes capped at 12.
inline constexpr RelayoutVariant kDifferencePanelVariant{
    LayoutTreatment::Scaled, LayoutTreatment::Scaled, LayoutTreatment::Scaled, FontBasis::Height,
    12};

// One pass from the reference (last_w, last_h) to the current client size (sw, sh), all in the
// window's units. Window-specific steps use its ratios and helpers between scaleControls() and
// the update of the reference.
class RelayoutPass {
public:
    RelayoutPass(const LayoutUnits& units, float last_w, float last_h, float sw, float sh);

    // False when nothing may run: no reference yet (last_w 0, the window is still loading), or
    // a client area without width or height, which would collapse every control to one point
    // for good; the reference is kept then, so the next real size scales from it.
    bool shouldRun() const;

    // v / last_w x SW and v / last_h x SH in single precision. A zero reference leaves the value
    // as it is.
    float across(double v) const;
    float down(double v) const;
    float font(double size, FontBasis basis) const;

    // Scales, moves or leaves every control of the window, as the variant says for its kind.
    void scaleControls(const RelayoutVariant& variant) const;
    // A control scaled whatever its kind: Left, Top, Width, Height, then its font by `basis`,
    // capped when `fontCap` is above 0.
    void scaleControl(QWidget* control, FontBasis basis, float fontCap = 0) const;
    // Left and Top only.
    void moveControl(QWidget* control) const;

    const LayoutUnits& units() const { return m_units; }
    float sw() const { return m_sw; }
    float sh() const { return m_sh; }
    float lastW() const { return m_lastW; }
    float lastH() const { return m_lastH; }

private:
    struct Snapshot {
        QWidget* control;
        double left, top, width, height, font;
    };
    Snapshot snapshot(QWidget* control) const;
    void apply(const Snapshot& s, bool resize, bool scaleFont, FontBasis basis,
               float fontCap) const;
    void scaleLine(VbLine* line) const;

    const LayoutUnits& m_units;
    float m_lastW, m_lastH, m_sw, m_sh;
};

// A whole pass: nothing when shouldRun() is false (returns false); otherwise scales the controls
// by `variant`, runs `windowSteps` and stores (sw, sh) as the new reference.
bool proportionalRelayout(const LayoutUnits& units, float& last_w, float& last_h, float sw,
                          float sh, const RelayoutVariant& variant,
                          const std::function<void(const RelayoutPass&)>& windowSteps = {});

// The fonts of a window's controls at its design size. A proportional re-layout scales each font
// from the last size, so a font capped at a large size would stay small for good once the window
// is back at a smaller one; the re-layout takes such fonts back from these.
class DesignFonts {
public:
    // The controls' present fonts, the window being at `designSize` (in the font basis' units).
    void record(const std::vector<QWidget*>& controls, double designSize);
    // At `size`: each control whose font is below its design font in proportion (at most
    // `cap`) gets that font.
    void restore(double size, double cap) const;

private:
    std::vector<std::pair<QPointer<QWidget>, double>> m_fonts;
    double m_size = 0;
};

} // namespace plat
