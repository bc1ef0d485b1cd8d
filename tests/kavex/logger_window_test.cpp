// Data Logger > Load and Data Logger > Setup against the simulated meter on a pseudo-terminal
// (found through METER_PORTS): the hand-over between the real-time link and the logger port,
// whole downloads, the error dialog's choices, the set-up window's four commands, and pictures
// of both windows.

#include "kavex/files/graphscope.h"
#include "kavex/link/rtframe.h"
#include "logger_fixture.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kavex;
using logger_testing::countingSet;

namespace {

const QDateTime& kStart = logger_testing::kThreeSetsStart;
using logger_testing::threeSets;

// The memory as a download keeps it: whole blocks, erased flash after the memory's bytes.
QByteArray dumped(const QByteArray& memory, int bytes) {
    QByteArray out = memory.left(bytes);
    if (out.size() < bytes) out.append(QByteArray(bytes - out.size(), char(0xFF)));
    return out;
}

void saveScreenshot(QWidget* w, const QString& name) {
    const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + name);
}

} // namespace

class LoggerMeterTest : public LoggerTest {
protected:
    void SetUp() override {
        LoggerTest::SetUp();
        meter = startMeter();
        meter->setLoggerSets(threeSets());
        setPorts({meter->devicePath()});
    }
    void TearDown() override {
        scoped.reset();
        LoggerTest::TearDown();
        meter.reset();
    }

    // Starts the program (the port search finds the meter), then lets time run ten times faster
    // than real time for the commands.
    void start() {
        startProgram();
        ASSERT_TRUE(frm->Connected);
        ASSERT_TRUE(meter->waitForBytes(2, 1000));
        // The answer to the first poll is in, so no frame is on its way when a command starts.
        ASSERT_TRUE(waitUntil([&] { return frm->FrameArrived; }));
        meter->clearReceived();
        scoped = std::make_unique<plat::ScopedClock>(fast);
    }

    // As start(), with a meter that holds `sets` and, after the first acknowledgement, sends the
    // rest of its memory at once; the commands' waits then pass a hundred times faster.
    void startUnpaced(const std::vector<kavexsim::LoggerSet>& sets) {
        meter->setLoggerSets(sets);
        kavexsim::LoggerFaults unpaced;
        unpaced.unpaced = true;
        meter->setLoggerFaults(unpaced);
        ASSERT_NO_FATAL_FAILURE(start());
        scoped.reset(); // the real clock back before the next one goes in
        scoped = std::make_unique<plat::ScopedClock>(quick);
    }

    // The link has the line again.
    void expectLinkRestored() {
        EXPECT_TRUE(frm->Comm1.isOpen());
        EXPECT_FALSE(frm->Comm2.isOpen());
        EXPECT_TRUE(frm->MainTimer->Enabled());
    }

    std::unique_ptr<kavexsim::KavexSim> meter;
    logger_testing::ScaledClock fast{QDateTime(QDate(2026, 4, 1), QTime(9, 30, 0))};
    logger_testing::QuickWaitClock quick;
    std::unique_ptr<plat::ScopedClock> scoped;
};

TEST_F(LoggerMeterTest, DownloadShowsTheSetsAndGivesTheLineBack) {
    start();
    frm->LoadData1Click();

    EXPECT_EQ(gridRows(),
              (QStringList{"1|2025/03/09|14:05:07|05:30|3|C", "2|2025/03/11|14:05:07|00:02|40|F",
                           "3|2025/03/12|14:05:07|00:01|7|C"}));
    TfrmGraph* g = logger();
    ASSERT_TRUE(g);
    const plat::ChartState& chart = g->PESGraph1->state();
    EXPECT_EQ(chart.points(), 3);
    EXPECT_FLOAT_EQ(chart.y(1, 2), 25.9f);
    EXPECT_EQ(g->txtDataNo->text(), "3");
    EXPECT_TRUE(frm->LoggerUnsaved);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(formsShown, 0);
    expectLinkRestored();
    // No progress window is left.
    EXPECT_TRUE(frm->findChildren<TfrmScope*>().isEmpty());

    // The probe ('P', 'Q'), then the transfer: a 'y' for every block, and 'Q' once one block
    // beyond the memory came. An acknowledgement is sent again while the next block is slow to
    // start, which a busy machine may bring about.
    const QByteArray memory = meter->loggerMemory();
    const int blocks = transferSizeFor(int(loggerEndPointer(memory)) + 1) / 64;
    const QByteArray sent = meter->received();
    ASSERT_TRUE(sent.startsWith("PQP") && sent.endsWith("Q")) << sent.toStdString();
    const QByteArray acks = sent.mid(3, sent.size() - 4);
    EXPECT_EQ(acks, QByteArray(acks.size(), 'y'));
    EXPECT_GE(acks.size(), blocks + 1);
    EXPECT_LE(acks.size(), (blocks + 1) * kavex::kAckTries);
    // The working copy holds what came, whole blocks.
    EXPECT_EQ(workingCopy(), dumped(memory, (blocks + 1) * 64));
}

