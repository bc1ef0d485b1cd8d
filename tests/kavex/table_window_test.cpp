// The table window and the main window's Open, Save, Print and table-to-graph commands, driven
// through the main window with scripted file, print and modal dialogs: opening table files
// (good, odd and unreadable), saving rows, turning a table into a graph, printing to PDF, and
// the Save command on graph windows. Also the screenshot of a table window.

#include "kavex/files/graphexport.h"
#include "kavex/files/graphfiles.h"
#include "kavex/files/graphscope.h"
#include "kavex/files/tablecommands.h"
#include "kavex/files/tablefile.h"
#include "kavex/files/tableopensave.h"
#include "kavex/files/tablewindow.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/graphtext.h"
#include "kavex/graph/initgraph.h"
#include "kavex/graph/modal.h"
#include "platform/chart/chartfile.h"
#include "platform/printer_pdf.h"

#include "kavex_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <unistd.h>

using namespace kavex;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file reads like an empty one;
// tests that expect an empty file also check that it exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates any old content and is true only when the open succeeds and every byte is written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

} // namespace

// Builds one main window per test with its documents folder under the fixture's root, and routes
// every modal dialog through scripted answers that are used in the order they were queued. Scripts
// must be queued before the command that shows the dialog, because the dialogs run inside that
// command's call.
class TableWindowTest : public KavexTest {
protected:
    // Order matters: the window is shown and exposed, then the start-up children are waited for
    // and closed, and only then are dialogs scripted, so start-up dialogs never use a test's
    // answers.
    void SetUp() override {
        KavexTest::SetUp();
        docs = root + "/docs/Kavex";
        QDir().mkpath(docs);
        frm = new TfrmMain();
        frm->resize(1000, 700);
        // The trailing slash is kept; the dialog tests compare the requested folder with docs +
        // "/".
        frm->DocumentsFolder = docs + "/";
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
        // The start opens the front panel and the real-time graph; the tests begin without
        // children and without polling.
        ASSERT_TRUE(waitUntil([this] { return frm->formShown(); }));
        // Polling is stopped so that timer work cannot open windows or dialogs while a test runs.
        frm->MainTimer->setEnabled(false);
        for (QMdiSubWindow* sub : frm->mdiArea()->subWindowList())
            sub->close();
        // Closed subwindows are deleted later; delivering the pending deletions first lets the
        // empty-list check pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(frm->mdiArea()->subWindowList().isEmpty());
        resetGraphUnit();
        // Holds the last save name between saves (the save test sees the previous file name as the
        // default), so it is cleared here and in TearDown to keep tests independent.
        saveDialog1() = {};
        // From here on a modal dialog is answered by runDialog instead of waiting for a user.
        setModalRunner([this](QDialog& d) { return runDialog(d); });
    }

    void TearDown() override {
        // The runner is removed before the checks, so a dialog shown during teardown cannot use an
        // answer queued for the test.
        setModalRunner({});
        saveDialog1() = {};
        // An answer left over means a dialog the test expected never appeared.
        EXPECT_TRUE(modalAnswers.empty()) << modalAnswers.size() << " modal answers unused";
        EXPECT_EQ(dialogs.pendingFileAnswers(), 0u);
        EXPECT_EQ(dialogs.pendingPrintAnswers(), 0u);
        KavexTest::TearDown();
    }

    // ---- modal dialogs: each answer checks the dialog it gets ----
    std::deque<std::function<int(QDialog&)>> modalAnswers;
    QStringList modalShown; // window titles

