/*
 * Tests what closing or unloading a readout panel does to the View menu: which single items are
 * cleared or re-checked, which panels stay shown, and that a closed panel stays loaded. The
 * PanelClose fixture starts the program once per test and maps the indices 0 to 5 onto the four
 * channel panels and the two difference panels, in the same order as the six view marks. The last
 * test renders each panel's sub-window and title bar, active and inactive, at 1x and 2x. It then
 * uses showsCross to check that the close box draws a cross.
 */
#include "support/velmora_fixture.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/readouts/panel_close.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <functional>
#include <string>

using namespace velmora;

namespace {

class PanelClose : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        // Runs after the base fixture's setup, so every test starts from a freshly started
        // program.
        main_proc();
    }
    // The starting state for the re-check rule: all six single items cleared and only View All
    // checked.
    void checkAllOnly() {
        for (int i = 0; i < 6; ++i)
            setViewMark(i, false);
        forms::MainFm->menu("mnVieAll")->setChecked(true);
    }
    // Indices 0 to 3 go to FrmD_n(i), 4 to frmB (T1-T2) and 5 to FrmB_2 (T3-T4), matching the
    // order that marks() and setViewMark use.
    static plat::VbForm& panel(int i) {
        if (i == 4) return *forms::frmB;
        if (i == 5) return *forms::FrmB_2;
        return *forms::FrmD_n(i);
    }
    // A snapshot of the six marks, compared as a whole against the expected arrays.
    std::array<bool, 6> marks() {
        std::array<bool, 6> m{};
        for (int i = 0; i < 6; ++i)
            m[i] = viewMark(i);
        return m;
    }
};

// Closing FrmD_1 with its own item checked clears marks 0 and 4 and hides frmB with it, while T2
// and its panel are untouched; close only hides, so the form stays loaded.
TEST_F(PanelClose, OwnItemCheckedHidesThePanelAndItsDifference) {
    forms::FrmD_1->Show();
    forms::FrmD_2->Show();
    forms::frmB->Show();
    setViewMark(0, true);
    setViewMark(1, true);
    setViewMark(4, true);
    forms::FrmD_1->close();
    EXPECT_FALSE(forms::FrmD_1->Visible());
    EXPECT_FALSE(forms::frmB->Visible());
    EXPECT_TRUE(forms::FrmD_2->Visible());
    EXPECT_EQ(marks(), (std::array<bool, 6>{false, true, false, false, false, false}));
    EXPECT_TRUE(forms::FrmD_1.isLoaded());
}

// In real time only present channels and differences are re-checked. T4 and T3-T4 are off here and
// T3 is the panel being closed, so the result is T1, T2 and T1-T2, i.e. {1,1,0,0,1,0}. FrmB_2 goes
// too.
TEST_F(PanelClose, RealTimeRecheckFollowsThePresentChannels) {
    Module1.work_mode = kModeRealTime;
    Module1.ch_on = {kTrue, kTrue, kTrue, kFalse};
    Module1.diff12_on = kTrue;
    Module1.diff34_on = kFalse;
    checkAllOnly();
    forms::FrmD_3->Show();
    forms::FrmB_2->Show();
    forms::FrmD_3->close();
    EXPECT_FALSE(viewAllMark());
    EXPECT_EQ(marks(), (std::array<bool, 6>{true, true, false, false, true, false}));
    EXPECT_FALSE(forms::FrmD_3->Visible());
    EXPECT_FALSE(forms::FrmB_2->Visible());
}

// In logger mode presence is not consulted, so every other item is re-checked, even with the
// channel flags left from setup.
TEST_F(PanelClose, OutsideRealTimeEveryOtherItemIsChecked) {
    Module1.work_mode = kModeLogger;
    checkAllOnly();
    forms::frmB->Show();
    forms::FrmD_1->Show();
    forms::frmB->close();
    EXPECT_EQ(marks(), (std::array<bool, 6>{true, true, true, true, false, true}));
    EXPECT_FALSE(forms::frmB->Visible());
    EXPECT_TRUE(forms::FrmD_1->Visible());
}

