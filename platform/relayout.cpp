/*
 * Handles frames, lines and labels that fit their captions for the program's windows, and converts
 * control positions between twips and each container's scale units. `proportionalRelayout` builds
 * a `RelayoutPass` from the last and the new client size. The pass snapshots every control that
 * `layoutControls` finds, then moves, resizes and re-fonts each one by its kind as the
 * `RelayoutVariant` says. After that it runs the caller's window steps and records the new size.
 * `fitTextBox` keeps two widget properties that remember the wanted and the shown point size, and
 * `DesignFonts::restore` clears them so a raised box fits again from its new size.
 */
#include "platform/relayout.h"

#include "platform/vbform.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>
#include <QToolBar>
#include <algorithm>
#include <cmath>

namespace plat {

// ---- Frame ----

VbFrame::VbFrame(QWidget* parent, const QString& caption)
    : VbControl<QGroupBox>(caption, parent) {
    // Opaque like the frames of the original, so that what lies under a frame does not show.
    setAutoFillBackground(true);
}

// Any nonzero style is stored as 1, so only two states exist: 0 shows the bare background and 1
// the group box's own frame and caption.
void VbFrame::setBorderStyle(int style) {
    m_borderStyle = style == 0 ? 0 : 1;
    update();
}

// Qt fills the background before this runs because auto-fill is on, so returning early still
// leaves the frame opaque.
void VbFrame::paintEvent(QPaintEvent* e) {
    if (m_borderStyle == 0) return; // the background alone
    QGroupBox::paintEvent(e);
}

// ---- Line ----

VbLine::VbLine(QWidget* parent)
    : QWidget(parent) {
    // The widget covers the whole bounding box of the line, so clicks must pass through to the
    // controls beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    place();
}

// Each non-finite coordinate is ignored on its own and keeps its old value, so a call with one NaN
// still moves the other three ends.
void VbLine::setLine(double x1, double y1, double x2, double y2) {
    if (std::isfinite(x1)) m_x1 = x1;
    if (std::isfinite(y1)) m_y1 = y1;
    if (std::isfinite(x2)) m_x2 = x2;
    if (std::isfinite(y2)) m_y2 = y2;
    place();
}

void VbLine::setBorderColor(uint32_t colour) {
    m_colour = colour;
    update();
}

void VbLine::setBorderWidth(int width) {
    // The width is kept at one pixel or more, and the widget is placed again because its padding
    // grows with the pen.
    m_penWidth = std::max(1, width);
    place();
}

// The geometry is the pixel bounding box of both ends, widened by the pen width on every side so a
// thick line is not clipped. For example, ends at (10,20) and (50,20) with width 3 give corners
// (7,17) and (53,23).
void VbLine::place() {
    const int x1 = twipsToPx(m_x1), y1 = twipsToPx(m_y1);
    const int x2 = twipsToPx(m_x2), y2 = twipsToPx(m_y2);
    const int pad = m_penWidth;
    setGeometry(QRect(QPoint(std::min(x1, x2) - pad, std::min(y1, y2) - pad),
                      QPoint(std::max(x1, x2) + pad, std::max(y1, y2) + pad)));
    update();
}

void VbLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPen pen(vbColor(m_colour));
    pen.setWidth(m_penWidth);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // The ends are kept in the parent's coordinates, and subtracting the widget's position makes
    // them local. In the example above, (10,20) becomes (3,3).
    const QPoint origin = pos();
    p.drawLine(QPoint(twipsToPx(m_x1), twipsToPx(m_y1)) - origin,
               QPoint(twipsToPx(m_x2), twipsToPx(m_y2)) - origin);
}

// ---- Labels that fit their captions ----

