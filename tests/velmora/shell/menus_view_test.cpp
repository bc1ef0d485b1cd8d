// The main window's menus, tool bar and pop-ups, and the View commands that show and hide the
// work-mode windows. Set VELMORA_SCREENSHOT_DIR to keep a picture of the main window with its
// work windows.
#include "platform/clock.h"
#include "platform/inistore.h"
#include "support/drawn_menu.h"
#include "support/velmora_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/frmabout.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

using namespace velmora;

namespace {

// Receives what the program hands to the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to the desktop lands here in arrival order. The help test reads it to show
    // that nothing was opened while the file was missing, and that exactly the help file's path
    // was opened once it existed.
    QList<QUrl> opened;
public slots:
    // The slot's name must match the "open" that the help test passes to
    // QDesktopServices::setUrlHandler, which invokes the slot by that name with the URL.
    void open(const QUrl& url) { opened << url; }
};

// Each test gets a freshly built main window. SetUp runs the base fixture first and then
// main_proc, and keeps a pointer to the resulting main form so that tests can reach its menus,
// tool bar and handlers.
class Menus : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        // No language file anywhere: every window keeps its design captions.
        QFile::remove(root + "/program/1033.txt");
        // Runs after the file removal, so the windows built here start with the captions they were
        // designed with.
        main_proc();
        // Read only after main_proc, so the pointer refers to the window that this call built. The
        // screenshot test re-reads it after rebuilding.
        main = &*forms::MainFm;
    }

    // An index of -1 asks for a plain item; other values pick an element of a menu array such as
    // mnLan. A missing name is recorded as a failure, but null is still returned. Callers that use
    // the result directly depend on the name existing.
    plat::VbMenu* m(const char* name, int index = -1) {
        plat::VbMenu* item = main->menu(QLatin1String(name), index);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    // Goes through m, so an unknown name fails the test before Checked is read.
    bool checked(const char* name) { return m(name)->Checked(); }

    // Runs `action`; if it shows a pop-up menu, records its name and closes it.
    QString popupShownBy(const std::function<void()>& action) {
        // Filled in only by the timer callback below, so it stays empty when the action shows no
        // pop-up.
        QString shown;
        // Queued before the action runs. If the action opens a pop-up with its own event loop, the
        // timer fires inside that loop, records the pop-up and closes it so the action can return.
        // If no pop-up opens, the timer fires during the processEvents below and finds nothing.
        QTimer::singleShot(0, [&shown] {
            if (auto* popup = QApplication::activePopupWidget()) {
                shown = popup->objectName();
                popup->close();
            }
        });
        action();
        // Lets the zero-delay timer run when the action did not block, so `shown` is settled
        // before it is returned.
        QCoreApplication::processEvents();
        return shown;
    }

    // Not owned by the fixture; it points at the form that main_proc built.
    MainFm* main = nullptr;
};

// ---- the menu tree ----

struct MenuRow {
    // The item's object name, as passed to m().
    const char* name;
    // The expected caption. This is a text id, except for the literal "&Language" and the pop-up
    // rows.
    const char* caption;
    // The first character is tested, so an empty string places the row on the menu bar. Any other
    // value names the menu whose action list must contain this item.
    const char* parent; // "" = on the menu bar
};

// Rows are grouped under their parents. Pop-up items hang from the hidden menus pop, pop_print and
// Mblank, which the pop-up test checks separately.
const MenuRow kTree[] = {
    {"mnfile", "1001", ""},
    {"mnopen", "1002", "mnfile"},
    {"mnsave", "1003", "mnfile"},
    {"mnsaveData", "1004", "mnsave"},
    {"mnsaveBmp", "1005", "mnsave"},
    {"mnclose", "1006", "mnfile"},
    {"mnprint", "1007", "mnfile"},
    {"mnprigr", "1008", "mnprint"},
    {"mnpritab", "1009", "mnprint"},
    {"mnprinter_setup", "1010", "mnfile"},
    {"mnexit", "1011", "mnfile"},
    {"mnedit", "1012", ""},
    {"mncrtime", "1013", "mnedit"},
    {"mnreview", "1014", "mnedit"},
    {"mnview", "1015", ""},
    {"mnrdmoni", "1016", "mnview"},
    {"mnVieAll", "1017", "mnrdmoni"},
    {"mnVieT1", "1018", "mnrdmoni"},
    {"mnVieT2", "1019", "mnrdmoni"},
    {"mnVieT3", "1020", "mnrdmoni"},
    {"mnVieT4", "1021", "mnrdmoni"},
    {"mnVieT1T2", "1022", "mnrdmoni"},
    {"mnVieT3T4", "1023", "mnrdmoni"},
    {"mngr", "1024", "mnview"},
    {"mntab", "1025", "mnview"},
    {"mnrealtime", "1026", ""},
    {"mnrun", "1027", "mnrealtime"},
    {"mnpause", "1028", "mnrealtime"},
    {"mnstop", "1029", "mnrealtime"},
    {"mndatalogger", "1030", ""},
    {"mnDataLoin", "1031", "mndatalogger"},
    {"mnoption", "1033", ""},
    {"mnwindow", "1034", ""},
    {"mncascade", "1035", "mnwindow"},
    {"mnhorizontal", "1036", "mnwindow"},
    {"mnvertical", "1037", "mnwindow"},
    {"mnArr_icons", "1038", "mnwindow"},
    {"mnLang", "&Language", ""},
    {"mnhelp", "1042", ""},
    {"mnhe", "1043", "mnhelp"},
    {"mnabout", "1044", "mnhelp"},
    {"pop_savedata", "1046", "pop"},
    {"pop_savebmp", "1047", "pop"},
    {"pop_printgraph", "1049", "pop_print"},
    {"pop_printtabular", "1050", "pop_print"},
    {"Invalid", "Invalid", "Mblank"},
};

TEST_F(Menus, TreeCarriesTheTextIdsAsDesignCaptions) {
    // No language file in the program's folders: the design captions stay.
    for (const MenuRow& row : kTree) {
        SCOPED_TRACE(row.name);
        // A missing name here is already reported by m. The ASSERT then stops this row before it
        // is dereferenced.
        plat::VbMenu* item = m(row.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Caption(), QLatin1String(row.caption));
        const QList<QAction*> siblings =
            *row.parent ? m(row.parent)->menu()->actions() : main->menuBar()->actions();
        EXPECT_TRUE(siblings.contains(item->action()));
    }
    // The menu bar in its order, Option a command on the bar itself.
    QStringList bar;
    // Reads the bar in its displayed order. "1033" is Option, which has no submenu, as the last
    // check confirms.
    for (QAction* a : main->menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, QStringList({"1001", "1012", "1015", "1026", "1030", "1033", "1034", "&Language",
                                "1042"}));
    EXPECT_EQ(m("mnoption")->menu(), nullptr);
}

