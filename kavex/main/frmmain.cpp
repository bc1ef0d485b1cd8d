/*
 * Builds and runs the program's main window, a borderless MDI area that holds every other window,
 * along with the registered menus, the tool panel with its port box, a two-panel status bar, three
 * timers and the two serial port objects. The constructor ends in FormCreate, which loads the
 * stored settings and fills the port list. The first show queues FormShow once; it creates the
 * graph and the front panel, lays them out side by side, searches for the meter and closes the
 * splash. Closing goes through closeEvent: FormCloseQuery closes the children and Comm1, then
 * FormClose stops the timers, closes Comm2 and saves the settings. The globals frmMain and
 * g_documentsOverride carry state that other code and tests read.
 */
#include "kavex/main/frmmain.h"

#include "kavex/link/frmpanel.h"
#include "kavex/main/frmabout.h"
#include "kavex/main/glyphs.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/inistore.h"
#include "platform/paths.h"
#include "platform/printer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace kavex {

// Set by the constructor and cleared by the destructor only while it still points at this window;
// being a QPointer, it also reads null once the window is deleted, and the About form checks it
// before touching about_box.
QPointer<TfrmMain> frmMain;

namespace {

// When it holds a value, FormShow takes it as the documents folder in place of the desktop's; left
// unset, the desktop's is used.
std::optional<QString> g_documentsOverride;

// Sized in pixels, not points, so the text keeps the same pixel height on every screen.
QFont sansFont(int pixels) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    return f;
}

// The port box acts on a choice from the list and on Enter or leaving the box, never on each
// keystroke or on a change made by code.
class PortBoxFilter : public QObject {
public:
    // Parented to the box, so the filter is freed together with it.
    PortBoxFilter(QComboBox* box, std::function<void()> changed)
        : QObject(box)
        , m_box(box)
        , m_changed(std::move(changed)) {}

    // Compares against the last committed text, so each distinct text runs the handler only once:
    // with m_last "COM3", typing "COM4" and pressing Enter runs it, and the focus-out that follows
    // finds "COM4" unchanged and does nothing.
    void commit() {
        if (m_box->currentText() == m_last) return;
        m_last = m_box->currentText();
        m_changed();
    }
    // Records text that code put into the box, so the next commit does not take it for a choice
    // made by the user.
    void remember() { m_last = m_box->currentText(); }

protected:
    // Installed on the box's line edit; the event is passed on, so the edit still handles losing
    // focus itself.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) commit();
        return QObject::eventFilter(o, e);
    }

private:
    QComboBox* m_box;
    std::function<void()> m_changed;
    QString m_last;
};

} // namespace

// FormCreate comes last because it fills and selects entries in the port box that buildToolPanel
// creates.
TfrmMain::TfrmMain() {
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kavex"));
    setWindowIcon(programIcon());
    // Every window of the program shows its icon: the child windows, the panel and the dialogs
    // take the application's, which is Qt's logo until set.
    QApplication::setWindowIcon(windowIcon());
    setFont(sansFont(14));
    resize(908, 688);

    m_mdi = new QMdiArea(this);
    // The client area has no border and no scroll bars of its own: a window the user drags
    // past its edge is cut off there (the windows the program opens are kept inside).
    m_mdi->setFrameShape(QFrame::NoFrame);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TfrmMain::onSubWindowActivated);

    buildMenus();
    buildToolPanel();
    buildStatusBar();

    // None of the timers is enabled here; the destructor and FormClose disable all three.
    MainTimer = new plat::VbTimer(this);
    MainTimer->setInterval(1000);
    MainTimer->onTimer = [this] { MainTimerTimer(); };
    MaxMinTimer = new plat::VbTimer(this);
    MaxMinTimer->setInterval(500);
    MaxMinTimer->onTimer = [this] { MaxMinTimerTimer(); };
    RECTimer = new plat::VbTimer(this);
    RECTimer->setInterval(500);
    RECTimer->onTimer = [this] { RECTimerTimer(); };

    Comm1.setDtr(true);
    Comm1.setRts(true);
    Comm2.setDtr(false);
    Comm2.setRts(true);

    FormCreate();
}

