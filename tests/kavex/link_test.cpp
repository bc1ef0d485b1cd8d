// The real-time link against the simulated meter on pseudo-terminals: the port search through
// METER_PORTS, polling, framing of what arrives, losing and regaining the meter, the poll
// interval correction and the manual port choice.

#include "kavex_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using kavexsim::Fault;

namespace {

QStringList boxEntries(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

} // namespace

TEST_F(KavexTest, PortSearchSkipsMissingAndMutePortsAndFindsTheMeter) {
    auto noModel = startMeter(586, Fault::NoModel);
    auto shortId = startMeter(586, Fault::ShortIdentify);
    auto meter = startMeter(582);
    const QString missing = root + "/no-such-tty";
    setPorts({missing, noModel->devicePath(), "", shortId->devicePath(), meter->devicePath()});
    startProgram();

    // The port that cannot be opened is gone for the run; the others stay listed.
    EXPECT_EQ(boxEntries(frm->ComboBoxDeviceName),
              (QStringList{noModel->devicePath(), shortId->devicePath(), meter->devicePath()}));
    EXPECT_TRUE(frm->Connected);
    EXPECT_EQ(frm->ModelCode, 582);
    EXPECT_EQ(frm->LastConnectedPort, 2);
    EXPECT_EQ(frm->ComboBoxDeviceName->currentIndex(), 2);
    EXPECT_EQ(frm->statusPanel(0), meter->devicePath());
    EXPECT_EQ(frm->statusPanel(1), "On Connection");
    EXPECT_TRUE(frm->btnRun->isEnabled());
    EXPECT_FALSE(frm->btnStop->isEnabled());
    EXPECT_TRUE(frm->menu("Run1")->Enabled());
    EXPECT_TRUE(frm->Comm1.isOpen());
    ASSERT_TRUE(frm->PanelForm);
    EXPECT_TRUE(frm->PanelForm->lblNoConnection->isHidden());

    // Each mute port was asked once; the meter got the identify byte and the first poll.
    EXPECT_EQ(noModel->received(), "K");
    EXPECT_EQ(shortId->received(), "K");
    ASSERT_TRUE(meter->waitForBytes(2, 1000));
    EXPECT_EQ(meter->received(), "KA");
}

TEST_F(KavexTest, NoMeterLeavesTheLinkOffOnTheRememberedPort) {
    auto silent = startMeter(586, Fault::Silent);
    auto other = startMeter(586, Fault::NoModel);
    writeSettings("[Kavex]\nLastConnectedPort=1\nLastConnectedModel=586\n");
    setPorts({silent->devicePath(), other->devicePath()});
    startProgram();

    EXPECT_FALSE(frm->Connected);
    EXPECT_EQ(frm->ModelCode, 586);
    EXPECT_EQ(frm->ComboBoxDeviceName->currentIndex(), 1);
    EXPECT_EQ(frm->statusPanel(0), other->devicePath());
    EXPECT_EQ(frm->statusPanel(1), "Off Connection");
    EXPECT_FALSE(frm->PanelForm->lblNoConnection->isHidden());
    EXPECT_FALSE(frm->btnRun->isEnabled());
    EXPECT_FALSE(frm->btnStop->isEnabled());
    // The port is open and polled anyway, so a meter switched on later is found by its frames.
    EXPECT_TRUE(frm->Comm1.isOpen());
    ASSERT_TRUE(other->waitForBytes(2, 1000));
    EXPECT_EQ(other->received(), "KA");
}

TEST_F(KavexTest, RememberedPortBeyondTheListFallsBackToTheFirst) {
    auto silent = startMeter(586, Fault::Silent);
    writeSettings("[Kavex]\nLastConnectedPort=5\n");
    setPorts({silent->devicePath()});
    startProgram();
    EXPECT_EQ(frm->LastConnectedPort, 0);
    EXPECT_EQ(frm->ComboBoxDeviceName->currentIndex(), 0);
}

TEST_F(KavexTest, NoSerialDeviceAtAll) {
    setPorts({});
    startProgram();
    EXPECT_EQ(frm->ComboBoxDeviceName->count(), 0);
    EXPECT_FALSE(frm->Comm1.isOpen());
    EXPECT_EQ(frm->statusPanel(1), "Off Connection");
    EXPECT_TRUE(frm->MainTimer != nullptr);
    // Ticks go on without a port and report the link lost.
    for (int i = 0; i < 3; ++i)
        frm->MainTimerTimer();
    EXPECT_FALSE(frm->Connected);
    EXPECT_FALSE(frm->btnDataLogger->isEnabled());
}

TEST_F(KavexTest, FramesReachThePanelAndTheLiveReadings) {
    auto meter = startMeter();
    kavexsim::MeterState s = meter->state();
    s.current = {kavexsim::Channel::value(21.5), kavexsim::Channel::value(-3.2),
                 kavexsim::Channel::ol(), kavexsim::Channel::value(1234.5)};
    s.celsius = true;
    meter->setState(s);
    setPorts({meter->devicePath()});
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return frm->FrameArrived; }));
    EXPECT_FLOAT_EQ(frm->LiveReadings[0], 21.5f);
    EXPECT_FLOAT_EQ(frm->LiveReadings[1], -3.2f);
    EXPECT_EQ(frm->CF_Degree, 1);
    kavex::TfrmPanel* p = frm->PanelForm;
    EXPECT_EQ(p->lblT1Value->text(), "21.5");
    EXPECT_EQ(p->lblT2Value->text(), "-3.2");
    EXPECT_EQ(p->lblT3Value->text(), "-- -- -- --");
    EXPECT_EQ(p->lblT4Value->text(), "1234");
    EXPECT_FALSE(p->imgT1C->isHidden());
    EXPECT_TRUE(p->imgt1F->isHidden());
    EXPECT_TRUE(frm->RxText.isEmpty());
}

