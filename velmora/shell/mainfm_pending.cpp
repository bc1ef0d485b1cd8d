// Commands of the main window whose areas are not written yet. Each does the least that its
// callers rely on; the area that owns it replaces the body here by its own file.

#include "velmora/shell/mainfm.h"

namespace velmora {

// Saves the mode's graph as a picture (completed with the data files).
void MainFm::mnsaveBmp_Click() {}

} // namespace velmora
