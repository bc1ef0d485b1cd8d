// Run, Pause and Stop against the simulated meter in real time, and the acquisition tick and
// row recording fed frame by frame through a pseudo-terminal on a fake clock.

#include "platform/flexgrid.h"
#include "platform/mscomm.h"
#include "platform/vbfile.h"
#include "pty_peer.h"
#include "running_set.h"
#include "support/small_disk.h"
#include "support/velmora_fixture.h"
#include "tools/metersim/metersim.h"
#include "velmora/files/data_files.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/frames.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>

using namespace velmora;

namespace {

const char* kTexts = "1400;No meter found.;\r\n1406;No window.;\r\n1411;Rate changed.;\r\n"
                     "1416;The meter is silent. Go on?;\r\n1056;Real Time Graph;\r\n"
                     "1403;Saved.;\r\n1423; Save it now?;\r\n1429;Disk full:;\r\n"
                     "1431;Cannot create:;\r\n1434;No run without a log.;\r\n"
                     "1435;The run stopped: no log.;\r\n1052;Real Time Tabular;\r\n"
                     "1053;Data Logger Tabular;\r\n1054;Data File Tabular;\r\n"
                     "1414;Download complete.;\r\n";

// ---- sampling-rate boxes ----

class RateBoxes : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        writeFile(root + "/program/1033.txt", kTexts);
        main_proc();
        main = &*forms::MainFm;
    }
    QString minutes() const { return main->Text1[0]->Text(); }
    QString seconds() const { return main->Text1[1]->Text(); }
    MainFm* main = nullptr;
};

TEST_F(RateBoxes, TypedValuesAreKeptInRange) {
    struct Case {
        const char* min;
        const char* sec;
        const char* wantMin;
        const char* wantSec;
    };
    const Case cases[] = {
        {"ab", "5", "0", "5"},  {"", "5", "0", "5"},    {"2", "xy", "2", "1"},
        {"75", "1", "59", "1"}, {"0", "75", "0", "59"}, {"0", "-3", "0", "1"},
        {"-3", "0", "0", "1"},  {"1", "0", "1", "0"},
    };
    for (const Case& c : cases) {
        main->Text1[0]->setText_("5");
        main->Text1[1]->setText_("5");
        main->Text1[1]->setText_(c.sec);
        main->Text1[0]->setText_(c.min);
        EXPECT_EQ(minutes(), c.wantMin) << c.min << "/" << c.sec;
        EXPECT_EQ(seconds(), c.wantSec) << c.min << "/" << c.sec;
    }
    main->Text1[0]->setText_("1");
    main->Text1[1]->setText_("0");
    EXPECT_EQ(main->rateIntervalMs(), 60000);
    EXPECT_TRUE(dialogs.shown.empty()); // stopped: no message
}

TEST_F(RateBoxes, SpinButtonsStopAtTheirEnds) {
    main->Text1[1]->setText_("59");
    main->Command1_Click(1);
    EXPECT_EQ(seconds(), "59");
    main->Text1[0]->setText_("0");
    main->Text1[1]->setText_("1");
    main->Command2_Click(1); // 0 s with 0 min is no interval
    EXPECT_EQ(seconds(), "1");
    main->Command2_Click(0);
    EXPECT_EQ(minutes(), "0");
    main->Command1_Click(0);
    EXPECT_EQ(minutes(), "1");
}

TEST_F(RateBoxes, ChangeDuringARunStopsItOnce) {
    Module1.cfg_ready = kTrue;
    main->mnrun->setChecked(true);
    main->mnstop->setChecked(false);
    dialogs.answer(plat::vbOK);
    main->Text1[1]->setText_("0"); // becomes "1": two changes, one message
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Rate changed.");
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_EQ(Module1.cfg_ready, kFalse);
}

// ---- Run, Pause, Stop against the simulated meter ----

