#include "velmora/shell/mainfm.h"

#include "platform/clock.h"
#include "platform/inistore.h"
#include "platform/paths.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/form1.h"
#include "velmora/shell/frmabout.h"
#include "velmora/table/fmgrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>

namespace velmora {

namespace {
constexpr double kDesignWidth = 11880;
constexpr double kDesignHeight = 7950;
} // namespace

MainFm::MainFm()
    : plat::VbForm(QStringLiteral("MainFm")) {
    setCaption(kAppTitle);
    setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.svg")));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MainFm_mdi"));
    m_mdi->setBackground(plat::vbColor(0x8000000C));
    setClientWidget(m_mdi);
    buildMenus();
    buildToolBar();
    Timer1 = new plat::VbTimer(this);
    // Menu bar and tool bar lie between the frame and the MDI area.
    setChromeHeight(300 + 630);
    Move(0, 0, kDesignWidth, kDesignHeight);
}

void MainFm::buildMenus() {
    QMenuBar* bar = menuBar();
    plat::VbMenu* file = m_menus.addMenu(bar, QStringLiteral("mnfile"), tr("&File"));
    mnclose = m_menus.addItem(file->menu(), QStringLiteral("mnclose"), tr("Close"));
    m_menus.addItem(file->menu(), QStringLiteral("mnsep1"), QStringLiteral("-"));
    mnexit = m_menus.addItem(file->menu(), QStringLiteral("mnexit"), tr("Exit"),
                             QKeySequence(Qt::CTRL | Qt::Key_X));
    plat::VbMenu* rt = m_menus.addMenu(bar, QStringLiteral("mnreal"), tr("&Real time"));
    mnrun = m_menus.addItem(rt->menu(), QStringLiteral("mnrun"), tr("Run"));
    mnpause = m_menus.addItem(rt->menu(), QStringLiteral("mnpause"), tr("Pause"));
    mnstop = m_menus.addItem(rt->menu(), QStringLiteral("mnstop"), tr("Stop"));
    mnstop->setChecked(true);
    plat::VbMenu* win = m_menus.addMenu(bar, QStringLiteral("mnwindow"), tr("&Window"));
    mnArr_icons = m_menus.addItem(win->menu(), QStringLiteral("mnArr_icons"), tr("Arrange icons"));
    mnArr_icons->setChecked(true);

    mnclose->onClick = [this] { mnclose_Click(); };
    mnexit->onClick = [this] { mnexit_Click(); };
}

void MainFm::buildToolBar() {
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Picture1 = new QWidget(Toolbar1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(Picture1);
    row->setContentsMargins(8, 0, 8, 0);
    for (int i = 0; i < 2; ++i) {
        Text1[i] =
            new plat::VbTextBox(Picture1, i == 0 ? QStringLiteral("0") : QStringLiteral("1"));
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setMaxLength(2);
        Text1[i]->setAlignment(Qt::AlignRight);
        Text1[i]->setFixedWidth(36);
        row->addWidget(Text1[i]);
        row->addWidget(new QLabel(i == 0 ? tr("min") : tr("sec"), Picture1));
    }
    Toolbar1->addWidget(Picture1);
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
    cancel = 0; // the exit is never refused
    plat::SaveSetting(QStringLiteral("regtest"), QStringLiteral("Velmora"),
                      QStringLiteral("Lang_English"), QString::number(Module1.lang_id));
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
    Timer1->setEnabled(false);
    Module1.wait_ms(80);
    Module1.work_mode = kModeIdle;
    Module1.linked = kFalse;
    Module1.mon_hidden_by_table = kFalse;
    if (forms::FmMo.peek() && forms::FmMo.peek()->Visible()) forms::FmMo.peek()->Hide();
    if (forms::frmGraph.peek() && forms::frmGraph.peek()->Visible()) forms::frmGraph.peek()->Hide();
    if (forms::frmgraph2.peek() && forms::frmgraph2.peek()->Visible())
        forms::frmgraph2.peek()->Hide();
    if (forms::fmOption.peek() && forms::fmOption.peek()->Visible()) forms::fmOption.peek()->Hide();
    if (forms::FmGrid.peek() && forms::FmGrid.peek()->Visible()) forms::FmGrid.peek()->Hide();
}

} // namespace velmora
