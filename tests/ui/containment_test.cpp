// Every window of both programs and the launcher, at its design size and at 1.5 and 2.2 times
// it: each visible control lies inside its container and inside the window's client area, and
// each child window inside the main window. Windows that a user cannot resize are checked at
// the size they have.
#include "install/fminstall.h"
#include "kavex/main/frmmain.h"
#include "platform/relayout.h"
#include "support/velmora_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/fmsecomport.h"
#include "velmora/link/logger_window.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/form1.h"
#include "velmora/shell/frmabout.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <algorithm>

namespace {

// Widgets whose children are their own parts (or scroll with their contents).
bool composite(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w) ||
           qobject_cast<const QDialogButtonBox*>(w);
}

std::string name(const QWidget* w) {
    QString n = w->objectName();
    if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
    return n.toStdString();
}

// The area a window gives its controls.
QWidget* clientOf(QWidget* window) {
    if (auto* form = qobject_cast<plat::VbForm*>(window)) return form->client();
    if (auto* main = qobject_cast<QMainWindow*>(window))
        if (main->centralWidget()) return main->centralWidget();
    return window;
}

// Rounding twips to pixels may move an edge by one pixel.
constexpr int kSlack = 1;

bool inside(const QRect& outer, const QRect& r) {
    return r.left() >= outer.left() - kSlack && r.top() >= outer.top() - kSlack &&
           r.right() <= outer.right() + kSlack && r.bottom() <= outer.bottom() + kSlack;
}

std::string text(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

// A finding: the window it belongs to and what lies where.
struct Finding {
    std::string window;
    std::string text;
};
using Findings = std::vector<Finding>;

void walk(QWidget* container, QWidget* client, const std::string& window, const std::string& at,
          Findings& out) {
    for (QObject* o : container->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || !c->isVisibleTo(client) || qobject_cast<QMdiSubWindow*>(c) ||
            qobject_cast<plat::VbLine*>(c) || c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (c->width() <= 0 || c->height() <= 0) continue;
        if (!inside(container->rect(), c->geometry()))
            out.push_back({window, at + " " + name(c) + " " + text(c->geometry()) + " outside " +
                                       name(container) + " " + text(container->rect())});
        else if (const QRect inClient(c->mapTo(client, QPoint(0, 0)), c->size());
                 container != client && !inside(client->rect(), inClient))
            out.push_back({window, at + " " + name(c) + " " + text(inClient) +
                                       " outside the client area " + text(client->rect())});
        if (!composite(c)) walk(c, client, window, at, out);
    }
}

// The findings of one window, of the child windows inside it and of theirs.
void check(QWidget* window, const std::string& at, Findings& out) {
    QWidget* client = clientOf(window);
    walk(client, client, name(window), at, out);
    QList<QMdiArea*> areas = client->findChildren<QMdiArea*>();
    if (auto* own = qobject_cast<QMdiArea*>(client)) areas.prepend(own);
    for (QMdiArea* area : areas) {
        if (!area->isVisibleTo(window)) continue;
        // Areas inside a child window are that window's to check.
        bool nested = false;
        for (QWidget* p = area; p && p != client; p = p->parentWidget())
            nested = nested || qobject_cast<QMdiSubWindow*>(p);
        if (nested) continue;
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (!sub->isVisible() || sub->isMinimized()) continue;
            QWidget* inner = sub->widget();
            if (!sub->isMaximized() && !inside(area->viewport()->rect(), sub->geometry()))
                out.push_back({name(inner), at + " " + name(inner) + " " + text(sub->geometry()) +
                                                " outside " + name(window) + " " +
                                                text(area->viewport()->rect())});
            check(inner, at, out);
        }
    }
}
std::string of(const Findings& all, const std::string& window) {
    std::string s;
    for (const Finding& f : all)
        if (f.window == window) s += "\n  " + f.text;
    return s;
}

const double kFactors[] = {1.0, 1.5, 2.2};

std::string factorName(double f) {
    return f == 1.0 ? "1x" : f == 1.5 ? "1.5x" : "2.2x";
}

// Velmora's windows.
const std::vector<std::string> kVelmoraWindows = {
    "MainFm",   "FmMo",        "FrmD_1", "FrmD_2",       "FrmD_3",    "FrmD_4",
    "frmB",     "FrmB_2",      "FmGrid", "frmGraph",     "frmgraph2", "fmOption",
    "frmAbout", "FmSecomport", "form1",  "Fm_datalogger"};

