/*
 * Runs the program's start routine `main_proc` and checks what it leaves behind. This covers the
 * order and mode in which windows load, the start values of Module1 and the forms, the table's
 * place, settings read at start and written on exit, hiding on close, and the window icons. Load
 * order is captured through VbForm's load observer, which `startRecorded` installs only for the
 * duration of one `main_proc` call.
 */
#include "platform/inistore.h"
#include "support/title_bar_icons.h"
#include "support/velmora_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/fmsecomport.h"
#include "velmora/link/logger_window.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/fmloading.h"
#include "velmora/shell/form1.h"
#include "velmora/shell/frmabout.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QStyleFactory>
#include <QWindow>

using namespace velmora;

namespace {

// One form load, as seen by the observer: the form's name and `work_mode` at that moment.
struct LoadRecord {
    QString form;
    int16_t workMode;
};

class Startup : public VelmoraTest {
protected:
    // The observer's lambda holds a reference to a local vector, so it is cleared here too. A test
    // that stops early must not leave a callback into a dead vector for later tests.
    void TearDown() override {
        plat::VbForm::setLoadObserver(nullptr);
        VelmoraTest::TearDown();
    }
    // The observer is removed before `loads` is returned and goes out of scope.
    std::vector<LoadRecord> startRecorded() {
        std::vector<LoadRecord> loads;
        plat::VbForm::setLoadObserver([&loads](plat::VbForm* f) {
            loads.push_back({f->name(), Module1.work_mode});
        });
        main_proc();
        plat::VbForm::setLoadObserver(nullptr);
        return loads;
    }
};

TEST_F(Startup, LoadsEveryWindowHiddenInTheFixedOrder) {
    auto loads = startRecorded();
    QStringList order;
    for (const auto& l : loads)
        order << l.form;
    // The options window loads inside the table window's load (its grid reads the options).
    const QStringList expected{"MainFm",    "form1", "FmGrid", "fmOption", "frmGraph",
                               "frmgraph2", "FmMo",  "FrmD_1", "FrmD_2",   "FrmD_3",
                               "FrmD_4",    "frmB",  "FrmB_2", "frmAbout"};
    EXPECT_EQ(order, expected);
    // `work_mode` is still 0 while every form loads, which means no window's load sees a running
    // mode.
    for (const auto& l : loads)
        EXPECT_EQ(l.workMode, 0) << l.form.toStdString();

    // After start only the main window is visible. The stop menu item is checked and the run item
    // is not.
    EXPECT_TRUE(forms::MainFm->Visible());
    EXPECT_FALSE(forms::FmGrid->Visible());
    EXPECT_FALSE(forms::frmGraph->Visible());
    EXPECT_FALSE(forms::frmgraph2->Visible());
    EXPECT_FALSE(forms::FmMo->Visible());
    EXPECT_FALSE(forms::fmOption->Visible());
    EXPECT_TRUE(forms::MainFm->mnstop->Checked());
    EXPECT_FALSE(forms::MainFm->mnrun->Checked());
    EXPECT_TRUE(forms::MainFm->mnArr_icons->Checked());
}

TEST_F(Startup, HoldsTheStartState) {
    main_proc();
    const Module1State& m = Module1;
    EXPECT_EQ(m.work_mode, kModeIdle);
    EXPECT_EQ(m.rec_no, 0);
    EXPECT_EQ(m.rec_interval, 1000);
    EXPECT_EQ(m.y_div, 1.0f);
    EXPECT_EQ(m.y_bottom, 0);
    EXPECT_EQ(m.linked, 0);
    EXPECT_EQ(m.cfg_ready, 0);
    EXPECT_EQ(m.list_lock, 0);
    EXPECT_EQ(m.port_index, 0);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(m.range_hi[n], 0.0f);
        EXPECT_EQ(m.range_lo[n], 0.0f);
        EXPECT_EQ(m.ch_unit[n], 0);
        EXPECT_EQ(m.alarm[n], 0);
        EXPECT_EQ(m.ch_on[n], 0);
        // The degree sign is not ASCII, so the expected text is built from UTF-8.
        EXPECT_EQ(forms::FrmD_n(n)->Text1[2]->Text(), QString::fromUtf8("°C"));
        EXPECT_EQ(forms::FrmD_n(n)->Text3->Text(), "--");
        EXPECT_EQ(forms::FrmD_n(n)->Text8->Text(), "0");
    }
    EXPECT_EQ(m.type_letters, (std::array<QString, 7>{"K", "J", "T", "E", "R", "S", "N"}));
    EXPECT_EQ(m.type_range[0][0], -200.0f);
    EXPECT_EQ(m.type_range[4][1], 1767.0f);
    EXPECT_EQ(m.type_range[6][0], -150.0f);
    EXPECT_EQ(m.conv_scale[1], 1.8f);
    EXPECT_EQ(m.conv_offset[2], 273.15f);
    EXPECT_FALSE(forms::MainFm->Timer1->Enabled());
    EXPECT_EQ(forms::MainFm->Timer1->Interval(), 1000);
    // These sizes are in twips, the unit used by `VbForm::kBorderTwips` below.
    EXPECT_EQ(forms::MainFm->Left(), -60);
    EXPECT_EQ(forms::MainFm->Width(), 12000);
    EXPECT_EQ(forms::MainFm->Height(), 8850);
    EXPECT_EQ(forms::MainFm->helpFile(), plat::Paths::programDir() + "/help.chm");
    // Both Auto boxes of the real-time graph are ticked.
    EXPECT_EQ(forms::frmGraph->Check3[0]->Value(), 1);
    EXPECT_EQ(forms::frmGraph->Check3[1]->Value(), 1);
}

