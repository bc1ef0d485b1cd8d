// Close's offer to save the unsaved real-time sets, through File > Close: a Yes saves the set
// also while the table window is hidden, and a save that fails or is cancelled asks again, so
// that a set is dropped and mode0.log deleted only after a No. Open and a full mode2.log.
#include "files_fixture.h"

#include "support/small_disk.h"

#include <QFileInfo>
#include <cerrno>

using namespace velmora;

namespace {

class ClosePrompt : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // Two real-time sets in the log, neither saved; the table window is hidden, as the
        // user may leave it before Close.
        QStringList lines;
        for (const char* name : {"001_a", "002_b"})
            for (int i = 1; i <= 3; ++i) {
                sets::LogRecord r;
                r.set_name = name;
                const files::GridRow cells =
                    row(i, timeOf(i), {QString::number(i) + (name[2] == '1' ? ".5" : ".0")});
                std::copy(cells.begin(), cells.end(), r.cells.begin());
                r.letters = {"K", "", "", ""};
                lines << sets::log_record_line(r);
            }
        writeFile(logPath(), lines.join("\r\n").toUtf8() + "\r\n");
        Module1.work_mode = kModeRealTime;
        for (const char* item : {"***", "001_a", "***", "002_b"})
            grid->List1->AddItem(item);
        grid->Hide();
        // What the program looks like while each question is up.
        dialogs.whileUp = [this](const QString& text) {
            if (text.startsWith('(')) logAtQuestion << QFileInfo::exists(logPath());
        };
    }
    static QString logPath() { return sets::mode_log_path(kModeRealTime); }
    static QString question(const QString& name) { return "(" + name + "). Save it now?"; }
    // The T1 column of a saved text file.
    static QStringList savedT1(const QString& path) {
        const files::ReadResult r = files::read_txt_file(path);
        QStringList cells;
        for (const files::GridRow& row : r.rows)
            cells << row[3];
        return cells;
    }

    QList<bool> logAtQuestion;
};