// Timers and the receive handler are stopped before the ports close, so no tick or receive event
// runs against a closing port.
TfrmMain::~TfrmMain() {
    if (frmMain == this) frmMain = nullptr;
    MainTimer->setEnabled(false);
    MaxMinTimer->setEnabled(false);
    RECTimer->setEnabled(false);
    attachComm1RxChar(false);
    Comm1.close();
    Comm2.close();
    // The children go first, while the state they may look at still exists.
    delete m_mdi;
    m_mdi = nullptr;
}

// ---- building ----

void TfrmMain::buildMenus() {
    // Each item is registered under its name, so code elsewhere finds it through menu(name), as
    // setRunStopEnabled does with "Run1" and "Stop1".
    QMenuBar* bar = menuBar();
    auto item = [this](plat::VbMenu* parent, const char* name, const char* caption,
                       std::function<void()> handler) {
        plat::VbMenu* m = m_menus.addItem(parent->menu(), QString::fromLatin1(name),
                                          QString::fromLatin1(caption));
        m->onClick = std::move(handler);
        return m;
    };
    auto separator = [this](plat::VbMenu* parent) {
        m_menus.addItem(parent->menu(), QStringLiteral("-"), QStringLiteral("-"));
    };

    plat::VbMenu* file = m_menus.addMenu(bar, QStringLiteral("File1"), QStringLiteral("&File"));
    item(file, "Open1", "&Open", [this] { Open1Click(); });
    item(file, "Save1", "&Save", [this] { Save1Click(); });
    separator(file);
    item(file, "Print1", "&Print", [this] { btnPrintClick(); });
    item(file, "PrinterSetup1", "&Printer Setup", [this] { PrinterSetup1Click(); });
    separator(file);
    item(file, "Exit1", "E&xit", [this] { Exit1Click(); });

    plat::VbMenu* rt =
        m_menus.addMenu(bar, QStringLiteral("RealTime1"), QStringLiteral("Real Time"));
    // Run and Stop start disabled; setRunStopEnabled later switches each one together with its
    // tool button.
    item(rt, "Run1", "Run", [this] { btnRunClick(); })->setEnabled(false);
    item(rt, "Stop1", "Stop", [this] { btnStopClick(); })->setEnabled(false);

    plat::VbMenu* logger =
        m_menus.addMenu(bar, QStringLiteral("DataLogger1"), QStringLiteral("&Data Logger"));
    item(logger, "LoadData1", "&Load ", [this] { LoadData1Click(); });
    item(logger, "Setup1", "&Setup", [this] { Setup1Click(); });

    plat::VbMenu* view = m_menus.addMenu(bar, QStringLiteral("View1"), QStringLiteral("&View"));
    item(view, "ControlPanel1", "&Control Panel", [this] {
        ControlPanel1Click();
    })->setChecked(true);
    item(view, "RealTimeGraph1", "Real Time &Graph", [this] {
        RealTimeGraph1Click();
    })->setChecked(true);

    plat::VbMenu* window =
        m_menus.addMenu(bar, QStringLiteral("Window1"), QStringLiteral("&Window"));
    item(window, "Tile1", "&Tile", [this] { Tile1Click(); });
    item(window, "Cascade1", "&Cascade", [this] { Cascade1Click(); });
    // Kept so that fillWindowMenu can append the list of children each time the menu opens.
    m_windowMenu = window->menu();
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TfrmMain::fillWindowMenu);

    plat::VbMenu* help = m_menus.addMenu(bar, QStringLiteral("Help1"), QStringLiteral("&Help"));
    item(help, "Contents1", "&Contents", [this] { Contents1Click(); });
    separator(help);
    item(help, "About1", "&About", [this] { About1Click(); });
}

