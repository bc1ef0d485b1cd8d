// The proportional re-layout: which controls each variant scales, moves or leaves, the font
// basis and cap, single-precision arithmetic, the reference rules, container units, and the
// controls a window is made of.
#include "platform/relayout.h"
#include "platform/vbform.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QListWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace plat;

namespace {

void setPoints(QWidget* w, double points) {
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
}

struct Geometry {
    double left, top, width, height, font;
};

Geometry geometryOf(const LayoutUnits& u, const QWidget* w) {
    return {u.Left(w), u.Top(w), u.Width(w), u.Height(w), fontSizeOf(w)};
}

void expectGeometry(const Geometry& got, const Geometry& want, const char* what) {
    // The pass computes in single precision.
    EXPECT_FLOAT_EQ(float(got.left), float(want.left)) << what;
    EXPECT_FLOAT_EQ(float(got.top), float(want.top)) << what;
    EXPECT_FLOAT_EQ(float(got.width), float(want.width)) << what;
    EXPECT_FLOAT_EQ(float(got.height), float(want.height)) << what;
    EXPECT_FLOAT_EQ(float(got.font), float(want.font)) << what;
}

// One control of every kind on a window, each at 100, 50, 200 x 100 twips with a 10 point font,
// and a label inside the frame.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<VbForm>(QStringLiteral("Probe"));
        QWidget* c = form->client();
        button = new VbCommandButton(c, QStringLiteral("OK"));
        frame = new VbFrame(c);
        inFrame = new VbLabel(frame, QStringLiteral("in frame"));
        check = new VbCheckBox(c, QStringLiteral("Auto"));
        text = new VbTextBox(c);
        label = new VbLabel(c, QStringLiteral("label"));
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(frame),
                           static_cast<QWidget*>(inFrame), static_cast<QWidget*>(check),
                           static_cast<QWidget*>(text), static_cast<QWidget*>(label)}) {
            moveTwips(w, 100, 50, 200, 100);
            setPoints(w, 10);
        }
        line = new VbLine(c);
        line->setLine(100, 50, 300, 150);
        units = std::make_unique<LayoutUnits>(*form);
    }

    std::unique_ptr<VbForm> form;
    std::unique_ptr<LayoutUnits> units;
    VbCommandButton* button = nullptr;
    VbFrame* frame = nullptr;
    VbLabel* inFrame = nullptr;
    VbCheckBox* check = nullptr;
    VbTextBox* text = nullptr;
    VbLabel* label = nullptr;
    VbLine* line = nullptr;
};

TEST(RelayoutKinds, DecidedByTheClass) {
    VbForm form(QStringLiteral("Kinds"));
    QWidget* c = form.client();
    struct Case {
        QWidget* w;
        ControlKind kind;
    };
    const Case cases[] = {
        {new VbCommandButton(c), ControlKind::CommandButton},
        {new QPushButton(c), ControlKind::CommandButton},
        {new VbCheckBox(c), ControlKind::CheckBox},
        {new VbTextBox(c), ControlKind::TextBox},
        {new VbFrame(c), ControlKind::Frame},
        {new QGroupBox(c), ControlKind::Frame},
        {new VbLine(c), ControlKind::Line},
        {new VbLabel(c), ControlKind::Other},
        {new VbOptionButton(c), ControlKind::Other},
        {new VbListBox(c), ControlKind::Other},
        {new QFrame(c), ControlKind::Other},
        {new QWidget(c), ControlKind::Other},
    };
    for (const Case& k : cases)
        EXPECT_EQ(controlKind(k.w), k.kind) << k.w->metaObject()->className();
}

TEST(RelayoutControls, FramesAndPictureBoxesButNoInnerWidgets) {
    VbForm form(QStringLiteral("Controls"));
    QWidget* c = form.client();
    auto* caption = new VbLabel(c);
    auto* frame = new VbFrame(c);
    auto* inFrame = new VbCommandButton(frame);
    auto* picture = new QFrame(c);
    auto* inPicture = new VbCheckBox(picture);
    auto* combo = new QComboBox(picture);
    combo->setEditable(true); // has an edit field and a list of its own
    auto* list = new VbListBox(c);
    list->AddItem(QStringLiteral("a"));
    auto* laidOut = new QWidget(c);
    auto* managed = new QPushButton(laidOut);
    (new QVBoxLayout(laidOut))->addWidget(managed);
    auto* line = new VbLine(frame);

    const std::vector<QWidget*> want = {caption,   frame, inFrame, line,   picture,
                                        inPicture, combo, list,    laidOut};
    EXPECT_EQ(layoutControls(c), want);
}