TEST_F(Menus, ShortcutsAndInitialMarks) {
    EXPECT_EQ(m("mnopen")->action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(m("mnexit")->action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    // Counts every item the main window knows, including the pop-ups and the language array. Only
    // the two shortcuts above may exist.
    int withShortcut = 0;
    for (plat::VbMenu* item : main->menus().all())
        if (!item->action()->shortcut().isEmpty()) ++withShortcut;
    EXPECT_EQ(withShortcut, 2);

    QStringList marked;
    // The order follows menus().all(). The language item at index 0 shows up under the object name
    // mnLan_0.
    for (plat::VbMenu* item : main->menus().all())
        if (item->Checked()) marked << item->action()->objectName();
    EXPECT_EQ(marked, QStringList({"mnstop", "mnArr_icons", "mnLan_0"}));
    // As the menus are drawn: no box beside an unchecked item (Data Logger > Download Data
    // among them), the mark beside a checked one.
    QStringList withMark, withEmptyBox;
    // Walks only the menus hanging from the bar, so the hidden pop-ups are left out.
    // drawnMenuItems reports, for each row, whether an indicator is drawn and whether it is
    // checked.
    for (QAction* top : main->menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (const testing_support::DrawnMenuItem& d : testing_support::drawnMenuItems(menu))
                if (d.indicator) (d.checked ? withMark : withEmptyBox) << d.text;
    EXPECT_EQ(withMark, QStringList({"1029", "1038", "English"}));
    // An empty list means no unchecked item draws a box anywhere on the bar.
    EXPECT_EQ(withEmptyBox, QStringList());
    // Data Logger holds a single item, and that item draws no indicator at all.
    const auto logger = testing_support::drawnMenuItems(m("mndatalogger")->menu());
    ASSERT_EQ(logger.size(), 1u);
    EXPECT_EQ(logger[0].text, "1031");
    EXPECT_FALSE(logger[0].indicator);
}

TEST_F(Menus, LanguageMenuHasThreeFixedItemsAndTwentyEightHiddenOnes) {
    const char* names[3] = {"English", "Traditional Chinese", "Simplified Chinese"};
    // Indices 0 to 30 make 31 items. The first three have fixed captions, and the other 28 have
    // empty captions and stay hidden.
    for (int i = 0; i <= 30; ++i) {
        SCOPED_TRACE(i);
        plat::VbMenu* item = m("mnLan", i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Caption(), i < 3 ? QString::fromLatin1(names[i]) : QString());
        EXPECT_EQ(item->Visible(), i < 3);
    }
    // Calls main->menu directly, because m would record the expected null as a failure.
    EXPECT_EQ(main->menu("mnLan", 31), nullptr);
}

TEST_F(Menus, PopUpsAreHiddenFromTheMenuBar) {
    // Each of the three pop-up menus exists, owns a submenu, is hidden and has no action on the
    // menu bar.
    for (const char* name : {"pop", "pop_print", "Mblank"}) {
        SCOPED_TRACE(name);
        plat::VbMenu* pop = m(name);
        ASSERT_NE(pop, nullptr);
        ASSERT_NE(pop->menu(), nullptr);
        EXPECT_FALSE(pop->Visible());
        EXPECT_FALSE(main->menuBar()->actions().contains(pop->action()));
    }
    EXPECT_EQ(m("pop")->Caption(), "pop");
    EXPECT_EQ(m("pop_print")->Caption(), "print");
    // Mblank holds only the "Invalid" item listed in kTree.
    EXPECT_EQ(m("Mblank")->menu()->actions().size(), 1);
    // Choosing "Invalid" does nothing at all.
    EXPECT_FALSE(m("Invalid")->onClick);
    m("Invalid")->action()->trigger();
    EXPECT_FALSE(m("Invalid")->Checked());
}

TEST_F(Menus, PopupMenuShowsTheNamedMenuAtThePointer) {
    // PopupMenu shows a menu by its object name. An unknown name shows nothing, and so does a leaf
    // item without a submenu.
    EXPECT_EQ(popupShownBy([&] { main->PopupMenu("Mblank"); }), "Mblank");
    EXPECT_EQ(popupShownBy([&] { main->PopupMenu("no such menu"); }), "");
    // A leaf item has no menu to show.
    EXPECT_EQ(popupShownBy([&] { main->PopupMenu("mnexit"); }), "");
}

// ---- the tool bar ----

TEST_F(Menus, ToolBarButtonsHaveExactKeysTagsAndPictures) {
    // key is the action's data, tag is read through plat::tagOf, and tip is the tool tip. Tool
    // tips are compared exactly, trailing spaces included.
    struct Button {
        const char* key;
        const char* tag;
        const char* tip;
    };
    const Button expected[] = {
        {"open", "1110", "Open file"},
        {"save", "1111", "Save file"},
        {"print", "1112", "Print "},
        {"start", "1113", "Start to run Real time data "},
        {"pause", "1114", "Pause Real time data "},
        {"stop", "1115", "Stop Real time data "},
        {"arr", "1116", "Down load DataLogger data"},
        {"comin", "1117", "Exit DataLogger "},
        {"moniter", "1118", "Reading Monitor"},
        {"grid", "1119", "Tabular"},
        {"grap", "1120", "Graph"},
        {"help", "1121", "Help"},
    };
    // Separators and actions without data are skipped, so only real buttons are collected, in tool
    // bar order.
    QStringList keys;
    for (QAction* a : main->Toolbar1->actions())
        if (!a->isSeparator() && a->data().isValid()) keys << a->data().toString();
    QStringList expectedKeys;
    for (const Button& b : expected)
        expectedKeys << b.key;
    EXPECT_EQ(keys, expectedKeys);
    // The static key list must match the tool bar in both content and order, because Close and the
    // tests walk it to reach every button.
    EXPECT_EQ(MainFm::toolButtonKeys(), expectedKeys);

    for (const Button& b : expected) {
        SCOPED_TRACE(b.key);
        QAction* a = main->toolButton(b.key);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(plat::tagOf(a), b.tag);
        EXPECT_EQ(a->toolTip(), b.tip);
        // Each button must render a non-empty 24 by 24 picture from its icon.
        EXPECT_FALSE(a->icon().pixmap(24, 24).isNull());
    }
    // Keys are exact and case-sensitive.
    for (const char* wrong : {"Grid", "GRAP", "graph", "monitor", " open", ""})
        EXPECT_EQ(main->toolButton(wrong), nullptr) << wrong;
}

TEST_F(Menus, ToolBarKeysRunTheirCommands) {
    // Each key runs the matching View command, which shows its window and also sets that View
    // item's mark.
    main->toolButton("grid")->trigger();
    EXPECT_TRUE(forms::FmGrid->Visible());
    EXPECT_TRUE(checked("mntab"));

    main->toolButton("grap")->trigger();
    EXPECT_TRUE(forms::frmGraph->Visible());
    EXPECT_TRUE(checked("mngr"));

    main->toolButton("moniter")->trigger();
    EXPECT_TRUE(forms::FmMo->Visible());
    EXPECT_TRUE(checked("mnVieAll"));

    // Puts the run state into "running" so that the stop key has marks to change.
    main->mnrun->setChecked(true);
    main->mnstop->setChecked(false);
    main->toolButton("stop")->trigger();
    EXPECT_TRUE(checked("mnstop"));
    EXPECT_FALSE(checked("mnrun"));

    // Save and print open the pop-up menus named pop and pop_print.
    EXPECT_EQ(popupShownBy([&] { main->toolButton("save")->trigger(); }), "pop");
    EXPECT_EQ(popupShownBy([&] { main->toolButton("print")->trigger(); }), "pop_print");
}

TEST_F(Menus, UnknownKeysDoNothing) {
    // Wrong case, near names, the empty key and "moniter " with a trailing space all fall through.
    // No window appears and the program is not asked to end.
    for (const char* key : {"Grid", "GRAP", "", "graph", "moniter "}) {
        main->Toolbar1_ButtonClick(key);
        EXPECT_FALSE(forms::FmGrid->Visible()) << key;
        EXPECT_FALSE(forms::frmGraph->Visible()) << key;
        EXPECT_FALSE(forms::FmMo->Visible()) << key;
    }
    EXPECT_FALSE(plat::terminationRequested());
}

TEST_F(Menus, ExitKeyEndsTheProgramLikeFileExit) {
    Module1.lang_id = 2052;
    // The exit key asks the program to end and first saves the current lang_id, as text, under the
    // regtest/Velmora/Lang_English setting.
    main->Toolbar1_ButtonClick("comin");
    EXPECT_TRUE(plat::terminationRequested());
    EXPECT_EQ(plat::GetSetting("regtest", "Velmora", "Lang_English"), "2052");
}

TEST_F(Menus, RightButtonReleaseOverTheToolBarShowsThePrintMenu) {
    // Sends a press and then a release at (4, 4). The release carries NoButton as the held-button
    // state, because the button has just been let go.
    auto release = [&](QWidget* target, Qt::MouseButton button) {
        const QPointF at(4, 4);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent up(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &up);
    };
    // The widget that draws the grid button, used to show that a right release over a button is
    // handled like one over the bare tool bar.
    QWidget* button = main->Toolbar1->widgetForAction(main->toolButton("grid"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(popupShownBy([&] { release(main->Toolbar1, Qt::RightButton); }), "mnprint");
    EXPECT_EQ(popupShownBy([&] { release(button, Qt::RightButton); }), "mnprint");
    // Only the right button brings up the print menu. A middle release, or calling
    // Toolbar1_MouseUp directly with the argument 4, shows nothing.
    EXPECT_EQ(popupShownBy([&] { release(main->Toolbar1, Qt::MiddleButton); }), "");
    EXPECT_EQ(popupShownBy([&] { main->Toolbar1_MouseUp(4); }), "");
    // A right click on a button does not run its command.
    EXPECT_FALSE(forms::FmGrid->Visible());
}

TEST_F(Menus, TheSamplingRateAreaIsNotPartOfTheToolBarsSurface) {
    // The window is sized and shown so that the child widgets have real geometry and mapToGlobal
    // gives real positions.
    main->resize(1024, 740);
    main->show();
    QCoreApplication::processEvents();
    auto releaseRight = [](QWidget* target) {
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent up(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::RightButton,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &up);
    };
    // A release over the area or its caption is theirs; it shows no print menu.
    EXPECT_EQ(popupShownBy([&] { releaseRight(main->Picture1); }), "");
    EXPECT_EQ(popupShownBy([&] { releaseRight(main->Label1); }), "");

    // The download hides the area by the control itself, and Close shows it again.
    main->Picture1->hide();
    main->Toolbar1->adjustSize();
    QCoreApplication::processEvents();
    EXPECT_FALSE(main->Picture1->isVisible());
    EXPECT_FALSE(main->Text1[0]->isVisible());
    // Close brings the area back, and its text box Text1[1] becomes visible with it.
    main->mnclose_Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->Picture1->isVisible());
    EXPECT_TRUE(main->Text1[1]->isVisible());
}

// ---- small commands ----
// ---- small commands ----

TEST_F(Menus, OptionShowsTheOptionsWindowWithoutWaiting) {
    // trigger returns while the options window is still visible, so the command does not wait for
    // it to close.
    m("mnoption")->action()->trigger();
    EXPECT_TRUE(forms::fmOption->Visible());
}

TEST_F(Menus, AboutIsModalAndReturnsWhenClosed) {
    bool wasModal = false;
    // The timer can only fire before the EXPECT if click runs a modal event loop. If About were
    // shown without waiting, wasModal would stay false. Closing the modal widget is what lets the
    // click return.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        wasModal = modal && modal->objectName() == "frmAbout";
        if (modal) modal->close();
    });
    m("mnabout")->click();
    EXPECT_TRUE(wasModal);
}

TEST_F(Menus, HelpOpensTheHelpFileOrSaysItIsMissing) {
    UrlCatcher catcher;
    // Sends every file: URL that QDesktopServices::openUrl receives to the catcher instead of the
    // desktop.
    QDesktopServices::setUrlHandler("file", &catcher, "open");

    // Queues the reply for the next message box. Each message shown is recorded in dialogs.shown.
    dialogs.answer(plat::vbOK);
    main->Toolbar1_ButtonClick("help");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The missing-file message names the help file and starts with the English fallback text.
    EXPECT_TRUE(dialogs.shown[0].text.contains("help.chm"));
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("The help file was not found:"));
    EXPECT_TRUE(catcher.opened.isEmpty());

    // The text of a translated message wins over the English fallback.
    Module1.lang_entry(MainFm::kHelpMissingId) = "Hilfedatei fehlt:";
    dialogs.answer(plat::vbOK);
    m("mnhe")->click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_TRUE(dialogs.shown[1].text.startsWith("Hilfedatei fehlt:"));

    // An empty file at helpFile() is enough for the file to count as present, so the next Help
    // opens its URL and shows no message.
    QFile help(main->helpFile());
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    m("mnhe")->click();
    // Removed before the ASSERTs below, so an early return cannot leave the catcher registered as
    // the file: handler.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toLocalFile(), main->helpFile());
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(Menus, DeletingTheRealTimeSetNeedsTheRunStopped) {
    // Outside real time nothing happens, not even a message.
    for (int16_t mode : {kModeIdle, kModeLogger, kModeFile}) {
        Module1.work_mode = mode;
        main->mnrun->setChecked(true);
        main->mnstop->setChecked(false);
        m("mncrtime")->click();
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_TRUE(main->mnrun->Checked());
    }
    Module1.work_mode = kModeRealTime;
    // The message text the command shows in real time while a run or pause is marked.
    Module1.lang_entry(1405) = "Stop first";
    for (const char* running : {"mnrun", "mnpause"}) {
        main->mnrun->setChecked(false);
        main->mnpause->setChecked(false);
        main->mnstop->setChecked(false);
        // Only one of run or pause is marked each time. Either one is enough to block the command
        // with an OK-only message, and it leaves the marks as they were.
        m(running)->setChecked(true);
        dialogs.answer(plat::vbOK);
        m("mncrtime")->click();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().text, "Stop first");
        EXPECT_EQ(dialogs.shown.back().style, plat::vbOKOnly);
        EXPECT_TRUE(m(running)->Checked());
        EXPECT_FALSE(main->mnstop->Checked());
    }
    // Stopped: Stop runs first.
    main->mnrun->setChecked(false);
    main->mnpause->setChecked(false);
    // The count before the click; an equal count afterwards means no message was shown.
    const size_t shown = dialogs.shown.size();
    m("mncrtime")->click();
    EXPECT_EQ(dialogs.shown.size(), shown);
    EXPECT_TRUE(main->mnstop->Checked());
}

TEST_F(Menus, WindowMenuListsTheShownChildWindows) {
    forms::FmGrid->setCaption("Table window");
    forms::frmGraph->setCaption("Graph window");
    forms::FmGrid->Show();
    forms::frmGraph->Show();
    QMenu* win = m("mnwindow")->menu();
    auto listed = [&] {
        // Emitted by hand because the menu is never opened. Its handler rebuilds the list of
        // windows from the shown child windows.
        emit win->aboutToShow();
        QStringList names;
        for (QAction* a : win->actions())
            if (a->objectName().startsWith("MainFm_window_")) names << a->text();
        return names;
    };
    EXPECT_EQ(listed(), QStringList({"&1 Table window", "&2 Graph window"}));
    // Filled afresh at every opening: a hidden window goes away, nothing is listed twice.
    forms::frmGraph->Hide();
    EXPECT_EQ(listed(), QStringList({"&1 Table window"}));
    forms::frmGraph->Show();
    // Rebuilds the list so that an entry MainFm_window_2 exists for the graph again.
    listed();
    QAction* second = win->findChild<QAction*>("MainFm_window_2");
    ASSERT_NE(second, nullptr);
    second->trigger();
    // Triggering an entry activates that window's sub-window in the MDI area.
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), forms::frmGraph->subWindow());
    // The active window's entry carries the mark (beside that of "Arrange Icons"); the other
    // shows no box.
    QStringList marks;
    for (const testing_support::DrawnMenuItem& d : testing_support::drawnMenuItems(win))
        if (d.indicator) marks << (d.checked ? "mark " : "box ") + d.text;
    // "1038" is Arrange Icons, checked from the start. Among the window entries only the active
    // one draws an indicator, and the table's entry draws none.
    EXPECT_EQ(marks, QStringList({"mark 1038", "mark &2 Graph window"}));
    // The four arrangement items keep their place at the top.
    EXPECT_EQ(win->actions().first(), m("mncascade")->action());
}

