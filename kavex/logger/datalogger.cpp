#include "kavex/logger/datalogger.h"

#include "kavex/files/datasets.h"
#include "kavex/files/savefile.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/graphtext.h"
#include "kavex/graph/initgraph.h"
#include "kavex/main/frmmain.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <algorithm>
#include <span>

namespace kavex {

namespace {

constexpr double kSecond = 1.0 / 86400.0;

// Holds the logger state as a child of the main window, so it lives and dies with it.
class LoggerStateHolder : public QObject {
public:
    explicit LoggerStateHolder(QObject* parent)
        : QObject(parent) {}
    LoggerState state;
};

bool g_commandRunning = false;

QString dialogFolder(const TfrmMain& main) {
    return main.DocumentsFolder.isEmpty() ? plat::Paths::programDir() : main.DocumentsFolder;
}

} // namespace

LoggerCommandGuard::LoggerCommandGuard() {
    if (g_commandRunning) return;
    g_commandRunning = true;
    m_acquired = true;
}

LoggerCommandGuard::~LoggerCommandGuard() {
    if (m_acquired) g_commandRunning = false;
}

LoggerState& loggerState(TfrmMain& main) {
    const auto children = main.children();
    for (QObject* c : children)
        if (auto* h = dynamic_cast<LoggerStateHolder*>(c)) return h->state;
    return (new LoggerStateHolder(&main))->state;
}

TfrmGraph* prepareDataLoggerWindow(TfrmMain& main, double now) {
    // The list's clicks load sets from here on.
    graphWindowHooks().showDataSet = [](int index) { ShowDataSet(index); };
    if (TfrmGraph* g = asGraphWindow(main.DataLoggerWindow)) {
        if (QMdiSubWindow* sub = main.childFrameOf(g)) sub->showNormal();
        return g;
    }
    auto* g = new TfrmGraph(&main);
    g->setWindowTitle(TfrmGraph::kDataLoggerCaption);
    QMdiSubWindow* sub = main.addChild(g);
    sub->setObjectName(QStringLiteral("DataLoggerFrame"));
    main.DataLoggerWindow = g;
    g->showDataSetList(true);
    // The frame's client area, less the room the original left for its tool panel.
    const QSize area = main.mdiArea()->viewport()->size();
    sub->setGeometry(0, 0, std::max(area.width(), 400),
                     std::max(std::min(area.height(), main.height() - 60), 300));
    sub->show();
    main.keepInside(sub);

    QPointer<TfrmGraph> window(g);
    InitGraph(g->PESGraph1, 1, 130.0f, 30.0f, now + 500.0 * kSecond, now, 500);
    if (!window) return nullptr;
    g->enableMarksForLayout();
    g->PESGraph1->state().allowGraphAnnotHotSpots = true;
    return g;
}

void applyParsedSets(TfrmMain& main, LoggerSets sets) {
    LoggerState& st = loggerState(main);
    st.sets = std::move(sets);
    TfrmGraph* g = asGraphWindow(main.DataLoggerWindow);
    if (!g) return;
    // The grid's header row is the table's header, so set k is table row k.
    QTableWidget* grid = g->Grid2;
    const QSignalBlocker block(grid);
    grid->clearSelection();
    grid->setRowCount(st.sets.size());
    for (int k = 0; k < st.sets.size(); ++k) {
        const auto row = dataSetRow(k, st.sets.sets[std::size_t(k)]);
        for (int c = 0; c < 6; ++c) {
            QTableWidgetItem* item = grid->item(k, c);
            if (!item) {
                item = new QTableWidgetItem;
                grid->setItem(k, c, item);
            }
            item->setText(row[std::size_t(c)]);
        }
    }
    // The list's first widths suit a narrower font than the ones standing in for it: fit each
    // column to its header and texts instead, so no date or time is cut.
    const QFontMetrics cells(grid->font());
    const QFontMetrics header(grid->horizontalHeader()->font());
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* title = grid->horizontalHeaderItem(c);
        int wanted = title ? header.horizontalAdvance(title->text()) : 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (const QTableWidgetItem* item = grid->item(r, c))
                wanted = std::max(wanted, cells.horizontalAdvance(item->text()));
        grid->setColumnWidth(c, wanted + 12);
    }
    // Widen the list's pane rather than hide its last column behind a scroll bar.
    int total = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid->columnCount(); ++c)
        total += grid->columnWidth(c);
    const QList<int> panes = g->Splitter2->sizes();
    if (panes.size() == 2 && total > panes[0] && panes[0] > 0)
        g->Splitter2->setSizes({total, std::max(panes[1] - (total - panes[0]), 0)});
    if (st.sets.size() > 0) {
        grid->setCurrentCell(0, 0);
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 4), true);
    }
}

