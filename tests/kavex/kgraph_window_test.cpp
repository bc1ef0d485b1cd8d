// The graph window: chart set-up with and without the template, the statistics panels and the
// MAX/MIN table, annotations and pointer modes, split axes, zoom, the Y-axis dialog, the chart
// options, the close questions and the data-set list. Set VELMORA_SCREENSHOT_DIR to keep a
// picture of a graph window with data, marks and the MAX/MIN table.

#include "kavex/files/tableopensave.h"
#include "kavex/graph/annoedit.h"
#include "kavex/graph/setupscale.h"
#include "kgraph_fixture.h"
#include "platform/chart/chartfile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

using kavex::TfrmGraph;
using kavex::TfrmSetupScale;

namespace {

// Converts a wall time on the fake clock's day to the chart's X scale, the day count the fixture's
// now() also uses, so that expected moments can be written as hours, minutes and seconds and
// compared with what fill() stored.
double at(int h, int m, int s) {
    return kavex::toTDateTime(QDateTime(QDate(2026, 3, 14), QTime(h, m, s)));
}

// Fills the chart with `points` points `step` seconds apart from 10:00:00; channel c reads
// value(c, p).
void fill(plat::ChartState& s, int points, int step,
          const std::function<double(int c, int p)>& value) {
    // The point count is set before any setX/setY, so every index the loop writes lies inside the
    // chart. A later fill with fewer points, as the statistics test does with 10 and then 1 point,
    // also shrinks the chart.
    s.setPoints(points);
    for (int p = 0; p < points; ++p)
        for (int c = 0; c < 4; ++c) {
            // X is in days: p * step seconds divided by 86400. With step 10 and p 3 this is 30 s,
            // the same value as at(10, 0, 30).
            s.setX(c, p, at(10, 0, 0) + double(p * step) / 86400.0);
            // Callers return 9999 for a gap. That is the chart's null value, as the built-in
            // settings test checks, so such points count as missing rather than as readings.
            s.setY(c, p, value(c, p));
        }
}

} // namespace

// Graph window tests share the fixture's program, clock and scripted forms. This class adds a
// graph on which marks can be placed and the point to click on it.
class KGraphWindow : public KGraphTest {
protected:
    // A graph of another use with one common axis, so that marks can be placed.
    TfrmGraph* markableGraph(const QString& caption = "Graph A") {
        // Ten points on the fixture's InitGraph settings. With its four stacked axes the mark
        // buttons would stay disabled, as the built-in settings test shows.
        TfrmGraph* g = newGraph(caption, 10);
        // One common axis enables the cross and text buttons, ToolButton5 and ToolButton9.
        g->chkSplit->setChecked(false);
        plat::ChartState& s = g->PESGraph1->state();
        // Axis 0 is fixed to 0 .. 100. The read-out test relies on this range: the top of the plot
        // must read about 100.
        s.setManualMinY(0, 0);
        s.setManualMaxY(0, 100);
        // Redrawn now, so that plotRect, pixelToGraph and graphToPixel use the new axis and scale
        // before any click is sent.
        g->PESGraph1->refresh();
        return g;
    }
    // In the chart's own pixels, the same frame that mouse() and click() use. The centre lies
    // inside the plotting area, where a click can place a mark.
    static QPoint plotCentre(TfrmGraph* g) { return g->PESGraph1->plotRect().center(); }
};

// No template file exists in the fixture's fresh data folder, so the program starts on its
// built-in chart settings.
TEST_F(KGraphWindow, WithoutATemplateTheBuiltInSettingsApply) {
    startProgram();
    TfrmGraph* g = realTimeGraph();
    ASSERT_TRUE(g);
    // The built-in settings come up without any message box. The hint about a missing template is
    // checked separately, among the standing messages.
    EXPECT_TRUE(dialogs.shown.empty()); // the built-in settings are the shipped default
    const plat::ChartState& s = g->PESGraph1->state();
    EXPECT_EQ(s.subsets(), 4);
    EXPECT_EQ(s.points(), 100);
    EXPECT_EQ(s.nullValue, 9999.0);
    EXPECT_EQ(s.axisCount(), 4);
    for (int a = 0; a < 4; ++a) {
        EXPECT_DOUBLE_EQ(s.axisShares()[size_t(a)], 0.25);
        EXPECT_EQ(s.yAxis(a).scaleControl, plat::ScaleControl::ManualMinAndMax);
        EXPECT_EQ(s.yAxis(a).manualMin, -10.0);
        EXPECT_EQ(s.yAxis(a).manualMax, 50.0);
    }
    EXPECT_EQ(s.subsetColor(0), QColor(0, 0, 255));
    EXPECT_EQ(s.subsetColor(1), QColor(0, 255, 255));
    EXPECT_EQ(s.subsetColor(2), QColor(0, 255, 0));
    EXPECT_EQ(s.subsetColor(3), QColor(255, 0, 255));
    EXPECT_EQ(s.subsetLabel(0), "T1");
    EXPECT_EQ(s.subsetLabel(3), "T4");
    EXPECT_EQ(s.graphBackColor, QColor(0, 0, 0));
    EXPECT_EQ(s.graphForeColor, QColor(0, 128, 0));
    EXPECT_EQ(s.deskColor, QColor(192, 192, 192));
    EXPECT_EQ(s.gridStyle, plat::GridStyle::Dot);
    EXPECT_EQ(s.xAxisLabel, "Time");
    EXPECT_TRUE(s.dateTimeX);
    EXPECT_EQ(s.xScaleControl, plat::ScaleControl::ManualMinAndMax);
    EXPECT_DOUBLE_EQ(s.manualMinX, now());
    // The manual X range starts at the fake clock's now and ends 110 s later.
    EXPECT_NEAR((s.manualMaxX - now()) * 86400.0, 110.0, 1e-3);
    EXPECT_TRUE(s.allowGraphAnnotHotSpots);
    EXPECT_DOUBLE_EQ(s.lineGapThreshold, 1e20);
    // Channel 2 stands for all four: every point starts as the null value with X 0, so no line is
    // drawn before a sample is taken.
    for (int p = 0; p < 100; ++p)
        ASSERT_TRUE(s.isNull(s.y(2, p)) && s.x(2, p) == 0.0) << p;

    // The window itself, as the real-time use leaves it.
    EXPECT_EQ(g->windowTitle(), "Real-Time Graph");
    EXPECT_TRUE(g->tbntClr->isVisible());
    EXPECT_TRUE(g->tbntSep3->isVisible());
    EXPECT_TRUE(g->pnlSamplingRate->isEnabled());
    // ToolButton5 is the cross mode and ToolButton9 the text mode. The split test shows that both
    // are enabled only while the chart has one axis.
    EXPECT_FALSE(g->ToolButton5->isEnabled()); // four stacked axes: no marks
    EXPECT_FALSE(g->ToolButton9->isEnabled());
    EXPECT_TRUE(g->ToolButton4->isChecked());
    EXPECT_TRUE(g->chkSplit->isChecked());
    EXPECT_FALSE(g->UndoZoom->isEnabled());
    EXPECT_TRUE(g->pnlDataSets->isHidden());
    EXPECT_EQ(g->txtDataNo->text(), "0");
    // The placeholder an average box shows before any sample.
    EXPECT_EQ(g->txtT1Avg->text(), "***.* ");
    EXPECT_EQ(g->Grid2->horizontalHeaderItem(1)->text(), "DATE");
    EXPECT_EQ(g->Grid2->columnWidth(3), 65);
}

