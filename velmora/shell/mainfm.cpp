#include "velmora/shell/mainfm.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/flexgrid.h"
#include "platform/inistore.h"
#include "platform/mscomm.h"
#include "platform/paths.h"
#include "platform/vbfile.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/link_guard.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/settings/settings_store.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/form1.h"
#include "velmora/shell/frmabout.h"
#include "velmora/table/fmgrid.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr double kDesignWidth = 11880;
constexpr double kDesignHeight = 7950;

struct ToolDef {
    const char* key;
    const char* tag; // text id of the tool tip
    const char* tip; // design tool tip, shown until the language step replaces it
    bool groupEnd;   // a separator follows
};

// Left to right. The keys are what other code enables and disables the buttons by.
constexpr ToolDef kTools[] = {
    {"open", "1110", "Open file", false},
    {"save", "1111", "Save file", false},
    {"print", "1112", "Print ", true},
    {"start", "1113", "Start to run Real time data ", false},
    {"pause", "1114", "Pause Real time data ", false},
    {"stop", "1115", "Stop Real time data ", true},
    {"arr", "1116", "Down load DataLogger data", false},
    {"comin", "1117", "Exit DataLogger ", true},
    {"moniter", "1118", "Reading Monitor", false},
    {"grid", "1119", "Tabular", false},
    {"grap", "1120", "Graph", true},
    {"help", "1121", "Help", false},
};

// A translated message, or the English wording while the language file has no line for it.
QString textOr(int id, const QString& english) {
    QString t = Module1.lang_text(id);
    return t.isEmpty() ? english : t;
}
} // namespace

MainFm::MainFm()
    : plat::VbForm(QStringLiteral("MainFm")) {
    setCaption(kAppTitle);
    setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.svg")));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MainFm_mdi"));
    MSComm1 = new plat::MSComm;
    // Close and Exit chosen while the link waits for the meter run once it has given up.
    link::setDeferredRunner([](link::Deferred what) {
        MainFm* main = forms::MainFm.peek();
        if (!main) return;
        if (what == link::Deferred::Exit)
            main->mnexit_Click();
        else
            main->mnclose_Click();
    });
    // The light grey of the original's work area, whatever the desktop theme says.
    m_mdi->setBackground(plat::vbColor(0x00C0C0C0));
    // The work area holds the focus from the start and takes it back when clicked, so no text
    // box keeps the File menu's Ctrl+X for itself: otherwise the sampling-rate boxes, first in
    // the window's focus chain, took the focus as soon as the window was shown.
    m_mdi->setFocusPolicy(Qt::ClickFocus);
    setClientWidget(m_mdi);
    m_mdi->setFocus(Qt::OtherFocusReason);
    buildMenus();
    buildToolBar();
    Timer1 = new plat::VbTimer(this);
    Timer1->onTimer = [this] { Timer1_Timer(); };
    // F1 anywhere in the program opens the help file, as the desktop's help key did.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, [this] { mnhe_Click(); });
    Move(0, 0, kDesignWidth, kDesignHeight);
}

double MainFm::chromeTwips() const {
    // As the window's layout measures them, also before the window is shown or laid out.
    int px = 0;
    if (QWidget* bar = menuWidget(); bar && !bar->isHidden()) {
        const int w = std::max(1, width());
        px += bar->hasHeightForWidth() ? bar->heightForWidth(w) : bar->sizeHint().height();
    }
    if (Toolbar1 && !Toolbar1->isHidden()) px += Toolbar1->sizeHint().height();
    return plat::pxToTwips(px);
}

