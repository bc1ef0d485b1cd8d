// File > Save > Data: the name it proposes, the dialog it asks, the writer the chosen file type
// picks, what it says afterwards, and the save prompt of Close that runs it.
#include "files_fixture.h"

#include "velmora/shell/fmloading.h"

using namespace velmora;

namespace {

// The table window is shown first because a hidden table makes Save do nothing.
class SaveData : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        grid->Show();
    }
    // A real-time set listed as title and name, selected by its name, shown in the table.
    void realTimeSet(const QString& title, const QString& name, const files::DataTable& t) {
        // The selection is set with list_lock on; the lock is off again when the call ends.
        Module1.work_mode = kModeRealTime;
        grid->List1->AddItem(title);
        grid->List1->AddItem(name);
        Module1.list_lock = kTrue;
        grid->List1->setListIndex(1);
        Module1.list_lock = kFalse;
        showSet(t);
    }
};

// With the table hidden, Save opens neither a message nor the file dialog.
TEST_F(SaveData, HiddenTableWindowSavesNothing) {
    realTimeSet("***", "001_20240305_140000", twoChannelSet(3));
    grid->Hide();
    main->mnsaveData_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(dialogs.fileShown.empty());
}

// AddItem alone leaves nothing selected, so Save stops with the select-a-set message under the
// title "Velmora".
TEST_F(SaveData, NoSetSelectedSaysSo) {
    grid->List1->AddItem("***");
    grid->List1->AddItem("001_20240305_140000");
    dialogs.answer(plat::vbOK);
    main->mnsaveData_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kSelectSet);
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly);
    EXPECT_EQ(dialogs.shown[0].title, "Velmora");
    EXPECT_TRUE(dialogs.fileShown.empty());
}

// The proposed name traced: a "***" or blank title gives the name alone; "Oven" over "002_..."
// gives "Oven_002_..."; "Lab 2/3" has its slash turned into "_"; in file mode the selected text is
// trimmed and used without the title.
TEST_F(SaveData, DialogProposesTheSetsNameAndOffersBothTypes) {
    struct Case {
        int mode;
        QStringList items;
        int selected;
        const char* proposed;
    };
    const Case cases[] = {
        {kModeRealTime, {"***", "001_20240305_140000"}, 1, "001_20240305_140000"},
        {kModeRealTime, {"Oven", "002_20240305_150000"}, 1, "Oven_002_20240305_150000"},
        {kModeRealTime, {"Kiln", "003_x", "Oven", "004_y"}, 2, "Oven_004_y"},
        {kModeLogger, {"   ", "005_20240101_000000"}, 1, "005_20240101_000000"},
        {kModeRealTime, {"Lab 2/3", "006"}, 1, "Lab 2_3_006"},
        {kModeFile, {"run", "  data  "}, 1, "data"},
    };
    for (const Case& c : cases) {
        Module1.work_mode = int16_t(c.mode);
        grid->List1->Clear();
        for (const QString& item : c.items)
            grid->List1->AddItem(item);
        Module1.list_lock = kTrue;
        grid->List1->setListIndex(c.selected);
        Module1.list_lock = kFalse;
        // Each dialog is cancelled so that only the proposal is checked; the end of the test
        // confirms nothing was written.
        dialogs.answerFile(std::nullopt);
        main->mnsaveData_Click();
        ASSERT_FALSE(dialogs.fileShown.empty());
        EXPECT_EQ(dialogs.fileShown.back().defaultName, c.proposed);
        EXPECT_EQ(grid->List1->ListIndex(), c.selected) << "the selection stays";
        EXPECT_EQ(Module1.list_lock, kFalse);
    }
    // Two filters, the text filter preselected with "txt" as the suffix and an overwrite prompt;
    // all of this is taken from the last request.
    const plat::FileDialogRequest& r = dialogs.fileShown.back();
    EXPECT_EQ(r.mode, plat::FileDialogRequest::Save);
    EXPECT_EQ(r.title, "Save File");
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].name, "Text File(*.txt)");
    EXPECT_EQ(r.filters[0].patterns, "*.txt");
    EXPECT_EQ(r.filters[1].name, "Excel File(*.xls)");
    EXPECT_EQ(r.filters[1].patterns, "*.xls");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.defaultSuffix, "txt");
    EXPECT_TRUE(r.overwritePrompt);
    // Cancelling wrote nothing and said nothing.
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(QDir(cwd).entryList(QDir::Files).isEmpty());
}