void TfrmMain::buildToolPanel() {
    Panel1 = new QToolBar(QStringLiteral("Panel1"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMovable(false);
    Panel1->setFloatable(false);
    Panel1->setFixedHeight(36);
    Panel1->setIconSize(QSize(24, 24));
    Panel1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, Panel1);

    auto button = [this](const char* name, const char* glyph, const char* hint,
                         std::function<void()> handler) {
        // The action has no text, so the button shows only its glyph; the hint goes to the tooltip
        // and to the status bar.
        QAction* a = Panel1->addAction(toolGlyph(QString::fromLatin1(glyph)), QString());
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(hint));
        a->setStatusTip(QString::fromLatin1(hint));
        connect(a, &QAction::triggered, this, std::move(handler));
        return a;
    };
    SpeedButton1 = button("SpeedButton1", "open", "Open File", [this] { Open1Click(); });
    SpeedButton2 = button("SpeedButton2", "save", "Save to file", [this] { Save1Click(); });
    btnPrint = button("btnPrint", "print", "Print", [this] { btnPrintClick(); });
    btnDataLogger = button("btnDataLogger", "logger", "Data Logger", [this] { LoadData1Click(); });
    btnOutputToGraph = button("btnOutputToGraph", "tograph", "Output Tabular to graph",
                              [this] { btnOutputToGraphClick(); });
    btnRun = button("btnRun", "run", "Start Graphing Real Time Data", [this] { btnRunClick(); });
    btnStop = button("btnStop", "stop", "Stop Graphing Real Time Data", [this] { btnStopClick(); });
    SpeedButton8 = button("SpeedButton8", "help", "Help", [this] { Contents1Click(); });
    // These three start disabled, like the matching Run and Stop menu items.
    btnOutputToGraph->setEnabled(false);
    btnRun->setEnabled(false);
    btnStop->setEnabled(false);

    auto* gap = new QWidget(Panel1);
    gap->setFixedWidth(24);
    Panel1->addWidget(gap);
    ComboBoxDeviceName = new QComboBox(Panel1);
    ComboBoxDeviceName->setObjectName(QStringLiteral("ComboBoxDeviceName"));
    ComboBoxDeviceName->setEditable(true);
    // A typed name is never added to the list, which holds only the devices found by FormCreate.
    ComboBoxDeviceName->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxDeviceName->setMinimumWidth(129);
    ComboBoxDeviceName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBoxDeviceName->setFixedHeight(24);
    // A placeholder; FormCreate's selectPortEntry replaces it before the window is shown.
    ComboBoxDeviceName->setEditText(QStringLiteral("ComPort"));
    Panel1->addWidget(ComboBoxDeviceName);

    // Choosing from the list, pressing Enter and leaving the box all go through commit, and the
    // filter is stored as a property so that selectPortEntry can reach it and call remember.
    auto* filter = new PortBoxFilter(ComboBoxDeviceName, [this] { ComboBoxDeviceNameChange(); });
    ComboBoxDeviceName->lineEdit()->installEventFilter(filter);
    ComboBoxDeviceName->setProperty("kavexFilter", QVariant::fromValue<QObject*>(filter));
    connect(ComboBoxDeviceName, &QComboBox::activated, this, [filter] { filter->commit(); });
    connect(ComboBoxDeviceName->lineEdit(), &QLineEdit::returnPressed, this,
            [filter] { filter->commit(); });
}

void TfrmMain::buildStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    // Two panels, indices 0 and 1; statusPanel and setStatusPanel accept only these.
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QLabel(StatusBar1);
        m_status[i]->setMinimumWidth(50);
        m_status[i]->setFrameShape(QFrame::Panel);
        m_status[i]->setFrameShadow(QFrame::Sunken);
        m_status[i]->setContentsMargins(4, 0, 4, 0);
        StatusBar1->addWidget(m_status[i]);
    }
    setStatusBar(StatusBar1);
}

QString TfrmMain::statusPanel(int index) const {
    // Any other index reads as an empty string; setStatusPanel ignores it.
    return index == 0 || index == 1 ? m_status[index]->text() : QString();
}

void TfrmMain::setStatusPanel(int index, const QString& text) {
    if (index == 0 || index == 1) m_status[index]->setText(text);
}