class RunStop : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        plat::setClock(nullptr); // the meter answers in real time
        writeFile(root + "/program/1033.txt", kTexts);
        meter.setFrameIntervalMs(100);
        meter.setReadings({metersim::Reading::value(25.3), metersim::Reading::value(20.1),
                           metersim::Reading::plusOL(), metersim::Reading::value(-12.5)});
        ASSERT_TRUE(meter.start());
        qputenv("METER_PORTS", meter.devicePath().toLocal8Bit());
        main_proc();
        main = &*forms::MainFm;
    }
    void TearDown() override {
        if (main) main->mnstop_Click();
        qunsetenv("METER_PORTS");
        VelmoraTest::TearDown();
    }
    // Runs ticks by hand until the grid holds `rows` recorded rows (or two seconds pass).
    void tickUntilRows(int rows) {
        QElapsedTimer t;
        t.start();
        while (recordedRows() < rows && t.elapsed() < 2000) {
            QThread::msleep(20);
            main->Timer1_Timer();
        }
    }
    static int recordedRows() { return forms::FmGrid->MSFlexGrid1->Rows() - 2; }
    static QString cell(int r, int c) { return forms::FmGrid->MSFlexGrid1->TextMatrix(r, c); }

    metersim::MeterSim meter;
    MainFm* main = nullptr;
};

TEST_F(RunStop, RunLinksRecordsPausesResumesAndStops) {
    main->Timer1->setInterval(60000); // the test ticks by hand
    main->mnrun_Click();
    ASSERT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(Module1.work_mode, kModeRealTime);
    EXPECT_TRUE(main->mnrun->Checked());
    EXPECT_FALSE(main->mnstop->Checked());
    EXPECT_TRUE(main->Timer1->Enabled());
    EXPECT_EQ(Module1.rec_no, 1);
    EXPECT_EQ(forms::FmGrid->List1->ListCount(), 2);
    EXPECT_FALSE(main->toolButton("start")->isEnabled());
    EXPECT_FALSE(forms::FmGrid->MSFlexGrid1->Enabled());
    // The configuration frame went out with the types of the link.
    ASSERT_TRUE(meter.waitForFrames(3, 1000));
    EXPECT_EQ(meter.receivedFrames().at(2), frames::configFrameFixed(Module1.ch_type));

    tickUntilRows(1);
    ASSERT_GE(recordedRows(), 1);
    EXPECT_EQ(cell(1, 0), "0001");
    EXPECT_EQ(cell(1, 3), "25.3");
    EXPECT_EQ(cell(1, 4), "20.1");
    EXPECT_EQ(cell(1, 5), "+OL");
    EXPECT_EQ(cell(1, 6), "-12.5");
    EXPECT_EQ(cell(1, 7), "5.2");
    EXPECT_EQ(cell(1, 8), "+OL");
    EXPECT_EQ(cell(1, 9), deg_label(0));
    EXPECT_EQ(forms::FrmD_1->Label1->Caption(), "25.3");

    main->mnpause_Click();
    EXPECT_TRUE(main->mnpause->Checked());
    EXPECT_FALSE(main->MSComm1->PortOpen());
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_FALSE(main->menu("mntab")->Enabled());
    const int rowsAtPause = recordedRows();
    const int nextRecord = Module1.rec_no;

    main->mnrun_Click(); // resumes the same set
    EXPECT_TRUE(main->mnrun->Checked());
    EXPECT_TRUE(main->MSComm1->PortOpen());
    EXPECT_EQ(Module1.rec_no, nextRecord);
    EXPECT_EQ(forms::FmGrid->List1->ListCount(), 2);
    QThread::msleep(1100); // the first row after a resume is one interval later
    tickUntilRows(rowsAtPause + 1);
    EXPECT_EQ(cell(rowsAtPause + 1, 0), QStringLiteral("%1").arg(nextRecord, 4, 10, QChar('0')));

    main->mnstop_Click();
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_EQ(Module1.rec_no, 0);
    EXPECT_FALSE(main->Timer1->Enabled());
    EXPECT_TRUE(forms::FmGrid->MSFlexGrid1->Enabled());
    EXPECT_TRUE(main->toolButton("start")->isEnabled());
    EXPECT_GE(recordedRows(), rowsAtPause + 1); // the stopped set stays on screen

    main->mnpause_Click(); // stopped: only the alarms are cleared
    EXPECT_TRUE(main->mnstop->Checked());
}

