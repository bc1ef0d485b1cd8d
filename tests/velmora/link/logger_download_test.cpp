// The logger download: Download against a scripted logger on a pseudo-terminal (on the fake
// clock, so the 15 s waits cost no real time), and a whole download from the simulated meter
// through METER_PORTS into the set list and the table.

#include "platform/flexgrid.h"
#include "platform/mscomm.h"
#include "platform/vbfile.h"
#include "pty_peer.h"
#include "support/small_disk.h"
#include "support/velmora_fixture.h"
#include "tools/metersim/metersim.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/frames.h"
#include "velmora/link/link_io.h"
#include "velmora/link/logger_frames.h"
#include "velmora/link/logger_window.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_sets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <cerrno>

using namespace velmora;

namespace {

const char* kTexts = "1400;No meter found.;\r\n1413;Download incomplete.;\r\n"
                     "1414;Download complete.;\r\n1053;Data Logger Tabular;\r\n"
                     "1057;Data Logger Graph;\r\n1401;No data in this set.;\r\n"
                     "1429;Disk full:;\r\n1432;Cannot write:;\r\n";

const QByteArray kEnd(12, char(0xAB));

// A set header: K on T1 and J on T2, channel code from `channels`, 5 s, units C, started
// 2024-06-07 15:30:12 (the example set).
QByteArray header(int channels = 4) {
    QByteArray first = hexBytes("10 00 00 05 00 C1 00 00 12 30 15 07");
    first[2] = char((channels - 1) << 4 | 0x06);
    return first + hexBytes("06 24 00 00 00 00 00 00 00 00 00 00");
}

// A reading record: T1 = t1 tenths, T2 = 30.0, T3 = 26.5, T4 = 27.6.
QByteArray reading(int t1 = 250) {
    QByteArray r = hexBytes("FA 00 00 00 2C 01 09 01 00 00 14 01");
    r[0] = char(t1 & 0xFF);
    r[1] = char(t1 >> 8);
    return r;
}

QByteArray readings(int n, int t1 = 250) {
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += reading(t1);
    return out;
}

class LoggerDownload : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        // The fake time and the progress window as each message comes up.
        dialogs.whileUp = [this](const QString&) {
            messageTicks.push_back(plat::GetTickCount());
            progressShown.push_back(forms::Fm_datalogger.peek() != nullptr);
        };
        writeFile(root + "/program/1033.txt", kTexts);
        main_proc();
        main = &*forms::MainFm;
        grid = &*forms::FmGrid;
        ASSERT_TRUE(peer.ok());
        qputenv("METER_PORTS", peer.slavePath().toLocal8Bit());
    }
    void TearDown() override {
        if (forms::MainFm.peek() && forms::MainFm->MSComm1)
            forms::MainFm->MSComm1->setPortOpen(false);
        plat::FileCloseAll();
        qunsetenv("METER_PORTS");
        EXPECT_FALSE(forms::Fm_datalogger.isLoaded());
        forms::Fm_datalogger.destroy();
        VelmoraTest::TearDown();
    }

    static plat::MSComm& port() { return *forms::MainFm->MSComm1; }

    // Puts bytes on the line and waits (in real time, the fake clock standing) until the
    // program's port holds them.
    void feed(const QByteArray& bytes) {
        if (bytes.isEmpty()) return;
        const int before = port().InBufferCount();
        peer.send(bytes);
        QElapsedTimer t;
        t.start();
        while (port().InBufferCount() < before + bytes.size() && t.elapsed() < 2000)
            QThread::msleep(1);
        EXPECT_EQ(port().InBufferCount(), before + bytes.size()) << "port not open?";
    }

    // The logger's side: `answer` goes out as soon as the next logger request has come (inside
    // the search's pause after it), each of `later` its delay in ms after that, and so do the
    // checks given to checkAt.
    void answerRequest(const QByteArray& answer,
                       std::vector<std::pair<uint32_t, QByteArray>> later = {}) {
        const qsizetype seen = peer.received(0, 0).size();
        poll = [this, seen, answer, later] {
            const QByteArray got = peer.received(int(seen) + 4, 0);
            if (got.size() < seen + 4) {
                clock.at(clock.ticks() + 10, [this] { poll(); });
                return;
            }
            EXPECT_EQ(got.mid(seen), frames::loggerRequestFrame());
            answeredAt = clock.ticks();
            feed(answer);
            for (const auto& [delay, bytes] : later)
                clock.at(answeredAt + delay, [this, bytes = bytes] { feed(bytes); });
            for (auto& [delay, check] : checks)
                clock.at(answeredAt + delay, std::move(check));
            checks.clear();
        };
        clock.at(clock.ticks() + 10, [this] { poll(); });
    }

    // Runs `check` once the download's clock reaches `delay` ms after the answer.
    void checkAt(uint32_t delay, std::function<void()> check) {
        checks.emplace_back(delay, std::move(check));
    }

    // Close offers each listed set for saving first; these tests say No.
    void declineSaving(int sets) {
        for (int i = 0; i < sets; ++i)
            dialogs.answer(plat::vbNo);
    }

    QStringList listItems() const {
        QStringList items;
        for (int i = 0; i < grid->List1->ListCount(); ++i)
            items << grid->List1->List(i);
        return items;
    }

    static QStringList logLines() {
        QFile f(sets::mode_log_path(kModeLogger));
        if (!f.open(QIODevice::ReadOnly)) return {"<no log>"};
        const QString text = QString::fromUtf8(f.readAll());
        QStringList lines = text.split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    // The messages shown, without Close's save questions ("(name)." and a text).
    void expectMessages(const QStringList& texts) {
        QStringList shown;
        for (const auto& s : dialogs.shown)
            if (!s.text.startsWith('(')) shown << s.text;
        EXPECT_EQ(shown, texts);
    }

    // What every download leaves behind, whatever its end.
    void expectEnded() {
        EXPECT_FALSE(main->menu("mnDataLoin")->Checked());
        EXPECT_EQ(Module1.work_mode, kModeLogger);
        EXPECT_EQ(Module1.linked, kFalse);
        EXPECT_FALSE(port().PortOpen());
        EXPECT_FALSE(plat::FileIsOpen(Module1.log_file_no));
        EXPECT_FALSE(forms::Fm_datalogger.isLoaded());
        for (const char* name : {"mnfile", "mnrealtime", "mndatalogger", "mntab", "mnopen",
                                 "mnsave", "mnprint", "mnprinter_setup"})
            EXPECT_TRUE(main->menu(name)->Enabled()) << name;
        for (const char* key : {"open", "save", "print", "start", "stop", "arr", "comin"})
            EXPECT_TRUE(main->toolButton(key)->isEnabled()) << key;
        // Close puts these back, not the end of the download.
        EXPECT_FALSE(main->menu("mnrdmoni")->Enabled());
        EXPECT_FALSE(main->toolButton("moniter")->isEnabled());
        EXPECT_TRUE(main->Picture1->isHidden());
        EXPECT_TRUE(grid->List1->Enabled());
        EXPECT_TRUE(grid->MSFlexGrid1->Enabled());
        EXPECT_TRUE(grid->Label4->Enabled());
        EXPECT_TRUE(grid->Label2[0]->Enabled());
        EXPECT_EQ(grid->Label2[0]->ForeColor(), 0xFFFFFFu);
    }

    std::vector<uint32_t> messageTicks;
    std::vector<bool> progressShown;
    PtyPeer peer;
    MainFm* main = nullptr;
    FmGrid* grid = nullptr;
    std::function<void()> poll;
    std::vector<std::pair<uint32_t, std::function<void()>>> checks;
    uint32_t answeredAt = 0;
};

