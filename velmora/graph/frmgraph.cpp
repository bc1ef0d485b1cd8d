// The graph windows: their controls and design layout, the load steps, the redisplay of the
// empty frame, the Review button, the close event and the picture handed to the picture file
// and the printout.

#include "velmora/graph/frmgraph.h"

#include "platform/dialogs.h"
#include "platform/relayout.h"
#include "platform/vbfmt.h"
#include "velmora/graph/graph_rules.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_sets.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double kDesignMainWidth = 12000;
constexpr double kDesignMainHeight = 8850;
constexpr double kReadingColumn = 4040;
constexpr double kGraphHeight = 4575;
constexpr uint32_t kCursorLabelBack = 0xFF00FF;
constexpr int kNothingToReviewId = 1421;

QFont designFont(const QString& family, double points) {
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    return f;
}

// Where the groups of a window lie, in twips of its client area.
struct Layout {
    double reviewLeft, reviewTop, reviewWidth;
    double curveLeft, curveTop, swatchWidth;
    double unitsTop;
    double bottomTop; // the row of the bottom-value box
    double intervalLeft, intervalTop;
    double pageLeft, pageTop;
    double pictureLeft, pictureTop, pictureWidth, pictureHeight;
};

constexpr Layout kRealTimeLayout = {73,   85,   735,  73,   475,  290, 1885, 3158,
                                    2520, 3670, 6145, 3670, 1205, 42,  6400, 3614};
constexpr Layout kReviewLayout = {120,  89,   825,   52,   488,  240, 1898,  3193,
                                  5040, 3690, 10080, 3690, 1209, 44,  10380, 3624};

constexpr double kBoxHeight = 315;
// The width of the units and bottom-value groups, up to the plot.
constexpr double kGroupWidth = 1205;
constexpr double kSpinWidth = 150;
// The PAGE and bottom-value boxes show five digits, or a sign and four.
constexpr double kValueBoxWidth = 630;
constexpr double kSpinButtonHeight = 150;

// The width in pixels a box needs to show `digits` of its font's widest digit whole.
int boxWidthFor(const QLineEdit& box, int digits) {
    QStyleOptionFrame opt;
    opt.initFrom(&box);
    const int frame =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &box) : 0;
    const double digit = plat::widestDigitAdvance(QFontMetricsF(box.font()));
    const QMargins m = box.textMargins();
    // The line edit keeps two pixels of its own at each side of the text, and one more so
    // that the last glyph's anti-aliased edge is not cut.
    return int(std::ceil(digits * digit)) + 2 * frame + m.left() + m.right() + 2 * 2 + 1;
}

} // namespace

// ---- legend swatch ----

GraphShape::GraphShape(QWidget* parent)
    : plat::VbControl<QFrame>(parent) {
    setFrameStyle(QFrame::NoFrame);
}

void GraphShape::setFillColor(uint32_t colour) {
    m_fill = colour;
    update();
}

void GraphShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), plat::vbColor(m_fill));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- construction ----