// The table window's caption names the mode: Run after a download or an opened file shows the
// real-time table, not the one of the mode it closed.
TEST_F(RunStop, RunAfterADownloadOrAnOpenedFileCaptionsTheTableRealTime) {
    main->Timer1->setInterval(60000); // the test ticks by hand
    metersim::LoggerSet set;
    set.types = {metersim::TypeK, metersim::TypeK, metersim::TypeK, metersim::TypeK};
    set.status = metersim::statusByte(2, false, 6);
    set.start = QDateTime(QDate(2024, 6, 7), QTime(15, 30, 12));
    set.records = {{metersim::Reading::value(25.3), metersim::Reading::value(20.1), {}, {}}};
    meter.setLoggerSets({set});
    files::DataTable file;
    file.rows.push_back({"0001", "2024/03/05", "14:00:01", "21.5", "1.0", "OFF", "OFF", "20.5",
                         "OFF", deg_label(0)});
    file.letters = {"K", "J", "", ""};
    const QString path = root + "/set.txt";
    ASSERT_FALSE(files::write_txt_file(path, file).failed());

    struct Case {
        const char* name;
        const char* caption;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"a logger download", "Data Logger Tabular",
         [this] {
             dialogs.answer(plat::vbOK); // download complete
             main->mnDataLoin_Click();
             dialogs.answer(plat::vbNo); // Run: save the downloaded set? No
         }},
        {"an opened file", "Data File Tabular",
         [this, &path] {
             dialogs.answer(plat::vbNo); // save the real-time set? No
             dialogs.answerFile(plat::FileDialogAnswer{path, 1});
             main->mnOpen_Click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        ASSERT_TRUE(forms::FmGrid->Visible());
        EXPECT_EQ(forms::FmGrid->Caption(), c.caption);

        main->mnrun_Click();
        ASSERT_EQ(Module1.work_mode, kModeRealTime);
        tickUntilRows(1);
        ASSERT_TRUE(forms::FmGrid->Visible());
        EXPECT_EQ(forms::FmGrid->Caption(), "Real Time Tabular");
        main->mnstop_Click();
        EXPECT_EQ(forms::FmGrid->Caption(), "Real Time Tabular");
    }
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

TEST_F(RunStop, NoMeterStopsWithTheSearchMessageOnly) {
    meter.setFault(metersim::Fault::Silent);
    dialogs.answer(plat::vbOK);
    main->mnrun_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "No meter found.");
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_FALSE(main->Timer1->Enabled());
}

// A meter that keeps its own interval: the first time the run starts afresh (to set the meter
// to 1 s again); when the meter still keeps its interval, the program follows it and records on.
TEST_F(RunStop, AMeterKeepingItsIntervalIsFollowedAfterOneRestart) {
    meter.setMeterInterval(0, 2);
    meter.setIgnoreConfigInterval(true);
    main->Timer1->setInterval(60000); // the test ticks by hand
    main->mnrun_Click();
    ASSERT_EQ(Module1.linked, kTrue);
    QElapsedTimer t;
    t.start();
    // Set 1 gets its first row, then restarts; set 2 follows the meter and goes on.
    while (t.elapsed() < 8000 && !(forms::FmGrid->List1->ListCount() == 4 && recordedRows() >= 2)) {
        QThread::msleep(20);
        main->Timer1_Timer();
        ASSERT_TRUE(main->mnrun->Checked());
    }
    EXPECT_EQ(forms::FmGrid->List1->ListCount(), 4) << "one restart, one new set";
    ASSERT_GE(recordedRows(), 2);
    EXPECT_EQ(cell(2, 0), "0002");
    EXPECT_EQ(main->Text1[0]->Text(), "0");
    EXPECT_EQ(main->Text1[1]->Text(), "2");
    EXPECT_EQ(Module1.rec_interval, 2000);
    EXPECT_EQ(QTime::fromString(cell(2, 2), "HH:mm:ss"),
              QTime::fromString(cell(1, 2), "HH:mm:ss").addSecs(2));
    EXPECT_TRUE(dialogs.shown.empty()); // no "rate changed" either

    // A run the user starts again has its own restart to spend before following.
    main->mnstop_Click();
    main->mnrun_Click();
    t.restart();
    while (t.elapsed() < 8000 && !(forms::FmGrid->List1->ListCount() == 8 && recordedRows() >= 2)) {
        QThread::msleep(20);
        main->Timer1_Timer();
        ASSERT_TRUE(main->mnrun->Checked());
    }
    EXPECT_EQ(forms::FmGrid->List1->ListCount(), 8) << "again one restart, one new set";
    EXPECT_GE(recordedRows(), 2);
}

// ---- the real-time log ----

QStringList logLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {"<no log>"};
    QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QStringList t1Column() {
    QStringList cells;
    const plat::VbFlexGrid& g = *forms::FmGrid->MSFlexGrid1;
    for (int r = 1; r <= g.Rows() - 2; ++r)
        cells << g.TextMatrix(r, 0) + " " + g.TextMatrix(r, 3);
    return cells;
}

TEST_F(RunStop, RunDoesNotStartWithoutALogToKeepItsRows) {
    // A regular file where the data folder should be: no user can write there.
    writeFile(root + "/blocker", "x");
    plat::Paths::setDataDir("velmora", root + "/blocker");
    dialogs.answer(plat::vbOK);
    main->mnrun_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "No run without a log.\nCannot create:\n" + root + "/blocker/mode0.log");
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly | plat::vbExclamation);
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_FALSE(main->Timer1->Enabled());
    EXPECT_FALSE(main->MSComm1->PortOpen());
    EXPECT_EQ(forms::FmGrid->List1->ListCount(), 0) << "no set whose rows would go nowhere";
    EXPECT_EQ(Module1.rec_no, 0);
}

