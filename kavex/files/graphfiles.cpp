/*
 * Carries out the main window's chart file commands: saving through a save dialog, writing and
 * reading graph files, saving the settings template, exporting text, and opening a graph file in a
 * new MDI child. SaveGraphAs stores the choice in the shared saveDialog1 memory and dispatches on
 * the lower-case extension to SaveGraphFile or ExportGraphText. ExportGraphText works on a copy of
 * the chart's state. It asks for range and unit with one TfrmScope, then shows a second TfrmScope
 * as the progress window while lines go to a SafeFile committed once at the end. Graph files are
 * read into a separate state, so a chart is changed only when loading succeeded.
 */
#include "kavex/files/graphfiles.h"

#include "kavex/files/graphscope.h"
#include "kavex/files/savefile.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/graphtext.h"
#include "kavex/graph/initgraph.h"
#include "kavex/graph/modal.h"
#include "kavex/main/frmmain.h"
#include "platform/chart/chartfile.h"
#include "platform/chart/chartwidget.h"
#include "platform/paths.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

namespace kavex {

namespace {

// Export lines between two looks at pending window messages (the progress window's Cancel).
constexpr int kLinesPerEventPass = 32;

void reportFileError(const QString& what, const QString& path) {
    plat::MsgBox(what + QStringLiteral("\n") + QDir::toNativeSeparators(path),
                 plat::vbOKOnly | plat::vbCritical);
}

} // namespace

SaveDialogMemory& saveDialog1() {
    // One function-local static for the whole program, made on first use and shared by every
    // caller.
    static SaveDialogMemory m;
    return m;
}

QString initialFileFolder() {
    // frmMain may hold no window; then, as with an empty documents folder, the program's folder is
    // used.
    const TfrmMain* m = frmMain.data();
    if (m && !m->DocumentsFolder.isEmpty()) return m->DocumentsFolder;
    return plat::Paths::programDir();
}

bool SaveGraphAs(plat::ChartWidget* graph) {
    if (!graph) return false;
    // The QPointer notices if the chart widget is destroyed while the dialog runs; it is checked
    // once ChooseFile returns.
    QPointer<plat::ChartWidget> chart(graph);
    SaveDialogMemory& memory = saveDialog1();
    plat::FileDialogRequest r;
    r.mode = plat::FileDialogRequest::Save;
    r.title = QStringLiteral("Save As");
    r.filters = fileFiltersOf(graphSaveFilter(kDecimalSeparator));
    // A remembered index outside the current list is pulled to its ends, e.g. 0 becomes 1 and 4
    // becomes 3 when there are three types.
    r.filterIndex = std::clamp(memory.filterIndex, 1, int(r.filters.size()));
    // Only the file name is offered from memory; the folder comes from initialFileFolder, not from
    // the last path.
    r.defaultName = QFileInfo(memory.fileName).fileName();
    r.defaultSuffix = QStringLiteral("GHF");
    r.folder = initialFileFolder();
    r.overwritePrompt = true;
    r.owner = frmMain.data();
    const std::optional<plat::FileDialogAnswer> a = plat::ChooseFile(r);
    if (!a || a->path.isEmpty() || !chart) return false;
    // The choice is remembered before anything is written, so it is kept even when the save then
    // fails.
    memory.fileName = a->path;
    memory.filterIndex = a->filterIndex;

    // The chosen folder becomes the current one only once the file is there: a failed save
    // must not keep the program in that folder (a full removable disk could not be unmounted).
    auto saved = [&a](bool ok) {
        if (ok) QDir::setCurrent(QFileInfo(a->path).absolutePath());
        return ok;
    };
    // Dispatch follows the chosen name, not the selected type index.
    const QString ext = lowerExtension(a->path);
    if (ext == u".ghf") return saved(SaveGraphFile(chart, a->path));
    if (ext == u".txt") return saved(ExportGraphText(chart, a->path, u'\t'));
    if (ext == u".csv") return saved(ExportGraphText(chart, a->path, u','));
    // Nothing is written for other names; say so rather than look as if it was saved.
    plat::MsgBox(QStringLiteral("Nothing was saved: the name must end in .ghf, .txt or .csv.") +
                     QStringLiteral("\n") + QDir::toNativeSeparators(a->path),
                 plat::vbOKOnly | plat::vbExclamation);
    return false;
}

bool SaveGraphFile(plat::ChartWidget* graph, const QString& fileName) {
    if (!graph) return false;
    return saveFileReporting(fileName, plat::encodeGraphFile(graph->state()));
}

bool SaveGraphTemplate(plat::ChartWidget* graph) {
    if (!graph) return false;
    const QString path = userTemplatePath();
    // The template's folder is made with all its parents; the write then reports its own failure.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return saveFileReporting(
        path, plat::encodeGraphFile(graph->state(), plat::GraphContent::SettingsOnly));
}

bool LoadGraphFile(plat::ChartWidget* graph, const QString& fileName) {
    if (!graph) return false;
    // The file is loaded into a separate state so that a failed read leaves the graph untouched.
    plat::ChartState loaded;
    const plat::GraphFileStatus st = plat::loadGraphFile(fileName, loaded);
    if (st != plat::GraphFileStatus::Ok) {
        reportFileError(plat::graphFileStatusText(st), fileName);
        return false;
    }
    graph->setState(loaded);
    return true;
}

