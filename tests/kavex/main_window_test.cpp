// The main window itself: menus and tool buttons at start, window arrangement, children freed on
// close, and a close that a child refuses. Also the screenshot of the running program.

#include "kavex/files/graphscope.h"
#include "kavex/files/tablecommands.h"
#include "kavex/files/tablewindow.h"
#include "kavex/logger/datalogger.h"
#include "kavex/logger/frmsetup.h"
#include "kavex/main/glyphs.h"
#include "kavex/main/module.h"
#include "kavex_fixture.h"
#include "support/title_bar_icons.h"

#include <QApplication>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace {

// A child window that refuses to close while told to.
class StubbornChild : public QWidget {
public:
    // While this is true, closeEvent ignores the event, so the child stays open and the main
    // window's close fails; the test sets it to false to let the second close through.
    bool refuse = true;

protected:
    // Ignoring the event leaves the widget open, and accepting it lets the close go ahead; nothing
    // else is done here.
    void closeEvent(QCloseEvent* e) override {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

} // namespace

// Only constructs the window, without startProgram, so everything checked here is the state
// straight after construction.
TEST_F(KavexTest, MenusAndToolButtonsAtStart) {
    frm = new kavex::TfrmMain();
    EXPECT_EQ(frm->windowTitle(), "Kavex");
    QStringList titles;
    for (QAction* a : frm->menuBar()->actions())
        titles.append(a->text());
    // The top-level titles are compared as an ordered list, so adding, renaming or moving a menu
    // breaks this expectation.
    EXPECT_EQ(titles,
              (QStringList{"&File", "Real Time", "&Data Logger", "&View", "&Window", "&Help"}));
    // Captions are compared exactly, including the trailing space.
    EXPECT_EQ(frm->menu("LoadData1")->Caption(), "&Load ");
    EXPECT_EQ(frm->menu("RealTimeGraph1")->Caption(), "Real Time &Graph");
    // Run and Stop start disabled, as do the matching tool buttons btnRun and btnStop checked
    // below.
    EXPECT_FALSE(frm->menu("Run1")->Enabled());
    EXPECT_FALSE(frm->menu("Stop1")->Enabled());
    EXPECT_TRUE(frm->menu("ControlPanel1")->Checked());
    EXPECT_TRUE(frm->menu("RealTimeGraph1")->Checked());

    QStringList hints;
    QList<bool> enabled;
    for (QAction* a : {frm->SpeedButton1, frm->SpeedButton2, frm->btnPrint, frm->btnDataLogger,
                       frm->btnOutputToGraph, frm->btnRun, frm->btnStop, frm->SpeedButton8}) {
        hints.append(a->toolTip());
        enabled.append(a->isEnabled());
    }
    EXPECT_EQ(hints, (QStringList{"Open File", "Save to file", "Print", "Data Logger",
                                  "Output Tabular to graph", "Start Graphing Real Time Data",
                                  "Stop Graphing Real Time Data", "Help"}));
    // The flags pair with the eight buttons in list order: only output-to-graph, run and stop
    // start disabled.
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, true, false, false, false, true}));
    // The timers wait for the start to finish.
    EXPECT_FALSE(frm->MainTimer->Enabled());
    EXPECT_FALSE(frm->MaxMinTimer->Enabled());
    EXPECT_FALSE(frm->RECTimer->Enabled());
}