TEST_F(LoggerDownload, EmptyMemory) {
    answerRequest(char(0xAA) + kEnd);
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"Download complete."});
    expectEnded();
    EXPECT_TRUE(listItems().isEmpty());
    EXPECT_EQ(grid->List1->ListIndex(), -1);
    EXPECT_TRUE(QFile::exists(sets::mode_log_path(kModeLogger)));
    EXPECT_EQ(logLines(), QStringList());
    EXPECT_EQ(grid->Caption(), "Data Logger Tabular");
    EXPECT_EQ(forms::frmgraph2->Caption(), "Data Logger Graph");
    EXPECT_TRUE(grid->Visible());
    EXPECT_TRUE(forms::frmgraph2->Visible());
    EXPECT_TRUE(main->menu("mntab")->Checked());
    EXPECT_TRUE(main->menu("mngr")->Checked());
    EXPECT_EQ(progressShown, std::vector<bool>{false});
}

TEST_F(LoggerDownload, OneSetWithoutReadingsIsListedSelectedAndLoaded) {
    answerRequest(char(0xAA) + header() + kEnd);
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"Download complete."});
    expectEnded();
    EXPECT_EQ(listItems(), (QStringList{"***", "001_20240607_153012"}));
    EXPECT_EQ(grid->List1->ListIndex(), 1);
    EXPECT_EQ(grid->set_key, "001_20240607_153012");
    EXPECT_EQ(logLines(), (QStringList{"\"001_20240607_153012\",0,\"16\",\"0\",\"54\",\"5\",\"0\","
                                       "\"193\",\"0\",\"0\",\"12\",\"30\",\"15\",\"07\",\"06\","
                                       "\"24\""}));
    // The header reached the table: the channel letters of the set.
    EXPECT_EQ(grid->Label7[0]->Caption(), "K");
    EXPECT_EQ(grid->Label7[1]->Caption(), "J");
    EXPECT_EQ(grid->MSFlexGrid1->Rows(), 2);
    // The progress window, shown at the header, was closed before the message.
    EXPECT_EQ(progressShown, std::vector<bool>{false});
}

