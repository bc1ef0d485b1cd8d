// The two set loaders: a logger set from mode1.log, a real-time or opened-file set from
// mode0.log or mode2.log. Both refill the grid and re-derive the channel state from it.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/progressbar.h"
#include "platform/vbfile.h"
#include "platform/vbfmt.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/link_io.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/fmloading.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_sets.h"

#include <QPointer>
#include <tuple>

namespace velmora {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kNoRecordsId = 1401;
constexpr int kLastLoggerRecord = 9999;

// The channel's range into its Hi (0) and Low (1) boxes of the options window.
void rangeToLimitBoxes(int channel) {
    fmOption& options = *forms::fmOption;
    if (plat::VbTextBox* hi = options.limitBox(channel, 0))
        hi->setText_(vb::CStrSingle(Module1.range_hi[size_t(channel)]));
    if (plat::VbTextBox* lo = options.limitBox(channel, 1))
        lo->setText_(vb::CStrSingle(Module1.range_lo[size_t(channel)]));
}

void setMenu(MainFm& main, const char* name, bool enabled) {
    if (plat::VbMenu* m = main.menu(QLatin1String(name))) m->setEnabled(enabled);
}

void setButton(MainFm& main, const char* key, bool enabled) {
    if (QAction* a = main.toolButton(QLatin1String(key))) a->setEnabled(enabled);
}

// Empties the table and the extremes and switches the highlights off and their labels with
// them, as both loaders begin.
void startEmpty(FmGrid& grid) {
    grid.MSFlexGrid1->setRows(1);
    grid.MSFlexGrid1->setRows(2);
    for (int k = 0; k < 4; ++k) {
        const auto n = size_t(k);
        grid.Label20[n]->setCaption({});
        grid.Label21[n]->setCaption({});
        grid.Label2[n]->setForeColor(kWhite);
        grid.Label3[n]->setForeColor(kWhite);
        grid.Label2[n]->setEnabled_(false);
        grid.Label3[n]->setEnabled_(false);
    }
}

// Scrolls a table taller than the grid so that its last rows show.
void showLastRows(plat::VbFlexGrid& g) {
    const int rowHeight = g.RowHeight(1);
    if (rowHeight <= 0) return;
    const int fit = g.Height() / rowHeight + 1;
    if (fit < g.Rows()) g.setTopRow(g.Rows() - 6);
}

// The selected item, moved from a title to its name item without loading anything; -1 when
// nothing is selected.
int selectNameItem(plat::VbListBox& list) {
    int selected = list.ListIndex();
    if (selected >= 0 && selected % 2 == 0 && selected + 1 < list.ListCount()) {
        const int16_t previous = Module1.list_lock;
        Module1.list_lock = kTrue;
        list.setListIndex(selected + 1);
        Module1.list_lock = previous;
        ++selected;
    }
    return selected;
}

// The page of the graph that holds the table's last row, written so that the graph redraws.
void showLastPage(GraphWindow& graph, int rows, bool realTime) {
    const QString page = MainFm::lastGraphPage(rows, graph.Text1[2]->Text(), realTime);
    if (!page.isEmpty()) graph.Text1[0]->setText_(page);
}

// The record field each grid column comes from.
constexpr std::array<size_t, 10> kCellField = {1, 2, 3, 4, 6, 8, 10, 12, 13, 14};

// The texts of the record before: a text equal to the one in the same field of the record
// before shares its copy. Dates, units and letters, and readings of a slow process, repeat
// from row to row, so the table holds them once instead of once a cell.
class LastTexts {
public:
    const QString& text(size_t field, QStringView v) {
        QString& last = m_last[field];
        if (last != v) last = v.toString();
        return last;
    }
    const QString& last(size_t field) const { return m_last[field]; }

private:
    std::array<QString, std::tuple_size_v<sets::LogRecordFields>> m_last;
};

// What one logger load keeps between the lines of its set.
struct LoggerLoad {
    QString code;
    QString unitText;
    sets::LoggerStamp stamp;
    int lastNo = 1;
};

void loggerHeader(FmGrid& grid, LoggerLoad& load, const sets::LoggerLine& line) {
    Module1State& m = Module1;
    const sets::LoggerHeader h = sets::decode_logger_header(line);
    // An index beyond the tables is not kept: other windows index their tables with it.
    std::array<bool, 4> typeKnown{};
    for (size_t n = 0; n < 4; ++n) {
        typeKnown[n] = !(h.type[n] && *h.type[n] > 6);
        if (h.type[n] && typeKnown[n]) m.ch_type[n] = int16_t(*h.type[n]);
        if (h.unit[n] && *h.unit[n] <= 2) m.ch_unit[n] = int16_t(*h.unit[n]);
    }
    if (h.interval) m.rec_interval = *h.interval;
    load.stamp = h.start;
    m.logger_year = 2000 + load.stamp.year;
    grid.month_days[1] = sets::february_days(load.stamp.year);
    if (!(h.unit[0] && *h.unit[0] > 2) && m.ch_unit[0] >= 0 && m.ch_unit[0] <= 2)
        load.unitText = deg_label(m.ch_unit[0]);
    if (h.code) load.code = *h.code;

    int present = 0;
    if (load.code == QLatin1String("00"))
        present = 1;
    else if (load.code == QLatin1String("01"))
        present = 2;
    else if (load.code == QLatin1String("10"))
        present = 3;
    else if (load.code == QLatin1String("11"))
        present = 4;
    else
        return; // no channel code: the channel state stays as it was
    for (int n = 0; n < 4; ++n)
        m.ch_on[size_t(n)] = n < present ? kTrue : kFalse;
    m.diff12_on = present >= 2 ? kTrue : kFalse;
    m.diff34_on = present == 4 ? kTrue : kFalse;
    MainFm& main = *forms::MainFm;
    for (int n = 0; n < 4; ++n) {
        const auto k = size_t(n);
        if (n >= present) {
            grid.Label7[k]->setCaption({});
            continue;
        }
        if (typeKnown[k]) {
            link::rangeRoutine(main, n);
            const int16_t type = m.ch_type[k];
            if (type >= 0 && type < 7) grid.Label7[k]->setCaption(m.type_letters[size_t(type)]);
        }
        rangeToLimitBoxes(n);
    }
}

void loggerRecord(FmGrid& grid, LoggerLoad& load, const sets::LoggerLine& line) {
    Module1State& m = Module1;
    if (line.no < 1) return; // no record number a row could hold
    for (int n = 0; n < 4; ++n) {
        if (!sets::code_decodes(load.code, n)) continue;
        const auto k = size_t(n);
        if (const auto raw = sets::logger_reading(line, n)) {
            m.raw_reading[k] = *raw;
            m.shown_reading[k] = vb::FormatText(*raw, QStringLiteral("###0.0"));
        } else {
            // Bytes that are no bytes give no reading, rather than the previous record's.
            m.shown_reading[k] = kNoReading;
        }
    }
    // The time follows the record number, so a record lost from the log does not shift the
    // times of the records after it.
    for (; load.lastNo < line.no; ++load.lastNo) {
        const int year = load.stamp.year;
        sets::advance_stamp(load.stamp, m.rec_interval, grid.month_days);
        if (load.stamp.year != year) m.logger_year = 2000 + load.stamp.year;
    }
    if (line.no > kLastLoggerRecord) return;

    // Row NO holds record NO; a gap left by a lost line stays an empty row instead of pushing
    // every later record out of the table.
    plat::VbFlexGrid& g = *grid.MSFlexGrid1;
    const int row = line.no;
    if (g.Rows() < row + 2) g.setRows(row + 2);
    g.setTextMatrix(row, 0, vb::FormatDouble(row, QStringLiteral("0000")));
    g.setTextMatrix(row, 1, sets::stamp_date(load.stamp));
    g.setTextMatrix(row, 2, sets::stamp_time(load.stamp));
    for (int n = 0; n < 4; ++n) {
        const auto k = size_t(n);
        g.setTextMatrix(row, 3 + n, m.ch_on[k] != 0 ? m.shown_reading[k] : kChannelOff);
    }
    if (const auto d = sets::logger_difference(m.diff12_on != 0, m.ch_unit[0], m.ch_unit[1],
                                               m.shown_reading[0], m.shown_reading[1]))
        g.setTextMatrix(row, 7, *d);
    if (const auto d = sets::logger_difference(m.diff34_on != 0, m.ch_unit[2], m.ch_unit[3],
                                               m.shown_reading[2], m.shown_reading[3]))
        g.setTextMatrix(row, 8, *d);
    g.setTextMatrix(row, 9, load.unitText);
}

} // namespace