TEST_F(KavexTest, LostAndRegainedLink) {
    auto meter = startMeter();
    setPorts({meter->devicePath()});
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return frm->FrameArrived; }));
    frm->MainTimerTimer(); // takes the frame, polls again
    ASSERT_TRUE(waitUntil([&] { return frm->FrameArrived; }));

    meter->setFault(Fault::Silent);
    frm->Recording = true;
    frm->MainTimerTimer(); // the frame of the last poll
    frm->MainTimerTimer();
    frm->MainTimerTimer();
    EXPECT_TRUE(frm->Connected);
    frm->RxText = "partial";
    frm->MainTimerTimer(); // third silent tick
    EXPECT_FALSE(frm->Connected);
    EXPECT_EQ(frm->statusPanel(1), "Off Connection");
    EXPECT_FALSE(frm->btnRun->isEnabled());
    EXPECT_FALSE(frm->btnStop->isEnabled());
    EXPECT_FALSE(frm->btnDataLogger->isEnabled());
    EXPECT_FALSE(frm->menu("DataLogger1")->Enabled());
    EXPECT_FALSE(frm->PanelForm->lblNoConnection->isHidden());
    EXPECT_TRUE(frm->RxText.isEmpty());
    EXPECT_EQ(frm->SampleTicks, 0);

    // The meter comes back: its first frame brings the link up, with Stop for the recording
    // that is still running.
    meter->setFault(Fault::None);
    frm->MainTimerTimer();
    ASSERT_TRUE(waitUntil([&] { return frm->Connected; }));
    EXPECT_EQ(frm->statusPanel(1), "On Connection");
    EXPECT_FALSE(frm->btnRun->isEnabled());
    EXPECT_TRUE(frm->btnStop->isEnabled());
    EXPECT_TRUE(frm->menu("Stop1")->Enabled());
    EXPECT_TRUE(frm->btnDataLogger->isEnabled());
    EXPECT_TRUE(frm->PanelForm->lblNoConnection->isHidden());
}

TEST_F(KavexTest, GarbageAndBadFramesAreDroppedByTheFraming) {
    auto meter = startMeter(586, Fault::BadEnd);
    setPorts({meter->devicePath()});
    startProgram();
    for (int i = 0; i < 3; ++i)
        frm->MainTimerTimer();
    ASSERT_TRUE(meter->waitForBytes(5, 1000)); // K, A, three more A
    QTest::qWait(100);
    EXPECT_FALSE(frm->Connected); // no frame was ever decoded
    EXPECT_EQ(frm->PanelForm->lblT1Value->text(), "-- -- -- --");

    meter->setFault(Fault::Garbage);
    frm->MainTimerTimer();
    ASSERT_TRUE(waitUntil([&] { return frm->Connected; }));
    EXPECT_EQ(frm->PanelForm->lblT1Value->text(), "25.0");
}

// The program linked to a meter, its receive handler detached and nothing received or waiting:
// the test fills the port and calls Comm1RxChar itself.
class HeldLink : public KavexTest {
protected:
    void SetUp() override {
        KavexTest::SetUp();
        meter = startMeter();
        setPorts({meter->devicePath()});
        startProgram();
        ASSERT_TRUE(waitUntil([&] { return frm->FrameArrived; }));
        frm->attachComm1RxChar(false);
        frm->Comm1.discardInput();
        frm->RxText.clear();
        frm->FrameArrived = false;
    }
    void TearDown() override {
        meter.reset(); // before the program goes
        KavexTest::TearDown();
    }
    std::unique_ptr<kavexsim::KavexSim> meter;
};

TEST_F(HeldLink, MoreThan256WaitingBytesAreFetchedWithoutWaitingForMore) {
    frm->Comm1.write("AAAAAAA"); // seven frames, 315 bytes
    ASSERT_TRUE(waitUntil([&] { return frm->Comm1.waiting() >= 315; }));
    frm->attachComm1RxChar(true);
    frm->Comm1RxChar();
    // One event reads 256 bytes: five frames and the start of the sixth.
    EXPECT_EQ(frm->Comm1.waiting(), 59u);
    EXPECT_EQ(frm->RxText.size(), 31);
    ASSERT_TRUE(waitUntil([&] { return frm->Comm1.waiting() == 0 && frm->RxText.isEmpty(); }));
}

