// The virtual front panel: its keys against the simulated meter, the display written by the
// frame decoder, the blink timers, dragging, closing and reopening.

#include "frame_builder.h"
#include "kavex_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using kavex_test::FrameBuilder;

namespace {

// Bytes that should not arrive get this long to show up anyway.
constexpr int kQuietMs = 150;

} // namespace

// Fixture for tests that need a live link: a simulated meter, the program connected to it, and its
// panel.
class KavexPanelTest : public KavexTest {
protected:
    // Waits for the link and for the first frame, then clears what the meter has received, so only
    // bytes sent by the test itself are counted.
    void connect() {
        meter = startMeter();
        setPorts({meter->devicePath()});
        startProgram();
        ASSERT_TRUE(frm->Connected);
        ASSERT_TRUE(waitUntil([&] { return frm->FrameArrived; }));
        meter->clearReceived();
        panel = frm->PanelForm;
        ASSERT_TRUE(panel);
    }

    // Clicks at the centre of the key's own rectangle, so the press lands on that key.
    void click(QWidget* key) { QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center()); }

    std::unique_ptr<kavexsim::KavexSim> meter;
    kavex::TfrmPanel* panel = nullptr;
};

// Each key is clicked in turn; the beep count is cumulative, so every click must add exactly one
// beep.
TEST_F(KavexPanelTest, EachKeySendsItsLetterOnceAndBeeps) {
    connect();
    struct Case {
        QWidget* key;
        const char* letter;
    };
    const Case cases[] = {
        {panel->btnHOLD, "H"}, {panel->btnRec, "E"}, {panel->btnCF, "C"}, {panel->btnT1_T2, "T"}};
    int beeps = 0;
    for (const Case& c : cases) {
        meter->clearReceived();
        click(c.key);
        // After the first byte arrives, a short extra wait gives any duplicate byte time to show
        // up before the exact comparison.
        ASSERT_TRUE(meter->waitForBytes(1, 1000)) << c.letter;
        QTest::qWait(20);
        EXPECT_EQ(meter->received(), c.letter);
        EXPECT_EQ(beeper.systemBeeps, ++beeps);
    }
    // The meter took the keys: HOLD, REC, Fahrenheit and T1-T2 are on in its next frame.
    const kavexsim::MeterState s = meter->state();
    // Reading the meter's state checks that the keys had an effect on the device, not only that
    // bytes were written.
    EXPECT_TRUE(s.hold && s.logging && !s.celsius && s.t1t2);
}

TEST_F(KavexPanelTest, KeysWithoutTheLinkSendNothingAndStaySilent) {
    connect();
    // Only the flag is cleared; the port stays open, so any byte the keys did send would still
    // reach the meter.
    frm->Connected = false;
    click(panel->btnHOLD);
    click(panel->btnCF);
    QTest::qWait(kQuietMs);
    EXPECT_TRUE(meter->received().isEmpty());
    EXPECT_EQ(beeper.systemBeeps, 0);
}

TEST_F(KavexPanelTest, MaxMinShortPressSendsM) {
    connect();
    // Pressing MAX/MIN only marks the press and starts the long-press timer; nothing is sent yet.
    QTest::mousePress(panel->btnMMA, Qt::LeftButton);
    EXPECT_TRUE(frm->MMAPressed);
    EXPECT_TRUE(panel->MMATimer->Enabled());
    // Releasing before the timer has fired counts as a short press: M is sent, the timer stops and
    // the press flag clears.
    QTest::mouseRelease(panel->btnMMA, Qt::LeftButton);
    ASSERT_TRUE(meter->waitForBytes(1, 1000));
    QTest::qWait(kQuietMs);
    EXPECT_EQ(meter->received(), "M");
    EXPECT_FALSE(frm->MMAPressed);
    EXPECT_FALSE(panel->MMATimer->Enabled());
    EXPECT_EQ(beeper.systemBeeps, 1);
}