    // Records the title, then uses the oldest queued answer. With no answer left the test fails
    // and the dialog is rejected, so the command under test runs on instead of blocking.
    int runDialog(QDialog& d) {
        modalShown << d.windowTitle();
        if (modalAnswers.empty()) {
            ADD_FAILURE() << "unexpected modal dialog " << d.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        auto answer = std::move(modalAnswers.front());
        modalAnswers.pop_front();
        return answer(d);
    }

    // The chooser answers with one of its results; its captions are kept.
    QStringList chooserCaptions;
    // Queues an answer that only accepts the open/save chooser: it records the caption and the
    // three button texts, then returns the given result (kSingle, kCancel). Any other dialog fails
    // the check and is rejected.
    void chooser(int result) {
        modalAnswers.push_back([this, result](QDialog& d) {
            auto* c = qobject_cast<TfrmOpenSave*>(&d);
            EXPECT_NE(c, nullptr) << "expected the chooser, got " << d.windowTitle().toStdString();
            if (!c) return int(QDialog::Rejected);
            chooserCaptions = {c->windowTitle(), c->btnOpenSets->text(),
                               c->btnOpenSingleSet->text(), c->Button1->text()};
            return result;
        });
    }

    // The range dialog of a table save: "&All", or "&Select" with the two texts; OK or Cancel.
    struct RangeSeen {
        QString caption, from, to;
        // Starts true, so a test that expects false also shows that a range dialog was really met.
        bool unitsShown = true;
    };
    RangeSeen rangeSeen;
    // Queues an answer for the range dialog of a table save: "&All" checks radAll, otherwise radNo
    // with the two texts. The parameters are captured by value because the answer runs later.
    void range(bool all, const QString& from = {}, const QString& to = {}, bool ok = true) {
        modalAnswers.push_back([=, this](QDialog& d) {
            auto* s = qobject_cast<TfrmScope*>(&d);
            EXPECT_NE(s, nullptr) << "expected the range dialog";
            if (!s) return int(QDialog::Rejected);
            // Read before anything is changed, so from and to are the dialog's defaults, e.g. "1"
            // and "1" for a table with one blank row, or "4" as the last row of a four-row table.
            rangeSeen = {s->windowTitle(), s->edtSelFrom->text(), s->edtSelTo->text(),
                         !s->RadioButton1->isHidden() || !s->RadioButton2->isHidden()};
            if (all) {
                s->radAll->setChecked(true);
            } else {
                s->radNo->setChecked(true);
                s->edtSelFrom->setText(from);
                s->edtSelTo->setText(to);
            }
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    // A failed write is only recorded as a test failure; the path is still returned so the test
    // can go on.
    QString docFile(const QString& name, const QByteArray& bytes) {
        const QString path = docs + "/" + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    TfrmList* activeTable() const {
        // Null when there is no active subwindow or when its widget is not a table window.
        QMdiSubWindow* sub = frm->mdiArea()->currentSubWindow();
        return sub ? asTableWindow(sub->widget()) : nullptr;
    }
    TfrmGraph* activeGraph() const {
        QMdiSubWindow* sub = frm->mdiArea()->currentSubWindow();
        return sub ? asGraphWindow(sub->widget()) : nullptr;
    }
    // inherits() needs the namespace-qualified class name, e.g. "kavex::TfrmList".
    int windowsOf(const char* className) const {
        int n = 0;
        for (QMdiSubWindow* s : frm->mdiArea()->subWindowList())
            if (s->widget() && s->widget()->inherits(className)) ++n;
        return n;
    }

    // The Open command with "single file" and the given file.
    void openThroughMenu(const QString& path) {
        // Both answers are queued before the click: the chooser answers "single file", then the
        // open dialog returns the path with type 1.
        chooser(TfrmOpenSave::kSingle);
        dialogs.answerFile(plat::FileDialogAnswer{path, 1});
        frm->menu("Open1")->click();
    }
    TfrmList* openTable(const QString& path) {
        openThroughMenu(path);
        // Whatever table is active after the open, or null when none is.
        return activeTable();
    }

    // The Save command on the active window, with the save dialog's answer and the range.
    void saveAs(const QString& path, int filterIndex = 1) {
        // Only the save dialog's answer; the caller queues the range and triggers Save itself.
        dialogs.answerFile(plat::FileDialogAnswer{path, filterIndex});
    }

    std::vector<QStringList> gridRows(const TfrmList* t) const {
        // Row 0 of the result is the header row, so a table with n data rows gives RowCount() == n
        // + 1.
        return t->rows(0, t->RowCount() - 1);
    }

    QString docs;
};

// ---- Open ----

TEST_F(TableWindowTest, OpeningATableFileFillsANewTableWindow) {
    // The first line ends with a separator, the second does not, and the third has an empty T1 and
    // more than six fields.
    const QString path = docFile("run1.txt", "2024/03/01\t10:00:00\t25.3\t-5.0\tOL\t100.0\t\r\n"
                                             "2024/03/01\t10:00:02\t25.4\t-5.1\t0.0\t99.9\r\n"
                                             "2024/03/01\t10:00:04\t\t1\t2\t3\t4\t5\t6\r\n");
    TfrmList* t = openTable(path);
    ASSERT_NE(t, nullptr);

    // The chooser as Open shows it, then the open dialog with the graph save dialog's types.
    EXPECT_EQ(chooserCaptions, (QStringList{"Open File", "Open a data set collection file(*.CH4)",
                                            "Open single data file(*.TXT,*.CSV,*.GHF)", "Cancel"}));
    // The chooser is followed by exactly one file dialog.
    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    const plat::FileDialogRequest& req = dialogs.fileShown[0];
    EXPECT_EQ(req.mode, plat::FileDialogRequest::Open);
    // The open dialog offers three types, the graph file first and the comma table third.
    ASSERT_EQ(req.filters.size(), 3u);
    EXPECT_EQ(req.filters[0].name, "Graph file(*.ghf,only for Kavex)");
    EXPECT_EQ(req.filters[2].patterns, "*.CSV");
    EXPECT_EQ(req.defaultSuffix, "ghf");
    EXPECT_EQ(req.folder, docs + "/");
    EXPECT_TRUE(req.defaultName.isEmpty());

    EXPECT_EQ(t->windowTitle(), QFileInfo(path).absoluteFilePath());
    // One header row plus the three data rows.
    EXPECT_EQ(t->RowCount(), 4);
    const std::vector<QStringList> rows = gridRows(t);
    EXPECT_EQ(rows[0], (QStringList{"No", "Date", "Time", "T1", "T2", "T3", "T4"}));
    EXPECT_EQ(rows[1], (QStringList{"1", "2024/03/01", "10:00:00", "25.3", "-5.0", "OL", "100.0"}));
    // The text export's lines (no closing separator) read the same.
    EXPECT_EQ(rows[2], (QStringList{"2", "2024/03/01", "10:00:02", "25.4", "-5.1", "0.0", "99.9"}));
    // An empty field stays empty; fields after the sixth are dropped.
    EXPECT_EQ(rows[3], (QStringList{"3", "2024/03/01", "10:00:04", "", "1", "2", "3"}));
    // The header is the grid's column header; no cell can be edited.
    EXPECT_EQ(t->Grid1->horizontalHeaderItem(4)->text(), "T2");
    EXPECT_EQ(t->Grid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The row height is fixed.
    EXPECT_EQ(t->Grid1->rowHeight(0), 18);
    // The active table window enables "Output Tabular to graph".
    EXPECT_TRUE(frm->btnOutputToGraph->isEnabled());
    // The chooser was the only modal dialog; the open file dialog goes through the scripted dialog
    // service, not the modal runner.
    EXPECT_EQ(modalShown, (QStringList{"Open File"}));
}

// The first line holds no tab, so no line is read: the table has its header and a single row of
// seven empty cells.
TEST_F(TableWindowTest, AFirstLineWithoutSeparatorGivesAnEmptyTable) {
    TfrmList* t =
        openTable(docFile("heading.txt", "Date Time T1 T2\r\n2024/03/01\t10:00:00\t\r\n"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RowCount(), 2);
    EXPECT_EQ(t->rowCells(1), QStringList(7, QString()));

    // Nothing to graph.
    dialogs.answer(plat::vbOK);
    // With no readable row, the command only shows a message, answered by the queued OK, and no
    // graph window appears.
    frm->btnOutputToGraph->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "No data to graph !");
    EXPECT_EQ(windowsOf("kavex::TfrmGraph"), 0);

    // Saved with "&All": one line of six separators.
    saveAs(docs + "/empty.txt");
    // Saving "&All" from the blank table writes one line of six separators and a line end.
    range(true);
    frm->menu("Save1")->click();
    EXPECT_EQ(readAll(docs + "/empty.txt"), "\t\t\t\t\t\t\r\n");
    EXPECT_EQ(rangeSeen.caption, "Save File");
    EXPECT_EQ(rangeSeen.from, "1");
    EXPECT_EQ(rangeSeen.to, "1");
    // The units radio buttons are hidden in the range dialog of a table save.
    EXPECT_FALSE(rangeSeen.unitsShown);
}

TEST_F(TableWindowTest, ReadingEndsAtTheFirstEmptyLineAndCommaFilesSplitAtCommas) {
    // An upper-case .CSV name still splits at commas, and the empty third line ends the reading,
    // so the fourth line is not read.
    TfrmList* t = openTable(docFile("run2.CSV", "2024/03/01,10:00:00,1,2,3,4,\r\n"
                                                "2024/03/01,10:00:01,5,6,7,8,\r\n"
                                                "\r\n"
                                                "2024/03/01,10:00:02,9,9,9,9,\r\n"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RowCount(), 3);
    // Cells takes the column first: column 6 of row 2 is the second line's T4.
    EXPECT_EQ(t->Cells(6, 2), "8");

    // A .txt file with commas has no tab: no rows.
    TfrmList* u = openTable(docFile("commas.txt", "2024/03/01,10:00:00,1,2,3,4,\r\n"));
    ASSERT_NE(u, nullptr);
    EXPECT_NE(u, t);
    EXPECT_EQ(u->RowCount(), 2);
    EXPECT_EQ(windowsOf("kavex::TfrmList"), 2);
}

TEST_F(TableWindowTest, FilesThatCannotBeOpenedMakeNoWindow) {
    // Missing, a folder, and other extensions: no window, no message.
    openThroughMenu(docs + "/missing.txt");
    openThroughMenu(docs);
    QDir().mkpath(docs + "/folder.txt");
    openThroughMenu(docs + "/folder.txt");
    openThroughMenu(docFile("notes.doc", "a\tb\r\n"));
    EXPECT_EQ(frm->mdiArea()->subWindowList().size(), 0);
    EXPECT_TRUE(dialogs.shown.empty());

    // A cancelled chooser or file dialog does nothing either.
    chooser(TfrmOpenSave::kCancel);
    frm->menu("Open1")->click();
    chooser(TfrmOpenSave::kSingle);
    dialogs.answerFile(std::nullopt);
    frm->SpeedButton1->trigger();
    EXPECT_EQ(frm->mdiArea()->subWindowList().size(), 0);
}

TEST_F(TableWindowTest, ATableFileTooLargeToOpenIsReportedWithItsNameAndTheLimit) {
    const QString path = docs + "/huge.txt";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit is enough; resize leaves a sparse file, so nothing has to be
        // written.
        ASSERT_TRUE(f.resize(kTableMaxFileSize + 1)); // sparse: no time or disk spent on it
    }
    // Queued before the open, because the message is shown inside the open.
    dialogs.answer(plat::vbOK);
    openThroughMenu(path);
    EXPECT_EQ(frm->mdiArea()->subWindowList().size(), 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "The file " + QDir::toNativeSeparators(path) +
                                         " is too large to open as a table: a table file may "
                                         "hold at most 64 MB.");
}

// Each line has five fields and a closing tab, so T4 is empty, and the time column holds the
// zero-based line number: row r shows r - 1.
TEST_F(TableWindowTest, ALongFileFillsEveryRowInOrder) {
    // Several of the batches the grid is filled in, and a last one that is not full.
    constexpr int kRows = 4'321;
    QByteArray text;
    for (int i = 0; i < kRows; ++i)
        text += "2024/03/01\t" + QByteArray::number(i) + "\t1\t2\t3\t\r\n";
    const QString path = docFile("many.txt", text);
    // Opens directly with a tab separator, without the chooser or the file dialog.
    TfrmList* t = OpenTableFile(path, u'\t');
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->RowCount(), kRows + 1);
    // Samples both ends and the rows on either side of 2000 and 4000, so a row lost or repeated at
    // a batch edge shows up.
    for (int r : {1, 2, 1999, 2000, 2001, 4000, kRows}) {
        EXPECT_EQ(t->rowCells(r), (QStringList{QString::number(r), "2024/03/01",
                                               QString::number(r - 1), "1", "2", "3", ""}))
            << r;
        // The number column is not part of a selection.
        const QTableWidgetItem* number = t->Grid1->item(r - 1, 0);
        ASSERT_NE(number, nullptr);
        EXPECT_FALSE(number->flags() & Qt::ItemIsSelectable) << r;
    }
    // The progress window is gone once the open returns.
    EXPECT_TRUE(frm->findChildren<TfrmScope*>().isEmpty());
}

TEST_F(TableWindowTest, CancelInTheOpenProgressEndsTheReadingAndKeepsTheRows) {
    QByteArray text;
    for (int i = 0; i < 50; ++i)
        text += "2024/03/01\t10:00:" + QByteArray::number(i).rightJustified(2, '0') +
                "\t1\t2\t3\t4\t\r\n";
    const QString path = docFile("long.txt", text);
    QStringList progressSeen;
    // Pressed while the first line's window messages run.
    QTimer::singleShot(0, frm, [&] {
        for (TfrmScope* s : frm->findChildren<TfrmScope*>()) {
            progressSeen << s->windowTitle() << s->SText1->text()
                         << (s->BitBtn2->isHidden() ? "no cancel" : "cancel");
            s->BitBtn2->click();
        }
    });
    TfrmList* t = OpenTableFile(path, u'\t');
    ASSERT_NE(t, nullptr);
    // The counter reads "1" because the cancel came after the first line.
    EXPECT_EQ(progressSeen, (QStringList{"Open Progress", "1", "cancel"}));
    // The header and the one line read before the cancel are kept.
    EXPECT_EQ(t->RowCount(), 2);
    EXPECT_EQ(t->Cells(2, 1), "10:00:00");
    // The progress window is gone.
    EXPECT_TRUE(frm->findChildren<TfrmScope*>().isEmpty());
}

TEST_F(TableWindowTest, ClosingTheTableWhileItFillsStopsTheReading) {
    QByteArray text;
    for (int i = 0; i < 20; ++i)
        text += "2024/03/01\t10:00:00\t1\t2\t3\t4\t\r\n";
    const QString path = docFile("closing.txt", text);
    // Closes the new table window while it is being filled; the open then returns null instead of
    // a window that is about to be destroyed.
    QTimer::singleShot(0, frm, [&] {
        if (QMdiSubWindow* sub = frm->mdiArea()->currentSubWindow()) sub->close();
    });
    EXPECT_EQ(OpenTableFile(path, u'\t'), nullptr);
    // Delivers the pending deletion so that the count below sees the window gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windowsOf("kavex::TfrmList"), 0);
    EXPECT_TRUE(frm->findChildren<TfrmScope*>().isEmpty());
}

// ---- Save ----

TEST_F(TableWindowTest, SavingWritesTheChosenRowsWithTheSeparatorOfTheName) {
    TfrmList* t = openTable(docFile("in.txt", "2024/03/01\t10:00:00\t1.0\t2.0\t3.0\t4.0\t\r\n"
                                              "2024/03/01\t10:00:01\t1.1\tOL\t3.1\t4.1\t\r\n"
                                              "2024/03/01\t10:00:02\t1.2\t2.2\t3.2\t4.2\t\r\n"
                                              "2024/03/01\t10:00:03\t1.3\t2.3\t3.3\t4.3\t\r\n"));
    ASSERT_NE(t, nullptr);
    const QByteArray line1 = "2024/03/01\t10:00:00\t1.0\t2.0\t3.0\t4.0\t\r\n";
    const QByteArray line2 = "2024/03/01\t10:00:01\t1.1\tOL\t3.1\t4.1\t\r\n";
    const QByteArray line3 = "2024/03/01\t10:00:02\t1.2\t2.2\t3.2\t4.2\t\r\n";
    const QByteArray line4 = "2024/03/01\t10:00:03\t1.3\t2.3\t3.3\t4.3\t\r\n";
    // Takes its own copy, so the tab lines stay unchanged for the other cases.
    auto commas = [](QByteArray b) { return b.replace('\t', ','); };

    struct Case {
        const char* name;
        int filterIndex;
        bool all;
        const char* from;
        const char* to;
        QByteArray expected;
    } const cases[] = {
        {"all.txt", 1, true, "", "", line1 + line2 + line3 + line4},
        // The name decides, not the type chosen in the dialog.
        {"tab-type.CSV", 1, true, "", "", commas(line1 + line2 + line3 + line4)},
        {"csv-type.txt", 2, true, "", "", line1 + line2 + line3 + line4},
        {"no-point-csv", 1, true, "", "", commas(line1 + line2 + line3 + line4)},
        // Reversed, negative and too large limits; a first of 0.
        {"rev.txt", 1, false, "3", "2", line2 + line3},
        {"neg.txt", 1, false, "-3", "4", line3 + line4},
        {"big.txt", 1, false, " 2 ", "99", line2 + line3 + line4},
        {"zero.txt", 1, false, "0", "1", line1},
        {"zerozero.txt", 1, false, "0", "0", ""},
        // One row beyond the last: an empty file.
        {"beyond.txt", 1, false, "5", "9", ""},
    };
    // Each case queues the save dialog's answer and the range, then saves through the toolbar
    // button. The file's separator follows the name ("no-point-csv" ends in "csv" and gets
    // commas). Reversed limits are swapped, "-3" to "4" writes rows 3 and 4, blanks are trimmed,
    // and 99 stops at the last row. "0".."0" and a start one past the last row (5 on four rows)
    // both write an empty file that still exists.
    for (const Case& c : cases) {
        const QString path = docs + "/" + c.name;
        saveAs(path, c.filterIndex);
        range(c.all, c.from, c.to);
        frm->SpeedButton2->trigger();
        EXPECT_TRUE(QFileInfo::exists(path)) << c.name;
        EXPECT_EQ(readAll(path), c.expected) << c.name;
    }
    // The range dialog proposes the table's last row, 4, as the end.
    EXPECT_EQ(rangeSeen.to, "4");
    // The save dialog: the table's types, the last name and type, the documents folder.
    const plat::FileDialogRequest& req = dialogs.fileShown.back();
    EXPECT_EQ(req.mode, plat::FileDialogRequest::Save);
    ASSERT_EQ(req.filters.size(), 2u);
    EXPECT_EQ(req.filters[1].name, "EXCEL file format(*.CSV,seperated by comma) ");
    EXPECT_EQ(req.defaultSuffix, "TXT");
    EXPECT_EQ(req.defaultName, "zerozero.txt");
    EXPECT_EQ(req.folder, docs + "/");
    // None of these ranges causes a message.
    EXPECT_TRUE(dialogs.shown.empty());
    // The table itself is unchanged.
    EXPECT_EQ(t->RowCount(), 5);
}

TEST_F(TableWindowTest, BadRangesAndCancelledDialogsWriteNothing) {
    TfrmList* t = openTable(docFile("in.txt", "a\tb\t\r\nc\td\t\r\n"));
    ASSERT_NE(t, nullptr);
    const QString out = docs + "/out.txt";

    // Not integers.
    for (const char* bad : {"1.5", "12,5", "", "x"}) {
        saveAs(out);
        range(false, bad, "2");
        dialogs.answer(plat::vbOK);
        frm->menu("Save1")->click();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().text, "invalid integer") << bad;
    }
    // More than one row beyond the last.
    saveAs(out);
    // On a two-row table, 4 is two rows past the end, which is refused with a fifth message.
    range(false, "4", "9");
    dialogs.answer(plat::vbOK);
    frm->menu("Save1")->click();
    EXPECT_EQ(dialogs.shown.size(), 5u);
    // The range dialog cancelled; the save dialog cancelled (no range dialog then).
    saveAs(out);
    // Cancelling the range dialog writes nothing. Then the save dialog is cancelled with no range
    // answer queued, so a range dialog there would fail the test.
    range(true, {}, {}, false);
    frm->menu("Save1")->click();
    dialogs.answerFile(std::nullopt);
    frm->menu("Save1")->click();
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(dialogs.shown.size(), 5u);
}

TEST_F(TableWindowTest, AFileThatCannotBeWrittenIsReportedAndAnOldOneKept) {
    TfrmList* t = openTable(docFile("in.txt", "a\tb\t\r\n"));
    ASSERT_NE(t, nullptr);
    saveAs(docs + "/no/such/folder/out.txt");
    range(true);
    dialogs.answer(plat::vbOK);
    // The message comes once the progress window has gone, not behind it.
    QStringList underTheMessage;
    dialogs.onMessage = [&underTheMessage](const plat::MessageRequest&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmScope*>(w) && w->isVisible()) underTheMessage << w->windowTitle();
    };
    frm->menu("Save1")->click();
    dialogs.onMessage = nullptr;
    EXPECT_EQ(underTheMessage, QStringList());
    EXPECT_FALSE(QFileInfo::exists(docs + "/no/such/folder/out.txt"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The message starts with the native path and goes on with the system's error text, which
    // differs by platform, so only the start is compared.
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(
        "The file " + QDir::toNativeSeparators(docs + "/no/such/folder/out.txt") +
        " could not be saved: "))
        << dialogs.shown[0].text.toStdString();

    // The table file functions themselves: a failure leaves the file as it was.
    const QString kept = docFile("kept.txt", "old");
    // The file is read-only and the folder cannot take new entries, so the write fails whether it
    // replaces the file in place or through a new file.
    QFile::setPermissions(kept, QFileDevice::ReadOwner);
    QFile::setPermissions(docs, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    const bool wrote = writeTableFile(kept, {{"1", "x"}}, u'\t', &error);
    // Write permission is restored before the checks, so a failed check cannot leave a folder that
    // cannot be cleaned up.
    QFile::setPermissions(docs,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop root, so the failure is only expected for other users.
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(kept), "old");
    }
    // Cancel after the second line keeps two lines.
    const QString part = docs + "/part.txt";
    // The callback gets the line number after each line and true stops the write. The first entry
    // of each row is not written: {"1", "a"} becomes "a" followed by six commas (one closing each
    // of the six cells).
    EXPECT_TRUE(writeTableFile(part, {{"1", "a"}, {"2", "b"}, {"3", "c"}}, u',', &error,
                               [](int line) { return line == 2; }));
    EXPECT_EQ(readAll(part), "a,,,,,,\r\nb,,,,,,\r\n");
}

// Save, Print and table-to-graph with no active window: since any unscripted dialog fails the
// test, none may appear.
TEST_F(TableWindowTest, NoActiveWindowMeansNothingToDo) {
    // No dialog may appear (unscripted ones fail the test).
    frm->menu("Save1")->click();
    frm->menu("Print1")->click();
    // The button is enabled by hand, because nothing active would enable it.
    frm->btnOutputToGraph->setEnabled(true);
    frm->btnOutputToGraph->trigger();
    EXPECT_TRUE(dialogs.fileShown.empty());
    EXPECT_TRUE(dialogs.printShown.empty());
    EXPECT_TRUE(modalShown.isEmpty());
}

// ---- table to graph ----

TEST_F(TableWindowTest, AGraphExportTurnsBackIntoTheSameGraph) {
    // A chart of five points two seconds apart, exported as text by the graph window's export.
    plat::ChartState chart;
    // Five points two seconds apart from 23:59:57, so the last two fall on the next day. T1 and T2
    // go through one decimal in the export (20.04 becomes 20.0, -5.06 becomes -5.1). T3 is 1500 at
    // point 2 and T4 is 9999 at point 4; both come back as 9999.
    chart.setSubsets(4);
    chart.setPoints(5);
    const double start = *tableTimeStamp("2024/03/01", "23:59:57");
    for (int p = 0; p < 5; ++p) {
        chart.setX(-1, p, start + 2.0 * p / 86400.0);
        chart.setY(0, p, 20.04f + p);
        chart.setY(1, p, -5.06f - p);
        chart.setY(2, p, p == 2 ? 1500.0f : 100.0f);
        chart.setY(3, p, p == 4 ? 9999.0f : 0.0f);
    }
    ExportRange all;
    // The range is one-based and inclusive, so 1..5 covers all five points.
    all.first = 1;
    all.last = 5;
    const QString path =
        docFile("export.txt", exportText(chart, all, u'\t', TemperatureUnit::Celsius, u'.'));

    TfrmList* t = openTable(path);
    ASSERT_NE(t, nullptr);
    // The header and the five exported lines.
    EXPECT_EQ(t->RowCount(), 6);
    frm->btnOutputToGraph->trigger();
    TfrmGraph* g = activeGraph();
    ASSERT_NE(g, nullptr);
    // The new graph takes the table's title and becomes the active window.
    EXPECT_EQ(g->windowTitle(), t->windowTitle());
    EXPECT_FALSE(g->isHidden());
    // The graph window's activation disables the button again.
    EXPECT_FALSE(frm->btnOutputToGraph->isEnabled());

    const plat::ChartState& s = g->PESGraph1->state();
    EXPECT_EQ(s.subsets(), 4);
    ASSERT_EQ(s.points(), 5);
    // The x range runs from the first to the last time stamp: four intervals of two seconds give
    // start + 8 s.
    EXPECT_DOUBLE_EQ(s.manualMinX, start);
    EXPECT_NEAR(s.manualMaxX, start + 8.0 / 86400.0, 1e-9);
    for (int p = 0; p < 5; ++p) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(std::llround(s.x(c, p) * 86400.0), std::llround(start * 86400.0) + 2 * p);
        EXPECT_NEAR(s.y(0, p), 20.0f + p, 1e-4);
        EXPECT_NEAR(s.y(1, p), -5.1f - p, 1e-4);
        EXPECT_EQ(s.y(2, p), p == 2 ? 9999.0f : 100.0f);
        EXPECT_EQ(s.y(3, p), p == 4 ? 9999.0f : 0.0f);
    }
    // The figures of the new graph.
    EXPECT_EQ(g->txtDataNo->text(), "5");
    EXPECT_EQ(g->txtStartTime->text(), "2024/03/01 23:59:57");
    // The largest T1 is 20.04 + 4, printed as 24.0 at the last point, 23:59:57 + 8 s, which is
    // 00:00:05 on the next day.
    EXPECT_EQ(g->txtT1Max->text(), "24.0@2024/03/02 00:00:05");
    // Four stacked axes: no crosses or texts.
    EXPECT_FALSE(g->ToolButton5->isEnabled());
    EXPECT_FALSE(g->ToolButton9->isEnabled());
    // The table stays.
    EXPECT_EQ(windowsOf("kavex::TfrmList"), 1);
}

// A date or time that cannot be read in the first or last row stops the graph with a message
// naming the cells, while rows in between that cannot be read are left empty.
TEST_F(TableWindowTest, UnreadableFirstOrLastRowsMakeNoGraphAndBadRowsInBetweenAreSkipped) {
    const QByteArray good1 = "2024/03/01\t10:00:00\t1\t2\t3\t4\t\r\n";
    const QByteArray bad = "2024/03/01\tnoon\t5\t6\t7\t8\t\r\n";
    const QByteArray badCell = "2024/03/01\t10:00:02\t9\t12,5\t11\t12\t\r\n";
    const QByteArray good2 = "2024/03/01\t10:00:03\t13\t14\t15\t16\t\r\n";

    struct Case {
        QByteArray text;
        const char* message;
    } const cases[] = {
        {bad + good2, "'2024/03/01 noon' is not a valid date and time"},
        {good1 + good2 + bad, "'2024/03/01 noon' is not a valid date and time"},
        {"2024/13/01\t10:00:00\t1\t2\t3\t4\t\r\n",
         "'2024/13/01 10:00:00' is not a valid date and time"},
    };
    // Each case rewrites the same bad.txt, opens it in a new table, answers the message with OK
    // and expects no graph window.
    for (const Case& c : cases) {
        openTable(docFile("bad.txt", c.text));
        dialogs.answer(plat::vbOK);
        frm->btnOutputToGraph->trigger();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().text, c.message);
        EXPECT_EQ(windowsOf("kavex::TfrmGraph"), 0);
    }

    // The second row has the time "noon" and the third has "12,5" as T2: neither causes a message,
    // and all four rows become points.
    openTable(docFile("between.txt", good1 + bad + badCell + good2));
    const size_t messages = dialogs.shown.size();
    frm->btnOutputToGraph->trigger();
    EXPECT_EQ(dialogs.shown.size(), messages);
    TfrmGraph* g = activeGraph();
    ASSERT_NE(g, nullptr);
    const plat::ChartState& s = g->PESGraph1->state();
    ASSERT_EQ(s.points(), 4);
    // Row 2: nothing; row 3: time and T1, then nothing.
    EXPECT_EQ(s.x(0, 1), 0.0);
    EXPECT_TRUE(s.isNull(s.y(0, 1)));
    EXPECT_EQ(s.y(0, 2), 9.0f);
    EXPECT_TRUE(s.isNull(s.y(1, 2)));
    EXPECT_TRUE(s.isNull(s.y(2, 2)));
    EXPECT_EQ(s.y(3, 3), 16.0f);
}

// ---- Print ----

class TablePrintTest : public TableWindowTest {
protected:
    // Collects the PDF documents printed while the test runs.
    PdfMode pdf;
};

TEST_F(TablePrintTest, ATableOfNRowsPrintsNPlusOneLines) {
    TfrmList* t = openTable(docFile("p.txt", "2024/03/01\t10:00:00\t25.3\t-5.0\tOL\t100.0\t\r\n"
                                             "2024/03/01\t10:00:02\t25.4\t-5.1\t0.0\t99.9\t\r\n"
                                             "2024/03/01\t10:00:04\t25.5\t-5.2\tOL\t99.8\t\r\n"));
    ASSERT_NE(t, nullptr);
    // The print dialog is answered with its defaults.
    dialogs.answerPrint();
    frm->btnPrint->trigger();
    ASSERT_EQ(dialogs.printShown.size(), 1u);
    // The dialog was asked to hide the page-range fields.
    EXPECT_TRUE(dialogs.printShown[0].flags & plat::PD_NOPAGENUMS);
    const QStringList docsPrinted = pdf.documents();
    ASSERT_EQ(docsPrinted.size(), 1);
    EXPECT_EQ(printer_pdf::pageCount(docsPrinted[0]), 1);
    const QStringList lines = printer_pdf::lines(docsPrinted[0], 1);
    // The header and one line per row: three rows print four lines.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    auto words = [](const QString& l) { return l.simplified().split(u' ', Qt::SkipEmptyParts); };
    EXPECT_EQ(words(lines[0]), (QStringList{"No", "Date", "Time", "T1", "T2", "T3", "T4"}));
    EXPECT_EQ(words(lines[1]),
              (QStringList{"1", "2024/03/01", "10:00:00", "25.3", "-5.0", "OL", "100.0"}));
    EXPECT_EQ(words(lines[3]),
              (QStringList{"3", "2024/03/01", "10:00:04", "25.5", "-5.2", "OL", "99.8"}));

    // Two blanks per missing character line the columns up to within a character: each data
    // column starts near its header, and rows of the same shape start every column alike.
    const printer_pdf::Layout layout = printer_pdf::layout(docsPrinted[0]);
    const auto t4 = layout.find("T4");
    const auto t4first = layout.find("100.0");
    const auto t4last = layout.find("99.8");
    const auto t1 = layout.find("T1");
    const auto t1last = layout.find("25.5");
    ASSERT_TRUE(t4 && t4first && t4last && t1 && t1last);
    // A width of one character is taken from "100.0", which has five characters.
    const double charWidth = (t4first->xMax - t4first->xMin) / 5;
    // T1 is the fourth column, so it starts within about a character of its header. T4 may drift
    // further, since each column before it pads to its own width, so four characters are allowed.
    EXPECT_NEAR(t1->xMin, t1last->xMin, 1.5 * charWidth);
    EXPECT_NEAR(t4->xMin, t4last->xMin, 4 * charWidth);
    // Rows 1 and 3 hold texts of the same widths up to T4 ("100.0" is one digit longer).
    EXPECT_NEAR(t4first->xMin, t4last->xMin, 0.1);
    EXPECT_LE(t4->xMax, layout.pages[0].width);

    // A cancelled print dialog prints nothing.
    dialogs.cancelPrint();
    frm->menu("Print1")->click();
    EXPECT_EQ(pdf.documents().size(), 1);
}

TEST_F(TablePrintTest, ThePrintDialogNamesThePdfPrinter) {
    TfrmList* t = openTable(docFile("p.txt", "2024/03/01\t10:00:00\t25.3\t-5.0\tOL\t100.0\t\r\n"));
    ASSERT_NE(t, nullptr);
    // The real dialog this time; its printer list is read and the dialog cancelled.
    plat::setDialogs(nullptr);
    QString shown;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QPrintDialog*>(w);
            if (!d || !d->isVisible()) continue;
            if (auto* list = d->findChild<QComboBox*>(QStringLiteral("printers")))
                shown = list->currentText();
            seen = true;
            d->reject();
        }
    });
    poll.start(20);
    frm->btnPrint->trigger();
    poll.stop();
    // The scripted dialogs are restored before the checks, so TearDown counts against them again.
    plat::setDialogs(&dialogs);
    EXPECT_TRUE(seen);
    EXPECT_EQ(shown, plat::PrinterService::pdfPrinter().deviceName);
    // The rejected dialog printed nothing.
    EXPECT_TRUE(pdf.documents().isEmpty());
}

