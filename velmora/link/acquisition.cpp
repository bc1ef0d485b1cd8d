// Run, Pause and Stop of real-time acquisition, and the sampling-rate boxes.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/flexgrid.h"
#include "platform/mscomm.h"
#include "platform/vbfile.h"
#include "platform/vbfmt.h"
#include "velmora/files/write_messages.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/link_guard.h"
#include "velmora/link/link_io.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <QAction>
#include <cmath>

namespace velmora {

namespace {

constexpr int kNoWindowId = 1406;
constexpr int kNoMeterId = 1400;
constexpr int kRateChangedId = 1411;
constexpr int kReopenAttempts = 13; // about 3 s
constexpr int kReopenPauseMs = 250;

// The boxes are being set to the meter's interval: that change is no user's and stops nothing.
bool g_followingMeter = false;

// What Run, Pause and Stop switch: 1 enabled, 0 disabled, -1 not touched.
struct Switch {
    const char* name;
    int run, pause, stop;
};

constexpr Switch kMenus[] = {
    {"mnfile", -1, 1, 1},         {"mnopen", 0, 1, 1},
    {"mnsave", 0, 1, 1},          {"mnprint", 0, 1, 1},
    {"mnprinter_setup", 0, 1, 1}, {"mnedit", -1, 1, 1},
    {"mnrdmoni", 1, 0, 1},        {"mngr", 1, 0, 1},
    {"mntab", 1, 0, 1},           {"mndatalogger", 0, 1, 1},
    {"mnoption", -1, 1, 1},
};

constexpr Switch kButtons[] = {
    {"open", 0, 1, 1},      {"save", 0, 1, 1},   {"print", 0, 1, 1},  {"start", 0, 1, 1},
    {"pause", 1, 0, 1},     {"stop", 1, 1, 1},   {"arr", 0, 0, 1},    {"comin", 0, 0, 1},
    {"moniter", -1, -1, 1}, {"grid", -1, -1, 1}, {"grap", -1, -1, 1}, {"help", -1, 1, 1},
};

enum class Column { Run, Pause, Stop };

int pick(const Switch& s, Column c) {
    return c == Column::Run ? s.run : c == Column::Pause ? s.pause : s.stop;
}

void switchMenusAndButtons(MainFm& main, Column column) {
    for (const Switch& s : kMenus) {
        const int v = pick(s, column);
        if (v < 0) continue;
        if (plat::VbMenu* m = main.menu(QLatin1String(s.name))) m->setEnabled(v == 1);
    }
    for (const Switch& s : kButtons) {
        const int v = pick(s, column);
        if (v < 0) continue;
        if (QAction* b = main.toolButton(QLatin1String(s.name))) b->setEnabled(v == 1);
    }
}

void markOnly(MainFm& main, plat::VbMenu* checked) {
    for (plat::VbMenu* m : {main.mnrun, main.mnpause, main.mnstop})
        m->setChecked(m == checked);
}

// The table window's controls that a run locks: highlights off and disabled, or enabled again.
void lockTable(bool running) {
    FmGrid& grid = *forms::FmGrid;
    for (int c = 0; c < 4; ++c) {
        if (running) {
            grid.Label2[size_t(c)]->setForeColor(0x00FFFFFF);
            grid.Label3[size_t(c)]->setForeColor(0x00FFFFFF);
        }
        grid.Label2[size_t(c)]->setEnabled_(!running);
        grid.Label3[size_t(c)]->setEnabled_(!running);
    }
    grid.Label4->setEnabled_(!running);
    grid.List1->setEnabled_(!running);
    grid.MSFlexGrid1->setEnabled_(!running);
}

bool visible(plat::VbForm* f) {
    return f && f->Visible();
}

bool anyRealTimeWindow() {
    return visible(forms::FmMo.peek()) || visible(forms::FmGrid.peek()) ||
           visible(forms::frmGraph.peek());
}

// Closes the run's log; false when its last rows may not have reached the disk (*error).
bool closeLog(plat::WriteError& error) {
    return Module1.log_file_no <= 0 || plat::FileClose(Module1.log_file_no, &error);
}

// Opens the run's port again after it was lost. A replugged adapter takes a moment to come
// back under its path, so the open is tried for a while; Pause, Stop, Close or Exit given
// meanwhile end the tries.
bool reopenPort(MainFm& main) {
    plat::MSComm& port = link::comm(main);
    link::BusyScope busy;
    for (int attempt = 0;; ++attempt) {
        if (port.reopen() == plat::OpenResult::Ok) return true;
        if (attempt + 1 >= kReopenAttempts) return false;
        if (link::linkWait(kReopenPauseMs) || !main.mnrun->Checked()) return false;
    }
}

bool linkConfirmed() {
    return Module1.linked == kTrue && Module1.cfg_ready == kTrue;
}

// A whole number of milliseconds, halves to even; a fraction of a second is allowed but an
// interval must last at least 1 ms, or the recording would repeat without end.
int32_t intervalOf(const QString& minutes, const QString& seconds) {
    const double ms = (vb::Val(minutes) * 60 + vb::Val(seconds)) * 1000;
    int32_t whole = 0;
    if (!vb::CLng(ms, whole)) whole = ms > 0 ? (59 * 60 + 59) * 1000 : 1;
    return std::max<int32_t>(whole, 1);
}

} // namespace

int32_t MainFm::rateIntervalMs() const {
    return intervalOf(Text1[0]->Text(), Text1[1]->Text());
}

void MainFm::mnrun_Click() {
    if (mnrun->Checked()) return;
    if (Module1.work_mode != kModeRealTime) mnclose_Click();
    // Close or Exit chosen during Run's searches, waits and messages run once Run has ended:
    // run in the middle of it, they would leave Run going on with windows already unloaded.
    link::BusyScope busy;
    lockTable(true);
    switchMenusAndButtons(*this, Column::Run);
    Module1.clock_first_row = kTrue;

    plat::MSComm& port = link::comm(*this);
    if (Module1.work_mode != kModeRealTime || Module1.linked != kTrue) {
        // A new set.
        if (Module1.mon_hidden_by_table == kTrue) {
            forms::FmMo->Show();
            Module1.mon_hidden_by_table = kFalse;
        }
        if (!anyRealTimeWindow()) Model0_call();
        if (!anyRealTimeWindow()) {
            mnstop_Click();
            plat::MsgBox(Module1.lang_text(kNoWindowId), plat::vbOKOnly, kAppTitle);
            return;
        }
        markOnly(*this, mnrun);
        forms::FmGrid->clean_fm();
        if (Module1.linked == kFalse) com_search_mode0();
        if (Module1.linked != kTrue) {
            mnstop_Click();
            return;
        }
        Module1.work_mode = kModeRealTime;
        Module1.wait_ms(50);
        // A Stop during the wait has closed the port: nothing more may start.
        if (!port.PortOpen()) {
            mnstop_Click();
            return;
        }
        port.setInBufferCount(0);
        SetInt_checks1();
        Module1.wait_ms(100);
        if (!linkConfirmed() || !port.PortOpen()) {
            mnstop_Click();
            return;
        }
        // No run without a log to keep its rows in.
        FmGrid& table = *forms::FmGrid;
        if (!table.data_set()) {
            mnstop_Click();
            Module1.msg_text =
                files::log_failure_text(files::kRunCannotStartId, table.log_error, table.log_path);
            plat::MsgBox(Module1.msg_text, plat::vbOKOnly | plat::vbExclamation, kAppTitle);
            return;
        }
        Module1.rec_interval = rateIntervalMs();
        Module1.rec_no = 1;
        Module1.interval_restarted = false;
        Module1.interval_followed = false;
        Module1.silent_ticks = 0;
        Module1.type_mismatch = 0;
        Timer1->setEnabled(true);
        Module1.slot_tick = 0;
        return;
    }

    // Resume.
    if (!visible(forms::FmMo.peek())) mnVieAll_Click();
    if (!visible(forms::FmGrid.peek())) mntab_Click();
    if (!visible(forms::frmGraph.peek())) mngr_Click();
    forms::frmGraph->setCaption(Module1.lang_text(1056));
    if (!mnpause->Checked()) return;
    markOnly(*this, mnrun);
    if (!anyRealTimeWindow()) {
        mnstop_Click();
        plat::MsgBox(Module1.lang_text(kNoWindowId), plat::vbOKOnly, kAppTitle);
        return;
    }
    if (!port.PortOpen() && !reopenPort(*this)) {
        // Paused, stopped or closed meanwhile: that command has ended the run already.
        if (!mnrun->Checked() || link::giveUp() || plat::terminationRequested()) return;
        mnstop_Click();
        plat::MsgBox(Module1.lang_text(kNoMeterId), plat::vbOKOnly, kAppTitle);
        return;
    }
    Module1.wait_ms(50);
    port.setInBufferCount(0);
    SetInt_checks1();
    Module1.wait_ms(100);
    if (!linkConfirmed() || !port.PortOpen()) {
        mnstop_Click();
        plat::MsgBox(Module1.lang_text(kNoMeterId), plat::vbOKOnly, kAppTitle);
        return;
    }
    Module1.rec_interval = rateIntervalMs();
    port.setInBufferCount(0);
    Module1.silent_ticks = 0;
    Module1.type_mismatch = 0;
    Timer1->setEnabled(true);
    Module1.slot_tick = int32_t(plat::GetTickCount());
}

void MainFm::mnpause_Click() {
    Module1.alarm = {};
    plat::MSComm& port = link::comm(*this);
    // A port closed under a running set (adapter pulled) is still a run to pause, so that Run
    // can resume it; otherwise a closed port means stopped or already paused.
    if (!port.PortOpen() && !(mnrun->Checked() && Module1.rec_no > 0)) return;
    if (Timer1->Enabled()) Timer1->setEnabled(false);
    port.setPortOpen(false);
    markOnly(*this, mnpause);
    switchMenusAndButtons(*this, Column::Pause);
}

void MainFm::mnstop_Click() {
    Module1.alarm = {};
    if (Timer1->Enabled()) Timer1->setEnabled(false);
    plat::MSComm& port = link::comm(*this);
    plat::WriteError logError;
    bool logged = true;
    if (port.PortOpen()) {
        markOnly(*this, mnstop);
        port.setPortOpen(false);
        Module1.wait_ms(50);
        logged = closeLog(logError);
        plat::Sleep(300);
    } else {
        Module1.wait_ms(50);
        logged = closeLog(logError);
        plat::Sleep(300);
        markOnly(*this, mnstop);
    }
    Module1.linked = kFalse;
    Module1.cfg_ready = kFalse;
    Module1.rec_no = 0;
    lockTable(false);
    switchMenusAndButtons(*this, Column::Stop);
    // Said once the run has stopped; the rows stay in the table, where they can still be saved.
    if (!logged) files::show_write_failure(logError, forms::FmGrid->log_path);
}

// ---- sampling-rate boxes ----

void MainFm::Text1_Change(int index) {
    if (index < 0 || index > 1) return;
    plat::VbTextBox& box = *Text1[size_t(index)];
    double value = 0;
    if (vb::ToDouble(box.Text(), value)) {
        if (value <= 0)
            box.setText_(QStringLiteral("0"));
        else if (value >= 59)
            box.setText_(QStringLiteral("59"));
    } else {
        box.setText_(index == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    }
    if (vb::Val(Text1[0]->Text()) == 0 && vb::Val(Text1[1]->Text()) <= 0)
        Text1[1]->setText_(QStringLiteral("1"));

    if (Module1.cfg_ready != kTrue || g_followingMeter) return;
    if (mnrun->Checked() || mnpause->Checked()) {
        mnstop_Click();
        plat::MsgBox(Module1.lang_text(kRateChangedId), plat::vbOKOnly, kAppTitle);
    }
}

void MainFm::followMeterInterval(int minutes, int seconds) {
    g_followingMeter = true;
    Text1[0]->setText_(QString::number(minutes));
    Text1[1]->setText_(QString::number(seconds));
    g_followingMeter = false;
    Module1.rec_interval = rateIntervalMs();
}

void MainFm::Command1_Click(int index) {
    if (index < 0 || index > 1) return;
    plat::VbTextBox& box = *Text1[size_t(index)];
    const double v = vb::Val(box.Text()) + 1;
    box.setText_(vb::Str(v).trimmed());
    if (v >= 59) box.setText_(QStringLiteral("59"));
}

void MainFm::Command2_Click(int index) {
    if (index < 0 || index > 1) return;
    plat::VbTextBox& box = *Text1[size_t(index)];
    const double v = vb::Val(box.Text()) - 1;
    box.setText_(vb::Str(v).trimmed());
    if (v <= 0) box.setText_(QStringLiteral("0"));
    if (vb::Val(Text1[0]->Text()) == 0 && vb::Val(Text1[1]->Text()) <= 0)
        Text1[1]->setText_(QStringLiteral("1"));
}

} // namespace velmora