// A meter that sends its memory faster than the download takes it: after the first
// acknowledgement every block comes at once, far more than the port ever held before. Every
// byte is kept, so the download is whole.
TEST_F(LoggerMeterTest, UnpacedDumpArrivesWhole) {
    startUnpaced({countingSet(kStart, 1, 5000), countingSet(kStart.addDays(1), 2, 5000, 7)});
    frm->LoadData1Click();

    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(formsShown, 0);
    EXPECT_EQ(gridRows(), (QStringList{"1|2025/03/09|14:05:07|00:01|5000|C",
                                       "2|2025/03/10|14:05:07|00:02|5000|C"}));
    EXPECT_TRUE(frm->LoggerUnsaved);
    const QByteArray memory = meter->loggerMemory();
    const int blocks = transferSizeFor(int(loggerEndPointer(memory)) + 1) / 64;
    ASSERT_GT(blocks * 65, 65536);
    // Each block acknowledged; a wait that ended before the flood came repeats its 'y'.
    const QByteArray sent = meter->received();
    EXPECT_TRUE(sent.startsWith("PQPy")) << sent.left(8).toStdString();
    EXPECT_TRUE(sent.endsWith("yQ"));
    EXPECT_GE(sent.count('y'), blocks + 1);
    EXPECT_EQ(sent.count('n'), 0);
    EXPECT_EQ(workingCopy(), dumped(memory, (blocks + 1) * 64));
    expectLinkRestored();
}

// Only a flood beyond the port's input limit loses bytes. The transfer then ends as soon as the
// blocks before the loss are in, with the read error, and never asks for a block again: the
// answer would be put together from both sides of the gap.
TEST_F(LoggerMeterTest, InputLostBeyondThePortLimitIsAReadError) {
    startUnpaced({countingSet(kStart, 1, 5000)});
    frm->Comm2.setInputLimit(6530); // 100 blocks and 30 bytes of the next
    answerError([](TfrmErr& e) {
        EXPECT_EQ(e.Label1->text(), "There was error when reading data from meter");
        return TfrmErr::kCancel;
    });
    frm->LoadData1Click();
    EXPECT_EQ(formsShown, 1);
    EXPECT_FALSE(frm->LoggerUnsaved);
    EXPECT_EQ(gridRows(), QStringList{"|||||"});
    const QByteArray sent = meter->received();
    EXPECT_TRUE(sent.startsWith("PQP")) << sent.left(8).toStdString();
    EXPECT_EQ(sent.count('n'), 0);
    EXPECT_GE(sent.count('y'), 100);
    EXPECT_TRUE(sent.endsWith('y'));
    expectLinkRestored();
}

TEST_F(LoggerMeterTest, DownloadNeedsAConnectionAndAnIdleMeter) {
    start();
    frm->Connected = false;
    dialogs.answer(plat::vbOK);
    frm->LoadData1Click();
    frm->Connected = true;
    frm->MeterRecording = true;
    dialogs.answer(plat::vbOK);
    frm->LoadData1Click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, "There is no connection with multimeter !");
    EXPECT_EQ(dialogs.shown[1].text,
              "The meter is recording data, please stop recording before loading data.");
    EXPECT_TRUE(meter->received().isEmpty());
    EXPECT_FALSE(frm->DataLoggerWindow);
    EXPECT_TRUE(frm->Comm1.isOpen());
}

TEST_F(LoggerMeterTest, SilentMeterThenTryAgain) {
    kavexsim::LoggerFaults silent;
    silent.silentDump = true;
    meter->setLoggerFaults(silent);
    start();
    answerError([&](TfrmErr& e) {
        EXPECT_EQ(e.windowTitle(), "Error Message");
        EXPECT_EQ(e.Label1->text(), "There was error when reading data from meter");
        EXPECT_TRUE(e.Button1->isHidden());
        EXPECT_FALSE(e.Button2->isHidden());
        // The last two requests went out back to back just now.
        EXPECT_TRUE(meter->waitForBytes(3, 1000));
        EXPECT_EQ(meter->received(), "PPP");
        // The line stays with the logger port while the question is up.
        EXPECT_TRUE(frm->Comm2.isOpen());
        EXPECT_FALSE(frm->Comm1.isOpen());
        EXPECT_FALSE(frm->MainTimer->Enabled());
        meter->setLoggerFaults({});
        meter->clearReceived();
        return TfrmErr::kRetry;
    });
    frm->LoadData1Click();
    EXPECT_EQ(formsShown, 1);
    EXPECT_EQ(gridRows().size(), 3);
    EXPECT_TRUE(frm->LoggerUnsaved);
    EXPECT_TRUE(meter->received().startsWith("PQP"));
    expectLinkRestored();
}