// ---- the tick, frame by frame ----

class Tick : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        writeFile(root + "/program/1033.txt", kTexts);
        ASSERT_TRUE(peer.ok());
        qputenv("METER_PORTS", peer.slavePath().toLocal8Bit());
        main_proc();
        main = &*forms::MainFm;
        main->MSComm1->CommPort = 1;
        ASSERT_EQ(main->MSComm1->setPortOpen(true), plat::OpenResult::Ok);
        // A standing link to a four-channel meter with K types, as Run leaves it.
        standAsRunLeavesIt(*main);
        Module1.range_hi = {1372, 1372, 1372, 1372};
        Module1.range_lo = {-200, -200, -200, -200};
        // The set the rows are logged under.
        ASSERT_TRUE(forms::FmGrid->data_set());
    }
    void TearDown() override {
        main->MSComm1->setPortOpen(false);
        qunsetenv("METER_PORTS");
        VelmoraTest::TearDown();
    }
    // Sends bytes and waits (real time) until the port has them.
    void meterSays(const QByteArray& bytes) {
        const int before = main->MSComm1->InBufferCount();
        peer.send(bytes);
        QElapsedTimer t;
        t.start();
        while (main->MSComm1->InBufferCount() < before + bytes.size() && t.elapsed() < 2000)
            QThread::msleep(2);
    }
    // Sends bytes and waits (real time) until the port has taken them, kept or dropped.
    void lineSays(const QByteArray& bytes) {
        const plat::SerialPort& p = main->MSComm1->port();
        const std::size_t before = p.waiting() + p.droppedBytes();
        peer.send(bytes);
        EXPECT_TRUE(testing_support::portTook(p, before + std::size_t(bytes.size())));
    }
    // The window thread is held up while the meter sends frame after frame at line rate (25
    // bytes every 26 ms): frame k, with the reading k, comes 51 + 26 k ms after `base`, never
    // at a slot's tick, until `until` ms after it.
    void framesWhileStalled(uint32_t base, int until) {
        metersim::MeterSim shaper; // builds the frames; never started
        for (int k = 0; 51 + 26 * k < until; ++k) {
            clock.advance(int(base + 51 + 26 * uint32_t(k) - clock.ticks()));
            shaper.setReading(0, metersim::Reading::value(k));
            lineSays(shaper.currentReadingFrame());
        }
    }
    static QByteArray frame(const char* config, const char* records) {
        return hexBytes("AA B1 01") + hexBytes(config) + hexBytes(records) + hexBytes("AB");
    }
    static QByteArray frame25(const char* config = "00 00 36 01 00") {
        return frame(config, "55 02 00 00 55 02 00 00 55 02 00 00 55 02 00 00");
    }
    static int recordedRows() { return forms::FmGrid->MSFlexGrid1->Rows() - 2; }
    static QString cell(int r, int c) { return forms::FmGrid->MSFlexGrid1->TextMatrix(r, c); }
    void tickAfter(int ms) {
        clock.advance(ms);
        main->Timer1_Timer();
    }

    PtyPeer peer;
    MainFm* main = nullptr;
};