TEST_F(Menus, CloseGivesBackTheMenusButtonsAndDefaultLayout) {
    // As a run or a download leaves them.
    Module1.work_mode = kModeRealTime;
    Module1.linked = kTrue;
    main->mnrun->setChecked(true);
    main->mnstop->setChecked(false);
    const char* const menus[] = {"mnfile",       "mnedit",         "mnview",   "mnrealtime",
                                 "mndatalogger", "mnoption",       "mnwindow", "mnhelp",
                                 "mnrdmoni",     "mntab",          "mnopen",   "mnsave",
                                 "mnprint",      "mnprinter_setup"};
    for (const char* name : menus)
        m(name)->setEnabled(false);
    m("mnDataLoin")->setChecked(true);
    for (const QString& key : MainFm::toolButtonKeys())
        main->toolButton(key)->setEnabled(false);
    // Cascade clears the Arrange Icons mark, so the later check shows that Close brings back the
    // default layout mark.
    m("mncascade")->click();
    ASSERT_FALSE(main->mnArr_icons->Checked());
    // The table list gets a "***" row and one set name. That name reappears in parentheses at the
    // start of the save prompt.
    forms::FmGrid->List1->AddItem("***");
    forms::FmGrid->List1->AddItem("001_20260101_000000");
    // The listed set has no log to load it from (1401), and nobody saved it: the save prompt
    // asks once, and No keeps the file system as it is.
    dialogs.answer(plat::vbOK);
    dialogs.answer(plat::vbNo);

    // Close re-enables everything, stops the linked run, empties the list, goes back to idle,
    // clears linked and turns Timer1 off.
    main->mnclose_Click();
    for (const char* name : menus)
        EXPECT_TRUE(m(name)->Enabled()) << name;
    EXPECT_FALSE(checked("mnDataLoin"));
    for (const QString& key : MainFm::toolButtonKeys())
        EXPECT_TRUE(main->toolButton(key)->isEnabled()) << key.toStdString();
    EXPECT_TRUE(main->mnArr_icons->Checked());
    EXPECT_FALSE(checked("mncascade"));
    // A linked real-time mode is stopped first.
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_FALSE(main->mnrun->Checked());
    EXPECT_EQ(forms::FmGrid->List1->ListCount(), 0);
    EXPECT_EQ(Module1.work_mode, kModeIdle);
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_FALSE(main->Timer1->Enabled());
    // Exactly two messages: the first one and the single save prompt that follows it.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_TRUE(dialogs.shown[1].text.startsWith("(001_20260101_000000)."));
}