// ---- a logger set ----

void FmGrid::load_DataLog() {
    QPointer<FmGrid> self(this);
    MainFm& main = *forms::MainFm;
    plat::VbFlexGrid& g = *MSFlexGrid1;

    startEmpty(*this);
    auto lock = [&](bool enabled) {
        List1->setEnabled_(enabled);
        g.setEnabled_(enabled);
        for (const char* name : {"mnopen", "mnsave", "mnprint", "mnDataLoin"})
            setMenu(main, name, enabled);
        for (const char* key : {"open", "save", "print", "arr", "comin"})
            setButton(main, key, enabled);
    };
    lock(false);
    g.setRow(1);
    g.setCol(0);
    frmgraph2& graph = *forms::frmgraph2;
    graph.Text1[0]->setText_(QStringLiteral("0"));
    graph.RE_display();
    log_path = sets::mode_log_path(kModeLogger);

    int setNumber = 0;
    const int selected = selectNameItem(*List1);
    if (selected >= 0) {
        set_key = sets::key_of_item(List1->List(selected), kModeLogger);
        setNumber = sets::set_number_of(List1->List(selected));
    }

    // The log is read under log_file_no, so that a Close during the load, which closes that
    // number, ends the load.
    if (Module1.log_file_no < 1 || plat::FileIsOpen(Module1.log_file_no))
        Module1.log_file_no = int16_t(plat::FreeFile());
    const int no = Module1.log_file_no;
    const bool opened = no != 0 && plat::FileOpen(no, log_path, plat::OpenMode::Input);
    QPointer<FmLoading> loading(&*forms::FmLoading);
    loading->ProgressBar1->setMin(0);
    if (setNumber >= 0 && setNumber < int(Module1.logger_rec_count.size()))
        loading->ProgressBar1->setMax(Module1.logger_rec_count[size_t(setNumber)]);
    loading->Show();
    g.setRedraw(false);

    LoggerLoad load;
    int32_t lines = 0;
    QString text;
    while (opened) {
        if (plat::waitMs(0) == plat::WaitResult::Cancelled) break;
        if (!self || !plat::FileIsOpen(no) || Module1.work_mode != kModeLogger) break;
        if (!plat::LineInput(no, text)) break;
        ++lines;
        const auto line = sets::parse_logger_line(text);
        if (line && line->set_name == set_key) {
            if (line->no == 0)
                loggerHeader(*this, load, *line);
            else
                loggerRecord(*this, load, *line);
        }
        if (loading) loading->ProgressBar1->setValue(lines);
        // The set is full at its last record; another set's full count ends nothing here.
        if (line && line->set_name == set_key && line->no >= kLastLoggerRecord) break;
    }
    if (!self) {
        plat::FileClose(no);
        return;
    }

    g.setRedraw(true);
    showLastRows(g);
    max_min12();
    main.Tick_text();
    showLastPage(graph, g.Rows(), false);
    forms::FmLoading.unload();
    plat::FileClose(no);
    for (int k = 0; k < 4; ++k) {
        Label2[size_t(k)]->setEnabled_(true);
        Label3[size_t(k)]->setEnabled_(true);
    }
    lock(true);
}