// A flood beyond the port's input limit: the frames before the loss are taken, the start of the
// frame the loss cut off is dropped rather than completed with later bytes, and the port takes
// the meter's next frames again.
TEST_F(HeldLink, InputLostBeyondThePortLimitMisframesNothing) {
    frm->Comm1.setInputLimit(100); // two frames and 10 bytes of the third
    frm->Comm1.write("AAAA");
    ASSERT_TRUE(waitUntil([&] { return frm->Comm1.droppedBytes() == 80; }));
    ASSERT_TRUE(frm->Comm1.inputLost());
    frm->attachComm1RxChar(true);
    frm->Comm1RxChar();
    EXPECT_TRUE(frm->FrameArrived);
    EXPECT_TRUE(frm->RxText.isEmpty());
    EXPECT_FALSE(frm->Comm1.inputLost());

    frm->FrameArrived = false;
    frm->Comm1.write("A");
    ASSERT_TRUE(waitUntil([&] { return frm->FrameArrived; }));
    EXPECT_TRUE(frm->RxText.isEmpty());
}

TEST_F(KavexTest, PollIntervalCorrectsItselfOnTheMonotonicClock) {
    setPorts({});
    startProgram();
    plat::FakeClock clock(5000);
    plat::ScopedClock scope(clock);
    EXPECT_EQ(frm->MainTimer->Interval(), 1000);
    frm->MainTimerTimer(); // the first tick only takes the time
    EXPECT_FALSE(frm->FirstTick);
    EXPECT_EQ(frm->MainTimer->Interval(), 1000);
    clock.advance(1300); // late
    frm->MainTimerTimer();
    EXPECT_EQ(frm->MainTimer->Interval(), 700);
    clock.advance(700);
    frm->MainTimerTimer();
    EXPECT_EQ(frm->MainTimer->Interval(), 1000);
    clock.advance(20000); // the timer was stopped for a while
    frm->MainTimerTimer();
    EXPECT_EQ(frm->MainTimer->Interval(), 500);
    clock.advance(500);
    frm->MainTimerTimer();
    EXPECT_EQ(frm->MainTimer->Interval(), 1000);
    // The tick counter wraps without harm.
    clock.setTicks(0xFFFFFF00u);
    frm->LastTickTime = 0xFFFFFF00u - 1000;
    frm->MainTimerTimer();
    EXPECT_EQ(frm->MainTimer->Interval(), 1000);
    EXPECT_FALSE(frm->TimerBusy);
}

TEST_F(KavexTest, RecordingSamplesEveryRateTicksAfterAFrame) {
    setPorts({});
    startProgram();
    QWidget graph;
    frm->RealTimeGraphWindow = &graph;
    frm->Recording = true;
    frm->RealTimeRate = 2;
    frm->SampleTicks = 0;
    frm->FrameArrived = true;
    frm->MainTimerTimer(); // one tick since the last sample: not yet
    EXPECT_FALSE(frm->RtUnsaved);
    EXPECT_EQ(frm->SampleTicks, 1);
    frm->FrameArrived = true;
    frm->MainTimerTimer();
    EXPECT_TRUE(frm->RtUnsaved);
    EXPECT_EQ(frm->SampleTicks, 0);
    // Rate 0: every tick with a frame samples.
    frm->RealTimeRate = 0;
    frm->RtUnsaved = false;
    frm->FrameArrived = true;
    frm->MainTimerTimer();
    EXPECT_TRUE(frm->RtUnsaved);
    // A tick without a frame never samples.
    frm->RtUnsaved = false;
    frm->MainTimerTimer();
    EXPECT_FALSE(frm->RtUnsaved);
}

TEST_F(KavexTest, ChoosingAPortReopensTheLinkOnIt) {
    auto first = startMeter(586, Fault::Silent);
    auto second = startMeter(586);
    setPorts({first->devicePath(), second->devicePath()});
    startProgram();
    EXPECT_EQ(frm->LastConnectedPort, 1);
    QComboBox* box = frm->ComboBoxDeviceName;

    // Changed by code: nothing happens.
    box->setCurrentIndex(0);
    EXPECT_EQ(frm->comm1Device(), second->devicePath());
    box->setCurrentIndex(1);

    // Chosen from the list.
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_EQ(frm->comm1Device(), first->devicePath());
    EXPECT_EQ(frm->LastConnectedPort, 0);
    EXPECT_TRUE(frm->Comm1.isOpen());
    first->clearReceived();
    frm->MainTimerTimer();
    ASSERT_TRUE(first->waitForBytes(1, 1000));
    EXPECT_EQ(first->received(), "A");

    // Typed: "COM2" is the second port of the list; a text that is no entry gives index -1.
    box->lineEdit()->setText("COM2");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(frm->comm1Device(), "COM2");
    EXPECT_EQ(frm->LastConnectedPort, -1);
    EXPECT_TRUE(frm->Comm1.isOpen());
    EXPECT_EQ(frm->Comm1.devicePath(), second->devicePath());
}
