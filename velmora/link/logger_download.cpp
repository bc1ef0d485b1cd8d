// Download of the data-logger memory: the Download command, the receiver of the memory dump and
// the end of a download. The stream itself is read by logger::DumpParser.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/flexgrid.h"
#include "platform/mscomm.h"
#include "platform/vbfile.h"
#include "velmora/files/write_messages.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/link_guard.h"
#include "velmora/link/link_io.h"
#include "velmora/link/logger_frames.h"
#include "velmora/link/logger_window.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_sets.h"

#include <QAction>
#include <QCoreApplication>

namespace velmora {

namespace {

// Each record (and each header's second record) has this long to arrive.
constexpr int kRecordTimeoutMs = 15000;
constexpr int kPollMs = 100;
constexpr int kIncompleteId = 1413;
constexpr int kCompleteId = 1414;
constexpr int kTableCaptionId = 1053;
constexpr int kGraphCaptionId = 1057;
constexpr uint32_t kWhite = 0x00FFFFFF;

void setMenu(MainFm& main, const char* name, bool enabled) {
    if (plat::VbMenu* m = main.menu(QLatin1String(name))) m->setEnabled(enabled);
}

void setButton(MainFm& main, const char* key, bool enabled) {
    if (QAction* a = main.toolButton(QLatin1String(key))) a->setEnabled(enabled);
}

QString textOf(int id) {
    Module1.msg_text = Module1.lang_text(id);
    return Module1.msg_text;
}

void showMessage(int id) {
    plat::MsgBox(textOf(id), plat::vbOKOnly, kAppTitle);
}

// ---- the progress window ----

void showProgress() {
    Fm_datalogger& w = *forms::Fm_datalogger;
    w.Show();
    w.raise();
}

void closeProgress() {
    forms::Fm_datalogger.unload(plat::vbFormCode);
}

void stepProgress(int32_t recordTotal) {
    if (!logger::progressMoves(recordTotal)) return;
    if (Fm_datalogger* w = forms::Fm_datalogger.peek())
        w->Image2->setTop(logger::nextProgressTop(w->Image2->Top()));
}

// ---- receiving ----

enum class Wait { Ready, TimedOut, Cancelled };

// Waits until a whole record is in the port's buffer, at most kRecordTimeoutMs. Close or Exit
// chosen meanwhile (deferred until the download has ended) cancels the wait; a port that has
// closed under the download (a pulled cable) will bring nothing more and counts as timed out at
// once. So does input the port lost (a flood beyond its limit): the records before the loss
// are taken, and the stream after it can never be whole.
Wait waitForRecord(plat::MSComm& port) {
    QCoreApplication::processEvents();
    const uint32_t start = plat::GetTickCount();
    for (;;) {
        QCoreApplication::processEvents();
        if (link::giveUp() || plat::terminationRequested()) return Wait::Cancelled;
        if (port.InBufferCount() >= logger::kRecordSize) return Wait::Ready;
        if (!port.PortOpen() || port.InputLost()) return Wait::TimedOut;
        if (plat::ticksSince(start) > kRecordTimeoutMs) return Wait::TimedOut;
        if (link::linkWait(kPollMs)) return Wait::Cancelled;
    }
}

// How the stream ended: with the end record, with a failure the user is told of, with a log
// that could not be opened or written (FmGrid::log_error says why), or quietly (no logger
// answer, a reading before any set, Close or Exit chosen).
enum class Outcome { Complete, Failed, LogFailed, Quiet };

// Lists a new set: its title and its name, and scrolls so that the pair shows.
void listSet(FmGrid& grid, const QString& name) {
    fmOption& options = *forms::fmOption;
    plat::VbListBox& list = *grid.List1;
    list.AddItem(sets::set_title(options.Check8[0]->Value() == 1, options.Text6[0]->Text()));
    list.AddItem(name);
    if (list.ListCount() > 2) list.setTopIndex(list.ListCount() - 3);
}

void countRecord(int setNumber) {
    if (setNumber >= 1 && setNumber <= logger::kCountedSets)
        ++Module1.logger_rec_count[size_t(setNumber)];
}

Outcome receive(MainFm& main) {
    plat::MSComm& port = link::comm(main);
    const QByteArray first = link::take(port, 1);
    if (first.size() != 1 || uint8_t(first.at(0)) != logger::kDumpStart) return Outcome::Quiet;

    FmGrid& grid = *forms::FmGrid;
    // The logger's memory is read only once: every set listed must be in the log, so the
    // download ends as soon as the log cannot take a line.
    Module1.logger_rec_count.fill(0);
    if (!grid.DATA_SET1()) return Outcome::LogFailed;
    const auto logged = [&grid](const QString& line) {
        return plat::PrintLine(Module1.log_file_no, line, &grid.log_error);
    };

    logger::DumpParser parser;
    for (;;) {
        switch (waitForRecord(port)) {
        case Wait::Ready:
            break;
        case Wait::TimedOut:
            return Outcome::Failed;
        case Wait::Cancelled:
            return Outcome::Quiet;
        }
        const logger::DumpParser::Step step = parser.take(link::take(port, logger::kRecordSize));
        switch (step.event) {
        case logger::DumpParser::Event::HeaderStarted:
            if (step.setNumber == 1) showProgress();
            break;
        case logger::DumpParser::Event::SetHeader:
            if (!logged(step.line)) return Outcome::LogFailed;
            listSet(grid, step.setName);
            break;
        case logger::DumpParser::Event::Reading:
            if (!logged(step.line)) return Outcome::LogFailed;
            countRecord(step.setNumber);
            stepProgress(parser.recordTotal());
            break;
        case logger::DumpParser::Event::End:
            return Outcome::Complete;
        case logger::DumpParser::Event::Malformed:
            return Outcome::Failed;
        case logger::DumpParser::Event::Orphan:
            return Outcome::Quiet;
        }
    }
}

} // namespace

// ---- the Download command ----

void MainFm::mnDataLoin_Click() {
    plat::VbMenu* item = menu(QStringLiteral("mnDataLoin"));
    if (!item || item->Checked()) return;
    // Another routine of the link is waiting for the meter: Close below would only be deferred,
    // and the port is not free.
    if (link::busy()) return;

    mnclose_Click();
    Module1.work_mode = kModeLogger;
    FmGrid& grid = *forms::FmGrid;
    grid.Exist_LOG();
    item->setChecked(true);
    Model1_call();
    grid.setCaption(textOf(kTableCaptionId));
    forms::frmgraph2->setCaption(textOf(kGraphCaptionId));

    for (size_t k = 0; k < 4; ++k) {
        grid.Label2[k]->setForeColor(kWhite);
        grid.Label3[k]->setForeColor(kWhite);
        grid.Label2[k]->setEnabled_(false);
        grid.Label3[k]->setEnabled_(false);
    }
    grid.Label4->setEnabled_(false);
    grid.List1->setEnabled_(false);
    grid.MSFlexGrid1->setEnabled_(false);
    for (const char* name :
         {"mnrealtime", "mnrdmoni", "mnopen", "mnsave", "mnprint", "mnprinter_setup"})
        setMenu(*this, name, false);
    for (const char* key : {"open", "save", "print", "start", "pause", "stop", "arr", "moniter"})
        setButton(*this, key, false);
    Picture1->hide();
    for (const char* name : {"mntab", "mngr"})
        if (plat::VbMenu* m = menu(QLatin1String(name))) m->setChecked(true);

    com_search_mode1();
    // The bytes that ended the search are the start of the meter's answer and stay waiting.
    if (Module1.linked == kTrue)
        mode1_receive();
    else
        end_download();
}

void MainFm::mode1_receive() {
    Outcome outcome = Outcome::Quiet;
    {
        link::BusyScope busy;
        outcome = receive(*this);
        closeProgress();
        // The log is flushed before anything is said: lines that never reached the disk make
        // the download incomplete.
        FmGrid& grid = *forms::FmGrid;
        plat::WriteError closeError;
        if (!plat::FileClose(Module1.log_file_no, &closeError) && outcome != Outcome::LogFailed) {
            grid.log_error = closeError;
            outcome = Outcome::LogFailed;
        }
        if (outcome == Outcome::Failed) {
            showMessage(kIncompleteId);
        } else if (outcome == Outcome::Complete) {
            showMessage(kCompleteId);
        } else if (outcome == Outcome::LogFailed) {
            Module1.msg_text =
                files::log_failure_text(kIncompleteId, grid.log_error, grid.log_path);
            plat::MsgBox(Module1.msg_text, plat::vbOKOnly | plat::vbExclamation, kAppTitle);
        }
        end_download();
    }
    // Selecting the last set loads it from the log; the download is over by then, so a Close
    // chosen during the load runs at once, as it does for any load.
    if (outcome != Outcome::Complete) return;
    plat::VbListBox& list = *forms::FmGrid->List1;
    if (list.ListCount() > 0) list.setListIndex(list.ListCount() - 1);
}

void MainFm::end_download() {
    if (plat::VbMenu* item = menu(QStringLiteral("mnDataLoin"))) item->setChecked(false);
    if (MSComm1 && MSComm1->PortOpen()) MSComm1->setPortOpen(false);
    if (Module1.log_file_no > 0) plat::FileClose(Module1.log_file_no);
    Module1.linked = kFalse;

    for (const char* name :
         {"mnfile", "mnedit", "mnview", "mnrealtime", "mndatalogger", "mnoption", "mnwindow",
          "mnhelp", "mntab", "mnopen", "mnsave", "mnprint", "mnprinter_setup"})
        setMenu(*this, name, true);
    for (const char* key : {"open", "save", "print", "start", "pause", "stop", "arr", "comin",
                            "grid", "grap", "help"})
        setButton(*this, key, true);

    FmGrid& grid = *forms::FmGrid;
    for (size_t k = 0; k < 4; ++k) {
        grid.Label2[k]->setEnabled_(true);
        grid.Label3[k]->setEnabled_(true);
    }
    grid.Label4->setEnabled_(true);
    grid.List1->setEnabled_(true);
    grid.MSFlexGrid1->setEnabled_(true);
}

} // namespace velmora