TEST_F(ClosePrompt, YesSavesWhileTheTableWindowIsHidden) {
    dialogs.answer(plat::vbYes);
    chooseFile(cwd + "/first.txt", 1);
    dialogs.answer(plat::vbOK);
    dialogs.answer(plat::vbNo);

    main->mnclose_Click();

    EXPECT_EQ(messages(), QStringList({question("001_a"), kSaved, question("002_b")}));
    EXPECT_EQ(savedT1(cwd + "/first.txt"), QStringList({"1.5", "2.5", "3.5"}));
    EXPECT_FALSE(QFileInfo::exists(logPath())) << "every set saved or let go";
    EXPECT_EQ(grid->List1->ListCount(), 0);
    EXPECT_EQ(Module1.work_mode, kModeIdle);
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

TEST_F(ClosePrompt, AFailedSaveAsksAgainAndTheSetIsKeptUntilItIsSaved) {
    testing_support::SmallDisk disk("prompt");
    disk.useUp();
    const QString full = disk.file("001_a.txt");
    dialogs.answer(plat::vbYes);
    chooseFile(full, 1);
    dialogs.answer(plat::vbOK); // the failure
    dialogs.answer(plat::vbYes);
    chooseFile(full, 1);
    dialogs.answer(plat::vbOK); // saved
    dialogs.answer(plat::vbNo);
    // The user makes room while the failure is shown.
    auto asked = dialogs.whileUp;
    dialogs.whileUp = [&](const QString& text) {
        asked(text);
        if (text.startsWith(kDiskFull)) disk.freeUp();
    };

    main->mnclose_Click();

    EXPECT_EQ(messages(), QStringList({question("001_a"), kDiskFull + "\n" + full,
                                       question("001_a"), kSaved, question("002_b")}));
    EXPECT_EQ(logAtQuestion, QList<bool>({true, true, true}));
    EXPECT_EQ(savedT1(full), QStringList({"1.5", "2.5", "3.5"}));
    EXPECT_EQ(disk.entries(), QStringList{"001_a.txt"});
    EXPECT_FALSE(QFileInfo::exists(logPath()));
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

TEST_F(ClosePrompt, ACancelledSaveAsksAgainAndOnlyANoLetsTheSetGo) {
    for (int set = 0; set < 2; ++set) {
        dialogs.answer(plat::vbYes);
        dialogs.answerFile(std::nullopt); // the save dialog cancelled
        dialogs.answer(plat::vbNo);
    }

    main->mnclose_Click();

    EXPECT_EQ(messages(), QStringList({question("001_a"), question("001_a"), question("002_b"),
                                       question("002_b")}));
    EXPECT_EQ(dialogs.fileShown.size(), 2u);
    EXPECT_EQ(logAtQuestion, QList<bool>({true, true, true, true}));
    EXPECT_FALSE(QFileInfo::exists(logPath()));
    EXPECT_TRUE(QDir(cwd).entryList(QDir::Files).isEmpty());
}

TEST_F(ClosePrompt, ASetThatGrewAfterItWasSavedIsAskedAboutAgain) {
    // Both sets saved through File > Save > Data; then the first one grows, as a run that was
    // paused for the save and resumed records on.
    grid->Show();
    for (const auto& [item, file] :
         {std::pair<int, const char*>{1, "/001_a.txt"}, {3, "/002_b.txt"}}) {
        grid->List1->setListIndex(item);
        chooseFile(cwd + file, 1);
        dialogs.answer(plat::vbOK);
        main->mnsaveData_Click();
    }
    ASSERT_EQ(messages(), QStringList({kSaved, kSaved}));
    sets::LogRecord r;
    r.set_name = "001_a";
    const files::GridRow cells = row(4, timeOf(4), {"4.5"});
    std::copy(cells.begin(), cells.end(), r.cells.begin());
    r.letters = {"K", "", "", ""};
    QFile log(logPath());
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write(sets::log_record_line(r).toUtf8() + "\r\n");
    log.close();
    dialogs.shown.clear();
    dialogs.answer(plat::vbYes);
    chooseFile(cwd + "/001_a.txt", 1);
    dialogs.answer(plat::vbOK);

    main->mnclose_Click();

    EXPECT_EQ(messages(), QStringList({question("001_a"), kSaved}));
    EXPECT_EQ(savedT1(cwd + "/001_a.txt"), QStringList({"1.5", "2.5", "3.5", "4.5"}));
    EXPECT_EQ(savedT1(cwd + "/002_b.txt"), QStringList({"1.0", "2.0", "3.0"}));
}

// ---- File > Open and mode2.log ----

class OpenWithoutLog : public FilesTest {
protected:
    QString savedSet() {
        const QString path = cwd + "/run.txt";
        EXPECT_FALSE(files::write_txt_file(path, twoChannelSet(5)).failed());
        return path;
    }
};

TEST_F(OpenWithoutLog, ALogThatCannotBeOpenedTakesNoFile) {
    const QString file = savedSet();
    const QByteArray bytes = readBytes(file);
    // A regular file where the data folder should be: no user can write there.
    writeFile(root + "/blocker", "x");
    plat::Paths::setDataDir("velmora", root + "/blocker");
    chooseFile(file, 1);
    dialogs.answer(plat::vbOK);

    main->mnOpen_Click();

    EXPECT_EQ(messages(), QStringList{kOpenNeedsLog + "\n" + kCannotCreate + "\n" + root +
                                      "/blocker/mode2.log"});
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_TRUE(grid->List1->Enabled());
    EXPECT_TRUE(main->menu("mnopen")->Enabled());
}

TEST_F(OpenWithoutLog, AFullLogHoldsNoPartOfTheSetAndSaysSo) {
    const QString file = savedSet();
    testing_support::SmallDisk disk("open");
    plat::Paths::setDataDir("velmora", disk.path());
    disk.useUp();
    chooseFile(file, 1);
    dialogs.answer(plat::vbOK);

    main->mnOpen_Click();

    const QString log = disk.file("mode2.log");
    EXPECT_EQ(messages(), QStringList{kOpenNotLogged + "\n" + kDiskFull + "\n" + log});
    EXPECT_EQ(listed(), QStringList{"run"});
    EXPECT_EQ(tableRows().size(), 5) << "the file's rows are shown";
    EXPECT_EQ(readBytes(log), "") << "no half set that a click would load";
}

TEST_F(OpenWithoutLog, ALogThatCannotBeFlushedSaysSo) {
    const QString file = savedSet();
    chooseFile(file, 1);
    dialogs.answer(plat::vbOK);
    plat::setSyncErrorForTests(EIO);

    main->mnOpen_Click();
    plat::setSyncErrorForTests(0);

    EXPECT_EQ(messages(), QStringList{kOpenNotLogged + "\nThis file could not be written:\n" +
                                      root + "/data/mode2.log"});
    EXPECT_EQ(listed(), QStringList{"run"});
    EXPECT_FALSE(plat::FileIsOpen(Module1.log_file_no));
}

} // namespace