// Two sets, the second after 120 readings of the first; titles from the graph's main title.
TEST_F(LoggerDownload, TwoSetsIntoTheListTheLogAndTheTable) {
    fmOption& options = *forms::fmOption;
    options.Check8[0]->setValue(1);
    options.Text6[0]->setText_("  Oven A  ");
    Module1.logger_rec_count[2] = 77; // from an earlier download
    const QByteArray memory = header() + readings(120) + header(2) + reading(253) +
                              reading(100 | 0x8000) + reading(0) + kEnd;
    answerRequest(char(0xAA) + memory);
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"Download complete."});
    expectEnded();

    EXPECT_EQ(listItems(),
              (QStringList{"Oven A", "001_20240607_153012", "Oven A", "002_20240607_153012"}));
    EXPECT_EQ(Module1.logger_rec_count[1], 120);
    EXPECT_EQ(Module1.logger_rec_count[2], 3);
    EXPECT_EQ(Module1.logger_rec_count[3], 0);
    // Exactly the lines of the stream: one per header, one per reading, in order.
    const QStringList lines = logLines();
    EXPECT_EQ(lines, logger::logLines(logger::parseDump(char(0xAA) + memory)));
    ASSERT_EQ(lines.size(), 1 + 120 + 1 + 3);
    EXPECT_TRUE(lines[120].startsWith("\"001_20240607_153012\",120,\"250\","));
    EXPECT_TRUE(lines[122].startsWith("\"002_20240607_153012\",1,\"253\",\"0\","));

    // The last set is selected and shown: T1 and T2 only (code "01").
    EXPECT_EQ(grid->List1->ListIndex(), 3);
    plat::VbFlexGrid& g = *grid->MSFlexGrid1;
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.TextMatrix(1, 0), "0001");
    EXPECT_EQ(g.TextMatrix(1, 1), "2024/06/07");
    EXPECT_EQ(g.TextMatrix(1, 2), "15:30:12");
    EXPECT_EQ(g.TextMatrix(1, 3), "25.3");
    EXPECT_EQ(g.TextMatrix(1, 4), "30.0");
    EXPECT_EQ(g.TextMatrix(1, 5), "OFF");
    EXPECT_EQ(g.TextMatrix(2, 2), "15:30:17");
    EXPECT_EQ(g.TextMatrix(2, 3), "-10.0");
    EXPECT_EQ(g.TextMatrix(3, 3), "0.0");
}

TEST_F(LoggerDownload, ProgressWindowStepsEveryFiftyRecords) {
    answerRequest(char(0xAA) + header() + readings(49),
                  {{1000, reading()}, {2000, readings(500)}, {3000, readings(10) + kEnd}});
    std::vector<double> tops;
    bool listLocked = false, marked = false, arrOff = false;
    auto top = [&] {
        Fm_datalogger* w = forms::Fm_datalogger.peek();
        tops.push_back(w && w->Visible() ? w->Image2->Top() : -1);
    };
    checkAt(500, [&] {
        top();
        listLocked = !grid->List1->Enabled() && !grid->MSFlexGrid1->Enabled();
        marked = main->menu("mnDataLoin")->Checked();
        arrOff = !main->toolButton("arr")->isEnabled();
    });
    checkAt(1500, top);
    checkAt(2500, top);
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    EXPECT_EQ(tops, (std::vector<double>{480, 580, 480}));
    EXPECT_TRUE(listLocked);
    EXPECT_TRUE(marked);
    EXPECT_TRUE(arrOff);
    expectMessages({"Download complete."});
    EXPECT_EQ(Module1.logger_rec_count[1], 560);
    EXPECT_FALSE(forms::Fm_datalogger.isLoaded());
}

