#pragma once

namespace velmora {

// The program's start: loads the main window (which loads every window hidden), shows it and
// sets the help file. The caller then runs the event loop.
void main_proc();

} // namespace velmora