namespace {
// Whether every text fits `room` at this size: across, its advance and its ink; down, its ink
// where the line box is placed by `vertical` (glyphs without descenders may use that part of
// the line). The text is laid out as painting lays it out, so that glyphs taken from a
// fallback font (Chinese in a Latin family) count with their own metrics. Anti-aliasing may
// colour a pixel beside the ink, so a pixel is kept free all round.
bool fitsAt(QFont f, double points, const QStringList& texts, const QSizeF& room,
            Qt::Alignment vertical) {
    f.setPointSizeF(points);
    // One pixel stays free at the left and one at the right.
    const double width = room.width() - 2;
    for (const QString& t : texts) {
        QTextLayout layout(t, f);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        // A text that yields no line counts as fitting.
        if (!line.isValid()) continue;
        QRectF ink;
        for (const QGlyphRun& run : layout.glyphRuns())
            ink |= run.boundingRect();
        // The span runs from the leftmost of pen origin and ink to the rightmost of advance and
        // ink, so glyphs overhanging either side count. For example, an advance of 40 with ink
        // from -1 to 42 spans 43 and just fits a room 45 wide.
        const double left = std::min(0.0, ink.isEmpty() ? 0.0 : ink.left());
        const double right = std::max(line.naturalTextWidth(), ink.isEmpty() ? 0.0 : ink.right());
        if (right - left > width) return false;
        // A text with no ink, such as spaces only, is checked only for its advance.
        if (ink.isEmpty()) continue;
        double lineTop = 0;
        // A top alignment leaves the line box at 0, a centred one splits the spare height and a
        // bottom one puts it last. The ink must then stay one pixel inside the room at top and
        // bottom.
        if (vertical & Qt::AlignVCenter) lineTop = (room.height() - line.height()) / 2;
        if (vertical & Qt::AlignBottom) lineTop = room.height() - line.height();
        if (lineTop + ink.top() < 1 || lineTop + ink.bottom() > room.height() - 1) return false;
    }
    return true;
}

// '0' in a sizing text stands for the widest digit of `f`.
QStringList withWidestDigit(const QFont& f, const QStringList& texts) {
    const QFontMetricsF m(f);
    // The comparison is strict, so among digits of equal width the lowest one is kept.
    QChar widest = u'0';
    for (char16_t d = u'0'; d <= u'9'; ++d)
        if (m.horizontalAdvance(QChar(d)) > m.horizontalAdvance(widest)) widest = QChar(d);
    QStringList out;
    out.reserve(texts.size());
    // `t` is a copy, so the replace leaves the caller's texts unchanged.
    for (QString t : texts)
        out.push_back(t.replace(u'0', widest));
    return out;
}
} // namespace

double fittedPointSize(const QFont& font, const QStringList& texts, const QSizeF& room,
                       Qt::Alignment vertical, double minimum) {
    const double wanted = font.pointSizeF();
    // A size that is zero, negative or NaN gives 0.
    if (!(wanted > 0)) return 0;
    if (fitsAt(font, wanted, texts, room, vertical)) return wanted;
    // Quarter points between the minimum and the wanted size; hinting makes the growth of a
    // text with its size uneven, but not so much that a larger size fits where a smaller fails.
    int lo = int(std::ceil(minimum * 4));
    int hi = int(std::floor(wanted * 4));
    // When there is no quarter step between the two bounds, the result is the smaller of wanted
    // and minimum. For example, wanted 5 with minimum 6 gives lo 24 and hi 20, so the result is 5.
    if (hi <= lo) return std::min(wanted, minimum);
    // When the wanted size is not on a quarter, the largest quarter below it is tried first; for
    // example, 10.1 tries 10.0.
    if (fitsAt(font, hi / 4.0, texts, room, vertical)) return hi / 4.0;
    // `hi` always fails and `lo` either fits or is the minimum, so the loop ends on the largest
    // fitting quarter. It returns the minimum itself if even that fails.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (fitsAt(font, mid / 4.0, texts, room, vertical))
            lo = mid;
        else
            hi = mid;
    }
    return lo / 4.0;
}

double widestDigitAdvance(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    return widest;
}

// The font steps down one pixel at a time from its pixel size. A font sized in points reports
// pixel size -1, so the loop does not run for it.
QFont fittedPixelFont(QFont font, const QString& text, int width, int minimum) {
    for (int px = font.pixelSize(); px > minimum; --px) {
        font.setPixelSize(px);
        if (QFontMetricsF(font).horizontalAdvance(text) + 2 <= width) return font;
    }
    // When nothing above the minimum fits, the minimum is returned, and never less than one pixel.
    font.setPixelSize(std::max(minimum, 1));
    return font;
}