// The meter stops in the middle of a set: 15 s after the wait for the next record began (within
// one further 100 ms step) the download gives up; what came stays listed and logged, nothing is
// selected.
TEST_F(LoggerDownload, MeterStopsInTheMiddleOfASet) {
    answerRequest(char(0xAA) + header() + readings(4),
                  {{1000, reading()}, {3000, reading().left(7)}});
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"Download incomplete."});
    ASSERT_EQ(messageTicks.size(), 1u);
    // The fifth record is noticed at the end of the 100 ms step it came in; the wait for the
    // sixth starts then.
    const uint32_t waited = messageTicks[0] - (answeredAt + 1000);
    EXPECT_GT(waited, 15000u);
    EXPECT_LE(waited, 15200u);
    EXPECT_EQ(progressShown, std::vector<bool>{false}); // closed before the message
    expectEnded();
    EXPECT_EQ(listItems(), (QStringList{"***", "001_20240607_153012"}));
    EXPECT_EQ(grid->List1->ListIndex(), -1);
    EXPECT_EQ(logLines().size(), 6);
    EXPECT_EQ(Module1.logger_rec_count[1], 5);
    EXPECT_EQ(grid->MSFlexGrid1->Rows(), 2);
}

// Each record has its own 15 s: a slow meter is waited for.
TEST_F(LoggerDownload, SlowRecordsAreWaitedFor) {
    answerRequest(char(0xAA) + header().left(12),
                  {{14000, header().mid(12)}, {28000, reading()}, {42000, kEnd}});
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"Download complete."});
    EXPECT_EQ(logLines().size(), 2);
}

TEST_F(LoggerDownload, StreamsThatFail) {
    QByteArray malformed = kEnd;
    malformed[11] = 0x00;
    struct Case {
        const char* what;
        QByteArray answer;
        QStringList messages;
        QStringList list;
        int lines; // -1: no log at all
    };
    const Case cases[] = {
        {"header without its second record",
         char(0xAA) + header().left(12),
         {"Download incomplete."},
         {},
         0},
        {"malformed end record",
         char(0xAA) + header() + reading() + malformed,
         {"Download incomplete."},
         {"***", "001_20240607_153012"},
         2},
        {"first byte not the start", hexBytes("55") + header() + kEnd, {}, {}, -1},
        {"reading before any set", char(0xAA) + reading() + header() + kEnd, {}, {}, 0},
        {"no records at all", hexBytes("AA AA AA"), {"Download incomplete."}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        answerRequest(c.answer);
        declineSaving(grid->List1->ListCount() / 2);
        for (qsizetype i = 0; i < c.messages.size(); ++i)
            dialogs.answer(plat::vbOK);
        main->mnDataLoin_Click();
        expectMessages(c.messages);
        expectEnded();
        EXPECT_EQ(listItems(), c.list);
        EXPECT_EQ(grid->List1->ListIndex(), -1);
        if (c.lines < 0)
            EXPECT_FALSE(QFile::exists(sets::mode_log_path(kModeLogger)));
        else
            EXPECT_EQ(logLines().size(), c.lines);
    }
}

TEST_F(LoggerDownload, NoLoggerFound) {
    qputenv("METER_PORTS", "");
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"No meter found."});
    expectEnded();
    EXPECT_TRUE(grid->Visible());
    EXPECT_TRUE(forms::frmgraph2->Visible());
    EXPECT_FALSE(QFile::exists(sets::mode_log_path(kModeLogger)));
}

