// File > Open: a saved text or spreadsheet file comes back as a set of the opened-file mode with
// its channels, ranges, limits, extremes, page and log records; files that cannot be taken are
// reported and change nothing that was recorded.
#include "files_fixture.h"

#include "platform/background.h"
#include "platform/vbfmt.h"
#include "platform/xlswriter.h"
#include "velmora/link/frames.h"
#include "velmora/shell/fmloading.h"
#include "velmora/shell/form1.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace velmora;

namespace {

// A workbook whose string table makes libfreexl 1.0.6 read a length out of the characters and
// crash: one flag claims an extension block that is not there.
QByteArray crashingWorkbook() {
    // Two thousand distinct strings in column 0, each s plus four digits, so the string table is
    // large and the marker searched below occurs once.
    plat::XlsWriter w;
    for (int i = 0; i < 2000; ++i)
        w.setText(i, 0, QString("s%1").arg(i, 4, 10, QLatin1Char('0')));
    QByteArray b = w.toBytes();
    // Finds the marker bytes written just ahead of one of those strings; the check after it fails
    // the test if the search gives -1 or 0.
    const qsizetype at = b.indexOf(QByteArray("\x05\x00\x00s0464", 8));
    EXPECT_GT(at, 0);
    // A single byte two past the marker's start is changed and the rest of the workbook stays as
    // written, so only the reader's handling of that byte differs.
    b[at + 2] = '\x04';
    return b;
}

// Files are written straight through the files:: writers into cwd and then opened through the main
// window's Open command with a scripted dialog answer.
class OpenData : public FilesTest {
protected:
    // A failed write is reported, but the path is still returned, so the test goes on and fails at
    // its own checks.
    QString saveTxt(const QString& name, const files::DataTable& t) {
        const QString path = cwd + "/" + name;
        EXPECT_FALSE(files::write_txt_file(path, t).failed());
        return path;
    }
    QString saveXls(const QString& name, const files::DataTable& t) {
        const QString path = cwd + "/" + name;
        EXPECT_FALSE(files::write_xls_file(path, t).failed());
        return path;
    }
    // The type selects the dialog's filter, 1 text and 2 spreadsheet, and with it the reader; the
    // refusal cases pair some files with the other type.
    void open(const QString& path, int type) {
        chooseFile(path, type);
        main->mnOpen_Click();
    }
    static QList<files::GridRow> rowsOf(const files::DataTable& t) {
        return QList<files::GridRow>(t.rows.begin(), t.rows.end());
    }

    // The piece observer is static and its lambdas capture test locals by reference, so it is
    // cleared before the base TearDown; otherwise a finished test's locals would stay referenced.
    void TearDown() override {
        plat::BackgroundTask::setPieceObserver(nullptr);
        FilesTest::TearDown();
    }
    // Runs `look` each time a piece of a background reading has reached the window.
    static void duringReading(std::function<void()> look) {
        plat::BackgroundTask::setPieceObserver([look](plat::BackgroundTask&) { look(); });
    }
    // Null when peek finds no loading form or when that form has no child named cmdCancel.
    static QPushButton* cancelButton() {
        FmLoading* loading = forms::FmLoading.peek();
        return loading ? loading->findChild<QPushButton*>("cmdCancel") : nullptr;
    }

    // What the lock of the reading leaves behind once the file is in.
    void expectUnlocked() {
        // Checked after each finished, cancelled or refused Open below, so every one of those
        // paths must hand back the same state.
        EXPECT_EQ(Module1.file_opening, kFalse);
        EXPECT_FALSE(plat::FileIsOpen(Module1.log_file_no)) << "mode2.log closed";
        for (const char* name : {"mnopen", "mnsave", "mnprint", "mnrealtime", "mndatalogger"})
            EXPECT_TRUE(main->menu(name)->Enabled()) << name;
        for (const char* key : {"open", "save", "print", "start", "pause", "stop", "arr", "comin"})
            EXPECT_TRUE(main->toolButton(key)->isEnabled()) << key;
        EXPECT_FALSE(main->menu("mnrdmoni")->Enabled()) << "until Close";
        EXPECT_FALSE(main->toolButton("moniter")->isEnabled()) << "until Close";
        EXPECT_TRUE(main->Picture1->isHidden());
        EXPECT_TRUE(main->menu("mntab")->Checked());
        EXPECT_TRUE(main->menu("mngr")->Checked());
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(grid->Label2[size_t(k)]->Enabled());
            EXPECT_TRUE(grid->Label3[size_t(k)]->Enabled());
        }
        EXPECT_TRUE(grid->Label4->Enabled());
        EXPECT_TRUE(grid->List1->Enabled());
        EXPECT_TRUE(g->Enabled());
        EXPECT_FALSE(forms::FmLoading.isLoaded());
    }
};

