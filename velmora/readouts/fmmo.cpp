#include "velmora/readouts/fmmo.h"

#include "platform/beeper.h"
#include "platform/vbfmt.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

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

namespace {
// Twips per vertical unit of the window's own scale.
constexpr double kScaleY = 1.020202;
constexpr double kChannelPanelTwips = 1245;
constexpr double kDifferencePanelTwips = 1020;
} // namespace

void FmMo::Form_Load() {
    const MainFm& main = *forms::MainFm;
    const double wRatio = main.Width() / 12000.0;
    Move(main.ScaleWidth() - wRatio * 4040, 0, wRatio * 4040, main.ScaleHeight());
    placePanels();
    m_lastW = 3915;
    m_lastH = 6822.179f;
}

void FmMo::Form_Resize() {
    const MainFm* main = forms::MainFm.peek();
    if (!main) return;
    if (main->WindowState() == plat::vbMinimized || WindowState() == plat::vbMinimized) return;
    placePanels();
}

void FmMo::placePanels() {
    const MainFm& main = *forms::MainFm;
    double channelHeight = main.Height() / 8850.0 * kChannelPanelTwips;
    double differenceHeight = main.Height() / 8850.0 * kDifferencePanelTwips;
    if (m_lastW != 0) {
        const double inner = ScaleHeight() / kScaleY;
        channelHeight = inner / double(m_lastH) * kChannelPanelTwips;
        differenceHeight = inner / double(m_lastH) * kDifferencePanelTwips;
    }
    // The slots come out a little taller in sum than the window's inner height, which in a
    // large window puts the last panel's bottom out of sight; they shrink to that height.
    const double total = 4 * channelHeight + 2 * differenceHeight;
    if (m_lastW != 0 && total > ScaleHeight() && ScaleHeight() > 0) {
        const double fit = ScaleHeight() / total;
        channelHeight *= fit;
        differenceHeight *= fit;
    }
    const double width = ScaleWidth();
    // Hidden panels keep their slots: all four channel slots are measured with T1's height.
    double top = 0;
    for (int n = 0; n < 4; ++n) {
        forms::FrmD_n(n)->Move(0, top, width, channelHeight);
        top += channelHeight;
    }
    forms::frmB->Move(0, top, width, differenceHeight);
    forms::FrmB_2->Move(0, top + differenceHeight, width, differenceHeight);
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

void FmMo::Beep_h() {
    plat::beeper().tone(2200, 125);
}

void FmMo::MONI_DIS() {
    const plat::VbFlexGrid& grid = *forms::FmGrid->MSFlexGrid1;
    FrmD& t1 = *forms::FrmD_1;
    FrmD& t2 = *forms::FrmD_2;
    frmB& diff = *forms::frmB;
    const int lastRow = grid.Rows() - 2;
    for (int i = 1; i <= lastRow; ++i) {
        t1.Label1->setCaption(grid.TextMatrix(i, 3));
        t2.Label1->setCaption(grid.TextMatrix(i, 4));
        diff.Label1->setCaption(grid.TextMatrix(i, 7));
        diff.Text1[0]->setText_(t1.Label1->Caption());
        diff.Text1[1]->setText_(diff.Label1->Caption());
        diff.Text1[2]->setText_(t2.Label1->Caption());
        // Cells that are no number ("+OL", "OFF") count as 0. The count box follows the rows,
        // so that an average the panel continues afterwards divides by what the sum holds.
        for (FrmD* panel : {&t1, &t2}) {
            const double sum = vb::Val(panel->Text8->Text()) + vb::Val(panel->Label1->Caption());
            panel->Text8->setText_(vb::CStrDouble(sum));
            panel->Text3->setText_(QString::number(i));
            panel->Text1[0]->setText_(
                vb::FormatDouble(vb::Val(panel->Text8->Text()) / i, QStringLiteral("###0.0")));
        }
    }
}

} // namespace velmora