// A second download starts afresh: the log, the list and the counts hold only its sets.
TEST_F(LoggerDownload, SecondDownloadReplacesTheFirst) {
    answerRequest(char(0xAA) + header() + readings(120) + header() + readings(2) + kEnd);
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    EXPECT_EQ(Module1.logger_rec_count[2], 2);

    // Nothing happens while the Download mark is set (a download runs).
    main->menu("mnDataLoin")->setChecked(true);
    main->mnDataLoin_Click();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    main->menu("mnDataLoin")->setChecked(false);

    answerRequest(char(0xAA) + header() + readings(3) + kEnd);
    declineSaving(2);
    dialogs.answer(plat::vbOK);
    main->Toolbar1_ButtonClick("arr");
    expectMessages({"Download complete.", "Download complete."});
    EXPECT_EQ(dialogs.shown.size(), 4u); // a save question for each set of the first download
    EXPECT_EQ(Module1.logger_rec_count[1], 3);
    EXPECT_EQ(Module1.logger_rec_count[2], 0);
    EXPECT_EQ(listItems(), (QStringList{"***", "001_20240607_153012"}));
    EXPECT_EQ(logLines().size(), 4);
    EXPECT_EQ(grid->MSFlexGrid1->Rows(), 5);
}

// The cable is pulled during the download: it ends at once as on a time-out.
TEST_F(LoggerDownload, PulledCableEndsTheDownloadAtOnce) {
    answerRequest(char(0xAA) + header() + readings(3));
    checkAt(1000, [this] {
        peer.hangUp();
        QElapsedTimer t;
        t.start();
        while (port().PortOpen() && t.elapsed() < 2000)
            QThread::msleep(1);
    });
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"Download incomplete."});
    ASSERT_EQ(messageTicks.size(), 1u);
    EXPECT_LT(messageTicks[0] - answeredAt, 1200u);
    expectEnded();
    EXPECT_EQ(logLines().size(), 4);
}

// Close during the download: the download ends quietly at its next wait, then Close runs.
TEST_F(LoggerDownload, CloseDuringTheDownload) {
    answerRequest(char(0xAA) + header() + readings(3));
    checkAt(1000, [this] { QTimer::singleShot(0, [this] { main->mnclose_Click(); }); });
    main->mnDataLoin_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    declineSaving(1);
    ASSERT_GE(clock.ticks(), answeredAt + 1000);
    EXPECT_LT(clock.ticks() - answeredAt, 1200u);
    EXPECT_FALSE(main->menu("mnDataLoin")->Checked());
    EXPECT_FALSE(forms::Fm_datalogger.isLoaded());
    EXPECT_EQ(Module1.work_mode, kModeLogger); // Close has not run inside the download
    QCoreApplication::processEvents();
    EXPECT_EQ(Module1.work_mode, kModeIdle);
    EXPECT_TRUE(listItems().isEmpty());
    EXPECT_FALSE(port().PortOpen());
}

TEST_F(LoggerDownload, ExitDuringTheDownload) {
    answerRequest(char(0xAA) + header() + readings(3));
    checkAt(1000, [this] { QTimer::singleShot(0, [this] { main->close(); }); });
    main->mnDataLoin_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    declineSaving(1);
    EXPECT_LT(clock.ticks() - answeredAt, 1200u);
    EXPECT_FALSE(forms::Fm_datalogger.isLoaded());
    QCoreApplication::processEvents();
    EXPECT_FALSE(forms::MainFm.isLoaded());
    EXPECT_TRUE(plat::terminationRequested());
}

// The memory is read only once, so a log that cannot be opened ends the download at once and
// says why: no set is listed that could not be loaded again.
TEST_F(LoggerDownload, UnwritableLogEndsTheDownloadAtOnce) {
    const QString log = sets::mode_log_path(kModeLogger);
    ASSERT_TRUE(QDir().mkpath(log)); // a folder in the way
    answerRequest(char(0xAA) + header() + readings(3) + header() + kEnd);
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "Download incomplete.\nThis name is not a regular file (it is a device, a folder "
              "or a link to one), so nothing was written to it:\n" +
                  log);
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly | plat::vbExclamation);
    expectEnded();
    EXPECT_TRUE(listItems().isEmpty());
    EXPECT_EQ(grid->List1->ListIndex(), -1);
    EXPECT_EQ(grid->MSFlexGrid1->Rows(), 2);
    EXPECT_TRUE(QFileInfo(log).isDir());
}

// Lines that were written but cannot be flushed to the disk at the end: not a complete download.
TEST_F(LoggerDownload, LogThatCannotBeFlushedIsNoCompleteDownload) {
    answerRequest(char(0xAA) + header() + readings(3) + kEnd);
    plat::setSyncErrorForTests(EIO);
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    plat::setSyncErrorForTests(0);
    expectMessages({"Download incomplete.\nCannot write:\n" + sets::mode_log_path(kModeLogger)});
    expectEnded();
    EXPECT_EQ(listItems(), (QStringList{"***", "001_20240607_153012"}));
    EXPECT_EQ(grid->List1->ListIndex(), -1) << "nothing is selected as after a full download";
}