// ---- a real-time or opened-file set ----

void FmGrid::load_set() {
    MainFm& main = *forms::MainFm;
    plat::VbFlexGrid& g = *MSFlexGrid1;
    startEmpty(*this);
    List1->setEnabled_(false);
    g.setEnabled_(false);
    for (const char* name : {"mnopen", "mnsave", "mnprint", "mnrun", "mnpause", "mnstop"})
        setMenu(main, name, false);
    for (const char* key : {"open", "save", "print", "start", "pause", "stop"})
        setButton(main, key, false);
    g.setRow(1);
    g.setCol(0);

    const bool realTime = Module1.work_mode == kModeRealTime;
    const int mode = realTime ? kModeRealTime : kModeFile;
    GraphWindow& graph = realTime ? static_cast<GraphWindow&>(*forms::frmGraph)
                                  : static_cast<GraphWindow&>(*forms::frmgraph2);
    // Written while the table is empty, so that the page written at the end is always a change
    // and the graph redraws.
    graph.Text1[0]->setText_(QStringLiteral("0"));
    graph.RE_display();
    log_path = sets::mode_log_path(mode);
    const int selected = realTime ? selectNameItem(*List1) : List1->ListIndex();
    if (selected >= 0) set_key = sets::key_of_item(List1->List(selected), mode);

    g.setRedraw(false);
    const int no = plat::FreeFile();
    const bool opened = no != 0 && plat::FileOpen(no, log_path, plat::OpenMode::Input);
    // The writer turned quotes and control characters of a name into what a field can hold.
    const QString key = plat::sanitizeForWrite(set_key);
    LastTexts pool;
    bool anyRow = false;
    QString text;
    sets::LogRecordFields f;
    while (opened && plat::LineInput(no, text)) {
        if (!sets::split_log_record(text, f)) continue; // a damaged line costs only itself
        if (Module1.set_name != f[0]) Module1.set_name = f[0].toString();
        if (f[0] != key) continue;
        const int row = g.Rows() - 1;
        // NO, Date, Time, T1..T4 (each followed by its letter), T1-T2, T3-T4, Unit.
        for (int c = 0; c < 10; ++c)
            g.setTextMatrix(row, c, pool.text(kCellField[size_t(c)], f[kCellField[size_t(c)]]));
        g.setRows(row + 2);
        for (size_t k = 0; k < 4; ++k)
            pool.text(5 + 2 * k, f[5 + 2 * k]);
        anyRow = true;
    }
    // The type letters of the set's last record.
    if (anyRow)
        for (size_t k = 0; k < 4; ++k)
            Label7[k]->setCaption(pool.last(5 + 2 * k));
    g.setRedraw(true);
    showLastRows(g);

    if (g.TextMatrix(1, 3).isEmpty()) {
        plat::MsgBox(Module1.lang_text(kNoRecordsId), plat::vbOKOnly, kAppTitle);
        plat::FileClose(no);
        enable_fm();
        return;
    }
    forms::frmgraph2->sett();
    for (int k = 0; k < 4; ++k) {
        const auto n = size_t(k);
        if (g.TextMatrix(1, 3 + k) == kChannelOff) {
            Module1.ch_on[n] = kFalse;
            Module1.range_hi[n] = 0;
            Module1.range_lo[n] = 0;
            continue;
        }
        Module1.ch_on[n] = kTrue;
        link::rangeRoutine(main, k);
        rangeToLimitBoxes(k);
    }
    Module1.diff12_on = (Module1.ch_on[0] == kTrue && Module1.ch_on[1] == kTrue) ? kTrue : kFalse;
    Module1.diff34_on = (Module1.ch_on[2] == kTrue && Module1.ch_on[3] == kTrue) ? kTrue : kFalse;
    max_min12();
    main.Tick_text();
    showLastPage(graph, g.Rows(), realTime);
    plat::FileClose(no);
    enable_fm();
}

void FmGrid::enable_fm() {
    MainFm& main = *forms::MainFm;
    for (int k = 0; k < 4; ++k) {
        Label2[size_t(k)]->setEnabled_(true);
        Label3[size_t(k)]->setEnabled_(true);
    }
    List1->setEnabled_(true);
    MSFlexGrid1->setEnabled_(true);
    for (const char* name : {"mnrun", "mnpause", "mnstop", "mnopen", "mnsave", "mnprint"})
        setMenu(main, name, true);
    for (const char* key : {"start", "pause", "stop", "open", "save", "print"})
        setButton(main, key, true);
}

} // namespace velmora
