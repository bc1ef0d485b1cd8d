// The table window's data sets: starting a set, the mode logs and their records, the set list
// (click, rename, delete) and clearing the table and the panels.

#include "velmora/table/fmgrid_sets.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/vbfile.h"
#include "velmora/files/write_messages.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

constexpr int kRightButton = 2;

// Sets list_lock for a selection change made by code, and puts back what it was.
class ListLock {
public:
    ListLock()
        : m_previous(Module1.list_lock) {
        Module1.list_lock = kTrue;
    }
    ~ListLock() { Module1.list_lock = m_previous; }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    int16_t m_previous;
};

// Opens a mode log for appending under `no`, creating the data folder the logs live in.
bool openLogForAppend(int no, const QString& path, plat::WriteError& error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return plat::FileOpen(no, path, plat::OpenMode::Append, &error);
}

// The file number for a log: the one held when it is free, else the next free one.
int16_t freeLogNumber(int16_t held) {
    if (held >= 1 && !plat::FileIsOpen(held)) return held;
    return int16_t(plat::FreeFile());
}

sets::LogRecord recordOfRow(const FmGrid& grid, int row) {
    sets::LogRecord r;
    r.set_name = Module1.set_name;
    for (int c = 0; c < 10; ++c)
        r.cells[size_t(c)] = grid.MSFlexGrid1->TextMatrix(row, c);
    for (int k = 0; k < 4; ++k)
        r.letters[size_t(k)] = grid.Label7[size_t(k)]->Caption();
    return r;
}

// Whether the log at `path` holds a record of `name`.
bool logHoldsSet(const QString& path, const QString& name) {
    const int no = plat::FreeFile();
    if (no == 0 || !plat::FileOpen(no, path, plat::OpenMode::Input)) return false;
    QString line;
    bool found = false;
    while (!found && plat::LineInput(no, line)) {
        const auto r = sets::parse_log_record(line);
        found = r && r->set_name == name;
    }
    plat::FileClose(no);
    return found;
}

// Empties the grid down to the header and one empty row, and the extremes shown beside it.
void emptyTable(FmGrid& grid) {
    plat::VbFlexGrid& g = *grid.MSFlexGrid1;
    g.setRows(1);
    g.setRows(2);
    for (int c = 0; c < 10; ++c)
        g.setTextMatrix(1, c, {});
    for (int k = 0; k < 4; ++k) {
        grid.Label20[size_t(k)]->setCaption({});
        grid.Label21[size_t(k)]->setCaption({});
    }
}

void resetChannelPanels(bool applyType) {
    for (int n = 0; n < 4; ++n) {
        FrmD& panel = *forms::FrmD_n(n);
        panel.Text1[0]->setText_({});
        panel.Text1[1]->setText_({});
        panel.Text1[3]->setText_(QStringLiteral("0"));
        panel.Text1[4]->setText_(QStringLiteral("0"));
        panel.Text1[5]->setText_(QStringLiteral("0"));
        panel.Label1->setCaption(kNoReading);
        panel.Text8->setText_(QStringLiteral("0"));
        panel.Text3->setText_(kNoAverage);
        if (applyType) panel.settype();
    }
}

void resetDifferencePanels() {
    for (frmB* panel : {&*forms::frmB, &*forms::FrmB_2}) {
        for (plat::VbTextBox* box : panel->Text1)
            box->setText_(QStringLiteral("0"));
        panel->Label1->setCaption(kNoReading);
    }
}

// The page box of the mode's graph to "0" and the empty frame.
void resetGraphPage() {
    GraphWindow* graph = nullptr;
    if (Module1.work_mode == kModeRealTime)
        graph = &*forms::frmGraph;
    else
        graph = &*forms::frmgraph2;
    graph->Text1[0]->setText_(QStringLiteral("0"));
    graph->RE_display();
}

} // namespace

// ---- starting a set and the logs ----

bool FmGrid::data_set() {
    Module1.log_file_no = int16_t(plat::FreeFile());
    // The log first: a set whose rows could reach no log would be gone at its next click.
    log_path = sets::mode_log_path(kModeRealTime);
    if (!openLogForAppend(Module1.log_file_no, log_path, log_error)) return false;
    const int number = sets::next_set_number(List1->ListCount());
    fmOption& options = *forms::fmOption;
    const QString title =
        sets::set_title(options.Check8[0]->Value() == 1, options.Text6[0]->Text());
    const QString name = sets::realtime_set_name(number, plat::clock().now());
    List1->AddItem(title);
    List1->AddItem(name);
    {
        ListLock lock;
        List1->setListIndex(List1->ListCount() - 1);
    }
    if (List1->ListCount() > 2) List1->setTopIndex(List1->ListCount() - 3);
    Module1.set_name = name;
    return true;
}

bool FmGrid::DATA_SET1() {
    Module1.log_file_no = int16_t(plat::FreeFile());
    log_path = sets::mode_log_path(kModeLogger);
    return openLogForAppend(Module1.log_file_no, log_path, log_error);
}

bool FmGrid::DATA_SET2() {
    Module1.log_file_no = int16_t(plat::FreeFile());
    log_path = sets::mode_log_path(kModeFile);
    return openLogForAppend(Module1.log_file_no, log_path, log_error);
}