namespace {
// Widget property names: the size the box would show without fitting, and the size the last fit
// showed.
const char* const kWantedPoints = "plat_fitWantedPoints";
const char* const kShownPoints = "plat_fitShownPoints";

// What a frameless line edit leaves for its text: two pixels at each side, one above and below,
// inside its text margins.
QRect textBoxRoom(const QLineEdit* box) {
    return box->contentsRect().marginsRemoved(box->textMargins()).adjusted(2, 1, -2, -1);
}

// The narrowest width of a control from 1 to `limit` at which `texts` fit its room at the size
// of `font`: the room is `besides` pixels narrower than the control and `height` high. What fits
// at a width fits at every wider one; `limit` when nothing up to it does.
int narrowestFitting(const QFont& font, const QStringList& texts, int besides, int height,
                     Qt::Alignment vertical, int limit) {
    // `lo` is taken to fail and `hi` to fit without testing `limit`, which is why `limit` comes
    // back when no narrower width fits. A width fits only when the full point size fits, not a
    // shrunk one.
    const double points = font.pointSizeF();
    auto fits = [&](int width) {
        return fittedPointSize(font, texts, QSizeF(width - besides, height), vertical) >= points;
    };
    int lo = 0;
    int hi = std::max(limit, 1);
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (fits(mid))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}
} // namespace

void fitTextBox(QLineEdit* box, const QStringList& sizingTexts, double cap) {
    const double current = fontSizeOf(box);
    if (current <= 0) return;
    // A layout pass scaled the shown size since the last fit: the wanted size follows it.
    double wanted = box->property(kWantedPoints).toDouble();
    const double shown = box->property(kShownPoints).toDouble();
    if (wanted <= 0 || shown <= 0)
        wanted = current;
    else if (current != shown)
        wanted *= current / shown;
    // The cap limits the wanted size itself, so a later scaling starts from the capped value.
    if (cap > 0) wanted = std::min(wanted, cap);
    QFont f = box->font();
    f.setPointSizeF(wanted);
    const QRect room = textBoxRoom(box);
    const double points = fittedPointSize(f, withWidestDigit(f, sizingTexts), QSizeF(room.size()),
                                          box->alignment() & Qt::AlignVertical_Mask);
    // Both sizes are stored so that the next call can tell whether something else changed the font
    // in between.
    box->setProperty(kWantedPoints, wanted);
    box->setProperty(kShownPoints, points);
    setFontSizeOf(box, points);
}

// What the frame and margins take, `box->width() - room.width()`, is treated as the same at every
// width.
int narrowestTextBoxWidth(const QLineEdit* box, const QStringList& sizingTexts, double points,
                          int limit) {
    QFont f = box->font();
    f.setPointSizeF(points);
    const QRect room = textBoxRoom(box);
    return narrowestFitting(f, withWidestDigit(f, sizingTexts), box->width() - room.width(),
                            room.height(), box->alignment() & Qt::AlignVertical_Mask, limit);
}

void FitLabel::setSizingTexts(const QStringList& texts) {
    m_sizing = texts;
    update();
}

// The room is cut to the part of the label inside its parent, so text fits the visible part only.
QRect FitLabel::textRoom() const {
    QRect room = contentsRect();
    if (const QWidget* p = parentWidget()) room &= p->rect().translated(-pos());
    return room;
}

// The caption is fitted together with the sizing texts each time it is drawn. `font()` itself is
// never changed, and the shown font can only be smaller.
QFont FitLabel::shownFont() const {
    QFont f = font();
    if (f.pointSizeF() <= 0) return f;
    QStringList texts = withWidestDigit(f, m_sizing);
    if (!text().isEmpty()) texts.push_back(text());
    const QRect room = textRoom();
    const double points =
        fittedPointSize(f, texts, QSizeF(room.size()), alignment() & Qt::AlignVertical_Mask);
    // A result of 0 (no valid size) keeps the label's own font.
    if (points > 0 && points != f.pointSizeF()) f.setPointSizeF(points);
    return f;
}

// It uses the same texts as `shownFont`, so the width found matches what painting will fit.
int FitLabel::narrowestWidthAt(double points, int limit) const {
    QFont f = font();
    f.setPointSizeF(points);
    QStringList texts = withWidestDigit(f, m_sizing);
    if (!text().isEmpty()) texts.push_back(text());
    return narrowestFitting(f, texts, width() - contentsRect().width(), textRoom().height(),
                            alignment() & Qt::AlignVertical_Mask, limit);
}

