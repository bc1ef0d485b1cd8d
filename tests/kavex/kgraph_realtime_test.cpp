// Real-time graph recording through the program's own commands: Run with its set-up dialog, the
// poll tick adding samples every RealTimeRate ticks on a fake clock, Stop (by hand and when the
// last point is filled), the running extremes and the averages, the questions before a new run,
// a rate change, the Clear button and closing the window, and what a Yes in those questions does
// when the save it asks for is cancelled or fails.

#include "kgraph_fixture.h"
#include "platform/safefile.h"
#include "support/small_disk.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <cmath>

using kavex::TfrmGraph;
using kavex::TfrmSetupRealTime;

namespace {

const QString kResetQuestion =
    "There are datas in Real_Time graph ,it have to reset the graph.\nDo you want to save the "
    "Real-Time graph ?";

} // namespace

class KGraphRealTime : public KGraphTest {
protected:
    // The program with the meter answering (no port needed: the test hands the frames in).
    void startConnected() {
        startProgram();
        frm->Connected = true;
        frm->setRunStopEnabled(true, false);
        // As after a while of polling: the first tick with a frame takes a sample.
        frm->SampleTicks = 100;
    }

    void run(const QString& count, int minutes, int seconds) {
        answerForm<TfrmSetupRealTime>([=](TfrmSetupRealTime& d) {
            d.edtRealTimeNo->setText(count);
            d.ComboBox1->setCurrentIndex(minutes);
            d.ComboBox2->setCurrentIndex(seconds);
            return int(QDialog::Accepted);
        });
        frm->btnRunClick();
    }

    // One poll tick that finds a frame with these readings, then a second of time.
    void tick(std::array<float, 4> readings) {
        frm->LiveReadings = readings;
        frm->FrameArrived = true;
        frm->MainTimerTimer();
        fakeClock.advance(1000);
    }

    plat::ChartState& chart() { return realTimeGraph()->PESGraph1->state(); }
};

TEST_F(KGraphRealTime, RunDialogShowsTheRateAndThePeriod) {
    writeSettings("[Kavex]\nRealTimeRate=125\n");
    startConnected();
    TfrmGraph* g = realTimeGraph();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ComboBox1->currentText(), "02");
    EXPECT_EQ(g->ComboBox2->currentText(), "05");

    frm->RealTimeRate = 2;
    g->setRateBoxes(2);
    answerForm<TfrmSetupRealTime>([](TfrmSetupRealTime& d) {
        EXPECT_EQ(d.windowTitle(), "Real-Time Setup");
        EXPECT_EQ(d.edtRealTimeNo->text(), "2000");
        EXPECT_EQ(d.edtPeriod->text(), "1:6:40");
        EXPECT_EQ(d.ComboBox2->currentText(), "02");
        d.ComboBox2->setCurrentIndex(3);
        emit d.ComboBox2->activated(3);
        EXPECT_EQ(d.edtPeriod->text(), "1:40:00");
        d.ComboBox2->setCurrentIndex(0);
        emit d.ComboBox2->activated(0);
        EXPECT_EQ(d.ComboBox1->currentText(), "00");
        EXPECT_EQ(d.ComboBox2->currentText(), "02");
        EXPECT_EQ(d.edtPeriod->text(), "1:06:40");
        return int(QDialog::Rejected);
    });
    frm->btnRunClick();
    EXPECT_FALSE(frm->Recording);
    EXPECT_EQ(frm->RealTimeRate, 2);
    EXPECT_EQ(frm->Data_No, 2000);
    EXPECT_TRUE(frm->btnRun->isEnabled());
}

TEST_F(KGraphRealTime, WithoutTheMeterRunDoesNothing) {
    startProgram();
    frm->btnRunClick(); // no form is scripted: none may show
    EXPECT_FALSE(frm->Recording);
}