// With no item and no View All checked, a channel panel ignores the close and stays shown, while a
// difference panel still hides.
TEST_F(PanelClose, NothingCheckedKeepsAChannelPanelButNotADifference) {
    for (int i = 0; i < 6; ++i)
        setViewMark(i, false);
    forms::MainFm->menu("mnVieAll")->setChecked(false);
    forms::FrmD_4->Show();
    forms::FrmB_2->Show();
    forms::FrmD_4->close();
    EXPECT_TRUE(forms::FrmD_4->Visible());
    forms::FrmB_2->close();
    EXPECT_FALSE(forms::FrmB_2->Visible());
}

// With View All checked, closing each panel leaves the single items of what stays shown.
TEST_F(PanelClose, RecheckOfEveryPanelWithAllChannelsPresent) {
    struct Case {
        int panel;
        std::array<bool, 6> marks; // T1..T4, T1T2, T3T4 afterwards
        std::array<bool, 6> shown; // the six panels afterwards
    };
    // Closing a channel panel also clears its difference: panel 2 (T3) loses T3 and T3-T4, panel 0
    // (T1) loses T1 and T1-T2. Closing a difference panel clears only itself.
    const Case cases[] = {
        {0, {false, true, true, true, false, true}, {false, true, true, true, false, true}},
        {1, {true, false, true, true, false, true}, {true, false, true, true, false, true}},
        {2, {true, true, false, true, true, false}, {true, true, false, true, true, false}},
        {3, {true, true, true, false, true, false}, {true, true, true, false, true, false}},
        {4, {true, true, true, true, false, true}, {true, true, true, true, false, true}},
        {5, {true, true, true, true, true, false}, {true, true, true, true, true, false}},
    };
    // Both modes must give the same result when every channel and difference is present.
    for (int16_t mode : {kModeRealTime, kModeFile}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", panel " << c.panel);
            Module1.work_mode = mode;
            Module1.ch_on = {kTrue, kTrue, kTrue, kTrue};
            Module1.diff12_on = kTrue;
            Module1.diff34_on = kTrue;
            // Each case resets the marks and reshows all six panels, because the previous case
            // left them changed.
            checkAllOnly();
            for (int i = 0; i < 6; ++i)
                panel(i).Show();
            panel(c.panel).close();
            EXPECT_FALSE(viewAllMark());
            EXPECT_EQ(marks(), c.marks);
            std::array<bool, 6> shown{};
            for (int i = 0; i < 6; ++i)
                shown[i] = panel(i).Visible();
            EXPECT_EQ(shown, c.shown);
            EXPECT_TRUE(panel(c.panel).isLoaded());
        }
    }
}

// Both T3 and T4 are checked but T3-T4 is not, so FrmB_2 survives its close and its mark stays
// clear.
TEST_F(PanelClose, DifferencePanelStaysWhileBothChannelItemsAreChecked) {
    checkAllOnly();
    forms::MainFm->menu("mnVieAll")->setChecked(false);
    setViewMark(2, true);
    setViewMark(3, true);
    forms::FrmB_2->Show();
    forms::FrmB_2->close();
    EXPECT_TRUE(forms::FrmB_2->Visible());
    EXPECT_FALSE(viewMark(5));
}

TEST_F(PanelClose, ProgramUnloadClearsTheMarksAndTakesTheDifferenceAlong) {
    // Neither its own item nor View All checked: the difference panel is left alone.
    for (int i = 0; i < 6; ++i)
        setViewMark(i, false);
    // Unloading from code returns true. With nothing checked, FrmD_2 goes alone and frmB stays
    // loaded.
    EXPECT_TRUE(forms::FrmD_2.unload(plat::vbFormCode));
    EXPECT_EQ(forms::FrmD_2.peek(), nullptr);
    EXPECT_NE(forms::frmB.peek(), nullptr);

    // Own item checked: own and pair items cleared, the difference panel unloaded with it.
    setViewMark(2, true);
    setViewMark(3, true);
    setViewMark(5, true);
    EXPECT_TRUE(forms::FrmD_3.unload(plat::vbFormCode));
    EXPECT_EQ(forms::FrmB_2.peek(), nullptr);
    EXPECT_EQ(marks(), (std::array<bool, 6>{false, false, false, true, false, false}));

    // View All checked: the re-check rule, and T1-T2 goes with T1.
    Module1.work_mode = kModeLogger;
    checkAllOnly();
    // Unloading FrmD_1 with View All checked in logger mode unloads frmB and re-checks the other
    // four: {0,1,1,1,0,1}.
    EXPECT_TRUE(forms::FrmD_1.unload(plat::vbFormCode));
    EXPECT_EQ(forms::frmB.peek(), nullptr);
    EXPECT_FALSE(viewAllMark());
    EXPECT_EQ(marks(), (std::array<bool, 6>{false, true, true, true, false, true}));
}

