// The port searches against the simulated meter on pseudo-terminals, in real time: the meter
// answers from its own thread, so the program's waits must really wait.

#include "platform/mscomm.h"
#include "platform/serialport.h"
#include "pty_peer.h"
#include "support/velmora_fixture.h"
#include "tools/metersim/metersim.h"
#include "velmora/link/fmsecomport.h"
#include "velmora/link/frames.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <thread>

using namespace velmora;

namespace {

// Records where the status window's dots stood when a message came up.
class DotsAtMessage : public plat::ScriptedDialogs {
public:
    int message(const plat::MessageRequest& r) override {
        FmSecomport* w = forms::FmSecomport.peek();
        dotsLeft = w ? w->Label1->Left() : -1;
        windowShown = w && w->Visible();
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (w && !dir.isEmpty()) w->grab().save(dir + "/fmsecomport.png");
        return plat::ScriptedDialogs::message(r);
    }
    double dotsLeft = -1;
    bool windowShown = false;
};

class PortSearch : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        plat::setClock(nullptr); // the meter lives in real time
        plat::setDialogs(&boxes);
        boxes.onUnscripted = [](const QString& text) {
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        };
        writeFile(root + "/program/1033.txt",
                  "1399;No meter on the chosen port.;\r\n1400;No meter found.;\r\n");
        main_proc();
    }
    void TearDown() override {
        if (forms::MainFm.peek() && forms::MainFm->MSComm1)
            forms::MainFm->MSComm1->setPortOpen(false);
        qunsetenv("METER_PORTS");
        VelmoraTest::TearDown();
    }
    static void ports(const QString& list) { qputenv("METER_PORTS", list.toLocal8Bit()); }
    static void fixedPort(int com) {
        fmOption& o = *forms::fmOption;
        o.Check10[0]->setValue(0);
        if (com <= 7) {
            o.Option1[size_t(com - 1)]->setValue(true);
        } else {
            o.Option1[7]->setValue(true);
            o.Text1->setText_(QString::number(com));
        }
    }
    static int requestsIn(const QList<QByteArray>& frames) {
        return int(std::count(frames.begin(), frames.end(), frames::requestFrame()));
    }

    DotsAtMessage boxes;
};

TEST_F(PortSearch, MeterBehindTwoMissingPortsIsFoundInTheFirstRound) {
    metersim::MeterSim meter;
    ASSERT_TRUE(meter.start());
    ports(",," + meter.devicePath());
    QPointer<FmSecomport> window;
    plat::VbForm::setLoadObserver([&](plat::VbForm* f) {
        if (auto* w = qobject_cast<FmSecomport*>(f)) window = w;
    });
    QElapsedTimer t;
    t.start();
    forms::MainFm->com_search_mode0();
    plat::VbForm::setLoadObserver(nullptr);

    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(forms::MainFm->MSComm1->CommPort, 3);
    EXPECT_TRUE(forms::MainFm->MSComm1->PortOpen());
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
    // Unloaded, but not yet freed: no event has run since.
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Label1->Left(), FmSecomport::kDotsStartLeft);
    EXPECT_LT(t.elapsed(), 1500); // missing ports cost no waiting
    ASSERT_TRUE(meter.waitForFrames(2, 1000));
    EXPECT_EQ(meter.receivedFrames().first(), frames::requestFrame());
    EXPECT_EQ(meter.receivedFrames().at(1), frames::answerFrame());
}

TEST_F(PortSearch, AlreadyLinkedTouchesNothing) {
    Module1.linked = kTrue;
    ports("");
    forms::MainFm->com_search_mode0();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
}

TEST_F(PortSearch, NoPortsAtAllGivesTheScanMessage) {
    ports("");
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No meter found.");
    EXPECT_TRUE(boxes.windowShown); // the status window stays up until the message is closed
    EXPECT_EQ(boxes.dotsLeft, FmSecomport::kDotsStartLeft);
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
}

TEST_F(PortSearch, SilentPortMovesTheDotsOncePerRound) {
    PtyPeer silent; // a port that exists and never answers
    ports(silent.slavePath());
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(boxes.dotsLeft, FmSecomport::kDotsStartLeft + 3 * 300);
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_FALSE(forms::MainFm->MSComm1->PortOpen());
    // One request frame per round.
    EXPECT_EQ(silent.received(15), frames::requestFrame().repeated(3));
}

