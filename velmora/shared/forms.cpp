/*
 * Defines the program's window instances, each a FormRef whose lambda builds the window on first
 * use. The MDI children's lambdas dereference MainFm, so touching any of them first creates the
 * main window. The panels' lambdas dereference FmMo, so a panel brings up the reading window
 * first, and that window needs MainFm in turn. FrmD_n maps a channel number to its panel;
 * destroyAll frees every window, each child before the window that holds it.
 */
#include "velmora/shared/forms.h"

#include "velmora/graph/frmgraph.h"
#include "velmora/link/fmsecomport.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/fmloading.h"
#include "velmora/shell/form1.h"
#include "velmora/shell/frmabout.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

namespace velmora::forms {

using plat::FormRef;

// Built with no parent, so every other window can be created from it.
FormRef<velmora::MainFm> MainFm([] { return new velmora::MainFm; });
// Because MainFm-> sits inside the lambda, creating FmGrid creates MainFm first if it does not
// exist yet.
FormRef<velmora::FmGrid> FmGrid([] { return new velmora::FmGrid(MainFm->mdiArea()); });
FormRef<velmora::frmGraph> frmGraph([] { return new velmora::frmGraph(MainFm->mdiArea()); });
FormRef<velmora::frmgraph2> frmgraph2([] { return new velmora::frmgraph2(MainFm->mdiArea()); });
FormRef<velmora::FmMo> FmMo([] { return new velmora::FmMo(MainFm->mdiArea()); });
// Each panel gets its channel number and FmMo's panelArea as parent.
FormRef<velmora::FrmD> FrmD_1([] { return new velmora::FrmD(0, FmMo->panelArea()); });
FormRef<velmora::FrmD> FrmD_2([] { return new velmora::FrmD(1, FmMo->panelArea()); });
FormRef<velmora::FrmD> FrmD_3([] { return new velmora::FrmD(2, FmMo->panelArea()); });
FormRef<velmora::FrmD> FrmD_4([] { return new velmora::FrmD(3, FmMo->panelArea()); });
// Channel 0 is named frmB and channel 1 FrmB_2.
FormRef<velmora::frmB> frmB([] { return new velmora::frmB(0, FmMo->panelArea()); });
FormRef<velmora::frmB> FrmB_2([] { return new velmora::frmB(1, FmMo->panelArea()); });
FormRef<velmora::fmOption> fmOption([] { return new velmora::fmOption; });
FormRef<velmora::frmAbout> frmAbout([] { return new velmora::frmAbout; });
FormRef<velmora::FmLoading> FmLoading([] { return new velmora::FmLoading; });
FormRef<velmora::form1> form1([] { return new velmora::form1; });
FormRef<velmora::FmSecomport> FmSecomport([] { return new velmora::FmSecomport; });

// Any n other than 1, 2 or 3, negative or larger ones included, gives channel 0's panel.
FormRef<velmora::FrmD>& FrmD_n(int n) {
    switch (n) {
    case 1:
        return FrmD_2;
    case 2:
        return FrmD_3;
    case 3:
        return FrmD_4;
    default:
        return FrmD_1;
    }
}

void destroyAll() {
    // Children first: the panels live inside the reading window, the MDI children inside the
    // main window.
    FrmD_1.destroy();
    FrmD_2.destroy();
    FrmD_3.destroy();
    FrmD_4.destroy();
    frmB.destroy();
    FrmB_2.destroy();
    // FmMo goes only after the six panels inside its panelArea.
    FmMo.destroy();
    FmGrid.destroy();
    frmGraph.destroy();
    frmgraph2.destroy();
    fmOption.destroy();
    frmAbout.destroy();
    FmLoading.destroy();
    FmSecomport.destroy();
    form1.destroy();
    // MainFm goes last, after every window whose lambda uses its mdiArea.
    MainFm.destroy();
}

} // namespace velmora::forms