TEST_F(PanelClose, ReadingWindowCloseClearsAllOrEverySingleMark) {
    // View All checked: only it is cleared.
    checkAllOnly();
    setViewMark(1, true);
    forms::FmMo->Show();
    forms::FmMo->close();
    EXPECT_FALSE(forms::FmMo->Visible());
    EXPECT_TRUE(forms::FmMo.isLoaded());
    EXPECT_FALSE(viewAllMark());
    EXPECT_TRUE(viewMark(1));

    // Otherwise every single mark goes, so the next View > T2 shows the panel again.
    forms::FmMo->Show();
    forms::FmMo->close();
    EXPECT_EQ(marks(), (std::array<bool, 6>{}));
}

// A panel's title bar as its sub-window hands it to the style: across the window's top.
QStyleOptionTitleBar titleBar(QMdiSubWindow* sub, bool active) {
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.titleBarFlags = sub->windowFlags();
    bar.subControls = QStyle::SC_All;
    bar.text = sub->windowTitle();
    if (active) {
        bar.state |= QStyle::State_Active;
        bar.titleBarState |= QStyle::State_Active;
    } else {
        bar.state &= ~QStyle::State_Active;
        bar.palette.setCurrentColorGroup(QPalette::Inactive);
    }
    // The border is 0 when the style says title bars have none, else 4 pixels. With a 400-wide
    // window and a border of 4, the bar runs from x 4 over 392 pixels, as high as the style's
    // title bar height.
    const int border = sub->style()->styleHint(QStyle::SH_TitleBar_NoBorder, &bar, sub) ? 0 : 4;
    bar.rect = QRect(border, border, sub->width() - 2 * border,
                     sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
    return bar;
}

// Whether the ink drawn in a box (pixels near `ink`, inside its frame) forms a cross: it spans
// most of the box both ways, meets the four corners of its own extent and its middle, and leaves
// the middles of its edges empty (no bar, no square, no dot).
::testing::AssertionResult showsCross(const QImage& shot, const QRect& box, QColor ink) {
    // Shrinking the box by 2 pixels each side keeps the button's own frame out of the ink.
    const QRect inside = box.adjusted(2, 2, -2, -2);
    // A pixel counts as ink when each of its red, green and blue values lies within 70 of the ink
    // colour.
    auto isInk = [&](QPoint p) {
        if (!inside.contains(p)) return false;
        const QColor c = shot.pixelColor(p);
        return std::abs(c.red() - ink.red()) < 70 && std::abs(c.green() - ink.green()) < 70 &&
               std::abs(c.blue() - ink.blue()) < 70;
    };
    // The extent grows to the bounding rectangle of every ink pixel, starting from an empty
    // rectangle.
    QRect extent;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isInk({x, y})) extent |= QRect(x, y, 1, 1);
    // The ink must span at least half the box each way: a 20-pixel box needs ink at least 10
    // pixels wide and high.
    if (extent.width() * 2 < box.width() || extent.height() * 2 < box.height())
        return ::testing::AssertionFailure()
               << "ink " << extent.width() << "x" << extent.height() << " in a box of "
               << box.width() << "x" << box.height();
    // The search radius grows with the box: 24 pixels wide gives 2, anything under 24 gives 1.
    const int reach = std::max(1, box.width() / 12);
    auto near = [&](QPoint p) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (isInk(p + QPoint(dx, dy))) return true;
        return false;
    };
    const QPoint c = extent.center();
    // A diagonal cross touches all four corners of its extent and its centre.
    for (QPoint p :
         {extent.topLeft(), extent.topRight(), extent.bottomLeft(), extent.bottomRight(), c})
        if (!near(p))
            return ::testing::AssertionFailure() << "no stroke at " << p.x() << "," << p.y();
    // The midpoints of the extent's edges must be bare; a bar, a plus or a square outline would
    // put ink there.
    for (QPoint p : {QPoint(c.x(), extent.top()), QPoint(c.x(), extent.bottom()),
                     QPoint(extent.left(), c.y()), QPoint(extent.right(), c.y())})
        if (isInk(p))
            return ::testing::AssertionFailure() << "ink at the edge " << p.x() << "," << p.y();
    return ::testing::AssertionSuccess();
}