// A three-row text file with an overload in T1's last row; the checks cover the dialog, the new
// set, the channel settings taken from the file and the rewritten mode log.
TEST_F(OpenData, TextFileBecomesAnOpenedSet) {
    Module1.ch_unit = {0, 0, 0, 0};
    // T3's limit boxes are set beforehand; T3 is OFF in the file, so they must survive the Open.
    options->Text4[0]->setText_("77");
    options->Text4[1]->setText_("-7");
    // A stale record in the opened-file mode's log, which the Open must replace with exactly the
    // set's three records.
    writeFile(sets::mode_log_path(kModeFile), "\"stale\"\r\n");
    files::DataTable t = twoChannelSet(3);
    t.rows[2][3] = "-OL";
    // The name run.2.txt is listed as run, since everything from the first dot on is dropped.
    const QString path = saveTxt("run.2.txt", t);
    open(path, 1);

    EXPECT_TRUE(messages().isEmpty());
    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    const plat::FileDialogRequest& r = dialogs.fileShown[0];
    EXPECT_EQ(r.mode, plat::FileDialogRequest::Open);
    EXPECT_EQ(r.title, "Open File");
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].name, "Text File(*.txt)");
    EXPECT_EQ(r.filters[1].name, "Excel File(*.xls)");
    EXPECT_EQ(r.filterIndex, 1);

    EXPECT_EQ(Module1.work_mode, kModeFile);
    EXPECT_EQ(listed(), QStringList({"run"}));
    EXPECT_EQ(grid->List1->ListIndex(), 0);
    EXPECT_EQ(Module1.set_name, "run");
    EXPECT_TRUE(grid->Visible());
    EXPECT_TRUE(review->Visible());
    EXPECT_EQ(tableRows(), rowsOf(t));
    EXPECT_EQ(grid->Label7[0]->Caption(), "K");
    EXPECT_EQ(grid->Label7[1]->Caption(), "J");
    EXPECT_EQ(grid->Label7[2]->Caption(), "");

    // Channels from row 1, types from the letters, ranges into the limit boxes.
    EXPECT_EQ(Module1.ch_on, (std::array<int16_t, 4>{kTrue, kTrue, kFalse, kFalse}));
    EXPECT_EQ(Module1.diff12_on, kTrue);
    EXPECT_EQ(Module1.diff34_on, kFalse);
    // Letter K gives type 0 and J gives 1; the later tests add T 2, S 5 and N 6, while X leaves
    // the type unchanged.
    EXPECT_EQ(Module1.ch_type[0], 0);
    EXPECT_EQ(Module1.ch_type[1], 1);
    // rangeOf returns an optional that is dereferenced here, so the test presumes that types 0 and
    // 1 both have a range.
    const auto k = *frames::rangeOf(0, 0);
    const auto j = *frames::rangeOf(1, 0);
    EXPECT_EQ(Module1.range_hi[0], k.hi);
    EXPECT_EQ(Module1.range_lo[1], j.lo);
    // The boxes are compared with CStrSingle text, the form in which the program writes a range
    // into them.
    EXPECT_EQ(options->Text2[0]->Text(), vb::CStrSingle(k.hi));
    EXPECT_EQ(options->Text2[1]->Text(), vb::CStrSingle(k.lo));
    EXPECT_EQ(options->Text3[0]->Text(), vb::CStrSingle(j.hi));
    EXPECT_EQ(Module1.range_hi[2], 0.0f);
    EXPECT_EQ(options->Text4[0]->Text(), "77") << "an absent channel's limits stay";
    EXPECT_EQ(options->Text4[1]->Text(), "-7");
    // Extremes recomputed from the rows.
    EXPECT_EQ(grid->Label20[0]->Caption(), "22.5");
    EXPECT_EQ(grid->Label21[0]->Caption(), "-OL");

    // The new mode's log holds the set, the stale one is gone.
    const QStringList log = logLines(kModeFile);
    // One record per row, each carrying the set name, the row's cells and the channel letters.
    ASSERT_EQ(log.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto rec = sets::parse_log_record(log[i]);
        ASSERT_TRUE(rec.has_value()) << log[i].toStdString();
        EXPECT_EQ(rec->set_name, "run");
        EXPECT_EQ(rec->cells[0], t.rows[size_t(i)][0]);
        EXPECT_EQ(rec->letters[0], "K");
    }
    expectUnlocked();
}

