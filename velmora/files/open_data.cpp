// File > Open: a text or spreadsheet data file read into the table window as a new set of the
// opened-file mode, listed, given its channels, ranges and limits, scaled, shown on its last
// page and appended to mode2.log.
//
// The file is read completely before anything recorded changes: a file that cannot be taken
// (missing, empty, foreign, incomplete, damaged) is reported, and a reading that is cancelled
// ends quietly; both leave the set list, the table and mode2.log as they were.
//
// A spreadsheet is read on a worker thread (the library takes seconds over a large sheet):
// the window goes on, the progress bar follows the reading and its Cancel stops it, and so do
// Close and Exit. The rows come over in batches, in file order, and fill the table at the end.

#include "platform/background.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/vbfile.h"
#include "platform/vbfmt.h"
#include "velmora/files/data_files.h"
#include "velmora/files/loading_dialog.h"
#include "velmora/files/write_messages.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/link_io.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_sets.h"

#include <QDir>
#include <QPointer>
#include <future>
#include <memory>
#include <system_error>

namespace velmora {

namespace {

constexpr int kCannotReadId = 1401;
constexpr int kTextType = 1;
constexpr int kSheetType = 2;
constexpr uint32_t kWhite = 0xFFFFFF;

void setMenu(MainFm& main, const char* name, bool enabled) {
    if (plat::VbMenu* m = main.menu(QLatin1String(name))) m->setEnabled(enabled);
}

void setButton(MainFm& main, const char* key, bool enabled) {
    if (QAction* a = main.toolButton(QLatin1String(key))) a->setEnabled(enabled);
}

// Keeps the table, the set list and the file and acquisition commands away while a file is
// read. The reading window's commands stay off until Close.
void lockForReading(MainFm& main, FmGrid& grid) {
    for (const char* name : {"mnrealtime", "mndatalogger", "mnrdmoni"})
        setMenu(main, name, false);
    for (const char* key : {"start", "pause", "stop", "arr", "comin", "moniter"})
        setButton(main, key, false);
    for (const char* name : {"mntab", "mngr"})
        if (plat::VbMenu* m = main.menu(QLatin1String(name))) m->setChecked(true);
    main.Picture1->hide();
    for (int n = 0; n < 4; ++n) {
        grid.Label2[size_t(n)]->setEnabled_(false);
        grid.Label3[size_t(n)]->setEnabled_(false);
    }
    grid.Label4->setEnabled_(false);
    grid.List1->setEnabled_(false);
    grid.MSFlexGrid1->setEnabled_(false);
    for (const char* name : {"mnopen", "mnsave", "mnprint"})
        setMenu(main, name, false);
    for (const char* key : {"open", "save", "print"})
        setButton(main, key, false);
}

// The end of every Open that got past the dialog.
void unlockAfterReading(MainFm& main, FmGrid& grid) {
    plat::FileClose(Module1.log_file_no);
    Module1.file_opening = kFalse;
    for (int n = 0; n < 4; ++n) {
        grid.Label2[size_t(n)]->setEnabled_(true);
        grid.Label3[size_t(n)]->setEnabled_(true);
    }
    grid.Label4->setEnabled_(true);
    grid.List1->setEnabled_(true);
    grid.MSFlexGrid1->setEnabled_(true);
    for (const char* name : {"mnopen", "mnsave", "mnprint"})
        setMenu(main, name, true);
    for (const char* key : {"open", "save", "print", "start", "pause", "stop", "arr", "comin"})
        setButton(main, key, true);
    for (const char* name : {"mnrealtime", "mndatalogger"})
        setMenu(main, name, true);
}

// Text id of the reason a file could not be opened (0: the reader's own words only).
int reasonId(files::ReadStatus status) {
    switch (status) {
    case files::ReadStatus::Unreadable:
        return 1445;
    case files::ReadStatus::TooLarge:
        return 1446;
    case files::ReadStatus::Foreign:
        return 1447;
    case files::ReadStatus::Truncated:
        return 1448;
    case files::ReadStatus::Damaged:
        return 1449;
    case files::ReadStatus::Xlsx:
        return 1450;
    case files::ReadStatus::Failed:
        return 1451;
    case files::ReadStatus::Ok:
    case files::ReadStatus::NotFound:
    case files::ReadStatus::Empty:
    case files::ReadStatus::Cancelled:
        break;
    }
    return 0;
}

QString failureText(const QString& path, const files::ReadResult& r) {
    const QString base = Module1.lang_text(kCannotReadId);
    if (r.status == files::ReadStatus::Empty || r.status == files::ReadStatus::NotFound)
        return base;
    // The reason in the user's language; the reader's English words for a language file
    // that has no line for it.
    const int id = reasonId(r.status);
    const QString reason = id > 0 ? Module1.lang_text(id) : QString();
    return base + QStringLiteral("\n\n") + QDir::toNativeSeparators(path) + QLatin1Char('\n') +
           (reason.isEmpty() ? r.detail : reason);
}

// Lists the new set as the last entry and selects it; the selection loads nothing while
// file_opening is set.
void listSet(FmGrid& grid, const QString& name) {
    plat::VbListBox& list = *grid.List1;
    list.AddItem(name);
    list.setListIndex(list.ListCount() - 1);
    // After the selection, which scrolls a short list to it: the new entry shows as the third.
    if (list.ListCount() > 2) list.setTopIndex(list.ListCount() - 3);
}

// The rows into the grid, which starts empty with the extremes and their highlights off.
void fillTable(FmGrid& grid, frmgraph2& graph, const files::ReadResult& r) {
    plat::VbFlexGrid& g = *grid.MSFlexGrid1;
    g.setRows(1);
    g.setRows(2);
    for (int n = 0; n < 4; ++n) {
        const auto k = size_t(n);
        grid.Label20[k]->setCaption({});
        grid.Label21[k]->setCaption({});
        grid.Label2[k]->setForeColor(kWhite);
        grid.Label3[k]->setForeColor(kWhite);
        grid.Label7[k]->setCaption(r.letters[k]);
    }
    g.setRow(1);
    g.setCol(0);
    // Written while the table is empty, so that the page written at the end is a change and
    // the graph redraws; the empty frame in between.
    graph.Text1[0]->setText_(QStringLiteral("0"));
    graph.RE_display();

    g.setRedraw(false);
    g.setRows(int(r.rows.size()) + 2);
    for (int i = 0; i < int(r.rows.size()); ++i)
        for (int c = 0; c < 10; ++c)
            g.setTextMatrix(i + 1, c, r.rows[size_t(i)][size_t(c)]);
    g.setRedraw(true);
    // A table taller than the grid shows its last rows.
    const int rowHeight = g.RowHeight(1);
    if (rowHeight > 0 && g.Height() / rowHeight + 1 < g.Rows()) g.setTopRow(g.Rows() - 6);
}

// The set's records for mode2.log, the lines that FmGrid.rec_DataLog makes of the table,
// made from the rows on a thread of their own while the window fills the table and computes
// its extremes. No future when that thread cannot start: the table's own routine runs then.
std::future<QString> logTextOf(const files::ReadResult& r, const QString& setName) {
    try {
        return std::async(std::launch::async, [&rows = r.rows, letters = r.letters, setName] {
            sets::LogRecord record;
            record.set_name = setName;
            record.letters = letters;
            QString text;
            for (const files::GridRow& row : rows) {
                record.cells = row;
                if (!text.isEmpty()) text += QStringLiteral("\r\n");
                text += sets::log_record_line(record);
            }
            return text;
        });
    } catch (const std::system_error&) {
        return {};
    }
}

// Channels, ranges, limits, extremes, scale and page of the filled table, and its log records
// (`logText` from logTextOf over the table's rows).
void finishSet(MainFm& main, FmGrid& grid, frmgraph2& graph, std::future<QString> logText) {
    Module1State& m = Module1;
    const plat::VbFlexGrid& g = *grid.MSFlexGrid1;
    graph.sett();
    fmOption& options = *forms::fmOption;
    for (int n = 0; n < 4; ++n) {
        const auto k = size_t(n);
        if (g.TextMatrix(1, 3 + n) == kChannelOff) {
            m.ch_on[k] = kFalse;
            m.range_hi[k] = 0;
            m.range_lo[k] = 0;
            continue;
        }
        m.ch_on[k] = kTrue;
        link::rangeRoutine(main, n);
        if (plat::VbTextBox* hi = options.limitBox(n, 0))
            hi->setText_(vb::CStrSingle(m.range_hi[k]));
        if (plat::VbTextBox* lo = options.limitBox(n, 1))
            lo->setText_(vb::CStrSingle(m.range_lo[k]));
    }
    m.diff12_on = m.ch_on[0] == kTrue && m.ch_on[1] == kTrue ? kTrue : kFalse;
    m.diff34_on = m.ch_on[2] == kTrue && m.ch_on[3] == kTrue ? kTrue : kFalse;
    grid.max_min12();
    if (graph.Visible()) {
        main.Tick_text();
        const QString page = MainFm::lastGraphPage(g.Rows(), graph.Text1[2]->Text(), false);
        // Writing the box draws the page; a box that holds it already would draw nothing.
        if (!page.isEmpty() && page == graph.Text1[0]->Text()) {
            graph.RE_display();
            graph.data();
        } else if (!page.isEmpty()) {
            graph.Text1[0]->setText_(page);
        }
    }
    // The set is shown and its file is untouched, but a click on it later reads the log, which
    // holds the set only once it has reached the disk.
    bool logged = false;
    if (logText.valid()) {
        // One write, so that a set is in the log whole or not at all.
        grid.log_error = {};
        const QString text = logText.get();
        logged = text.isEmpty() || plat::PrintLine(m.log_file_no, text, &grid.log_error);
    } else {
        logged = grid.rec_DataLog();
    }
    plat::WriteError closeError;
    if (!plat::FileClose(m.log_file_no, &closeError) && logged) {
        grid.log_error = closeError;
        logged = false;
    }
    if (!logged) {
        m.msg_text =
            files::log_failure_text(files::kOpenNotLoggedId, grid.log_error, grid.log_path);
        plat::MsgBox(m.msg_text, plat::vbOKOnly | plat::vbExclamation, kAppTitle);
    }
}

// The spreadsheet at `path`, read in the background while the window goes on; see the top of
// the file. Cancelled when the user cancels, or when Close or Exit ends the mode meanwhile.
files::ReadResult readSheet(const QString& path) {
    files::LoadingDialog loading(QStringLiteral("Open file"), QStringLiteral("Open file....."));
    loading.setMax(double(files::kSheetProgressSteps));
    // The batches as they came; joined once at the end, so that no row moves twice.
    std::vector<std::vector<files::GridRow>> batches;
    files::ReadResult result;
    plat::BackgroundTask task([&](plat::BackgroundTask::Context& context) {
        files::RowStream stream;
        stream.cancel = context.cancelFlag();
        stream.progress = [&context, &loading](qint64 done, qint64 total) {
            context.post([&loading, done, total] {
                loading.setMax(double(total));
                loading.setValue(double(done));
            });
        };
        stream.batch = [&context, &batches](std::vector<files::GridRow>&& batch) {
            auto piece = std::make_shared<std::vector<files::GridRow>>(std::move(batch));
            context.post([&batches, piece] { batches.push_back(std::move(*piece)); });
        };
        result = files::read_xls_file(path, stream);
    });
    loading.setCancel([&task] { task.cancel(); });
    const auto outcome = task.run(
        [] { return Module1.work_mode != kModeFile || !plat::FileIsOpen(Module1.log_file_no); });
    if (outcome == plat::BackgroundTask::Result::Cancelled) {
        files::ReadResult cancelled;
        cancelled.status = files::ReadStatus::Cancelled;
        return cancelled;
    }
    size_t total = 0;
    for (const auto& batch : batches)
        total += batch.size();
    result.rows.reserve(total);
    for (auto& batch : batches)
        result.rows.insert(result.rows.end(), std::make_move_iterator(batch.begin()),
                           std::make_move_iterator(batch.end()));
    return result;
}

} // namespace

void MainFm::mnOpen_Click() {
    // Close runs window messages while it waits; a second Open from there would interleave
    // with this one.
    static bool busy = false;
    if (busy) return;
    busy = true;
    struct Release {
        ~Release() { busy = false; }
    } release;

    Module1State& m = Module1;
    if (m.work_mode < kModeFile || m.work_mode == kModeIdle) {
        mnclose_Click();
        // A search or download that is still ending holds Close back; Open waits for another
        // try rather than mixing its set into that mode.
        if (m.work_mode != kModeIdle) return;
        m.work_mode = kModeFile;
        forms::FmGrid->Exist_LOG();
    }

    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Open;
    request.title = QStringLiteral("Open File");
    request.filters = {{QStringLiteral("Text File(*.txt)"), QStringLiteral("*.txt")},
                       {QStringLiteral("Excel File(*.xls)"), QStringLiteral("*.xls")}};
    request.filterIndex = kTextType;
    const std::optional<plat::FileDialogAnswer> answer = plat::ChooseFile(request);
    const QString path = answer ? answer->path.section(QChar(0), 0, 0) : QString();
    FmGrid& grid = *forms::FmGrid;
    if (path.isEmpty()) {
        // Sets opened before stay listed, and stay selectable: that needs the opened-file
        // mode, which the idle mode would end without Close having run.
        const bool keepSets = m.work_mode == kModeFile && grid.List1->ListCount() > 0;
        m.work_mode = keepSets ? kModeFile : kModeIdle;
        return;
    }

    lockForReading(*this, grid);
    Model2_call();
    m.file_opening = kTrue;
    frmgraph2& graph = *forms::frmgraph2;
    // Every opened set lives in mode2.log, where a click in the list finds it again: without
    // the log the file is not taken at all.
    if (!plat::FileIsOpen(m.log_file_no)) {
        m.msg_text = files::log_failure_text(files::kOpenNeedsLogId, grid.log_error, grid.log_path);
        plat::MsgBox(m.msg_text, plat::vbOKOnly | plat::vbExclamation, kAppTitle);
        unlockAfterReading(*this, grid);
        return;
    }

    const int type = answer->filterIndex;
    if (type != kTextType && type != kSheetType) {
        unlockAfterReading(*this, grid);
        return;
    }
    files::ReadResult read;
    if (type == kTextType) {
        files::LoadingDialog loading(QStringLiteral("Open file"), QStringLiteral("Open file....."));
        const files::ReadProgress progress = [&loading](qint64 done, qint64 total) {
            loading.setMax(double(total));
            loading.setValue(double(done));
        };
        read = files::read_txt_file(path, progress);
    } else {
        const QPointer<MainFm> self(this);
        const QPointer<FmGrid> table(&grid);
        read = readSheet(path);
        // Exit ran while the file was read: the windows are going away.
        if (!self || !table || plat::terminationRequested()) {
            m.file_opening = kFalse;
            return;
        }
    }
    // Cancelled by the user, or by a Close that ended the mode meanwhile (and tidied up).
    if (read.status == files::ReadStatus::Cancelled) {
        unlockAfterReading(*this, grid);
        return;
    }
    if (read.status != files::ReadStatus::Ok) {
        m.msg_text = failureText(path, read);
        plat::MsgBox(m.msg_text, plat::vbOKOnly, kAppTitle);
        unlockAfterReading(*this, grid);
        return;
    }

    m.set_name = files::set_name_of_path(path);
    listSet(grid, m.set_name);
    // The rows stay untouched until the log text is made: the table takes copies.
    std::future<QString> logText = logTextOf(read, m.set_name);
    fillTable(grid, graph, read);
    finishSet(*this, grid, graph, std::move(logText));
    unlockAfterReading(*this, grid);
}

} // namespace velmora