TEST_F(KGraphWindow, WithoutATemplateEveryNewChartSaysSo) {
    const QString hint =
        "Can not fine the file " + QDir::toNativeSeparators(kavex::userTemplatePath()) +
        " to initialize the graph ,it will use default setting. You can click Graph Option "
        "button , then make some change and save.";
    // The program as a user starts it: the main window shown, its start run from the event loop.
    frm = new kavex::TfrmMain();
    bool started = false;
    // formShowDone marks the end of the start. waitUntil spins the event loop until the signal has
    // come.
    QObject::connect(frm, &kavex::TfrmMain::formShowDone, frm, [&started] { started = true; });
    frm->resize(1000, 700);
    frm->show();
    ASSERT_TRUE(waitUntil([&started] { return started; }));
    // The poll timer is stopped so that no tick runs while the rest of the test works.
    frm->MainTimer->setEnabled(false);
    ASSERT_TRUE(realTimeGraph());
    // The hint is recorded among the standing messages, not in shown, so no answer has to be
    // scripted for it.
    ASSERT_EQ(dialogs.standingShown.size(), 1u);
    EXPECT_EQ(dialogs.standingShown[0].text, hint);
    EXPECT_EQ(dialogs.standingShown[0].style, plat::vbOKOnly);
    EXPECT_TRUE(dialogs.shown.empty());
    // The built-in settings were used.
    EXPECT_EQ(realTimeGraph()->PESGraph1->state().subsetColor(1), QColor(0, 255, 255));

    // Every new chart says it again while the file is missing: the real-time graph closed and
    // opened again from the View menu, and a graph of a table.
    ASSERT_TRUE(frm->childFrameOf(realTimeGraph())->close());
    // The closed window is deleted only once the deferred deletes are delivered. The View menu
    // item can only build a new real-time graph after that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frm->menu("RealTimeGraph1")->action()->trigger();
    ASSERT_TRUE(realTimeGraph());
    // Reopening builds a new chart, and since the file is still missing the hint comes again, as
    // the second standing message.
    EXPECT_EQ(dialogs.standingShown.size(), 2u);
    newGraph("Table 1");
    ASSERT_EQ(dialogs.standingShown.size(), 3u);
    EXPECT_EQ(dialogs.standingShown[2].text, hint);

    // A template shipped with the program is a template: nothing is missing.
    const QString shipped = kavex::shippedTemplatePath();
    // The shipped template's folder may not exist yet in the fixture's tree, so it is created
    // first.
    QDir().mkpath(QFileInfo(shipped).absolutePath());
    ASSERT_EQ(plat::saveGraphFile(shipped, realTimeGraph()->PESGraph1->state()),
              plat::GraphFileStatus::Ok);
    // With the shipped file now present, a new chart loads it, and the hint count stays at 3.
    newGraph("Table 2");
    EXPECT_EQ(dialogs.standingShown.size(), 3u);
}