void MainFm::buildMenus() {
    // Translated items carry their text id as the design caption; the language step puts the
    // texts in their place.
    QMenuBar* bar = menuBar();
    auto sub = [this](plat::VbMenu* parent, const char* name, const char* caption) {
        return m_menus.addMenu(parent->menu(), QLatin1String(name), QLatin1String(caption));
    };
    auto item = [this](plat::VbMenu* parent, const char* name, const char* caption,
                       std::function<void()> handler, const QKeySequence& keys = {}) {
        plat::VbMenu* m =
            m_menus.addItem(parent->menu(), QLatin1String(name), QLatin1String(caption), keys);
        m->onClick = std::move(handler);
        return m;
    };
    auto separator = [this](plat::VbMenu* parent, const char* name) {
        m_menus.addItem(parent->menu(), QLatin1String(name), QStringLiteral("-"));
    };

    plat::VbMenu* file = m_menus.addMenu(bar, QStringLiteral("mnfile"), QStringLiteral("1001"));
    item(
        file, "mnopen", "1002", [this] { mnOpen_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
    plat::VbMenu* save = sub(file, "mnsave", "1003");
    item(save, "mnsaveData", "1004", [this] { mnsaveData_Click(); });
    item(save, "mnsaveBmp", "1005", [this] { mnsaveBmp_Click(); });
    separator(file, "mnsep1");
    mnclose = item(file, "mnclose", "1006", [this] { mnclose_Click(); });
    separator(file, "mnsep2");
    plat::VbMenu* print = sub(file, "mnprint", "1007");
    item(print, "mnprigr", "1008", [this] { mnprigr_Click(); });
    item(print, "mnpritab", "1009", [this] { mnpritab_Click(); });
    item(file, "mnprinter_setup", "1010", [this] { mnprinter_setup_Click(); });
    separator(file, "mnsep3");
    // The program has no Cut command: Ctrl+X ends it (a focused text box without a key filter
    // still cuts).
    mnexit = item(
        file, "mnexit", "1011", [this] { mnexit_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_X));

    plat::VbMenu* edit = m_menus.addMenu(bar, QStringLiteral("mnedit"), QStringLiteral("1012"));
    item(edit, "mncrtime", "1013", [this] { mncrtime_Click(); });
    item(edit, "mnreview", "1014", [this] { mnreview_Click(); });

    plat::VbMenu* view = m_menus.addMenu(bar, QStringLiteral("mnview"), QStringLiteral("1015"));
    plat::VbMenu* reading = sub(view, "mnrdmoni", "1016");
    m_mnVieAll = item(reading, "mnVieAll", "1017", [this] { mnVieAll_Click(); });
    separator(reading, "mnsep4");
    m_viewMarks[0] = item(reading, "mnVieT1", "1018", [this] { mnVieT1_Click(); });
    m_viewMarks[1] = item(reading, "mnVieT2", "1019", [this] { mnVieT2_Click(); });
    m_viewMarks[2] = item(reading, "mnVieT3", "1020", [this] { mnVieT3_Click(); });
    m_viewMarks[3] = item(reading, "mnVieT4", "1021", [this] { mnVieT4_Click(); });
    m_viewMarks[4] = item(reading, "mnVieT1T2", "1022", [this] { mnVieT1T2_Click(); });
    m_viewMarks[5] = item(reading, "mnVieT3T4", "1023", [this] { mnVieT3T4_Click(); });
    m_mngr = item(view, "mngr", "1024", [this] { mngr_Click(); });
    m_mntab = item(view, "mntab", "1025", [this] { mntab_Click(); });

    plat::VbMenu* rt = m_menus.addMenu(bar, QStringLiteral("mnrealtime"), QStringLiteral("1026"));
    mnrun = item(rt, "mnrun", "1027", [this] { mnrun_Click(); });
    mnpause = item(rt, "mnpause", "1028", [this] { mnpause_Click(); });
    mnstop = item(rt, "mnstop", "1029", [this] { mnstop_Click(); });
    mnstop->setChecked(true);

    plat::VbMenu* logger =
        m_menus.addMenu(bar, QStringLiteral("mndatalogger"), QStringLiteral("1030"));
    item(logger, "mnDataLoin", "1031", [this] { mnDataLoin_Click(); });

    // Hidden menus: defined with the menu bar but shown only as pop-ups at the pointer.
    m_hiddenMenus = new QMenu(this);
    m_hiddenMenus->setObjectName(QStringLiteral("MainFm_hiddenMenus"));

    // Option is a command on the menu bar itself. The registry makes leaf items inside a menu,
    // so the item is made in the hidden holder and moved onto the bar.
    plat::VbMenu* option =
        m_menus.addItem(m_hiddenMenus, QStringLiteral("mnoption"), QStringLiteral("1033"));
    m_hiddenMenus->removeAction(option->action());
    bar->addAction(option->action());
    option->onClick = [this] { mnoption_Click(); };

    plat::VbMenu* win = m_menus.addMenu(bar, QStringLiteral("mnwindow"), QStringLiteral("1034"));
    item(win, "mncascade", "1035", [this] { mncascade_Click(); });
    item(win, "mnhorizontal", "1036", [this] { mnhorizontal_Click(); });
    item(win, "mnvertical", "1037", [this] { mnvertical_Click(); });
    mnArr_icons = item(win, "mnArr_icons", "1038", [this] { mnArr_icons_Click(); });
    mnArr_icons->setChecked(true);
    connect(win->menu(), &QMenu::aboutToShow, this, [this] { fillWindowList(); });

    plat::VbMenu* lang =
        m_menus.addMenu(bar, QStringLiteral("mnLang"), QStringLiteral("&Language"));
    static const char* const kLanguages[3] = {"English", "Traditional Chinese",
                                              "Simplified Chinese"};
    for (int i = 0; i <= 30; ++i) {
        plat::VbMenu* m = m_menus.addItem(lang->menu(), QStringLiteral("mnLan"),
                                          i < 3 ? QLatin1String(kLanguages[i]) : QString(), {}, i);
        // Items 3..30 are filled and shown by the language step for further language files.
        if (i >= 3) m->setVisible(false);
        m->onClick = [this, i] { mnLan_Click(i); };
    }
    menu(QStringLiteral("mnLan"), 0)->setChecked(true);

    plat::VbMenu* help = m_menus.addMenu(bar, QStringLiteral("mnhelp"), QStringLiteral("1042"));
    item(help, "mnhe", "1043", [this] { mnhe_Click(); });
    item(help, "mnabout", "1044", [this] { mnabout_Click(); });

    auto hidden = [this](const char* name, const char* caption) {
        plat::VbMenu* m =
            m_menus.addMenu(m_hiddenMenus, QLatin1String(name), QLatin1String(caption));
        m->setVisible(false);
        return m;
    };
    plat::VbMenu* pop = hidden("pop", "pop");
    item(pop, "pop_savedata", "1046", [this] { pop_savedata_Click(); });
    item(pop, "pop_savebmp", "1047", [this] { pop_savebmp_Click(); });
    plat::VbMenu* popPrint = hidden("pop_print", "print");
    item(popPrint, "pop_printgraph", "1049", [this] { pop_printgraph_Click(); });
    item(popPrint, "pop_printtabular", "1050", [this] { pop_printtabular_Click(); });
    // Shown by the numeric text boxes instead of the edit menu; its item does nothing.
    plat::VbMenu* blank = hidden("Mblank", "Mblank");
    item(blank, "Invalid", "Invalid", nullptr);
}

void MainFm::buildToolBar() {
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(20, 20));
    // Its own right-button release shows the print menu; no menu of the frame there.
    Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar1->installEventFilter(this);

    for (const ToolDef& t : kTools) {
        const QString key = QLatin1String(t.key);
        QAction* a = Toolbar1->addAction(QIcon(QStringLiteral(":/velmora/toolbar/%1.svg").arg(key)),
                                         QLatin1String(t.tip));
        a->setObjectName(QStringLiteral("Toolbar1_") + key);
        a->setData(key);
        a->setToolTip(QLatin1String(t.tip));
        plat::setTagOf(a, QLatin1String(t.tag));
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        if (QWidget* w = Toolbar1->widgetForAction(a)) {
            w->setContextMenuPolicy(Qt::PreventContextMenu);
            w->installEventFilter(this);
        }
        if (t.groupEnd) Toolbar1->addSeparator();
    }

    // The sampling-rate area sits at the right end of the tool bar.
    auto* spring = new QWidget(Toolbar1);
    spring->setObjectName(QStringLiteral("Toolbar1_spring"));
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spring->setAttribute(Qt::WA_TransparentForMouseEvents);
    Toolbar1->addWidget(spring);

    // The tool bar decides itself whether the widgets it holds are shown, so the area sits in
    // a holder of its own: hiding and showing Picture1 then works as for any other control.
    auto* holder = new QWidget(Toolbar1);
    holder->setObjectName(QStringLiteral("Picture1_holder"));
    auto* holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    Picture1 = new QWidget(holder);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A click in the area is the area's own, not the tool bar's: no print menu there.
    Picture1->setAttribute(Qt::WA_NoMousePropagation);
    holderRow->addWidget(Picture1);
    auto* row = new QHBoxLayout(Picture1);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    Label1 = new plat::VbLabel(Picture1, QStringLiteral("Sampling Rate "));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTag(QStringLiteral("1122"));
    row->addWidget(Label1);
    for (int i = 0; i < 2; ++i) {
        Text1[i] =
            new plat::VbTextBox(Picture1, i == 0 ? QStringLiteral("0") : QStringLiteral("1"));
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setMaxLength(2);
        Text1[i]->setAlignment(Qt::AlignRight);
        Text1[i]->setFixedWidth(36);
        row->addWidget(Text1[i]);
        // The spin pair: up over down, as high as the box together.
        auto* spin = new QWidget(Picture1);
        auto* spinColumn = new QVBoxLayout(spin);
        spinColumn->setContentsMargins(0, 0, 0, 0);
        spinColumn->setSpacing(0);
        Command1[i] = new plat::VbCommandButton(spin, QStringLiteral("\u25B4"));
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command2[i] = new plat::VbCommandButton(spin, QStringLiteral("\u25BE"));
        Command2[i]->setObjectName(QStringLiteral("Command2_%1").arg(i));
        for (plat::VbCommandButton* b : {Command1[i], Command2[i]}) {
            b->setFixedSize(16, 11);
            b->setStyleSheet(QStringLiteral("padding: 0px; font-size: 7px;"));
            spinColumn->addWidget(b);
        }
        Command1[i]->onClick = [this, i] { Command1_Click(i); };
        Command2[i]->onClick = [this, i] { Command2_Click(i); };
        Text1[i]->onChange = [this, i] { Text1_Change(i); };
        Text1[i]->onRightClick = [this, i] {
            Text1[i]->setEnabled_(false);
            PopupMenu(QStringLiteral("Mblank"));
            Text1[i]->setEnabled_(true);
        };
        row->addWidget(spin);
        // The units after the boxes, translated like the heading.
        auto* unit =
            new plat::VbLabel(Picture1, i == 0 ? QStringLiteral("min") : QStringLiteral("sec"));
        unit->setObjectName(i == 0 ? QStringLiteral("Label2") : QStringLiteral("Label3"));
        unit->setTag(QString::number(i == 0 ? kMinutesUnitId : kSecondsUnitId));
        row->addWidget(unit);
    }
    Toolbar1->addWidget(holder);
}

const QStringList& MainFm::toolButtonKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const ToolDef& t : kTools)
            k << QLatin1String(t.key);
        return k;
    }();
    return keys;
}