TEST_F(Tick, FourBytesAreNotReadAndCountAsSilence) {
    meterSays(hexBytes("AA B1 01 00"));
    tickAfter(1000);
    EXPECT_EQ(main->MSComm1->InBufferCount(), 4);
    EXPECT_EQ(Module1.silent_ticks, 1);
    EXPECT_EQ(recordedRows(), 0);
}

TEST_F(Tick, TwoWaitingFramesAreBothDecoded) {
    meterSays(frame25() +
              frame("00 00 36 01 00", "00 03 00 00 00 03 00 00 00 03 00 00 00 03 00 00"));
    tickAfter(1000);
    EXPECT_EQ(main->MSComm1->InBufferCount(), 0);
    EXPECT_EQ(Module1.raw_reading[0], "30");
    EXPECT_EQ(recordedRows(), 1);
    EXPECT_EQ(cell(1, 3), "30.0");
}

TEST_F(Tick, SlotsFollowTheTickCounterWithoutDrift) {
    meterSays(frame25());
    tickAfter(1000);
    ASSERT_EQ(recordedRows(), 1);
    const QTime first = QTime::fromString(cell(1, 2), "HH:mm:ss");
    const uint32_t start = uint32_t(Module1.slot_tick);
    clock.setTicks(start + 999); // a little early: nothing due
    main->REC_mode0();
    EXPECT_EQ(recordedRows(), 1);
    clock.setTicks(start + 2000); // two slots due: two rows one second apart
    main->REC_mode0();
    ASSERT_EQ(recordedRows(), 3);
    EXPECT_EQ(QTime::fromString(cell(3, 2), "HH:mm:ss"), first.addSecs(2));
    EXPECT_EQ(cell(3, 0), "0003");
    EXPECT_EQ(uint32_t(Module1.slot_tick), start + 2000);
}

// A tick that comes late finds two slots due and the frames of both waiting: each row gets the
// reading that was current at its own slot, not the newest one twice.
TEST_F(Tick, ALateTickWritesEachSlotWithTheReadingOfItsTime) {
    meterSays(frame25());
    tickAfter(1000);
    ASSERT_EQ(recordedRows(), 1);
    const uint32_t slot1 = uint32_t(Module1.slot_tick);
    clock.advance(int(slot1 + 500 - clock.ticks()));
    meterSays(frame("00 00 36 01 00", "00 03 00 00 00 03 00 00 00 03 00 00 00 03 00 00"));
    clock.advance(1000);
    meterSays(frame("00 00 36 01 00", "00 04 00 00 00 04 00 00 00 04 00 00 00 04 00 00"));
    clock.advance(int(slot1 + 2100 - clock.ticks())); // the tick that was due at 1000 is late
    main->Timer1_Timer();
    ASSERT_EQ(recordedRows(), 3);
    EXPECT_EQ(cell(2, 3), "30.0"); // current at slot1 + 1000
    EXPECT_EQ(cell(3, 3), "40.0"); // current at slot1 + 2000
    EXPECT_EQ(cell(3, 0), "0003");
    EXPECT_EQ(QTime::fromString(cell(3, 2), "HH:mm:ss"),
              QTime::fromString(cell(1, 2), "HH:mm:ss").addSecs(2));
    EXPECT_EQ(uint32_t(Module1.slot_tick), slot1 + 2000);
}