TEST_F(KGraphWindow, TheYAxisDialogKeepsItsScalesAsTheTemplateOfNewGraphs) {
    startProgram();
    TfrmGraph* g = realTimeGraph();
    plat::ChartState& s = g->PESGraph1->state();
    // Fractional limits. The Y-axis dialog shows -10.7 as "-10" and 50.9 as "50", so the boxes
    // drop the fraction toward zero instead of rounding.
    s.setManualMinY(0, -10.7);
    s.setManualMaxY(0, 50.9);
    // The figures of a recording of 87 samples, shown on the chart.
    g->txtDataNo->setText("87");
    // Button2 copies the current figures into the chart's MAX/MIN table. Row 2, column 1 takes the
    // data count that was just set.
    g->Button2->click();
    ASSERT_TRUE(s.table.show);
    ASSERT_EQ(s.table.text(2, 1), "87");
    answerForm<TfrmSetupScale>([](TfrmSetupScale& d) {
        EXPECT_EQ(d.windowTitle(), "Y Axis Maximum And Minimum Scale Setup");
        EXPECT_EQ(d.edtT1Min->text(), "-10");
        EXPECT_EQ(d.edtT1Max->text(), "50");
        EXPECT_EQ(d.edtT2Max->text(), "50");
        EXPECT_EQ(d.edtCH3->text(), "T3");
        const auto mins = d.minBoxes();
        const auto maxs = d.maxBoxes();
        const auto titles = d.titleBoxes();
        for (int c = 0; c < 4; ++c) {
            // Channel c gets the minimum -5 * (c + 1) and the maximum 40 + c. For T4 (c = 3) that
            // is -20 .. 43, which the checks below read back from axis 3.
            mins[size_t(c)]->setText(QString::number(-5 * (c + 1)));
            maxs[size_t(c)]->setText(QString::number(40 + c));
            titles[size_t(c)]->setText(QStringLiteral("Probe %1").arg(c + 1));
        }
        // With chkSave ticked, an accepted dialog also writes the user template.
        d.chkSave->setChecked(true);
        return int(QDialog::Accepted);
    });
    g->btnChangeScale->click();
    EXPECT_EQ(s.yAxis(3).manualMin, -20.0);
    EXPECT_EQ(s.yAxis(3).manualMax, 43.0);
    EXPECT_EQ(s.subsetLabel(1), "Probe 2");
    ASSERT_TRUE(QFile::exists(kavex::userTemplatePath()));
    // The template keeps the settings, not the data: no points, no MAX/MIN table.
    plat::ChartState stored;
    ASSERT_EQ(plat::loadGraphFile(kavex::userTemplatePath(), stored), plat::GraphFileStatus::Ok);
    // The stored template holds no points and no visible table, while the live chart keeps both.
    EXPECT_EQ(stored.points(), 0);
    EXPECT_FALSE(stored.table.show);
    EXPECT_TRUE(s.table.show); // the chart itself keeps its table

    // A new graph: no hint, the template's scales and titles, and what InitGraph always sets.
    const size_t hints = dialogs.standingShown.size();
    // The template's Y limits and titles replace InitGraph's -20 .. 100, while the point count and
    // the X start still come from the InitGraph call.
    TfrmGraph* table = newGraph("Table 1", 6);
    EXPECT_EQ(dialogs.standingShown.size(), hints);
    EXPECT_TRUE(dialogs.shown.empty());
    const plat::ChartState& t = table->PESGraph1->state();
    EXPECT_EQ(t.subsetLabel(0), "Probe 1");
    EXPECT_EQ(t.yAxis(0).manualMin, -5.0); // not InitGraph's -20 .. 100
    EXPECT_EQ(t.yAxis(0).manualMax, 40.0);
    EXPECT_EQ(t.points(), 6);
    EXPECT_DOUBLE_EQ(t.manualMinX, now());
    EXPECT_TRUE(t.allowGraphAnnotHotSpots);
    EXPECT_TRUE(t.isNull(t.y(0, 0)));
    EXPECT_FALSE(t.table.show);
    EXPECT_EQ(t.table.text(2, 1), "");

    // minX 0 leaves the X scaling as the template had it.
    plat::ChartWidget chart;
    // A chart outside any window, built with minX and maxX of 0. Its X start equals the one saved
    // in the template.
    kavex::InitGraph(&chart, 4, 100, -20, 0, 0, 3);
    EXPECT_DOUBLE_EQ(chart.state().manualMinX, s.manualMinX);

    // A template written whole, table and all, as templates were before: no table either.
    ASSERT_EQ(plat::saveGraphFile(kavex::userTemplatePath(), s), plat::GraphFileStatus::Ok);
    EXPECT_FALSE(newGraph("Table 2", 6)->PESGraph1->state().table.show);
}

TEST_F(KGraphWindow, AnUnreadableTemplateIsReportedAndTheBuiltInSettingsUsed) {
    QDir().mkpath(QFileInfo(kavex::userTemplatePath()).absolutePath());
    QFile f(kavex::userTemplatePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Nineteen bytes that the graph file loader cannot use, as the expected "cannot be used"
    // message shows.
    f.write(QByteArray("\x10\x00\x00\x00PEGRAPH-STATE..", 19));
    f.close();
    // OK for the error box. The start must then go on with the built-in settings that are checked
    // below.
    dialogs.answer(plat::vbOK);
    startProgram();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("cannot be used"))
        << dialogs.shown[0].text.toStdString();
    const plat::ChartState& s = realTimeGraph()->PESGraph1->state();
    EXPECT_EQ(s.axisCount(), 4);
    EXPECT_EQ(s.yAxis(0).manualMax, 50.0);
    EXPECT_EQ(s.points(), 100);
}

TEST_F(KGraphWindow, InvalidNumbersInTheYAxisDialogChangeNoScaleButTheTitles) {
    startProgram();
    TfrmGraph* g = realTimeGraph();
    const plat::ChartState& s = g->PESGraph1->state();
    // One OK for the invalid-number box of the first dialog.
    dialogs.answer(plat::vbOK);
    answerForm<TfrmSetupScale>([](TfrmSetupScale& d) {
        // Both "abc" in the T4 maximum and "x" in the T1 minimum are invalid, yet the box names
        // only "x".
        d.edtT4Max->setText("abc");
        d.edtT1Min->setText("x");
        // "0" is a valid number, but T2's minimum stays at -10. One invalid field blocks every
        // scale change, while the titles, such as "Oven", are still applied.
        d.edtT2Min->setText("0");
        d.edtCH1->setText("Oven");
        return int(QDialog::Accepted);
    });
    g->btnChangeScale->click();
    EXPECT_EQ(dialogs.shown.back().text, "x is invalid.");
    EXPECT_EQ(s.subsetLabel(0), "Oven");
    EXPECT_EQ(s.yAxis(1).manualMin, -10.0);
    EXPECT_FALSE(QFile::exists(kavex::userTemplatePath()));

    dialogs.answer(plat::vbOK);
    answerForm<TfrmSetupScale>([](TfrmSetupScale& d) {
        // A decimal comma is rejected. Because of that, the ticked chkSave writes no template
        // either.
        d.edtT2Max->setText("12,5");
        d.chkSave->setChecked(true);
        return int(QDialog::Accepted);
    });
    g->btnChangeScale->click();
    EXPECT_EQ(dialogs.shown.back().text, "12,5 is invalid.");
    EXPECT_EQ(s.yAxis(1).manualMax, 50.0);
    EXPECT_FALSE(QFile::exists(kavex::userTemplatePath())); // invalid input saves nothing

    // A rejected dialog applies nothing, titles included, so "Oven" stays.
    answerForm<TfrmSetupScale>([](TfrmSetupScale& d) {
        d.edtCH1->setText("changed");
        return int(QDialog::Rejected);
    });
    g->btnChangeScale->click();
    EXPECT_EQ(s.subsetLabel(0), "Oven");
}