QAction* MainFm::toolButton(const QString& key) const {
    if (!Toolbar1) return nullptr;
    for (QAction* a : Toolbar1->actions())
        if (!a->isSeparator() && a->data().toString() == key && !key.isEmpty()) return a;
    return nullptr;
}

void MainFm::PopupMenu(const QString& name) {
    plat::VbMenu* m = menu(name);
    if (!m || !m->menu()) return;
    m->menu()->exec(QCursor::pos());
}

bool MainFm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && Toolbar1 &&
        (watched == Toolbar1 || watched->parent() == Toolbar1)) {
        int button = 0;
        switch (static_cast<QMouseEvent*>(e)->button()) {
        case Qt::LeftButton:
            button = 1;
            break;
        case Qt::RightButton:
            button = 2;
            break;
        case Qt::MiddleButton:
            button = 4;
            break;
        default:
            break;
        }
        if (button == 1) {
            // A button's own click needs the release too.
            Toolbar1_MouseUp(button);
        } else if (button != 0) {
            // Taken here, so that a release that a button ignores does not reach the bar a
            // second time.
            Toolbar1_MouseUp(button);
            return true;
        }
    }
    return plat::VbForm::eventFilter(watched, e);
}

void MainFm::Toolbar1_ButtonClick(const QString& key) {
    if (key == QLatin1String("open"))
        mnOpen_Click();
    else if (key == QLatin1String("save"))
        PopupMenu(QStringLiteral("pop"));
    else if (key == QLatin1String("print"))
        PopupMenu(QStringLiteral("pop_print"));
    else if (key == QLatin1String("start"))
        mnrun_Click();
    else if (key == QLatin1String("pause"))
        mnpause_Click();
    else if (key == QLatin1String("stop"))
        mnstop_Click();
    else if (key == QLatin1String("arr"))
        mnDataLoin_Click();
    else if (key == QLatin1String("comin"))
        mnexit_Click();
    else if (key == QLatin1String("moniter"))
        toolmonitor();
    else if (key == QLatin1String("grid"))
        mntab_Click();
    else if (key == QLatin1String("grap"))
        mngr_Click();
    else if (key == QLatin1String("help"))
        mnhe_Click();
}