TEST_F(Window, EachVariantTreatsEachKindAsItsTableSays) {
    // Twice the width and three times the height: scaled fonts show their basis (20 by width,
    // 30 by height), a capped text box shows 12.
    const Geometry untouched{100, 50, 200, 100, 10};
    const auto moved = [](double font) { return Geometry{200, 150, 200, 100, font}; };
    const auto scaled = [](double font) { return Geometry{200, 150, 400, 300, font}; };
    struct Case {
        const char* name;
        RelayoutVariant variant;
        Geometry button, frame, check, text, label;
    };
    const Case cases[] = {
        {"graph", kGraphVariant, untouched, scaled(20), moved(10), scaled(20), scaled(20)},
        {"channel panel", kChannelPanelVariant, untouched, untouched, scaled(30), scaled(12),
         scaled(30)},
        {"difference panel", kDifferencePanelVariant, scaled(30), scaled(30), scaled(30),
         scaled(12), scaled(30)},
    };
    for (const Case& k : cases) {
        SetUp();
        float lastW = 1000, lastH = 500;
        ASSERT_TRUE(proportionalRelayout(*units, lastW, lastH, 2000, 1500, k.variant)) << k.name;
        expectGeometry(geometryOf(*units, button), k.button, k.name);
        expectGeometry(geometryOf(*units, frame), k.frame, k.name);
        expectGeometry(geometryOf(*units, check), k.check, k.name);
        expectGeometry(geometryOf(*units, text), k.text, k.name);
        expectGeometry(geometryOf(*units, label), k.label, k.name);
        // Controls inside a frame are visited whatever the frame itself gets.
        expectGeometry(geometryOf(*units, inFrame), k.label, k.name);
        // Lines are scaled in every variant.
        EXPECT_FLOAT_EQ(float(line->X1()), 200) << k.name;
        EXPECT_FLOAT_EQ(float(line->Y1()), 150) << k.name;
        EXPECT_FLOAT_EQ(float(line->X2()), 600) << k.name;
        EXPECT_FLOAT_EQ(float(line->Y2()), 450) << k.name;
        EXPECT_EQ(lastW, 2000) << k.name;
        EXPECT_EQ(lastH, 1500) << k.name;
    }
}

TEST_F(Window, TextBoxCapOnlyLowersFonts) {
    setPoints(text, 6);
    float lastW = 1000, lastH = 500;
    proportionalRelayout(*units, lastW, lastH, 1000, 750, kChannelPanelVariant);
    EXPECT_FLOAT_EQ(float(fontSizeOf(text)), 9); // grown, still under the cap
    proportionalRelayout(*units, lastW, lastH, 1000, 1000, kChannelPanelVariant);
    EXPECT_FLOAT_EQ(float(fontSizeOf(text)), 12); // 12 exactly is kept
    proportionalRelayout(*units, lastW, lastH, 1000, 500, kChannelPanelVariant);
    EXPECT_FLOAT_EQ(float(fontSizeOf(text)), 6); // shrinks from the cap
}

TEST_F(Window, DividesByTheReferenceFirstInSinglePrecision) {
    moveTwips(label, 3, 9, 200, 100);
    float lastW = 3811.339f, lastH = 855;
    proportionalRelayout(*units, lastW, lastH, 3825, 1425, kDifferencePanelVariant);
    // 9 / 855 x 1425 is 15 exactly, but not in single precision with the division first.
    EXPECT_EQ(units->Top(label), double(15.000001f));
    EXPECT_EQ(units->Left(label), double(3.01075268f));
}

TEST_F(Window, NoReferenceNoPass) {
    float lastW = 0, lastH = 855;
    EXPECT_FALSE(proportionalRelayout(*units, lastW, lastH, 2000, 1500, kGraphVariant,
                                      [](const RelayoutPass&) { ADD_FAILURE(); }));
    expectGeometry(geometryOf(*units, label), {100, 50, 200, 100, 10}, "label");
    EXPECT_EQ(lastW, 0);
    EXPECT_EQ(lastH, 855);
}

TEST_F(Window, ZeroHeightReferenceLeavesVerticalValues) {
    float lastW = 1000, lastH = 0;
    EXPECT_TRUE(proportionalRelayout(*units, lastW, lastH, 2000, 1500, kDifferencePanelVariant));
    // Fonts follow the height here, so they stay too.
    expectGeometry(geometryOf(*units, label), {200, 50, 400, 100, 10}, "label");
    EXPECT_EQ(lastW, 2000);
    EXPECT_EQ(lastH, 1500);
}

