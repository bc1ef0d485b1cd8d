// The re-layout of a graph window after its size changed: the plot picture grows with the
// window, the plot factors follow the new size, the boxes and spin buttons stay in bounds and
// the plot is drawn again.
#include "graph_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>

using namespace velmora;

namespace {

using GraphResize = GraphTest;

// Both graph windows shown, each dragged by its frame to its design size and to 1.5 and 2.2
// times it; `at` looks at the window after each size.
void dragBothGraphs(GraphWindow* rt, GraphWindow* rv,
                    const std::function<void(GraphWindow*, double)>& at) {
    for (GraphWindow* w : {rt, rv}) {
        w->Show();
        w->setWindowState_(plat::vbNormal);
        const QSize design = w->subWindow()->size();
        for (double factor : {1.0, 1.5, 2.2}) {
            w->subWindow()->resize(
                QSize(int(design.width() * factor), int(design.height() * factor)));
            QCoreApplication::processEvents();
            at(w, factor);
        }
    }
}

TEST_F(GraphResize, ALargerWindowScalesThePlotAndRedrawsIt) {
    Module1.work_mode = kModeRealTime;
    channels(true, false, false, false);
    fillT1(30, "20.0");
    rt->Show();
    const double pictureWidth = rt->Picture1->Width();
    const double pictureHeight = rt->Picture1->Height();
    const float lastW = rt->last_w;
    rt->setWindowState_(plat::vbNormal);
    rt->Move(0, 0, rt->Width() * 1.5, rt->Height() * 2);
    // The picture keeps its share of the design's inner area (7665 x 4005 twips), from which
    // the load's reference size is taken.
    EXPECT_NEAR(rt->Picture1->Width(), 6400 * rt->ScaleWidth() / 7665, 30);
    EXPECT_NEAR(rt->Picture1->Height(), 3614 * rt->ScaleHeight() / 4005, 30);
    EXPECT_GT(rt->Picture1->Width(), pictureWidth * 1.4);
    EXPECT_GT(rt->Picture1->Height(), pictureHeight * 1.9);
    // The X factor follows the height, the Y factor the width.
    EXPECT_NEAR(rt->plot_sx, rt->resize_kh, 1e-6);
    EXPECT_NEAR(rt->plot_sy, rt->resize_kw, 1e-6);
    EXPECT_GT(rt->plot_sx, 1.5f);
    EXPECT_NE(rt->last_w, lastW);
    EXPECT_NEAR(rt->Picture1->ScaleLeft(), -600.0 * rt->plot_sx, 1e-3);
    // Boxes at most 400 twips high, spin frames 150 wide beside their boxes.
    for (int i : {0, 2, 3, 4})
        EXPECT_LE(rt->Text1[size_t(i)]->Height(), 400 + 15) << i;
    EXPECT_NEAR(rt->Frame1[0]->geometry().width(), plat::twipsToPx(150), 1);
    // The page is drawn again over the new frame: the shown window gets its curves.
    EXPECT_EQ(lines(*rt, curveColour(0)).size(), 25u);
    // Curve-box fonts follow the factor, at most 12 points.
    EXPECT_NEAR(rt->Check2[0]->font().pointSizeF(), std::min(12.0, 8.0 * rt->plot_sx), 0.01);
}

TEST_F(GraphResize, AHiddenWindowGetsItsFrameButNoCurves) {
    channels(true, false, false, false);
    fillT1(30, "20.0");
    rv->Hide();
    rv->Move(0, 0, rv->Width() * 1.2, rv->Height() * 1.2);
    EXPECT_GT(rv->Picture1->drawnCount(), 0);
    EXPECT_EQ(lines(*rv, rv->Shape1[0]->FillColor()).size(), 0u);
}

TEST_F(GraphResize, NothingWhileTheMainWindowIsMinimized) {
    const float lastW = rt->last_w;
    forms::MainFm->setWindowState_(plat::vbMinimized);
    rt->Move(0, 0, rt->Width() * 1.3, rt->Height());
    EXPECT_EQ(rt->last_w, lastW);
    forms::MainFm->setWindowState_(plat::vbNormal);
}

TEST_F(GraphResize, TheBottomValueBoxAndItsSpinPairStayInsideTheirGroup) {
    // Each window is shown at its design size and then at 1.5 and 2.2 times it, by resizing its
    // frame as a user drags it; after each pass the box and both arrows lie whole inside the
    // group, and the arrows inside their pair's frame.
    dragBothGraphs(rt, rv, [](GraphWindow* w, double factor) {
        const std::string at = w->objectName().toStdString() + " " + std::to_string(factor);
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            w->subWindow()->grab().save(
                QStringLiteral("%1/%2-%3x.png").arg(dir, w->objectName()).arg(factor));
        QWidget* group = w->Frame1[1];
        for (QWidget* c : {static_cast<QWidget*>(w->Text1[3]), w->Frame1[4]})
            EXPECT_TRUE(group->rect().contains(c->geometry()))
                << at << " " << c->objectName().toStdString() << " " << c->geometry().bottom()
                << " in " << group->height();
        for (QWidget* b : std::initializer_list<QWidget*>{w->Command1[3], w->Command3[3]}) {
            EXPECT_TRUE(w->Frame1[4]->rect().contains(b->geometry()))
                << at << " " << b->objectName().toStdString();
            const QRect inGroup(b->mapTo(group, QPoint(0, 0)), b->size());
            EXPECT_TRUE(group->rect().contains(inGroup))
                << at << " " << b->objectName().toStdString();
            EXPECT_GE(b->height(), plat::twipsToPx(135)) << at;
        }
    });
}

TEST_F(GraphResize, TheAutoBoxesShowTheirWholeCaption) {
    // Both windows as a user drags them and as the main window lays them out, at the design
    // size and larger: each Auto box is as wide as a fresh box with its caption and font asks,
    // lies inside its group and keeps at least the font of the smallest window.
    MainFm& main = *forms::MainFm;
    auto checkBoxes = [](GraphWindow* w, const std::string& at) {
        for (plat::VbCheckBox* box : w->Check3) {
            QCheckBox probe(box->text());
            probe.setFont(box->font());
            const std::string where =
                at + " " + w->objectName().toStdString() + " " + box->objectName().toStdString();
            EXPECT_LE(probe.sizeHint().width(), box->width()) << where;
            EXPECT_TRUE(box->parentWidget()->rect().contains(box->geometry())) << where;
            EXPECT_GE(box->font().pointSizeF(), 8.25) << where;
        }
    };
    dragBothGraphs(rt, rv, [&](GraphWindow* w, double factor) {
        checkBoxes(w, "dragged " + std::to_string(factor));
    });
    for (double factor : {1.0, 1.5, 2.2}) {
        main.setWindowState_(plat::vbNormal);
        main.Move(0, 0, 12000 * factor, 8850 * factor);
        main.mnArr_icons_Click();
        QCoreApplication::processEvents();
        for (GraphWindow* w : {static_cast<GraphWindow*>(rt), static_cast<GraphWindow*>(rv)})
            checkBoxes(w, "main " + std::to_string(factor));
    }
}

// The user maximizes the real-time graph with its frame's button and restores it; the window is
// laid out for the area it shows each time. With the graph maximized, activating the table
// shows the table maximized in its turn (the work area keeps the maximized look), laid out for
// the whole area too.
TEST_F(GraphResize, MaximizingAndRestoringLayTheWindowOutForWhatItShows) {
    Module1.work_mode = kModeRealTime;
    channels(true, false, false, false);
    fillT1(30, "20.0");
    rt->Show();
    table->Show();
    rt->SetFocus();
    QCoreApplication::processEvents();
    QMdiSubWindow* sub = rt->subWindow();
    const QWidget* client = rt->client();
    const auto bottomOf = [](const QWidget* w, const QWidget* in) {
        return w->mapTo(in, QPoint(0, w->height())).y();
    };
    // The plot picture's share of the width and the PAGE box's place from the top.
    const QSize normalPicture = rt->Picture1->size();
    const double pictureShare = normalPicture.width() / double(client->width());
    const double pageShare = bottomOf(rt->Text1[0], client) / double(client->height());
    const int normalWidth = client->width();

    sub->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sub->isMaximized());
    ASSERT_GT(client->width(), normalWidth * 1.4);
    EXPECT_NEAR(rt->Picture1->width() / double(client->width()), pictureShare, 0.02);
    EXPECT_NEAR(bottomOf(rt->Text1[0], client) / double(client->height()), pageShare, 0.04);
    EXPECT_NEAR(double(rt->plot_sy), double(rt->resize_kw), 1e-6);
    EXPECT_GT(rt->plot_sy, 1.4f);
    // The page is drawn over the new frame.
    EXPECT_EQ(lines(*rt, rt->Shape1[0]->FillColor()).size(), 25u);

    sub->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(client->width(), normalWidth);
    // Each pass scales what the previous one left, in whole pixels.
    EXPECT_NEAR(rt->Picture1->width(), normalPicture.width(), normalPicture.width() * 0.025);
    EXPECT_NEAR(rt->Picture1->height(), normalPicture.height(), normalPicture.height() * 0.025);

    sub->showMaximized();
    QCoreApplication::processEvents();
    sub->mdiArea()->setActiveSubWindow(table->subWindow());
    QCoreApplication::processEvents();
    ASSERT_TRUE(table->subWindow()->isMaximized());
    const QWidget* area = table->client();
    EXPECT_GT(area->width(), plat::twipsToPx(table->Width()));
    EXPECT_NEAR(table->MSFlexGrid1->geometry().right(), area->width() - 1, 1);
    EXPECT_NEAR(table->Picture2->height(), area->height(), 1);
    EXPECT_NEAR(table->MSFlexGrid1->height(), area->height(), 1);
}

} // namespace