// ---- View ----

class View : public Menus {
protected:
    // Visibility of FmMo and the six panels as a string: "M" or "-", then 1 2 3 4 a b.
    QString shown() {
        // Example: the reading window shown with panels T1, T2 and T1-T2 gives "M12--a-", and
        // everything hidden gives "-------".
        QString s = forms::FmMo->Visible() ? "M" : "-";
        const char* tags = "1234ab";
        for (int i = 0; i < 6; ++i)
            s += panel(i).Visible() ? QChar(tags[i]) : QChar('-');
        return s;
    }
    // The View marks: All, then T1..T4, T1T2, T3T4.
    QString marks() {
        // Uses the same positions as shown(), with "A" for the All mark. A single T1 mark alone
        // gives "-1-----".
        QString s = checked("mnVieAll") ? "A" : "-";
        const char* names[6] = {"mnVieT1", "mnVieT2",   "mnVieT3",
                                "mnVieT4", "mnVieT1T2", "mnVieT3T4"};
        const char* tags = "1234ab";
        for (int i = 0; i < 6; ++i)
            s += checked(names[i]) ? QChar(tags[i]) : QChar('-');
        return s;
    }
    // Indices 0 to 3 are the channel panels from FrmD_n. Index 4 is frmB (T1-T2) and index 5 is
    // FrmB_2 (T3-T4), matching the "a" and "b" letters above.
    static plat::VbForm& panel(int i) {
        if (i == 4) return *forms::frmB;
        if (i == 5) return *forms::FrmB_2;
        return *forms::FrmD_n(i);
    }
    // Sets the work mode, the channel code and the four per-channel values that the View commands
    // read in real time.
    void realTime(const char* code, std::array<int16_t, 4> on) {
        Module1.work_mode = kModeRealTime;
        Module1.ch_code = code;
        Module1.ch_on = on;
    }
    void clearSingleMarks() {
        // Only the single-channel marks are cleared; All is left as it was.
        for (const char* name :
             {"mnVieT1", "mnVieT2", "mnVieT3", "mnVieT4", "mnVieT1T2", "mnVieT3T4"})
            m(name)->setChecked(false);
    }
    void scatterPanels() {
        // Moves each panel to its own spot away from its stacked slot, so a later Top or Left
        // check shows whether a command put the panels back.
        for (int i = 0; i < 6; ++i)
            panel(i).Move(300, 5000 + i * 10, panel(i).Width(), 500);
    }
};

