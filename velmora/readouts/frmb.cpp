#include "velmora/readouts/frmb.h"

#include "velmora/readouts/panel_close.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"

namespace velmora {

frmB::frmB(int pair, QMdiArea* panelArea)
    : plat::VbForm(pair == 0 ? QStringLiteral("frmB") : QStringLiteral("FrmB_2"), panelArea)
    , m_pair(pair) {
    setCaption(pair == 0 ? QStringLiteral("T1-T2") : QStringLiteral("T3-T4"));
    Label1 = new plat::VbLabel(client(), kNoReading);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Picture2 = new ColourBox(client(), 0);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFrameStyle(QFrame::NoFrame);
    Picture2->lower();
    for (int i = 0; i < 3; ++i) {
        Text1[i] = new plat::VbTextBox(client(), QStringLiteral("0"));
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setLocked(true);
    }
    Move(0, 0, 3825, 720);
}

void frmB::Form_Load() {
    // Size, font and colours come from the options window.
    forms::fmOption.get();
}

void frmB::Form_QueryUnload(int& cancel, int unloadMode) {
    const int own = 4 + m_pair;
    if (unloadMode == plat::vbFormControlMenu) {
        if (viewMark(own)) {
            Hide();
            setViewMark(own, false);
        } else if (viewAllMark()) {
            recheckViewAfterClose(own);
            setViewMark(own, false);
            Hide();
        } else if (!viewMark(2 * m_pair) || !viewMark(2 * m_pair + 1)) {
            setViewMark(own, false);
            Hide();
        }
        cancel = 1;
    } else if (viewMark(own)) {
        setViewMark(own, false);
    }
    focusMainWindow();
}

} // namespace velmora
