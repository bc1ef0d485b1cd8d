#pragma once

// The View menu's marks of the six readout panels, kept in line with what a panel close leaves
// shown. Items: 0..3 = T1..T4, 4 = T1-T2, 5 = T3-T4.

namespace velmora {

bool viewMark(int item);
void setViewMark(int item, bool checked);
bool viewAllMark();

// A panel closed while View All is checked: View All goes, and the single items of what stays
// shown are checked (in real time only those of present channels and differences).
void recheckViewAfterClose(int closedPanel);

// The main window takes the keyboard focus after a panel's close.
void focusMainWindow();

} // namespace velmora