TEST_F(View, AllInRealTimeShowsThePanelsOfTheReportedChannels) {
    struct Case {
        const char* code;
        const char* shown;
    };
    // The channel code decides which panels All shows. "00" shows T1 alone, "01" adds T2 and
    // T1-T2, "10" adds T3 as well, and "11" shows all six.
    const Case cases[] = {
        {"00", "M1-----"},
        {"01", "M12--a-"},
        {"10", "M123-a-"},
        {"11", "M1234ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        realTime(c.code, {-1, -1, -1, -1});
        // The starting state is the reading window hidden, all panels shown, All unmarked and T1
        // marked. All hides the panels that are not reported and clears the T1 mark.
        forms::FmMo->Hide();
        for (int i = 0; i < 6; ++i)
            panel(i).Show();
        m("mnVieAll")->setChecked(false);
        m("mnVieT1")->setChecked(true);
        m("mnVieAll")->click();
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(marks(), "A------");
    }
}

TEST_F(View, AllStacksThePanelsInFixedSlots) {
    realTime("01", {-1, -1, 0, 0});
    scatterPanels();
    m("mnVieAll")->click();
    // u is one panel height. Example: with u = 100, T1 to T4 sit at 0, 100, 200 and 300, and T1-T2
    // sits at 400 even though T3 and T4 are hidden.
    const double u = forms::FrmD_1->Height();
    EXPECT_EQ(forms::FrmD_1->Top(), 0);
    EXPECT_EQ(forms::FrmD_2->Top(), u);
    EXPECT_EQ(forms::FrmD_3->Top(), 2 * u);
    EXPECT_EQ(forms::FrmD_4->Top(), 3 * u);
    // T1-T2 sits at 4 U, below the two empty slots.
    EXPECT_EQ(forms::frmB->Top(), 4 * u);
    // T3-T4 sits right under T1-T2, so its top depends on frmB's height rather than on u.
    EXPECT_EQ(forms::FrmB_2->Top(), 4 * u + forms::frmB->Height());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(panel(i).Left(), 0) << i;
}

TEST_F(View, AllWithAnUnknownChannelCodeMarksButShowsNothing) {
    // With an empty channel code, All still sets its mark but shows neither the reading window nor
    // any panel.
    realTime("", {0, 0, 0, 0});
    m("mnVieAll")->click();
    EXPECT_EQ(shown(), "-------");
    EXPECT_EQ(marks(), "A------");
}

TEST_F(View, SecondAllHidesTheWindowInRealTimeOnlyReStacksOtherwise) {
    realTime("11", {-1, -1, -1, -1});
    m("mnVieAll")->click();
    // In real time a second All hides the reading window and clears the mark.
    m("mnVieAll")->click();
    EXPECT_FALSE(forms::FmMo->Visible());
    EXPECT_EQ(marks(), "-------");

    Module1.work_mode = kModeFile;
    // In file mode, All shows every panel. A second All keeps them shown and stacks them again,
    // which puts the scattered T4 back at 3u.
    m("mnVieAll")->click();
    EXPECT_EQ(shown(), "M1234ab");
    scatterPanels();
    m("mnVieAll")->click();
    EXPECT_EQ(shown(), "M1234ab");
    EXPECT_EQ(marks(), "A------");
    EXPECT_EQ(forms::FrmD_4->Top(), 3 * forms::FrmD_1->Height());
}

TEST_F(View, SingleChannelsInRealTime) {
    realTime("01", {-1, -1, 0, 0});
    m("mnVieAll")->click();
    ASSERT_EQ(shown(), "M12--a-");

    // A channel the meter does not report changes nothing, not even a panel's place.
    scatterPanels();
    const double t3Top = forms::FrmD_3->Top();
    // T3 is not reported under code "01", so the click leaves visibility, marks and even T3's
    // scattered top unchanged.
    m("mnVieT3")->click();
    EXPECT_EQ(shown(), "M12--a-");
    EXPECT_EQ(marks(), "A------");
    EXPECT_EQ(forms::FrmD_3->Top(), t3Top);

    // T1 out of the All view: the unmarked others go.
    m("mnVieT1")->click();
    EXPECT_EQ(shown(), "M1-----");
    EXPECT_EQ(marks(), "-1-----");
    EXPECT_EQ(forms::FrmD_1->Top(), 0);
    m("mnVieT2")->click();
    m("mnVieT1T2")->click();
    EXPECT_EQ(shown(), "M12--a-");
    EXPECT_EQ(marks(), "-12--a-");

    // Hiding T2 takes T1-T2 with it.
    m("mnVieT2")->click();
    EXPECT_EQ(shown(), "M1-----");
    EXPECT_EQ(marks(), "-1-----");

    // In real time a marked T1T2 is switched off by its own item.
    m("mnVieT2")->click();
    m("mnVieT1T2")->click();
    // The second click on the marked T1-T2 hides it and clears its mark, while T1 and T2 stay.
    m("mnVieT1T2")->click();
    EXPECT_EQ(shown(), "M12----");
    EXPECT_EQ(marks(), "-12----");
}

TEST_F(View, SingleChannelWhileTheReadingWindowIsHiddenShowsIt) {
    realTime("11", {-1, -1, -1, -1});
    for (int i = 0; i < 6; ++i)
        panel(i).Show();
    // The reading window starts hidden, so T4 shows it, hides the other panels and puts T4 in its
    // own slot at 3u, not at the top.
    m("mnVieT4")->click();
    EXPECT_EQ(shown(), "M---4--");
    EXPECT_EQ(marks(), "----4--");
    EXPECT_EQ(forms::FrmD_4->Top(), 3 * forms::FrmD_1->Height());
}

TEST_F(View, DifferenceNeedsBothItsChannelsMarked) {
    for (int16_t mode : {kModeRealTime, kModeLogger}) {
        SCOPED_TRACE(mode);
        realTime("11", {-1, -1, -1, -1});
        // realTime sets the code "11", and the mode is then replaced, so the logger pass runs with
        // the same channel data.
        Module1.work_mode = mode;
        m("mnVieAll")->setChecked(true);
        forms::FmMo->Show();
        for (int i = 0; i < 6; ++i)
            panel(i).Show();
        clearSingleMarks();
        m("mnVieT1")->click();
        // T2 is not marked, so T1-T2 changes nothing.
        m("mnVieT1T2")->click();
        EXPECT_EQ(shown(), "M1-----");
        EXPECT_EQ(marks(), "-1-----");
        m("mnVieT3")->click();
        m("mnVieT4")->click();
        m("mnVieT3T4")->click();
        EXPECT_EQ(shown(), "M1-34-b");
        EXPECT_EQ(marks(), "-1-34-b");
        // The difference commands never show the reading window itself.
        forms::FmMo->Hide();
        // With the reading window hidden, T1-T2 still leaves it hidden.
        m("mnVieT1T2")->click();
        EXPECT_FALSE(forms::FmMo->Visible());
    }
}

TEST_F(View, SingleChannelsOutsideRealTime) {
    Module1.work_mode = kModeLogger;
    m("mnVieAll")->click();
    ASSERT_EQ(shown(), "M1234ab");
    // Outside real time, choosing a single channel from All also hides the unmarked panels.
    m("mnVieT1")->click();
    EXPECT_EQ(shown(), "M1-----");
    EXPECT_EQ(marks(), "-1-----");
    // Chosen again it stays marked and shown.
    m("mnVieT1")->click();
    EXPECT_EQ(shown(), "M1-----");
    EXPECT_EQ(marks(), "-1-----");
    // Channels need not be present outside real time.
    m("mnVieT3")->click();
    EXPECT_EQ(shown(), "M1-3---");
}

TEST_F(View, ReadingWindowButton) {
    // Idle: the window with all six panels.
    m("mnVieT2")->setChecked(true);
    // In idle mode the reading button shows the window with all six panels and replaces the single
    // T2 mark with All.
    main->toolmonitor();
    EXPECT_EQ(shown(), "M1234ab");
    EXPECT_EQ(marks(), "A------");
    // Second press: all hidden, all marks cleared.
    main->toolmonitor();
    EXPECT_EQ(shown(), "-------");
    EXPECT_EQ(marks(), "-------");

    // Logger and file modes: the window with the panels as they were.
    for (int16_t mode : {kModeLogger, kModeFile}) {
        Module1.work_mode = mode;
        // In logger and file modes the button shows only the window, keeps whichever panels were
        // already visible and sets no mark. The second press resets the state for the next mode.
        forms::FrmD_3->Show();
        main->toolmonitor();
        EXPECT_EQ(shown(), "M--3---") << mode;
        EXPECT_EQ(marks(), "-------") << mode;
        main->toolmonitor();
    }
}

TEST_F(View, GraphByMode) {
    Module1.lang_entry(1056) = "Real Time Graph";
    Module1.lang_entry(1057) = "Data Logger Graph";
    Module1.lang_entry(1058) = "Data File Graph";
    struct Case {
        int16_t mode;
        bool review;
        const char* caption;
    };
    // Idle and real time use frmGraph, while logger and file use frmgraph2. Each gets the caption
    // of its text id: 1056, 1057 or 1058.
    for (const Case& c :
         {Case{kModeIdle, false, "Real Time Graph"}, Case{kModeRealTime, false, "Real Time Graph"},
          Case{kModeLogger, true, "Data Logger Graph"}, Case{kModeFile, true, "Data File Graph"}}) {
        SCOPED_TRACE(c.mode);
        Module1.work_mode = c.mode;
        m("mngr")->click();
        plat::VbForm& shownGraph =
            c.review ? static_cast<plat::VbForm&>(*forms::frmgraph2) : *forms::frmGraph;
        plat::VbForm& other =
            c.review ? static_cast<plat::VbForm&>(*forms::frmGraph) : *forms::frmgraph2;
        EXPECT_TRUE(shownGraph.Visible());
        EXPECT_FALSE(other.Visible());
        EXPECT_EQ(shownGraph.Caption(), c.caption);
        EXPECT_TRUE(checked("mngr"));
        // The second click hides whichever graph is shown.
        other.Show();
        m("mngr")->click();
        EXPECT_FALSE(forms::frmGraph->Visible());
        EXPECT_FALSE(forms::frmgraph2->Visible());
        EXPECT_FALSE(checked("mngr"));
    }
}

TEST_F(View, TableByMode) {
    Module1.lang_entry(1052) = "Real Time Tabular";
    Module1.lang_entry(1053) = "Data Logger Tabular";
    Module1.lang_entry(1054) = "Data File Tabular";
    // One table window serves every mode; only its caption changes, using text ids 1052 to 1054.
    const std::pair<int16_t, const char*> cases[] = {{kModeIdle, "Real Time Tabular"},
                                                     {kModeRealTime, "Real Time Tabular"},
                                                     {kModeLogger, "Data Logger Tabular"},
                                                     {kModeFile, "Data File Tabular"}};
    for (const auto& [mode, caption] : cases) {
        Module1.work_mode = mode;
        m("mntab")->click();
        EXPECT_TRUE(forms::FmGrid->Visible()) << mode;
        EXPECT_EQ(forms::FmGrid->Caption(), caption);
        EXPECT_TRUE(checked("mntab"));
        m("mntab")->click();
        EXPECT_FALSE(forms::FmGrid->Visible()) << mode;
        EXPECT_FALSE(checked("mntab"));
    }
}

TEST_F(View, MarksFollowAUserClose) {
    m("mntab")->click();
    m("mngr")->click();
    main->toolmonitor();
    ASSERT_TRUE(checked("mntab") && checked("mngr") && checked("mnVieAll"));

    // Closing the sub-windows the way a user would hides each form and clears its View mark.
    forms::FmGrid->subWindow()->close();
    forms::frmGraph->subWindow()->close();
    forms::FmMo->subWindow()->close();
    EXPECT_FALSE(forms::FmGrid->Visible());
    EXPECT_FALSE(forms::frmGraph->Visible());
    EXPECT_FALSE(forms::FmMo->Visible());
    EXPECT_FALSE(checked("mntab"));
    EXPECT_FALSE(checked("mngr"));
    EXPECT_FALSE(checked("mnVieAll"));

    // So the next View command shows the window again instead of "hiding" a hidden one.
    m("mntab")->click();
    m("mngr")->click();
    main->toolmonitor();
    EXPECT_TRUE(forms::FmGrid->Visible());
    EXPECT_TRUE(forms::frmGraph->Visible());
    EXPECT_TRUE(forms::FmMo->Visible());
}

TEST(GraphPage, LastPageOfTheTable) {
    struct Case {
        int rows;
        const char* interval;
        const char* live;
        const char* review;
    };
    // The third column is for a live table and the fourth for a review. The expected values fit
    // this rule: review is (rows − 2) / (25 × interval) rounded up, and live is that quotient
    // rounded down plus one. Example: 102 rows at 0.5 give 100 / 12.5 = 8, so review 8 and live 9.
    // A zero, negative, empty or non-numeric interval, or a quotient beyond a double's range,
    // gives an empty string.
    const Case cases[] = {
        {2, "1", "1", "0"},             // empty table
        {3, "1", "1", "1"},             // one row
        {27, "1", "2", "1"},            // exactly one full page
        {28, "1", "2", "2"},            // one row onto the second page
        {52, "2", "2", "1"},            // two records a division: 50 rows fill one page
        {52, "2abc", "2", "1"},         // the box's leading number counts
        {102, "0.5", "9", "8"},         // 100 rows at half a record a division: 8 pages
        {27, "0", "", ""},              // no interval: no page
        {27, "abc", "", ""},            //
        {27, "-1", "", ""},             //
        {27, "", "", ""},               //
        {2147483647, "3e-308", "", ""}, // beyond the range of a double
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " / " + c.interval);
        EXPECT_EQ(MainFm::lastGraphPage(c.rows, c.interval, true), c.live);
        EXPECT_EQ(MainFm::lastGraphPage(c.rows, c.interval, false), c.review);
    }
}