TEST_F(Tick, SilenceRequestsDataThenAsks) {
    meterSays(frame25());
    tickAfter(1000);
    peer.received(); // forget what went out so far
    for (int i = 0; i < 2; ++i)
        tickAfter(1000);
    EXPECT_EQ(peer.received(1, 100), QByteArray()); // two silent ticks ask nothing
    tickAfter(1000);
    EXPECT_EQ(peer.received(5), frames::requestFrame());
    dialogs.answer(plat::vbNo);
    for (int i = 0; i < 30 && dialogs.shown.empty(); ++i)
        tickAfter(1000);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "The meter is silent. Go on?");
    EXPECT_EQ(dialogs.shown[0].title, "Real time data");
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_FALSE(main->Timer1->Enabled());
}

TEST_F(Tick, OtherTypesAreSentBackFourTimesThenTakenOver) {
    meterSays(frame25());
    tickAfter(1000);
    peer.received();
    for (int i = 0; i < 5; ++i) {
        meterSays(frame25("01 00 36 01 00")); // T1 reports J
        tickAfter(1000);
    }
    const QByteArray sent = peer.received(4 * 9);
    EXPECT_EQ(sent.count(frames::configFrameFixed({0, 0, 0, 0})), 4);
    EXPECT_EQ(Module1.ch_type[0], 1);
    EXPECT_EQ(forms::FrmD_1->Text1[1]->Text(), "J");
}

TEST_F(Tick, AbsentSecondChannelRecordsOff) {
    Module1.ch_code = "00";
    Module1.ch_on = {kTrue, kFalse, kFalse, kFalse};
    Module1.diff12_on = kFalse;
    Module1.diff34_on = kFalse;
    meterSays(frame25("00 00 06 01 00"));
    tickAfter(1000);
    ASSERT_EQ(recordedRows(), 1);
    EXPECT_EQ(cell(1, 4), "OFF");
    EXPECT_EQ(cell(1, 7), "OFF");
    EXPECT_EQ(forms::FrmD_2->Label1->Caption(), "");
}

TEST_F(Tick, AFullDiskStopsTheRunAndEveryRowShownIsKeptAndCanBeSaved) {
    // The run's log on a small disk.
    testing_support::SmallDisk disk("run");
    FmGrid& table = *forms::FmGrid;
    plat::FileClose(Module1.log_file_no);
    table.List1->Clear();
    plat::Paths::setDataDir("velmora", disk.path());
    ASSERT_TRUE(table.data_set());
    const QString log = disk.file("mode0.log");
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(root);
    for (int i = 0; i < 3; ++i) {
        meterSays(frame25());
        tickAfter(1000);
    }
    ASSERT_EQ(recordedRows(), 3);

    // The disk fills up; the log takes rows until its last block is used, and then none.
    disk.useUp();
    dialogs.answer(plat::vbOK);
    for (int i = 0; i < 200 && dialogs.shown.empty(); ++i) {
        meterSays(frame25());
        tickAfter(1000);
    }
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "The run stopped: no log.\nDisk full:\n" + log);
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly | plat::vbExclamation);
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_FALSE(main->Timer1->Enabled());
    EXPECT_EQ(Module1.rec_no, 0);

    // Every row shown is in the log, whole; the row that could not be logged is not shown.
    const QStringList shown = t1Column();
    ASSERT_GE(shown.size(), 3);
    for (int r = 0; r < shown.size(); ++r)
        EXPECT_TRUE(shown[r].startsWith(QStringLiteral("%1 ").arg(r + 1, 4, 10, QChar('0'))));
    const QStringList lines = logLines(log);
    ASSERT_EQ(lines.size(), shown.size());
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith("\"" + deg_label(0) + "\"")) << line.toStdString();

    // A click on the set loads the same rows again.
    disk.freeUp();
    table.List1->setListIndex(0);
    EXPECT_EQ(t1Column(), shown);

    // Close offers the set, and the saved file holds every row.
    dialogs.answer(plat::vbYes);
    dialogs.answerFile(plat::FileDialogAnswer{root + "/kept.txt", 1});
    dialogs.answer(plat::vbOK);
    main->mnclose_Click();
    QDir::setCurrent(previousFolder);
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].text, "Saved.");
    QFile saved(root + "/kept.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    for (int r = 1; r <= shown.size(); ++r)
        EXPECT_EQ(bytes.count(QStringLiteral("\"%1  \"").arg(r, 4, 10, QChar('0')).toUtf8()), 1);
    EXPECT_FALSE(QFileInfo::exists(log));
}

