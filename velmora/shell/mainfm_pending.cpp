// Commands of the main window whose areas are not written yet. Each does the least that its
// callers rely on; the area that owns it replaces the body here by its own file.

#include "velmora/shell/mainfm.h"

namespace velmora {

// Asks for a data file and shows it through Model2_call (completed with the data files).
void MainFm::mnOpen_Click() {}
// Saves the selected set (completed with the data files).
void MainFm::mnsaveData_Click() {}
// Saves the mode's graph as a picture (completed with the data files).
void MainFm::mnsaveBmp_Click() {}
// Prints the graph (completed with printing).
void MainFm::mnprigr_Click() {}
// Prints the table (completed with printing).
void MainFm::mnpritab_Click() {}
// Sets the printer up (completed with printing).
void MainFm::mnprinter_setup_Click() {}

// Downloads the logger memory (completed with the meter link).
void MainFm::mnDataLoin_Click() {}

// The automatic vertical scale of the mode's graph (completed with the graph area).
void MainFm::Tick_text() {}

} // namespace velmora