TEST_F(View, GraphWithAnIntervalThatIsNoNumberLeavesThePage) {
    // Sets text in the table's extreme labels, which the page move needs. The test after this one
    // shows that without that text the page is left alone.
    forms::FmGrid->Label20[0]->setText("25.0");
    forms::FmGrid->Label21[0]->setText("20.0");
    for (int16_t mode : {kModeRealTime, kModeLogger}) {
        Module1.work_mode = mode;
        GraphWindow& graph =
            mode == kModeRealTime ? static_cast<GraphWindow&>(*forms::frmGraph) : *forms::frmgraph2;
        for (const char* interval : {"0", "abc", "-5", ""}) {
            SCOPED_TRACE(interval);
            graph.Text1[2]->setText_(interval);
            graph.Text1[0]->setText_("7");
            // Show and then hide, so each interval starts from a hidden graph. With an unusable
            // interval the page stays at "7".
            m("mngr")->click();
            m("mngr")->click();
            EXPECT_EQ(graph.Text1[0]->Text(), "7");
        }
        // A usable interval moves the page, writing it twice.
        QStringList writes;
        // Records every value written to the page box, to count the writes made while the graph is
        // shown.
        graph.Text1[0]->onChange = [&] { writes << graph.Text1[0]->Text(); };
        graph.Text1[2]->setText_("1");
        m("mngr")->click();
        graph.Text1[0]->onChange = nullptr;
        // Real time writes "0" and then the last page "1", while logger writes "0" only.
        EXPECT_EQ(writes, mode == kModeRealTime ? QStringList({"0", "1"}) : QStringList({"0"}));
        // Hides the graph again so the next mode starts from a hidden window.
        m("mngr")->click();
    }
}

