// Starting real-time sets, the mode logs and their records, and the set list: what a click
// loads, the rename with the right button, deleting a set and clearing the table.
#include "sets_fixture.h"
#include "support/small_disk.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"

#include <QScrollBar>
#include <QTest>

using namespace velmora;

namespace {

class SetList : public DataSetsTest {};

TEST_F(SetList, NewRealTimeSetsAreListedAndSelectedWithoutALoad) {
    Module1.work_mode = kModeRealTime;
    grid->Show();
    options->Check8[0]->setValue(0);
    clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // A row in the table shows that no load ran: a load would empty the table first.
    g->setTextMatrix(1, 3, "25.3");

    EXPECT_TRUE(grid->data_set());
    EXPECT_EQ(listed(), QStringList({"***", "001_20240305_140709"}));
    EXPECT_EQ(grid->List1->ListIndex(), 1);
    EXPECT_EQ(Module1.list_lock, kFalse);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(g->TextMatrix(1, 3), "25.3");
    EXPECT_EQ(Module1.set_name, "001_20240305_140709");
    EXPECT_EQ(grid->log_path, root + "/data/mode0.log");
    EXPECT_TRUE(plat::FileIsOpen(Module1.log_file_no));
    EXPECT_TRUE(QFileInfo::exists(root + "/data/mode0.log"));
    plat::FileClose(Module1.log_file_no);

    // With the main title ticked, new sets take it without its blanks; three listed sets make
    // the next one 004.
    options->Text6[0]->setText_("  Oven  ");
    options->Check8[0]->setValue(1);
    for (int second = 10; second <= 12; ++second) {
        clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, second)));
        grid->data_set();
        plat::FileClose(Module1.log_file_no);
    }
    EXPECT_EQ(grid->List1->ListCount(), 8);
    EXPECT_EQ(grid->List1->List(6), "Oven");
    EXPECT_EQ(grid->List1->List(7), "004_20240305_140712");
    EXPECT_EQ(grid->List1->ListIndex(), 7);
    EXPECT_EQ(loads, 0);

    // After one of the sets was deleted the number repeats; the time keeps the name distinct.
    Module1.list_lock = kTrue;
    grid->List1->setListIndex(3);
    Module1.list_lock = kFalse;
    grid->del_list();
    clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 8, 0)));
    grid->data_set();
    EXPECT_EQ(grid->List1->List(7), "004_20240305_140800");
    EXPECT_NE(grid->List1->List(5), grid->List1->List(7));
}

TEST_F(SetList, ANewSetScrollsTheListToKeepItsPairInView) {
    Module1.work_mode = kModeRealTime;
    grid->Show();
    for (int i = 0; i < 6; ++i) {
        clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 0, i)));
        grid->data_set();
        plat::FileClose(Module1.log_file_no);
    }
    QCoreApplication::processEvents();
    // The list shows the new pair, scrolled to the item before it or as far as it goes.
    plat::VbListBox& list = *grid->List1;
    const int count = list.ListCount();
    for (int i : {count - 2, count - 1})
        EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(list.item(i)))) << i;
    const QScrollBar* bar = list.verticalScrollBar();
    EXPECT_TRUE(list.TopIndex() == count - 3 || bar->value() == bar->maximum()) << list.TopIndex();
    EXPECT_GT(list.TopIndex(), 0);
}

TEST_F(SetList, RecordsOfTheCurrentRowAndOfTheWholeTable) {
    Module1.work_mode = kModeRealTime;
    clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    ASSERT_TRUE(grid->data_set());
    main->mnstop->setChecked(false);
    main->mnrun->setChecked(true);
    const QStringList cells = {"0001", "2024/03/05", "14:07:09", "25.3", "OFF",
                               "OFF",  "OFF",        "OFF",      "OFF",  deg_label(0)};
    for (int c = 0; c < 10; ++c)
        g->setTextMatrix(1, c, cells[c]);
    grid->Label7[0]->setCaption("K");
    g->setRow(1);
    EXPECT_TRUE(grid->rec());
    const QString expected =
        record("001_20240305_140709", 1, "25.3", "K").replace("14:01:00", "14:07:09");
    EXPECT_EQ(readLog(kModeRealTime), QStringList({expected}));

    // While Stop carries its mark nothing is written.
    main->mnrun->setChecked(false);
    main->mnstop->setChecked(true);
    EXPECT_TRUE(grid->rec());
    EXPECT_EQ(readLog(kModeRealTime).size(), 1);

    // All rows, without the empty last row; an empty table writes nothing.
    g->setRows(3);
    g->setTextMatrix(2, 0, "0002");
    EXPECT_TRUE(grid->rec_DataLog());
    EXPECT_EQ(readLog(kModeRealTime).size(), 2);
    g->setRows(1);
    g->setRows(2);
    EXPECT_TRUE(grid->rec_DataLog());
    EXPECT_EQ(readLog(kModeRealTime).size(), 2);

    // A log that is not open is a failure the caller can see.
    plat::FileClose(Module1.log_file_no);
    main->mnstop->setChecked(false);
    EXPECT_FALSE(grid->rec());
}