// The tick reads through the same frame reader as the link set-up: what ends the silence and
// what is answered, frame by frame on the port.
TEST_F(Tick, FramesOnThePortEndTheSilenceOnlyWhenWellEnded) {
    const struct {
        const char* what;
        const char* bytes;
        bool heard;
        bool answered;
    } cases[] = {
        {"reading frame after stray bytes", nullptr, true, false},
        {"status reply", "AA B2 01 00 00 36 01 00 AB", true, true},
        {"status reply with a bad end", "AA B2 01 00 00 36 01 00 5A", false, false},
        {"acknowledge frame", "AA BB 01 00 00", true, false},
        {"unknown command", "AA C7 01 00 00", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Module1.silent_ticks = 2;
        const int sentBefore = peer.received().size();
        meterSays(c.bytes ? hexBytes(c.bytes) : hexBytes("12 34") + frame25());
        tickAfter(1000);
        EXPECT_EQ(Module1.silent_ticks, c.heard ? 1 : 3);
        const QByteArray sent = peer.received(sentBefore + (c.answered ? 5 : 0), 100);
        EXPECT_EQ(sent.mid(sentBefore).count(frames::answerFrame()), c.answered ? 1 : 0);
    }
    EXPECT_EQ(Module1.raw_reading[0], "25.5");
}

// Garbage and badly ended frames are no sign of the meter: the silence goes on to the request
// frames and the question, as if nothing had come.
TEST_F(Tick, OnlyAWellEndedFrameEndsTheSilence) {
    QByteArray badEnd = frame25();
    badEnd.back() = char(0x5A);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"garbage", hexBytes("12 34 56 78 9A BC DE F0")}, {"bad end byte", badEnd}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Module1.silent_ticks = 0;
        dialogs.shown.clear();
        main->mnrun->setChecked(true);
        main->mnstop->setChecked(false);
        ASSERT_EQ(main->MSComm1->setPortOpen(true), plat::OpenResult::Ok); // No closed it
        const int sentBefore = peer.received().size();
        dialogs.answer(plat::vbNo);
        int ticks = 0;
        while (dialogs.shown.empty() && ticks < 40) {
            meterSays(c.bytes);
            tickAfter(1000);
            ++ticks;
        }
        EXPECT_EQ(ticks, 26);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, "The meter is silent. Go on?");
        const QByteArray sent = peer.received(sentBefore + 5).mid(sentBefore);
        EXPECT_GE(sent.count(frames::requestFrame()), 20);
        EXPECT_EQ(recordedRows(), 0);
        Module1.rec_no = 1; // the next case starts from a running set again
    }
}