TEST_F(View, GraphLeavesThePageAloneWithoutExtremesOrInTheIdleMode) {
    forms::frmGraph->Text1[0]->setText_("7");
    Module1.work_mode = kModeRealTime;
    // No text in the extreme labels, so the page box keeps its value.
    m("mngr")->click(); // no maximum shown
    EXPECT_EQ(forms::frmGraph->Text1[0]->Text(), "7");
    forms::FmGrid->Label20[0]->setText("25.0");
    forms::FmGrid->Label21[0]->setText("20.0");
    // With the extremes present, idle mode still leaves the page alone.
    Module1.work_mode = kModeIdle;
    m("mngr")->click();
    EXPECT_EQ(forms::frmGraph->Text1[0]->Text(), "7");
}

TEST_F(View, WorkModeWindows) {
    Module1.lang_entry(1054) = "Data File Tabular";
    Module1.lang_entry(1058) = "Data File Graph";
    // Opened file: review graph and table with their captions, no mark.
    Module1.work_mode = kModeFile;
    // Model2_call shows the review graph and the table with the file captions and sets no View
    // mark.
    main->Model2_call();
    EXPECT_TRUE(forms::frmgraph2->Visible());
    EXPECT_TRUE(forms::FmGrid->Visible());
    EXPECT_EQ(forms::frmgraph2->Caption(), "Data File Graph");
    EXPECT_EQ(forms::FmGrid->Caption(), "Data File Tabular");
    EXPECT_FALSE(checked("mntab") || checked("mngr") || checked("mnVieAll"));
    // Open marks both before it calls Model2_call; Close relies on it.
    m("mntab")->setChecked(true);
    m("mngr")->setChecked(true);
    main->mnclose_Click();

    // Logger download: the same windows, captions left to the download.
    forms::frmgraph2->setCaption("before");
    Module1.work_mode = kModeLogger;
    main->Model1_call();
    EXPECT_TRUE(forms::frmgraph2->Visible());
    EXPECT_TRUE(forms::FmGrid->Visible());
    EXPECT_EQ(forms::frmgraph2->Caption(), "before");
    EXPECT_FALSE(checked("mntab") || checked("mngr") || checked("mnVieAll"));
    m("mntab")->setChecked(true);
    m("mngr")->setChecked(true);
    main->mnclose_Click();

    // Real time: table, readings of the reported channels and the real-time graph, marked.
    realTime("01", {-1, -1, 0, 0});
    // Model0_call shows the table and the real-time graph, shows the reading panels of the
    // reported channels only (T1, T2 and T1-T2 under "01"), and sets all three marks.
    main->Model0_call();
    EXPECT_TRUE(forms::FmGrid->Visible());
    EXPECT_TRUE(forms::frmGraph->Visible());
    EXPECT_FALSE(forms::frmgraph2->Visible());
    EXPECT_EQ(shown(), "M12--a-");
    EXPECT_TRUE(checked("mntab") && checked("mngr") && checked("mnVieAll"));
}

