// The save prompt before the current data is closed: each listed real-time or logger set
// without a data file of its name in the current folder is loaded and offered for saving, and
// the list ends empty. Opened files are never offered.
#include "extremes_fixture.h"

#include <QDir>
#include <QFileInfo>

using namespace velmora;

namespace {

class SavePrompt : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        previousFolder = QDir::currentPath();
        folder = root + "/cwd";
        QDir().mkpath(folder);
        ASSERT_TRUE(QDir::setCurrent(folder));
        dialogs.whileUp = [this](const QString&) {
            const int i = list().ListIndex();
            asked.append({i, i >= 0 ? list().List(i) : QString(), Module1.list_lock,
                          loaded.isEmpty() ? QString() : loaded.back()});
        };
        // The set list's click as the set loaders answer it: with list_lock clear a click
        // loads the set and leaves its name item selected; with list_lock set it loads nothing.
        list().onClick = [this] {
            const int i = list().ListIndex();
            if (Module1.list_lock != kFalse || i < 0) return;
            if (Module1.work_mode != kModeRealTime && Module1.work_mode != kModeLogger) return;
            const int title = i - i % 2;
            if (title + 1 >= list().ListCount()) return;
            loaded << list().List(title + 1);
            Module1.list_lock = kTrue;
            list().setListIndex(title + 1);
            Module1.list_lock = kFalse;
        };
    }

    void TearDown() override {
        QDir::setCurrent(previousFolder);
        TableTest::TearDown();
    }

    plat::VbListBox& list() { return *grid->List1; }
    void addSets(const QStringList& items) {
        for (const QString& item : items)
            list().AddItem(item);
    }
    void touch(const QString& path) { writeFile(path, "NO\tDate\r\n"); }
    static QString question(const QString& baseName) {
        return "(" + baseName + "). This data set has not been saved. Save it now?";
    }

    struct Asked {
        int listIndex;
        QString selected;
        int16_t listLock;
        QString shownSet; // the set last loaded into the table
    };
    QList<Asked> asked;
    QStringList loaded;
    QString folder;
    QString previousFolder;
};

TEST_F(SavePrompt, SetSavedAsTextIsNotAskedAbout) {
    Module1.work_mode = kModeRealTime;
    addSets({"Oven", "001_20240501_100000", "***", "002_20240501_110000"});
    touch(folder + "/Oven_001_20240501_100000.txt");
    dialogs.answer(plat::vbNo);

    grid->re_AutoSave();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    const plat::ScriptedDialogs::Shown& box = dialogs.shown[0];
    EXPECT_EQ(box.text, question("002_20240501_110000"));
    EXPECT_EQ(box.style, plat::vbYesNo | plat::vbQuestion);
    EXPECT_EQ(box.title, "Save File!");
    // Each set was loaded before it was looked at; the question is about the set shown, with
    // its name item selected for the save command.
    EXPECT_EQ(loaded, QStringList({"001_20240501_100000", "002_20240501_110000"}));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].listIndex, 1);
    EXPECT_EQ(asked[0].selected, "002_20240501_110000");
    EXPECT_EQ(asked[0].shownSet, "002_20240501_110000");
    EXPECT_EQ(asked[0].listLock, kFalse);

    EXPECT_EQ(list().ListCount(), 0);
    EXPECT_EQ(list().ListIndex(), -1);
    EXPECT_EQ(Module1.list_lock, kFalse);
}

TEST_F(SavePrompt, SpreadsheetHereCountsAsSavedAnotherFolderDoesNot) {
    Module1.work_mode = kModeLogger;
    addSets({"***", "001_20240501_100000", "Kiln", "002_20240502_080000"});
    touch(folder + "/001_20240501_100000.xls");
    // Saved, but elsewhere: the current folder decides.
    touch(root + "/elsewhere/Kiln_002_20240502_080000.xls");
    dialogs.answer(plat::vbNo);

    grid->re_AutoSave();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, question("Kiln_002_20240502_080000"));
    EXPECT_EQ(list().ListCount(), 0);
}

TEST_F(SavePrompt, AnsweringNoForEverySetSavesNothing) {
    Module1.work_mode = kModeRealTime;
    addSets(
        {"A", "001_20240501_100000", "***", "002_20240501_110000", " B ", "003_20240501_120000"});
    for (int i = 0; i < 3; ++i)
        dialogs.answer(plat::vbNo);

    grid->re_AutoSave();

    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].text, question("A_001_20240501_100000"));
    EXPECT_EQ(dialogs.shown[1].text, question("002_20240501_110000"));
    EXPECT_EQ(dialogs.shown[2].text, question("B_003_20240501_120000"));
    EXPECT_EQ(list().ListCount(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
}

TEST_F(SavePrompt, YesSavesAndGoesOnToTheNextSet) {
    Module1.work_mode = kModeRealTime;
    addSets({"***", "001_20240501_100000", "***", "002_20240501_110000"});
    ASSERT_FALSE(grid->Visible()) << "the save runs for a hidden table window too";
    dialogs.answer(plat::vbYes);
    dialogs.answerFile(plat::FileDialogAnswer{folder + "/first.txt", 1});
    dialogs.answer(plat::vbOK); // saved
    dialogs.answer(plat::vbNo);

    grid->re_AutoSave();

    ASSERT_EQ(asked.size(), 3);
    // The save command finds the set of the question in the table and selected in the list.
    EXPECT_EQ(asked[0].selected, "001_20240501_100000");
    EXPECT_EQ(asked[0].shownSet, "001_20240501_100000");
    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    EXPECT_EQ(dialogs.fileShown[0].defaultName, "001_20240501_100000");
    EXPECT_TRUE(QFileInfo::exists(folder + "/first.txt"));
    EXPECT_EQ(asked[2].selected, "002_20240501_110000");
    EXPECT_EQ(list().ListCount(), 0);
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

TEST_F(SavePrompt, OpenedFileIsNeverOffered) {
    Module1.work_mode = kModeFile;
    addSets({"measurement"});
    grid->re_AutoSave();
    EXPECT_EQ(dialogs.shown.size(), 0u);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(list().ListCount(), 1); // left to the caller
}

TEST_F(SavePrompt, IdleModeItemsStandAlone) {
    Module1.work_mode = kModeIdle;
    addSets({" first ", "second"});
    touch(folder + "/second.txt");
    dialogs.answer(plat::vbNo);
    grid->re_AutoSave();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, question("first"));
    EXPECT_EQ(list().ListCount(), 0);
}

TEST_F(SavePrompt, EmptyListAndATitleWithoutItsName) {
    Module1.work_mode = kModeRealTime;
    grid->re_AutoSave();
    EXPECT_EQ(dialogs.shown.size(), 0u);

    // A list cut short after a title item is no set: it goes without a question.
    addSets({"***", "001_20240501_100000", "Lonely"});
    dialogs.answer(plat::vbNo);
    grid->re_AutoSave();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, question("001_20240501_100000"));
    EXPECT_EQ(list().ListCount(), 0);
}

} // namespace
