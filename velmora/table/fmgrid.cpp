#include "velmora/table/fmgrid.h"

#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

namespace velmora {

namespace {
constexpr double kGraphAreaHeight = 4575; // at the main window's design height 8850
constexpr double kReadingColumn = 4040;   // at the main window's design width 12000
} // namespace

FmGrid::FmGrid(QMdiArea* area)
    : plat::VbForm(QStringLiteral("FmGrid"), area) {
    setCaption(tr("Tabular"));
    plat::setTagOf(this, QStringLiteral("1052"));
    List1 = new plat::VbListBox(client());
    List1->setObjectName(QStringLiteral("List1"));
    for (int i = 0; i < 4; ++i) {
        Label20[i] = new plat::VbLabel(client());
        Label20[i]->setObjectName(QStringLiteral("Label20_%1").arg(i));
        Label21[i] = new plat::VbLabel(client());
        Label21[i]->setObjectName(QStringLiteral("Label21_%1").arg(i));
    }
}

double FmGrid::modeWidth() const {
    const MainFm& main = *forms::MainFm;
    bool running = main.mnrun && main.mnrun->Checked();
    if ((Module1.work_mode == kModeLogger || Module1.work_mode == kModeFile) && !running)
        return main.ScaleWidth();
    return main.ScaleWidth() - kReadingColumn * main.Width() / 12000.0;
}

void FmGrid::Form_Load() {
    const MainFm& main = *forms::MainFm;
    double top = kGraphAreaHeight * main.Height() / 8850.0;
    Move(0, top, modeWidth(), main.ScaleHeight() - top);
    msfl_set();
    Module1.type_letters = {"K", "J", "T", "E", "R", "S", "N"};
    Module1.list_lock = kFalse;
}

void FmGrid::msfl_set() {
    // The grid's colours, lines and font come from the options window.
    forms::fmOption.get();
}

void FmGrid::re_AutoSave() {}

void FmGrid::Form_QueryUnload(int& cancel, int unloadMode) {
    MainFm& main = *forms::MainFm;
    if (unloadMode == plat::vbFormControlMenu) {
        Hide();
        if (auto* m = main.menu(QStringLiteral("mntab"))) m->setChecked(false);
        cancel = 1;
        return;
    }
    re_AutoSave();
    if (auto* m = main.menu(QStringLiteral("mntab"))) m->setChecked(false);
}

void FmGrid::Form_Resize() {
    if (WindowState() == plat::vbMinimized || !forms::MainFm.isLoaded()) return;
    const MainFm& main = *forms::MainFm;
    if (main.WindowState() == plat::vbMinimized) return;
    double top = kGraphAreaHeight * main.Height() / 8850.0;
    Move(Left(), Top(), modeWidth(), main.ScaleHeight() - top);
}

} // namespace velmora