void MainFm::Toolbar1_MouseUp(int button) {
    if (button == 2) PopupMenu(QStringLiteral("mnprint"));
}

void MainFm::fillWindowList() {
    // Below its own items the Window menu lists the shown child windows; choosing one
    // activates it.
    QMenu* win = menu(QStringLiteral("mnwindow"))->menu();
    for (QAction* a : std::as_const(m_windowList)) {
        win->removeAction(a);
        a->deleteLater();
    }
    m_windowList.clear();
    int n = 0;
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (sub->isHidden() || !sub->widget()) continue;
        if (n == 0) m_windowList << win->addSeparator();
        QAction* a =
            win->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->widget()->windowTitle()));
        a->setObjectName(QStringLiteral("MainFm_window_%1").arg(n));
        // Only the active window's entry carries a mark; the others show no box.
        a->setCheckable(sub == m_mdi->activeSubWindow());
        a->setChecked(a->isCheckable());
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) m_mdi->setActiveSubWindow(target);
        });
        m_windowList << a;
    }
}

void MainFm::pop_savedata_Click() {
    mnsaveData_Click();
}
void MainFm::pop_savebmp_Click() {
    mnsaveBmp_Click();
}
void MainFm::pop_printgraph_Click() {
    mnprigr_Click();
}
void MainFm::pop_printtabular_Click() {
    mnpritab_Click();
}