TEST_F(Window, ClientWithoutAreaKeepsTheLayoutAndTheReference) {
    float lastW = 1000, lastH = 500;
    for (const auto& [w, h] : {std::pair{2000.0f, 0.0f}, {0.0f, 1000.0f}}) {
        EXPECT_FALSE(proportionalRelayout(*units, lastW, lastH, w, h, kDifferencePanelVariant));
        expectGeometry(geometryOf(*units, label), {100, 50, 200, 100, 10}, "label");
        EXPECT_EQ(lastW, 1000);
        EXPECT_EQ(lastH, 500);
    }
    // The next real size scales from the kept reference, so nothing was lost.
    proportionalRelayout(*units, lastW, lastH, 2000, 1000, kDifferencePanelVariant);
    expectGeometry(geometryOf(*units, label), {200, 100, 400, 200, 20}, "label");
}

TEST_F(Window, PositionsBuildOnExactValuesNotOnPixels) {
    // 7 twips is less than half a pixel; read back from the pixels it would be 0 for good.
    moveTwips(label, 7, 7, 200, 100);
    ASSERT_EQ(label->x(), 0);
    float lastW = 1000, lastH = 1000;
    proportionalRelayout(*units, lastW, lastH, 3000, 3000, kDifferencePanelVariant);
    EXPECT_DOUBLE_EQ(units->Left(label), 21);
    EXPECT_EQ(label->x(), 1);
    // A pass at an unchanged size changes nothing.
    proportionalRelayout(*units, lastW, lastH, 3000, 3000, kDifferencePanelVariant);
    EXPECT_DOUBLE_EQ(units->Left(label), 21);
    EXPECT_DOUBLE_EQ(units->Top(label), 21);
}

TEST_F(Window, NestedFontsAreScaledOnce) {
    // A picture box with a font and a caption inside that inherits it.
    auto* picture = new QFrame(form->client());
    setPoints(picture, 10);
    auto* inherits = new VbLabel(picture, QStringLiteral("x"));
    ASSERT_DOUBLE_EQ(fontSizeOf(inherits), 10);
    float lastW = 1000, lastH = 500;
    proportionalRelayout(*units, lastW, lastH, 1000, 1000, kDifferencePanelVariant);
    EXPECT_DOUBLE_EQ(fontSizeOf(picture), 20);
    EXPECT_DOUBLE_EQ(fontSizeOf(inherits), 20);
}

TEST_F(Window, StepsRunBetweenScalingAndTheNewReference) {
    float lastW = 1000, lastH = 500;
    bool ran = false;
    proportionalRelayout(*units, lastW, lastH, 1500, 1000, kGraphVariant,
                         [&](const RelayoutPass& pass) {
                             ran = true;
                             EXPECT_EQ(lastW, 1000); // not yet replaced
                             EXPECT_DOUBLE_EQ(units->Left(label), 150);
                             // A button the variant leaves alone, scaled by a window step.
                             pass.scaleControl(button, FontBasis::Width, 12);
                             EXPECT_FLOAT_EQ(pass.across(100), 150);
                             EXPECT_FLOAT_EQ(pass.down(100), 200);
                         });
    EXPECT_TRUE(ran);
    expectGeometry(geometryOf(*units, button), {150, 100, 300, 200, 12}, "button");
}