GraphWindow::GraphWindow(const QString& name, QMdiArea* area, float plotWidth)
    : plat::VbForm(name, area)
    , m_plotW(plotWidth) {
    QWidget* c = client();
    c->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));

    Picture1 = new plat::VbCanvas(c);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackColor(0x80000005);
    Picture1->setForeColor(0x80000008);
    Label7 = new plat::VbLabel(Picture1);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setBackColor(kCursorLabelBack);
    Label7->setAlignment(Qt::AlignCenter);
    Label7->setVisible_(false);

    Command2 = new plat::VbCommandButton(c, QStringLiteral("Review"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setTag(QStringLiteral("1140"));

    QWidget* curves = new QWidget(c);
    curves->setObjectName(QStringLiteral("CurveGroup"));
    static const char* kCurveNames[6] = {"T1", "T2", "T3", "T4", "T1-T2", "T3-T4"};
    for (int i = 0; i < 6; ++i) {
        Check2[size_t(i)] = new plat::VbCheckBox(curves, QString::fromLatin1(kCurveNames[i]));
        Check2[size_t(i)]->setObjectName(QStringLiteral("Check2_%1").arg(i));
        Check2[size_t(i)]->setValue(1);
        Shape1[size_t(i)] = new GraphShape(curves);
        Shape1[size_t(i)]->setObjectName(QStringLiteral("Shape1_%1").arg(i));
    }

    // Units group (Frame1(2)) and bottom-value group (Frame1(1)).
    Frame1[2] = new QWidget(c);
    Frame1[2]->setObjectName(QStringLiteral("Frame1_2"));
    Frame1[1] = new QWidget(c);
    Frame1[1]->setObjectName(QStringLiteral("Frame1_1"));
    Label1[0] = new plat::VbLabel(Frame1[2], QStringLiteral("Temperature"));
    Label1[0]->setTag(QStringLiteral("1144"));
    Label1[1] = new plat::VbLabel(Frame1[2], QStringLiteral("Interval"));
    Label1[1]->setTag(QStringLiteral("1145"));
    for (int i = 0; i < 2; ++i) {
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[size_t(i)]->setAlignment(Qt::AlignCenter);
    }
    Check3[0] = new plat::VbCheckBox(Frame1[2], QStringLiteral("Auto"));
    Check3[1] = new plat::VbCheckBox(Frame1[1], QStringLiteral("Auto"));

    // The page and interval groups.
    QWidget* interval = new QWidget(c);
    interval->setObjectName(QStringLiteral("IntervalGroup"));
    QWidget* page = new QWidget(c);
    page->setObjectName(QStringLiteral("PageGroup"));
    Label9 = new plat::VbLabel(interval, QStringLiteral("TIME INTERVAL"));
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setTag(QStringLiteral("1142"));
    Label10 = new plat::VbLabel(page, QStringLiteral("PAGE"));
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setTag(QStringLiteral("1141"));
    for (plat::VbLabel* l : {Label9, Label10}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(designFont(QStringLiteral("MS Sans Serif"), 9.75));
    }

    // The boxes with their design texts and lengths, each in its group.
    struct Box {
        int index;
        QWidget* parent;
        const char* text;
        int maxLength;
        int spinFrame;
    };
    // The PAGE box takes any page number (five digits).
    const Box boxes[] = {{0, page, "1", 5, 0},
                         {2, interval, "1", 2, 3},
                         {3, Frame1[1], "0", 5, 4},
                         {4, Frame1[2], "1", 3, 5}};
    for (const Box& b : boxes) {
        auto* box = new plat::VbTextBox(b.parent, QString::fromLatin1(b.text));
        box->setObjectName(QStringLiteral("Text1_%1").arg(b.index));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setMaxLength(b.maxLength);
        box->setTextMargins(0, 0, 1, 0);
        Text1[size_t(b.index)] = box;
        QWidget* frame = new QWidget(b.parent);
        frame->setObjectName(QStringLiteral("Frame1_%1").arg(b.spinFrame));
        Frame1[size_t(b.spinFrame)] = frame;
        auto* up = new plat::VbCommandButton(frame, QStringLiteral("\u25B4"));
        auto* down = new plat::VbCommandButton(frame, QStringLiteral("\u25BE"));
        up->setObjectName(QStringLiteral("Command1_%1").arg(b.index));
        down->setObjectName(QStringLiteral("Command3_%1").arg(b.index));
        for (plat::VbCommandButton* btn : {up, down}) {
            btn->setFont(designFont(QStringLiteral("DejaVu Sans"), 5.5));
            btn->setStyleSheet(QStringLiteral("padding: 0px; margin: 0px;"));
        }
        Command1[size_t(b.index)] = up;
        Command3[size_t(b.index)] = down;
    }

    // Both Auto boxes start ticked, before their handlers are wired, so that the load's
    // ticking changes nothing.
    for (int i = 0; i < 2; ++i) {
        Check3[size_t(i)]->setObjectName(QStringLiteral("Check3_%1").arg(i));
        Check3[size_t(i)]->setTag(QStringLiteral("1143"));
        Check3[size_t(i)]->setValue(1);
    }

    // ---- handlers ----
    Command2->onClick = [this] { Command2_Click(); };
    for (int i : {0, 2, 3, 4}) {
        plat::VbTextBox* box = Text1[size_t(i)];
        box->onChange = [this, i] { Text1_Change(i); };
        box->onKeyPress = [this, i](int& key) { Text1_KeyPress(i, key); };
        box->onRightClick = [this, i] { Text1_MouseDown(i, plat::vbRightButton); };
        Command1[size_t(i)]->onClick = [this, i] { Command1_Click(i); };
        Command3[size_t(i)]->onClick = [this, i] { Command3_Click(i); };
    }
    for (int i = 0; i < 6; ++i)
        Check2[size_t(i)]->onClick = [this, i] { Check2_Click(i); };
    for (int i = 0; i < 2; ++i)
        Check3[size_t(i)]->onClick = [this, i] { Check3_Click(i); };
    // The plot's mouse events drive the crosshair read-out.
    hookCursor();
}

void GraphWindow::placeControls(bool review) {
    const Layout& l = review ? kReviewLayout : kRealTimeLayout;
    Picture1->Move(l.pictureLeft, l.pictureTop, l.pictureWidth, l.pictureHeight);
    Command2->Move(l.reviewLeft, l.reviewTop, l.reviewWidth, 375);

    QWidget* curves = Check2[0]->parentWidget();
    // The curves' rows are packed so that the units group below has room for three rows.
    plat::moveTwips(curves, l.curveLeft, l.curveTop, 1130, 1410);
    for (int i = 0; i < 6; ++i) {
        Check2[size_t(i)]->Move(0, 30 + 225 * i, 790, 255);
        const double top = 60 + 225 * i - (review && i == 2 ? 30 : 0);
        Shape1[size_t(i)]->Move(790, top, l.swatchWidth, 120);
    }

    // Units group: the two-line heading, Auto on a row of its own, then the spin pair and the
    // box, which is as wide as its three widest digits need and ends at the group's right edge
    // (the column is too narrow for Auto beside them). The bottom-value group likewise holds
    // its Auto above its box, which shows the value of the plot's bottom edge.
    plat::moveTwips(Frame1[2], 0, l.unitsTop, kGroupWidth, 970);
    Label1[0]->Move(0, 0, kGroupWidth, 190);
    Label1[1]->Move(0, 190, kGroupWidth, 190);
    Check3[0]->Move(30, 385, 750, 270);
    const double unitsWidth = plat::pxToTwips(boxWidthFor(*Text1[4], 3));
    Text1[4]->Move(kGroupWidth - 5 - unitsWidth, 655, unitsWidth, kBoxHeight);
    const double bottomGroupTop = l.bottomTop - 300;
    plat::moveTwips(Frame1[1], 0, bottomGroupTop, kGroupWidth, 300 + kBoxHeight);
    Check3[1]->Move(30, 0, 750, 280);
    // Wide enough for five digits or a sign and four.
    Text1[3]->Move(kGroupWidth - 5 - kValueBoxWidth, 300, kValueBoxWidth, kBoxHeight);

    plat::moveTwips(Label9->parentWidget(), l.intervalLeft, l.intervalTop, 2100, kBoxHeight);
    Label9->Move(0, 0, 1530, kBoxHeight);
    Text1[2]->Move(1750, 0, 330, kBoxHeight);
    // The PAGE box is wide enough for five digits; its group grows to the left for it.
    constexpr double kPageGrowth = kValueBoxWidth - 450;
    plat::moveTwips(Label10->parentWidget(), l.pageLeft - kPageGrowth, l.pageTop,
                    1360 + kPageGrowth, kBoxHeight);
    Label10->Move(0, 0, 700, kBoxHeight);
    Text1[0]->Move(900, 0, kValueBoxWidth, kBoxHeight);

    // Spin pairs just left of their boxes, up above down, clear of the boxes' text.
    const std::pair<int, int> spins[] = {{0, 0}, {2, 3}, {3, 4}, {4, 5}};
    for (auto [box, frame] : spins) {
        plat::VbTextBox* b = Text1[size_t(box)];
        plat::moveTwips(Frame1[size_t(frame)], b->Left() - kSpinWidth, b->Top(), kSpinWidth,
                        b->Height());
        Command1[size_t(box)]->Move(0, 0, kSpinWidth, kSpinButtonHeight);
        Command3[size_t(box)]->Move(0, b->Height() - kSpinButtonHeight, kSpinWidth,
                                    kSpinButtonHeight);
        Frame1[size_t(frame)]->raise();
    }
    fitAutoBoxes();
}

frmGraph::frmGraph(QMdiArea* area)
    : GraphWindow(QStringLiteral("frmGraph"), area, graph::kRealTimePlotWidth) {
    setCaption(QStringLiteral("Real Time Graph"));
    plat::setTagOf(this, QStringLiteral("1056"));
    Check1 = new plat::VbCheckBox(client());
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setVisible_(false);
    placeControls(false);
}

frmgraph2::frmgraph2(QMdiArea* area)
    : GraphWindow(QStringLiteral("frmgraph2"), area, graph::kReviewPlotWidth) {
    setCaption(QStringLiteral("Data File Graph"));
    plat::setTagOf(this, QStringLiteral("1058"));
    placeControls(true);
    // The scale boxes start locked in the design (both Auto boxes are ticked).
    setBoxLocked(3, true);
    setBoxLocked(4, true);
}

// ---- load ----

void GraphWindow::applyPictureScale() {
    Picture1->Scale(scaleLeft() * plot_sx, 2250 * plot_sy, scaleRight() * plot_sx, -200 * plot_sy);
}

void GraphWindow::loadCommon(double width) {
    const MainFm& main = *forms::MainFm;
    h_ratio = float(main.Height() / kDesignMainHeight);
    w_ratio = float(main.Width() / kDesignMainWidth);
    resize_kw = 1;
    resize_kh = 1;
    plot_sy = float(main.Height() / kDesignMainHeight * resize_kw);
    plot_sx = float(main.Width() / kDesignMainWidth * resize_kh);
    // Top, Left, Height, Width, as the window was placed.
    setTop(0);
    setLeft(0);
    setHeight(kGraphHeight * h_ratio);
    setWidth(width);
    // The scale takes the ratios, which equal the factors here.
    Picture1->Scale(scaleLeft() * w_ratio, 2250 * h_ratio, scaleRight() * w_ratio, -200 * h_ratio);
    Picture1->setDrawStyle(plat::vbSolid);
}

void frmGraph::Form_Load() {
    const MainFm& main = *forms::MainFm;
    loadCommon(main.ScaleWidth() - kReadingColumn * main.Width() / kDesignMainWidth);
    syncLegendColours();
    Check3[0]->setValue(1);
    setBoxLocked(4, true);
    Check3[1]->setValue(1);
    setBoxLocked(3, true);
    Module1.y_bottom = graph::round32(boxValue(3));
    Module1.y_div = float(boxValue(4));
    last_w = 6299.327f;
    last_h = 4724.691f;
}

void frmgraph2::Form_Load() {
    loadCommon(forms::MainFm->ScaleWidth());
    if (plot_sy == 1.0f && plot_sx == 1.0f) RE_display();
    syncLegendColours();
    Check3[0]->setValue(1);
    Check3[1]->setValue(1);
    last_w = 13545.59f;
    last_h = 4515.441f;
}

void frmgraph2::sett() {
    FmGrid& table = *forms::FmGrid;
    for (int k = 0; k < 4; ++k)
        if (const auto type = sets::type_of_letter(table.Label7[size_t(k)]->Caption()))
            Module1.ch_type[size_t(k)] = *type;
}

// ---- redisplay and Review ----

void GraphWindow::RE_display() {
    beforeRedisplay();
    Picture1->Cls();
    frameBox();
    set_grid();
    TickTextX();
    Title();
}

void frmGraph::beforeRedisplay() {
    if (Check1->Value() == 1) cancel_cursor();
}

void GraphWindow::Command2_Click() {
    if (forms::FmGrid->MSFlexGrid1->TextMatrix(1, 3).isEmpty()) {
        Module1.msg_text = Module1.lang_text(kNothingToReviewId);
        plat::MsgBox(Module1.msg_text, plat::vbExclamation | plat::vbOKOnly, Caption());
        return;
    }
    forms::MainFm->Tick_text();
    RE_display();
    data();
}

// ---- close ----

void GraphWindow::Form_QueryUnload(int& cancel, int unloadMode) {
    if (MainFm* main = forms::MainFm.peek())
        if (auto* m = main->menu(QStringLiteral("mngr"))) m->setChecked(false);
    if (unloadMode == plat::vbFormControlMenu) {
        // Only hidden: the picture and the boxes stay for the next showing.
        Hide();
        cancel = 1;
    }
}

// ---- the picture for others ----

QImage GraphWindow::picture() const {
    return Picture1->image();
}

QImage GraphWindow::renderPicture(const QSize& size) const {
    return Picture1->renderImage(size);
}

void GraphWindow::renderPicture(QPainter& painter, const QRectF& target) const {
    Picture1->render(painter, target);
}

void GraphWindow::setBoxLocked(int index, bool locked) {
    Text1[size_t(index)]->setEnabled_(!locked);
    Command1[size_t(index)]->setEnabled_(!locked);
    Command3[size_t(index)]->setEnabled_(!locked);
}

double GraphWindow::boxValue(int index) const {
    if (index < 0 || index >= int(Text1.size()) || !Text1[size_t(index)]) return 0;
    return vb::Val(Text1[size_t(index)]->Text());
}

} // namespace velmora