TEST_F(Startup, TableGetsTheIdleWidthAlthoughTheModeReadsZero) {
    main_proc();
    // The main window at its design size: the inner width minus the reading window's column,
    // below the graph area.
    const double designInner = 12000 - 2 * plat::VbForm::kBorderTwips;
    EXPECT_NEAR(forms::FmGrid->Width(), designInner - 4040, 1);
    EXPECT_NEAR(forms::FmGrid->Top(), 4575, 1);
}

// The keys are written in lower case here, while exit writes "Lang_English" in mixed case. When a
// language is stored, `sys_lcid` stays empty.
TEST_F(Startup, StoredPortAndLanguageAreRead) {
    plat::SaveSetting("regtest", "Velmora", "setup_comp", "6");
    plat::SaveSetting("regtest", "Velmora", "lang_english", "2052");
    main_proc();
    EXPECT_EQ(Module1.port_index, 6);
    EXPECT_EQ(Module1.lang_id, 2052);
    EXPECT_TRUE(Module1.sys_lcid.isEmpty());
}

// With no stored language, `lang_id` comes from the system, and `sys_lcid` holds the same number
// as text.
TEST_F(Startup, FirstStartTakesTheSystemLanguage) {
    main_proc();
    EXPECT_EQ(Module1.lang_id, velmora::form1::systemLcid());
    EXPECT_EQ(Module1.sys_lcid, QString::number(Module1.lang_id));
}

// Exit writes `lang_id` as text under Lang_English, puts the mode back to idle and asks the
// application to end.
TEST_F(Startup, ExitStoresTheLanguageAndEndsIdle) {
    main_proc();
    Module1.lang_id = 1028;
    forms::MainFm->mnexit_Click();
    EXPECT_EQ(plat::GetSetting("regtest", "Velmora", "Lang_English"), "1028");
    EXPECT_EQ(Module1.work_mode, kModeIdle);
    EXPECT_TRUE(plat::terminationRequested());
}

// Closing by hand only hides the child window, so it can be shown again without a new load.
TEST_F(Startup, UserCloseOfAChildHidesIt) {
    main_proc();
    forms::FmGrid->Show();
    ASSERT_TRUE(forms::FmGrid->Visible());
    forms::FmGrid->close();
    EXPECT_FALSE(forms::FmGrid->Visible());
    EXPECT_TRUE(forms::FmGrid.isLoaded()); // hidden, not destroyed
}

// A Zov.ico holding no image data must not leave the main window without an icon.
TEST_F(Startup, MissingIconKeepsTheProgramIcon) {
    QFile bad(plat::Paths::programDir() + "/Zov.ico");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an icon");
    bad.close();
    main_proc();
    EXPECT_FALSE(forms::MainFm->windowIcon().isNull());
}

TEST_F(Startup, EveryWindowShowsTheProgramsIcon) {
    const QString styleBefore = QApplication::style()->name();
    const auto drawn = testing_support::recordTitleBars();
    // The application icon is cleared before start, so every window's icon has to be set by the
    // program itself.
    QApplication::setWindowIcon(QIcon()); // as a fresh program starts
    main_proc();
    // Every window of the program, sub-windows, panels and dialogs.
    for (plat::VbForm* f : std::initializer_list<plat::VbForm*>{
             &*forms::FmGrid, &*forms::frmGraph, &*forms::frmgraph2, &*forms::FmMo, &*forms::FrmD_1,
             &*forms::FrmD_2, &*forms::FrmD_3, &*forms::FrmD_4, &*forms::frmB, &*forms::FrmB_2,
             &*forms::fmOption, &*forms::frmAbout, &*forms::FmLoading, &*forms::FmSecomport,
             &*forms::Fm_datalogger})
        f->Show();
    QCoreApplication::processEvents();
    // The reference image: the program's SVG icon drawn at 16 pixels, the size compared below.
    const QImage program = QIcon(":/velmora/velmora.svg").pixmap(16).toImage();

    int subWindows = 0;
    for (QMdiSubWindow* sub : forms::MainFm->findChildren<QMdiSubWindow*>()) {
        // Only shown sub-windows are grabbed and counted, and the count must come to exactly ten.
        if (!sub->isVisible()) continue;
        ++subWindows;
        testing_support::recordOwnStyle(sub, drawn);
        sub->grab(); // draws its title bar
        ASSERT_TRUE(drawn->count(sub)) << sub->windowTitle().toStdString();
        EXPECT_EQ((*drawn)[sub], program) << sub->windowTitle().toStdString();
    }
    EXPECT_EQ(subWindows, 10) << "four windows and six panels";
    int topLevels = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Widgets without a native window have no window icon to compare, so they are skipped.
        if (!w->isVisible() || !w->windowHandle()) continue;
        ++topLevels;
        EXPECT_EQ(w->windowHandle()->icon().pixmap(16).toImage(), program)
            << w->objectName().toStdString();
    }
    EXPECT_GE(topLevels, 6) << "the main window and five dialogs";

    forms::Fm_datalogger.destroy();
    forms::destroyAll();
    // The style name saved at the start is put back so later tests draw with the usual style.
    QApplication::setStyle(QStyleFactory::create(styleBefore));
}

} // namespace
