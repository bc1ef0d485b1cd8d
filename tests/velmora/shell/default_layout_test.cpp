// Window > Default Layout as a user reaches it, in a real-time run and after a logger download
// from the simulated meter, from the start size and from a maximized main window: no shown
// window lies over another, the reading window reaches the bottom of the work area and the
// table and the reading window together span its width.

#include "support/meter_run_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <QMdiSubWindow>
#include <functional>

using namespace velmora;

namespace {

const char* kTexts = "1400;No meter found.;\r\n1414;Download complete.;\r\n";

class DefaultLayout : public MeterRunTest {
protected:
    void SetUp() override {
        MeterRunTest::SetUp();
        ASSERT_TRUE(meter.start());
        startProgram(kTexts, meter.devicePath());
        main->Show();
        QCoreApplication::processEvents();
    }

    // Default Layout from the Window menu, from the start size and from a maximized main
    // window, each time after Cascade has scattered the windows.
    void chooseDefaultLayoutFromEachSize(const std::function<void(const char*)>& check) {
        for (const char* from : {"start size", "maximized"}) {
            main->menu("mncascade")->action()->trigger();
            if (qstrcmp(from, "maximized") == 0) main->showMaximized();
            QCoreApplication::processEvents();
            main->menu("mnArr_icons")->action()->trigger();
            QCoreApplication::processEvents();
            ASSERT_TRUE(main->menu("mnArr_icons")->Checked());
            check(from);
        }
    }

    // The shown children in the normal state: none lies over another.
    static void expectNoOverlap(const char* from) {
        QList<QMdiSubWindow*> shown;
        for (plat::VbForm* f : {static_cast<plat::VbForm*>(&*forms::FmMo),
                                static_cast<plat::VbForm*>(&*forms::FmGrid),
                                static_cast<plat::VbForm*>(&*forms::frmGraph),
                                static_cast<plat::VbForm*>(&*forms::frmgraph2)})
            if (f->Visible() && f->WindowState() == plat::vbNormal) shown << f->subWindow();
        ASSERT_GE(shown.size(), 2) << from;
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << from << ": " << shown[i]->objectName().toStdString() << " "
                    << shown[i]->geometry().right() << " over "
                    << shown[j]->objectName().toStdString() << " " << shown[j]->geometry().left();
    }
};

TEST_F(DefaultLayout, InARealTimeRunNoWindowLiesOverAnother) {
    main->toolButton("start")->trigger();
    ASSERT_TRUE(main->mnrun->Checked());
    ASSERT_TRUE(
        testing_support::runUntil([] { return forms::FmGrid->MSFlexGrid1->Rows() > 2; }, 10000));
    ASSERT_TRUE(forms::FmMo->Visible() && forms::FmGrid->Visible() && forms::frmGraph->Visible());

    chooseDefaultLayoutFromEachSize([](const char* from) {
        expectNoOverlap(from);
        const QRect reading = forms::FmMo->subWindow()->geometry();
        const QRect table = forms::FmGrid->subWindow()->geometry();
        const QRect graph = forms::frmGraph->subWindow()->geometry();
        const QWidget* area = forms::FmMo->subWindow()->parentWidget();
        EXPECT_NEAR(reading.bottom(), area->height() - 1, 1) << from;
        EXPECT_NEAR(reading.right(), area->width() - 1, 1) << from;
        EXPECT_NEAR(table.bottom(), area->height() - 1, 1) << from;
        EXPECT_NEAR(table.width() + reading.width(), area->width(), 1) << from;
        EXPECT_NEAR(graph.width(), table.width(), 1) << from;
        EXPECT_NEAR(graph.bottom() + 1, table.top(), 1) << from;
    });
}

TEST_F(DefaultLayout, WithLoggerSetsNoWindowLiesOverAnother) {
    metersim::LoggerSet a;
    a.types = {metersim::TypeK, metersim::TypeK, metersim::TypeK, metersim::TypeK};
    a.status = metersim::statusByte(2, false, 6);
    a.start = QDateTime(QDate(2023, 3, 1), QTime(8, 0, 0));
    for (int i = 0; i < 20; ++i)
        a.records.append({metersim::Reading::value(20 + i), metersim::Reading::value(20), {}, {}});
    meter.setLoggerSets({a});
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    ASSERT_EQ(dialogs.shown[0].text, "Download complete.");
    ASSERT_TRUE(forms::FmGrid->Visible() && forms::frmgraph2->Visible());

    chooseDefaultLayoutFromEachSize([](const char* from) {
        expectNoOverlap(from);
        const QRect table = forms::FmGrid->subWindow()->geometry();
        const QRect review = forms::frmgraph2->subWindow()->geometry();
        const QWidget* area = forms::FmGrid->subWindow()->parentWidget();
        EXPECT_EQ(table.width(), area->width()) << from;
        EXPECT_NEAR(table.bottom(), area->height() - 1, 1) << from;
        EXPECT_EQ(review.width(), area->width()) << from;
    });
}

} // namespace