// T2's +OL must come back as the same text, and NO keeps its leading zeros instead of being read
// as a number.
TEST_F(OpenData, SpreadsheetComesBackWithTheTablesTexts) {
    files::DataTable t = twoChannelSet(4);
    t.rows[3][4] = "+OL";
    const QString path = saveXls("sheet.xls", t);
    open(path, 2);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(listed(), QStringList({"sheet"}));
    EXPECT_EQ(tableRows(), rowsOf(t));
    EXPECT_EQ(column(0), QStringList({"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(grid->Label7[1]->Caption(), "J");
    EXPECT_EQ(logLines(kModeFile).size(), 4);
    expectUnlocked();
}

// The progress window and the table as each piece of a background reading leaves them.
struct Glimpse {
    double value;
    double max;
    bool cancelShown;
    int tableRows;
};

// Three thousand rows give the reader enough work that the observer runs while rows are still to
// come.
TEST_F(OpenData, ASpreadsheetIsReadInTheBackgroundWhileTheBarMoves) {
    const files::DataTable t = twoChannelSet(3000);
    const QString path = saveXls("large.xls", t);
    // Taken before Open; every glimpse must still show this count, since the table is filled only
    // once the whole file is in.
    const int rowsBefore = g->Rows();
    std::vector<Glimpse> seen;
    duringReading([&] {
        FmLoading* loading = forms::FmLoading.peek();
        ASSERT_NE(loading, nullptr);
        const QPushButton* cancel = cancelButton();
        seen.push_back({loading->ProgressBar1->Value(), loading->ProgressBar1->Max(),
                        cancel && !cancel->isHidden(), g->Rows()});
    });
    open(path, 2);

    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(listed(), QStringList({"large"}));
    EXPECT_EQ(tableRows(), rowsOf(t)) << "every row, in file order";
    EXPECT_EQ(logLines(kModeFile).size(), 3000);
    ASSERT_FALSE(seen.empty());
    bool midway = false;
    // Starts at 0, so the first value is checked against the bar's start.
    double last = 0;
    for (const Glimpse& s : seen) {
        EXPECT_GE(s.value, last) << "the bar never goes back";
        last = s.value;
        EXPECT_TRUE(s.cancelShown);
        EXPECT_EQ(s.tableRows, rowsBefore) << "the table changes once the whole file is in";
        // Above its start and below its end: rows were still to come.
        midway = midway || (s.value > 0 && s.value < s.max);
    }
    EXPECT_TRUE(midway) << "the bar moved before the last row arrived";
    EXPECT_EQ(seen.back().value, seen.back().max) << "full once the last row is in";
    expectUnlocked();
}

TEST_F(OpenData, CancelDuringASpreadsheetKeepsWhatWasRecorded) {
    // A text set is opened first, so the test can show that a cancelled spreadsheet leaves its
    // list, table, extremes, review page and log exactly as they were.
    const files::DataTable t = twoChannelSet(3);
    open(saveTxt("good.txt", t), 1);
    const QStringList logBefore = logLines(kModeFile);
    const QString maxBefore = grid->Label20[0]->Caption();
    const QString pageBefore = review->Text1[0]->Text();
    const QString big = saveXls("large.xls", twoChannelSet(3000));

    // Only the first observer call clicks Cancel; a count that stays at 1 shows that no later
    // piece reached the window.
    int pieces = 0;
    duringReading([&] {
        if (++pieces > 1) return;
        QPushButton* cancel = cancelButton();
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    open(big, 2);
    EXPECT_EQ(pieces, 1) << "nothing of the reading reached the window after the Cancel";
    EXPECT_TRUE(messages().isEmpty()) << "a cancel is no failure";
    EXPECT_EQ(listed(), QStringList({"good"}));
    EXPECT_EQ(grid->List1->ListIndex(), 0);
    EXPECT_EQ(tableRows(), rowsOf(t));
    EXPECT_EQ(Module1.set_name, "good");
    EXPECT_EQ(grid->Label20[0]->Caption(), maxBefore);
    EXPECT_EQ(review->Text1[0]->Text(), pageBefore);
    EXPECT_EQ(logLines(kModeFile), logBefore);
    EXPECT_EQ(Module1.work_mode, kModeFile);
    expectUnlocked();

    // The same file opens in full afterwards.
    plat::BackgroundTask::setPieceObserver(nullptr);
    open(big, 2);
    EXPECT_EQ(listed(), QStringList({"good", "large"}));
    // 3000 rows plus header and spare row; the log then holds the first set's 3 records plus 3000.
    EXPECT_EQ(g->Rows(), 3002);
    EXPECT_EQ(logLines(kModeFile).size(), 3003);
}

// Close called from inside the reading ends the mode itself: the list and table are emptied and
// the mode goes idle, while the log keeps only what was there before.
TEST_F(OpenData, CloseDuringASpreadsheetEndsTheReading) {
    open(saveTxt("good.txt", twoChannelSet(3)), 1);
    const QStringList logBefore = logLines(kModeFile);
    const QString big = saveXls("large.xls", twoChannelSet(3000));
    int pieces = 0;
    duringReading([&] {
        // Only the first piece triggers Close; any later piece does nothing.
        if (++pieces == 1) main->mnclose_Click();
    });
    open(big, 2);
    // Close's own short waits may let a further piece in before the reading learns of it.
    EXPECT_GE(pieces, 1);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(Module1.work_mode, kModeIdle);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(tableRows().isEmpty());
    EXPECT_EQ(logLines(kModeFile), logBefore) << "nothing of the file was logged";
    EXPECT_EQ(Module1.file_opening, kFalse);
    EXPECT_FALSE(forms::FmLoading.isLoaded());
    EXPECT_TRUE(main->menu("mnopen")->Enabled());
    EXPECT_TRUE(grid->List1->Enabled());
}

// The 30-character name shows the naming rule: everything from the first dot on is dropped and the
// rest is cut to 24 characters.
TEST_F(OpenData, EachOpenAddsASetAndTheListScrollsToTheNewest) {
    const QString path = saveTxt(QString(30, 'a') + ".data.txt", twoChannelSet(2));
    for (int i = 0; i < 4; ++i)
        open(path, 1);
    const QString name(24, 'a');
    EXPECT_EQ(listed(), QStringList({name, name, name, name}));
    EXPECT_EQ(grid->List1->ListIndex(), 3);
    // The newest set is in view, the list scrolled to the item before it if it must scroll.
    const plat::VbListBox& list = *grid->List1;
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(list.item(3))));
    // TopIndex 1 puts item 2, the one just before the newest, at the top; a list with no scroll
    // range passes either way.
    EXPECT_TRUE(list.TopIndex() == 1 || list.verticalScrollBar()->maximum() == 0)
        << list.TopIndex();
    // Four opens of a two-row set give eight records.
    EXPECT_EQ(logLines(kModeFile).size(), 8) << "every opened set is logged";
    EXPECT_EQ(Module1.work_mode, kModeFile);
    EXPECT_TRUE(messages().isEmpty());
}

// A real-time session with one log record; Open must close it first, and Close removes that mode's
// log.
TEST_F(OpenData, OpeningFromRealTimeClosesItFirst) {
    Module1.work_mode = kModeRealTime;
    writeFile(sets::mode_log_path(kModeRealTime), "\"001\"\r\n");
    open(saveTxt("a.txt", twoChannelSet(1)), 1);
    EXPECT_FALSE(QFile::exists(sets::mode_log_path(kModeRealTime))) << "Close deleted it";
    EXPECT_EQ(Module1.work_mode, kModeFile);
    EXPECT_EQ(listed(), QStringList({"a"}));
}

TEST_F(OpenData, CancelEndsIdleUnlessOpenedSetsAreListed) {
    // nullopt makes the file dialog come back as cancelled.
    dialogs.answerFile(std::nullopt);
    main->mnOpen_Click();
    EXPECT_EQ(Module1.work_mode, kModeIdle);
    EXPECT_TRUE(listed().isEmpty());

    open(saveTxt("a.txt", twoChannelSet(2)), 1);
    const QList<files::GridRow> shown = tableRows();
    // A second cancel, this time with one opened set listed.
    dialogs.answerFile(std::nullopt);
    main->mnOpen_Click();
    // The listed sets stay selectable: that takes the opened-file mode.
    EXPECT_EQ(Module1.work_mode, kModeFile);
    EXPECT_EQ(listed(), QStringList({"a"}));
    EXPECT_EQ(tableRows(), shown);
    EXPECT_TRUE(messages().isEmpty());
}

// A good set is opened first; each refused file after it must leave that set, its log and the
// unlocked state as they were.
TEST_F(OpenData, FilesThatCannotBeTakenAreReportedAndChangeNothing) {
    const files::DataTable t = twoChannelSet(3);
    open(saveTxt("good.txt", t), 1);
    const QStringList logBefore = logLines(kModeFile);
    ASSERT_EQ(logBefore.size(), 3);

    // The test files are an empty file, plain prose, a text file cut in half, a short .xlsx-named
    // file, a sheet short of its last 1024 bytes and the altered workbook.
    writeFile(cwd + "/empty.txt", "");
    writeFile(cwd + "/letter.txt", "Dear reader,\r\nthis is no data file.\r\n");
    const QByteArray good = readBytes(cwd + "/good.txt");
    writeFile(cwd + "/cut.txt", good.left(good.size() / 2));
    writeFile(cwd + "/later.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(300, '\0'));
    const QByteArray sheet = readBytes(saveXls("sheet.xls", t));
    writeFile(cwd + "/broken.xls", sheet.left(sheet.size() - 1024));
    writeFile(cwd + "/crash.xls", crashingWorkbook());
    struct Case {
        const char* name;
        int type;
        const char* detail; // empty: message 1401 alone
    };
    // The empty and missing cases show text 1401 alone; the others add the file name and a reason
    // after a blank line. The sheet.xls-as-text and good.txt-as-spreadsheet cases show that the
    // chosen type decides the reader.
    const Case cases[] = {
        {"empty.txt", 1, ""},
        {"missing.txt", 1, ""},
        {"empty.txt", 2, ""},
        {"letter.txt", 1, "not a data file"},
        {"cut.txt", 1, "incomplete"},
        {"later.xlsx", 2, "2007"},
        {"broken.xls", 2, "damaged"},
        {"crash.xls", 2, "damaged"},
        {"sheet.xls", 1, "not a data file"},
        {"good.txt", 2, "not an Excel"},
    };
    for (const Case& c : cases) {
        // Cleared each round so that messages() holds this case's box alone, which the queued vbOK
        // answers.
        dialogs.shown.clear();
        dialogs.answer(plat::vbOK);
        open(cwd + "/" + c.name, c.type);
        const QStringList shown = messages();
        ASSERT_EQ(shown.size(), 1) << c.name;
        if (*c.detail == '\0') {
            EXPECT_EQ(shown[0], kCannotRead) << c.name;
        } else {
            EXPECT_TRUE(shown[0].startsWith(kCannotRead + "\n\n")) << shown[0].toStdString();
            EXPECT_TRUE(shown[0].contains(c.name)) << shown[0].toStdString();
            EXPECT_TRUE(shown[0].contains(c.detail)) << shown[0].toStdString();
        }
        // msg_text holds the text of the box just shown.
        EXPECT_EQ(Module1.msg_text, shown[0]);
        EXPECT_EQ(listed(), QStringList({"good"})) << c.name;
        EXPECT_EQ(grid->List1->ListIndex(), 0) << c.name;
        EXPECT_EQ(tableRows(), rowsOf(t)) << c.name;
        EXPECT_EQ(Module1.set_name, "good") << c.name;
        EXPECT_EQ(logLines(kModeFile), logBefore) << c.name;
        EXPECT_EQ(Module1.work_mode, kModeFile) << c.name;
        expectUnlocked();
    }
}

// T2 is OFF in row 1 and set in row 2, and only row 1 decides, so channel 2 counts as off: its
// range stays 0 and its boxes keep 123 and -45.
TEST_F(OpenData, AnAbsentChannelKeepsItsLimitBoxes) {
    options->Text3[0]->setText_("123");
    options->Text3[1]->setText_("-45");
    files::DataTable t;
    t.rows = {row(1, "10:00:00", {"20.0", "OFF", "30.0", "31.0", "OFF", "-1.0"}),
              row(2, "10:00:01", {"21.0", "25.0", "30.5", "31.5", "-4.0", "-1.0"})};
    t.letters = {"T", "K", "E", "N"};
    open(saveTxt("t2off.txt", t), 1);
    EXPECT_EQ(Module1.ch_on, (std::array<int16_t, 4>{kTrue, kFalse, kTrue, kTrue}));
    EXPECT_EQ(Module1.range_hi[1], 0.0f);
    EXPECT_EQ(Module1.range_lo[1], 0.0f);
    EXPECT_EQ(options->Text3[0]->Text(), "123");
    EXPECT_EQ(options->Text3[1]->Text(), "-45");
    // diff12 is off with T2 and T1-T2 both OFF in row 1, while T3-T4 reads -1.0 and diff34 is on.
    EXPECT_EQ(Module1.diff12_on, kFalse);
    EXPECT_EQ(Module1.diff34_on, kTrue);
    EXPECT_EQ(Module1.ch_type[0], 2);
    EXPECT_EQ(Module1.ch_type[3], 6);
}

// With no rows, row 1 is blank, so no cell reads OFF and every channel and difference counts as
// on. The letters clear, the types stay, the page is 0 and the log exists but is empty.
TEST_F(OpenData, AFileWithoutRowsCountsEveryChannelPresent) {
    Module1.ch_type = {3, 3, 3, 3};
    grid->Label7[0]->setCaption("J"); // left from an earlier set
    open(saveTxt("norows.txt", files::DataTable{}), 1);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(listed(), QStringList({"norows"}));
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(Module1.ch_on, (std::array<int16_t, 4>{kTrue, kTrue, kTrue, kTrue}));
    EXPECT_EQ(Module1.diff12_on, kTrue);
    EXPECT_EQ(Module1.diff34_on, kTrue);
    EXPECT_EQ(grid->Label7[0]->Caption(), "") << "no letters without rows";
    EXPECT_EQ(Module1.ch_type, (std::array<int16_t, 4>{3, 3, 3, 3}));
    EXPECT_EQ(review->Text1[0]->Text(), "0");
    EXPECT_TRUE(logLines(kModeFile).isEmpty());
}

// The cases fit 25 rows to a page at interval 1: 100 rows fill page 4 and one more row starts page
// 5; at interval 2, the 101 rows end on page 3.
TEST_F(OpenData, TheReviewGraphTurnsToTheLastPage) {
    struct Case {
        int rows;
        const char* interval;
        const char* page;
    };
    const Case cases[] = {{100, "1", "4"}, {101, "1", "5"}, {101, "2", "3"}, {25, "1", "1"}};
    for (const Case& c : cases) {
        review->Text1[2]->setText_(c.interval);
        open(saveTxt(QString("rows%1.txt").arg(c.rows), twoChannelSet(c.rows)), 1);
        EXPECT_EQ(review->Text1[0]->Text(), c.page) << c.rows << " rows at " << c.interval;
        EXPECT_EQ(g->Rows(), c.rows + 2);
    }
}

// The set's letters are given as X and S; X is no known letter, so channel 1 keeps type 4, while S
// gives 5.
TEST_F(OpenData, TypeLettersComeFromTheLastRow) {
    Module1.ch_type = {4, 4, 4, 4};
    files::DataTable t = twoChannelSet(2);
    t.letters = {"X", "S", "", ""};
    open(saveTxt("letters.txt", t), 1);
    EXPECT_EQ(Module1.ch_type[0], 4) << "an unknown letter leaves the type";
    EXPECT_EQ(Module1.ch_type[1], 5);
}

} // namespace

namespace {

// Counts the pixels of the given VB colour, with the top byte masked off on both sides; a count
// above zero shows that a curve in that colour was drawn.
int pixelsOf(const QImage& image, uint32_t vbColour) {
    const QRgb want = plat::vbColor(vbColour).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

// The second set, 10 rows, still ends on page 1, the same page as the first set, and its T1 curve
// must be drawn there as well.
TEST_F(OpenData, ASetOnTheSamePageAsTheLastIsDrawnToo) {
    const uint32_t t1 = options->Picture2[2]->BackColor();
    open(saveTxt("first.txt", twoChannelSet(20)), 1);
    ASSERT_EQ(review->Text1[0]->Text(), "1");
    EXPECT_GT(pixelsOf(review->Picture1->image(), t1), 0) << "the first set's T1 curve";
    open(saveTxt("second.txt", twoChannelSet(10)), 1);
    ASSERT_EQ(review->Text1[0]->Text(), "1");
    EXPECT_GT(pixelsOf(review->Picture1->image(), t1), 0) << "the second set's T1 curve";
}

} // namespace

namespace {

// The text before the path is 1401 and the reasons are 1447 to 1450, all read from the language
// file that set_Language loads once lang_id is 2052.
TEST_F(OpenData, TheReasonAFileCannotBeTakenIsInTheUsersLanguage) {
    const files::DataTable t = twoChannelSet(3);
    const QString good = saveTxt("good.txt", t);
    const QByteArray sheet = readBytes(saveXls("sheet.xls", t));
    writeFile(cwd + "/letter.txt", "Dear reader,\r\nthis is no data file.\r\n");
    // Half of good.txt's bytes, so the file ends partway through its data.
    writeFile(cwd + "/cut.txt", readBytes(good).left(readBytes(good).size() / 2));
    writeFile(cwd + "/later.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(300, '\0'));
    writeFile(cwd + "/broken.xls", sheet.left(sheet.size() - 1024));
    // The language step once more, with a language whose file has the reasons.
    writeFile(root + "/data/Language/2052.txt",
              QString::fromUtf8("1401;无法读取;\r\n1447;不是数据文件;\r\n1448;不完整;\r\n"
                                "1449;已损坏;\r\n1450;较新的工作簿;\r\n")
                  .toUtf8());
    Module1.lang_id = 2052;
    forms::form1->set_Language();
    const struct {
        const char* name;
        int type;
        const char* reason;
    } cases[] = {{"letter.txt", 1, "不是数据文件"},
                 {"cut.txt", 1, "不完整"},
                 {"broken.xls", 2, "已损坏"},
                 {"later.xlsx", 2, "较新的工作簿"}};
    for (const auto& c : cases) {
        dialogs.shown.clear();
        dialogs.answer(plat::vbOK);
        open(cwd + "/" + c.name, c.type);
        ASSERT_EQ(messages().size(), 1) << c.name;
        // Text 1401, a blank line, the full path, a newline and then the reason.
        EXPECT_EQ(messages()[0], QString::fromUtf8("无法读取\n\n") + cwd + "/" + c.name + "\n" +
                                     QString::fromUtf8(c.reason));
    }
}

} // namespace