TEST_F(SetList, ModeLogsForAppendingAndDeleting) {
    EXPECT_TRUE(grid->DATA_SET1());
    EXPECT_EQ(grid->log_path, logPath(kModeLogger));
    EXPECT_TRUE(plat::FileIsOpen(Module1.log_file_no));
    const int16_t first = Module1.log_file_no;
    EXPECT_TRUE(grid->DATA_SET2());
    EXPECT_NE(Module1.log_file_no, first);
    EXPECT_EQ(grid->log_path, logPath(kModeFile));
    plat::FileCloseAll();

    for (int mode : {0, 1, 2})
        writeLog(mode, {"x"});
    Module1.work_mode = kModeLogger;
    grid->Exist_LOG();
    EXPECT_FALSE(QFileInfo::exists(logPath(kModeLogger)));
    EXPECT_TRUE(QFileInfo::exists(logPath(kModeRealTime)));
    EXPECT_TRUE(QFileInfo::exists(logPath(kModeFile)));
    EXPECT_EQ(grid->log_path, logPath(kModeLogger));

    // In idle mode the log last used goes, if it is still there.
    Module1.work_mode = kModeIdle;
    grid->log_path = logPath(kModeFile);
    grid->Exist_LOG();
    EXPECT_FALSE(QFileInfo::exists(logPath(kModeFile)));
    grid->Exist_LOG(); // already gone: nothing happens
    grid->log_path.clear();
    grid->Exist_LOG();
    EXPECT_TRUE(QFileInfo::exists(logPath(kModeRealTime)));

    Module1.work_mode = kModeRealTime;
    grid->Exist_LOG();
    EXPECT_FALSE(QFileInfo::exists(logPath(kModeRealTime)));
}

TEST_F(SetList, ALogThatCannotBeOpenedIsReported) {
    // A file where the data folder should be.
    writeFile(root + "/blocker", "x");
    plat::Paths::setDataDir("velmora", root + "/blocker");
    Module1.work_mode = kModeRealTime;
    EXPECT_FALSE(grid->data_set());
    // A set whose rows could reach no log is not listed: it would be empty at its next click.
    EXPECT_EQ(grid->List1->ListCount(), 0);
    EXPECT_EQ(grid->log_error.failure, plat::WriteFailure::CannotCreate);
    EXPECT_EQ(grid->log_path, root + "/blocker/mode0.log");
    EXPECT_FALSE(grid->DATA_SET1());
    EXPECT_FALSE(grid->DATA_SET2());
}