void TfrmMain::setRunStopEnabled(bool run, bool stop) {
    btnRun->setEnabled(run);
    menu(QStringLiteral("Run1"))->setEnabled(run);
    btnStop->setEnabled(stop);
    menu(QStringLiteral("Stop1"))->setEnabled(stop);
}

void TfrmMain::setDataLoggerEnabled(bool enabled) {
    btnDataLogger->setEnabled(enabled);
    // DataLogger1 is the whole menu, so every item in it is greyed along with the button.
    menu(QStringLiteral("DataLogger1"))->setEnabled(enabled);
}

// ---- children ----

QMdiSubWindow* TfrmMain::addChild(QWidget* w, Qt::WindowFlags flags) {
    QMdiSubWindow* sub = m_mdi->addSubWindow(w, flags);
    // Closing a child frees the frame and the widget inside it, so QPointers such as PanelForm and
    // RealTimeGraphWindow read null afterwards and the View commands create a new window.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    return sub;
}

// A linear search of the frame's children by their inner widget; null input or a missing MDI area
// gives nullptr.
QMdiSubWindow* TfrmMain::childFrameOf(const QWidget* w) const {
    if (!w || !m_mdi) return nullptr;
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow* sub : subs)
        if (sub->widget() == w) return sub;
    return nullptr;
}

void TfrmMain::keepInside(QMdiSubWindow* sub) const {
    // A frame not on the screen has no client area yet to measure.
    if (!sub || !m_mdi->isVisible() || sub->isMaximized() || sub->isMinimized()) return;
    const QSize area = m_mdi->viewport()->size();
    QRect r = sub->geometry();
    // Example: with an area of 800x600, a frame at (700, 50) sized 300x700 and a minimum of
    // 200x200, the size becomes 300x600, the left edge becomes min(700, 500) = 500 and the top
    // becomes min(50, 0) = 0.
    r.setSize(r.size().boundedTo(area).expandedTo(sub->minimumSize()));
    r.moveLeft(std::max(std::min(r.left(), area.width() - r.width()), 0));
    r.moveTop(std::max(std::min(r.top(), area.height() - r.height()), 0));
    if (r != sub->geometry()) sub->setGeometry(r);
}

void TfrmMain::fillWindowMenu() {
    // The frame's list of its children after the two commands.
    const auto actions = m_windowMenu->actions();
    // Only the entries added on an earlier opening are tagged, so Tile and Cascade stay;
    // deleteLater frees them once the menu is done with them.
    for (QAction* a : actions)
        if (a->property("kavexChildEntry").toBool()) {
            m_windowMenu->removeAction(a);
            a->deleteLater();
        }
    const auto subs = m_mdi->subWindowList();
    if (subs.isEmpty()) return;
    QAction* sep = m_windowMenu->addSeparator();
    sep->setProperty("kavexChildEntry", true);
    int n = 1;
    for (QMdiSubWindow* sub : subs) {
        QString title = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // Entries are numbered from 1 with the number as the mnemonic, for example "&2 Real-Time
        // Graph".
        QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(title));
        a->setProperty("kavexChildEntry", true);
        // Only the active window's entry carries a mark; the others show no box.
        a->setCheckable(sub == m_mdi->activeSubWindow());
        a->setChecked(a->isCheckable());
        // Guarded, so an entry chosen after its window closed does nothing.
        QPointer<QMdiSubWindow> target = sub;
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target) return;
            if (target->isMinimized()) target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
    }
}

void TfrmMain::onSubWindowActivated(QMdiSubWindow* w) {
    // Only the front panel is told about its own activation.
    if (w && PanelForm && w->widget() == PanelForm) PanelForm->FormActivate();
}

// ---- start ----

void TfrmMain::FormCreate() {
    // The settings are read before the port list is built.
    const plat::IniStore store(settingsFilePath());
    setSettings(loadSettings(store));

    const QStringList devices = plat::comDevices();
    {
        // Blocked, so clearing and refilling the box emit no signals.
        const QSignalBlocker block(ComboBoxDeviceName);
        ComboBoxDeviceName->clear();
        for (const QString& d : devices)
            if (!d.isEmpty()) ComboBoxDeviceName->addItem(d);
    }
    // With no devices, index 0 is out of range, so the box and Comm1's device name are both left
    // empty.
    selectPortEntry(0);
}