TEST_F(View, CloseHidesTheWorkWindowsAndClearsTheirMarks) {
    realTime("11", {-1, -1, -1, -1});
    main->Model0_call();
    // Switches to a single view, so Close also has a single-channel mark to clear.
    m("mnVieT2")->click(); // a single view, so that a single mark is set too
    ASSERT_EQ(shown(), "M-2----");
    // The options window is shown as well, to check that Close hides it too.
    forms::fmOption->Show();

    main->mnclose_Click();
    EXPECT_EQ(shown(), "-------");
    EXPECT_EQ(marks(), "-------");
    EXPECT_FALSE(forms::FmGrid->Visible());
    EXPECT_FALSE(forms::frmGraph->Visible());
    EXPECT_FALSE(forms::frmgraph2->Visible());
    EXPECT_FALSE(forms::fmOption->Visible());
    EXPECT_FALSE(checked("mntab") || checked("mngr"));

    // The next View commands show the windows again, in the idle mode.
    m("mntab")->click();
    m("mngr")->click();
    main->toolmonitor();
    EXPECT_TRUE(forms::FmGrid->Visible());
    EXPECT_TRUE(forms::frmGraph->Visible());
    EXPECT_EQ(shown(), "M1234ab");

    // A download's windows, marked as the download marks them.
    main->mnclose_Click();
    Module1.work_mode = kModeLogger;
    // The marks are set the way a download sets them before it calls Model1_call.
    m("mntab")->setChecked(true);
    m("mngr")->setChecked(true);
    main->Model1_call();
    main->mnclose_Click();
    EXPECT_FALSE(forms::FmGrid->Visible());
    EXPECT_FALSE(forms::frmGraph->Visible());
    EXPECT_FALSE(forms::frmgraph2->Visible());
    EXPECT_FALSE(checked("mntab") || checked("mngr"));

    // Nothing open: Close shows nothing and marks nothing.
    main->mnclose_Click();
    EXPECT_EQ(shown(), "-------");
    EXPECT_FALSE(forms::FmGrid->Visible() || forms::frmGraph->Visible());
    EXPECT_FALSE(checked("mntab") || checked("mngr"));
}

TEST_F(View, HidingTheGraphStillMovesItToTheLastPage) {
    forms::FmGrid->Label20[0]->setText("25.0");
    forms::FmGrid->Label21[0]->setText("20.0");
    Module1.work_mode = kModeRealTime;
    // An interval of "1" together with the extremes set above lets the page move.
    forms::frmGraph->Text1[2]->setText_("1");
    m("mngr")->click();
    ASSERT_TRUE(forms::frmGraph->Visible());
    forms::frmGraph->Text1[0]->setText_("7");
    QStringList writes;
    forms::frmGraph->Text1[0]->onChange = [&] { writes << forms::frmGraph->Text1[0]->Text(); };
    // Hiding the graph still writes the page twice, first "0" and then "1", before the window goes
    // out of view.
    m("mngr")->click();
    forms::frmGraph->Text1[0]->onChange = nullptr;
    EXPECT_FALSE(forms::frmGraph->Visible());
    EXPECT_EQ(writes, QStringList({"0", "1"}));
}

TEST_F(View, ScreenshotWithTheWorkWindows) {
    const QString shipped = QCoreApplication::applicationDirPath();
    // Needs the language files installed next to the test program; without them the test is
    // skipped.
    if (!QFileInfo::exists(shipped + "/Language/1033.txt")) GTEST_SKIP() << "no shipped files";
    // Start again with the English texts on every window.
    forms::destroyAll();
    QCoreApplication::processEvents();
    QDir().mkpath(root + "/program/Language");
    QFile::copy(shipped + "/Language/1033.txt", root + "/program/Language/1033.txt");
    QFile::copy(shipped + "/1033.txt", root + "/program/1033.txt");
    // Stores the setting value "1033" under Lang_English before the rebuild, so the new main
    // window reads it.
    plat::SaveSetting("regtest", "Velmora", "Lang_English", "1033");
    main_proc();
    // The old form is gone, so the fixture's pointer is refreshed.
    main = &*forms::MainFm;
    main->resize(1024, 740);
    realTime("11", {-1, -1, -1, -1});
    main->Model0_call();
    QCoreApplication::processEvents();

    // English captions and tool tips confirm that the language files were read.
    EXPECT_EQ(m("mnfile")->Caption(), "&File");
    EXPECT_EQ(main->toolButton("grap")->toolTip(), "Graph");
    // A non-null picture is checked every time. Files are written only when VELMORA_SCREENSHOT_DIR
    // is set.
    QImage shot = main->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        shot.save(dir + "/mainfm-work-windows.png");
        for (const char* name : {"mnfile", "mnview", "mnrdmoni", "mnwindow"}) {
            QMenu* menu = m(name)->menu();
            // The menus are never opened, so their fill handlers are run by hand. adjustSize gives
            // each menu a size before it is grabbed.
            emit menu->aboutToShow();
            menu->adjustSize();
            menu->grab().toImage().save(dir + "/mainfm-menu-" + name + ".png");
        }
        main->Toolbar1->grab().toImage().save(dir + "/mainfm-toolbar.png");
    }
}

} // namespace

#include "menus_view_test.moc"