TEST_F(SetList, WhatAClickLoadsByModeAndLock) {
    writeLog(kModeRealTime, {record("001_a", 1, "20.0", "K")});
    writeLog(kModeFile, {record("file", 1, "20.0", "K")});
    writeLog(kModeLogger, {});
    listItems({"***", "001_a"});

    // A selection made by code under list_lock loads nothing in any mode.
    for (int mode : {0, 1, 2, 5}) {
        Module1.work_mode = int16_t(mode);
        Module1.list_lock = kTrue;
        click(1);
        click(0);
        Module1.list_lock = kFalse;
    }
    EXPECT_EQ(loads, 0);

    // Idle: nothing. Real time while the list is disabled (a run or a pause): nothing.
    Module1.work_mode = kModeIdle;
    click(1);
    Module1.work_mode = kModeRealTime;
    grid->List1->setEnabled_(false);
    loads = 0; // the disabling above
    click(1);
    EXPECT_EQ(loads, 0);
    grid->List1->setEnabled_(true);
    click(1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(g->TextMatrix(1, 3), "20.0");

    // Opened files load unless the Open command is filling the table.
    grid->List1->Clear();
    listItems({"file"});
    Module1.work_mode = kModeFile;
    Module1.file_opening = kTrue;
    click(0);
    EXPECT_EQ(loads, 1);
    Module1.file_opening = kFalse;
    click(0);
    EXPECT_EQ(loads, 2);

    // Logger sets load from mode1.log.
    grid->List1->Clear();
    listItems({"***", "001_20240607_153012"});
    Module1.work_mode = kModeLogger;
    click(1);
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(grid->log_path, logPath(kModeLogger));
}

TEST_F(SetList, ARealTimeClickHidesTheReadingWindowThroughViewAll) {
    writeLog(kModeRealTime, {record("001_a", 1, "20.0", "K")});
    listItems({"***", "001_a"});
    Module1.work_mode = kModeRealTime;
    Module1.ch_code = "11";
    main->mnVieAll_Click(); // shows the reading window with View All checked
    ASSERT_TRUE(forms::FmMo->Visible());
    click(1);
    EXPECT_FALSE(forms::FmMo->Visible());
    EXPECT_EQ(Module1.mon_hidden_by_table, kTrue);
    EXPECT_EQ(loads, 1);
}

// ---- rename ----

class Rename : public DataSetsTest {
protected:
    void SetUp() override {
        DataSetsTest::SetUp();
        Module1.work_mode = kModeRealTime;
        writeLog(kModeRealTime, {record(kFirst, 1, "20.0", "K"), record(kSecond, 1, "30.0", "K"),
                                 record(kSecond, 2, "31.0", "K")});
        listItems({"Oven", kFirst, "Kiln", kSecond});
        click(3); // loads the second set
        ASSERT_EQ(loads, 1);
        ASSERT_EQ(g->Rows(), 4);
    }
    const QString kFirst = "001_20240305_140709";
    const QString kSecond = "002_20240305_150000";
};

TEST_F(Rename, OnlyTheRightButtonInRealTimeAndLoggerModes) {
    grid->List1_MouseDown(1, 0, 0, 0);
    for (int mode : {kModeFile, kModeIdle}) {
        Module1.work_mode = int16_t(mode);
        grid->List1_MouseDown(2, 0, 0, 0);
    }
    // Nothing selected: nothing asked.
    Module1.work_mode = kModeRealTime;
    {
        Module1.list_lock = kTrue;
        click(-1);
        Module1.list_lock = kFalse;
    }
    grid->List1_MouseDown(2, 0, 0, 0);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(listed(), QStringList({"Oven", kFirst, "Kiln", kSecond}));
}

TEST_F(Rename, LoggerSetsChangeTheirTitleOnly) {
    Module1.work_mode = kModeLogger;
    dialogs.answerInput("Furnace");
    // Through the list's own right press, which keeps the selection.
    QTest::mousePress(grid->List1->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "DataFile");
    EXPECT_EQ(dialogs.shown[0].title, "Modify DataFile name");
    EXPECT_EQ(dialogs.shown[0].defaultText, "Kiln");
    EXPECT_EQ(listed(), QStringList({"Oven", kFirst, "Furnace", kSecond}));
    EXPECT_EQ(grid->List1->ListIndex(), 3);
    EXPECT_EQ(Module1.list_lock, kFalse);
    EXPECT_EQ(loads, 1);
}

TEST_F(Rename, NewNameIsWrittenAndLoadsAgain) {
    const QString title30 = "abcdefghijklmnopqrstuvwxyz1234";
    dialogs.answerInput("  " + title30 + "  ");
    dialogs.answerInput("   Run B   ");
    grid->List1_MouseDown(2, 0, 0, 0);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].defaultText, kSecond);
    EXPECT_EQ(listed(), QStringList({"Oven", kFirst, title30.left(26), "Run B"}));
    EXPECT_EQ(grid->List1->ListIndex(), 3);
    EXPECT_EQ(Module1.set_name, "Run B");
    EXPECT_EQ(Module1.list_lock, kFalse);
    EXPECT_EQ(loads, 1);
    // The rows stay under the old name and are written again under the new one.
    const QStringList log = readLog(kModeRealTime);
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log[3].startsWith("\"Run B\",\"0001\""));
    EXPECT_TRUE(log[4].startsWith("\"Run B\",\"0002\""));
    EXPECT_FALSE(plat::FileIsOpen(Module1.log_file_no));

    click(2);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(grid->List1->ListIndex(), 3);
    EXPECT_EQ(column(3), QStringList({"30.0", "31.0"}));
}

