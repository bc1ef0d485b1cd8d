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
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <memory>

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

// The searches run on the fixture's fake clock, so their pauses cost no real time: pseudo-
// terminals stand in for ports, and a scripted peer answers at a chosen moment of the search.
// Tests with the simulated meter, which answers from its own thread, run in real time.
class PortSearch : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        plat::setDialogs(&boxes);
        boxes.onUnscripted = [](const QString& text) {
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        };
        writeFile(root + "/program/1033.txt",
                  "1399;No meter on the chosen port.;\r\n1400;No meter found.;\r\n");
        main_proc();
        start = clock.ticks();
    }
    void TearDown() override {
        if (forms::MainFm.peek() && forms::MainFm->MSComm1)
            forms::MainFm->MSComm1->setPortOpen(false);
        qunsetenv("METER_PORTS");
        VelmoraTest::TearDown();
    }
    static void realTime() { plat::setClock(nullptr); }
    uint32_t spent() { return clock.ticks() - start; }
    static plat::MSComm& port() { return *forms::MainFm->MSComm1; }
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
    // When the search's clock reaches `after` ms from the start, the peer sends bytes; the
    // search goes on once the program's port holds them.
    void sendAt(PtyPeer& peer, uint32_t after, const QByteArray& bytes) {
        clock.at(start + after, [&peer, bytes] {
            const int before = port().InBufferCount();
            peer.send(bytes);
            QElapsedTimer t;
            t.start();
            while (port().InBufferCount() < before + bytes.size() && t.elapsed() < 2000)
                QThread::msleep(1);
            EXPECT_EQ(port().InBufferCount(), before + bytes.size()) << "port not open?";
        });
    }
    // Remembers the status window (to look at it after it was unloaded).
    QPointer<FmSecomport> watchStatusWindow() {
        auto window = std::make_shared<QPointer<FmSecomport>>();
        plat::VbForm::setLoadObserver([window](plat::VbForm* f) {
            if (auto* w = qobject_cast<FmSecomport*>(f)) *window = w;
        });
        observed = window;
        return {};
    }
    FmSecomport* statusWindow() {
        plat::VbForm::setLoadObserver(nullptr);
        return observed ? observed->data() : nullptr;
    }

    DotsAtMessage boxes;
    uint32_t start = 0;
    std::shared_ptr<QPointer<FmSecomport>> observed;
};

// Cost of a port that answers nothing: 50 ms wait, 100 ms pause, polls until past 1250 ms.
constexpr uint32_t kSilentPortMs = 50 + 100 + 1300;
const QByteArray kStatusReply = hexBytes("AA B2 01 10 32 36 00 01 AB");

TEST_F(PortSearch, MeterBehindTwoMissingPortsIsFoundInTheFirstRound) {
    realTime();
    metersim::MeterSim meter;
    ASSERT_TRUE(meter.start());
    ports(",," + meter.devicePath());
    watchStatusWindow();
    QElapsedTimer t;
    t.start();
    forms::MainFm->com_search_mode0();

    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(port().CommPort, 3);
    EXPECT_TRUE(port().PortOpen());
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
    // Unloaded, but not yet freed: no event has run since.
    FmSecomport* window = statusWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Label1->Left(), FmSecomport::kDotsStartLeft);
    EXPECT_LT(t.elapsed(), 1500); // missing ports cost no waiting
    ASSERT_TRUE(meter.waitForFrames(2, 1000));
    EXPECT_EQ(meter.receivedFrames().first(), frames::requestFrame());
    EXPECT_EQ(meter.receivedFrames().at(1), frames::answerFrame());
}

TEST_F(PortSearch, AlreadyLinkedTouchesNothing) {
    Module1.linked = kTrue;
    port().InBufferSize = 1234;
    port().Settings = "4800,n,8,1";
    ports("");
    forms::MainFm->com_search_mode0();
    forms::MainFm->com_search_mode1();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
    EXPECT_EQ(port().InBufferSize, 1234);
    EXPECT_EQ(port().Settings, "4800,n,8,1");
}

TEST_F(PortSearch, NoPortsAtAllGivesTheScanMessage) {
    ports("");
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No meter found.");
    EXPECT_EQ(boxes.shown[0].style, plat::vbOKOnly); // no icon either
    EXPECT_EQ(boxes.shown[0].title, kAppTitle);
    EXPECT_TRUE(boxes.windowShown); // the status window stays up until the message is closed
    EXPECT_EQ(boxes.dotsLeft, FmSecomport::kDotsStartLeft);
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
    EXPECT_EQ(spent(), 0u); // missing ports cost no waiting
}

TEST_F(PortSearch, SilentPortMovesTheDotsOncePerRound) {
    PtyPeer silent; // a port that exists and never answers
    ports(silent.slavePath());
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(boxes.dotsLeft, FmSecomport::kDotsStartLeft + 3 * 300);
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_FALSE(port().PortOpen());
    EXPECT_EQ(spent(), 3 * kSilentPortMs);
    // One request frame per round.
    EXPECT_EQ(silent.received(15), frames::requestFrame().repeated(3));
}

