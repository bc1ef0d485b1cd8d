/*
 * Handles a Language menu choice: finds the chosen language's id and text file, asks the user to
 * confirm, moves the menu check mark, stores the id and exits the program.
 */
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/language.h"
#include "velmora/shell/mainfm.h"

namespace velmora {

void MainFm::mnLan_Click(int index) {
    if (index < 0 || index > 30) return;
    // Items 0..2 take fixed ids; items 3..30 take the id stored for that menu position.
    static const int32_t fixed[3] = {1033, 1028, 2052};
    const int32_t chosen = index < 3 ? fixed[index] : Module1.lang_menu_lcid[index];
    const QString file =
        plat::Paths::join(languageFolder(), QString::number(chosen) + QStringLiteral(".txt"));
    // A missing text file only shows a message, so nothing is changed or stored.
    if (!Module1State::FileExists(file)) {
        Module1.msg_text = Module1.lang_text(1407);
        plat::MsgBox(Module1.msg_text, plat::vbOKOnly);
        return;
    }
    Module1.msg_text = Module1.lang_text(1408);
    if (plat::MsgBox(Module1.msg_text, plat::vbYesNo | plat::vbQuestion,
                     QStringLiteral("Save File!")) != plat::vbYes)
        return;
    // Clears all 31 marks first, so that only the chosen item stays checked.
    for (int i = 0; i <= 30; ++i)
        if (plat::VbMenu* item = menu(QStringLiteral("mnLan"), i)) item->setChecked(false);
    Module1.lang_id = chosen;
    if (plat::VbMenu* item = menu(QStringLiteral("mnLan"), index)) item->setChecked(true);
    // The new language takes effect at the next start.
    mnexit_Click();
}

} // namespace velmora
