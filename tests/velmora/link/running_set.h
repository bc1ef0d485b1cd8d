#pragma once

// The state Run leaves for a four-channel meter with K types, for tests that tick by hand.

#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

inline void standAsRunLeavesIt(velmora::MainFm& main) {
    using namespace velmora;
    Module1.ch_type = {0, 0, 0, 0};
    Module1.ch_code = "11";
    Module1.ch_on = {kTrue, kTrue, kTrue, kTrue};
    Module1.diff12_on = kTrue;
    Module1.diff34_on = kTrue;
    Module1.linked = kTrue;
    Module1.cfg_ready = kTrue;
    Module1.work_mode = kModeRealTime;
    Module1.rec_no = 1;
    Module1.rec_interval = 1000;
    Module1.slot_tick = 0;
    Module1.clock_first_row = kTrue;
    main.mnrun->setChecked(true);
    main.mnstop->setChecked(false);
}