TEST(LayoutUnits, EachContainerMeasuresInItsUnits) {
    VbForm form(QStringLiteral("Units"));
    form.Move(0, 0, 4000, 2000); // a top-level window: all of it is client area
    QWidget* c = form.client();
    auto* frame = new VbFrame(c);
    auto* inFrame = new VbLabel(frame);
    auto* innerFrame = new VbFrame(frame);
    auto* inInnerFrame = new VbLabel(innerFrame);
    auto* picture = new QFrame(c);
    picture->setFrameStyle(QFrame::Box | QFrame::Plain); // one pixel each side
    auto* inPicture = new VbLabel(picture);
    auto* canvas = new QWidget(c);
    auto* onCanvas = new VbLabel(canvas);
    for (QWidget* w : {static_cast<QWidget*>(frame), static_cast<QWidget*>(inFrame),
                       static_cast<QWidget*>(innerFrame), static_cast<QWidget*>(inInnerFrame),
                       static_cast<QWidget*>(picture), static_cast<QWidget*>(inPicture),
                       static_cast<QWidget*>(canvas), static_cast<QWidget*>(onCanvas)})
        moveTwips(w, 300, 600, 900, 1200);

    LayoutUnits u(form, {1.5, 0.5});
    u.setContainerScale(canvas, {3, 3});
    struct Case {
        QWidget* w;
        double left, top;
    };
    const Case cases[] = {
        {frame, 200, 1200},        // the window's scale
        {inFrame, 200, 1200},      // frames pass the window's scale on
        {inInnerFrame, 200, 1200}, // through any depth
        {inPicture, 300, 600},     // picture boxes measure in twips
        {onCanvas, 100, 200},      // unless they have a scale of their own
    };
    for (const Case& k : cases) {
        EXPECT_DOUBLE_EQ(u.Left(k.w), k.left) << k.w->metaObject()->className();
        EXPECT_DOUBLE_EQ(u.Top(k.w), k.top) << k.w->metaObject()->className();
    }
    EXPECT_DOUBLE_EQ(u.ScaleWidth(c), 4000 / 1.5);
    EXPECT_DOUBLE_EQ(u.ScaleHeight(c), 2000 / 0.5);
    EXPECT_DOUBLE_EQ(u.ScaleWidth(frame), 900 / 1.5);
    EXPECT_DOUBLE_EQ(u.ScaleWidth(picture), 900 - 30); // inside the border
    EXPECT_DOUBLE_EQ(u.ScaleHeight(canvas), 1200 / 3.0);

    // Writing in units lands in twips.
    u.Move(inFrame, 10, 20, 30, 40);
    EXPECT_DOUBLE_EQ(leftTwips(inFrame), 15);
    EXPECT_DOUBLE_EQ(topTwips(inFrame), 10);
    EXPECT_DOUBLE_EQ(widthTwips(inFrame), 45);
    EXPECT_DOUBLE_EQ(heightTwips(inFrame), 20);
    auto* line = new VbLine(frame);
    u.setLine(line, 10, 20, 30, 40);
    EXPECT_DOUBLE_EQ(line->X2(), 45);
    EXPECT_DOUBLE_EQ(u.Y2(line), 40);
}

TEST(VbLineControl, CoversItsEndPointsAndKeepsExactValues) {
    QWidget parent;
    VbLine line(&parent);
    line.setLine(300, 1500, 0, 7); // right to left and upwards
    EXPECT_DOUBLE_EQ(line.Y2(), 7);
    const QRect g = line.geometry();
    EXPECT_LE(g.left(), 0);
    EXPECT_GE(g.right(), 20);
    EXPECT_LE(g.top(), 0);
    EXPECT_GE(g.bottom(), 100);
    line.setLine(std::nan(""), 10, 20, 30); // a non-finite value keeps the old one
    EXPECT_DOUBLE_EQ(line.X1(), 300);
    EXPECT_TRUE(line.testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace

namespace {

TEST(FitTextBox, ShrinksToTheWidestValueAndFollowsThePassesWithoutDrift) {
    VbTextBox box;
    box.setFrame(false);
    box.setTextMargins(0, 0, 0, 0);
    setPoints(&box, 12);
    box.resize(40, 20);
    const QStringList widest = {QStringLiteral("-000.0")};
    fitTextBox(&box, widest);
    const double narrow = fontSizeOf(&box);
    EXPECT_LT(narrow, 12);
    EXPECT_GT(narrow, 0);
    // A pass doubles box and font: the size the window wants doubles too, and as the box
    // has room for it the text gets it, capped.
    box.resize(400, 40);
    setPoints(&box, narrow * 2);
    fitTextBox(&box, widest, 20);
    EXPECT_DOUBLE_EQ(fontSizeOf(&box), 20);
    // Back to the narrow box by the inverse pass: the first fit again, not a smaller one.
    box.resize(40, 20);
    setPoints(&box, 20 / 2.0);
    fitTextBox(&box, widest, 20);
    EXPECT_DOUBLE_EQ(fontSizeOf(&box), narrow);
}

TEST(FitLabel, PaintsTheWholeCaptionInTheVisiblePartOnly) {
    QWidget parent;
    parent.resize(60, 30);
    FitLabel label(&parent, QStringLiteral("-1234.5"));
    setPoints(&label, 30);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Half of the label lies left of its container: only the visible half counts.
    label.setGeometry(-60, 0, 120, 30);
    EXPECT_EQ(label.textRoom(), QRect(60, 0, 60, 30));
    const QFontMetricsF m(label.shownFont());
    EXPECT_LE(m.horizontalAdvance(label.text()), 58);
    EXPECT_LT(label.shownFont().pointSizeF(), 30);
    // The font a window sets stays as set.
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 30);
    // Sizing texts hold the shown size for shorter captions.
    label.setSizingTexts({QStringLiteral("-0000.0")});
    const double held = label.shownFont().pointSizeF();
    label.setCaption(QStringLiteral("1.0"));
    EXPECT_DOUBLE_EQ(label.shownFont().pointSizeF(), held);
}

} // namespace