TEST_F(KGraphRealTime, FivePointsAreTakenEveryRateTicksAndTheRecordingStopsItself) {
    startConnected();
    run("5", 0, 2);
    ASSERT_TRUE(frm->Recording);
    EXPECT_EQ(frm->Data_No, 5);
    EXPECT_EQ(frm->RealTimeRate, 2);
    EXPECT_FALSE(frm->btnRun->isEnabled());
    EXPECT_TRUE(frm->btnStop->isEnabled());
    TfrmGraph* g = realTimeGraph();
    EXPECT_FALSE(g->tbntClr->isEnabled());
    EXPECT_EQ(g->txtStartTime->text(), "2026/03/14 10:00:00");
    EXPECT_EQ(chart().points(), 5);
    EXPECT_DOUBLE_EQ(chart().manualMinX, now());
    EXPECT_NEAR((chart().manualMaxX - now()) * 86400.0, 100.0, 1e-3);

    int samples = 0;
    for (int t = 0; t < 20 && frm->Recording; ++t) {
        const int before = frm->SampleCount;
        const uint32_t ticksBefore = fakeClock.ticks();
        frm->LiveReadings = {20.0f + float(t), 1.0f, 2.0f, 3.0f};
        frm->FrameArrived = true;
        frm->MainTimerTimer();
        // The stop from inside the tick has no tick to wait for and does not wait.
        EXPECT_EQ(fakeClock.ticks(), ticksBefore);
        if (frm->SampleCount > before) ++samples;
        fakeClock.advance(1000);
    }
    EXPECT_EQ(samples, 5);
    EXPECT_FALSE(frm->Recording);
    EXPECT_EQ(frm->SampleCount, 5);
    EXPECT_EQ(chart().points(), 5);
    EXPECT_EQ(g->txtDataNo->text(), "5");
    EXPECT_TRUE(frm->btnRun->isEnabled());
    EXPECT_FALSE(frm->btnStop->isEnabled());
    EXPECT_TRUE(g->tbntClr->isEnabled());
    // Samples every second tick: 10:00:00, :02, :04 ...
    EXPECT_NEAR((chart().x(0, 1) - chart().x(0, 0)) * 86400.0, 2.0, 1e-3);
    EXPECT_NEAR((chart().x(3, 4) - chart().x(0, 0)) * 86400.0, 8.0, 1e-3);
    EXPECT_FLOAT_EQ(chart().y(0, 4), 28.0f);
    EXPECT_EQ(g->txtT1Avg->text(), "24.000");
    EXPECT_EQ(g->txtT2Avg->text(), "1.000");

    // Idle: ticks with frames add nothing.
    tick({1, 1, 1, 1});
    EXPECT_EQ(frm->SampleCount, 5);
}

TEST_F(KGraphRealTime, ExtremesAveragesAndTheTrimOfAStoppedRun) {
    startConnected();
    run("100", 0, 1);
    const double t0 = now();
    TfrmGraph* g = realTimeGraph();
    tick({25.0f, 9999.0f, 3500.0f, 30.0f});
    EXPECT_EQ(g->txtT1Max->text(), "25.0@2026/03/14 10:00:00");
    EXPECT_EQ(g->txtT1Min->text(), "25.0@2026/03/14 10:00:00");
    EXPECT_EQ(g->txtDataNo->text(), "1");
    tick({3276.7f, 9999.0f, 3500.0f, 30.0f});
    EXPECT_EQ(g->txtT1Max->text(), "OL");
    tick({24.0f, 9999.0f, -3500.0f, 20.0f});
    EXPECT_EQ(g->txtT1Max->text(), "OL");
    EXPECT_EQ(g->txtT1Min->text(), "24.0@2026/03/14 10:00:02");
    // A second equal maximum keeps the first one's moment.
    EXPECT_EQ(g->txtT4Max->text(), "30.0@2026/03/14 10:00:00");
    EXPECT_EQ(g->txtT2Max->text(), "OL");
    EXPECT_EQ(g->txtT1Avg->text(), "");
    EXPECT_TRUE(frm->RtUnsaved);

    fakeClock.advance(5000);
    const uint32_t before = fakeClock.ticks();
    frm->btnStopClick();
    EXPECT_EQ(fakeClock.ticks(), before); // no poll tick running: no wait
    EXPECT_FALSE(frm->Recording);
    EXPECT_EQ(chart().points(), 3);
    EXPECT_DOUBLE_EQ(chart().manualMaxX, now());
    EXPECT_NEAR((chart().x(3, 2) - t0) * 86400.0, 2.0, 1e-3);
    EXPECT_EQ(g->txtT1Avg->text(), "24.500");
    EXPECT_EQ(g->txtT2Avg->text(), "****"); // the null value only
    EXPECT_EQ(g->txtT3Avg->text(), "****"); // beyond +-3000 only
    EXPECT_EQ(g->txtT4Avg->text(), "26.667");
}