// Every window of the started program at every size, the children both as the main window
// lays them out and as a user drags them.
Findings velmoraWindows() {
    using namespace velmora;
    Findings out;
    MainFm& main = *forms::MainFm;
    main.mnVieAll_Click();
    forms::FmGrid->Show();
    forms::frmGraph->Show();
    forms::frmgraph2->Show();
    main.mnArr_icons_Click();
    QCoreApplication::processEvents();
    for (double f : kFactors) {
        main.setWindowState_(plat::vbNormal);
        main.Move(0, 0, 12000 * f, 8850 * f);
        QCoreApplication::processEvents();
        check(&main, "main " + factorName(f), out);
    }
    const std::vector<plat::VbForm*> children = {&*forms::FmMo, &*forms::FmGrid, &*forms::frmGraph,
                                                 &*forms::frmgraph2};
    for (plat::VbForm* child : children) {
        main.mnArr_icons_Click();
        QCoreApplication::processEvents();
        const QSize design = child->subWindow()->size();
        for (double f : kFactors) {
            child->subWindow()->resize(QSize(int(design.width() * f), int(design.height() * f)));
            QCoreApplication::processEvents();
            check(child, "dragged " + factorName(f), out);
        }
    }
    const std::vector<plat::VbForm*> own = {&*forms::fmOption, &*forms::frmAbout,
                                            &*forms::FmSecomport, &*forms::form1,
                                            &*forms::Fm_datalogger};
    for (plat::VbForm* w : own) {
        w->Show();
        QCoreApplication::processEvents();
        const QSize design = w->size();
        // A window of fixed size is seen at that size only.
        const bool fixed = w->minimumSize() == w->maximumSize();
        for (double f : kFactors) {
            if (f != 1.0) {
                if (fixed) break;
                w->resize(QSize(int(design.width() * f), int(design.height() * f)));
                QCoreApplication::processEvents();
            }
            check(w, factorName(f), out);
        }
        w->Hide();
    }
    return out;
}

class VelmoraContainment : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        const QString shipped = QCoreApplication::applicationDirPath() + "/1033.txt";
        if (QFileInfo::exists(shipped)) {
            QFile::remove(root + "/program/1033.txt");
            QFile::copy(shipped, root + "/program/1033.txt");
        }
        dialogs.onUnscripted = [](const QString&) {};
        velmora::main_proc();
    }
};

// One case per window, so that a finding names the window and its owner at once.
class VelmoraWindow : public VelmoraContainment,
                      public ::testing::WithParamInterface<std::string> {};

TEST_P(VelmoraWindow, EveryControlLiesInsideItsContainerAndWindow) {
    EXPECT_EQ(of(velmoraWindows(), GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, VelmoraWindow, ::testing::ValuesIn(kVelmoraWindows),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

TEST_F(VelmoraContainment, NoFindingIsLeftWithoutItsWindowsCase) {
    for (const Finding& f : velmoraWindows())
        EXPECT_NE(std::find(kVelmoraWindows.begin(), kVelmoraWindows.end(), f.window),
                  kVelmoraWindows.end())
            << f.window << ": " << f.text;
}

class OtherContainment : public ::testing::Test {
protected:
    void SetUp() override {
        root = testing_support::freshDir("containment");
        plat::Paths::setProgramDir(root + "/program");
        plat::Paths::setConfigDir(root + "/config");
        plat::Paths::setDataDir("velmora", root + "/data");
        QDir().mkpath(root + "/program");
        QDir().mkpath(root + "/docs");
        dialogs.onUnscripted = [](const QString&) {};
        plat::setDialogs(&dialogs);
        plat::resetTermination();
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        plat::setDialogs(nullptr);
        plat::resetTermination();
        plat::Paths::resetOverrides();
    }

    // The window at each size, with every other top-level window it opened.
    static std::string checkResized(QWidget* window) {
        Findings findings;
        const QSize design = window->size();
        for (double f : kFactors) {
            window->resize(QSize(int(design.width() * f), int(design.height() * f)));
            QCoreApplication::processEvents();
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible() || qobject_cast<QMenu*>(top)) continue;
                check(top, factorName(f), findings);
            }
        }
        std::string s;
        for (const Finding& f : findings)
            s += "\n  " + f.window + ": " + f.text;
        return s;
    }

    QString root;
    plat::ScriptedDialogs dialogs;
};

TEST_F(OtherContainment, KavexMainWindowAndItsWindows) {
    kavex::TfrmMain::setDocumentsDirOverride(root + "/docs");
    qputenv("METER_PORTS", "");
    auto* frm = new kavex::TfrmMain();
    frm->resize(1000, 700);
    frm->show();
    frm->FormShow();
    frm->MainTimer->setEnabled(false);
    QCoreApplication::processEvents();
    const std::string findings = checkResized(frm);
    delete frm;
    kavex::TfrmMain::setDocumentsDirOverride(std::nullopt);
    qunsetenv("METER_PORTS");
    EXPECT_EQ(findings, "");
}

TEST_F(OtherContainment, Launcher) {
    install::FmInstall window(root);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(checkResized(&window), "");
}

} // namespace
