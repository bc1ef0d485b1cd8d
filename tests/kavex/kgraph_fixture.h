#pragma once

// The Kavex fixture for the graph windows: a private data folder (the user's graph template), a
// fake clock standing at 2026-03-14 10:00:00, the graph unit's shared state at its start values,
// and the program's own forms (set-up, annotation text, Y axis, range) answered from a queue.

#include "kavex/files/graphfiles.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/initgraph.h"
#include "kavex/graph/modal.h"
#include "kavex/graph/realtime.h"
#include "kavex_fixture.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <deque>
#include <qcustomplot.h>

class KGraphTest : public KavexTest {
protected:
    void SetUp() override {
        KavexTest::SetUp();
        plat::Paths::setDataDir(QStringLiteral("kavex"), root + "/data");
        kavex::resetGraphUnit();
        kavex::realTimeExtremes() = kavex::RealTimeExtremes{};
        kavex::saveDialog1() = kavex::SaveDialogMemory{};
        kavex::setModalRunner([this](QDialog& d) { return runForm(d); });
        scopedClock = std::make_unique<plat::ScopedClock>(fakeClock);
    }

    void TearDown() override {
        // Children first, while the clock and the runner they may use still exist.
        delete frm;
        frm = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scopedClock.reset();
        kavex::setModalRunner({});
        EXPECT_TRUE(forms.empty()) << forms.size() << " form answers left";
        KavexTest::TearDown();
    }

    // The next form shown is handed to `answer`, which fills it in and returns its result. The
    // form must be of type D.
    template <class D> void answerForm(std::function<int(D&)> answer) {
        forms.push_back([answer](QDialog& d) {
            D* typed = qobject_cast<D*>(&d);
            if (!typed) {
                ADD_FAILURE() << "unexpected form " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            return answer(*typed);
        });
    }
    // The next form of type D is cancelled.
    template <class D> void cancelForm() {
        answerForm<D>([](D&) { return int(QDialog::Rejected); });
    }

    int runForm(QDialog& d) {
        ++formsShown;
        if (forms.empty()) {
            ADD_FAILURE() << "unscripted form " << d.metaObject()->className() << " \""
                          << d.windowTitle().toStdString() << "\"";
            return QDialog::Rejected;
        }
        auto f = std::move(forms.front());
        forms.pop_front();
        return f(d);
    }

    // Starts the program with the main window on the (offscreen) screen, so that the charts are
    // laid out.
    void startShown() {
        startProgram();
        frm->resize(1200, 900);
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
        // The start placed the real-time graph while the frame had no size yet.
        if (QMdiSubWindow* sub = frm->childFrameOf(realTimeGraph())) sub->resize(1100, 750);
        QCoreApplication::processEvents();
    }

    kavex::TfrmGraph* realTimeGraph() const {
        return kavex::asGraphWindow(frm->RealTimeGraphWindow);
    }

    // A graph window of another use, set up as the table-to-graph command sets it up.
    kavex::TfrmGraph* newGraph(const QString& caption, int points = 4) {
        auto* g = new kavex::TfrmGraph(frm);
        g->setWindowTitle(caption);
        QMdiSubWindow* sub = frm->addChild(g);
        const double start = kavex::toTDateTime(fakeClock.now());
        kavex::InitGraph(g->PESGraph1, 4, 100.0f, -20.0f, start + points * 10 / 86400.0, start,
                         points);
        sub->resize(1100, 750);
        sub->show();
        QCoreApplication::processEvents();
        return g;
    }

    double now() { return kavex::toTDateTime(fakeClock.now()); }

    // Mouse on the chart, in the chart's pixels.
    static void mouse(plat::ChartWidget* chart, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* w = chart->plot();
        QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void click(plat::ChartWidget* chart, QPoint at) {
        mouse(chart, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(chart, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    static void doubleClick(plat::ChartWidget* chart, QPoint at) {
        click(chart, at);
        mouse(chart, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        mouse(chart, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    plat::FakeClock fakeClock{100000, QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0))};
    std::unique_ptr<plat::ScopedClock> scopedClock;
    std::deque<std::function<int(QDialog&)>> forms;
    int formsShown = 0;
};