TEST_F(TablePrintTest, LongTablesGoOnSeveralPagesWithEveryLineOnItsPage) {
    QByteArray text;
    // 150 rows a second apart from 10:00:00, with T1 = i + 0.5.
    for (int i = 0; i < 150; ++i)
        text += "2024/03/01\t10:" + QByteArray::number(i / 60).rightJustified(2, '0') + ":" +
                QByteArray::number(i % 60).rightJustified(2, '0') + "\t" + QByteArray::number(i) +
                ".5\t1\t2\t3\t\r\n";
    TfrmList* t = openTable(docFile("long.txt", text));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->RowCount(), 151);
    // Two copies give two separate documents; only the first is checked.
    dialogs.answerPrint([](plat::PrintAnswer& a) { a.copies = 2; });
    frm->btnPrint->trigger();
    // Every copy is a document of its own.
    const QStringList printed = pdf.documents();
    ASSERT_EQ(printed.size(), 2);
    const int pages = printer_pdf::pageCount(printed[0]);
    EXPECT_GE(pages, 2);
    QStringList all;
    for (int p = 1; p <= pages; ++p)
        all << printer_pdf::lines(printed[0], p);
    // The header and the 150 rows add up to 151 lines over all pages, so the header is printed
    // once, on page 1, and no row is lost or repeated at a page break.
    ASSERT_EQ(all.size(), 151);
    EXPECT_TRUE(all[0].startsWith("No"));
    for (int i = 0; i < 150; ++i)
        EXPECT_TRUE(all[i + 1].simplified().startsWith(QString::number(i + 1) + " 2024/03/01"))
            << all[i + 1].toStdString();
    const printer_pdf::Layout layout = printer_pdf::layout(printed[0]);
    // Every word lies inside its page.
    for (const printer_pdf::Word& w : layout.words) {
        const printer_pdf::Page& page = layout.pages[w.page - 1];
        EXPECT_GE(w.yMin, 0);
        EXPECT_LE(w.yMax, page.height);
        EXPECT_LE(w.xMax, page.width);
    }
}