TEST_F(KavexPanelTest, MaxMinLongPressSendsNAtTheThirdTickAndTheReleaseNothing) {
    connect();
    QTest::mousePress(panel->btnMMA, Qt::LeftButton);
    // The timer is fired by hand, so the number of ticks is exact and does not depend on wall
    // time.
    panel->MMATimer->fire();
    panel->MMATimer->fire();
    QTest::qWait(kQuietMs);
    EXPECT_TRUE(meter->received().isEmpty());
    // The third tick sends N, clears the press and resets the tick count, so the release that
    // follows has nothing left to send.
    panel->MMATimer->fire();
    ASSERT_TRUE(meter->waitForBytes(1, 1000));
    EXPECT_FALSE(frm->MMAPressed);
    EXPECT_EQ(frm->MMATicks, 0);
    EXPECT_FALSE(panel->MMATimer->Enabled());
    QTest::mouseRelease(panel->btnMMA, Qt::LeftButton);
    QTest::qWait(kQuietMs);
    EXPECT_EQ(meter->received(), "N");
    EXPECT_EQ(beeper.systemBeeps, 1);
}

TEST_F(KavexPanelTest, MaxMinWithoutTheLinkSaysSoAndTheTimerRunsOut) {
    connect();
    frm->Connected = false;
    QTest::mousePress(panel->btnMMA, Qt::LeftButton);
    // The answer is queued before the release, because the release is what raises the "No
    // Connection" message.
    dialogs.answer(plat::vbOK);
    QTest::mouseRelease(panel->btnMMA, Qt::LeftButton);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "No Connection");
    // The release left the press standing; the long-press timer ends it by itself.
    EXPECT_TRUE(frm->MMAPressed);
    // Three ticks, the same count that ends a long press, clear the press that is left standing;
    // nothing goes to the meter and nothing beeps.
    for (int i = 0; i < 3; ++i)
        panel->MMATimer->fire();
    EXPECT_FALSE(frm->MMAPressed);
    EXPECT_EQ(frm->MMATicks, 0);
    EXPECT_FALSE(panel->MMATimer->Enabled());
    QTest::qWait(kQuietMs);
    EXPECT_TRUE(meter->received().isEmpty());
    EXPECT_EQ(beeper.systemBeeps, 0);
}

TEST_F(KavexPanelTest, KeySendYieldsToThePollAndWaitsBoundedForTheReceiver) {
    connect();
    // A fake clock starting at 1000 makes the key's wait measurable without spending real time.
    plat::FakeClock clock(1000);
    plat::ScopedClock scope(clock);
    frm->PollWriting = true;
    frm->RxBusy = true; // a receive event that never ends (the key runs nested inside it)
    panel->btnHOLDClick();
    // With both flags held, the key gives up waiting after between 3100 and 3199 fake ticks and
    // still sends H, instead of blocking for as long as RxBusy stays set.
    EXPECT_GE(plat::ticksSince(1000), 3100u);
    EXPECT_LT(plat::ticksSince(1000), 3200u);
    ASSERT_TRUE(meter->waitForBytes(1, 1000));
    EXPECT_EQ(meter->received(), "H");
    // Both flags are cleared again so they do not stay set for the rest of the test.
    frm->PollWriting = false;
    frm->RxBusy = false;
}