TEST_F(KGraphWindow, SplitSwitchesBetweenFourAxesAndOne) {
    startShown();
    TfrmGraph* g = realTimeGraph();
    const plat::ChartState& s = g->PESGraph1->state();
    // click() toggles the box and emits its signal, which rebuilds the axes. The check below is
    // then read back from the box itself.
    g->chkSplit->click();
    EXPECT_FALSE(g->chkSplit->isChecked());
    EXPECT_EQ(s.axisCount(), 1);
    EXPECT_TRUE(g->ToolButton5->isEnabled());
    EXPECT_TRUE(g->ToolButton9->isEnabled());
    g->ToolButton5->trigger();
    // The mode is kept in the shared graph unit state, not in this window, and the chart's pointer
    // follows it.
    EXPECT_EQ(kavex::graphUnit().AnnotMode, kavex::kAnnotCross);
    EXPECT_EQ(g->PESGraph1->pointer(), plat::ChartPointer::Cross);

    // Splitting again gives four equal shares of 0.25 and forces the normal mode back, because
    // marks are not offered on stacked axes.
    g->chkSplit->click();
    EXPECT_EQ(s.axisCount(), 4);
    for (int a = 0; a < 4; ++a)
        EXPECT_DOUBLE_EQ(s.axisShares()[size_t(a)], 0.25);
    EXPECT_FALSE(g->ToolButton5->isEnabled());
    EXPECT_TRUE(g->ToolButton4->isChecked());
    EXPECT_EQ(kavex::graphUnit().AnnotMode, kavex::kAnnotNormal);
    EXPECT_EQ(g->PESGraph1->pointer(), plat::ChartPointer::Arrow);
}

TEST_F(KGraphWindow, ZoomEnablesUndoZoomWhichRestoresTheView) {
    startShown();
    TfrmGraph* g = realTimeGraph();
    const QRect plot = g->PESGraph1->axisRect(0);
    ASSERT_FALSE(plot.isEmpty());
    const auto before = g->PESGraph1->visibleXRange();
    // A rectangle 20 px in from the left that stops at the middle of the plot. This narrows the X
    // range, so its upper end drops below the old one.
    ASSERT_TRUE(g->PESGraph1->zoomToPixels(plot.adjusted(20, 5, -plot.width() / 2, -5)));
    EXPECT_TRUE(g->UndoZoom->isEnabled());
    EXPECT_LT(g->PESGraph1->visibleXRange().second, before.second);
    g->UndoZoom->click();
    // One undo returns to depth 0, where UndoZoom is disabled again.
    EXPECT_EQ(g->PESGraph1->zoomDepth(), 0);
    EXPECT_FALSE(g->UndoZoom->isEnabled());
    EXPECT_DOUBLE_EQ(g->PESGraph1->visibleXRange().second, before.second);
}

TEST_F(KGraphWindow, GraphOptionRestoresTheTimeSpanAndOffersTheTemplate) {
    startProgram();
    TfrmGraph* g = realTimeGraph();
    plat::ChartState& s = g->PESGraph1->state();
    const double minX = s.manualMinX, maxX = s.manualMaxX;
    // The handler stands in for the chart options dialog. It changes the title, and it also moves
    // the X start and sets X to automatic, which the window must undo.
    g->PESGraph1->setCustomizeHandler([](plat::ChartState& st, unsigned, QWidget*) {
        st.mainTitle = "Furnace";
        st.manualMinX = 1.0;
        st.xScaleControl = plat::ScaleControl::Auto;
        st.setManualMinY(0, 0);
        st.setManualMaxY(0, 80);
        return true;
    });
    // Yes to the question that follows the options, which writes the user template.
    dialogs.answer(plat::vbYes);
    g->Button1->click();
    EXPECT_EQ(dialogs.shown.back().text, "Do you want to save the changes ?");
    EXPECT_EQ(s.mainTitle, "Furnace");
    // After the options, the X scaling is put back to manual with the span it had before, so the
    // time axis keeps its place.
    EXPECT_EQ(s.xScaleControl, plat::ScaleControl::ManualMinAndMax);
    EXPECT_DOUBLE_EQ(s.manualMinX, minX);
    EXPECT_DOUBLE_EQ(s.manualMaxX, maxX);
    // The handler set only axis 0 to 0 .. 80, yet all four axes read 0 .. 80 afterwards.
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(s.yAxis(a).manualMin, 0.0) << a;
        EXPECT_EQ(s.yAxis(a).manualMax, 80.0) << a;
    }
    EXPECT_FALSE(g->UndoZoom->isEnabled());
    ASSERT_TRUE(QFile::exists(kavex::userTemplatePath()));
    plat::ChartState stored;
    ASSERT_EQ(plat::loadGraphFile(kavex::userTemplatePath(), stored), plat::GraphFileStatus::Ok);
    EXPECT_EQ(stored.mainTitle, "Furnace");

    // A dialog left with Cancel asks nothing.
    g->PESGraph1->setCustomizeHandler([](plat::ChartState&, unsigned, QWidget*) { return false; });
    const size_t boxes = dialogs.shown.size();
    g->Button1->click();
    EXPECT_EQ(dialogs.shown.size(), boxes);
}

