#include "platform/controls.h"
#include "platform/formref.h"
#include "platform/menus.h"
#include "platform/vbform.h"
#include "support/drawn_menu.h"
#include "support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace plat;

namespace {

class ProbeForm : public VbForm {
public:
    explicit ProbeForm(QMdiArea* area = nullptr)
        : VbForm("Probe", area) {}
    int loads = 0, resizes = 0, queries = 0;
    int lastMode = -1;
    bool refuse = true;
    // Counts resizes also where the form itself can no longer be asked.
    int* resizeCount = nullptr;
    // The client size each Resize handler saw.
    std::vector<QSizeF> seen;

protected:
    void Form_Load() override { ++loads; }
    void Form_Resize() override {
        ++resizes;
        if (resizeCount) ++*resizeCount;
        seen.emplace_back(ScaleWidth(), ScaleHeight());
        setWidth(Width()); // a handler that writes its own size must not recurse
    }
    void Form_QueryUnload(int& cancel, int mode) override {
        ++queries;
        lastMode = mode;
        if (mode == vbFormControlMenu && refuse) {
            Hide();
            cancel = 1;
        }
    }
};

TEST(VbFormTest, LoadsOnceAndResizesWhileHidden) {
    FormRef<ProbeForm> ref([] { return new ProbeForm; });
    EXPECT_EQ(ref.peek(), nullptr);
    ProbeForm& f = *ref;
    ref.get();
    EXPECT_EQ(f.loads, 1);
    EXPECT_FALSE(f.Visible());
    f.Move(-60, -60, 12000, 8850);
    EXPECT_EQ(f.resizes, 1);
    EXPECT_EQ(f.Left(), -60);
    EXPECT_EQ(f.Width(), 12000);
    EXPECT_EQ(f.width(), 800);
    f.setHeight(-5); // ignored
    f.setHeight(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(f.Height(), 8850);
    EXPECT_EQ(f.resizes, 1);
    // A top-level window's frame is the window manager's, drawn outside the window.
    EXPECT_DOUBLE_EQ(f.ScaleWidth(), 12000);
    ref.destroy();
}

TEST(VbFormTest, UserCloseOfAnMdiChildCanBecomeAHide) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    FormRef<ProbeForm> ref([&] { return new ProbeForm(&area); });
    ref->Show();
    EXPECT_TRUE(ref->subWindow()->isVisible());
    ref->subWindow()->close();
    EXPECT_EQ(ref->lastMode, vbFormControlMenu);
    EXPECT_FALSE(ref->Visible());
    EXPECT_FALSE(ref->subWindow()->isVisible());
    EXPECT_TRUE(ref.isLoaded()); // hidden, not unloaded
    // The program's unload is not refused; the next touch makes a new, freshly loaded form.
    ProbeForm* first = ref.peek();
    EXPECT_TRUE(ref.unload(vbFormMDIForm));
    EXPECT_EQ(first->lastMode, vbFormMDIForm);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ref.peek(), nullptr);
    EXPECT_EQ(ref->loads, 1);
    ref.destroy();
}

// Maximized with its frame's button, a form inside an MDI area is laid out for the area it
// fills, again when the area changes size, and for its own size, which it kept, once restored.
TEST(VbFormTest, AMaximizedMdiChildIsLaidOutForTheAreaItFills) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    FormRef<ProbeForm> ref([&] { return new ProbeForm(&area); });
    ProbeForm& f = *ref;
    f.Move(0, 0, 6000, 4500);
    f.Show();
    QCoreApplication::processEvents();
    const QSizeF normal(f.ScaleWidth(), f.ScaleHeight());
    const auto shown = [&f] { return QSizeF(pxToTwips(f.width()), pxToTwips(f.height())); };

    f.seen.clear();
    f.subWindow()->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.WindowState(), vbMaximized);
    ASSERT_FALSE(f.seen.empty());
    EXPECT_EQ(f.seen.back(), shown());
    EXPECT_GT(f.seen.back().width(), normal.width() * 1.5);
    EXPECT_EQ(f.Width(), 6000);

    f.seen.clear();
    area.resize(900, 700);
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.seen.empty());
    EXPECT_EQ(f.seen.back(), shown());

    f.seen.clear();
    f.subWindow()->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.WindowState(), vbNormal);
    ASSERT_FALSE(f.seen.empty());
    EXPECT_EQ(f.seen.back(), normal);
    EXPECT_EQ(f.subWindow()->width(), twipsToPx(6000));
    ref.destroy();
}