TEST_F(KavexTest, TileStacksTheChildrenAtFullWidth) {
    startProgram();
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    // Two plain widgets become children; addChild returns their subwindow, which must be shown to
    // take part in tiling.
    for (int i = 0; i < 2; ++i) {
        auto* w = new QWidget;
        w->setWindowTitle(QString("Child %1").arg(i));
        frm->addChild(w)->show();
    }
    frm->menu("Tile1")->click();
    // The expected geometry is derived from the viewport size measured after tiling, not from the
    // window size.
    const int width = frm->mdiArea()->viewport()->width();
    const int height = frm->mdiArea()->viewport()->height();
    QList<QMdiSubWindow*> subs = frm->mdiArea()->subWindowList();
    // The panel, the real-time graph that the start opens, and the two children.
    ASSERT_EQ(subs.size(), 4);
    const int n = int(subs.size());
    // Sorting by y puts the subwindows in top-to-bottom order, so index i is the i-th horizontal
    // band.
    std::sort(subs.begin(), subs.end(),
              [](QMdiSubWindow* a, QMdiSubWindow* b) { return a->y() < b->y(); });
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* s = subs[i];
        // Band starts use integer division: for a height of 601 and n = 4 they are 0, 150, 300 and
        // 450.
        EXPECT_EQ(s->pos(), QPoint(0, height * i / n)) << i;
        if (s->widget() == frm->PanelForm) continue; // the panel keeps its fixed size
        EXPECT_EQ(s->width(), width) << i;
        // Heights are differences of consecutive band starts, so with height 601 they come out
        // 150, 150, 150 and 151 and add up to the full height with no gap or overlap.
        EXPECT_EQ(s->height(), height * (i + 1) / n - height * i / n) << i;
    }
    // After Cascade only the count is checked: cascading must neither close nor add children.
    frm->menu("Cascade1")->click();
    EXPECT_EQ(frm->mdiArea()->subWindowList().size(), 4);

    // The Window menu lists the children after its two commands.
    QMenu* window = frm->menu("Window1")->menu();
    // Emitting the signal directly runs whatever fills the Window menu, without opening it on
    // screen.
    emit window->aboutToShow();
    emit window->aboutToShow(); // built afresh, not appended twice
    QStringList entries;
    // Separators are skipped, so only the two commands and the numbered child entries are
    // compared.
    for (QAction* a : window->actions())
        if (!a->isSeparator()) entries.append(a->text());
    EXPECT_EQ(entries, (QStringList{"&Tile", "&Cascade", "&1 Real-Time Graph", "&2 PANEL",
                                    "&3 Child 0", "&4 Child 1"}));
}

TEST_F(KavexTest, ChildThatRefusesToCloseKeepsTheProgramAndItsPort) {
    // The simulated meter's port is the only one offered, so the start opens it and Comm1 is open
    // before the close attempts.
    auto meter = startMeter();
    setPorts({meter->devicePath()});
    startProgram();
    ASSERT_TRUE(frm->Comm1.isOpen());
    auto* child = new StubbornChild;
    frm->addChild(child)->show();
    // A distinctive rate value makes the settings written by a successful close recognisable
    // below.
    frm->RealTimeRate = 9;

    // The stubborn child ignores its close, so the main close returns false and none of the
    // shutdown runs: the port stays open and no settings file is written.
    EXPECT_FALSE(frm->close());
    EXPECT_TRUE(frm->Comm1.isOpen());
    EXPECT_TRUE(readSettings().isEmpty());

    child->refuse = false;
    // With the child now accepting, the close succeeds, the port is closed and the saved settings
    // hold the rate line.
    EXPECT_TRUE(frm->close());
    EXPECT_FALSE(frm->Comm1.isOpen());
    EXPECT_TRUE(readSettings().contains("RealTimeRate=9\n"));
    // Pending deferred deletions are processed first, so the empty list shows the subwindows were
    // actually destroyed, not just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frm->mdiArea()->subWindowList().isEmpty());
}

TEST_F(KavexTest, HelpPageIsShippedBesideTheProgram) {
    plat::Paths::setProgramDir({});
    const QString help = kavex::TfrmMain::helpFilePath();
    EXPECT_TRUE(help.endsWith("/KavexHELP.htm"));
    // The file must exist on disk, not only carry the right name; the path is printed if it does
    // not.
    EXPECT_TRUE(QFileInfo::exists(help)) << help.toStdString();
}

TEST_F(KavexTest, ScreenshotOfTheMainWindowWithALiveReading) {
    auto meter = startMeter(586);
    kavexsim::MeterState s = meter->state();
    // Three readings and one overloaded channel; the overloaded fourth one is expected to show as
    // dashes below.
    s.current = {kavexsim::Channel::value(23.4), kavexsim::Channel::value(-18.7),
                 kavexsim::Channel::value(101.2), kavexsim::Channel::ol()};
    s.autoOff = true;
    s.hold = true;
    s.batteryLow = true;
    meter->setState(s);
    setPorts({meter->devicePath()});
    // The window is constructed and shown directly, so the test waits on formShown for its start
    // to complete.
    frm = new kavex::TfrmMain();
    frm->resize(1000, 700);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    ASSERT_TRUE(waitUntil([&] { return frm->formShown(); }));
    // The panel and the first decoded frame get up to 3000 ms, since the frame has to come from
    // the simulated meter over the port.
    ASSERT_TRUE(waitUntil([&] { return frm->PanelForm && frm->FrameArrived; }, 3000));
    EXPECT_EQ(frm->PanelForm->lblT1Value->text(), "23.4");
    EXPECT_EQ(frm->PanelForm->lblT4Value->text(), "-- -- -- --");
    EXPECT_EQ(frm->statusPanel(1), "On Connection");
    EXPECT_FALSE(frm->PanelForm->lblHold->isHidden());
    EXPECT_FALSE(frm->PanelForm->imgBAT->isHidden());
    // Pending events are processed before grabbing so the latest label changes are painted into
    // the image.
    QCoreApplication::processEvents();
    const QImage shot = frm->grab().toImage();
    EXPECT_EQ(shot.size(), frm->size());
    // The image is saved only when this environment variable is set; otherwise the test just
    // checks the grab's size.
    const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + "/kavex_main_window.png"));
    }
}