TEST_F(PanelClose, EveryPanelsCloseBoxShowsACross) {
    // Shows the reading window with all six panels, so each has a visible sub-window to measure.
    forms::MainFm->mnVieAll_Click();
    FmMo& mo = *forms::FmMo;
    ASSERT_TRUE(mo.Visible());
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    // A picture as a screen at 1x or 2x shows it.
    auto picture = [](QSize size, int scale, const std::function<void(QImage&)>& draw) {
        QImage shot(size * scale, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(scale);
        shot.fill(Qt::transparent);
        draw(shot);
        return shot;
    };
    for (int i = 0; i < 6; ++i) {
        QMdiSubWindow* sub = panel(i).subWindow();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->isVisible()) << i;
        // The close box is measured once, on the active bar, and reused for both states and both
        // scales.
        const QStyleOptionTitleBar placed = titleBar(sub, true);
        const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &placed,
                                                       QStyle::SC_TitleBarCloseButton, sub);
        ASSERT_TRUE(box.isValid()) << i;
        for (bool active : {true, false}) {
            // Passing no sub-window makes every panel inactive.
            mo.panelArea()->setActiveSubWindow(active ? sub : nullptr);
            QCoreApplication::processEvents();
            // The title text's colour on the title bar of that state.
            const QColor ink =
                sub->palette().color(active ? QPalette::Active : QPalette::Inactive,
                                     active ? QPalette::HighlightedText : QPalette::WindowText);
            for (int scale : {1, 2}) {
                const std::string what = sub->windowTitle().toStdString() +
                                         (active ? " active " : " inactive ") +
                                         std::to_string(scale) + "x";
                // Moves the logical box into device pixels: at 2x, a box at (370,5) sized 16x16
                // becomes (740,10) sized 32x32.
                const QRect pixels(box.topLeft() * scale, box.size() * scale);
                // The window as it is drawn.
                const QImage shot =
                    picture(sub->size(), scale, [sub](QImage& img) { sub->render(&img); });
                EXPECT_TRUE(showsCross(shot, pixels, ink)) << what;
                // Only the first panel's pictures are kept, and only when a directory is given.
                if (!dir.isEmpty() && i == 0)
                    shot.save(dir + QStringLiteral("/panel-close-%1-%2x.png")
                                        .arg(active ? "active" : "inactive")
                                        .arg(scale));
                // Its title bar with the pointer over the close box, and with the box pressed.
                for (QStyle::State pointer : {QStyle::State_MouseOver, QStyle::State_Sunken}) {
                    QStyleOptionTitleBar bar = titleBar(sub, active);
                    bar.activeSubControls = QStyle::SC_TitleBarCloseButton;
                    bar.state |= pointer;
                    const QImage pointed = picture(sub->size(), scale, [&](QImage& img) {
                        QPainter p(&img);
                        sub->style()->drawComplexControl(QStyle::CC_TitleBar, &bar, &p, sub);
                    });
                    EXPECT_TRUE(showsCross(pointed, pixels, ink))
                        << what << (pointer == QStyle::State_Sunken ? " pressed" : " pointed");
                }
            }
        }
    }
}

} // namespace
