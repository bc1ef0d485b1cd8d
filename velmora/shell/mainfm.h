#pragma once

// The main window: the MDI frame with the menus, the tool bar and its sampling-rate boxes, the
// acquisition timer, the start-up and exit steps of the program, and the View commands that
// show and hide the work-mode windows.

#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/vbform.h"

#include <QToolBar>
#include <array>

class QMdiArea;
namespace plat {
class MSComm;
}

namespace velmora {

class MainFm : public plat::VbForm {
    Q_OBJECT
public:
    MainFm();
    ~MainFm() override;

    QMdiArea* mdiArea() const { return m_mdi; }
    plat::MenuRegistry& menus() { return m_menus; }
    plat::VbMenu* menu(const QString& name, int index = -1) const {
        return m_menus.item(name, index);
    }

    // The help file the F1 key opens.
    QString helpFile() const { return m_helpFile; }

    // Sampling minutes (0) and seconds (1).
    std::array<plat::VbTextBox*, 2> Text1{};
    // The caption of the sampling-rate boxes.
    plat::VbLabel* Label1 = nullptr;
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

    // The tool-bar button of `key` ("open", "save", ..., exact and case-sensitive); nullptr
    // for any other key. Its data() holds the key, its "vbTag" the text id of its tool tip.
    QAction* toolButton(const QString& key) const;
    // The button keys from left to right.
    static const QStringList& toolButtonKeys();

    // Shows the sub-menu `name` of the registry as a pop-up at the pointer and returns when it
    // closes; a chosen item has run its command by then. Unknown names show nothing.
    void PopupMenu(const QString& name);

    // ---- tool bar ----
    // A left click on the button with this key. Unknown keys do nothing.
    void Toolbar1_ButtonClick(const QString& key);
    // A mouse button (1 left, 2 right, 4 middle) released over the tool bar: the right one
    // shows the print menu as a pop-up.
    void Toolbar1_MouseUp(int button);

    // ---- File ----
    // File > Close: ends the current work mode and returns the program to idle.
    void mnclose_Click();
    // File > Exit and the tool-bar key "comin".
    void mnexit_Click();
    void mnOpen_Click();
    // File > Save > Data: the set shown in the table window, when that window is shown.
    void mnsaveData_Click();
    // The save itself, also for the save prompt of Close, which saves a set whose window is
    // hidden: the set selected in the list, under a name chosen in the save dialog. True only
    // when the file was written; false after a cancelled dialog, when no set is selected, or
    // when the file could not be written (each said to the user but the cancel).
    bool save_selected_set();
    void mnsaveBmp_Click();
    void mnprigr_Click();
    void mnpritab_Click();
    void mnprinter_setup_Click();
    // Items of the tool bar's pop-up menus "pop" and "pop_print".
    void pop_savedata_Click();
    void pop_savebmp_Click();
    void pop_printgraph_Click();
    void pop_printtabular_Click();

    // ---- Edit ----
    // Deletes the selected real-time data set (real time only, not while running or paused).
    void mncrtime_Click();
    // Presses the Review button of the mode's graph when that graph is shown.
    void mnreview_Click();

    // ---- View and the work-mode windows ----
    void Model0_call();
    void Model1_call();
    void Model2_call();
    // The tool-bar reading-window button: hides the reading window or shows it.
    void toolmonitor();
    void mnVieAll_Click();
    void mnVieT1_Click();
    void mnVieT2_Click();
    void mnVieT3_Click();
    void mnVieT4_Click();
    void mnVieT1T2_Click();
    void mnVieT3T4_Click();
    void mngr_Click();
    void mntab_Click();
    // The page View > Graph moves a graph to: the last page of a table of `rows` grid rows
    // (header and trailing empty row included) at `timeInterval` records a division, as a
    // whole number. The real-time graph counts a completely filled last page as one more page.
    // Empty when the interval is not a number above 0.
    static QString lastGraphPage(int rows, const QString& timeInterval, bool realTime);
    // The automatic vertical scale of the mode's graph.
    void Tick_text();

    // ---- Real time, Data logger ----
    void mnrun_Click();
    void mnpause_Click();
    void mnstop_Click();
    void mnDataLoin_Click();