TEST_F(KGraphRealTime, ARecordingOfOneSampleShowsItsPointsUnderTimeLabelsThatDiffer) {
    startShown();
    frm->Connected = true;
    frm->setRunStopEnabled(true, false);
    frm->SampleTicks = 100;
    run("100", 0, 1);
    tick({25.0f, 30.0f, 35.0f, 40.0f});
    frm->btnStopClick();
    ASSERT_EQ(chart().points(), 1);
    // The stop ends the time axis at the moment of the stop, a second after the sample.
    EXPECT_NEAR((chart().manualMaxX - chart().manualMinX) * 86400.0, 1.0, 1e-3);

    plat::ChartWidget* c = realTimeGraph()->PESGraph1;
    const QImage img = c->renderImage(c->size());
    // Each channel's point on its own axis, in the channel's colour.
    for (int a = 0; a < 4; ++a) {
        const QColor want = chart().subsetColor(a);
        const QPoint at = c->graphToPixel(chart().x(a, 0), chart().y(a, 0), a).toPoint();
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                const QColor got = img.pixelColor(at + QPoint(dx, dy));
                found = std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                            std::abs(got.blue() - want.blue()) <
                        60;
            }
        EXPECT_TRUE(found) << "no point of T" << a + 1 << " at " << at.x() << "," << at.y();
    }
    // The time labels under the lowest axis name different moments.
    QCPAxisRect* lowest = c->plot()->axisRect(c->plot()->axisRectCount() - 1);
    const QVector<QString> labels = lowest->axis(QCPAxis::atBottom)->tickVectorLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
        << QStringList(labels.begin(), labels.end()).join(" | ").toStdString();
    EXPECT_TRUE(labels.contains("10:00:00\n2026/03/14")) << labels.first().toStdString();
}

TEST_F(KGraphRealTime, StopWaitsForARunningPollTickAtMostTwoAndAHalfSeconds) {
    startConnected();
    run("100", 0, 2);
    frm->TimerBusy = true; // a tick that never finishes
    const uint32_t before = fakeClock.ticks();
    frm->btnStopClick();
    frm->TimerBusy = false;
    EXPECT_GE(fakeClock.ticks() - before, uint32_t(kavex::kStopWaitMs));
    EXPECT_LT(fakeClock.ticks() - before, uint32_t(kavex::kStopWaitMs + 100));
    EXPECT_FALSE(frm->Recording);
    EXPECT_EQ(chart().points(), 0); // stopped before any sample
}

TEST_F(KGraphRealTime, TheTimeAxisRunsAheadOfTheNewestSample) {
    startConnected();
    run("100", 0, 1);
    tick({1, 2, 3, 4});
    EXPECT_NEAR((chart().manualMaxX - chart().manualMinX) * 86400.0, 100.0, 1e-3);
    fakeClock.advance(150000);
    tick({1, 2, 3, 4});
    // Passed the end: the end moves to the sample's time plus XSpan (10 s from the start).
    EXPECT_NEAR((chart().manualMaxX - chart().x(0, 1)) * 86400.0, 10.0, 1e-3);
}