TEST_F(KGraphWindow, CrossAndTextMarks) {
    startShown();
    // Colours are stored with red in the low byte. 0x0000FF gives red 255, as QColor(255, 0, 0)
    // shows below.
    frm->AnnoColor = 0x0000FF; // red, as 0x00BBGGRR
    TfrmGraph* g = markableGraph();
    plat::ChartWidget* chart = g->PESGraph1;
    const plat::ChartState& s = chart->state();
    const QPoint c = plotCentre(g);

    // Normal mode: a click changes nothing.
    click(chart, c);
    EXPECT_TRUE(s.graphAnnotations().empty());

    g->ToolButton5->trigger();
    click(chart, c);
    // The first mark placed with the mouse takes index 4 in this test.
    ASSERT_EQ(kavex::graphUnit().LastAnnot, 4);
    const plat::GraphAnnotation a4 = s.graphAnnotation(4);
    EXPECT_EQ(a4.type, plat::AnnotationType::Cross);
    EXPECT_EQ(a4.color, QColor(255, 0, 0));
    EXPECT_TRUE(a4.text.isEmpty());
    double x = 0, y = 0;
    // The mark is stored in graph units, at exactly what pixelToGraph gives for the click point.
    ASSERT_TRUE(chart->pixelToGraph(c, &x, &y));
    EXPECT_DOUBLE_EQ(a4.x, x);
    EXPECT_DOUBLE_EQ(a4.y, y);
    click(chart, c + QPoint(40, 20));
    EXPECT_EQ(kavex::graphUnit().LastAnnot, 5);
    // Outside the plotting area (the axis labels): nothing.
    click(chart, QPoint(3, chart->plotRect().bottom() + 8));
    EXPECT_EQ(kavex::graphUnit().LastAnnot, 5);

    // Text: Cancel places nothing, OK places the text at the next index.
    g->ToolButton9->trigger();
    // The text form comes before the mark is placed. Cancelling it leaves the counter at 5.
    cancelForm<kavex::TfrmAnnoEdit>();
    click(chart, c + QPoint(-60, -30));
    EXPECT_EQ(kavex::graphUnit().LastAnnot, 5);
    answerForm<kavex::TfrmAnnoEdit>([](kavex::TfrmAnnoEdit& d) {
        // The box has no title text. An empty title would not do: Qt hands the desktop the
        // program's name in its place.
        EXPECT_FALSE(d.windowTitle().isEmpty());
        EXPECT_TRUE(d.windowTitle().trimmed().isEmpty()) << d.windowTitle().toStdString();
        d.Edit1->setText("door opened");
        return int(QDialog::Accepted);
    });
    click(chart, c + QPoint(-60, -30));
    ASSERT_EQ(kavex::graphUnit().LastAnnot, 6);
    // A text mark has no symbol, type None, and carries only its text.
    EXPECT_EQ(s.graphAnnotation(6).type, plat::AnnotationType::None);
    EXPECT_EQ(s.graphAnnotation(6).text, "door opened");

    // A single click on a mark leaves it; a double click removes it (the index is not reused).
    g->ToolButton4->trigger();
    click(chart, c);
    EXPECT_TRUE(s.graphAnnotation(4).isVisible());
    // The double click removes mark 4. The counter stays at 6, so the next mark does not reuse
    // index 4.
    doubleClick(chart, c);
    EXPECT_FALSE(s.graphAnnotation(4).isVisible());
    EXPECT_TRUE(s.graphAnnotation(5).isVisible());
    EXPECT_EQ(kavex::graphUnit().LastAnnot, 6);
}

TEST_F(KGraphWindow, NewMarksGoAboveTheMarksOfAnOpenedFileAndCanBeSeen) {
    startShown();
    // A graph file from an earlier run of the program, with marks at 4 and 5.
    const QString path = root + "/docs/marked.ghf";
    {
        TfrmGraph* earlier = markableGraph("Earlier");
        plat::ChartState& s = earlier->PESGraph1->state();
        // Marks at 4 and 5, the indexes the next clicks in a fresh run would use. This makes a
        // clash visible.
        s.setGraphAnnotation(4, {plat::AnnotationType::Cross, at(10, 0, 10), 30, "", Qt::red});
        s.setGraphAnnotation(5, {plat::AnnotationType::None, at(10, 0, 20), 40, "door", Qt::red});
        ASSERT_EQ(plat::saveGraphFile(path, s), plat::GraphFileStatus::Ok);
        // A graph of another use closes without a question. The closing does not move the shared
        // counter back, as the next check shows.
        frm->childFrameOf(earlier)->close();
    }
    ASSERT_EQ(kavex::graphUnit().LastAnnot, kavex::kFirstLastAnnot); // as at the start
    // The open form is answered with its single-file choice, then the file dialog with the saved
    // path.
    answerForm<kavex::TfrmOpenSave>(
        [](kavex::TfrmOpenSave&) { return int(kavex::TfrmOpenSave::kSingle); });
    dialogs.answerFile(plat::FileDialogAnswer{path, 1});
    frm->menu("Open1")->click();
    TfrmGraph* g = kavex::asGraphWindow(frm->mdiArea()->currentSubWindow()->widget());
    ASSERT_TRUE(g);
    ASSERT_EQ(g->windowTitle(), path);
    const plat::ChartState& s = g->PESGraph1->state();
    const plat::GraphAnnotation cross = s.graphAnnotation(4);
    const plat::GraphAnnotation text = s.graphAnnotation(5);

    // The stored colour is the default, black, and the built-in plotting area is black too.
    ASSERT_EQ(frm->AnnoColor, 0);
    ASSERT_EQ(s.graphBackColor, QColor(0, 0, 0));
    g->ToolButton5->trigger();
    const QPoint c = plotCentre(g);
    click(g->PESGraph1, c);
    // The new cross takes 6, so opening the file raised the shared counter above the file's marks,
    // and 4 and 5 stay as loaded.
    EXPECT_EQ(kavex::graphUnit().LastAnnot, 6);
    EXPECT_EQ(s.graphAnnotation(4), cross);
    EXPECT_EQ(s.graphAnnotation(5), text);
    EXPECT_EQ(s.graphAnnotation(6).type, plat::AnnotationType::Cross);
    // The new cross shows on the plot: a light pixel where the click was.
    QCoreApplication::processEvents();
    // With mark colour 0 on a black plotting area, a pixel brighter than grey 200 within 3 px of
    // the click shows that the cross is drawn in a colour that can be seen.
    const QImage shot = g->PESGraph1->plot()->grab().toImage();
    int brightest = 0;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
            brightest = std::max(brightest, qGray(shot.pixel(c + QPoint(dx, dy))));
    EXPECT_GT(brightest, 200);
}