TEST_F(LoggerMeterTest, CutDumpIsAReadErrorAndCancelKeepsTheOldList) {
    // The first download fills the list; the second one comes short.
    start();
    frm->LoadData1Click();
    const QStringList rows = gridRows();
    const QByteArray copy = workingCopy();
    frm->LoggerUnsaved = false;
    ASSERT_EQ(rows.size(), 3);

    kavexsim::LoggerFaults cut;
    cut.stopAfterBlocks = 3;
    meter->setLoggerFaults(cut);
    meter->setLoggerSets({countingSet(kStart, 2, 100)});
    answerError([](TfrmErr& e) {
        EXPECT_EQ(e.Label1->text(), "There was error when reading data from meter");
        EXPECT_TRUE(e.Button1->isHidden());
        return TfrmErr::kCancel;
    });
    frm->LoadData1Click();
    EXPECT_EQ(gridRows(), rows);
    EXPECT_EQ(workingCopy(), copy);
    EXPECT_FALSE(frm->LoggerUnsaved);
    expectLinkRestored();
}

TEST_F(LoggerMeterTest, DataErrorCanKeepTheSetsBeforeTheBadOne) {
    QByteArray memory = kavexsim::loggerMemoryImage(threeSets());
    const int set2 = 256 + 16 + 3 * 8 + 16 + 40 * 8;
    memory[set2] = 0x00; // the third set's start marker
    meter->setLoggerMemory(memory);
    start();
    answerError([](TfrmErr& e) {
        EXPECT_EQ(e.Label1->text(), "Data error ! Choose Try Again to reload or Fix Error to "
                                    "delete the error data set.");
        EXPECT_FALSE(e.Button1->isHidden());
        EXPECT_EQ(e.Button1->text(), "Fixed the error ");
        return TfrmErr::kFixed;
    });
    frm->LoadData1Click();
    EXPECT_EQ(gridRows(),
              (QStringList{"1|2025/03/09|14:05:07|05:30|3|C", "2|2025/03/11|14:05:07|00:02|40|F"}));
    EXPECT_TRUE(frm->LoggerUnsaved);
    // The working copy is the memory cut back to the two good sets, so it opens again.
    const QByteArray copy = workingCopy();
    EXPECT_EQ(loggerSetCount(copy), 2);
    EXPECT_EQ(loggerEndPointer(copy), uint32_t(set2 - 1));
    EXPECT_EQ(copy, memory.left(8) + copy.mid(8, 5) + memory.mid(13, set2 - 13));
    expectLinkRestored();

    // Cancel after a data error keeps what was shown.
    answerError([](TfrmErr&) { return TfrmErr::kCancel; });
    frm->LoadData1Click();
    EXPECT_EQ(gridRows().size(), 2);
}

TEST_F(LoggerMeterTest, EmptyAndOverfullMemories) {
    meter->setLoggerSets({});
    start();
    dialogs.answer(plat::vbOK);
    frm->LoadData1Click();
    QByteArray overfull = kavexsim::loggerMemoryImage(threeSets());
    overfull[8] = char(0x0F);
    overfull[9] = char(0xA1); // 4001 sets
    meter->setLoggerMemory(overfull);
    dialogs.answer(plat::vbOK);
    frm->LoadData1Click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, "There is not any recorded data in memory!");
    EXPECT_EQ(dialogs.shown[1].text, "Memory error!");
    EXPECT_FALSE(frm->LoggerUnsaved);
    EXPECT_EQ(gridRows(), QStringList{"|||||"}); // the list as the window made it
    expectLinkRestored();
}

