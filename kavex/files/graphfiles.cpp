#include "kavex/files/graphfiles.h"

#include "kavex/files/graphscope.h"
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
#include <QSaveFile>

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
    static SaveDialogMemory m;
    return m;
}

QString initialFileFolder() {
    const TfrmMain* m = frmMain.data();
    if (m && !m->DocumentsFolder.isEmpty()) return m->DocumentsFolder;
    return plat::Paths::programDir();
}

void SaveGraphAs(plat::ChartWidget* graph) {
    if (!graph) return;
    QPointer<plat::ChartWidget> chart(graph);
    SaveDialogMemory& memory = saveDialog1();
    plat::FileDialogRequest r;
    r.mode = plat::FileDialogRequest::Save;
    r.title = QStringLiteral("Save As");
    r.filters = fileFiltersOf(graphSaveFilter(kDecimalSeparator));
    r.filterIndex = std::clamp(memory.filterIndex, 1, int(r.filters.size()));
    r.defaultName = QFileInfo(memory.fileName).fileName();
    r.defaultSuffix = QStringLiteral("GHF");
    r.folder = initialFileFolder();
    r.overwritePrompt = true;
    r.owner = frmMain.data();
    const std::optional<plat::FileDialogAnswer> a = plat::ChooseFile(r);
    if (!a || a->path.isEmpty() || !chart) return;
    memory.fileName = a->path;
    memory.filterIndex = a->filterIndex;
    QDir::setCurrent(QFileInfo(a->path).absolutePath());

    const QString ext = lowerExtension(a->path);
    if (ext == u".ghf")
        SaveGraphFile(chart, a->path);
    else if (ext == u".txt")
        ExportGraphText(chart, a->path, u'\t');
    else if (ext == u".csv")
        ExportGraphText(chart, a->path, u',');
    else
        // Nothing is written for other names; say so rather than look as if it was saved.
        plat::MsgBox(QStringLiteral("Nothing was saved: the name must end in .ghf, .txt or .csv.") +
                         QStringLiteral("\n") + QDir::toNativeSeparators(a->path),
                     plat::vbOKOnly | plat::vbExclamation);
}

bool SaveGraphFile(plat::ChartWidget* graph, const QString& fileName) {
    if (!graph) return false;
    const plat::GraphFileStatus st = plat::saveGraphFile(fileName, graph->state());
    if (st == plat::GraphFileStatus::Ok) return true;
    reportFileError(plat::graphFileStatusText(st), fileName);
    return false;
}

bool SaveGraphTemplate(plat::ChartWidget* graph) {
    if (!graph) return false;
    const QString path = userTemplatePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const plat::GraphFileStatus st = plat::saveGraphTemplate(path, graph->state());
    if (st == plat::GraphFileStatus::Ok) return true;
    reportFileError(plat::graphFileStatusText(st), path);
    return false;
}

bool LoadGraphFile(plat::ChartWidget* graph, const QString& fileName) {
    if (!graph) return false;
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
    TfrmMain* m = frmMain.data();
    // The loop lets window messages through, so it works on a copy that no handler can change
    // or destroy meanwhile.
    const plat::ChartState chart = graph->state();

    TemperatureUnit unit = TemperatureUnit::Celsius;
    ExportRange range;
    {
        TfrmScope dialog(m);
        dialog.configureRange(QStringLiteral("Save File"), chart.points(), true);
        if (m && m->CF_Degree == 0)
            dialog.RadioButton2Click();
        else
            dialog.RadioButton1Click();
        const int rc = runModal(dialog);
        unit = dialog.celsius() ? TemperatureUnit::Celsius : TemperatureUnit::Fahrenheit;
        if (rc != QDialog::Accepted) return false;
        range = resolveExportRange(dialog.radAll->isChecked(), dialog.edtSelFrom->text(),
                                   dialog.edtSelTo->text(), chart.points());
    }
    if (range.status != ExportRange::Ok) {
        plat::MsgBox(exportRangeMessage(range));
        return false;
    }

    QPointer<TfrmScope> progress = new TfrmScope(m);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->configureProgress(QStringLiteral("Saving Progress"), QStringLiteral("saving....."),
                                true, true);
    progress->Progress1->setMin(0);
    progress->Progress1->setMax(range.last - range.first + 1);
    progress->Progress1->setValue(0);
    progress->show();
    auto closeProgress = [&progress] {
        if (progress) progress->close();
    };

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        closeProgress();
        reportFileError(QStringLiteral("The file cannot be created."), fileName);
        return false;
    }
    const QChar dec = kDecimalSeparator;
    for (int k = range.first; k <= range.last; ++k) {
        if (!pointHasTimeStamp(chart, k - 1)) break;
        if (progress) {
            progress->Progress1->setValue(k - range.first + 1);
            if ((k - range.first) % kLinesPerEventPass == 0) progress->repaint();
        }
        const QByteArray line = exportLine(chart, k - 1, separator, unit, dec).toUtf8() + "\r\n";
        if (file.write(line) != line.size()) break;
        if ((k - range.first) % kLinesPerEventPass == kLinesPerEventPass - 1)
            QCoreApplication::processEvents();
        if (!progress || progress->cancelPressed()) break;
    }
    // What was written before a Cancel is kept.
    const bool ok = file.commit();
    closeProgress();
    if (!ok) {
        reportFileError(QStringLiteral("The file cannot be written."), fileName);
        return false;
    }
    return true;
}

TfrmGraph* OpenGraphFileWindow(const QString& fileName) {
    TfrmMain* m = frmMain.data();
    if (!m) return nullptr;
    plat::ChartState loaded;
    const plat::GraphFileStatus st = plat::loadGraphFile(fileName, loaded);
    if (st != plat::GraphFileStatus::Ok) {
        reportFileError(plat::graphFileStatusText(st), fileName);
        return nullptr;
    }
    auto* g = new TfrmGraph(m);
    g->setWindowTitle(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
    QMdiSubWindow* sub = m->addChild(g);
    g->PESGraph1->setState(loaded);
    const QSize area = m->mdiArea()->viewport()->size();
    sub->setGeometry(0, 0, std::max(area.width(), 400), std::max(area.height() - 40, 300));
    sub->show();

    g->UpdateStatistics();
    g->chkSplit->setChecked(loaded.multiAxesSubsets(1) >= 1);
    g->PESGraph1->reinitAndReset();
    g->enableMarksForLayout();
    g->PESGraph1->state().allowGraphAnnotHotSpots = true;
    g->PESGraph1->refresh();
    return g;
}

} // namespace kavex
