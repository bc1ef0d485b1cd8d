#pragma once

// Language ids and the texts of the chosen language on every window.

#include <QLocale>
#include <cstdint>

namespace velmora {

// Windows language id of a locale (1033 for one the table lacks).
int32_t lcidOfLocale(const QLocale& locale);

// Puts the language table's texts on every window. Touching the windows loads them, in this
// order: MainFm, FmGrid, frmGraph, frmgraph2, FmMo, FrmD_1..FrmD_4, frmB, FrmB_2, fmOption,
// frmAbout.
void apply_language();

} // namespace velmora