TEST_F(SaveData, TextTypeWritesTheTableWithTheTimesOfItsExtremes) {
    files::DataTable t = twoChannelSet(3);
    // "+OL" in row 1, column 3 (T1) becomes T1's maximum; the block shows it as it is, with that
    // row's time 14:00:02.
    t.rows[1][3] = "+OL";
    realTimeSet("***", "001_20240305_140000", t);
    const QString path = cwd + "/001_20240305_140000.txt";
    // Filter index 1 picks the text writer.
    chooseFile(path, 1);
    dialogs.answer(plat::vbOK);
    main->mnsaveData_Click();

    EXPECT_EQ(messages(), QStringList({kSaved}));
    EXPECT_EQ(files::chosen_file_name(), path);
    EXPECT_FALSE(forms::FmLoading.isLoaded()) << "the progress dialog is gone";
    const files::ReadResult back = files::read_txt_file(path);
    ASSERT_EQ(back.status, files::ReadStatus::Ok);
    EXPECT_EQ(QList<files::GridRow>(back.rows.begin(), back.rows.end()), tableRows());
    EXPECT_EQ(back.letters, (std::array<QString, 4>{"K", "J", "", ""}));
    // The closing block: the extremes as shown, with the times sav_minmax found.
    const QString text = QString::fromUtf8(readBytes(path));
    EXPECT_TRUE(text.contains("\"T1 MAX :\",\"+OL\",\"14:00:02\"\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"T2 MAX :\",\"3.0\",\"14:00:03\"\r\n"));
    // T3 has no data, so its value and time are both empty.
    EXPECT_TRUE(text.contains("\"T3 MAX :\",\"\",\"\"\r\n"));
    EXPECT_EQ(grid->Text3[0]->Text(), "14:00:02") << "the times stay in the hidden boxes";
}

// The writer follows the filter index, not the name: the ".xls" file written with type 1 gets the
// text header, and the ".txt" file written with type 2 gets the other format's leading bytes.
TEST_F(SaveData, FileTypeNotExtensionChoosesTheWriter) {
    realTimeSet("Oven", "002", twoChannelSet(2));
    chooseFile(cwd + "/looks-like.xls", 1);
    dialogs.answer(plat::vbOK);
    main->mnsaveData_Click();
    chooseFile(cwd + "/looks-like.txt", 2);
    dialogs.answer(plat::vbOK);
    main->mnsaveData_Click();
    EXPECT_TRUE(readBytes(cwd + "/looks-like.xls").startsWith("\"NO    \""));
    EXPECT_TRUE(readBytes(cwd + "/looks-like.txt").startsWith(QByteArray::fromHex("D0CF11E0")));
    EXPECT_EQ(messages(), QStringList({kSaved, kSaved}));
}

// A name without a suffix gets the chosen type's suffix (".xls" for type 2), and the process's
// current directory moves to that folder.
TEST_F(SaveData, NameWithoutExtensionGetsTheTypesAndItsFolderBecomesCurrent) {
    realTimeSet("Oven", "002", twoChannelSet(2));
    const QString other = root + "/other";
    QDir().mkpath(other);
    chooseFile(other + "/report", 2);
    dialogs.answer(plat::vbOK);
    main->mnsaveData_Click();
    EXPECT_TRUE(QFile::exists(other + "/report.xls"));
    EXPECT_EQ(files::chosen_file_name(), other + "/report.xls");
    EXPECT_EQ(QDir::currentPath(), QDir(other).canonicalPath());
    const files::ReadResult back = files::read_xls_file(other + "/report.xls");
    ASSERT_EQ(back.status, files::ReadStatus::Ok);
    EXPECT_EQ(QList<files::GridRow>(back.rows.begin(), back.rows.end()), tableRows());
}

