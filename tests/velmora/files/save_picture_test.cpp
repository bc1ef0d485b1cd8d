// File > Save > Picture: the mode's graph into a bitmap file under the name the dialog gives.
#include "files_fixture.h"
#include "velmora/graph/frmgraph.h"

#include <QImageReader>

using namespace velmora;

namespace {

// Tests for File > Save > Picture, driven through the main window's command with answers queued on
// the fixture's dialogs.
class SavePicture : public FilesTest {
protected:
    // Adds a title row at index 0 and a set name at index 1, then selects the name while list_lock
    // is held, so that selecting it does not load it.
    void listRealTimeSet(const QString& title, const QString& name) {
        Module1.list_lock = kTrue;
        grid->List1->AddItem(title);
        grid->List1->AddItem(name);
        grid->List1->setListIndex(1);
        Module1.list_lock = kFalse;
    }
};

TEST_F(SavePicture, IdleModeDoesNothing) {
    Module1.work_mode = kModeIdle;
    main->mnsaveBmp_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(dialogs.fileShown.empty());
}

// With an empty list no set is selected, so the command only asks the user to select one.
TEST_F(SavePicture, NoSelectedSetIsSaid) {
    Module1.work_mode = kModeRealTime;
    dialogs.answer(plat::vbOK);
    main->mnsaveBmp_Click();
    EXPECT_EQ(messages(), QStringList{kSelectSet});
}

// A "***" title offers the bare set name; any other title is put before it with an underscore, as
// in "Oven_001_20260101_000000".
TEST_F(SavePicture, OfferedNameFollowsTheTitleRule) {
    Module1.work_mode = kModeRealTime;
    for (const auto& [title, offered] :
         {std::pair<QString, QString>{"***", "001_20260101_000000"},
          std::pair<QString, QString>{"Oven", "Oven_001_20260101_000000"}}) {
        grid->List1->Clear();
        listRealTimeSet(title, "001_20260101_000000");
        // std::nullopt answers the file dialog as cancelled.
        dialogs.answerFile(std::nullopt);
        main->mnsaveBmp_Click();
        ASSERT_FALSE(dialogs.fileShown.empty());
        EXPECT_EQ(dialogs.fileShown.back().defaultName, offered);
        EXPECT_EQ(grid->List1->ListIndex(), 1); // the selection is back on the name
    }
    EXPECT_TRUE(messages().isEmpty()); // a cancelled dialog says nothing
}

TEST_F(SavePicture, WritesABitmapWhateverTheExtension) {
    Module1.work_mode = kModeRealTime;
    listRealTimeSet("***", "001_20260101_000000");
    const QString path = cwd + "/graph.jpg";
    dialogs.answerFile(plat::FileDialogAnswer{path, 2});
    dialogs.answer(plat::vbOK);
    main->mnsaveBmp_Click();
    EXPECT_EQ(messages(), QStringList{kSaved});
    QImageReader reader(path);
    // The format is read from the bytes, not the ".jpg" name, so a bitmap is found even under
    // another extension.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), "bmp");
    EXPECT_EQ(reader.read().size(), forms::frmGraph->picture().size());
}

TEST_F(SavePicture, AFileThatCannotBeWrittenIsSaid) {
    Module1.work_mode = kModeFile;
    Module1.list_lock = kTrue; // selected without loading
    grid->List1->AddItem("data");
    grid->List1->setListIndex(0);
    Module1.list_lock = kFalse;
    // The folder does not exist, so the file cannot be created; the message ends with the full
    // path on its own line.
    dialogs.answerFile(plat::FileDialogAnswer{cwd + "/no/such/folder/x.bmp", 1});
    dialogs.answer(plat::vbOK);
    main->mnsaveBmp_Click();
    EXPECT_EQ(messages(), QStringList{kCannotCreate + "\n" + cwd + "/no/such/folder/x.bmp"});
}

} // namespace
