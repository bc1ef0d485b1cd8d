#pragma once

// The main window: the MDI frame with the menus, the tool bar's sampling-rate boxes, the
// acquisition timer, and the start-up and exit steps of the program.

#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/vbform.h"

#include <QToolBar>
#include <array>

class QMdiArea;

namespace velmora {

class MainFm : public plat::VbForm {
    Q_OBJECT
public:
    MainFm();

    QMdiArea* mdiArea() const { return m_mdi; }
    plat::MenuRegistry& menus() { return m_menus; }
    plat::VbMenu* menu(const QString& name, int index = -1) const {
        return m_menus.item(name, index);
    }

    // The help file the F1 key opens.
    QString helpFile() const { return m_helpFile; }

    // Sampling minutes (0) and seconds (1).
    std::array<plat::VbTextBox*, 2> Text1{};
    // The sampling-rate area of the tool bar.
    QWidget* Picture1 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    plat::VbTimer* Timer1 = nullptr;

    // Menu items used across the program.
    plat::VbMenu* mnclose = nullptr;
    plat::VbMenu* mnexit = nullptr;
    plat::VbMenu* mnrun = nullptr;
    plat::VbMenu* mnpause = nullptr;
    plat::VbMenu* mnstop = nullptr;
    plat::VbMenu* mnArr_icons = nullptr;

    // File > Close: ends the current work mode and returns the program to idle.
    void mnclose_Click();
    // File > Exit and the tool-bar key "comin".
    void mnexit_Click();
    // Language menu item 0..30: stores the choice and ends the program (mainfm_language.cpp).
    void mnLan_Click(int index);

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    void buildMenus();
    void buildToolBar();
    void loadIcon();

    QMdiArea* m_mdi = nullptr;
    plat::MenuRegistry m_menus;
    QString m_helpFile;
};

} // namespace velmora