// A missing folder makes the writer fail for both types; the message is the language text, a
// newline and the path with its suffix, never kSaved, and the progress dialog is unloaded.
TEST_F(SaveData, AFileThatCannotBeWrittenIsNeverReportedAsSaved) {
    realTimeSet("Oven", "002", twoChannelSet(2));
    for (int type : {1, 2}) {
        chooseFile(root + "/no/such/folder/set", type);
        dialogs.answer(plat::vbOK);
        main->mnsaveData_Click();
    }
    // The reason from the language file, then the file.
    EXPECT_EQ(messages(), QStringList({kCannotCreate + "\n" + root + "/no/such/folder/set.txt",
                                       kCannotCreate + "\n" + root + "/no/such/folder/set.xls"}));
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly | plat::vbExclamation);
    EXPECT_FALSE(forms::FmLoading.isLoaded());
}

// An empty set still gives a text file of 15 CRLF-ended lines and an xls file that reads back with
// no rows.
TEST_F(SaveData, EmptySetIsSavedInTheEmptyForms) {
    realTimeSet("***", "001", files::DataTable{});
    chooseFile(cwd + "/empty.txt", 1);
    chooseFile(cwd + "/empty.xls", 2);
    dialogs.answer(plat::vbOK);
    dialogs.answer(plat::vbOK);
    main->mnsaveData_Click();
    main->mnsaveData_Click();
    EXPECT_EQ(messages(), QStringList({kSaved, kSaved}));
    EXPECT_EQ(readBytes(cwd + "/empty.txt").count("\r\n"), 15);
    const files::ReadResult back = files::read_xls_file(cwd + "/empty.xls");
    EXPECT_EQ(back.status, files::ReadStatus::Ok);
    EXPECT_TRUE(back.rows.empty());
}

TEST_F(SaveData, CloseOffersUnsavedSetsAndAYesSavesThem) {
    // Two real-time sets in the log; the first was saved before, the second is offered.
    QStringList lines;
    // Two log records per set; row i holds "2i.0", so row 2 of 002_b holds "22.0", which the saved
    // file is checked for.
    for (const char* name : {"001_a", "002_b"})
        for (int i = 1; i <= 2; ++i) {
            sets::LogRecord r;
            r.set_name = name;
            const files::GridRow cells = row(i, timeOf(i), {"2" + QString::number(i) + ".0"});
            std::copy(cells.begin(), cells.end(), r.cells.begin());
            r.letters = {"K", "", "", ""};
            lines << sets::log_record_line(r);
        }
    writeFile(sets::mode_log_path(kModeRealTime), lines.join("\r\n").toUtf8() + "\r\n");
    // An existing 001_a.txt counts as saved before, so Close asks only about 002_b.
    writeFile(cwd + "/001_a.txt", "saved before");
    Module1.work_mode = kModeRealTime;
    // Each set name is listed under a "***" title item.
    for (const char* item : {"***", "001_a", "***", "002_b"})
        grid->List1->AddItem(item);

    // Answers are queued in the order Close uses them: the question, the save dialog, then the
    // saved notice.
    dialogs.answer(plat::vbYes); // the question about 002_b
    chooseFile(cwd + "/002_b.txt", 1);
    dialogs.answer(plat::vbOK);
    main->mnclose_Click();

    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("(002_b)."));
    EXPECT_EQ(shown[1], kSaved);
    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    EXPECT_EQ(dialogs.fileShown[0].defaultName, "002_b");
    const files::ReadResult saved = files::read_txt_file(cwd + "/002_b.txt");
    ASSERT_EQ(saved.status, files::ReadStatus::Ok);
    ASSERT_EQ(saved.rows.size(), 2u);
    EXPECT_EQ(saved.rows[1][3], "22.0");
    // The earlier file keeps its bytes, and Close ends in idle mode.
    EXPECT_EQ(readBytes(cwd + "/001_a.txt"), "saved before");
    EXPECT_EQ(Module1.work_mode, kModeIdle);
}

} // namespace