// Cells much longer than their columns make lines too long for the page at 8 points: the font
// that stands in is measured and made smaller until the widest line ends inside the printable
// area, every row still one line.
TEST_F(TablePrintTest, AWideTableIsPrintedSmallerSoEveryLineEndsInsideThePrintableArea) {
    // Four reading cells of 30 characters each make every line much wider than the page at 8
    // points.
    const QByteArray wide(30, '7');
    QByteArray text;
    for (int i = 0; i < 3; ++i)
        text += "2024/03/01\t10:00:0" + QByteArray::number(i) + "\t" + wide + "\t" + wide + "\t" +
                wide + "\t" + wide + "\t\r\n";
    ASSERT_NE(openTable(docFile("wide.txt", text)), nullptr);
    dialogs.answerPrint();
    frm->btnPrint->trigger();
    const QStringList printed = pdf.documents();
    ASSERT_EQ(printed.size(), 1);
    ASSERT_EQ(printer_pdf::pageCount(printed[0]), 1);
    const QStringList lines = printer_pdf::lines(printed[0], 1);
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i + 1].simplified(),
                  QStringLiteral("%1 2024/03/01 10:00:0%2 ").arg(i + 1).arg(i) +
                      QStringList(4, QString::fromLatin1(wide)).join(' '));
    // The printable area in points; the right edges of the words are compared with it, allowing
    // half a point.
    const QRectF area = plat::PrinterService::instance().device().pageRect(QPrinter::Point);
    const printer_pdf::Layout layout = printer_pdf::layout(printed[0]);
    for (const printer_pdf::Word& w : layout.words)
        EXPECT_LE(w.xMax, area.right() + 0.5) << w.text.toStdString();
    // Shows that the font was made smaller than 8 points for this table.
    EXPECT_LT(plat::Printer().Font().pointSizeF(), 8.0);
}