TEST_F(KavexTest, EveryWindowShowsTheProgramsIcon) {
    // The current style is remembered here and reinstated at the end of the test.
    const QString styleBefore = QApplication::style()->name();
    const auto drawn = testing_support::recordTitleBars();
    QApplication::setWindowIcon(QIcon()); // as a fresh program starts
    startProgram();
    // The program's icon at 16 pixels is the reference that every title bar and window icon is
    // compared against.
    const QImage program = kavex::programIcon().pixmap(16).toImage();

    // A message while none of the program's windows is active (the user is in another
    // program when the meter's port goes): the box has no window to take the icon from.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QImage boxIcon;
    // MsgBox blocks in a modal loop, so a 10 ms timer polls for the box; once it has a native
    // window, it records the box's icon and accepts it, which ends the loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle()) return;
        poll.stop();
        boxIcon = box->windowHandle()->icon().pixmap(16).toImage();
        box->accept();
    });
    poll.start();
    plat::QtDialogs qt;
    // Real Qt dialogs are installed only around this one call, and the fixture's dialogs are put
    // back before anything else can prompt.
    plat::setDialogs(&qt);
    plat::MsgBox("The meter's port is gone.", plat::vbOKOnly | plat::vbExclamation);
    plat::setDialogs(&dialogs);
    EXPECT_EQ(boxIcon, program);

    frm->show();
    // The child windows of each kind besides the real-time graph the start opens, and a dialog.
    kavex::prepareDataLoggerWindow(*frm, kavex::toTDateTime(QDateTime::currentDateTime()));
    frm->Setup1Click();
    {
        // One tab-separated row is written and then opened with a tab delimiter, so that a table
        // window joins the children.
        QFile table(root + "/docs/table.txt");
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("2024/03/01\t10:00:00\t25.3\t-200.0\tOL\t1234.5\t\r\n");
    }
    ASSERT_TRUE(kavex::OpenTableFile(root + "/docs/table.txt", u'\t'));
    // The progress window is expected among the visible top-level windows counted below.
    auto* progress = new kavex::TfrmScope(frm);
    progress->configureProgress("Saving Progress", "saving.....", true, true);
    progress->show();
    QCoreApplication::processEvents();

    QStringList titled;
    for (QMdiSubWindow* sub : frm->mdiArea()->subWindowList()) {
        sub->grab();                      // draws its title bar, if it has one
        if (!drawn->count(sub)) continue; // the panel draws no title bar
        titled << sub->windowTitle();
        // Every title bar that was drawn must show the same image as the program icon.
        EXPECT_EQ((*drawn)[sub], program) << sub->windowTitle().toStdString();
    }
    titled.sort();
    // Four subwindows must have drawn a title bar; the sorted titles go into the failure message.
    EXPECT_EQ(titled.size(), 4) << titled.join(", ").toStdString();
    int topLevels = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Hidden windows and those without a native window are skipped, since they have no window
        // icon to compare.
        if (!w->isVisible() || !w->windowHandle()) continue;
        ++topLevels;
        EXPECT_EQ(w->windowHandle()->icon().pixmap(16).toImage(), program)
            << w->objectName().toStdString() << " " << w->windowTitle().toStdString();
    }
    EXPECT_GE(topLevels, 2) << "the main window and the progress window";

    delete progress;
    // frm is cleared after deletion so nothing later in the run reaches the freed window.
    delete frm;
    frm = nullptr;
    QApplication::setStyle(QStyleFactory::create(styleBefore));
}