// The frame is drawn first, then the text with the fitted font, clipped to the room and aligned
// for the layout direction.
void FitLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    if (text().isEmpty()) return;
    p.setFont(shownFont());
    const QRect room = textRoom();
    p.setClipRect(room);
    style()->drawItemText(&p, room, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), text(), foregroundRole());
}

// ---- Kinds and the controls of a window ----

ControlKind controlKind(const QWidget* control) {
    // Any `QPushButton` subclass counts as a command button and any `QGroupBox` as a frame.
    // Everything else, labels included, is Other.
    if (qobject_cast<const VbLine*>(control)) return ControlKind::Line;
    if (qobject_cast<const QPushButton*>(control)) return ControlKind::CommandButton;
    if (qobject_cast<const QCheckBox*>(control)) return ControlKind::CheckBox;
    if (qobject_cast<const QLineEdit*>(control)) return ControlKind::TextBox;
    if (qobject_cast<const QGroupBox*>(control)) return ControlKind::Frame;
    return ControlKind::Other;
}

namespace {
// Widgets whose children are their own inner parts, not controls of the window.
bool isComposite(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w) ||
           qobject_cast<const QDialogButtonBox*>(w) || qobject_cast<const VbLine*>(w);
}

// The walk is depth-first, with each control pushed before the controls inside it. Non-widgets,
// separate windows and children named with the "qt_" prefix are skipped.
void collect(QWidget* container, std::vector<QWidget*>& out) {
    // A Qt layout places these children itself; moving them by hand would fight it.
    if (container->layout()) return;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        out.push_back(w);
        // Composite widgets are listed but not entered, so their inner parts are never moved.
        if (!isComposite(w)) collect(w, out);
    }
}
} // namespace

std::vector<QWidget*> layoutControls(QWidget* client) {
    std::vector<QWidget*> out;
    // A null client gives an empty list, and so does a client with a Qt layout.
    if (client) collect(client, out);
    return out;
}

// ---- Units ----

LayoutUnits::LayoutUnits(const VbForm& form, UnitScale formScale)
    : m_form(form)
    , m_client(form.client())
    , m_formScale(formScale) {}

// Scales set here are found before the form scale or a frame's parent in `childScale`.
void LayoutUnits::setContainerScale(const QWidget* container, UnitScale scale) {
    m_own.insert(container, scale);
}

// The search walks upward from the container: its own scale first, then the form scale for the
// client. Frames pass the search to their parent, and any other container gives a default
// `UnitScale`.
UnitScale LayoutUnits::childScale(const QWidget* container) const {
    while (container) {
        auto it = m_own.constFind(container);
        if (it != m_own.constEnd()) return *it;
        if (container == m_client) return m_formScale;
        // A frame has no scale of its own: its children measure as the frame itself does.
        if (!qobject_cast<const QGroupBox*>(container)) return {};
        container = container->parentWidget();
    }
    return {};
}

UnitScale LayoutUnits::scaleOf(const QWidget* control) const {
    return childScale(control->parentWidget());
}

// Twips are divided by the parent's child scale; for example, 1500 twips at an x scale of 15 read
// as 100.
double LayoutUnits::Left(const QWidget* c) const {
    return leftTwips(c) / scaleOf(c).x;
}
double LayoutUnits::Top(const QWidget* c) const {
    return topTwips(c) / scaleOf(c).y;
}
double LayoutUnits::Width(const QWidget* c) const {
    return widthTwips(c) / scaleOf(c).x;
}
double LayoutUnits::Height(const QWidget* c) const {
    return heightTwips(c) / scaleOf(c).y;
}

void LayoutUnits::Move(QWidget* c, double left, double top, double width, double height) const {
    const UnitScale s = scaleOf(c);
    moveTwips(c, left * s.x, top * s.y, width * s.x, height * s.y);
}
// Each setter reads the other three values in the same units and moves once, so only one property
// changes.
void LayoutUnits::setLeft(QWidget* c, double v) const {
    Move(c, v, Top(c), Width(c), Height(c));
}
void LayoutUnits::setTop(QWidget* c, double v) const {
    Move(c, Left(c), v, Width(c), Height(c));
}
void LayoutUnits::setWidth(QWidget* c, double v) const {
    Move(c, Left(c), Top(c), v, Height(c));
}
void LayoutUnits::setHeight(QWidget* c, double v) const {
    Move(c, Left(c), Top(c), Width(c), v);
}