TEST_F(TablePrintTest, AGraphWindowPrintsItsChartAfterTheReducedCustomisationDialog) {
    // A graph window built by hand, shown in the MDI area and made active, so Print goes the graph
    // way.
    auto* g = new TfrmGraph(frm);
    g->setWindowTitle("Some graph");
    frm->addChild(g)->show();
    frm->mdiArea()->setActiveSubWindow(frm->childFrameOf(g));
    InitGraph(g->PESGraph1, 4, 100, -20, 45000.01, 45000.0, 10);
    for (int p = 0; p < 10; ++p) {
        g->PESGraph1->state().setX(-1, p, 45000.0 + p * 0.001);
        for (int c = 0; c < 4; ++c)
            g->PESGraph1->state().setY(c, p, 10.0f * c + p);
    }
    g->PESGraph1->refresh();
    unsigned pagesShown = 0;
    // Records which pages the customisation dialog is asked to show, and returns false without
    // showing anything.
    g->PESGraph1->setCustomizeHandler([&](plat::ChartState&, unsigned pages, QWidget*) {
        pagesShown = pages;
        return false;
    });
    const unsigned before = g->PESGraph1->customizePages();
    dialogs.answerPrint();
    frm->btnPrint->trigger();
    // Only the colours page is offered, and the page set in use before is restored afterwards.
    EXPECT_EQ(pagesShown, unsigned(plat::CustomizeColours));
    EXPECT_EQ(g->PESGraph1->customizePages(), before);
    const QStringList printed = pdf.documents();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printer_pdf::pageCount(printed[0]), 1);
    // The chart fills the page's width: its black plotting area and the blue T1 line, with the
    // texts at their screen proportions (the legend's "T1" is small beside the page).
    const QImage page = printer_pdf::pageImage(printed[0], 1, 100);
    ASSERT_FALSE(page.isNull());
    int black = 0, blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Counts dark pixels (the plotting area) and clearly blue ones (the T1 line). The
            // plotting area has to cover at least a twentieth of the page.
            if (c.red() < 30 && c.green() < 30 && c.blue() < 30) ++black;
            if (c.blue() > c.red() + 80 && c.blue() > c.green() + 80) ++blue;
        }
    EXPECT_GT(black, page.width() * page.height() / 20);
    EXPECT_GT(blue, 10);
}