TEST_F(Rename, NamesAreCutAndAnUnchangedNameWritesNothing) {
    dialogs.answerInput("");                          // title: kept
    dialogs.answerInput("abcdefghijklmnopqrstuvwxy"); // 25 characters
    grid->List1_MouseDown(2, 0, 0, 0);
    EXPECT_EQ(grid->List1->List(3), "abcdefghijklmnopqrs");
    EXPECT_EQ(readLog(kModeRealTime).size(), 5);

    dialogs.answerInput("Kiln 2");
    dialogs.answerInput(" abcdefghijklmnopqrs "); // the same name
    grid->List1_MouseDown(2, 0, 0, 0);
    EXPECT_EQ(listed(), QStringList({"Oven", kFirst, "Kiln 2", "abcdefghijklmnopqrs"}));
    EXPECT_EQ(readLog(kModeRealTime).size(), 5);

    // Cancel on the name keeps the new title.
    dialogs.answerInput("Kiln 3");
    dialogs.answerInput(std::nullopt);
    grid->List1_MouseDown(2, 0, 0, 0);
    EXPECT_EQ(grid->List1->List(2), "Kiln 3");
    EXPECT_EQ(readLog(kModeRealTime).size(), 5);
    EXPECT_EQ(Module1.list_lock, kFalse);
}

TEST_F(Rename, ANameOfAnotherSetIsRefused) {
    // Listed for the first set.
    dialogs.answerInput("");
    dialogs.answerInput(kFirst);
    grid->List1_MouseDown(2, 0, 0, 0);
    EXPECT_EQ(grid->List1->List(3), kSecond);

    // Back to a name whose rows are still in the log: the set would load both sets' rows.
    dialogs.answerInput("");
    dialogs.answerInput("Run C");
    grid->List1_MouseDown(2, 0, 0, 0);
    ASSERT_EQ(grid->List1->List(3), "Run C");
    dialogs.answerInput("");
    dialogs.answerInput(kSecond);
    grid->List1_MouseDown(2, 0, 0, 0);
    EXPECT_EQ(grid->List1->List(3), "Run C");
    EXPECT_EQ(readLog(kModeRealTime).size(), 5);
}

TEST_F(SetList, ARenameThatCannotBeLoggedKeepsTheOldNameAndNoPartOfTheRows) {
    // A set of 40 rows in a log on a disk that then fills up: the rows under the new name need
    // more room than the log's last block has left.
    testing_support::SmallDisk disk("rename");
    plat::Paths::setDataDir("velmora", disk.path());
    Module1.work_mode = kModeRealTime;
    QStringList records;
    for (int i = 1; i <= 40; ++i)
        records << record("001_20240305_140709", i, QString::number(i) + ".0", "K");
    writeLog(kModeRealTime, records);
    listItems({"Oven", "001_20240305_140709"});
    click(1);
    ASSERT_EQ(g->Rows(), 42);
    disk.useUp();
    dialogs.answerInput("");
    dialogs.answerInput("Run B");
    dialogs.answer(plat::vbOK);

    grid->List1_MouseDown(2, 0, 0, 0);

    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].text,
              "The data set keeps its old name because its log file could not be written.\n"
              "The disk is full, so this file could not be written:\n" +
                  disk.file("mode0.log"));
    EXPECT_EQ(dialogs.shown[2].style, plat::vbOKOnly | plat::vbExclamation);
    EXPECT_EQ(listed(), QStringList({"Oven", "001_20240305_140709"}));
    EXPECT_EQ(readLog(kModeRealTime), records);
    EXPECT_EQ(Module1.set_name, "001_20240305_140709");
    EXPECT_EQ(Module1.list_lock, kFalse);

    // With room again the rename goes through, and the set loads under its new name.
    disk.freeUp();
    dialogs.answerInput("");
    dialogs.answerInput("Run B");
    grid->List1_MouseDown(2, 0, 0, 0);
    EXPECT_EQ(listed(), QStringList({"Oven", "Run B"}));
    EXPECT_EQ(readLog(kModeRealTime).size(), 80);
    click(0);
    EXPECT_EQ(g->Rows(), 42);
    EXPECT_EQ(g->TextMatrix(40, 3), "40.0");
}

TEST_F(Rename, WithTheTitleSelectedTheSetIsStillRenamed) {
    Module1.list_lock = kTrue;
    click(2);
    Module1.list_lock = kFalse;
    dialogs.answerInput("Kiln 2");
    dialogs.answerInput("Run D");
    grid->List1_MouseDown(2, 0, 0, 0);
    EXPECT_EQ(listed(), QStringList({"Oven", kFirst, "Kiln 2", "Run D"}));
}

// ---- delete and clear ----