TEST_F(KavexTest, DecodedFramesDriveThePanelsIndicators) {
    startProgram();
    kavex::TfrmPanel* p = frm->PanelForm;
    ASSERT_TRUE(p);
    FrameBuilder b;
    b.statusA = 0x80 | 0x01 | 0x20 | 0x40; // Celsius, logging (steady REC), HOLD, battery
    b.statusB = 0x80;                      // automatic power-off
    // Frames are decoded by direct calls, so no meter or port is involved in this test.
    frm->DecodeRealTimeFrame(b.build());
    EXPECT_EQ(frm->CF_Degree, 1);
    EXPECT_TRUE(frm->MeterRecording);
    EXPECT_FALSE(p->lblREC->isHidden());
    // Steady logging shows REC without starting its blink timer.
    EXPECT_FALSE(frm->RECTimer->Enabled());
    EXPECT_FALSE(p->lblHold->isHidden());
    EXPECT_TRUE(p->lblRel->isHidden());
    EXPECT_FALSE(p->imgBAT->isHidden());
    EXPECT_FALSE(p->imgAutoOff->isHidden());
    // In Celsius every channel shows its Celsius mark and hides its Fahrenheit mark.
    for (QLabel* c : {p->imgT1C, p->imgT2C, p->imgT3C, p->imgT4C})
        EXPECT_FALSE(c->isHidden());
    for (QLabel* f : {p->imgt1F, p->imgT2F, p->imgT3F, p->imgT4F})
        EXPECT_TRUE(f->isHidden());
    EXPECT_EQ(p->lblT1Value->text(), "25.0");

    // REC blinking, Fahrenheit, MAX, T1-T2 with T2 overloaded; HOLD before: values stay.
    b.statusA = 0x02 | 0x08;
    b.statusB = 0x01;
    b.olMaximum = 0x02;
    frm->DecodeRealTimeFrame(b.build());
    EXPECT_EQ(frm->CF_Degree, 0);
    EXPECT_TRUE(frm->RECTimer->Enabled());
    EXPECT_FALSE(p->lblMAX->isHidden());
    EXPECT_TRUE(p->lblMIN->isHidden());
    // The previous frame had HOLD set, so this frame leaves the T1 value as it was.
    EXPECT_EQ(p->lblT1Value->text(), "25.0");
    // In T1-T2 mode the third row and both of its unit marks are hidden, while the fourth row
    // shows Fahrenheit.
    for (QLabel* l : {p->lblT3, p->lblT4, p->imgT3C, p->imgT3F})
        EXPECT_TRUE(l->isHidden());
    EXPECT_FALSE(p->imgT4F->isHidden());
    EXPECT_TRUE(p->imgT4C->isHidden());
    // The next frame is written.
    frm->DecodeRealTimeFrame(b.build());
    EXPECT_EQ(p->lblT2Value->text(), "-- -- -- --");
    EXPECT_EQ(p->lblT3Value->text(), "1 -- 2");
    EXPECT_EQ(p->lblT4Value->text(), "-- -- -- --");

    // MAX/MIN: the blink timer takes both marks, which stay as they were until it ticks.
    b.statusA = 0x06;
    b.statusB = 0x00;
    frm->DecodeRealTimeFrame(b.build());
    EXPECT_TRUE(frm->MaxMinTimer->Enabled());
    EXPECT_FALSE(frm->RECTimer->Enabled());
    EXPECT_TRUE(p->lblREC->isHidden()); // not logging
    EXPECT_FALSE(p->lblMAX->isHidden());
    EXPECT_TRUE(p->lblMIN->isHidden());
    // Each tick switches both marks together: the first shows MAX and MIN, the second hides both.
    frm->MaxMinTimerTimer();
    EXPECT_FALSE(p->lblMAX->isHidden());
    EXPECT_FALSE(p->lblMIN->isHidden());
    frm->MaxMinTimerTimer();
    EXPECT_TRUE(p->lblMAX->isHidden());
    EXPECT_TRUE(p->lblMIN->isHidden());
    EXPECT_FALSE(frm->MaxMinBusy);

    // Leaving MAX/MIN stops its blink timer.
    b.statusA = 0x80;
    frm->DecodeRealTimeFrame(b.build());
    EXPECT_FALSE(frm->MaxMinTimer->Enabled());
}