// The client uses the form's own `ScaleWidth`. Other containers subtract a frame border on each
// side and never go below zero.
double LayoutUnits::ScaleWidth(const QWidget* container) const {
    const UnitScale s = childScale(container);
    if (container == m_client) return m_form.ScaleWidth() / s.x;
    double twips = widthTwips(container);
    if (auto* f = qobject_cast<const QFrame*>(container)) twips -= pxToTwips(2 * f->frameWidth());
    return std::max(0.0, twips) / s.x;
}

double LayoutUnits::ScaleHeight(const QWidget* container) const {
    const UnitScale s = childScale(container);
    if (container == m_client) return m_form.ScaleHeight() / s.y;
    double twips = heightTwips(container);
    if (auto* f = qobject_cast<const QFrame*>(container)) twips -= pxToTwips(2 * f->frameWidth());
    return std::max(0.0, twips) / s.y;
}

// Line ends convert with the scale of the line's parent, as other controls do.
double LayoutUnits::X1(const VbLine* l) const {
    return l->X1() / scaleOf(l).x;
}
double LayoutUnits::Y1(const VbLine* l) const {
    return l->Y1() / scaleOf(l).y;
}
double LayoutUnits::X2(const VbLine* l) const {
    return l->X2() / scaleOf(l).x;
}
double LayoutUnits::Y2(const VbLine* l) const {
    return l->Y2() / scaleOf(l).y;
}
void LayoutUnits::setLine(VbLine* l, double x1, double y1, double x2, double y2) const {
    const UnitScale s = scaleOf(l);
    l->setLine(x1 * s.x, y1 * s.y, x2 * s.x, y2 * s.y);
}

// ---- Fonts ----

double fontSizeOf(const QWidget* control) {
    const double p = control->font().pointSizeF();
    return p > 0 ? p : 0;
}

void setFontSizeOf(QWidget* control, double points) {
    // Non-finite or non-positive sizes are ignored, and an unchanged size skips `setFont`.
    if (!std::isfinite(points) || points <= 0) return;
    QFont f = control->font();
    if (f.pointSizeF() == points) return;
    f.setPointSizeF(points);
    control->setFont(f);
}

void capFontSize(QWidget* control, double cap) {
    // It can only lower a font, never raise it.
    if (fontSizeOf(control) > cap) setFontSizeOf(control, cap);
}

// ---- The pass ----

RelayoutPass::RelayoutPass(const LayoutUnits& units, float last_w, float last_h, float sw, float sh)
    : m_units(units)
    , m_lastW(last_w)
    , m_lastH(last_h)
    , m_sw(sw)
    , m_sh(sh) {}

// It needs a nonzero previous width, finite values and positive new sizes. A zero previous height
// is allowed, and then `down` returns values unchanged.
bool RelayoutPass::shouldRun() const {
    return m_lastW != 0 && std::isfinite(m_lastW) && std::isfinite(m_lastH) &&
           std::isfinite(m_sw) && std::isfinite(m_sh) && m_sw > 0 && m_sh > 0;
}

// Positions scale by new over old width; for example, old 6000 and new 9000 turn 1200 into 1800.
float RelayoutPass::across(double v) const {
    if (m_lastW == 0) return float(v);
    return float(v) / m_lastW * m_sw;
}

float RelayoutPass::down(double v) const {
    if (m_lastH == 0) return float(v);
    return float(v) / m_lastH * m_sh;
}

float RelayoutPass::font(double size, FontBasis basis) const {
    return basis == FontBasis::Width ? across(size) : down(size);
}

RelayoutPass::Snapshot RelayoutPass::snapshot(QWidget* control) const {
    return {control,
            m_units.Left(control),
            m_units.Top(control),
            m_units.Width(control),
            m_units.Height(control),
            fontSizeOf(control)};
}