// ---- Save on graph windows ----

TEST_F(TableWindowTest, SaveOnGraphWindowsGoesToTheGraphOrTheCollection) {
    auto* plain = new TfrmGraph(frm);
    plain->setWindowTitle("/some/file.ghf");
    frm->addChild(plain)->show();
    auto* logger = new TfrmGraph(frm);
    logger->setWindowTitle(TfrmGraph::kDataLoggerCaption);
    frm->addChild(logger)->show();
    auto* table = new TfrmList(frm);
    table->setWindowTitle("table");
    frm->addChild(table)->show();

    // A plain graph window: straight to the graph save dialog (cancelled here).
    frm->mdiArea()->setActiveSubWindow(frm->childFrameOf(plain));
    // A plain graph window skips the chooser and goes straight to the graph save dialog, which is
    // cancelled here.
    dialogs.answerFile(std::nullopt);
    frm->menu("Save1")->click();
    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    EXPECT_EQ(dialogs.fileShown[0].defaultSuffix, "GHF");
    EXPECT_TRUE(modalShown.isEmpty());

    // The data-logger window: the chooser with its save captions first.
    frm->mdiArea()->setActiveSubWindow(frm->childFrameOf(logger));
    // The data-logger window shows the chooser with its save captions first; Cancel leaves the
    // file dialog count at one.
    chooser(TfrmOpenSave::kCancel);
    frm->menu("Save1")->click();
    EXPECT_EQ(chooserCaptions,
              (QStringList{"Save File", "Save all data sets to a data set collection file(*.ch4)",
                           "Save single selected  data set to a  file", "Cancel"}));
    EXPECT_EQ(dialogs.fileShown.size(), 1u);
    // "Single" leads on to the graph save dialog.
    chooser(TfrmOpenSave::kSingle);
    dialogs.answerFile(std::nullopt);
    frm->menu("Save1")->click();
    ASSERT_EQ(dialogs.fileShown.size(), 2u);
    EXPECT_EQ(dialogs.fileShown[1].defaultSuffix, "GHF");

    // The data-logger window's close question saves that window, whichever child is active.
    frm->mdiArea()->setActiveSubWindow(frm->childFrameOf(table));
    chooser(TfrmOpenSave::kSingle);
    dialogs.answerFile(std::nullopt);
    graphWindowHooks().saveWindow(logger);
    ASSERT_EQ(dialogs.fileShown.size(), 3u);
    EXPECT_EQ(dialogs.fileShown[2].defaultSuffix, "GHF");

    // The front panel (any other window): nothing.
    auto* other = new QWidget;
    frm->addChild(other)->show();
    frm->mdiArea()->setActiveSubWindow(frm->childFrameOf(other));
    frm->menu("Save1")->click();
    frm->menu("Print1")->click();
    EXPECT_EQ(dialogs.fileShown.size(), 3u);
    EXPECT_TRUE(dialogs.printShown.empty());
}