TEST_F(PortSearch, PortHeldElsewhereCountsAsSilent) {
    metersim::MeterSim meter;
    ASSERT_TRUE(meter.start());
    plat::SerialPort other;
    ASSERT_EQ(other.open(meter.devicePath()), plat::OpenResult::Ok);
    ports(meter.devicePath());
    fixedPort(1);
    boxes.answer(plat::vbOK);
    QElapsedTimer t;
    t.start();
    forms::MainFm->com_search_mode0();
    EXPECT_GE(t.elapsed(), 3 * 1300); // each try ran its exchange and waited for an answer
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No meter on the chosen port.");
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_TRUE(meter.receivedFrames().isEmpty());
}

TEST_F(PortSearch, FixedPortTwelveIsTriedThreeTimes) {
    metersim::MeterSim meter;
    meter.setFault(metersim::Fault::ShortAnswer); // 5 bytes only: no answer
    ASSERT_TRUE(meter.start());
    QStringList list(16, QString());
    list[11] = meter.devicePath();
    ports(list.join(','));
    fixedPort(12);
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(Module1.port_index, 11);
    EXPECT_EQ(requestsIn(meter.receivedFrames()), 3);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No meter on the chosen port.");
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
    EXPECT_EQ(Module1.linked, kFalse);
}

TEST_F(PortSearch, FixedPortFindsTheMeter) {
    metersim::MeterSim meter;
    ASSERT_TRUE(meter.start());
    ports(",," + meter.devicePath());
    fixedPort(3);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(Module1.port_index, 2);
    EXPECT_EQ(Module1.ch_code, "11");
}

TEST_F(PortSearch, LoggerSearchTakesAnyThreeBytes) {
    PtyPeer logger;
    ports(logger.slavePath());
    std::thread answer([&] {
        if (logger.received(4, 2000).size() >= 4) logger.send(hexBytes("AA 01 02"));
    });
    forms::MainFm->com_search_mode1();
    answer.join();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(logger.received(), frames::loggerRequestFrame());
    EXPECT_EQ(forms::MainFm->MSComm1->InBufferSize, 30000);
    EXPECT_EQ(forms::MainFm->MSComm1->InBufferCount(), 3); // left for the download
}

TEST_F(PortSearch, LoggerScanFailureUnchecksDownload) {
    PtyPeer silent;
    ports(silent.slavePath());
    forms::MainFm->menu("mnDataLoin")->setChecked(true);
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode1();
    EXPECT_FALSE(forms::MainFm->menu("mnDataLoin")->Checked());
    EXPECT_EQ(boxes.dotsLeft, FmSecomport::kDotsStartLeft + 5 * 50);
    EXPECT_EQ(silent.received(20), frames::loggerRequestFrame().repeated(5));
}

// Close or Exit chosen while the search waits: the search gives up silently at its next wait,
// and the command runs once the search has returned.
TEST_F(PortSearch, CloseDuringTheSearchWaitsForItToEnd) {
    PtyPeer silent;
    ports(silent.slavePath());
    Module1.work_mode = kModeRealTime;
    QTimer::singleShot(300, [] { forms::MainFm->mnclose_Click(); });
    QElapsedTimer t;
    t.start();
    forms::MainFm->com_search_mode0();
    EXPECT_LT(t.elapsed(), 1400); // did not finish the first exchange, nor the other rounds
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_FALSE(forms::MainFm->MSComm1->PortOpen());
    EXPECT_EQ(Module1.work_mode, kModeRealTime); // Close has not run inside the search
    QCoreApplication::processEvents();
    EXPECT_EQ(Module1.work_mode, kModeIdle);
}

TEST_F(PortSearch, ExitDuringTheSearchWaitsForItToEnd) {
    PtyPeer silent;
    ports(silent.slavePath());
    QTimer::singleShot(300, [] { forms::MainFm->close(); });
    forms::MainFm->com_search_mode0();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(forms::MainFm.isLoaded());
    QCoreApplication::processEvents();
    EXPECT_FALSE(forms::MainFm.isLoaded());
    EXPECT_TRUE(plat::terminationRequested());
}

// A person runs the program against the command-line meter through METER_PORTS.
TEST_F(PortSearch, FindsTheCommandLineMeter) {
    const QString exe = QCoreApplication::applicationDirPath() + "/meter-sim";
    if (!QFileInfo::exists(exe)) GTEST_SKIP() << "meter-sim not built";
    QProcess sim;
    sim.start(exe, {"--types", "K,J,T,E", "--readings", "25.0,30.5,+OL,-12.3"});
    ASSERT_TRUE(sim.waitForStarted(3000));
    ASSERT_TRUE(sim.waitForReadyRead(3000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith("/dev/")) << device.toStdString();
    ports(device);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(Module1.ch_type, (std::array<int16_t, 4>{0, 1, 2, 3}));
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(3000));
}

} // namespace