class ClearTable : public DataSetsTest {
protected:
    void SetUp() override {
        DataSetsTest::SetUp();
        Module1.work_mode = kModeRealTime;
        listItems({"A", "001_a", "B", "002_b", "C", "003_c"});
        g->setRows(4);
        for (int r = 1; r <= 2; ++r)
            for (int c = 0; c < 10; ++c)
                g->setTextMatrix(r, c, "x");
        for (int k = 0; k < 4; ++k) {
            grid->Label20[size_t(k)]->setCaption("30.0");
            grid->Label21[size_t(k)]->setCaption("10.0");
            FrmD& panel = *forms::FrmD_n(k);
            panel.Text1[0]->setText_("12.5");
            panel.Text1[1]->setText_("?");
            panel.Text1[4]->setText_("3");
            panel.Label1->setCaption("25.3");
            panel.Text8->setText_("50");
            panel.Text3->setText_("4");
        }
        forms::frmB->Text1[1]->setText_("5");
        forms::FrmB_2->Label1->setCaption("1.0");
        forms::frmGraph->Text1[0]->setText_("3");
        grid->Text1->setText_("12");
        Module1.shown_reading = {"25.3", "20.0", "1.0", "2.0"};
        Module1.ch_type = {1, 0, 0, 0};
    }

    void expectEmptyTableAndPanels(bool typeApplied) {
        EXPECT_EQ(g->Rows(), 2);
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(g->TextMatrix(1, c), "") << c;
        EXPECT_EQ(g->Row(), 1);
        EXPECT_EQ(g->Col(), 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(grid->Label20[size_t(k)]->Caption(), "");
            EXPECT_EQ(grid->Label21[size_t(k)]->Caption(), "");
            FrmD& panel = *forms::FrmD_n(k);
            EXPECT_EQ(panel.Text1[0]->Text(), "");
            EXPECT_EQ(panel.Text1[4]->Text(), "0");
            EXPECT_EQ(panel.Label1->Caption(), "???.?");
            EXPECT_EQ(panel.Text8->Text(), "0");
            EXPECT_EQ(panel.Text3->Text(), "--");
        }
        // The panel's type and limits come back from its type only after a deletion.
        const FrmD& t1 = *forms::FrmD_1;
        if (typeApplied) {
            EXPECT_EQ(t1.Text1[1]->Text(), "J");
            EXPECT_NE(t1.Text1[5]->Text(), "0");
        } else {
            EXPECT_EQ(t1.Text1[1]->Text(), "");
            EXPECT_EQ(t1.Text1[5]->Text(), "0");
            EXPECT_EQ(t1.Text1[3]->Text(), "0");
        }
        for (frmB* pair : {&*forms::frmB, &*forms::FrmB_2}) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(pair->Text1[size_t(i)]->Text(), "0");
            EXPECT_EQ(pair->Label1->Caption(), "???.?");
        }
        EXPECT_EQ(forms::frmGraph->Text1[0]->Text(), "0");
    }
};

TEST_F(ClearTable, DeletingTheSelectedSet) {
    // The title of the last set selected: that pair goes, the others stay.
    Module1.list_lock = kTrue;
    click(4);
    Module1.list_lock = kFalse;
    grid->del_list();
    EXPECT_EQ(listed(), QStringList({"A", "001_a", "B", "002_b"}));
    EXPECT_EQ(grid->List1->ListIndex(), -1);
    EXPECT_EQ(Module1.list_lock, kFalse);
    expectEmptyTableAndPanels(true);
    EXPECT_EQ(grid->Text1->Text(), "12");
    EXPECT_EQ(loads, 0);

    // The name of the first set.
    Module1.list_lock = kTrue;
    click(1);
    Module1.list_lock = kFalse;
    grid->del_list();
    EXPECT_EQ(listed(), QStringList({"B", "002_b"}));

    // Nothing selected: nothing changes.
    g->setTextMatrix(1, 3, "x");
    grid->del_list();
    EXPECT_EQ(listed(), QStringList({"B", "002_b"}));
    EXPECT_EQ(g->TextMatrix(1, 3), "x");
}

TEST_F(ClearTable, ClearingKeepsTheList) {
    Module1.list_lock = kTrue;
    click(3);
    Module1.list_lock = kFalse;
    grid->clean_fm();
    EXPECT_EQ(listed(), QStringList({"A", "001_a", "B", "002_b", "C", "003_c"}));
    EXPECT_EQ(grid->List1->ListIndex(), 3);
    expectEmptyTableAndPanels(false);
    EXPECT_EQ(grid->Text1->Text(), "");
    for (const QString& s : Module1.shown_reading)
        EXPECT_EQ(s, "");

    // Outside real time the review graph's page is reset.
    Module1.work_mode = kModeFile;
    forms::frmgraph2->Text1[0]->setText_("4");
    grid->clean_fm();
    EXPECT_EQ(forms::frmgraph2->Text1[0]->Text(), "0");
}

} // namespace
