#pragma once

// The default instances of Velmora's windows. Touching one (forms::FmGrid->...) creates and
// loads it, as the program's start-up relies on.

#include "platform/formref.h"

namespace velmora {

class MainFm;
class FmGrid;
class frmGraph;
class frmgraph2;
class FmMo;
class FrmD;
class frmB;
class fmOption;
class frmAbout;
class FmLoading;
class form1;
class FmSecomport;

namespace forms {
extern plat::FormRef<velmora::MainFm> MainFm;
extern plat::FormRef<velmora::FmGrid> FmGrid;
extern plat::FormRef<velmora::frmGraph> frmGraph;
extern plat::FormRef<velmora::frmgraph2> frmgraph2;
extern plat::FormRef<velmora::FmMo> FmMo;
extern plat::FormRef<velmora::FrmD> FrmD_1;
extern plat::FormRef<velmora::FrmD> FrmD_2;
extern plat::FormRef<velmora::FrmD> FrmD_3;
extern plat::FormRef<velmora::FrmD> FrmD_4;
extern plat::FormRef<velmora::frmB> frmB;
extern plat::FormRef<velmora::frmB> FrmB_2;
extern plat::FormRef<velmora::fmOption> fmOption;
extern plat::FormRef<velmora::frmAbout> frmAbout;
extern plat::FormRef<velmora::FmLoading> FmLoading;
extern plat::FormRef<velmora::form1> form1;
extern plat::FormRef<velmora::FmSecomport> FmSecomport;

// Channel panel of channel n (0..3).
plat::FormRef<velmora::FrmD>& FrmD_n(int n);

// Frees every window without asking (end of the program, tests).
void destroyAll();
} // namespace forms

} // namespace velmora