TEST_F(LoggerMeterTest, SavedCollectionOpensToTheSameSets) {
    start();
    frm->LoadData1Click();
    const QStringList rows = gridRows();
    const QByteArray copy = workingCopy();
    const QString path = root + "/docs/memory.ch4";
    dialogs.answerFile(plat::FileDialogAnswer{path, 1});
    SaveDataSetCollection();
    EXPECT_FALSE(frm->LoggerUnsaved);
    EXPECT_EQ(fileBytes(path), copy);

    // A fresh window and working copy, then the collection opens to what the download showed.
    if (QMdiSubWindow* sub = frm->childFrameOf(frm->DataLoggerWindow)) sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(frm->DataLoggerWindow);
    QFile::remove(workingCopyPath(frm->DocumentsFolder));
    dialogs.answerFile(plat::FileDialogAnswer{path, 1});
    OpenDataSetCollection();
    EXPECT_EQ(gridRows(), rows);
    EXPECT_EQ(workingCopy(), copy);
    EXPECT_FALSE(frm->LoggerUnsaved);
}

TEST_F(LoggerMeterTest, DataLoggerWindowPicture) {
    // Fourteen bench recordings, kept short so the transfer stays quick.
    auto sets = kavexsim::generatedLoggerSets(14, 7, QDateTime(QDate(2026, 3, 31), QTime(17, 0)));
    for (auto& s : sets)
        s.records.resize(std::min<std::size_t>(s.records.size(), 60));
    meter->setLoggerSets(sets);
    frm = nullptr;
    startProgram();
    frm->resize(1280, 860);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    ASSERT_TRUE(frm->Connected);
    scoped = std::make_unique<plat::ScopedClock>(fast);
    frm->LoadData1Click();
    ASSERT_EQ(gridRows().size(), 14);
    TfrmGraph* g = logger();
    ASSERT_TRUE(g);
    g->Grid2->setCurrentCell(4, 0);
    g->Grid2Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(g->txtDataNo->text(), gridRows()[4].split(u'|')[4]);
    saveScreenshot(frm, "kavex_logger_download.png");
}

// ---- set-up ----

class LoggerSetupTest : public LoggerMeterTest {
protected:
    TfrmSetup* openSetup() {
        frm->Setup1Click();
        return frmSetup;
    }
};

TEST_F(LoggerSetupTest, OneWindowBroughtBack) {
    start();
    TfrmSetup* w = openSetup();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Data Logger Setup");
    EXPECT_GE(w->width(), 637);
    EXPECT_GE(w->height(), 271);
    EXPECT_EQ(w->edtInt1->text(), "00");
    EXPECT_EQ(w->edtInt2->text(), "02");
    EXPECT_EQ(w->Button4->text(), "Read  ");
    QMdiSubWindow* sub = frm->childFrameOf(w);
    ASSERT_TRUE(sub);
    sub->showMinimized();
    EXPECT_EQ(openSetup(), w);
    EXPECT_FALSE(sub->isMinimized());
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmSetup);
    EXPECT_NE(openSetup(), nullptr);
}

TEST_F(LoggerSetupTest, SetClockReadAndInterval) {
    meter->setMeterClock(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), false);
    meter->setLoggerMemory(kavexsim::loggerMemoryImage(threeSets(), 0x00, 0x02));
    start();
    fast = logger_testing::ScaledClock(kStart); // 2025-03-09 14:05:07, a Sunday
    TfrmSetup* w = openSetup();
    ASSERT_TRUE(w);

    dialogs.answer(plat::vbOK);
    w->Button1->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "Meter time updated successfully \nToday is Day 09 of Month 03 of Year 2025\n"
              "The time is Second07 of Minute 05 of Hour 14");
    EXPECT_EQ(meter->meterClock(), kStart);
    EXPECT_TRUE(meter->received().startsWith(QByteArray::fromHex("7274630025010309140507")));
    expectLinkRestored();
    EXPECT_FALSE(w->Comm2.isOpen());

    w->edtInt1->setText("05");
    w->edtInt2->setText("30");
    dialogs.answer(plat::vbOK);
    w->Button2->click();
    EXPECT_EQ(dialogs.shown.back().text, "Recording Interval Setup Successfully");
    // The meter takes the last block in on its own thread, after the program has sent it.
    EXPECT_TRUE(waitUntil([&] { return uint8_t(meter->loggerMemory()[14]) == 0x30; }));
    EXPECT_EQ(uint8_t(meter->loggerMemory()[13]), 0x05);

    const std::size_t messages = dialogs.shown.size();
    w->Button4->click();
    EXPECT_EQ(dialogs.shown.size(), messages); // the read shows no message
    EXPECT_EQ(w->lblMeterTime->text(), "2025/03/09 14:05:07");
    EXPECT_EQ(w->lblDataSets->text(), "3");
    EXPECT_EQ(w->lblInt->text(), "05:30(mm:ss)");
    const uint32_t end = loggerEndPointer(meter->loggerMemory());
    EXPECT_EQ(w->lblMemoryAvailable->text(), QString::number((0x1F500 - int(end)) / 8));
    EXPECT_FALSE(meter->state().logging);
    expectLinkRestored();
}