// Freeing a form, or the MDI area and with it the frame around a form, makes Qt send its last
// events (the focus leaving a box, the frame's size) to a form that is half gone: none of its
// handlers runs, and the frame goes with the form.
TEST(VbFormTest, AFormBeingFreedRunsNoHandlers) {
    for (const bool areaFirst : {false, true}) {
        SCOPED_TRACE(areaFirst ? "area freed" : "form freed");
        QWidget window;
        auto* area = new QMdiArea(&window);
        area->resize(800, 600);
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        FormRef<ProbeForm> ref([&] { return new ProbeForm(area); });
        ref->Show();
        QPointer<QMdiSubWindow> frame = ref->subWindow();
        int ran = 0;
        auto* box = new VbTextBox(ref->client());
        box->onLostFocus = [&] { ++ran; };
        box->onChange = [&] { ++ran; };
        box->show();
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        ref->resizeCount = &ran;
        if (areaFirst)
            delete area;
        else
            ref.destroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(ref.peek(), nullptr);
        EXPECT_TRUE(frame.isNull());
    }
}

TEST(ControlsTest, CodeChangesRunTheHandlersAsUserChangesDo) {
    QWidget parent;
    VbCheckBox check(&parent);
    int clicks = 0;
    check.onClick = [&] { ++clicks; };
    check.setValue(1);
    check.setValue(1); // no change, no click
    check.setValue(2);
    EXPECT_EQ(check.Value(), 2);
    EXPECT_EQ(clicks, 2);

    VbOptionButton a(&parent), b(&parent);
    int aClicks = 0, bClicks = 0;
    a.onClick = [&] { ++aClicks; };
    b.onClick = [&] { ++bClicks; };
    a.setValue(true);
    b.setValue(true);
    EXPECT_FALSE(a.Value());
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 1);

    // A Change handler that rewrites its own text nests; the writer sees the new text.
    VbTextBox box(&parent);
    QStringList seen;
    box.onChange = [&] {
        seen << box.Text();
        if (box.Text() == "99") box.setText_("59");
    };
    box.setText_("99");
    EXPECT_EQ(box.Text(), "59");
    EXPECT_EQ(seen, (QStringList{"99", "59"}));
    box.setText_("59");
    EXPECT_EQ(seen.size(), 2); // only real changes
}

TEST(ControlsTest, OwnVisibilityIgnoresHiddenParents) {
    QWidget parent; // never shown
    VbLabel label(&parent, "x");
    EXPECT_TRUE(label.Visible());
    label.setVisible_(false);
    EXPECT_FALSE(label.Visible());
    label.setVisible_(true);
    EXPECT_TRUE(label.Visible());
    EXPECT_FALSE(label.isVisible()); // Qt's own answer includes the parent
    parent.setEnabled(false);
    EXPECT_TRUE(label.Enabled());
}

TEST(ControlsTest, KeyFilterSwallowsAndBlocksPaste) {
    VbTextBox box;
    box.onKeyPress = [](int& k) {
        if (!(k == 8 || (k >= '0' && k <= '9'))) k = 0;
    };
    box.show();
    QTest::keyClicks(&box, "1a2-");
    EXPECT_EQ(box.Text(), "12");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), "1");
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), "1");
}

TEST(ControlsTest, ListClickOnlyOnChoices) {
    VbListBox list;
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    list.AddItem("title 1");
    list.AddItem("name 1");
    list.AddItem("title 2");
    list.AddItem("name 2");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(list.ListIndex(), -1);
    list.setListIndex(1);
    EXPECT_EQ(clicks, 1);
    // Removing the chosen item chooses nothing else and loads nothing.
    list.RemoveItem(1);
    list.RemoveItem(0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.ListCount(), 2);
    list.setListIndex(1);
    list.RemoveItem(0);
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(list.List(0), "name 2");
}

