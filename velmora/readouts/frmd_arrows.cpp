// A channel panel's arrow buttons: the unit of all four channels, the channel's type, and its
// Rel, Hi and Low values, one step per click.

#include "platform/mscomm.h"
#include "velmora/readouts/frmd.h"
#include "velmora/readouts/readouts_logic.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

#include <QPointer>

namespace velmora {

namespace {
enum Arrow : int { kUnit = 0, kType = 1, kRel = 2, kHi = 3, kLow = 4 };
enum Box : int { kTypeBox = 1, kUnitBox = 2, kLowBox = 3, kRelBox = 4, kHiBox = 5 };

// Set while a Unit click restarts a measurement. The restart waits for the meter with window
// messages running; a Unit click on another panel meanwhile would stop and start the run
// again from inside the first restart, so it is ignored.
bool g_unitRestart = false;
} // namespace

void FrmD::Command1_Click(int index) {
    step(index, true);
}

void FrmD::Command2_Click(int index) {
    step(index, false);
}

void FrmD::step(int index, bool up) {
    const size_t n = size_t(m_channel);
    switch (index) {
    case kUnit:
        stepUnit(up);
        return; // puts the focus itself (the panel may have gone during a restart)
    case kType:
        // A refused step returns at once and leaves the focus on the button.
        if (Module1.type_max < 0 || Module1.type_max > 6) return;
        if (m_channel != 0 && Module1.common_type == QLatin1String("1")) return;
        stepType(up);
        break;
    case kRel:
        Text1[kRelBox]->setText_(readouts::stepRel(Text1[kRelBox]->Text(), up));
        break;
    case kHi:
        Text1[kHiBox]->setText_(readouts::stepLimit(Text1[kHiBox]->Text(), Text1[kLowBox]->Text(),
                                                    true, up, Module1.range_hi[n],
                                                    Module1.range_lo[n]));
        break;
    case kLow:
        Text1[kLowBox]->setText_(readouts::stepLimit(Text1[kLowBox]->Text(), Text1[kHiBox]->Text(),
                                                     false, up, Module1.range_hi[n],
                                                     Module1.range_lo[n]));
        break;
    default:
        return;
    }
    Text1[kUnitBox]->setFocus();
}

void FrmD::stepUnit(bool up) {
    if (g_unitRestart) return;
    const int unit = readouts::unitOfLabel(Text1[kUnitBox]->Text());
    if (unit >= 0) {
        const int next = readouts::nextUnit(unit, up);
        for (int k = 0; k < 4; ++k)
            Module1.ch_unit[size_t(k)] = int16_t(next);
        for (int k = 0; k < 4; ++k)
            forms::FrmD_n(k)->Text1[kUnitBox]->setText_(deg_label(next));
    }

    MainFm& main = *forms::MainFm;
    QPointer<FrmD> self(this);
    if (main.mnrun->Checked()) {
        // The new run's link set-up reads the units back from the Unit boxes written above.
        main.mnstop_Click();
        Command1[kUnit]->setEnabled_(false);
        Command2[kUnit]->setEnabled_(false);
        g_unitRestart = true;
        main.mnrun_Click();
        g_unitRestart = false;
        if (self) {
            Command1[kUnit]->setEnabled_(true);
            Command2[kUnit]->setEnabled_(true);
        }
    }
    if (main.mnpause->Checked()) main.mnstop_Click();
    for (int k = 0; k < 4; ++k)
        if (FrmD* panel = forms::FrmD_n(k).peek()) panel->settype();
    if (self) Text1[kUnitBox]->setFocus();
}

void FrmD::stepType(bool up) {
    Module1State& m = Module1;
    const size_t n = size_t(m_channel);
    const int16_t type = readouts::stepType(m.ch_type[n], m.type_max, up);
    m.ch_type[n] = type;
    Text1[kTypeBox]->setText_(m.type_letters[size_t(type)]);
    hi_lo();

    // T1 under the common type carries the other present channels along.
    if (m_channel == 0 && m.common_type == QLatin1String("1")) {
        int followers = 0;
        if (m.ch_code == QLatin1String("01"))
            followers = 1;
        else if (m.ch_code == QLatin1String("10"))
            followers = 2;
        else if (m.ch_code == QLatin1String("11"))
            followers = 3;
        for (int k = 1; k <= followers; ++k) {
            m.ch_type[size_t(k)] = m.ch_type[0];
            FrmD& panel = *forms::FrmD_n(k);
            panel.Text1[kTypeBox]->setText_(m.type_letters[size_t(type)]);
            panel.hi_lo();
        }
    }

    MainFm& main = *forms::MainFm;
    if (main.MSComm1 && main.MSComm1->PortOpen() && m.linked != 0 && m.work_mode == kModeRealTime) {
        main.SetInt_checks();
        m.type_mismatch = 0;
    }
}

} // namespace velmora