TEST_F(PortSearch, DotsGoBackAfterFourSilentPorts) {
    std::vector<std::unique_ptr<PtyPeer>> silent(5);
    QStringList list;
    for (auto& p : silent) {
        p = std::make_unique<PtyPeer>();
        list << p->slavePath();
    }
    ports(list.join(','));
    // Where the dots stand while each of the first six ports is asked.
    std::vector<double> seen;
    for (uint32_t k = 0; k < 6; ++k)
        clock.at(start + k * kSilentPortMs + 60,
                 [&] { seen.push_back(forms::FmSecomport->Label1->Left()); });
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    // Round 1: 1005, then 300 further per port; beyond 2200 they go back to 1000 before the
    // fifth port. Round 2 starts where round 1 left them.
    EXPECT_EQ(seen, (std::vector<double>{1005, 1305, 1605, 1905, 1000, 1300}));
    EXPECT_EQ(spent(), 15 * kSilentPortMs);
}

TEST_F(PortSearch, SilentPortThenMissingPortThenTheMeter) {
    PtyPeer silent, meter;
    ports(silent.slavePath() + ",," + meter.slavePath());
    // COM1 takes its full time, COM2 none; COM3's request goes out 50 ms later.
    sendAt(meter, kSilentPortMs + 50 + 100 + 100, kStatusReply);
    watchStatusWindow();
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(port().CommPort, 3);
    FmSecomport* window = statusWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Label1->Left(), FmSecomport::kDotsStartLeft + 300);
    EXPECT_EQ(silent.received(5), frames::requestFrame());
    EXPECT_EQ(meter.received(10), frames::requestFrame() + frames::answerFrame());
}

TEST_F(PortSearch, PortHeldElsewhereCountsAsSilent) {
    PtyPeer device;
    plat::SerialPort other;
    ASSERT_EQ(other.open(device.slavePath()), plat::OpenResult::Ok);
    ports(device.slavePath());
    fixedPort(1);
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(spent(), 3 * kSilentPortMs); // each try ran its exchange and waited for an answer
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No meter on the chosen port.");
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_EQ(device.received(1, 100), QByteArray()); // nothing could be sent
}

TEST_F(PortSearch, FixedPortTwelveIsTriedThreeTimes) {
    PtyPeer silent;
    QStringList list(16, QString());
    list[11] = silent.slavePath();
    ports(list.join(','));
    fixedPort(12);
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(Module1.port_index, 11);
    EXPECT_EQ(silent.received(15), frames::requestFrame().repeated(3));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No meter on the chosen port.");
    EXPECT_EQ(boxes.dotsLeft, FmSecomport::kDotsStartLeft); // the dots do not move
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_FALSE(port().PortOpen());
}

// The simulated meter cuts its answer to 5 bytes; each try waits (in real time, while its own
// clock stands inside the pause after the request) until they are in, so the 5 bytes are there
// for the whole wait and still count as no answer.
TEST_F(PortSearch, FiveBytesWithinTheWaitAreNoAnswer) {
    metersim::MeterSim meter;
    meter.setFault(metersim::Fault::ShortAnswer);
    ASSERT_TRUE(meter.start());
    ports(meter.devicePath());
    fixedPort(1);
    for (uint32_t attempt = 0; attempt < 3; ++attempt)
        clock.at(start + attempt * kSilentPortMs + 100, [] {
            QElapsedTimer t;
            t.start();
            while (port().InBufferCount() < 5 && t.elapsed() < 2000)
                QThread::msleep(1);
            EXPECT_EQ(port().InBufferCount(), 5);
        });
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_EQ(spent(), 3 * kSilentPortMs);
    EXPECT_EQ(requestsIn(meter.receivedFrames()), 3);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No meter on the chosen port.");
}

TEST_F(PortSearch, AnAnswerAtTheLastPollStillCounts) {
    PtyPeer meter;
    ports(meter.slavePath());
    fixedPort(1);
    // The polls end at 1300 ms after the pause (the first look past 1250 ms).
    sendAt(meter, 50 + 100 + 1290, kStatusReply);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(meter.received(10), frames::requestFrame() + frames::answerFrame());
    EXPECT_EQ(port().InputLen, 0);
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
}

TEST_F(PortSearch, FixedPortFindsTheMeter) {
    realTime();
    metersim::MeterSim meter;
    ASSERT_TRUE(meter.start());
    ports(",," + meter.devicePath());
    fixedPort(3);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(Module1.port_index, 2);
    EXPECT_EQ(Module1.ch_code, "11");
}

