// File > Print > Graph, File > Print > Table and File > Printer setup: each makes sure a printer
// is installed, shows the print dialog, and the two print commands then print once per copy,
// every copy a document of its own.

#include "platform/dialogs.h"
#include "platform/printer.h"
#include "velmora/files/print_dialog.h"
#include "velmora/files/printouts.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

namespace velmora {

namespace {

constexpr int kTableEmptyId = 1404;
constexpr int kNoPrinterId = 1424;

// False, after saying so, when no printer is installed.
bool printerInstalled() {
    if (plat::PrinterService::instance().anyPrinter()) return true;
    Module1.msg_text = Module1.lang_text(kNoPrinterId);
    plat::MsgBox(Module1.msg_text, plat::vbOKOnly | plat::vbCritical,
                 QStringLiteral("Set up printer"));
    return false;
}

// The same dialog for all three commands: the print dialog without print-to-file, page range
// and selection.
void setUpDialog(cPrnDlg& dlg) {
    dlg.setPrintFlag(1, 0);
    dlg.setPrintFlag(2, plat::PD_HIDEPRINTTOFILE);
    dlg.setPrintFlag(3, plat::PD_NOPAGENUMS);
    dlg.setPrintFlag(4, plat::PD_NOSELECTION);
    dlg.setMinPage(1);
    dlg.setMaxPage(999);
    dlg.setFromPage(1);
    dlg.setToPage(20);
}

} // namespace

void MainFm::mnprigr_Click() {
    if (!printerInstalled()) return;
    const int16_t mode = Module1.work_mode;
    if (mode != kModeRealTime && mode != kModeLogger && mode != kModeFile) return;
    cPrnDlg dlg;
    setUpDialog(dlg);
    if (dlg.ShowPrinterDialog()) {
        for (int copy = 1; copy <= dlg.Copies(); ++copy) {
            // A printer failure ends the real-time graph's copies; the review graph's printout
            // passes over it and the next copy is tried.
            if (mode == kModeRealTime) {
                if (PrintBmp(*forms::frmGraph) == PrintResult::Failed) break;
            } else {
                PrintBmp(*forms::frmgraph2);
            }
        }
    }
    dlg.Free();
}

void MainFm::mnpritab_Click() {
    if (!printerInstalled()) return;
    FmGrid& table = *forms::FmGrid;
    // A data row's T1 cell is never empty ("OFF" when T1 is absent), so an empty one means no
    // data.
    if (!table.Visible() || table.MSFlexGrid1->TextMatrix(1, 3).isEmpty()) {
        Module1.msg_text = Module1.lang_text(kTableEmptyId);
        plat::MsgBox(Module1.msg_text, plat::vbOKOnly | plat::vbExclamation, table.Caption());
        return;
    }
    cPrnDlg dlg;
    setUpDialog(dlg);
    if (dlg.ShowPrinterDialog()) {
        for (int copy = 1; copy <= dlg.Copies(); ++copy)
            if (printTabula(table) == PrintResult::Failed) break;
    }
    dlg.Free();
}

void MainFm::mnprinter_setup_Click() {
    if (!printerInstalled()) return;
    cPrnDlg dlg;
    setUpDialog(dlg);
    // Confirmed choices stay in the printer object for the next printouts.
    dlg.ShowPrinterDialog();
    dlg.Free();
}

} // namespace velmora