// A thousand sets: set 1000 gets a four-digit number, and still loads.
TEST_F(LoggerDownload, TheThousandthSet) {
    QByteArray memory;
    for (int i = 0; i < 1000; ++i)
        memory += header(1);
    memory += reading(123) + kEnd;
    answerRequest(char(0xAA) + memory);
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"Download complete."});
    ASSERT_EQ(grid->List1->ListCount(), 2000);
    EXPECT_EQ(grid->List1->List(1997), "999_20240607_153012");
    EXPECT_EQ(grid->List1->List(1999), "1000_20240607_153012");
    // The last pair shows.
    const plat::VbListBox& list = *grid->List1;
    for (int i : {1998, 1999})
        EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(list.item(i)))) << i;
    EXPECT_EQ(grid->MSFlexGrid1->TextMatrix(1, 3), "12.3");
    EXPECT_EQ(Module1.logger_rec_count[500], 0);
}

// Only a flood beyond the port's input limit loses bytes. The download then keeps the records
// that came before the loss, says at once that it is incomplete, and never puts a record
// together from both sides of the gap: the bytes sent after the loss are not taken.
TEST_F(LoggerDownload, InputLostBeyondThePortLimitEndsTheDownloadIncomplete) {
    link::comm(*main).port().setInputLimit(120); // 0xAA, the header, 7 readings and 11 bytes
    const QByteArray burst = char(0xAA) + header() + readings(20);
    poll = [this, burst] {
        if (peer.received(4, 0).size() < 4) {
            clock.at(clock.ticks() + 10, [this] { poll(); });
            return;
        }
        answeredAt = clock.ticks();
        peer.send(burst);
        // Until the port has taken every byte, kept or dropped.
        EXPECT_TRUE(testing_support::portTook(port().port(), std::size_t(burst.size())));
        clock.at(answeredAt + 1000, [this] { peer.send(readings(30, 300) + kEnd); });
    };
    clock.at(clock.ticks() + 10, [this] { poll(); });
    dialogs.answer(plat::vbOK);
    main->menu("mnDataLoin")->action()->trigger();
    expectMessages({"Download incomplete."});
    ASSERT_EQ(messageTicks.size(), 1u);
    EXPECT_LT(messageTicks[0] - answeredAt, 1000u); // before the bytes after the loss came
    expectEnded();
    EXPECT_EQ(listItems(), (QStringList{"***", "001_20240607_153012"}));
    EXPECT_EQ(grid->List1->ListIndex(), -1);
    const QStringList all = logger::logLines(logger::parseDump(burst + kEnd));
    EXPECT_EQ(logLines(), all.mid(0, 8));
    EXPECT_EQ(Module1.logger_rec_count[1], 7);
}

// Right after the download the table spans the work area, as the logger mode has it, with the
// set names whole in its list and every cell of a row in the one font of the table: a reading
// of six characters, a difference of seven and the time as large as the rest of the row, and
// as large again after the next layout of the same window.
TEST_F(LoggerDownload, TheTableIsWholeRightAfterTheDownload) {
    // T1 = -198.0 and T2 = 1134.5 (within type J's range): T1-T2 = -1332.5.
    QByteArray first = reading(1980 | 0x8000);
    first[4] = char(11345 & 0xFF);
    first[5] = char(11345 >> 8);
    answerRequest(char(0xAA) + header() + first + readings(40) + header() + readings(3) + kEnd);
    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"Download complete."});
    QCoreApplication::processEvents();

    const QWidget* area = grid->subWindow()->parentWidget();
    EXPECT_EQ(grid->subWindow()->width(), area->width());

    plat::VbListBox& list = *grid->List1;
    ASSERT_EQ(list.ListCount(), 4);
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    EXPECT_GE(list.viewport()->height(), 4 * list.sizeHintForRow(0));

    grid->List1->setListIndex(1);
    plat::VbFlexGrid& g = *grid->MSFlexGrid1;
    ASSERT_EQ(g.TextMatrix(1, 3), "-198.0");
    ASSERT_EQ(g.TextMatrix(1, 4), "1134.5");
    ASSERT_EQ(g.TextMatrix(1, 7), "-1332.5");
    const double size = g.FontSize();
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(g.cellFont(1, c).pointSizeF(), size) << c;
    // The table's border dragged: it springs back to the same size, laid out again.
    grid->setWidth(grid->Width() - 300);
    EXPECT_EQ(g.FontSize(), size);
}

