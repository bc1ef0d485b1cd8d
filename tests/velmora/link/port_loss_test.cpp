// A meter whose cable is pulled during a run, and put back: the simulated meter on a pseudo-
// terminal that the program reaches through a symbolic link, as METER_PORTS names it, so that a
// new pseudo-terminal can stand in for the replugged adapter under the same path.

#include "platform/flexgrid.h"
#include "platform/mscomm.h"
#include "running_set.h"
#include "support/velmora_fixture.h"
#include "tools/metersim/metersim.h"
#include "velmora/link/fmsecomport.h"
#include "velmora/link/frames.h"
#include "velmora/link/link_guard.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <functional>

using namespace velmora;

namespace {

const char* kTexts = "1400;No meter found.;\r\n1406;No window.;\r\n1416;Silent. Go on?;\r\n"
                     "1056;Real Time Graph;\r\n1423; Save it now?;\r\n";

bool waitFor(const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QThread::msleep(2);
    return done();
}

class PortLoss : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        link::reset();
        writeFile(root + "/program/1033.txt", kTexts);
        device = root + "/meter";
        meter.setFrameIntervalMs(50);
        ASSERT_TRUE(plugIn());
        qputenv("METER_PORTS", device.toLocal8Bit());
        main_proc();
        main = &*forms::MainFm;
        main->Timer1->setInterval(600000); // the test ticks by hand
        plat::MSComm& port = *main->MSComm1;
        port.CommPort = 1;
        ASSERT_EQ(port.setPortOpen(true), plat::OpenResult::Ok);
        standAsRunLeavesIt(*main);
        main->Timer1->setEnabled(true);
        ASSERT_TRUE(forms::FmGrid->data_set());
    }
    void TearDown() override {
        if (main) {
            main->Timer1->setEnabled(false);
            main->MSComm1->setPortOpen(false);
        }
        meter.stop();
        qunsetenv("METER_PORTS");
        link::reset();
        VelmoraTest::TearDown();
    }
    // A fresh pseudo-terminal for the meter, reached through the same path.
    bool plugIn() {
        if (!meter.start()) return false;
        meter.setStreaming(true);
        QFile::remove(device);
        return QFile::link(meter.devicePath(), device);
    }
    // Pulls the cable and waits until the port layer has noticed.
    void pull() {
        meter.stop();
        ASSERT_TRUE(waitFor([&] { return !main->MSComm1->PortOpen(); }));
    }
    // One tick a second after the last, with a whole reading frame waiting.
    void tickWithData() {
        ASSERT_TRUE(waitFor([&] { return main->MSComm1->InBufferCount() >= 25; }));
        clock.advance(1000);
        main->Timer1_Timer();
    }
    // A pull, and `command` chosen from the menu while the question about it is up (Yes is the
    // answer it would otherwise get; No answers Close's save prompt).
    void chooseWhileAsked(const std::function<void()>& command) {
        tickWithData();
        pull();
        dialogs.whileUp = [command](const QString& text) {
            if (text == "Silent. Go on?") command();
        };
        dialogs.answer(plat::vbYes);
        dialogs.answer(plat::vbNo);
        clock.advance(1000);
        main->Timer1_Timer();
        QCoreApplication::processEvents();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown[0].text, "Silent. Go on?");
    }
    static int recordedRows() { return forms::FmGrid->MSFlexGrid1->Rows() - 2; }
    static QString cell(int r, int c) { return forms::FmGrid->MSFlexGrid1->TextMatrix(r, c); }
    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& s : dialogs.shown)
            texts << s.text;
        return texts;
    }
    bool stopped() const {
        return main->mnstop->Checked() && !main->mnrun->Checked() && !main->Timer1->Enabled() &&
               !main->MSComm1->PortOpen() && Module1.rec_no == 0 && Module1.linked == kFalse &&
               main->toolButton("start")->isEnabled();
    }

    metersim::MeterSim meter;
    QString device;
    MainFm* main = nullptr;
};

TEST_F(PortLoss, APulledCableIsNoticedAtTheNextTickAndNoStops) {
    tickWithData();
    tickWithData();
    ASSERT_EQ(recordedRows(), 2);
    pull();
    dialogs.answer(plat::vbNo);
    clock.advance(1000);
    main->Timer1_Timer();
    EXPECT_EQ(shownTexts(), QStringList{"Silent. Go on?"});
    EXPECT_EQ(recordedRows(), 2) << "no row without a reading that arrived";
    EXPECT_TRUE(stopped());
}

