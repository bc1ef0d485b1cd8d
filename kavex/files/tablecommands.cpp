#include "kavex/files/tablecommands.h"

#include "kavex/files/graphexport.h"
#include "kavex/files/graphfiles.h"
#include "kavex/files/graphscope.h"
#include "kavex/files/savefile.h"
#include "kavex/files/tablefile.h"
#include "kavex/files/tableopensave.h"
#include "kavex/files/tablewindow.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/graphtext.h"
#include "kavex/graph/initgraph.h"
#include "kavex/graph/modal.h"
#include "kavex/logger/datalogger.h"
#include "kavex/main/frmmain.h"
#include "platform/chart/chartwidget.h"
#include "platform/dialogs.h"
#include "platform/printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

namespace kavex {

namespace {

// The child window the main window's commands act on: the current one, whether or not the
// program itself is the active application.
QWidget* activeChild() {
    if (!frmMain || !frmMain->mdiArea()) return nullptr;
    QMdiSubWindow* sub = frmMain->mdiArea()->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

// The progress window of a long command; closed and freed when it goes out of scope.
class ProgressWindow {
public:
    ProgressWindow(const QString& caption, const QString& status, bool withBar, bool withCancel)
        : m_scope(new TfrmScope(frmMain)) {
        m_scope->configureProgress(caption, status, withBar, withCancel);
        m_scope->setModal(false);
        m_scope->show();
    }
    ~ProgressWindow() { close(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    TfrmScope* get() const { return m_scope; }
    bool cancelPressed() const { return m_scope && m_scope->cancelPressed(); }
    void setStatus(const QString& text) {
        if (m_scope) m_scope->SText1->setText(text);
    }
    // A bar from 0 to max; a range the bar refuses (nothing to do) leaves it as it is.
    void setRange(int max) {
        if (!m_scope) return;
        m_scope->Progress1->setMin(0);
        m_scope->Progress1->setMax(max);
        m_scope->Progress1->setValue(0);
    }
    void setValue(int v) {
        if (m_scope) m_scope->Progress1->setValue(v);
    }
    // For loops that let no window messages through.
    void repaint() {
        if (m_scope) m_scope->repaint();
    }
    // Before a message about the outcome, so that the message is not shown behind it.
    void close() {
        if (!m_scope) return;
        m_scope->close();
        delete m_scope.data();
    }

private:
    QPointer<TfrmScope> m_scope;
};

constexpr int kChartPrintOversampling = 3;

int filterCount(const QString& filter) {
    return int(fileFiltersOf(filter).size());
}

// The print dialog on the program's printer; its choices become the printer's settings. The
// number of copies asked for, or 0 when the dialog was cancelled.
int runPrintDialog(plat::VbPrinter& printer) {
    plat::PrintRequest request;
    request.flags = plat::PD_NOSELECTION | plat::PD_NOPAGENUMS | plat::PD_HIDEPRINTTOFILE;
    request.current = printer.settings();
    request.printers = plat::PrinterService::instance().printers();
    request.copies = 1;
    request.owner = frmMain;
    const std::optional<plat::PrintAnswer> answer = plat::dialogs().printDialog(request);
    if (!answer) return 0;

    const QString chosen = answer->chosen.printer.deviceName;
    if (!chosen.isEmpty() && chosen != printer.DeviceName())
        for (const plat::PrinterIdentity& p : request.printers)
            if (p.deviceName.compare(chosen, Qt::CaseInsensitive) == 0) {
                printer.selectPrinter(p);
                break;
            }
    const plat::PrinterSettings& s = answer->chosen;
    printer.setDuplex(s.duplex);
    printer.setOrientation(s.orientation);
    printer.setPaperSize(s.paperSize);
    printer.setPrintQuality(s.printQuality);
    printer.setColorMode(s.colorMode);
    printer.setPaperBin(s.paperBin);
    // Every copy is a document of its own.
    printer.setCopies(1);
    return std::clamp(answer->copies, 1, 9999);
}

void reportPrintFailure(const QString& error) {
    plat::MsgBox(error.isEmpty() ? QStringLiteral("The printout failed.") : error,
                 plat::vbOKOnly | plat::vbExclamation);
}

// Hook the data-logger window's close question into the Save command.
[[maybe_unused]] const bool g_saveHookSet = [] {
    graphWindowHooks().saveWindow = [](TfrmGraph* graph) { return SaveChildWindow(graph); };
    return true;
}();

} // namespace

// ---- Save ----

bool SaveChildWindow(QWidget* window) {
    if (!window) return false;
    if (TfrmList* table = asTableWindow(window)) return SaveTableText(table);
    TfrmGraph* graph = asGraphWindow(window);
    if (!graph) return false;
    if (graph->isDataLogger()) {
        QPointer<TfrmGraph> guard(graph);
        int choice = TfrmOpenSave::kCancel;
        {
            TfrmOpenSave chooser(frmMain);
            chooser.setWindowTitle(QStringLiteral("Save File"));
            choice = chooser.showChooser();
        }
        if (choice == TfrmOpenSave::kCollection) return SaveDataSetCollection();
        if (choice == TfrmOpenSave::kSingle && guard) return SaveGraphAs(guard->PESGraph1);
        return false;
    }
    return SaveGraphAs(graph->PESGraph1);
}

bool writeTableFile(const QString& path, const std::vector<QStringList>& rows, QChar separator,
                    QString* error, const std::function<bool(int line)>& cancelled) {
    plat::SafeFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = saveFailureText(file);
        return false;
    }
    int line = 0;
    for (const QStringList& row : rows) {
        ++line;
        // Column 0 (the row number) is not part of the file.
        const QByteArray bytes = tableFileLine(row.mid(1), separator).toUtf8();
        if (file.write(bytes) != bytes.size()) break;
        if (cancelled && cancelled(line)) break;
    }
    // Lines written before a Cancel are kept; a failed write leaves the old file as it was.
    if (!file.commit()) {
        if (error) *error = saveFailureText(file);
        return false;
    }
    return true;
}

bool SaveTableText(TfrmList* table) {
    if (!table) return false;
    QPointer<TfrmList> guard = table;

    // The save dialog.
    const QString filter = tableSaveFilter(kDecimalSeparator);
    SaveDialogMemory& memory = saveDialog1();
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Save;
    request.title = QStringLiteral("Save As");
    request.filters = fileFiltersOf(filter);
    request.filterIndex = std::clamp(memory.filterIndex, 1, filterCount(filter));
    request.defaultName = QFileInfo(memory.fileName).fileName();
    request.defaultSuffix = QStringLiteral("TXT");
    request.folder = initialFileFolder();
    request.overwritePrompt = true;
    request.owner = frmMain;
    const std::optional<plat::FileDialogAnswer> answer = plat::ChooseFile(request);
    if (!answer || answer->path.isEmpty() || !guard) return false;
    memory.fileName = answer->path;
    memory.filterIndex = answer->filterIndex;

    // The rows.
    const int lastRow = guard->RowCount() - 1;
    ExportRange range;
    {
        TfrmScope scope(frmMain);
        scope.configureRange(QStringLiteral("Save File"), lastRow, false);
        if (runModal(scope) != QDialog::Accepted || !guard) return false;
        range = resolveExportRange(scope.radAll->isChecked(), scope.edtSelFrom->text(),
                                   scope.edtSelTo->text(), lastRow);
    }
    if (range.status != ExportRange::Ok) {
        plat::MsgBox(exportRangeMessage(range));
        return false;
    }
    const std::vector<QStringList> rows = guard->rows(range.first, range.last);

    // The file. Rows were taken before the loop, so nothing here depends on the window.
    ProgressWindow progress(QStringLiteral("Saving Progress"), QStringLiteral("saving....."), true,
                            true);
    progress.setRange(range.last - range.first + 1);
    progress.repaint();
    QString error;
    const bool ok = writeTableFile(answer->path, rows, tableSaveSeparator(answer->path), &error,
                                   [&progress](int line) {
                                       progress.setValue(line);
                                       progress.repaint();
                                       return progress.cancelPressed();
                                   });
    progress.close();
    if (!ok) reportSaveFailure(error);
    // Only a saved file makes its folder the current one: a failed save must not keep the
    // program in that folder (a full removable disk could not be unmounted).
    if (ok) QDir::setCurrent(QFileInfo(answer->path).absolutePath());
    return ok;
}

void TfrmMain::Save1Click() {
    SaveChildWindow(activeChild());
}

// ---- Open ----

void TfrmMain::Open1Click() {
    int choice = TfrmOpenSave::kCancel;
    {
        TfrmOpenSave chooser(this);
        chooser.setWindowTitle(QStringLiteral("Open File"));
        chooser.btnOpenSets->setText(QStringLiteral("Open a data set collection file(*.CH4)"));
        chooser.btnOpenSingleSet->setText(openSingleFileCaption(kDecimalSeparator));
        choice = chooser.showChooser();
    }
    if (choice == TfrmOpenSave::kCollection)
        OpenDataSetCollection();
    else if (choice == TfrmOpenSave::kSingle)
        OpenSingleFile();
}

void OpenSingleFile() {
    if (!frmMain) return;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Open;
    request.title = QStringLiteral("Open");
    request.filters = fileFiltersOf(graphSaveFilter(kDecimalSeparator));
    request.defaultSuffix = QStringLiteral("ghf");
    request.folder = initialFileFolder();
    request.owner = frmMain;
    const std::optional<plat::FileDialogAnswer> answer = plat::ChooseFile(request);
    if (!answer || answer->path.isEmpty()) return;

    switch (singleFileKind(answer->path)) {
    case SingleFileKind::Graph:
        OpenGraphFileWindow(answer->path);
        break;
    case SingleFileKind::TabTable:
        OpenTableFile(answer->path, u'\t');
        break;
    case SingleFileKind::CommaTable:
        OpenTableFile(answer->path, u',');
        break;
    case SingleFileKind::Other:
        break;
    }
}

TfrmList* OpenTableFile(const QString& path, QChar separator) {
    TfrmMain* main = frmMain;
    if (!main) return nullptr;
    QFile file(path);
    if (file.size() > kTableMaxFileSize) {
        plat::MsgBox(tableTooLargeMessage(path), plat::vbOKOnly | plat::vbExclamation);
        return nullptr;
    }
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    // One byte more than allowed, so a file that grew since its size was taken is caught too.
    const QByteArray bytes = file.read(kTableMaxFileSize + 1);
    file.close();
    if (bytes.size() > kTableMaxFileSize) {
        plat::MsgBox(tableTooLargeMessage(path), plat::vbOKOnly | plat::vbExclamation);
        return nullptr;
    }
    const QString text = decodeTableFile(bytes);

    QPointer<TfrmList> table = new TfrmList(main);
    table->setWindowTitle(QFileInfo(path).absoluteFilePath());
    QMdiSubWindow* sub = main->addChild(table);
    sub->show();
    main->keepInside(sub);
    // A new child window is the active one.
    main->mdiArea()->setActiveSubWindow(sub);
    table->setRedraw(false);

    {
        ProgressWindow progress(QStringLiteral("Open Progress"), QStringLiteral("0"), false, true);
        TableTextReader reader(text, separator);
        // Rows go into the grid in batches; the progress window shows the count and its Cancel
        // is looked at after the first row and then once a batch.
        constexpr int kBatch = 2000;
        std::vector<QStringList> pending;
        int stored = 0;
        auto store = [&] {
            if (!table || table->isHidden()) return false;
            table->setDataRows(stored + 1, pending);
            stored += int(pending.size());
            pending.clear();
            return true;
        };
        int r = 0;
        while (std::optional<QStringList> fields = reader.next()) {
            if (progress.cancelPressed()) break;
            ++r;
            pending.push_back(std::move(*fields));
            if (r != 1 && r % kBatch != 0) continue;
            progress.setStatus(QString::number(r));
            // Lets the progress window repaint and its Cancel button work; the table window may
            // be closed meanwhile.
            QCoreApplication::processEvents();
            // A closed window is hidden at once and destroyed later.
            if (!store()) break;
        }
        if (!pending.empty() && store()) {
            progress.setStatus(QString::number(r));
            progress.repaint();
        }
    }
    if (!table || table->isHidden()) return nullptr;
    table->setRedraw(true);
    return table;
}

// ---- table to graph ----

void TfrmMain::btnOutputToGraphClick() {
    if (TfrmList* table = asTableWindow(activeChild())) OutputTableToGraph(table);
}

TfrmGraph* OutputTableToGraph(TfrmList* table) {
    TfrmMain* main = frmMain;
    if (!main || !table) return nullptr;
    if (table->Cells(1, 1).isEmpty()) {
        plat::MsgBox(QStringLiteral("No data to graph !"));
        return nullptr;
    }
    const int n = table->RowCount() - 1;
    // The rows are taken first, so the table window may close while the graph fills.
    const std::vector<QStringList> rows = table->rows(1, n);
    const QString caption = table->windowTitle();
    const std::optional<double> first = tableTimeStamp(rows.front()[1], rows.front()[2]);
    if (!first) {
        plat::MsgBox(invalidDateTimeMessage(rows.front()[1], rows.front()[2]));
        return nullptr;
    }
    const std::optional<double> last = tableTimeStamp(rows.back()[1], rows.back()[2]);
    if (!last) {
        plat::MsgBox(invalidDateTimeMessage(rows.back()[1], rows.back()[2]));
        return nullptr;
    }

    QPointer<TfrmGraph> graph = new TfrmGraph(main);
    graph->setWindowTitle(caption);
    QPointer<QMdiSubWindow> sub = main->addChild(graph);
    InitGraph(graph->PESGraph1, 4, 100.0f, -20.0f, *last, *first, n);
    graph->enableMarksForLayout();

    {
        ProgressWindow progress(QStringLiteral("Graphing Progress"),
                                QStringLiteral("graphing....."), true, false);
        progress.setRange(n);
        for (int i = 1; i <= n; ++i) {
            progress.setValue(i);
            QCoreApplication::processEvents();
            if (!graph) break;
            // A cell that cannot be read ends its row quietly; the rest of the row stays empty.
            applyTableRow(graph->PESGraph1->state(), i - 1, rows[size_t(i - 1)]);
        }
    }
    if (!graph) return nullptr;
    if (sub) {
        sub->showNormal();
        if (frmMain) {
            frmMain->keepInside(sub);
            frmMain->mdiArea()->setActiveSubWindow(sub);
        }
    }
    graph->show();
    graph->UpdateStatistics();
    graph->PESGraph1->reinitAndReset();
    graph->PESGraph1->refresh();
    return graph;
}

// ---- Print ----

void TfrmMain::btnPrintClick() {
    QWidget* child = activeChild();
    if (TfrmList* table = asTableWindow(child))
        PrintTable(table);
    else if (TfrmGraph* graph = asGraphWindow(child))
        PrintGraph(graph);
}

bool printTableRows(plat::VbPrinter& printer, const std::vector<QStringList>& rows,
                    QString* error) {
    std::vector<QString> lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows)
        lines.push_back(tablePrintLine(row));

    // The cells are padded with two blanks per missing character, which lines the columns up
    // in a font whose blank is half as wide as a digit (as the Windows printer's stand-in for
    // the screen font "FixedSys" was): a sans-serif font of 8 points, made smaller when a line
    // would not fit across the page. A fixed-pitch font would set every column askew. The
    // widest line is measured in the font that really stands in, and found once: smaller
    // sizes keep the order of the widths.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.0);
    printer.setFont(font);
    const double x = 1.0;
    double widest = -1;
    std::vector<plat::PrintItem> widestLine;
    for (const QString& line : lines)
        if (const double w = printer.TextWidth(line); w > widest) {
            widest = w;
            widestLine = {{line, false}};
        }
    printer.fitFont([&] { return widestLine.empty() || printer.lineFits(widestLine, x); });

    const double lineHeight = printer.TextHeight();
    const int perPage = tablePrintLinesPerPage(printer.printableHeight(), lineHeight);
    bool ok = true;
    int k = 0;
    for (const QString& line : lines) {
        if (k == perPage) {
            ok = printer.NewPage();
            k = 0;
            if (!ok) break;
        }
        printer.setCurrentX(x);
        printer.setCurrentY((k + 1) * lineHeight);
        ok = printer.Print(line);
        if (!ok) break;
        ++k;
    }
    ok = ok && printer.EndDoc();
    if (!ok) {
        if (error) *error = printer.lastError();
        printer.KillDoc();
    }
    return ok;
}

bool PrintTable(TfrmList* table) {
    if (!table) return false;
    QPointer<TfrmList> guard = table;
    plat::VbPrinter& printer = plat::Printer();
    const int copies = runPrintDialog(printer);
    if (copies == 0 || !guard) return false;
    const std::vector<QStringList> rows = guard->rows(0, guard->RowCount() - 1);
    QString error;
    for (int c = 0; c < copies; ++c)
        if (!printTableRows(printer, rows, &error)) {
            reportPrintFailure(error);
            return false;
        }
    return true;
}

double chartPrintTableMinimumPixels(int logicalWidth, double printedWidthTwips) {
    if (logicalWidth <= 0 || printedWidthTwips <= 0) return 0.0;
    // Points of paper one pixel of the layout covers (20 twips a point).
    const double pointsPerPixel = printedWidthTwips / 20.0 / logicalWidth;
    return kChartPrintTableMinimumPoints / pointsPerPixel;
}

bool printChart(plat::VbPrinter& printer, plat::ChartWidget* chart, QString* error) {
    if (!chart) return false;
    // The chart as laid out on the screen, or at a usual window size when it has none yet.
    QSize logical = chart->size();
    if (logical.width() < 200 || logical.height() < 150) logical = QSize(1000, 700);
    const double pageW = printer.printableWidth();
    const double pageH = printer.printableHeight();
    const double scale = std::min(pageW / logical.width(), pageH / logical.height());
    const double w = logical.width() * scale;
    const double h = logical.height() * scale;
    // Drawn as a picture of three times the screen's resolution: the chart's vector output
    // sizes its texts by the printer's resolution on top of the page scale, so its texts would
    // come out many times too large.
    QImage picture(logical * kChartPrintOversampling, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The page scale shrinks the layout: the MAX/MIN table's text is sized for the paper.
        const double screenMinimum = chart->tableMinimumPixels();
        chart->setTableMinimumPixels(
            std::max(screenMinimum, chartPrintTableMinimumPixels(logical.width(), w)));
        QCPPainter painter(&picture);
        chart->renderTo(&painter, QRectF(picture.rect()), logical);
        chart->setTableMinimumPixels(screenMinimum);
    }
    bool ok = printer.PaintPicture(picture, (pageW - w) / 2, 0, w, h);
    ok = ok && printer.EndDoc();
    if (!ok) {
        if (error) *error = printer.lastError();
        printer.KillDoc();
    }
    return ok;
}

bool PrintGraph(TfrmGraph* graph) {
    if (!graph || !graph->PESGraph1) return false;
    QPointer<plat::ChartWidget> chart = graph->PESGraph1;
    const unsigned pages = chart->customizePages();
    chart->setCustomizePages(plat::CustomizeAllPages &
                             ~unsigned(plat::CustomizeFonts | plat::CustomizeTitles |
                                       plat::CustomizeStyle | plat::CustomizeSubsets));
    chart->customize();
    if (!chart) return false;
    chart->setCustomizePages(pages);

    plat::VbPrinter& printer = plat::Printer();
    const int copies = runPrintDialog(printer);
    if (copies == 0 || !chart) return false;
    QString error;
    for (int c = 0; c < copies; ++c)
        if (!printChart(printer, chart, &error)) {
            reportPrintFailure(error);
            return false;
        }
    return true;
}

} // namespace kavex