void MainFm::mncrtime_Click() {
    if (Module1.work_mode != kModeRealTime) return;
    if (mnrun->Checked() || mnpause->Checked()) {
        Module1.msg_text = Module1.lang_text(1405);
        plat::MsgBox(Module1.msg_text, plat::vbOKOnly);
        return;
    }
    mnstop_Click();
    forms::FmGrid->del_list();
}

void MainFm::mnreview_Click() {
    switch (Module1.work_mode) {
    case kModeRealTime:
        if (forms::frmGraph->Visible()) forms::frmGraph->Command2_Click();
        break;
    case kModeLogger:
    case kModeFile:
        if (forms::frmgraph2->Visible()) forms::frmgraph2->Command2_Click();
        break;
    default:
        break;
    }
}

void MainFm::mnoption_Click() {
    // Loaded, hidden, since start-up: its controls keep the values they had.
    fmOption& options = *forms::fmOption;
    options.Show();
    options.SetFocus();
}

void MainFm::mnabout_Click() {
    // A new box each time; the command returns when it is closed, and the main window takes
    // no input meanwhile.
    forms::frmAbout->ShowModal();
}

void MainFm::mnhe_Click() {
    if (m_helpFile.isEmpty()) return;
    if (!QFileInfo::exists(m_helpFile)) {
        Module1.msg_text = textOr(kHelpMissingId, QStringLiteral("The help file was not found:"));
        plat::MsgBox(Module1.msg_text + QLatin1Char('\n') + m_helpFile, plat::vbExclamation);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile))) {
        Module1.msg_text =
            textOr(kHelpNoViewerId, QStringLiteral("No program is set up to open the help file:"));
        plat::MsgBox(Module1.msg_text + QLatin1Char('\n') + m_helpFile, plat::vbExclamation);
    }
}