// A meter that sends reading frames back to back, one every 26 ms: each tick reads what waited
// when it began and records the one slot then due, with the newest reading.
TEST_F(Tick, AFloodOfFramesStillGivesOneRowPerSlot) {
    // Frames go out on the fake clock, each waited for until the port has it.
    struct Flood {
        metersim::MeterSim shaper; // builds the frames; never started
        int sent = 0;
        bool on = true;
    };
    auto flood = std::make_shared<Flood>();
    std::function<void()> send;
    send = [this, flood, &send] {
        if (!flood->on) return;
        flood->shaper.setReading(0, metersim::Reading::value(flood->sent++ % 1000));
        meterSays(flood->shaper.currentReadingFrame());
        clock.at(clock.ticks() + 26, send);
    };
    const uint32_t begin = clock.ticks();
    clock.at(begin + 26, send);

    QStringList readings;
    for (int tick = 1; tick <= 10; ++tick) {
        const int rowsBefore = recordedRows();
        clock.advance(int(begin + uint32_t(tick) * 1000 - clock.ticks()));
        main->Timer1_Timer();
        EXPECT_EQ(recordedRows(), rowsBefore + 1) << "tick " << tick;
        EXPECT_LT(clock.ticks() - (begin + uint32_t(tick) * 1000), 1000u) << "tick " << tick;
        readings << cell(recordedRows(), 3);
    }
    readings.removeDuplicates();
    EXPECT_EQ(readings.size(), 10) << readings.join(' ').toStdString();
    EXPECT_EQ(cell(10, 0), "0010");
    EXPECT_EQ(QTime::fromString(cell(10, 2), "HH:mm:ss"),
              QTime::fromString(cell(1, 2), "HH:mm:ss").addSecs(9));
    flood->on = false;
}

// The window thread is held up for ten seconds of a run at line rate, far more than the port's
// buffer size asks for: no byte is lost, and the late tick writes each slot with the reading
// that was current at its time.
TEST_F(Tick, AStalledWindowThreadLosesNoFrame) {
    plat::MSComm& port = *main->MSComm1;
    port.setPortOpen(false);
    port.InBufferSize = 4096; // as the real-time search leaves it
    ASSERT_EQ(port.setPortOpen(true), plat::OpenResult::Ok);
    meterSays(frame25());
    tickAfter(1000);
    ASSERT_EQ(recordedRows(), 1);
    const uint32_t base = uint32_t(Module1.slot_tick);
    ASSERT_LT(clock.ticks() - base, 51u);

    framesWhileStalled(base, 10000);
    clock.advance(int(base + 10100 - clock.ticks()));
    main->Timer1_Timer();
    ASSERT_EQ(recordedRows(), 11);
    for (int j = 1; j <= 10; ++j) {
        const int newest = (1000 * j - 52) / 26; // the last frame before slot j
        EXPECT_EQ(cell(1 + j, 3), QString::number(newest) + ".0") << "slot " << j;
    }
    EXPECT_EQ(port.port().droppedBytes(), 0u);
}

// A flood beyond the port's input limit: the frames before the loss are read, the start of the
// frame the loss cut off is never completed with later bytes, and the port takes the meter's
// next frames again.
TEST_F(Tick, InputLostBeyondThePortLimitMisframesNothing) {
    main->MSComm1->port().setInputLimit(1010); // frames 0 to 39 and 10 bytes of frame 40
    meterSays(frame25());
    tickAfter(1000);
    const uint32_t base = uint32_t(Module1.slot_tick);
    ASSERT_LT(clock.ticks() - base, 51u);

    framesWhileStalled(base, 2600);
    ASSERT_TRUE(main->MSComm1->InputLost());
    clock.advance(int(base + 2700 - clock.ticks()));
    main->Timer1_Timer();
    ASSERT_EQ(recordedRows(), 3);
    EXPECT_EQ(cell(2, 3), "36.0");
    EXPECT_EQ(cell(3, 3), "39.0"); // the newest frame that came whole
    EXPECT_FALSE(main->MSComm1->InputLost());
    EXPECT_EQ(main->MSComm1->InBufferCount(), 0);

    metersim::MeterSim shaper;
    shaper.setReading(0, metersim::Reading::value(777));
    lineSays(shaper.currentReadingFrame());
    tickAfter(1000);
    EXPECT_EQ(Module1.raw_reading[0], "777");
    EXPECT_EQ(cell(recordedRows(), 3), "777.0");
}

} // namespace