// A cable pulled while the meter is being asked: the port counts as silent, and in the later
// rounds it no longer exists.
TEST_F(PortSearch, PulledCableDuringTheScan) {
    PtyPeer meter;
    // A name of its own that goes with the device, as an adapter's node does; the freed pseudo-
    // terminal number may be taken at once by a test running beside this one.
    const QString node = testing_support::freshDir("pulled") + "/ttyUSB0";
    ASSERT_TRUE(QFile::link(meter.slavePath(), node));
    ports(node);
    clock.at(start + 100, [&] {
        meter.hangUp();
        QElapsedTimer t;
        t.start();
        while (port().PortOpen() && t.elapsed() < 2000)
            QThread::msleep(1);
        EXPECT_FALSE(port().PortOpen());
        QFile::remove(node);
    });
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No meter found.");
    EXPECT_EQ(boxes.dotsLeft, FmSecomport::kDotsStartLeft + 300);
    EXPECT_EQ(spent(), kSilentPortMs);
    EXPECT_EQ(Module1.linked, kFalse);
}

TEST_F(PortSearch, LoggerSearchTakesAnyThreeBytes) {
    PtyPeer logger;
    ports(logger.slavePath());
    sendAt(logger, 100, hexBytes("AA 01 02")); // within the 100 ms pause after the request
    forms::MainFm->com_search_mode1();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(spent(), 150u);
    EXPECT_EQ(logger.received(4), frames::loggerRequestFrame());
    EXPECT_EQ(port().InBufferSize, 30000);
    EXPECT_EQ(port().InBufferCount(), 3); // left for the download
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
}

TEST_F(PortSearch, LoggerScanFailureUnchecksDownload) {
    PtyPeer silent;
    ports(silent.slavePath());
    forms::MainFm->menu("mnDataLoin")->setChecked(true);
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode1();
    EXPECT_FALSE(forms::MainFm->menu("mnDataLoin")->Checked());
    EXPECT_EQ(boxes.dotsLeft, FmSecomport::kDotsStartLeft + 5 * 50);
    EXPECT_EQ(spent(), 5 * 150u);
    EXPECT_EQ(silent.received(20), frames::loggerRequestFrame().repeated(5));
}

TEST_F(PortSearch, LoggerFixedPortShowsNoWindow) {
    PtyPeer silent;
    ports(silent.slavePath());
    fixedPort(1);
    forms::MainFm->menu("mnDataLoin")->setChecked(true);
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode1();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No meter on the chosen port.");
    EXPECT_FALSE(boxes.windowShown);
    EXPECT_FALSE(forms::MainFm->menu("mnDataLoin")->Checked());
    EXPECT_EQ(silent.received(12), frames::loggerRequestFrame().repeated(3));
}

// Close or Exit chosen while the search waits: the search gives up silently at its next wait,
// and the command runs once the search has returned.
TEST_F(PortSearch, CloseDuringTheSearchWaitsForItToEnd) {
    PtyPeer silent;
    ports(silent.slavePath());
    Module1.work_mode = kModeRealTime;
    clock.at(start + 300, [] { QTimer::singleShot(0, [] { forms::MainFm->mnclose_Click(); }); });
    forms::MainFm->com_search_mode0();
    EXPECT_LT(spent(), kSilentPortMs); // did not finish the first exchange, nor the other rounds
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_FALSE(port().PortOpen());
    EXPECT_FALSE(forms::FmSecomport.isLoaded());
    EXPECT_EQ(Module1.work_mode, kModeRealTime); // Close has not run inside the search
    QCoreApplication::processEvents();
    EXPECT_EQ(Module1.work_mode, kModeIdle);

    // The next search is not given up at once.
    boxes.answer(plat::vbOK);
    forms::MainFm->com_search_mode0();
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(PortSearch, CloseDuringTheLoggerSearchLeavesNoMarkBehind) {
    PtyPeer silent;
    ports(silent.slavePath());
    fixedPort(1);
    forms::MainFm->menu("mnDataLoin")->setChecked(true);
    Module1.work_mode = kModeLogger;
    // Inside the first 50 ms wait, before anything is sent.
    clock.at(start + 20, [] { QTimer::singleShot(0, [] { forms::MainFm->mnclose_Click(); }); });
    forms::MainFm->com_search_mode1();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_FALSE(forms::MainFm->menu("mnDataLoin")->Checked());
    EXPECT_FALSE(port().PortOpen());
    EXPECT_EQ(silent.received(1, 100), QByteArray());
    EXPECT_EQ(Module1.work_mode, kModeLogger);
    QCoreApplication::processEvents();
    EXPECT_EQ(Module1.work_mode, kModeIdle);
}

TEST_F(PortSearch, ExitDuringTheSearchWaitsForItToEnd) {
    PtyPeer silent;
    ports(silent.slavePath());
    clock.at(start + 300, [] { QTimer::singleShot(0, [] { forms::MainFm->close(); }); });
    forms::MainFm->com_search_mode0();
    EXPECT_LT(spent(), kSilentPortMs);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(forms::MainFm.isLoaded());
    QCoreApplication::processEvents();
    EXPECT_FALSE(forms::MainFm.isLoaded());
    EXPECT_TRUE(plat::terminationRequested());
}

// A person runs the program against the command-line meter through METER_PORTS.
TEST_F(PortSearch, FindsTheCommandLineMeter) {
    realTime();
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