void MainFm::loadIcon() {
    // A missing or unreadable icon file leaves the program's own icon.
    QIcon icon(plat::Paths::join(plat::Paths::programDir(), QStringLiteral("Zov.ico")));
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) setWindowIcon(icon);
}

void MainFm::Form_Load() {
    // 1. Language step: fills the Language menu, loads the texts and puts them on every
    //    window, which loads each of them hidden in a fixed order.
    forms::form1->LanList();
    // 2.-3. Place and size.
    Move(-60, -60, 12000, 8850);
    // 4. Icon.
    loadIcon();
    // 5. Link and coordination flags.
    Module1.linked = kFalse;
    Module1.cfg_ready = kFalse;
    Module1.file_opening = kFalse;
    Module1.mon_hidden_by_table = kFalse;
    Module1.scale_busy = kFalse;
    // 6. Acquisition timer.
    Timer1->setEnabled(false);
    Timer1->setInterval(1000);
    // 7. Idle.
    Module1.work_mode = kModeIdle;
    // 8. Help file.
    m_helpFile = plat::Paths::join(plat::Paths::programDir(), QStringLiteral("help.chm"));
    // 9. Ranges of the thermocouple types in degrees Celsius.
    Module1.type_range = {{{-200, 1372},
                           {-210, 1200},
                           {-250, 400},
                           {-210, 1000},
                           {0, 1767},
                           {0, 1767},
                           {-150, 1300}}};
    // 10. Unit conversion.
    Module1.conv_scale = {1.0f, 1.8f, 1.0f};
    Module1.conv_offset = {0.0f, 32.0f, 273.15f};
    // 11. Recording interval.
    Module1.rec_interval = 1000;
    // 12. The options window (already loaded unless the language step ended early).
    forms::fmOption.get();
}

void MainFm::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(unloadMode);
    // A search or download waiting for the meter ends first; the exit follows by itself.
    if (link::deferIfBusy(link::Deferred::Exit)) {
        cancel = 1;
        return;
    }
    cancel = 0; // the exit is never refused
    // The exit goes on; the user learns that the language (a new one chosen just now) will
    // not be the one of the next start.
    plat::WriteError failure;
    bool saved = false;
    {
        // Closed before the message box, whose event loop may run other code.
        plat::SettingsTransaction store(kSettingsApp);
        saved = plat::SaveSetting(kSettingsApp, kSettingsSection, QStringLiteral("Lang_English"),
                                  QString::number(Module1.lang_id), &failure) &&
                store.commit(&failure);
    }
    if (!saved) show_store_failure(failure);
    // Help windows belong to the desktop's viewer here; there are none of ours to close.
    mnclose_Click();
    // Every child window gets its own close request with the program-unload reason.
    forms::FmGrid.unload(plat::vbFormMDIForm);
    forms::frmGraph.unload(plat::vbFormMDIForm);
    forms::frmgraph2.unload(plat::vbFormMDIForm);
    forms::FmMo.unload(plat::vbFormMDIForm);
    forms::fmOption.unload(plat::vbFormMDIForm);
    forms::frmAbout.unload(plat::vbFormMDIForm);
    forms::form1.unload(plat::vbFormMDIForm);
}

MainFm::~MainFm() {
    delete MSComm1;
}