TEST_F(KGraphRealTime, ANewRunOverDataAsksFirstAndClearsEveryOldPoint) {
    startConnected();
    run("100", 0, 1);
    for (int i = 0; i < 4; ++i)
        tick({10, 20, 30, 40});
    frm->btnStopClick();
    ASSERT_EQ(chart().points(), 4);

    // Cancel in the question: nothing changes, no dialog.
    dialogs.answer(plat::vbCancel);
    frm->btnRunClick();
    EXPECT_EQ(dialogs.shown.back().text, kResetQuestion);
    EXPECT_EQ(chart().points(), 4);
    EXPECT_EQ(frm->SampleCount, 4);
    // No, then Cancel in the set-up dialog: still nothing changes.
    dialogs.answer(plat::vbNo);
    cancelForm<TfrmSetupRealTime>();
    frm->btnRunClick();
    EXPECT_EQ(chart().points(), 4);
    EXPECT_FALSE(frm->Recording);
    // Yes: the save dialog first, then a run of 10 points over clean data.
    dialogs.answer(plat::vbYes);
    dialogs.answerFile(plat::FileDialogAnswer{root + "/docs/before.ghf", 1});
    run("10", 0, 1);
    ASSERT_TRUE(frm->Recording);
    EXPECT_EQ(dialogs.fileShown.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(root + "/docs/before.ghf"));
    EXPECT_EQ(chart().points(), 10);
    EXPECT_EQ(frm->SampleCount, 0);
    for (int p = 0; p < 10; ++p) {
        EXPECT_TRUE(chart().isNull(chart().y(0, p))) << p;
        EXPECT_EQ(chart().x(0, p), 0.0) << p;
    }
    EXPECT_EQ(realTimeGraph()->txtT1Max->text(), "");
    EXPECT_EQ(realTimeGraph()->txtT1Avg->text(), "");
}

TEST_F(KGraphRealTime, ACountThatIsNoNumberOrBelowOneStartsNothing) {
    startConnected();
    TfrmGraph* g = realTimeGraph();
    for (const QString& count : {QString(), QStringLiteral("0"), QStringLiteral("00000")}) {
        SCOPED_TRACE(count.toStdString());
        dialogs.answer(plat::vbOK);
        run(count, 1, 5);
        EXPECT_EQ(dialogs.shown.back().text, count + " is not valid.\n");
        EXPECT_FALSE(frm->Recording);
        EXPECT_EQ(frm->Data_No, 2000);
        EXPECT_EQ(frm->RealTimeRate, 2);
        // The graph's rate boxes keep the rate of what it shows.
        EXPECT_EQ(g->rateFromBoxes(), 2);
    }
}

TEST_F(KGraphRealTime, ClosingTheWindowWithUnsavedSamples) {
    startConnected();
    run("100", 0, 1);
    tick({10, 20, 30, 40});
    ASSERT_TRUE(frm->RtUnsaved);
    QMdiSubWindow* sub = frm->childFrameOf(realTimeGraph());
    ASSERT_TRUE(sub);

    dialogs.answer(plat::vbCancel);
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(dialogs.shown.back().text, "Save Real-Time Graph ?");
    EXPECT_TRUE(realTimeGraph());
    EXPECT_TRUE(frm->Recording);

    dialogs.answer(plat::vbNo);
    EXPECT_TRUE(sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frm->RealTimeGraphWindow);
    EXPECT_FALSE(frm->Recording);
    EXPECT_EQ(frm->SampleCount, 0);
    EXPECT_FALSE(frm->RtUnsaved);
    EXPECT_TRUE(frm->btnRun->isEnabled());
    EXPECT_FALSE(frm->btnStop->isEnabled());
    EXPECT_FALSE(frm->menu("RealTimeGraph1")->Checked());
    // The poll tick finds no window and adds nothing.
    tick({1, 1, 1, 1});

    frm->menu("RealTimeGraph1")->click();
    EXPECT_TRUE(realTimeGraph());
    EXPECT_TRUE(frm->menu("RealTimeGraph1")->Checked());
}