// With `resize` false only the position scales and the size stays. Controls with no point size
// keep their font, and the cap applies after scaling.
void RelayoutPass::apply(const Snapshot& s, bool resize, bool scaleFont, FontBasis basis,
                         float fontCap) const {
    const double width = resize ? double(across(s.width)) : s.width;
    const double height = resize ? double(down(s.height)) : s.height;
    m_units.Move(s.control, across(s.left), down(s.top), width, height);
    if (!scaleFont || s.font <= 0) return;
    setFontSizeOf(s.control, font(s.font, basis));
    if (fontCap > 0) capFontSize(s.control, fontCap);
}

void RelayoutPass::scaleLine(VbLine* line) const {
    m_units.setLine(line, across(m_units.X1(line)), down(m_units.Y1(line)),
                    across(m_units.X2(line)), down(m_units.Y2(line)));
}

// Lines scale their ends; other controls get position, size and font scaled.
void RelayoutPass::scaleControl(QWidget* control, FontBasis basis, float fontCap) const {
    if (auto* line = qobject_cast<VbLine*>(control)) {
        scaleLine(line);
        return;
    }
    apply(snapshot(control), true, true, basis, fontCap);
}

void RelayoutPass::moveControl(QWidget* control) const {
    apply(snapshot(control), false, false, FontBasis::Width, 0);
}

void RelayoutPass::scaleControls(const RelayoutVariant& variant) const {
    // Every new value depends only on the same control's old one. Fonts are read before any is
    // written, because a container's new font would otherwise pass on to children that have
    // none of their own and be scaled twice.
    const std::vector<QWidget*> controls = layoutControls(m_units.client());
    std::vector<Snapshot> before;
    before.reserve(controls.size());
    for (QWidget* c : controls)
        before.push_back(snapshot(c));
    // Lines always scale their ends, and text boxes and Other controls are always scaled, text
    // boxes under the font cap. Untouched kinds are skipped, and any other treatment only moves
    // the control.
    for (const Snapshot& s : before) {
        LayoutTreatment t = LayoutTreatment::Scaled;
        float cap = 0;
        switch (controlKind(s.control)) {
        case ControlKind::Line:
            scaleLine(static_cast<VbLine*>(s.control));
            continue;
        case ControlKind::CommandButton:
            t = variant.commandButtons;
            break;
        case ControlKind::Frame:
            t = variant.frames;
            break;
        case ControlKind::CheckBox:
            t = variant.checkBoxes;
            break;
        case ControlKind::TextBox:
            cap = variant.textBoxFontCap;
            break;
        case ControlKind::Other:
            break;
        }
        if (t == LayoutTreatment::Untouched) continue;
        const bool scaled = t == LayoutTreatment::Scaled;
        apply(s, scaled, scaled, variant.fontBasis, cap);
    }
}

// The previous size is updated only when the pass runs. The window steps get the same pass after
// all controls are done, and the return value tells whether it ran.
bool proportionalRelayout(const LayoutUnits& units, float& last_w, float& last_h, float sw,
                          float sh, const RelayoutVariant& variant,
                          const std::function<void(const RelayoutPass&)>& windowSteps) {
    const RelayoutPass pass(units, last_w, last_h, sw, sh);
    if (!pass.shouldRun()) return false;
    pass.scaleControls(variant);
    if (windowSteps) windowSteps(pass);
    last_w = sw;
    last_h = sh;
    return true;
}

// Each call replaces the earlier record.
void DesignFonts::record(const std::vector<QWidget*>& controls, double designSize) {
    m_fonts.clear();
    m_size = designSize;
    for (QWidget* c : controls)
        if (c) m_fonts.emplace_back(c, fontSizeOf(c));
}

// Each font scales from its design size by `size` over the design size, capped, and is only ever
// raised. For example, design 8 at size 10, restored at 15 with cap 11, becomes min(12, 11) = 11.
void DesignFonts::restore(double size, double cap) const {
    if (m_size <= 0 || size <= 0) return;
    for (const auto& [control, design] : m_fonts) {
        // Entries whose control is null are skipped.
        if (!control) continue;
        const double wanted = std::min(design * size / m_size, cap);
        // A hundredth of a point is rounding, not a cap.
        if (fontSizeOf(control) >= wanted - 0.01) continue;
        setFontSizeOf(control, wanted);
        // A fitted box fits again from this size.
        control->setProperty(kWantedPoints, QVariant());
        control->setProperty(kShownPoints, QVariant());
    }
}

} // namespace plat
