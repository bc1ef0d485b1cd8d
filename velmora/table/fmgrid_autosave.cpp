// The save prompt that runs before the current data is closed: every listed real-time or
// logger set without a saved data file is offered for saving, one question per set.

#include "platform/dialogs.h"
#include "velmora/files/data_files.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_rules.h"

#include <QCoreApplication>

namespace velmora {

namespace {

constexpr int kNotSavedId = 1423;
const QString kPromptTitle = QStringLiteral("Save File!");

// Moves the list's selection without loading the set it lands on.
void selectWithoutLoading(plat::VbListBox& list, int index) {
    const int16_t before = Module1.list_lock;
    Module1.list_lock = kTrue;
    list.setListIndex(index);
    Module1.list_lock = before;
}

// Asks about one set unless a data file of that name is in the current folder, where the save
// dialog leaves the process after a save, and holds all the rows the table shows (a set saved
// during a pause may have grown since). A Yes saves the set that the list has selected, also
// while the table window is hidden. A save that was cancelled or failed asks again: the set
// is gone once the caller removes it, so only a No lets it go unsaved.
void offerToSave(const QString& baseName, int rows) {
    if (baseName.isEmpty()) return; // no set name to save or look for
    if (files::saved_whole(baseName + QStringLiteral(".xls"), rows) ||
        files::saved_whole(baseName + QStringLiteral(".txt"), rows))
        return;
    const QString text =
        QLatin1Char('(') + baseName + QStringLiteral(").") + Module1.lang_text(kNotSavedId);
    while (plat::MsgBox(text, plat::vbYesNo | plat::vbQuestion, kPromptTitle) == plat::vbYes)
        if (forms::MainFm->save_selected_set()) return;
}

} // namespace

void FmGrid::re_AutoSave() {
    const int16_t mode = Module1.work_mode;
    // Opened files came from files: nothing to offer.
    if (mode == kModeFile) return;
    // A Close run from inside a question (window events run while it is up) finds the list
    // being walked already.
    static bool busy = false;
    if (busy) return;
    busy = true;

    plat::VbListBox& list = *List1;
    const bool pairs = mode == kModeRealTime || mode == kModeLogger;
    while (list.ListCount() > 0) {
        QCoreApplication::processEvents();
        if (list.ListCount() == 0) break;
        // Selecting the title item loads the set, so that Save finds it in the table.
        Module1.list_lock = kFalse;
        list.setListIndex(0);
        if (!pairs) {
            offerToSave(save_base_name(QString(), list.List(0)), MSFlexGrid1->Rows() - 2);
            list.RemoveItem(0);
            continue;
        }
        if (list.ListCount() < 2) {
            // A title without its name item is no set.
            list.RemoveItem(0);
            continue;
        }
        // Title item, then the name item that Save takes the set from.
        selectWithoutLoading(list, 0);
        const QString title = list.List(0);
        selectWithoutLoading(list, 1);
        offerToSave(save_base_name(title, list.List(1)), MSFlexGrid1->Rows() - 2);
        selectWithoutLoading(list, 0);
        list.RemoveItem(0);
        list.RemoveItem(0);
    }
    busy = false;
}

} // namespace velmora
