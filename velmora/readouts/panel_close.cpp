#include "velmora/readouts/panel_close.h"

#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

#include <array>

namespace velmora {

namespace {

const char* const kItems[6] = {"mnVieT1", "mnVieT2",   "mnVieT3",
                               "mnVieT4", "mnVieT1T2", "mnVieT3T4"};

plat::VbMenu* item(int i) {
    MainFm* main = forms::MainFm.peek();
    return main && i >= 0 && i < 6 ? main->menu(QString::fromLatin1(kItems[i])) : nullptr;
}

bool present(int i) {
    if (i < 4) return Module1.ch_on[i] == kTrue;
    return (i == 4 ? Module1.diff12_on : Module1.diff34_on) == kTrue;
}

// What stays shown when a panel closes: the other channels, and the difference of the other
// pair (or of both pairs' other one for a difference panel).
constexpr std::array<std::array<bool, 6>, 6> kRecheck = {{
    {false, true, true, true, false, true}, // T1
    {true, false, true, true, false, true}, // T2
    {true, true, false, true, true, false}, // T3
    {true, true, true, false, true, false}, // T4
    {true, true, true, true, false, true},  // T1-T2
    {true, true, true, true, true, false},  // T3-T4
}};

} // namespace

bool viewMark(int i) {
    plat::VbMenu* m = item(i);
    return m && m->Checked();
}

void setViewMark(int i, bool checked) {
    if (plat::VbMenu* m = item(i)) m->setChecked(checked);
}

bool viewAllMark() {
    MainFm* main = forms::MainFm.peek();
    plat::VbMenu* m = main ? main->menu(QStringLiteral("mnVieAll")) : nullptr;
    return m && m->Checked();
}

void recheckViewAfterClose(int closedPanel) {
    if (MainFm* main = forms::MainFm.peek())
        if (plat::VbMenu* all = main->menu(QStringLiteral("mnVieAll"))) all->setChecked(false);
    const bool realTime = Module1.work_mode == kModeRealTime;
    for (int i = 0; i < 6; ++i)
        if (kRecheck[closedPanel][i] && (!realTime || present(i))) setViewMark(i, true);
}

void focusMainWindow() {
    if (MainFm* main = forms::MainFm.peek()) main->SetFocus();
}

} // namespace velmora