bool ExportGraphText(plat::ChartWidget* graph, const QString& fileName, QChar separator) {
    if (!graph) return false;
    // m may be null. The dialogs then have no owner, and the unit falls to Celsius through the
    // else branch.
    TfrmMain* m = frmMain.data();
    // The loop lets window messages through, so it works on a copy that no handler can change
    // or destroy meanwhile.
    const plat::ChartState chart = graph->state();

    TemperatureUnit unit = TemperatureUnit::Celsius;
    ExportRange range;
    {
        // The range dialog lives in this block only, so it is gone before the progress window
        // appears.
        TfrmScope dialog(m);
        dialog.configureRange(QStringLiteral("Save File"), chart.points(), true);
        // A CF_Degree of 0 preselects Fahrenheit; any other value preselects Celsius.
        if (m && m->CF_Degree == 0)
            dialog.RadioButton2Click();
        else
            dialog.RadioButton1Click();
        const int rc = runModal(dialog);
        unit = dialog.celsius() ? TemperatureUnit::Celsius : TemperatureUnit::Fahrenheit;
        if (rc != QDialog::Accepted) return false;
        // The count comes from the copied state, the same data the loop writes.
        range = resolveExportRange(dialog.radAll->isChecked(), dialog.edtSelFrom->text(),
                                   dialog.edtSelTo->text(), chart.points());
    }
    if (range.status != ExportRange::Ok) {
        plat::MsgBox(exportRangeMessage(range));
        return false;
    }

    // The progress window deletes itself when closed and the QPointer then turns null. The loop
    // treats that as a Cancel at its next check.
    QPointer<TfrmScope> progress = new TfrmScope(m);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->configureProgress(QStringLiteral("Saving Progress"), QStringLiteral("saving....."),
                                true, true);
    progress->Progress1->setMin(0);
    // The bar counts points in the range, e.g. 3..5 gives 3 steps; an empty range such as 6..5
    // gives 0.
    progress->Progress1->setMax(range.last - range.first + 1);
    progress->Progress1->setValue(0);
    progress->show();
    auto closeProgress = [&progress] {
        if (progress) progress->close();
    };

    plat::SafeFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        closeProgress();
        reportSaveFailure(saveFailureText(file));
        return false;
    }
    const QChar dec = kDecimalSeparator;
    bool cancelled = false;
    for (int k = range.first; k <= range.last; ++k) {
        if (!pointHasTimeStamp(chart, k - 1)) break;
        if (progress) {
            progress->Progress1->setValue(k - range.first + 1);
            // Worked timing: repaints come on the 1st, 33rd, 65th... line of the range, and events
            // are processed after the 32nd, 64th...; a Cancel press is seen only after such a
            // pass.
            if ((k - range.first) % kLinesPerEventPass == 0) progress->repaint();
        }
        const QByteArray line = exportLine(chart, k - 1, separator, unit, dec).toUtf8() + "\r\n";
        // A short write stops the loop without setting cancelled; the outcome then rests on
        // commit().
        if (file.write(line) != line.size()) break;
        if ((k - range.first) % kLinesPerEventPass == kLinesPerEventPass - 1)
            QCoreApplication::processEvents();
        // The check is skipped at the last point, so a Cancel pressed there still counts as a
        // complete export.
        if (k < range.last && (!progress || progress->cancelPressed())) {
            cancelled = true;
            break;
        }
    }
    // What was written before a Cancel is kept; a failed write leaves the old file as it was.
    const bool ok = file.commit();
    closeProgress();
    if (!ok) {
        reportSaveFailure(saveFailureText(file));
        return false;
    }
    // The user stopped the save: the file holds only a part of the chart.
    return !cancelled;
}

TfrmGraph* OpenGraphFileWindow(const QString& fileName) {
    TfrmMain* m = frmMain.data();
    // Without a main window there is nowhere to place the child, so nothing is opened.
    if (!m) return nullptr;
    plat::ChartState loaded;
    const plat::GraphFileStatus st = plat::loadGraphFile(fileName, loaded);
    if (st != plat::GraphFileStatus::Ok) {
        reportFileError(plat::graphFileStatusText(st), fileName);
        return nullptr;
    }
    // The window is made only after a successful load, so a failed read leaves nothing behind.
    auto* g = new TfrmGraph(m);
    g->setWindowTitle(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
    QMdiSubWindow* sub = m->addChild(g);
    g->PESGraph1->setState(loaded);
    const QSize area = m->mdiArea()->viewport()->size();
    // The size is the client area's width and its height less 40, but at least 400 by 300.
    sub->setGeometry(0, 0, std::max(area.width(), 400), std::max(area.height() - 40, 300));
    sub->show();
    m->keepInside(sub);

    g->UpdateStatistics();
    // Split is checked when multiAxesSubsets(1) of the loaded state is at least 1, before
    // reinitAndReset rebuilds the chart with it.
    g->chkSplit->setChecked(loaded.multiAxesSubsets(1) >= 1);
    g->PESGraph1->reinitAndReset();
    g->enableMarksForLayout();
    // Set on the live state after the reset, then shown by refresh.
    g->PESGraph1->state().allowGraphAnnotHotSpots = true;
    g->PESGraph1->refresh();
    return g;
}

} // namespace kavex