TEST_F(TableWindowTest, OpeningAGraphFileMatchesSplitAndTheMarkButtonsToItsAxes) {
    for (bool split : {true, false}) {
        plat::ChartState s;
        // The built-in settings give the split layout. For the unsplit case the multi-axes
        // settings are then replaced by one axis covering the whole height.
        applyBuiltInChartSettings(s, 4, 100, -20);
        s.setSubsets(4);
        s.setPoints(3);
        for (int p = 0; p < 3; ++p)
            s.setX(-1, p, 45000.0 + p / 86400.0);
        if (!split) {
            s.setMultiAxesSubsets(-1, 0);
            s.setMultiAxesProportion(-1, 0);
            s.setMultiAxesProportion(0, 1.0);
        }
        const QString path = docs + (split ? "/split.ghf" : "/single.GHF");
        // The upper-case .GHF name of the second case shows that the extension is matched without
        // regard to case.
        ASSERT_EQ(plat::saveGraphFile(path, s), plat::GraphFileStatus::Ok);
        openThroughMenu(path);
        TfrmGraph* g = activeGraph();
        ASSERT_NE(g, nullptr) << split;
        // The Split box follows the file, and these two tool buttons are enabled only for an
        // unsplit graph.
        EXPECT_EQ(g->chkSplit->isChecked(), split);
        EXPECT_EQ(g->ToolButton5->isEnabled(), !split);
        EXPECT_EQ(g->ToolButton9->isEnabled(), !split);
        EXPECT_TRUE(g->PESGraph1->state().allowGraphAnnotHotSpots);
    }
    // A broken graph file: a message, no window.
    const QString broken = docFile("broken.ghf", QByteArray("\x10\0\0\0abc", 7));
    dialogs.answer(plat::vbOK);
    const int before = int(frm->mdiArea()->subWindowList().size());
    openThroughMenu(broken);
    EXPECT_EQ(frm->mdiArea()->subWindowList().size(), before);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// ---- the picture ----

TEST_F(TableWindowTest, ScreenshotOfATableWindowWithRows) {
    // 30 rows two seconds apart, with T3 set to "OL" wherever i % 7 == 3, so the picture shows
    // both kinds of cell.
    QByteArray text;
    for (int i = 0; i < 30; ++i)
        text += "2024/03/01\t10:" + QByteArray::number(i / 60).rightJustified(2, '0') + ":" +
                QByteArray::number(i % 60 * 2).rightJustified(2, '0') + "\t" +
                QByteArray::number(21.5 + i * 0.1, 'f', 1) + "\t" +
                QByteArray::number(-3.0 - i * 0.2, 'f', 1) + "\t" + (i % 7 == 3 ? "OL" : "55.0") +
                "\t" + QByteArray::number(98.7 - i, 'f', 1) + "\t\r\n";
    TfrmList* t = openTable(docFile("Measurement 2024-03-01.txt", text));
    ASSERT_NE(t, nullptr);
    QMdiSubWindow* sub = frm->childFrameOf(t);
    sub->setGeometry(20, 20, 760, 460);
    // A selected row adds colours to the picture; processEvents lets the grid lay out and paint
    // before the grab.
    t->Grid1->selectRow(3);
    QCoreApplication::processEvents();
    const QImage shot = frm->grab().toImage();
    EXPECT_EQ(shot.size(), frm->size());
    // The header and a data cell are drawn: the grid is not blank.
    const QImage grid = t->Grid1->grab().toImage();
    // Every third pixel is sampled. More than five colours means the header and the cells were
    // painted, not just a background.
    QSet<QRgb> colours;
    for (int y = 0; y < grid.height(); y += 3)
        for (int x = 0; x < grid.width(); x += 3)
            colours.insert(grid.pixel(x, y));
    EXPECT_GT(colours.size(), 5);
    // The picture is saved only when the environment names a folder; otherwise it is only checked.
    const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + "/kavex_table_window.png"));
    }
}