TEST(ControlsTest, ColoursReadBackAndSystemColoursAreFixed) {
    VbLabel label;
    label.setBackColor(0x00FF8000);
    EXPECT_EQ(label.BackColor(), 0x00FF8000u);
    EXPECT_EQ(vbColor(0x00FF8000), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(vbColor(0x80000005), QColor(Qt::white)); // window
    EXPECT_EQ(vbColor(0x80000012), QColor(Qt::black)); // button text
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), 0x00030201u);
}

TEST(MenusTest, ClickDoesNotToggleTheMark) {
    QMenuBar bar;
    MenuRegistry reg;
    VbMenu* file = reg.addMenu(&bar, "mnfile", "1001");
    VbMenu* stop = reg.addItem(file->menu(), "mnstop", "1029");
    VbMenu* lan = reg.addItem(file->menu(), "mnLan", "English", {}, 0);
    int clicks = 0;
    stop->onClick = [&] { ++clicks; };
    stop->setChecked(true);
    stop->action()->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(stop->Checked());
    EXPECT_TRUE(stop->action()->isChecked());
    EXPECT_EQ(reg.item("MNSTOP"), stop);
    EXPECT_EQ(reg.item("mnLan", 0), lan);
    EXPECT_EQ(reg.item("mnLan", 1), nullptr);
    stop->setEnabled(false);
    stop->click();
    EXPECT_EQ(clicks, 1);
}

TEST(MenusTest, OnlyACheckedItemDrawsAnIndicatorAndItShowsTheMark) {
    QMenuBar bar;
    MenuRegistry reg;
    VbMenu* file = reg.addMenu(&bar, "mnfile", "File");
    VbMenu* open = reg.addItem(file->menu(), "mnopen", "Open", QKeySequence(Qt::CTRL | Qt::Key_O));
    reg.addItem(file->menu(), "-", "-");
    VbMenu* run = reg.addItem(file->menu(), "mnrun", "Run");
    VbMenu* stop = reg.addItem(file->menu(), "mnstop", "Stop");
    VbMenu* sub = reg.addMenu(file->menu(), "mnsub", "More");
    reg.addItem(sub->menu(), "mnmore", "More item");
    stop->setChecked(true);
    // A click on a checked item whose handler keeps the mark, one on an unchecked item whose
    // handler leaves it unchecked.
    stop->action()->trigger();
    run->action()->trigger();
    using Item = std::tuple<QString, bool, bool>; // text, indicator, mark
    auto drawn = [&] {
        std::vector<Item> out;
        for (const testing_support::DrawnMenuItem& d :
             testing_support::drawnMenuItems(file->menu()))
            out.emplace_back(d.text, d.indicator, d.checked);
        return out;
    };
    EXPECT_EQ(drawn(), (std::vector<Item>{{"Open", false, false},
                                          {"Run", false, false},
                                          {"Stop", true, true},
                                          {"More", false, false}}));
    // The mark moves: the item that loses it draws no empty box.
    stop->setChecked(false);
    run->setChecked(true);
    EXPECT_EQ(drawn(), (std::vector<Item>{{"Open", false, false},
                                          {"Run", true, true},
                                          {"Stop", false, false},
                                          {"More", false, false}}));
    EXPECT_FALSE(open->Checked());
    EXPECT_FALSE(stop->Checked());
}

TEST(TimerTest, IntervalRestartsAndNestedTicksAreSkipped) {
    VbTimer timer;
    int ticks = 0;
    timer.onTimer = [&] {
        ++ticks;
        timer.fire(); // a tick inside a tick is skipped
    };
    timer.setInterval(1000);
    EXPECT_FALSE(timer.Enabled());
    timer.fire();
    EXPECT_EQ(ticks, 1);
}

} // namespace
