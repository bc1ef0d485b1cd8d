// The work-mode windows and the View commands. The child windows are loaded hidden at start-up
// and are afterwards only shown and hidden; the View marks mirror what is shown (the windows'
// own close handlers clear the mark of a window the user closes).

#include "velmora/shell/mainfm.h"

#include "platform/flexgrid.h"

#include "platform/vbfmt.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/table/fmgrid.h"

#include <cmath>

namespace velmora {

namespace {
constexpr int kPanelT1T2 = 4;
constexpr int kPanelT3T4 = 5;
constexpr int kPanels = 6;
constexpr int kRecordsPerDivisionPage = 25; // divisions across one graph page

// The text of an id, passed through msg_text as every caption assignment does.
QString captionText(int id) {
    Module1.msg_text = Module1.lang_text(id);
    return Module1.msg_text;
}

void showIfHidden(plat::VbForm& f) {
    if (!f.Visible()) f.Show();
}
} // namespace

plat::VbForm& MainFm::panel(int i) {
    switch (i) {
    case kPanelT1T2:
        return *forms::frmB;
    case kPanelT3T4:
        return *forms::FrmB_2;
    default:
        return *forms::FrmD_n(i);
    }
}

double MainFm::panelSlotTop(int i) const {
    // Every panel keeps its own slot, whether or not the panels above it are shown.
    const double u = forms::FrmD_1->Height();
    if (i < 4) return i * u;
    if (i == kPanelT1T2) return 4 * u;
    return 4 * u + forms::frmB->Height();
}

void MainFm::movePanelToSlot(int i) {
    plat::VbForm& p = panel(i);
    p.Move(0, panelSlotTop(i), p.Width(), p.Height());
}

void MainFm::stackPanels() {
    for (int i = 0; i < kPanels; ++i)
        movePanelToSlot(i);
}

int MainFm::tableRows() const {
    return forms::FmGrid->MSFlexGrid1->Rows();
}

void MainFm::Model0_call() {
    forms::FmGrid->Show();
    // The table may still carry the caption of the logger or file mode that Run closed.
    forms::FmGrid->setCaption(captionText(1052));
    forms::FmMo->Show();
    mnVieAll_Click();
    m_mntab->setChecked(true);
    m_mngr->setChecked(true);
    m_mnVieAll->setChecked(true);
    forms::FmMo->MONI_DIS();
    forms::frmGraph->Show();
}

void MainFm::Model1_call() {
    forms::frmgraph2->Show();
    forms::FmGrid->Show();
    forms::frmgraph2->RE_display();
}

void MainFm::Model2_call() {
    forms::frmgraph2->Show();
    forms::FmGrid->Show();
    if (forms::frmgraph2->Visible()) forms::frmgraph2->setCaption(captionText(1058));
    if (forms::FmGrid->Visible()) forms::FmGrid->setCaption(captionText(1054));
    forms::FmGrid->DATA_SET2();
}

void MainFm::toolmonitor() {
    FmMo& mo = *forms::FmMo;
    if (mo.Visible()) {
        mo.Hide();
        for (int i = 0; i < kPanels; ++i) {
            panel(i).Hide();
            viewMark(i)->setChecked(false);
        }
        m_mnVieAll->setChecked(false);
        return;
    }
    mo.Show();
    // Outside these modes the panels keep the visibility they had.
    if (Module1.work_mode == kModeRealTime || Module1.work_mode == kModeIdle) mnVieAll_Click();
}

void MainFm::mnVieAll_Click() {
    FmMo& mo = *forms::FmMo;
    if (Module1.work_mode != kModeRealTime) {
        if (!m_mnVieAll->Checked()) {
            m_mnVieAll->setChecked(true);
            for (int i = 0; i < kPanels; ++i)
                viewMark(i)->setChecked(false);
            showIfHidden(mo);
            for (int i = 0; i < kPanels; ++i)
                showIfHidden(panel(i));
        }
        stackPanels();
        SetFocus();
        return;
    }

    if (m_mnVieAll->Checked()) {
        m_mnVieAll->setChecked(false);
        mo.Hide();
        return;
    }
    m_mnVieAll->setChecked(true);
    for (int i = 0; i < kPanels; ++i)
        viewMark(i)->setChecked(false);
    // The panels of the channels the meter reports: T1..T4, then T1-T2 and T3-T4.
    static const struct {
        const char* code;
        bool shown[kPanels];
    } kByCode[] = {
        {"00", {true, false, false, false, false, false}},
        {"01", {true, true, false, false, true, false}},
        {"10", {true, true, true, false, true, false}},
        {"11", {true, true, true, true, true, true}},
    };
    for (const auto& row : kByCode) {
        if (Module1.ch_code != QLatin1String(row.code)) continue;
        showIfHidden(mo);
        for (int i = 0; i < kPanels; ++i) {
            if (row.shown[i])
                showIfHidden(panel(i));
            else
                panel(i).Hide();
        }
        break;
    }
    stackPanels();
    SetFocus();
}

void MainFm::viewChannel(int n) {
    const int pair = n < 2 ? kPanelT1T2 : kPanelT3T4;
    auto hideUnmarkedOthers = [this, n] {
        for (int j = 0; j < kPanels; ++j)
            if (j != n && !viewMark(j)->Checked()) panel(j).Hide();
    };
    FmMo& mo = *forms::FmMo;
    if (Module1.work_mode != kModeRealTime) {
        if (m_mnVieAll->Checked()) {
            m_mnVieAll->setChecked(false);
            hideUnmarkedOthers();
        }
        showIfHidden(mo);
        viewMark(n)->setChecked(true);
        showIfHidden(panel(n));
    } else if (viewMark(n)->Checked()) {
        // Without the channel its difference has no meaning either.
        viewMark(n)->setChecked(false);
        panel(n).Hide();
        viewMark(pair)->setChecked(false);
        panel(pair).Hide();
    } else if (Module1.ch_on[size_t(n)] == kFalse) {
        return; // a channel the meter does not report: nothing at all
    } else {
        if (!mo.Visible() || m_mnVieAll->Checked()) {
            showIfHidden(mo);
            m_mnVieAll->setChecked(false);
            hideUnmarkedOthers();
        }
        viewMark(n)->setChecked(true);
        showIfHidden(panel(n));
    }
    movePanelToSlot(n);
    SetFocus();
}

void MainFm::viewPair(int pair) {
    const int self = pair == 0 ? kPanelT1T2 : kPanelT3T4;
    const int other = pair == 0 ? kPanelT3T4 : kPanelT1T2;
    const int first = pair == 0 ? 0 : 2;
    plat::VbMenu* mark = viewMark(self);
    if (Module1.work_mode != kModeRealTime || !mark->Checked()) {
        if (m_mnVieAll->Checked()) {
            m_mnVieAll->setChecked(false);
            for (int j = 0; j < 4; ++j)
                if (!viewMark(j)->Checked()) panel(j).Hide();
            if (!viewMark(other)->Checked()) panel(other).Hide();
        }
        mark->setChecked(true);
        // A difference is shown only with both of its channels.
        if (viewMark(first)->Checked() && viewMark(first + 1)->Checked()) {
            showIfHidden(panel(self));
        } else {
            mark->setChecked(false);
            panel(self).Hide();
        }
    } else {
        mark->setChecked(false);
        panel(self).Hide();
    }
    movePanelToSlot(self);
    SetFocus();
}

void MainFm::mnVieT1_Click() {
    viewChannel(0);
}
void MainFm::mnVieT2_Click() {
    viewChannel(1);
}
void MainFm::mnVieT3_Click() {
    viewChannel(2);
}
void MainFm::mnVieT4_Click() {
    viewChannel(3);
}
void MainFm::mnVieT1T2_Click() {
    viewPair(0);
}
void MainFm::mnVieT3T4_Click() {
    viewPair(1);
}

QString MainFm::lastGraphPage(int rows, const QString& timeInterval, bool realTime) {
    const double ti = vb::Val(timeInterval);
    if (!(ti > 0)) return {};
    const double x = (rows - 2) / double(kRecordsPerDivisionPage) / ti;
    if (!std::isfinite(x)) return {};
    const double whole = std::floor(x);
    const double page = realTime ? whole + 1 : whole + (x != whole ? 1 : 0);
    return QString::number(page, 'f', 0);
}

void MainFm::mngr_Click() {
    frmGraph& live = *forms::frmGraph;
    frmgraph2& review = *forms::frmgraph2;
    if (m_mngr->Checked()) {
        m_mngr->setChecked(false);
        if (review.Visible()) review.Hide();
        if (live.Visible()) live.Hide();
    } else {
        m_mngr->setChecked(true);
        switch (Module1.work_mode) {
        case kModeLogger:
            review.setCaption(captionText(1057));
            review.Show();
            break;
        case kModeFile:
            review.setCaption(captionText(1058));
            review.Show();
            break;
        default:
            live.setCaption(captionText(1056));
            live.Show();
            break;
        }
    }

    // Nothing more while T1's maximum or minimum is not shown.
    const FmGrid& grid = *forms::FmGrid;
    if (grid.Label20[0]->text().isEmpty() || grid.Label21[0]->text().isEmpty()) return;

    GraphWindow* graph = nullptr;
    if (Module1.work_mode == kModeRealTime)
        graph = &live;
    else if (Module1.work_mode == kModeLogger || Module1.work_mode == kModeFile)
        graph = &review;
    if (graph) {
        const QString page =
            lastGraphPage(tableRows(), graph->Text1[2]->Text(), Module1.work_mode == kModeRealTime);
        // An interval that is no number above 0 gives no page; the graph stays where it is.
        if (!page.isEmpty()) {
            // Two writes, so that the box's change handler runs also when the page does not
            // change.
            graph->Text1[0]->setText_(QStringLiteral("0"));
            graph->Text1[0]->setText_(page);
        }
    }
    Tick_text();
}

void MainFm::mntab_Click() {
    FmGrid& grid = *forms::FmGrid;
    if (m_mntab->Checked()) {
        m_mntab->setChecked(false);
        grid.Hide();
        return;
    }
    m_mntab->setChecked(true);
    grid.Show();
    switch (Module1.work_mode) {
    case kModeLogger:
        grid.setCaption(captionText(1053));
        break;
    case kModeFile:
        grid.setCaption(captionText(1054));
        break;
    default:
        grid.setCaption(captionText(1052));
        break;
    }
}

} // namespace velmora