TEST_F(KGraphWindow, TheModeChosenInOneWindowAppliesInAnother) {
    startShown();
    TfrmGraph* first = markableGraph("Graph A");
    TfrmGraph* second = markableGraph("Graph B");
    first->ToolButton5->trigger();
    // The mode was chosen in the first window, yet the click in the second window places a cross.
    // The mode is kept in the shared graph unit state.
    click(second->PESGraph1, plotCentre(second));
    EXPECT_EQ(second->PESGraph1->state().graphAnnotation(4).type, plat::AnnotationType::Cross);
    EXPECT_TRUE(first->PESGraph1->state().graphAnnotations().empty());
    // The counter is shared as well.
    click(first->PESGraph1, plotCentre(first));
    // The second window's mark took 4, so this one takes 5: the counter is shared too.
    EXPECT_EQ(first->PESGraph1->state().graphAnnotation(5).type, plat::AnnotationType::Cross);
}

TEST_F(KGraphWindow, AnnotationColourAndBlankTexts) {
    startShown();
    TfrmGraph* g = markableGraph();
    plat::ChartState& s = g->PESGraph1->state();
    g->ToolButton5->trigger();
    click(g->PESGraph1, plotCentre(g));
    g->ToolButton9->trigger();
    answerForm<kavex::TfrmAnnoEdit>([](kavex::TfrmAnnoEdit& d) {
        d.Edit1->setText("note");
        return int(QDialog::Accepted);
    });
    click(g->PESGraph1, plotCentre(g) + QPoint(30, 30));

    // Cancel changes nothing; OK recolours every mark and becomes the colour of new marks.
    dialogs.answerColour(std::nullopt);
    g->ToolButton15->trigger();
    EXPECT_EQ(frm->AnnoColor, 0);
    // 0x00FF00 has green in the middle byte in either byte order, hence QColor(0, 255, 0).
    dialogs.answerColour(0x00FF00);
    g->ToolButton15->trigger();
    EXPECT_EQ(dialogs.shown.back().kind, plat::ScriptedDialogs::Shown::Colour);
    EXPECT_EQ(dialogs.shown.back().initialColour, 0u); // opened at AnnoColor
    EXPECT_EQ(s.graphAnnotation(4).color, QColor(0, 255, 0));
    EXPECT_EQ(s.graphAnnotation(5).color, QColor(0, 255, 0));
    EXPECT_EQ(frm->AnnoColor, 0x00FF00);
    EXPECT_EQ(g->colorDialogColor(), 0x00FF00u);

    // ToolButton16 removes the text marks only. Mark 5 is emptied and hidden, and the counter
    // stays at 5.
    g->ToolButton16->trigger();
    EXPECT_TRUE(s.graphAnnotation(5).text.isEmpty());
    EXPECT_FALSE(s.graphAnnotation(5).isVisible());
    EXPECT_TRUE(s.graphAnnotation(4).isVisible()); // the cross stays
    EXPECT_EQ(kavex::graphUnit().LastAnnot, 5);

    // Remembered for the next start.
    frm->close();
    // 65280 is 0x00FF00 written in decimal.
    EXPECT_TRUE(readSettings().contains("AnnoColor=65280")) << readSettings().toStdString();
}