    // ---- Option, Window, Language, Help ----
    // Shows the options window without waiting for it.
    void mnoption_Click();
    void mncascade_Click();
    void mnhorizontal_Click();
    void mnvertical_Click();
    void mnArr_icons_Click();
    // The main window's outer size against its design size, as the last resize or arrangement
    // found it (mainfm_arrange.cpp).
    float h_ratio = 1;
    float w_ratio = 1;
    // Language menu item 0..30: stores the choice and ends the program (mainfm_language.cpp).
    void mnLan_Click(int index);
    // Opens the help file (also the F1 key); says so when it is missing.
    void mnhe_Click();
    // Shows the About box and returns when it is closed.
    void mnabout_Click();

    // ---- meter link (velmora/link) ----
    // The serial port to the meter.
    plat::MSComm* MSComm1 = nullptr;
    // Sending routines: request, configuration (fixed filling), configuration (rate filling),
    // answer, logger request. Nothing is sent on a closed port and nobody is told.
    void SetInt_checks2();
    void SetInt_checks1();
    void SetInt_checks();
    void SetInt_An1();
    void Smode1();
    // Port searches for real time and for the logger download; `linked` tells the outcome.
    void com_search_mode0();
    void com_search_mode1();
    // Link set-up from the meter's first reply.
    void Interval_rec();
    // Logger download (velmora/link/logger_download.cpp): receives the logger memory after
    // Download's port search has linked the meter, and ends a download on every way out.
    void mode1_receive();
    void end_download();
    // Measuring range of channel T1..T4 in its unit.
    void SE_TYPT1();
    void SE_TYPT2();
    void SE_TYPT3();
    void SE_TYPT4();

    // ---- acquisition (velmora/link) ----
    // Up and down buttons of the sampling-rate boxes (0 minutes, 1 seconds).
    std::array<plat::VbCommandButton*, 2> Command1{};
    std::array<plat::VbCommandButton*, 2> Command2{};
    void Text1_Change(int index);
    void Command1_Click(int index);
    void Command2_Click(int index);
    // The recording interval of the boxes in milliseconds (halves to even), at least 1.
    int32_t rateIntervalMs() const;
    // Takes the meter's own interval into the boxes and the running set without stopping it.
    void followMeterInterval(int minutes, int seconds);
    // The 1000 ms acquisition tick, the frame reader and the reading-frame decoder.
    void Timer1_Timer();
    void mode0_read();
    void RECE_DATA_0();
    // Records the due rows of the table.
    void REC_mode0();

    // Free text ids of the help messages.
    static constexpr int kHelpMissingId = 1425;
    static constexpr int kHelpNoViewerId = 1426;
    // Text ids of the units after the sampling-rate boxes.
    static constexpr int kMinutesUnitId = 1427;
    static constexpr int kSecondsUnitId = 1428;

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void Form_Resize() override;
    // The menu bar (in as many rows as its items need at the window's width) and the tool bar.
    double chromeTwips() const override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The menu bar and the tool bar offer no menu for hiding the tool bar.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void buildMenus();
    void buildToolBar();
    void loadIcon();
    void fillWindowList();
    enum Arrangement { kCascade, kHorizontal, kVertical, kDefault };
    void arrange(const char* mark, int kind);

    // View helpers: panel 0..3 the channel panels, 4 T1-T2, 5 T3-T4, with their View marks.
    static plat::VbForm& panel(int i);
    plat::VbMenu* viewMark(int i) const { return m_viewMarks[size_t(i)]; }
    double panelSlotTop(int i) const;
    void movePanelToSlot(int i);
    void stackPanels();
    void viewChannel(int n);
    void viewPair(int pair);
    // Grid rows of the table window (header and trailing empty row included).
    int tableRows() const;

    QMdiArea* m_mdi = nullptr;
    plat::MenuRegistry m_menus;
    // Holds the pop-up menus that never appear on the menu bar.
    QMenu* m_hiddenMenus = nullptr;
    QList<QAction*> m_windowList;
    std::array<plat::VbMenu*, 6> m_viewMarks{};
    plat::VbMenu* m_mnVieAll = nullptr;
    plat::VbMenu* m_mngr = nullptr;
    plat::VbMenu* m_mntab = nullptr;
    QString m_helpFile;
};

} // namespace velmora
