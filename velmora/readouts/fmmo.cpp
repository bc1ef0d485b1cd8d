#include "velmora/readouts/fmmo.h"

#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shared/forms.h"
#include "velmora/shell/mainfm.h"

#include <QMdiArea>

namespace velmora {

FmMo::FmMo(QMdiArea* area)
    : plat::VbForm(QStringLiteral("FmMo"), area) {
    setCaption(tr("Reading"));
    plat::setTagOf(this, QStringLiteral("1055"));
    m_panels = new QMdiArea(this);
    m_panels->setObjectName(QStringLiteral("FmMo_panels"));
    m_panels->setBackground(plat::vbColor(0x8000000C));
    setClientWidget(m_panels);
}

void FmMo::Form_Load() {
    const MainFm& main = *forms::MainFm;
    double width = 4040 * main.Width() / 12000.0;
    Move(main.ScaleWidth() - width, 0, width, main.ScaleHeight());
    // The six panels load now and are stacked from the top.
    double top = 0;
    for (int n = 0; n < 4; ++n) {
        FrmD& p = *forms::FrmD_n(n);
        p.setTop(top);
        top += p.Height();
    }
    forms::frmB->setTop(top);
    top += forms::frmB->Height();
    forms::FrmB_2->setTop(top);
}

void FmMo::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode == plat::vbFormControlMenu) {
        MainFm& main = *forms::MainFm;
        plat::VbMenu* all = main.menu(QStringLiteral("mnVieAll"));
        if (all && all->Checked()) {
            all->setChecked(false);
        } else {
            for (const char* name :
                 {"mnVieT1", "mnVieT2", "mnVieT3", "mnVieT4", "mnVieT1T2", "mnVieT3T4"})
                if (plat::VbMenu* item = main.menu(QLatin1String(name))) item->setChecked(false);
        }
        Hide();
        cancel = 1;
        return;
    }
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n).unload(unloadMode);
    forms::frmB.unload(unloadMode);
    forms::FrmB_2.unload(unloadMode);
}

} // namespace velmora