void TfrmMain::selectPortEntry(int index) {
    {
        const QSignalBlocker block(ComboBoxDeviceName);
        ComboBoxDeviceName->setCurrentIndex(index);
        // An index outside the list leaves no entry selected and no text.
        if (index < 0 || index >= ComboBoxDeviceName->count())
            ComboBoxDeviceName->setEditText(QString());
    }
    if (auto* f = static_cast<PortBoxFilter*>(
            ComboBoxDeviceName->property("kavexFilter").value<QObject*>()))
        f->remember();
    // Stores only the name; Comm1 is not opened here.
    setComm1Device(ComboBoxDeviceName->currentText());
}

void TfrmMain::setDocumentsDirOverride(const std::optional<QString>& dir) {
    g_documentsOverride = dir;
}

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Deferred through a zero timer so that FormShow runs after the window is on screen and the
    // MDI area has its size; the inner check stops a second queued call when several show events
    // arrive before the first call runs.
    if (!m_formShown)
        QTimer::singleShot(0, this, [this] {
            if (!m_formShown) FormShow();
        });
}

void TfrmMain::FormShow() {
    if (m_formShown) return;
    m_formShown = true;

    // A set override wins even when it holds an empty string.
    const QString docs = g_documentsOverride
                             ? *g_documentsOverride
                             : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    DocumentsFolder = documentsFolderFor(docs);
    // Ten seconds as a fraction of a day: 10 / 86400.
    XSpan = 10.0 / 86400.0;

    CreateRealTimeGraph();
    TfrmPanel* panel = CreatePanel();

    if (QMdiSubWindow* graph = childFrameOf(RealTimeGraphWindow)) {
        const QMdiSubWindow* pf = childFrameOf(panel);
        const int panelWidth = pf ? pf->width() : 0;
        // Example: with an area of 900x600 and a panel frame 250 wide, the graph is placed at
        // (250, 0) and sized max(645, 100) x max(560, 100), that is 645x560.
        graph->setGeometry(panelWidth, 0, std::max(m_mdi->width() - panelWidth - 5, 100),
                           std::max(m_mdi->height() - 40, 100));
        keepInside(graph);
        m_mdi->setActiveSubWindow(graph);
    }

    // Runs after both windows exist, and the splash stays up while the search runs.
    SearchMeter();

    if (frmAbout) frmAbout->close();
    // Emitted only after the search and the closing of the splash.
    emit formShowDone();
}

// ---- close ----

bool TfrmMain::FormCloseQuery() {
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow* sub : subs) {
        QPointer<QMdiSubWindow> s = sub;
        if (!s) continue;
        // The first child that refuses stops the close, and the later children and Comm1 stay as
        // they are.
        if (!s->close()) return false;
    }
    // A receive event in the middle of decoding finishes first; it processes no messages, so
    // this only matters when the close comes from inside a nested wait.
    const uint32_t start = plat::GetTickCount();
    // Polls every 10 ms and gives up after 3000 ms; Comm1 is detached and closed whether or not
    // the receive event finished.
    while (RxBusy && plat::ticksSince(start) < 3000)
        plat::waitMs(10);
    attachComm1RxChar(false);
    Comm1.close();
    return true;
}

void TfrmMain::FormClose() {
    MainTimer->setEnabled(false);
    MaxMinTimer->setEnabled(false);
    RECTimer->setEnabled(false);
    Comm2.close();
    // Copied before the settings are gathered below.
    LastConnectedModel = ModelCode;
    plat::IniStore store(settingsFilePath());
    // A count below kSettingsCount means some settings were not written, and the user is told
    // which file failed.
    if (saveSettings(store, settings()) < kSettingsCount)
        plat::MsgBox(QStringLiteral("The settings could not be saved to the file %1.")
                         .arg(QDir::toNativeSeparators(settingsFilePath())),
                     plat::vbOKOnly | plat::vbExclamation);
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    // A close that arrives while FormCloseQuery is still waiting, for example from a child's close
    // or from the receive wait, is refused rather than starting a second shutdown.
    if (m_closing) {
        e->ignore();
        return;
    }
    m_closing = true;
    const bool ok = FormCloseQuery();
    if (ok) FormClose();
    m_closing = false;
    if (ok)
        e->accept();
    else
        e->ignore();
}