// Closed with No and opened again from the View menu while other windows are open, the
// real-time graph lies inside the frame's client area, placed where it fits: no part of it (its
// "Show MAX/MIN on Graph" on the right) is out of sight, and the frame needs no scroll bars.
TEST_F(KGraphRealTime, ReopenedFromTheViewMenuItLiesInsideTheFrame) {
    startConnected();
    frm->resize(1600, 1000);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    newGraph("Table 1");
    run("100", 0, 1);
    tick({10, 20, 30, 40});
    dialogs.answer(plat::vbNo);
    ASSERT_TRUE(frm->childFrameOf(realTimeGraph())->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(realTimeGraph());

    frm->menu("RealTimeGraph1")->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(realTimeGraph());
    const QMdiSubWindow* sub = frm->childFrameOf(realTimeGraph());
    QMdiArea* area = frm->mdiArea();
    EXPECT_TRUE(area->viewport()->rect().contains(sub->frameGeometry()))
        << sub->frameGeometry().x() << "," << sub->frameGeometry().y() << " "
        << sub->frameGeometry().width() << "x" << sub->frameGeometry().height() << " in "
        << area->viewport()->width() << "x" << area->viewport()->height();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

TEST_F(KGraphRealTime, DraggedPastTheEdgeItIsCutOffThereWithoutScrollBars) {
    startShown();
    QMdiSubWindow* sub = frm->childFrameOf(realTimeGraph());
    QMdiArea* area = frm->mdiArea();
    // Drag the window by its title bar until half of it lies past the right and bottom edges.
    const QPoint grip(sub->width() / 2, sub->widget()->geometry().top() / 2);
    const QPoint target(area->viewport()->width() - sub->width() / 2,
                        area->viewport()->height() - sub->height() / 2);
    QTest::mouseMove(sub, grip); // the pointer comes over the title bar first
    QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(sub, grip + (target - sub->pos()) / 2);
    QTest::mouseMove(sub, grip + target - sub->pos());
    QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, grip + target - sub->pos());
    const QPoint dropped = sub->pos();
    ASSERT_GT(sub->geometry().right(), area->width() + 100);
    ASSERT_GT(sub->geometry().bottom(), area->height() + 100);
    QCoreApplication::processEvents();

    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    // The whole area is the viewport, and the window stays where it was dropped.
    EXPECT_EQ(area->viewport()->geometry(), area->rect());
    EXPECT_EQ(sub->pos(), dropped);
}

TEST_F(KGraphRealTime, ChangingTheRateInTheGraphWindow) {
    startConnected();
    TfrmGraph* g = realTimeGraph();
    ASSERT_TRUE(g->pnlSamplingRate->isEnabled());
    // An empty graph and no recording: no question.
    g->ComboBox2->setCurrentIndex(5);
    emit g->ComboBox2->activated(5);
    EXPECT_EQ(frm->RealTimeRate, 5);
    EXPECT_NEAR(frm->XSpan * 86400.0, 500.0, 1e-6);
    EXPECT_DOUBLE_EQ(chart().lineGapThreshold, 1e20);
    // 00:00 is not a rate.
    g->ComboBox2->setCurrentIndex(0);
    emit g->ComboBox2->activated(0);
    EXPECT_EQ(g->ComboBox2->currentText(), "02");
    EXPECT_EQ(frm->RealTimeRate, 2);

    run("100", 0, 1);
    tick({1, 2, 3, 4});
    tick({1, 2, 3, 4});
    // Cancel: the boxes show the old rate again and the recording goes on.
    dialogs.answer(plat::vbCancel);
    g->ComboBox1->setCurrentIndex(1);
    emit g->ComboBox1->activated(1);
    EXPECT_TRUE(dialogs.shown.back().text.startsWith("Sampling Rate is being changed"));
    EXPECT_EQ(g->rateFromBoxes(), 1);
    EXPECT_TRUE(frm->Recording);
    EXPECT_EQ(frm->SampleCount, 2);
    // No: the new rate, the recording ends and the graph is cleared.
    dialogs.answer(plat::vbNo);
    g->ComboBox1->setCurrentIndex(1);
    emit g->ComboBox1->activated(1);
    EXPECT_EQ(frm->RealTimeRate, 61);
    EXPECT_FALSE(frm->Recording);
    EXPECT_EQ(frm->SampleCount, 0);
    EXPECT_EQ(g->txtDataNo->text(), "");
    EXPECT_TRUE(chart().isNull(chart().y(0, 0)));
    EXPECT_TRUE(frm->btnRun->isEnabled());
    EXPECT_FALSE(frm->btnStop->isEnabled());
    EXPECT_NEAR(frm->XSpan * 86400.0, 6100.0, 1e-6);
}

TEST_F(KGraphRealTime, ClearAsksEveryTimeAndEmptiesFiguresAndMarks) {
    startConnected();
    TfrmGraph* g = realTimeGraph();
    EXPECT_TRUE(g->tbntClr->isVisible()); // shown only in this use
    run("100", 0, 1);
    tick({1, 2, 3, 4});
    frm->btnStopClick();
    chart().setGraphAnnotation(4, {plat::AnnotationType::Cross, chart().x(0, 0), 2.0, "", {}});
    kavex::graphUnit().LastAnnot = 4;

    dialogs.answer(plat::vbNo);
    g->tbntClr->trigger();
    EXPECT_EQ(dialogs.shown.back().text, "Save Real-Time Graph ?");
    EXPECT_EQ(dialogs.shown.back().style & 7, plat::vbYesNo);
    EXPECT_EQ(g->txtDataNo->text(), "");
    EXPECT_EQ(g->txtT1Max->text(), "");
    EXPECT_EQ(g->txtT1Avg->text(), "");
    EXPECT_EQ(g->txtStartTime->text(), "2026/03/14 10:00:00"); // kept
    EXPECT_EQ(chart().graphAnnotation(4).x, 0.0);
    EXPECT_EQ(kavex::graphUnit().LastAnnot, 3);
    EXPECT_EQ(frm->SampleCount, 0);
    // Asked also when the graph is empty.
    dialogs.answer(plat::vbNo);
    g->tbntClr->trigger();
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// ---- a Yes whose save did not happen is a Cancel ----

enum class SaveQuestion { Close, Run, Clear, Rate };
enum class SaveEnd { DialogCancelled, WriteFailed };

std::string questionName(SaveQuestion q) {
    switch (q) {
    case SaveQuestion::Close:
        return "Close";
    case SaveQuestion::Run:
        return "Run";
    case SaveQuestion::Clear:
        return "Clear";
    case SaveQuestion::Rate:
        return "Rate";
    }
    return "?";
}

class KGraphRealTimeYes : public KGraphRealTime,
                          public ::testing::WithParamInterface<std::tuple<SaveQuestion, SaveEnd>> {
protected:
    void TearDown() override {
        plat::setSafeFileSpaceForTests(-1);
        KGraphRealTime::TearDown();
    }
};

TEST_P(KGraphRealTimeYes, KeepsTheWindowTheSamplesAndTheRecording) {
    const auto [question, end] = GetParam();
    startConnected();
    run("100", 0, 1);
    for (int i = 0; i < 6; ++i)
        tick({20.0f + float(i), 1, 2, 3});
    // Clear is offered between recordings only.
    if (question == SaveQuestion::Clear) frm->btnStopClick();
    TfrmGraph* g = realTimeGraph();
    const plat::ChartState before = chart();
    const bool recording = frm->Recording;
    const QString maxText = g->txtT1Max->text();
    ASSERT_EQ(g->txtDataNo->text(), "6");

    testing_support::SmallDisk disk(QStringLiteral("rt-yes"));
    QString folder;
    dialogs.answer(plat::vbYes);
    if (end == SaveEnd::DialogCancelled) {
        dialogs.answerFile(std::nullopt);
    } else {
        folder = disk.mounted() ? disk.path() : testing_support::freshDir("rt-yes");
        if (disk.mounted())
            disk.fill();
        else
            plat::setSafeFileSpaceForTests(0);
        dialogs.answerFile(plat::FileDialogAnswer{folder + "/run.ghf", 1});
        dialogs.answer(plat::vbOK); // the failure's message
    }

    switch (question) {
    case SaveQuestion::Close:
        EXPECT_FALSE(frm->childFrameOf(g)->close());
        break;
    case SaveQuestion::Run:
        frm->btnRunClick(); // the set-up dialog must not follow (none is scripted)
        break;
    case SaveQuestion::Clear:
        g->tbntClr->trigger();
        break;
    case SaveQuestion::Rate:
        g->ComboBox1->setCurrentIndex(1);
        emit g->ComboBox1->activated(1);
        break;
    }
    plat::setSafeFileSpaceForTests(-1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(dialogs.pendingAnswers(), 0u); // the question was asked, the failure shown
    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    if (end == SaveEnd::WriteFailed) {
        EXPECT_TRUE(dialogs.shown.back().text.contains(folder + "/run.ghf"))
            << dialogs.shown.back().text.toStdString();
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot);
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
    ASSERT_EQ(realTimeGraph(), g);
    EXPECT_EQ(chart(), before);
    EXPECT_EQ(frm->SampleCount, 6);
    EXPECT_EQ(frm->Recording, recording);
    EXPECT_TRUE(frm->RtUnsaved);
    EXPECT_EQ(frm->RealTimeRate, 1);
    EXPECT_EQ(g->rateFromBoxes(), 1);
    EXPECT_EQ(g->txtDataNo->text(), "6");
    EXPECT_EQ(g->txtT1Max->text(), maxText);
    EXPECT_EQ(frm->btnStop->isEnabled(), recording);
    // A running recording goes on.
    if (recording) {
        tick({30, 1, 2, 3});
        EXPECT_EQ(frm->SampleCount, 7);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryQuestion, KGraphRealTimeYes,
    ::testing::Combine(::testing::Values(SaveQuestion::Close, SaveQuestion::Run,
                                         SaveQuestion::Clear, SaveQuestion::Rate),
                       ::testing::Values(SaveEnd::DialogCancelled, SaveEnd::WriteFailed)),
    [](const ::testing::TestParamInfo<std::tuple<SaveQuestion, SaveEnd>>& info) {
        return questionName(std::get<0>(info.param)) +
               (std::get<1>(info.param) == SaveEnd::DialogCancelled ? "WithTheDialogCancelled"
                                                                    : "WithTheWriteFailed");
    });

TEST_F(KGraphRealTime, ScreenshotOfARecording) {
    startConnected();
    frm->resize(1200, 900);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    QMdiSubWindow* sub = frm->childFrameOf(realTimeGraph());
    sub->setGeometry(0, 0, 1100, 800);
    run("60", 0, 2);
    for (int i = 0; i < 150 && frm->Recording; ++i)
        tick({float(22 + 8 * std::sin(i / 9.0)), float(35 + i * 0.2),
              i > 30 && i < 40 ? 3276.7f : 18.0f, float(45 - i * 0.3)});
    EXPECT_EQ(frm->SampleCount, 60);
    QCoreApplication::processEvents();
    const QImage img = realTimeGraph()->grab().toImage();
    ASSERT_FALSE(img.isNull());
    // Four stacked axes on black with the desk colour around them.
    const QRect plot = realTimeGraph()->PESGraph1->axisRect(3);
    ASSERT_FALSE(plot.isEmpty());
    const QPoint inside = realTimeGraph()->PESGraph1->mapTo(realTimeGraph(), plot.center());
    EXPECT_EQ(img.pixelColor(inside + QPoint(3, 3)).lightness() < 60, true);
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(img.save(dir + "/kavex_realtime_graph.png"));
    }
}