void FmGrid::Exist_LOG() {
    switch (Module1.work_mode) {
    case kModeRealTime:
    case kModeLogger:
    case kModeFile:
        log_path = sets::mode_log_path(Module1.work_mode);
        break;
    default:
        break; // the log last used
    }
    if (Module1State::FileExists(log_path) == kTrue) QFile::remove(log_path);
}

bool FmGrid::rec() {
    const sets::LogRecord r = recordOfRow(*this, MSFlexGrid1->Row());
    MainFm& main = *forms::MainFm;
    log_error = {};
    if (main.mnstop && main.mnstop->Checked()) return true;
    return plat::PrintLine(Module1.log_file_no, sets::log_record_line(r), &log_error);
}

bool FmGrid::rec_DataLog() {
    const int rows = MSFlexGrid1->Rows();
    log_error = {};
    QStringList lines;
    for (int i = 1; i <= rows - 2; ++i)
        lines << sets::log_record_line(recordOfRow(*this, i));
    if (lines.isEmpty()) return true;
    // One write, so that a set is in the log whole or not at all.
    return plat::PrintLine(Module1.log_file_no, lines.join(QStringLiteral("\r\n")), &log_error);
}

// ---- the set list ----

void FmGrid::List1_Click() {
    if (Module1.list_lock != kFalse) return;
    switch (Module1.work_mode) {
    case kModeLogger:
        load_DataLog();
        break;
    case kModeFile:
        if (Module1.file_opening == kFalse) load_set();
        break;
    case kModeRealTime: {
        if (!List1->Enabled()) return;
        FmMo* reading = forms::FmMo.peek();
        if (reading && reading->Visible()) {
            forms::MainFm->mnVieAll_Click();
            Module1.mon_hidden_by_table = kTrue;
        }
        load_set();
        break;
    }
    default:
        break;
    }
}

void FmGrid::List1_MouseDown(int button, int shift, float x, float y) {
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    const int mode = Module1.work_mode;
    if (button != kRightButton || (mode != kModeRealTime && mode != kModeLogger)) return;
    const int selected = List1->ListIndex();
    if (selected < 0) return;

    ListLock lock;
    // The set's title; with the title itself selected, that one.
    const int t = selected - selected % 2;
    List1->setListIndex(t);
    const QString title = List1->List(t);
    const QString titleAnswer = plat::InputBox(
        QStringLiteral("DataFile"), QStringLiteral("Modify DataFile name"), title, 1500, 2000);
    if (const auto newTitle = sets::renamed_title(titleAnswer, title)) {
        List1->AddItem(*newTitle, t);
        List1->RemoveItem(t + 1);
    }
    List1->setListIndex(t + 1);
    // A logger set keeps its name.
    if (mode == kModeLogger) return;

    const QString name = List1->List(t + 1);
    const QString nameAnswer = plat::InputBox(
        QStringLiteral("DataFile"), QStringLiteral("Modify DataFile name"), name, 1500, 2000);
    const auto newName = sets::renamed_name(nameAnswer, name);
    if (!newName) return;
    // A name that another set has, listed or left in the log by an earlier rename, would merge
    // that set's rows into this one when either is loaded.
    const QString path = sets::mode_log_path(kModeRealTime);
    for (int i = 1; i < List1->ListCount(); i += 2)
        if (i != t + 1 && List1->List(i) == *newName) return;
    if (logHoldsSet(path, *newName)) return;

    // The rows go into the log under the new name first: a set listed under a name that has
    // no rows would be empty at its next click.
    const QString oldSetName = Module1.set_name;
    Module1.set_name = *newName;
    Module1.log_file_no = freeLogNumber(Module1.log_file_no);
    log_path = path;
    bool written = openLogForAppend(Module1.log_file_no, log_path, log_error);
    if (written) {
        written = rec_DataLog();
        plat::WriteError closeError;
        if (!plat::FileClose(Module1.log_file_no, &closeError) && written) {
            written = false;
            log_error = closeError;
        }
    }
    if (!written) {
        Module1.set_name = oldSetName;
        Module1.msg_text = files::log_failure_text(files::kRenameKeptId, log_error, log_path);
        plat::MsgBox(Module1.msg_text, plat::vbOKOnly | plat::vbExclamation, kAppTitle);
        return;
    }
    List1->AddItem(*newName, t + 1);
    List1->RemoveItem(t + 2);
    List1->setListIndex(t + 1);
}

void FmGrid::del_list() {
    const int i = List1->ListIndex();
    if (i < 0) return;
    {
        ListLock lock;
        const bool pairs = Module1.work_mode != kModeFile;
        if (!pairs) {
            List1->RemoveItem(i);
        } else if (i % 2 == 1) {
            List1->RemoveItem(i);
            List1->setListIndex(i - 1);
            List1->RemoveItem(i - 1);
        } else {
            List1->RemoveItem(i);
            if (i < List1->ListCount()) List1->setListIndex(i);
            List1->RemoveItem(i);
        }
        List1->setListIndex(-1);
    }
    emptyTable(*this);
    MSFlexGrid1->setRow(1);
    MSFlexGrid1->setCol(0);
    resetChannelPanels(true);
    resetDifferencePanels();
    resetGraphPage();
}

void FmGrid::clean_fm() {
    emptyTable(*this);
    Text1->setText_({});
    MSFlexGrid1->setRow(1);
    MSFlexGrid1->setCol(0);
    resetChannelPanels(false);
    resetDifferencePanels();
    for (QString& s : Module1.shown_reading)
        s.clear();
    resetGraphPage();
}

} // namespace velmora