TEST_F(PortLoss, YesAfterAReplugGoesOnInTheSameSet) {
    tickWithData();
    tickWithData();
    ASSERT_EQ(recordedRows(), 2);
    const int sets = forms::FmGrid->List1->ListCount();
    pull();
    dialogs.whileUp = [&](const QString&) { ASSERT_TRUE(plugIn()); };
    dialogs.answer(plat::vbYes);
    clock.advance(1000);
    main->Timer1_Timer();
    EXPECT_EQ(shownTexts(), QStringList{"Silent. Go on?"});
    ASSERT_TRUE(main->mnrun->Checked());
    EXPECT_FALSE(main->mnpause->Checked());
    EXPECT_TRUE(main->Timer1->Enabled());
    ASSERT_TRUE(main->MSComm1->PortOpen());
    EXPECT_FALSE(main->toolButton("start")->isEnabled());
    ASSERT_TRUE(meter.waitForFrames(1, 1000));
    EXPECT_EQ(meter.receivedFrames().at(0), frames::configFrameFixed(Module1.ch_type));

    tickWithData();
    ASSERT_EQ(recordedRows(), 3);
    EXPECT_EQ(cell(3, 0), "0003");
    EXPECT_EQ(forms::FmGrid->List1->ListCount(), sets);
}

TEST_F(PortLoss, YesWithoutTheAdapterStopsWithNoMeter) {
    tickWithData();
    pull();
    QFile::remove(device);
    dialogs.answer(plat::vbYes);
    dialogs.answer(plat::vbOK);
    clock.advance(1000);
    main->Timer1_Timer();
    EXPECT_EQ(shownTexts(), (QStringList{"Silent. Go on?", "No meter found."}));
    EXPECT_TRUE(stopped());
}

// The open is tried again while the adapter comes back, as a replug takes a moment.
TEST_F(PortLoss, YesWaitsForTheAdapterToComeBack) {
    tickWithData();
    pull();
    QFile::remove(device);
    const uint32_t asked = clock.ticks() + 1000;
    clock.at(asked + 600, [&] { ASSERT_TRUE(plugIn()); });
    dialogs.answer(plat::vbYes);
    clock.advance(1000);
    main->Timer1_Timer();
    EXPECT_EQ(shownTexts(), QStringList{"Silent. Go on?"});
    EXPECT_TRUE(main->mnrun->Checked());
    EXPECT_TRUE(main->MSComm1->PortOpen());
    tickWithData();
    EXPECT_EQ(cell(recordedRows(), 0), "0002");
}

TEST_F(PortLoss, PauseAndStopWorkAfterAPull) {
    tickWithData();
    pull();
    main->mnpause_Click();
    EXPECT_TRUE(main->mnpause->Checked());
    EXPECT_FALSE(main->mnrun->Checked());
    EXPECT_FALSE(main->Timer1->Enabled());
    EXPECT_TRUE(main->toolButton("start")->isEnabled());
    EXPECT_EQ(Module1.rec_no, 2);

    ASSERT_TRUE(plugIn());
    main->mnrun_Click(); // resumes on the replugged adapter
    EXPECT_TRUE(main->mnrun->Checked());
    EXPECT_TRUE(main->MSComm1->PortOpen());
    EXPECT_TRUE(main->Timer1->Enabled());

    pull();
    main->mnstop_Click();
    EXPECT_TRUE(stopped());
    EXPECT_TRUE(dialogs.shown.empty());
}

// Close or Exit chosen while the question is up: the command runs, not the answer.
TEST_F(PortLoss, CloseWhileAskedClosesInsteadOfResuming) {
    chooseWhileAsked([&] { main->mnclose_Click(); });
    EXPECT_EQ(dialogs.shown.size(), 2u); // the question and Close's save prompt
    EXPECT_EQ(Module1.work_mode, kModeIdle);
    EXPECT_TRUE(stopped());
}

TEST_F(PortLoss, ExitWhileAskedEndsTheProgram) {
    chooseWhileAsked([&] { main->close(); });
    EXPECT_FALSE(forms::MainFm.isLoaded());
    EXPECT_TRUE(plat::terminationRequested());
    main = nullptr;
}

// Run with no meter: Close or Exit chosen while the search reports it end as requested, and the
// search's status window goes with the search.
class NoMeter : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        link::reset();
        writeFile(root + "/program/1033.txt", kTexts);
        qputenv("METER_PORTS", (root + "/nothing-here").toLocal8Bit());
        main_proc();
    }
    void TearDown() override {
        qunsetenv("METER_PORTS");
        link::reset();
        VelmoraTest::TearDown();
    }
};

TEST_F(NoMeter, CloseOrExitWhileReportedEndAsRequested) {
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "Exit" : "Close");
        dialogs.whileUp = [&](const QString& text) {
            if (text != "No meter found.") return;
            if (exit)
                forms::MainFm->mnexit_Click();
            else
                forms::MainFm->mnclose_Click();
        };
        dialogs.answer(plat::vbOK);
        forms::MainFm->mnrun_Click();
        QCoreApplication::processEvents();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        dialogs.shown.clear();
        EXPECT_FALSE(forms::FmSecomport.isLoaded());
        if (exit) {
            EXPECT_FALSE(forms::MainFm.isLoaded());
            EXPECT_TRUE(plat::terminationRequested());
        } else {
            EXPECT_EQ(Module1.work_mode, kModeIdle);
            EXPECT_TRUE(forms::MainFm->mnstop->Checked());
        }
    }
}

} // namespace