bool storeAndShowSets(TfrmMain& main, const QByteArray& image) {
    loggerState(main).setsImage = image.left(workingCopyLength(image));
    QString error;
    const WorkingCopyWrite written = writeWorkingCopy(main.DocumentsFolder, image, &error);
    if (written == WorkingCopyWrite::NoFolder) {
        // The folder path is the whole message, as the original's error said no more.
        plat::MsgBox(workingCopyFolder(main.DocumentsFolder), plat::vbCritical);
        return false;
    }
    // The previous working copy stays; the sets show anyway and are saved from memory.
    if (written == WorkingCopyWrite::NotWritten)
        reportSaveFailure(error + QStringLiteral("\nThe data sets can still be saved as a data "
                                                 "set collection."));
    ShowDataSet(0);
    return true;
}

void ShowDataSet(int k) {
    TfrmMain* main = frmMain;
    if (!main) return;
    const LoggerState& st = loggerState(*main);
    if (k < 0 || k >= st.sets.size()) return;
    QPointer<TfrmGraph> g = asGraphWindow(main->DataLoggerWindow);
    if (!g) return;

    const DataSetInfo set = st.sets.sets[std::size_t(k)];
    const std::size_t first = st.sets.first[std::size_t(k)];
    const std::size_t entries = std::size_t(4) * std::size_t(set.count);
    const double start = set.start;
    // A set of one record has no span of its own: its axis is centred on the point, as a
    // one-row table's graph is, instead of starting at it and cutting its dot in half.
    const double end =
        set.count == 1 ? start : start + double(set.count) * double(set.rate) / 86400.0;

    InitGraph(g->PESGraph1, 4, 100.0f, -20.0f, end, start, set.count);
    if (!g || !frmMain) return;
    g->enableMarksForLayout();
    plat::ChartState& chart = g->PESGraph1->state();
    const LoggerSets& sets = loggerState(*main).sets;
    if (first + entries <= sets.times.size() && first + entries <= sets.values.size()) {
        chart.setXBulk(std::span<const double>(sets.times.data() + first, entries), 4);
        chart.setYBulk(std::span<const float>(sets.values.data() + first, entries), 4);
    }
    g->UpdateStatistics();
    g->txtStartTime->setText(dateTimeText(start));
    g->setRateBoxes(set.rate);
    g->txtDataNo->setText(QString::number(set.count));
    g->PESGraph1->clearZoom();
    g->PESGraph1->refresh();
}

bool SaveDataSetCollection() {
    QPointer<TfrmMain> main = frmMain.data();
    if (!main) return false;
    plat::FileDialogRequest r;
    r.mode = plat::FileDialogRequest::Save;
    r.filters = {{QStringLiteral("Data Set Collection file(*.ch4,only for Kavex)"),
                  QStringLiteral("*.CH4")}};
    r.defaultSuffix = QStringLiteral("CH4");
    r.folder = dialogFolder(*main);
    r.overwritePrompt = true;
    r.owner = main;
    const auto answer = plat::ChooseFile(r);
    if (!answer || answer->path.isEmpty() || !main) return false;
    main->LoggerUnsaved = false;
    QString error;
    const QByteArray& inMemory = loggerState(*main).setsImage;
    const CollectionSave saved =
        inMemory.isEmpty()
            ? saveCollection(workingCopyPath(main->DocumentsFolder), answer->path, &error)
            : saveCollectionBytes(inMemory, answer->path, &error);
    if (saved == CollectionSave::Failed) {
        // The sets were not kept anywhere: say so, and keep asking at close.
        main->LoggerUnsaved = true;
        reportSaveFailure(error);
    }
    return saved == CollectionSave::Saved;
}

void OpenDataSetCollection() {
    QPointer<TfrmMain> main = frmMain;
    if (!main) return;
    const LoggerCommandGuard command;
    if (!command.acquired()) return;
    const double now = toTDateTime(plat::clock().now());
    prepareDataLoggerWindow(*main, now);
    if (!main) return;

    plat::FileDialogRequest r;
    r.mode = plat::FileDialogRequest::Open;
    r.filters = {{QStringLiteral("Data Sets Collection (*.CH4)"), QStringLiteral("*.CH4")}};
    r.defaultSuffix = QStringLiteral("CH4");
    r.folder = dialogFolder(*main);
    r.owner = main;
    const auto answer = plat::ChooseFile(r);
    if (!answer || !main) return;

    LoggerState& state = loggerState(*main);
    QByteArray image;
    if (readCollection(answer->path, image) != CollectionRead::Ok) return;
    state.LoggerImage = image;
    state.ImageEnd = loggerEndPointer(image);
    LoggerParse parse = parseLoggerImage(state.LoggerImage, state.ImageEnd, plat::clock().now());
    if (parse.result == LoggerParsed) {
        applyParsedSets(*main, std::move(parse.data));
        storeAndShowSets(*main, state.LoggerImage);
    }
    if (main) loggerState(*main).LoggerImage.clear();
}

} // namespace kavex