// ---- against the simulated meter, in real time ----

// The disk fills up in the middle of the first set: the download stops there and says so; the
// set stays listed with every reading that reached the log whole, and loads from it.
TEST_F(LoggerDownload, FullDiskEndsTheDownloadFromTheSimulatedMeter) {
    plat::setClock(nullptr);
    testing_support::SmallDisk disk("logger", 16);
    plat::Paths::setDataDir("velmora", disk.path());
    // Without a real small disk, the writers' pretend one takes about as much.
    struct Pretend {
        explicit Pretend(bool on)
            : on(on) {
            if (on) plat::setSafeFileSpaceForTests(16 * 1024);
        }
        ~Pretend() {
            if (on) plat::setSafeFileSpaceForTests(-1);
        }
        bool on;
    } pretend(!disk.mounted());

    metersim::MeterSim meter;
    using metersim::Reading;
    metersim::LoggerSet a;
    a.types = {metersim::TypeK, metersim::TypeK, metersim::TypeK, metersim::TypeK};
    a.status = metersim::statusByte(2, false, 6);
    a.start = QDateTime(QDate(2023, 2, 28), QTime(23, 59, 45));
    for (int i = 0; i < 600; ++i)
        a.records.append({Reading::value(20 + i / 10.0), Reading::value(20), {}, {}});
    metersim::LoggerSet b = a;
    b.start = QDateTime(QDate(2023, 3, 1), QTime(8, 0, 0));
    meter.setLoggerSets({a, b});
    ASSERT_TRUE(meter.start());
    qputenv("METER_PORTS", meter.devicePath().toLocal8Bit());

    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    const QString log = disk.file("mode1.log");
    expectMessages({"Download incomplete.\nDisk full:\n" + log});
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly | plat::vbExclamation);
    expectEnded();
    EXPECT_EQ(listItems(), (QStringList{"***", "001_20230228_235945"}));
    EXPECT_EQ(grid->List1->ListIndex(), -1);

    // What the log holds is the start of the stream, in whole lines.
    const QStringList lines = logLines();
    const QStringList all =
        logger::logLines(logger::parseDump(char(0xAA) + metersim::loggerMemory({a, b})));
    ASSERT_GE(lines.size(), 2);
    ASSERT_LT(lines.size(), 601);
    EXPECT_EQ(lines, all.mid(0, lines.size()));
    EXPECT_EQ(Module1.logger_rec_count[1], lines.size() - 1);

    // The set loads with every reading that was logged.
    grid->List1->setListIndex(1);
    EXPECT_EQ(grid->MSFlexGrid1->Rows(), int(lines.size()) - 1 + 2);
    EXPECT_EQ(grid->MSFlexGrid1->TextMatrix(1, 3), "20.0");
}