TEST_F(KavexTest, ClosedPanelComesBackAtTheOriginWithItsDesignIndicators) {
    startProgram();
    FrameBuilder b;
    b.statusA = 0x80 | 0x20; // HOLD
    frm->DecodeRealTimeFrame(b.build());
    ASSERT_FALSE(frm->PanelForm->lblHold->isHidden());
    QMdiSubWindow* frame = frm->childFrameOf(frm->PanelForm);
    ASSERT_TRUE(frame);
    // The frame is moved away from the origin so that a reopened panel at (0, 0) proves it was
    // placed afresh.
    frame->move(200, 100);

    QTest::mouseClick(frm->PanelForm->btnClose, Qt::LeftButton);
    // Deferred deletions are processed so the closed panel is gone and PanelForm reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frm->PanelForm);
    EXPECT_FALSE(frm->menu("ControlPanel1")->Checked());
    // Only the real-time graph that the start opened is left.
    EXPECT_EQ(frm->mdiArea()->subWindowList().size(), 1);

    // Frames go on being decoded while no panel is open.
    b.statusB = 0x01;
    frm->DecodeRealTimeFrame(b.build());
    EXPECT_TRUE(frm->RECTimer->Enabled());
    // The REC tick runs while no panel exists, so it has to work without one.
    frm->RECTimerTimer();
    b.statusB = 0x00;
    frm->DecodeRealTimeFrame(b.build());

    frm->menu("ControlPanel1")->click();
    ASSERT_TRUE(frm->PanelForm);
    EXPECT_TRUE(frm->menu("ControlPanel1")->Checked());
    EXPECT_EQ(frm->childFrameOf(frm->PanelForm)->pos(), QPoint(0, 0));
    // Same status as before: the design state stays until the status changes.
    frm->DecodeRealTimeFrame(b.build());
    // HOLD is hidden even though the frame has it set, because the status has not changed since
    // the last decode, so the indicators are not rewritten.
    EXPECT_TRUE(frm->PanelForm->lblHold->isHidden());
    b.statusA = 0x80 | 0x20 | 0x10;
    // Adding a bit changes the status, so the indicators are written again and both HOLD and REL
    // appear.
    frm->DecodeRealTimeFrame(b.build());
    EXPECT_FALSE(frm->PanelForm->lblHold->isHidden());
    EXPECT_FALSE(frm->PanelForm->lblRel->isHidden());

    // View > Control Panel with a panel open only brings it forward.
    kavex::TfrmPanel* same = frm->PanelForm;
    frm->menu("ControlPanel1")->click();
    EXPECT_EQ(frm->PanelForm, same);
    // Still two subwindows, so a second click did not open another panel.
    EXPECT_EQ(frm->mdiArea()->subWindowList().size(), 2); // the panel and the real-time graph
}

TEST_F(KavexTest, PanelDragsWithTheLeftButtonOnly) {
    startProgram();
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    kavex::TfrmPanel* p = frm->PanelForm;
    QMdiSubWindow* frame = frm->childFrameOf(p);
    ASSERT_TRUE(frame);
    const QPoint start = frame->pos();
    QWidget* picture = p->imgPanel;
    const QPoint grab(75, 30); // the name plate, away from every key

    QTest::mousePress(picture, Qt::RightButton, {}, grab);
    // The move event carries the held button in its buttons field, which is what the drag code
    // looks at.
    QMouseEvent moveRight(QEvent::MouseMove, QPointF(grab + QPoint(40, 25)),
                          QPointF(picture->mapToGlobal(grab + QPoint(40, 25))), Qt::NoButton,
                          Qt::RightButton, {});
    QCoreApplication::sendEvent(picture, &moveRight);
    QTest::mouseRelease(picture, Qt::RightButton, {}, grab + QPoint(40, 25));
    // A drag with the right button leaves the frame where it was.
    EXPECT_EQ(frame->pos(), start);

    QTest::mousePress(picture, Qt::LeftButton, {}, grab);
    QMouseEvent moveLeft(QEvent::MouseMove, QPointF(grab + QPoint(40, 25)),
                         QPointF(picture->mapToGlobal(grab + QPoint(40, 25))), Qt::NoButton,
                         Qt::LeftButton, {});
    QCoreApplication::sendEvent(picture, &moveLeft);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, grab + QPoint(40, 25));
    // A drag with the left button moves the frame by exactly the pointer's offset of (40, 25).
    EXPECT_EQ(frame->pos(), start + QPoint(40, 25));
}

TEST_F(KavexTest, ActivatingThePanelDisablesOutputToGraph) {
    startProgram();
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    auto* other = new QWidget;
    other->setWindowTitle("Table");
    QMdiSubWindow* sub = frm->addChild(other);
    sub->show();
    frm->mdiArea()->setActiveSubWindow(sub);
    // The button is forced on first, so its disabled state afterwards can only come from
    // activating the panel.
    frm->btnOutputToGraph->setEnabled(true);
    frm->mdiArea()->setActiveSubWindow(frm->childFrameOf(frm->PanelForm));
    EXPECT_FALSE(frm->btnOutputToGraph->isEnabled());
}