TEST_F(KGraphWindow, TheReadOutShowsAxisZerosValueAndTheTime) {
    startShown();
    TfrmGraph* g = markableGraph();
    plat::ChartWidget* chart = g->PESGraph1;
    const QRect plot = chart->plotRect();
    // A move with no button over the plot's top left corner updates the read-out panel.
    mouse(chart, QEvent::MouseMove, plot.topLeft(), Qt::NoButton, Qt::NoButton);
    // The top of axis 0 (0 .. 100) and the left edge (10:00:00), to the pixel.
    const QString shown = g->Panel12->text();
    const QStringList parts = shown.split(u'@');
    ASSERT_EQ(parts.size(), 2) << shown.toStdString();
    // The tolerance is one pixel's worth of the 0 .. 100 axis plus 0.05 for the rounding of the
    // shown text.
    EXPECT_NEAR(parts[0].toDouble(), 100.0, 100.0 / plot.height() + 0.05);
    EXPECT_EQ(parts[1], "10:00:00");
    // (2, 2) lies outside the plotting area, so the last read-out is kept.
    mouse(chart, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(g->Panel12->text(), shown); // outside: kept
    EXPECT_EQ(g->Panel12->pos(), chart->pos());
}

TEST_F(KGraphWindow, StatisticsOfAChartFilledFromATable) {
    startProgram();
    TfrmGraph* g = newGraph("Table 1", 4);
    // The maximum 25.5 comes twice, at p 1 and p 2. The average is 90 / 4 = 22.5, and the minimum
    // 19 lies at p 3, 30 s after the start.
    const double t1[4] = {20.0, 25.5, 25.5, 19.0};
    // The other channels hold only the null value, which shows as "OL" in the extremes and as
    // stars in the average.
    fill(g->PESGraph1->state(), 4, 10, [&](int c, int p) { return c == 0 ? t1[p] : 9999.0; });
    g->UpdateStatistics();
    EXPECT_EQ(g->txtStartTime->text(), "2026/03/14 10:00:00");
    EXPECT_EQ(g->txtDataNo->text(), "4");
    // The rate boxes show the spacing of the first two points, 10 s, as minutes "00" and seconds
    // "10".
    EXPECT_EQ(g->ComboBox1->currentText(), "00");
    EXPECT_EQ(g->ComboBox2->currentText(), "10");
    EXPECT_EQ(g->txtT1Max->text(), "25.5@2026/03/14 10:00:10");
    EXPECT_EQ(g->txtT1Min->text(), "19.0@2026/03/14 10:00:30");
    EXPECT_EQ(g->txtT1Avg->text(), "22.500");
    EXPECT_EQ(g->txtT2Max->text(), "OL");
    EXPECT_EQ(g->txtT2Min->text(), "OL");
    EXPECT_EQ(g->txtT2Avg->text(), "****");

    fill(g->PESGraph1->state(), 10, 60, [](int, int p) { return double(p); });
    g->UpdateStatistics();
    EXPECT_EQ(g->ComboBox1->currentText(), "01");
    EXPECT_EQ(g->ComboBox2->currentText(), "00");
    // A single point gives no spacing, and the boxes show 00:00.
    fill(g->PESGraph1->state(), 1, 60, [](int, int) { return 5.0; });
    g->UpdateStatistics();
    EXPECT_EQ(g->ComboBox1->currentText(), "00");
    EXPECT_EQ(g->ComboBox2->currentText(), "00");
    EXPECT_EQ(g->txtDataNo->text(), "1");
    // More than an hour between points: no minutes item fits.
    fill(g->PESGraph1->state(), 2, 3700, [](int, int) { return 5.0; });
    g->UpdateStatistics();
    EXPECT_EQ(g->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(g->ComboBox2->currentText(), "40");
}

TEST_F(KGraphWindow, ThePanelToggles) {
    startShown();
    TfrmGraph* g = realTimeGraph();
    const int chartTop = g->PESGraph1->y();
    EXPECT_EQ(g->Panel12->pos(), g->PESGraph1->pos());
    // ToolButton1 hides the graph statistics panel. The chart moves up into its room, and the
    // read-out panel moves with the chart's corner.
    g->ToolButton1->trigger();
    EXPECT_TRUE(g->pnlGraphStatistic->isHidden());
    EXPECT_LT(g->PESGraph1->y(), chartTop);
    EXPECT_EQ(g->Panel12->pos(), g->PESGraph1->pos()); // moved up with the chart's corner
    g->ToolButton1->trigger();
    EXPECT_FALSE(g->pnlGraphStatistic->isHidden());

    // ToolButton2 hides the statistics panel and turns off the chart's vertical line annotations
    // together.
    g->ToolButton2->trigger();
    EXPECT_TRUE(g->pnlStatistic->isHidden());
    EXPECT_FALSE(g->PESGraph1->state().showVertLineAnnotations);
    g->ToolButton2->trigger();
    EXPECT_FALSE(g->pnlStatistic->isHidden());
    EXPECT_TRUE(g->PESGraph1->state().showVertLineAnnotations);
}

TEST_F(KGraphWindow, TheMaxMinTableShowsTheFiguresOfTheMomentOfTheClick) {
    startProgram();
    TfrmGraph* g = newGraph("Table 1", 4);
    // Four points 2 s apart with channel c reading 10 * (c + 1) + p. T1 runs 10 .. 13, with its
    // maximum at p 3, 6 s in. T4 averages (40 + 41 + 42 + 43) / 4 = 41.5.
    fill(g->PESGraph1->state(), 4, 2, [](int c, int p) { return 10.0 * (c + 1) + p; });
    g->UpdateStatistics();
    g->Button2->click();
    const plat::TableAnnotation& t = g->PESGraph1->state().table;
    ASSERT_TRUE(t.show);
    // Fifteen rows: the start time, the sampling and the count, then MAX, MIN and AVG for each of
    // the four channels.
    ASSERT_EQ(t.rows(), 15);
    ASSERT_EQ(t.columns(), 2);
    EXPECT_EQ(t.text(0, 0), "Start Time:");
    EXPECT_EQ(t.text(0, 1), "2026/03/14 10:00:00");
    EXPECT_EQ(t.text(1, 0), "Sampling:");
    EXPECT_EQ(t.text(1, 1), "00:02");
    EXPECT_EQ(t.text(2, 1), "4");
    EXPECT_EQ(t.text(3, 0), "T1 MAX:");
    EXPECT_EQ(t.text(3, 1), "13.0@2026/03/14 10:00:06");
    EXPECT_EQ(t.text(4, 0), "T1 MIN:");
    EXPECT_EQ(t.text(14, 0), "T4 AVG:");
    EXPECT_EQ(t.text(14, 1), "41.500");
    for (int r = 0; r < 15; ++r)
        EXPECT_EQ(t.color(r, 1), QColor(255, 0, 0)) << r;
    EXPECT_EQ(t.x, 550);
    EXPECT_EQ(t.y, 50);
    EXPECT_TRUE(t.movable);
    EXPECT_EQ(t.backColor, QColor(255, 255, 255, 129));
    EXPECT_EQ(t.border, plat::TableBorder::Inset);
    EXPECT_EQ(t.textSize, 60);
    EXPECT_EQ(t.headerRows, 0);

    // New figures do not reach the table until the button is pressed again.
    fill(g->PESGraph1->state(), 4, 2, [](int, int) { return 1.0; });
    g->UpdateStatistics();
    EXPECT_EQ(t.text(14, 1), "41.500");
    g->Button2->click();
    EXPECT_EQ(t.text(14, 1), "1.000");
}

TEST_F(KGraphWindow, TheFontButtonSetsTheFontOfBothPanels) {
    startProgram();
    TfrmGraph* g = realTimeGraph();
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(14);
    // The font dialog goes through the fixture's modal runner like the program's own forms, so it
    // is answered from the queue.
    answerForm<QFontDialog>([&](QFontDialog& d) {
        d.setCurrentFont(chosen);
        return int(QDialog::Accepted);
    });
    g->Button3->click();
    EXPECT_EQ(g->pnlGraphStatistic->font().pointSize(), 14);
    EXPECT_EQ(g->txtT1Max->font().pointSize(), 14); // the boxes follow their panel
    EXPECT_EQ(g->pnlStatistic->font().family(), "DejaVu Sans");
    cancelForm<QFontDialog>();
    g->Button3->click();
    EXPECT_EQ(g->pnlStatistic->font().pointSize(), 14);
}

TEST_F(KGraphWindow, CloseQuestionsByUse) {
    startProgram();
    std::vector<QWidget*> saved;
    const kavex::GraphWindowHooks previous = kavex::graphWindowHooks();
    kavex::graphWindowHooks().saveWindow = [&](TfrmGraph* w) {
        saved.push_back(w);
        return true;
    };

    TfrmGraph* logger = newGraph(TfrmGraph::kDataLoggerCaption);
    frm->DataLoggerWindow = logger;
    // Only the logger window with its unsaved flag set asks the logger question on close.
    frm->LoggerUnsaved = true;
    QMdiSubWindow* sub = frm->childFrameOf(logger);
    dialogs.answer(plat::vbCancel);
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(dialogs.shown.back().text, "Save DataLogger Data ?");
    EXPECT_TRUE(frm->LoggerUnsaved);
    dialogs.answer(plat::vbYes);
    // Yes saves through the hook once, lets the window close and clears the unsaved flag.
    EXPECT_TRUE(sub->close());
    EXPECT_EQ(saved, std::vector<QWidget*>{logger});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frm->DataLoggerWindow);
    EXPECT_FALSE(frm->LoggerUnsaved);
    EXPECT_EQ(dialogs.shown.size(), 2u);

    // A graph of an opened file: no question, no flag touched.
    frm->RtUnsaved = true;
    // A caption that is neither the logger's nor the real-time one: the window closes without
    // asking and leaves RtUnsaved as it was.
    TfrmGraph* file = newGraph("/data/run1.ghf");
    EXPECT_TRUE(frm->childFrameOf(file)->close());
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_TRUE(frm->RtUnsaved);
    kavex::graphWindowHooks() = previous;
}

TEST_F(KGraphWindow, TheDataSetListLoadsTheSetOfTheRowClicked) {
    startProgram();
    std::vector<int> loaded;
    const kavex::GraphWindowHooks previous = kavex::graphWindowHooks();
    kavex::graphWindowHooks().showDataSet = [&](int index) { loaded.push_back(index); };
    TfrmGraph* logger = newGraph(TfrmGraph::kDataLoggerCaption);
    // The list is shown with rows filled by hand. Column 1 holds the dates that the click handler
    // looks at.
    logger->showDataSetList(true);
    QTableWidget* grid = logger->Grid2;
    grid->setRowCount(5);
    for (int r = 0; r < 5; ++r)
        grid->setItem(r, 1,
                      new QTableWidgetItem(r == 4 ? QString() : QString("2026/03/1%1").arg(r)));
    // Design row 4 (the header is row 0) is data set 3.
    grid->setCurrentCell(3, 0);
    emit grid->cellClicked(3, 0);
    EXPECT_EQ(loaded, std::vector<int>{3});
    grid->setCurrentCell(4, 0);
    emit grid->cellClicked(4, 0);
    EXPECT_EQ(loaded, std::vector<int>{3}); // an empty date cell does nothing
    kavex::graphWindowHooks() = previous;
}

TEST_F(KGraphWindow, ActivatingAGraphDisablesOutputToGraph) {
    startShown();
    TfrmGraph* g = newGraph("Graph A");
    frm->btnOutputToGraph->setEnabled(true);
    frm->mdiArea()->setActiveSubWindow(frm->childFrameOf(realTimeGraph()));
    // Enabled again after the real-time graph was activated, so that the final check shows that
    // activating g by itself disables the button.
    frm->btnOutputToGraph->setEnabled(true);
    frm->mdiArea()->setActiveSubWindow(frm->childFrameOf(g));
    EXPECT_FALSE(frm->btnOutputToGraph->isEnabled());
}

TEST_F(KGraphWindow, Screenshot) {
    startShown();
    frm->AnnoColor = 0x00FFFF; // yellow marks on the black plotting area
    TfrmGraph* g = markableGraph("Furnace run 14-03");
    QMdiSubWindow* sub = frm->childFrameOf(g);
    // Placed at the area's corner with a fixed size, so that the picture and the pixel checks do
    // not depend on where the window was first put.
    sub->setGeometry(0, 0, 1150, 780);
    plat::ChartState& s = g->PESGraph1->state();
    s.setManualMinY(0, 0);
    s.setManualMaxY(0, 120);
    // 180 points 10 s apart run up to 10:29:50, inside the manual X range of 10:00 .. 10:30 set
    // below.
    fill(s, 180, 10, [](int c, int p) {
        if (c == 2 && p > 60 && p < 75) return 9999.0; // a gap: the probe was unplugged
        return 25.0 + 12.0 * c + 15.0 * std::sin(p / 18.0 + c) + p * 0.12;
    });
    s.xScaleControl = plat::ScaleControl::ManualMinAndMax;
    s.manualMinX = at(10, 0, 0);
    s.manualMaxX = at(10, 30, 0);
    g->PESGraph1->refresh();
    g->UpdateStatistics();
    QCoreApplication::processEvents();

    g->ToolButton5->trigger();
    // The cross is placed at the pixel of 10:09:00 and value 80 on the one common axis.
    const QPoint peak = g->PESGraph1->graphToPixel(at(10, 9, 0), 80).toPoint();
    click(g->PESGraph1, peak);
    g->ToolButton9->trigger();
    answerForm<kavex::TfrmAnnoEdit>([](kavex::TfrmAnnoEdit& d) {
        d.Edit1->setText("door opened");
        return int(QDialog::Accepted);
    });
    click(g->PESGraph1, g->PESGraph1->graphToPixel(at(10, 12, 0), 20).toPoint());
    g->ToolButton4->trigger();
    // Shows the MAX/MIN table with the figures from UpdateStatistics just above.
    g->Button2->click();
    // The pointer rests at value 60, so the read-out starts with "60.0@", as checked below.
    mouse(g->PESGraph1, QEvent::MouseMove, g->PESGraph1->graphToPixel(at(10, 20, 0), 60).toPoint(),
          Qt::NoButton, Qt::NoButton);
    QCoreApplication::processEvents();

    const QImage img = g->grab().toImage();
    ASSERT_FALSE(img.isNull());
    // The table sits inside the plotting area, with red figures on it.
    const QRect table = g->PESGraph1->tableRect().translated(g->PESGraph1->mapTo(g, QPoint()));
    ASSERT_FALSE(table.isEmpty());
    int red = 0;
    for (int y = table.top(); y <= table.bottom(); ++y)
        for (int x = table.left(); x <= table.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // A strongly red pixel. The table's figures are drawn in red, as the MAX/MIN table
            // test checks.
            if (c.red() > 180 && c.green() < 120 && c.blue() < 120) ++red;
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(g->Panel12->text().left(5), QString("60.0@"));

    // The pictures are written only when the screenshot folder variable is set. The checks above
    // run either way.
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(img.save(dir + "/kavex_graph_window.png"));
        EXPECT_TRUE(frm->grab().save(dir + "/kavex_graph_main.png"));
    }
}