TEST_F(LoggerDownload, WholeDownloadFromTheSimulatedMeter) {
    plat::setClock(nullptr);
    metersim::MeterSim meter;
    using metersim::Reading;
    metersim::LoggerSet a;
    a.types = {metersim::TypeJ, metersim::TypeK, metersim::TypeT, metersim::TypeE};
    a.status = metersim::statusByte(2, false, 6);
    a.intervalSec = 30;
    a.start = QDateTime(QDate(2023, 2, 28), QTime(23, 59, 45));
    a.records = {{Reading::value(25.3), Reading::value(20.1), {}, {}},
                 {Reading::plusOL(), Reading::value(-12.5), {}, {}}};
    for (int i = 0; i < 300; ++i)
        a.records.append({Reading::value(20 + i / 10.0), Reading::value(20), {}, {}});
    metersim::LoggerSet b;
    b.types = {metersim::TypeK, metersim::TypeK, metersim::TypeK, metersim::TypeK};
    b.status = metersim::statusByte(1, false, 6);
    b.units = {metersim::UnitF, metersim::UnitC, metersim::UnitC, metersim::UnitC};
    b.start = QDateTime(QDate(2023, 3, 1), QTime(8, 0, 0));
    b.records = {{Reading::value(98.6), {}, {}, {}}, {Reading::minusOL(), {}, {}, {}}};
    meter.setLoggerSets({a, b});
    // Paced, so that the download waits for records as it would on a real line.
    meter.setDumpRate(9600);
    ASSERT_TRUE(meter.start());
    qputenv("METER_PORTS", ("," + meter.devicePath()).toLocal8Bit());

    dialogs.answer(plat::vbOK);
    main->mnDataLoin_Click();
    expectMessages({"Download complete."});
    expectEnded();
    EXPECT_EQ(port().CommPort, 2);
    EXPECT_EQ(meter.dumpsSent(), 1);
    EXPECT_EQ(listItems(),
              (QStringList{"***", "001_20230228_235945", "***", "002_20230301_080000"}));
    EXPECT_EQ(logLines(),
              logger::logLines(logger::parseDump(char(0xAA) + metersim::loggerMemory({a, b}))));
    EXPECT_EQ(Module1.logger_rec_count[1], 302);
    EXPECT_EQ(Module1.logger_rec_count[2], 2);

    // The last set is in the table.
    plat::VbFlexGrid& g = *grid->MSFlexGrid1;
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, 3), "98.6");
    EXPECT_EQ(g.TextMatrix(2, 3), "-OL");
    EXPECT_EQ(g.TextMatrix(1, 9), deg_label(1));

    // Selecting the first set loads it from the log.
    grid->List1->setListIndex(0);
    EXPECT_EQ(grid->List1->ListIndex(), 1);
    EXPECT_EQ(g.Rows(), 304);
    EXPECT_EQ(g.TextMatrix(1, 3), "25.3");
    EXPECT_EQ(g.TextMatrix(1, 7), "5.2");
    EXPECT_EQ(g.TextMatrix(2, 3), "+OL");
    EXPECT_EQ(g.TextMatrix(2, 4), "-12.5");
    EXPECT_EQ(g.TextMatrix(2, 1), "2023/03/01");
    EXPECT_EQ(g.TextMatrix(2, 2), "00:00:15");
    EXPECT_EQ(g.TextMatrix(302, 3), "49.9");
    EXPECT_EQ(grid->Label7[0]->Caption(), "J");
}

// A meter faster than the download reads: 6,105 records in large sets, sent as fast as the line
// takes them, far more than the port's buffer size. Every byte is kept, so the log holds
// exactly what the meter sent and the download is complete.
TEST_F(LoggerDownload, UnpacedDumpOfLargeSetsArrivesWhole) {
    plat::setClock(nullptr);
    metersim::MeterSim meter;
    using metersim::Reading;
    QList<metersim::LoggerSet> sets(3);
    const int sizes[] = {4000, 2000, 105};
    for (int s = 0; s < 3; ++s) {
        metersim::LoggerSet& set = sets[s];
        set.status = metersim::statusByte(s == 1 ? 2 : 4, false, 6);
        set.start = QDateTime(QDate(2023, 3, 1 + s), QTime(8, 0, 0));
        for (int i = 0; i < sizes[s]; ++i)
            set.records.append({Reading::value(-150 + (i % 3000) / 2.0), Reading::value(20 + s),
                                Reading::value(i / 100.0), Reading::value(-(i % 70))});
    }
    meter.setLoggerSets(sets);
    meter.setDumpRate(0);
    ASSERT_TRUE(meter.start());
    qputenv("METER_PORTS", meter.devicePath().toLocal8Bit());

    dialogs.answer(plat::vbOK);
    main->menu("mnDataLoin")->action()->trigger();
    expectMessages({"Download complete."});
    expectEnded();
    EXPECT_EQ(meter.dumpsSent(), 1);
    EXPECT_EQ(listItems(), (QStringList{"***", "001_20230301_080000", "***", "002_20230302_080000",
                                        "***", "003_20230303_080000"}));
    const QStringList lines = logLines();
    EXPECT_EQ(lines.size(), 3 + 6105);
    EXPECT_EQ(lines, logger::logLines(logger::parseDump(meter.loggerDump())));
    EXPECT_EQ(Module1.logger_rec_count[1], 4000);
    EXPECT_EQ(Module1.logger_rec_count[2], 2000);
    EXPECT_EQ(Module1.logger_rec_count[3], 105);
    plat::VbFlexGrid& g = *grid->MSFlexGrid1;
    EXPECT_EQ(g.Rows(), 105 + 2);
    EXPECT_EQ(g.TextMatrix(105, 3), "-98.0");
    EXPECT_EQ(g.TextMatrix(105, 6), "-34.0");
}

} // namespace