void MainFm::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    // Ends the program: no wait may keep it, no further handler runs.
    plat::requestTermination();
    QCoreApplication::quit();
}

void MainFm::mnexit_Click() {
    forms::MainFm.unload(plat::vbFormCode);
}

void MainFm::mnclose_Click() {
    // A window that was never loaded is not shown and holds nothing, so Close does not load it
    // (the exit path runs Close too). A search or download waiting for the meter gives up
    // first; Close follows by itself.
    if (link::deferIfBusy(link::Deferred::Close)) return;
    Timer1->setEnabled(false);
    if (Module1.work_mode == kModeRealTime && Module1.linked == kTrue) {
        Module1.wait_ms(80);
        mnstop_Click();
    }
    if (MSComm1 && MSComm1->PortOpen()) MSComm1->setPortOpen(false);
    if (Module1.log_file_no > 0) plat::FileClose(Module1.log_file_no);
    Module1.wait_ms(80);
    FmGrid* grid = forms::FmGrid.peek();
    if (grid) grid->re_AutoSave();
    // The real-time log goes only after the save prompt, which loads the sets from it.
    if (grid && Module1.work_mode == kModeRealTime) grid->Exist_LOG();
    if (grid && grid->Visible() && !grid->MSFlexGrid1->Enabled())
        grid->MSFlexGrid1->setEnabled_(true);

    for (const char* name :
         {"mnfile", "mnedit", "mnview", "mnrealtime", "mndatalogger", "mnoption", "mnwindow",
          "mnhelp", "mnrdmoni", "mntab", "mnopen", "mnsave", "mnprint", "mnprinter_setup"})
        menu(QLatin1String(name))->setEnabled(true);
    menu(QStringLiteral("mnDataLoin"))->setChecked(false);
    for (const QString& key : toolButtonKeys())
        toolButton(key)->setEnabled(true);
    // A logger download hides the sampling-rate area.
    Picture1->show();
    if (grid) {
        // Highlights off.
        for (int c = 0; c < 4; ++c) {
            grid->Label2[size_t(c)]->setForeColor(0x00FFFFFF);
            grid->Label3[size_t(c)]->setForeColor(0x00FFFFFF);
        }
    }
    // The link set-up disables the limit boxes of absent channels; a new mode starts with all.
    if (fmOption* options = forms::fmOption.peek())
        for (int n = 0; n < 4; ++n)
            for (int i = 0; i < 2; ++i)
                if (plat::VbTextBox* box = options->limitBox(n, i)) box->setEnabled_(true);
    if (!mnArr_icons->Checked()) mnArr_icons_Click();
    if (grid) {
        while (grid->List1->ListCount() > 0)
            grid->List1->RemoveItem(grid->List1->ListCount() - 1);
        grid->clean_fm();
        // The table empties the graph of the closed mode; the window arrangements draw the
        // real-time graph in every mode, so a closed file's page would otherwise stay there
        // under the next run's curves.
        if (Module1.work_mode != kModeRealTime)
            if (frmGraph* realTime = forms::frmGraph.peek()) realTime->RE_display();
    }

    Module1.mon_hidden_by_table = kFalse;
    Module1.work_mode = kModeIdle;
    Module1.linked = kFalse;

    // Through the View commands, so that their marks go with the windows.
    auto shown = [](auto& ref) { return ref.peek() && ref.peek()->Visible(); };
    if (shown(forms::FmMo)) toolmonitor();
    if (shown(forms::frmGraph)) mngr_Click();
    if (shown(forms::frmgraph2)) mngr_Click();
    if (shown(forms::fmOption)) forms::fmOption->Hide();
    if (!grid) return;
    // The idle width leaves the reading window's column free.
    if (grid->WindowState() == plat::vbNormal && WindowState() != plat::vbMinimized)
        grid->setWidth(ScaleWidth() - Width() / 12000 * 4040);
    grid->msfl_set();
    if (grid->Visible()) mntab_Click();
}

} // namespace velmora
