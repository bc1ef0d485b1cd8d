/*
 * Finds the graph template and prepares a chart either from it or from the built-in settings.
 * templatePathToRead prefers the user's data-folder file over the program folder's. InitGraph
 * loads the template into a separate ChartState and copies it into the widget only when the load
 * succeeds. It then sets the counts, the null value and the X range on the widget's state, and
 * applies the built-in settings only when no template was taken.
 */
#include "kavex/graph/initgraph.h"

#include "kavex/files/graphfiles.h"
#include "platform/chart/chartfile.h"
#include "platform/chart/chartwidget.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kavex {

namespace {
QString templateIn(const QString& folder) {
    // Builds <folder>/template/graph.ghf in two join steps.
    return plat::Paths::join(plat::Paths::join(folder, QStringLiteral("template")),
                             QStringLiteral("graph.ghf"));
}

bool isFile(const QString& path) {
    const QFileInfo fi(path);
    // A directory named graph.ghf does not count, so the search moves on to the next location.
    return fi.exists() && fi.isFile();
}
} // namespace

QString userTemplatePath() {
    return templateIn(plat::Paths::dataDir(QStringLiteral("kavex")));
}

QString shippedTemplatePath() {
    return templateIn(plat::Paths::programDir());
}

QString templatePathToRead() {
    if (isFile(userTemplatePath())) return userTemplatePath();
    if (isFile(shippedTemplatePath())) return shippedTemplatePath();
    return {};
}

void applyBuiltInChartSettings(plat::ChartState& s, int subsets, float maxY, float minY) {
    s.showVertLineAnnotations = true;
    s.allowVertLineAnnotHotSpots = true;
    s.lineAnnotationTextSize = 80;
    s.setVertLineColor(0, QColor(0, 0, 255));
    s.setVertLineColor(1, QColor(255, 0, 0));
    s.lineAnnotationTextSize = 100;
    s.showGraphAnnotations = true;
    s.graphAnnotationTextSize = 60;
    s.gridStyle = plat::GridStyle::Dot;
    s.mainTitle = QString();
    s.subTitle = QStringLiteral(" ");
    const char* labels[4] = {"T1", "T2", "T3", "T4"};
    for (int i = 0; i < 4; ++i)
        s.setSubsetLabel(i, QString::fromLatin1(labels[i]));
    s.dateTimeX = true;
    s.xAxisLabel = QStringLiteral("Time");
    s.zoomMode = plat::ZoomMode::HorzPlusVert;
    s.graphForeColor = QColor(0, 128, 0);
    s.graphBackColor = QColor(0, 0, 0);
    s.deskColor = QColor(192, 192, 192);
    s.textColor = QColor(0, 0, 0);
    const QColor colours[4] = {QColor(0, 0, 255), QColor(0, 255, 255), QColor(0, 255, 0),
                               QColor(255, 0, 255)};
    for (int i = 0; i < 4; ++i)
        s.setSubsetColor(i, colours[i]);
    s.axisSeparator = plat::AxisSeparator::ThinLine;
    // The four stacked axes are set up whatever the subset count, but the Y label and scale loop
    // below covers only the first `subsets` axes.
    for (int a = 0; a < 4; ++a) {
        s.setMultiAxesSubsets(a, 1);
        s.setMultiAxesProportion(a, 0.25);
    }
    for (int a = 0; a < subsets; ++a) {
        s.setYAxisLabel(a, QString());
        s.setManualScaleControlY(a, plat::ScaleControl::ManualMinAndMax);
        s.setManualMinY(a, minY);
        s.setManualMaxY(a, maxY);
    }
}

void InitGraph(plat::ChartWidget* graph, int subsets, float maxY, float minY, double maxX,
               double minX, int points) {
    if (!graph) return;
    const QString path = templatePathToRead();
    bool haveTemplate = false;
    if (!path.isEmpty()) {
        // Loading into a local state means a failed or partial read never touches the widget.
        plat::ChartState loaded;
        const plat::GraphFileStatus st = plat::loadGraphFile(path, loaded);
        if (st == plat::GraphFileStatus::Ok) {
            // A template brings settings, never data: one written before templates were kept
            // without it may still hold the MAX/MIN table of an old recording.
            loaded.table.show = false;
            graph->setState(loaded);
            haveTemplate = true;
        } else {
            // A template that cannot be read must not leave a half-prepared chart: say so and
            // prepare it from the built-in settings.
            plat::MsgBox(QStringLiteral("The graph template %1 cannot be used: %2")
                             .arg(QDir::toNativeSeparators(path), plat::graphFileStatusText(st)),
                         plat::vbOKOnly | plat::vbExclamation);
        }
    }
    plat::ChartState& s = graph->state();
    s.nullValue = plat::kChartNullValue;
    // The counts are clamped to the chart's limits, so a negative request becomes 0.
    s.setSubsets(std::clamp(subsets, 0, plat::kChartMaxSubsets));
    s.setPoints(std::clamp(points, 0, plat::kChartMaxPoints));
    // The data is emptied after the counts are set, so a template can never bring points along.
    s.resetData();
    // A zero minX is the signal to keep the template's or the chart's own X scaling.
    if (minX != 0) {
        s.xScaleControl = plat::ScaleControl::ManualMinAndMax;
        s.manualMinX = minX;
        s.manualMaxX = maxX;
    }
    if (!haveTemplate) {
        // An empty path means neither template exists. When one existed but failed, the message
        // above was already shown, so no second one appears here.
        if (path.isEmpty())
            plat::MsgBox(QStringLiteral("Can not fine the file ") +
                         QDir::toNativeSeparators(userTemplatePath()) +
                         QStringLiteral(" to initialize the graph ,it will use default setting. "
                                        "You can click Graph Option button , then make some "
                                        "change and save."));
        applyBuiltInChartSettings(s, subsets, maxY, minY);
        graph->setPointer(plat::ChartPointer::Arrow);
    }
    // This is set on both paths, so a template cannot turn the annotation hot spots off.
    s.allowGraphAnnotHotSpots = true;
    graph->refresh();
}

} // namespace kavex