// ---- commands ----

void TfrmMain::Tile1Click() {
    QList<QMdiSubWindow*> subs;
    // Stacking order lists the bottom window first; hidden and minimized windows are left where
    // they are.
    const auto all = m_mdi->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow* s : all)
        if (!s->isHidden() && !s->isMinimized()) subs.append(s);
    if (subs.isEmpty()) return;
    const int w = m_mdi->viewport()->width();
    const int h = m_mdi->viewport()->height();
    const int n = int(subs.size());
    int top = 0;
    for (int i = 0; i < n; ++i) {
        // Integer division spreads the rounding over the rows, and the last row takes the
        // remainder: with h = 601 and n = 3 the edges fall at 200, 400 and 601, giving rows of
        // 200, 200 and 201.
        const int next = h * (i + 1) / n;
        QMdiSubWindow* s = subs[n - 1 - i]; // the active window on top, as the desktop tiles
        // Restored first, so the geometry that is set is the one shown.
        if (s->isMaximized()) s->showNormal();
        s->setGeometry(0, top, w, next - top);
        top = next;
    }
}

void TfrmMain::Cascade1Click() {
    m_mdi->cascadeSubWindows();
}

void TfrmMain::About1Click() {
    if (!about_box) about_box = new TfrmAbout(this);
    QPointer<TfrmAbout> box = about_box;
    // exec returns once the box has closed, and the box frees itself on close; clearing about_box
    // then makes the next call build a new one.
    box->exec();
    about_box = nullptr;
}

QString TfrmMain::helpFilePath() {
    return plat::Paths::join(plat::Paths::programDir(), QStringLiteral("KavexHELP.htm"));
}

void TfrmMain::Contents1Click() {
    // The result of openUrl is not checked.
    QDesktopServices::openUrl(QUrl::fromLocalFile(helpFilePath()));
}

TfrmPanel* TfrmMain::CreatePanel() {
    auto* panel = new TfrmPanel(this);
    QMdiSubWindow* sub = addChild(panel, Qt::SubWindow | Qt::FramelessWindowHint);
    sub->setObjectName(QStringLiteral("PanelFrame"));
    sub->adjustSize();
    // Fixed at its size hint, so the frameless panel cannot be resized.
    sub->setFixedSize(sub->sizeHint());
    sub->move(0, 0);
    sub->show();
    // Runs after show; keepInside does nothing while the MDI area is not yet visible.
    keepInside(sub);
    PanelForm = panel;
    menu(QStringLiteral("ControlPanel1"))->setChecked(true);
    return panel;
}

void TfrmMain::ControlPanel1Click() {
    // An existing panel is restored and activated rather than duplicated; once it has been closed,
    // PanelForm is null and a new one is created.
    if (PanelForm) {
        if (QMdiSubWindow* sub = childFrameOf(PanelForm)) {
            sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
        }
        return;
    }
    CreatePanel();
}

void TfrmMain::RealTimeGraph1Click() {
    if (RealTimeGraphWindow) {
        if (QMdiSubWindow* sub = childFrameOf(RealTimeGraphWindow)) {
            sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
        }
        return;
    }
    CreateRealTimeGraph();
}

void TfrmMain::PrinterSetup1Click() {
    // The printer every printout of the program uses; Cancel leaves it as it was.
    QPageSetupDialog dialog(&plat::PrinterService::instance().device(), this);
    dialog.exec();
}

void TfrmMain::Exit1Click() {
    // Goes through closeEvent, so the children are asked to close and the settings are saved.
    close();
}

} // namespace kavex