TEST_F(LoggerSetupTest, EraseAndRefusedInput) {
    start();
    TfrmSetup* w = openSetup();
    ASSERT_TRUE(w);

    for (const auto& [m, s] :
         std::vector<std::pair<QString, QString>>{{"00", "00"}, {"61", "00"}, {"", "05"}}) {
        w->edtInt1->setText(m);
        w->edtInt2->setText(s);
        dialogs.answer(plat::vbOK);
        w->Button2->click();
        EXPECT_EQ(dialogs.shown.back().text, "Invalid Input");
    }
    // Nothing sent but the once-a-second poll, which may fall in here on a busy machine: the
    // link was never taken for a command.
    EXPECT_TRUE(meter->received().replace(kavex::kPollByte, "").isEmpty());
    EXPECT_TRUE(frm->Comm1.isOpen());

    dialogs.answer(plat::vbOK);
    w->Button3->click();
    EXPECT_EQ(dialogs.shown.back().text, "Memory erased successfully");
    EXPECT_TRUE(waitUntil([&] { return loggerSetCount(meter->loggerMemory()) == 0; }));
    expectLinkRestored();

    dialogs.answer(plat::vbOK);
    w->Button4->click();
    EXPECT_EQ(w->lblDataSets->text(), "0");
    EXPECT_EQ(w->lblMemoryAvailable->text(), QString::number((0x1F500 - 255) / 8));
}

TEST_F(LoggerSetupTest, FailuresAreReportedAndTheLinkComesBack) {
    start();
    TfrmSetup* w = openSetup();
    ASSERT_TRUE(w);

    kavexsim::LoggerFaults twice;
    twice.handshakeReply = "rr";
    meter->setLoggerFaults(twice);
    dialogs.answer(plat::vbOK);
    w->Button1->click();
    EXPECT_EQ(dialogs.shown.back().text, "Meter time updated fail, Error Code is 2");
    expectLinkRestored();

    kavexsim::LoggerFaults mute;
    mute.handshakeReply = "";
    meter->setLoggerFaults(mute);
    dialogs.answer(plat::vbOK);
    w->Button3->click();
    EXPECT_EQ(dialogs.shown.back().text, "Memory erased fail");
    dialogs.answer(plat::vbOK);
    w->Button2->click();
    EXPECT_EQ(dialogs.shown.back().text, "Recording Interval Setup Fail");
    const QString before = w->lblDataSets->text();
    w->Button4->click(); // silent: the labels keep their text
    EXPECT_EQ(w->lblDataSets->text(), before);
    expectLinkRestored();

    // The line cannot be taken over: code 1.
    meter->setLoggerFaults({});
    frm->setComm1Device(root + "/no-such-tty");
    dialogs.answer(plat::vbOK);
    w->Button1->click();
    EXPECT_EQ(dialogs.shown.back().text, "Meter time updated fail, Error Code is 1");
    EXPECT_TRUE(frm->MainTimer->Enabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LoggerSetupTest, ACommandRunsToItsEnd) {
    start();
    TfrmSetup* w = openSetup();
    ASSERT_TRUE(w);
    QMdiSubWindow* sub = frm->childFrameOf(w);
    // While the clock is being set (waiting in the event loop), the user closes the window and
    // starts a download: the window stays, the download does not start.
    bool closed = true;
    QTimer::singleShot(0, frm, [&] {
        closed = sub->close();
        frm->LoadData1Click();
    });
    dialogs.answer(plat::vbOK);
    w->Button1->click();
    EXPECT_FALSE(closed);
    ASSERT_TRUE(frmSetup);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("Meter time updated successfully"));
    EXPECT_FALSE(meter->received().contains('P'));
    EXPECT_FALSE(frm->DataLoggerWindow);
    expectLinkRestored();
    // Afterwards it closes as usual.
    EXPECT_TRUE(sub->close());
}

TEST_F(LoggerSetupTest, SetupWindowPicture) {
    startProgram();
    frm->resize(1000, 700);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    // The answer to the search's first poll is in before the read takes the line over: the read
    // does not pause, and a frame still on its way would spoil its handshake.
    ASSERT_TRUE(waitUntil([&] { return frm->FrameArrived; }));
    scoped = std::make_unique<plat::ScopedClock>(fast);
    TfrmSetup* w = openSetup();
    ASSERT_TRUE(w);
    w->Button4->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->lblDataSets->text(), "3");
    saveScreenshot(frm, "kavex_logger_setup.png");
}
