// Data-set collections (.ch4) and the working copy: the file functions on their own, then the
// open and save commands of the DataLogger window and the data-set list's clicks.

#include "kavex/files/tableopensave.h"
#include "logger_fixture.h"
#include "platform/safefile.h"
#include "support/small_disk.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QTest>

using namespace kavex;
using logger_testing::countingSet;

namespace {

const QDateTime kStart(QDate(2025, 3, 9), QTime(14, 5, 7));

// Builds a three-set image whose rows appear below: 3 records at 330 s counting from 250 tenths in
// unit C, 5 records at 2 s counting from 100 tenths in unit F two days later, and an empty set
// three days later. The sets take 40, 56 and 16 bytes after the 256-byte header, so the end
// pointer is 256 + 112 - 1 = 367.
QByteArray threeSets() {
    return kavexsim::loggerMemoryImage({countingSet(kStart, 330, 3, 250),
                                        countingSet(kStart.addDays(2), 2, 5, 100, false),
                                        countingSet(kStart.addDays(3), 0, 0)});
}

} // namespace

// An installed program's folder takes no files: the user's data folder takes the working copy.
TEST(LoggerFiles, WorkingCopyOfAnInstalledProgramGoesToTheDataFolder) {
    const QString root = testing_support::freshDir("logger-files-installed");
    testing_support::SmallDisk installed("installed");
    // The skip returns before any path override is set, so it leaves nothing for resetOverrides to
    // undo.
    if (!installed.makeReadOnly()) GTEST_SKIP() << "no folder that is read-only for this user";
    plat::Paths::setProgramDir(installed.path());
    plat::Paths::setDataDir("kavex", root + "/data");
    // With no documents folder given and a read-only program folder, the working copy falls back
    // to the data folder's temp folder.
    EXPECT_EQ(workingCopyFolder(QString()), root + "/data/temp");
    // Asking for the folder also creates the data folder itself.
    EXPECT_TRUE(QFileInfo(root + "/data").isDir());
    // Overrides are global, so they are reset here to keep later tests on the default paths.
    plat::Paths::resetOverrides();
}

TEST(LoggerFiles, WorkingCopyPlaceAndContent) {
    const QString root = testing_support::freshDir("logger-files");
    plat::Paths::setProgramDir(root + "/program");
    // A trailing slash on the documents folder does not give a doubled slash; an empty folder name
    // falls back to the program folder (next lines).
    EXPECT_EQ(workingCopyFolder(root + "/docs/Kavex/"), root + "/docs/Kavex/temp");
    EXPECT_EQ(workingCopyPath(root + "/docs/Kavex/"), root + "/docs/Kavex/temp/DataSetsTemp.tmp");
    EXPECT_EQ(workingCopyFolder(QString()), root + "/program/temp");

    // The folder is made (one level); the copy ends 257 bytes after the end pointer.
    QDir().mkpath(root + "/docs/Kavex");
    QByteArray image = threeSets();
    // The end pointer is the index of the last used byte; for threeSets that is 367.
    const int end = int(loggerEndPointer(image));
    // Erased bytes beyond the sets. The copy keeps 367 + 257 = 624 of the 1068 bytes.
    image.append(QByteArray(700, char(0xFF)));
    ASSERT_EQ(writeWorkingCopy(root + "/docs/Kavex/", image), WorkingCopyWrite::Written);
    QFile f(workingCopyPath(root + "/docs/Kavex/"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), image.left(end + 257));

    // Two missing levels: the folder cannot be made.
    EXPECT_EQ(writeWorkingCopy(root + "/none/Kavex/", image), WorkingCopyWrite::NoFolder);
    // Something in the way of the file: not written.
    QDir().mkpath(root + "/blocked/temp/DataSetsTemp.tmp");
    // The temp folder exists but a folder holds the file's name, which gives NotWritten rather
    // than NoFolder.
    EXPECT_EQ(writeWorkingCopy(root + "/blocked/", image), WorkingCopyWrite::NotWritten);
    plat::Paths::resetOverrides();
}

TEST(LoggerFiles, CollectionReadAndSave) {
    const QString root = testing_support::freshDir("logger-collections");
    // Creates a zero-filled file of the given size. readCollection only checks the size, so
    // all-zero content is enough here.
    auto make = [&](const QString& name, qint64 size) {
        QFile f(root + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(size);
        return root + "/" + name;
    };
    struct Case {
        QString path;
        CollectionRead result;
    };
    // The limits are 256 bytes (the header size) and kCollectionMaxBytes, each tested on both
    // sides. A folder path counts as a file that cannot be opened.
    const std::vector<Case> cases = {
        {make("small.ch4", 255), CollectionRead::TooShort},
        {make("header.ch4", 256), CollectionRead::Ok},
        {make("largest.ch4", kCollectionMaxBytes), CollectionRead::Ok},
        {make("huge.ch4", kCollectionMaxBytes + 1), CollectionRead::TooLong},
        {root + "/missing.ch4", CollectionRead::CannotOpen},
        {root, CollectionRead::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // This sentinel shows that a failed read leaves the output array as it was.
        QByteArray image("untouched");
        EXPECT_EQ(readCollection(c.path, image), c.result);
        if (c.result == CollectionRead::Ok)
            EXPECT_EQ(image.size(), QFileInfo(c.path).size());
        else
            EXPECT_EQ(image, "untouched");
    }

    // Saving copies the working copy byte for byte and replaces what was there.
    const QString work = root + "/work.tmp";
    QFile w(work);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(threeSets());
    w.close();
    // The target is larger than the working copy (5000 against 368 bytes). Matching bytes
    // afterwards show that the old tail is dropped, not left behind.
    const QString target = make("old.ch4", 5000);
    EXPECT_EQ(saveCollection(work, target), CollectionSave::Saved);
    QByteArray back;
    ASSERT_EQ(readCollection(target, back), CollectionRead::Ok);
    EXPECT_EQ(back, threeSets());
    EXPECT_EQ(saveCollection(root + "/no-work.tmp", root + "/new.ch4"),
              CollectionSave::NoWorkingCopy);
    // A missing working copy creates no target file.
    EXPECT_FALSE(QFileInfo::exists(root + "/new.ch4"));
    EXPECT_EQ(saveCollection(work, root + "/no-folder/x.ch4"), CollectionSave::Failed);
}

TEST_F(LoggerTest, OpeningACollectionListsAndShowsItsSets) {
    startProgram();
    const QString path = root + "/three.ch4";
    QByteArray file = threeSets();
    file.append(QByteArray(300, char(0xFF))); // the rest of the last block, as downloads keep it
    writeFile(path, file);
    // Queues the answer for the next file dialog that OpenDataSetCollection shows.
    dialogs.answerFile(plat::FileDialogAnswer{path, 1});
    OpenDataSetCollection();

    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    const plat::FileDialogRequest& r = dialogs.fileShown[0];
    EXPECT_EQ(r.mode, plat::FileDialogRequest::Open);
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].name, "Data Sets Collection (*.CH4)");
    EXPECT_EQ(r.filters[0].patterns, "*.CH4");
    EXPECT_EQ(r.defaultSuffix, "CH4");
    EXPECT_EQ(r.folder, frm->DocumentsFolder);

    TfrmGraph* g = logger();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->windowTitle(), "DataLogger");
    EXPECT_FALSE(g->pnlDataSets->isHidden());
    // Columns: 1-based number, start date, start time, interval as mm:ss (330 s gives 05:30),
    // record count, unit.
    EXPECT_EQ(gridRows(),
              (QStringList{"1|2025/03/09|14:05:07|05:30|3|C", "2|2025/03/11|14:05:07|00:02|5|F",
                           "3|2025/03/12|14:05:07|00:00|0|C"}));
    // The first row is selected, without loading anything more.
    EXPECT_EQ(g->Grid2->currentRow(), 0);
    // Set 0 in the chart: four subsets of three points, from its start at 330 s steps.
    const plat::ChartState& chart = g->PESGraph1->state();
    // One subset per reading channel (four per record) and one point per record.
    EXPECT_EQ(chart.subsets(), 4);
    EXPECT_EQ(chart.points(), 3);
    EXPECT_DOUBLE_EQ(chart.x(0, 0), toTDateTime(kStart));
    // Record 2 lies at 2 × 330 = 660 s, converted to days.
    EXPECT_DOUBLE_EQ(chart.x(3, 2), toTDateTime(kStart) + 660.0 / 86400.0);
    // Record r of channel c holds 250 + 4r + c tenths, with channel 3 negated. Channel 0, record 1
    // is 254, that is 25.4. Channel 3, record 2 is 250 + 8 + 3 = 261, that is -26.1.
    EXPECT_FLOAT_EQ(chart.y(0, 1), 25.4f);
    EXPECT_FLOAT_EQ(chart.y(3, 2), -26.1f);
    EXPECT_DOUBLE_EQ(chart.manualMinX, toTDateTime(kStart));
    // The axis ends 3 × 330 = 990 s after the start, one interval past the last record.
    EXPECT_DOUBLE_EQ(chart.manualMaxX, toTDateTime(kStart) + 990.0 / 86400.0);
    EXPECT_EQ(g->txtStartTime->text(), "2025/03/09 14:05:07");
    EXPECT_EQ(g->txtDataNo->text(), "3");
    // These indices match 330 s as 5 and 30. Set 2's 2 s later gives ComboBox2 index 2.
    EXPECT_EQ(g->ComboBox1->currentIndex(), 5);
    EXPECT_EQ(g->ComboBox2->currentIndex(), 30);
    // The working copy keeps the memory up to 257 bytes after its end pointer.
    EXPECT_EQ(workingCopy(), file.left(int(loggerEndPointer(file)) + 257));
    EXPECT_FALSE(frm->LoggerUnsaved);

    // A click in the list loads that set; the empty set gives an empty chart.
    g->Grid2->setCurrentCell(1, 2);
    g->Grid2Click();
    EXPECT_EQ(chart.points(), 5);
    // Set 2 counts from 100 tenths, so its first reading is 10.0.
    EXPECT_FLOAT_EQ(chart.y(0, 0), 10.0f);
    EXPECT_EQ(g->txtDataNo->text(), "5");
    EXPECT_EQ(g->ComboBox2->currentIndex(), 2);
    g->Grid2->setCurrentCell(2, 0);
    g->Grid2Click();
    EXPECT_EQ(chart.points(), 0);
    EXPECT_EQ(g->txtDataNo->text(), "0");
    // Indices outside the three sets change nothing, so the empty set's "0" stays.
    ShowDataSet(3); // beyond the list: nothing
    ShowDataSet(-1);
    EXPECT_EQ(g->txtDataNo->text(), "0");
}

// A set of one record shows its point whole, as a one-row table's graph does: the dot lies
// inside the plotting area, not cut in half by its left edge.
TEST_F(LoggerTest, ASetOfOneRecordShowsItsPointWhole) {
    startProgram();
    // The window must be sized and exposed before pixel positions from graphToPixel and the
    // rendered image mean anything.
    frm->resize(1200, 900);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    const QString path = root + "/one.ch4";
    writeFile(path, kavexsim::loggerMemoryImage({countingSet(kStart, 60, 1, 250)}));
    dialogs.answerFile(plat::FileDialogAnswer{path, 1});
    OpenDataSetCollection();
    TfrmGraph* g = logger();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->PESGraph1->state().points(), 1);
    // Lets pending layout and paint events run before the chart is rendered.
    QCoreApplication::processEvents();

    // T1's 25.0 at the set's start, a blue dot on the top axis.
    plat::ChartWidget* chart = g->PESGraph1;
    const QImage img = chart->renderImage(chart->size());
    const QPoint at = chart->graphToPixel(toTDateTime(kStart), 25.0, 0).toPoint();
    // The loose thresholds accept shades of blue from antialiasing at the dot.
    const auto isBlue = [](const QColor& c) {
        return c.blue() > 150 && c.red() < 90 && c.green() < 90;
    };
    // The centre and its four neighbours must all be inside the plotting area and blue. A dot
    // clipped at the left edge fails at (-1, 0).
    for (const QPoint d :
         {QPoint(0, 0), QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
        EXPECT_TRUE(chart->axisRect(0).contains(at + d)) << d.x() << "," << d.y();
        EXPECT_TRUE(isBlue(img.pixelColor(at + d))) << d.x() << "," << d.y();
    }
}

TEST_F(LoggerTest, CollectionsThatDoNotParseChangeNothing) {
    startProgram();
    const QString good = root + "/good.ch4";
    writeFile(good, threeSets());
    dialogs.answerFile(plat::FileDialogAnswer{good, 1});
    OpenDataSetCollection();
    const QStringList rows = gridRows();
    // The grid and the working copy from the good file are the baseline that every failed open
    // must leave unchanged.
    const QByteArray copy = workingCopy();
    ASSERT_EQ(rows.size(), 3);

    QByteArray broken = threeSets();
    // Byte 257 is set 0's second start marker, so the first set is broken.
    broken[256 + 1] = 0x00;
    // An image with no sets parses as having none.
    QByteArray none = kavexsim::loggerMemoryImage({});
    QByteArray tooMany = threeSets();
    // The count is big-endian in bytes 8 and 9: 0x0FA1 is 4001, one past the 4000 limit.
    tooMany[8] = char(0x0F);
    tooMany[9] = char(0xA1); // 4001
    int n = 0;
    // The 100-byte array is shorter than the 256-byte header.
    for (const QByteArray& bytes : {broken, none, tooMany, QByteArray(100, 'x')}) {
        const QString path = root + QStringLiteral("/bad%1.ch4").arg(n++);
        writeFile(path, bytes);
        dialogs.answerFile(plat::FileDialogAnswer{path, 1});
        OpenDataSetCollection();
        EXPECT_EQ(gridRows(), rows);
        EXPECT_EQ(workingCopy(), copy);
    }
    // Cancel: the window stays as it is.
    dialogs.answerFile(std::nullopt);
    OpenDataSetCollection();
    EXPECT_EQ(gridRows(), rows);
    // None of the failures above, nor the cancel, shows a message.
    EXPECT_TRUE(dialogs.shown.empty()); // no message for any of it
}

TEST_F(LoggerTest, SavingACollectionCopiesTheWorkingCopy) {
    startProgram();
    // Nothing downloaded or opened yet: no file, no message, the flag cleared.
    frm->LoggerUnsaved = true;
    const QString target = root + "/saved.ch4";
    dialogs.answerFile(plat::FileDialogAnswer{target, 1});
    SaveDataSetCollection();
    EXPECT_FALSE(frm->LoggerUnsaved);
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    EXPECT_EQ(dialogs.fileShown[0].mode, plat::FileDialogRequest::Save);
    // The save filter's name differs from the open dialog's, while the pattern and suffix are the
    // same.
    EXPECT_EQ(dialogs.fileShown[0].filters[0].name,
              "Data Set Collection file(*.ch4,only for Kavex)");
    EXPECT_EQ(dialogs.fileShown[0].filters[0].patterns, "*.CH4");
    EXPECT_EQ(dialogs.fileShown[0].defaultSuffix, "CH4");

    const QString source = root + "/source.ch4";
    writeFile(source, threeSets());
    dialogs.answerFile(plat::FileDialogAnswer{source, 1});
    OpenDataSetCollection();

    // Cancel keeps the flag.
    frm->LoggerUnsaved = true;
    dialogs.answerFile(std::nullopt);
    SaveDataSetCollection();
    EXPECT_TRUE(frm->LoggerUnsaved);

    dialogs.answerFile(plat::FileDialogAnswer{target, 1});
    SaveDataSetCollection();
    EXPECT_FALSE(frm->LoggerUnsaved);
    // The source had no bytes past its end pointer, so the working copy and the saved file are all
    // 368 bytes.
    EXPECT_EQ(fileBytes(target), workingCopy());
    EXPECT_EQ(fileBytes(target), threeSets());

    // A target that cannot be written is reported, and the data still count as unsaved.
    frm->LoggerUnsaved = true;
    // Queues OK for the error message box that the failed save shows.
    dialogs.answer(plat::vbOK);
    dialogs.answerFile(plat::FileDialogAnswer{root + "/no-folder/x.ch4", 1});
    SaveDataSetCollection();
    EXPECT_TRUE(frm->LoggerUnsaved);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("The file " + root + "/no-folder/x.ch4" +
                                                 " could not be saved: "))
        << dialogs.shown[0].text.toStdString();
}

TEST_F(LoggerTest, AYesInTheCloseQuestionThatSavedNothingKeepsTheWindowAndItsSets) {
    startProgram();
    const QString source = root + "/source.ch4";
    writeFile(source, threeSets());
    dialogs.answerFile(plat::FileDialogAnswer{source, 1});
    OpenDataSetCollection();
    ASSERT_TRUE(logger());
    // Setting the flag makes closing the window ask whether to save.
    frm->LoggerUnsaved = true; // as after a download
    const QStringList rows = gridRows();
    QMdiSubWindow* sub = frm->childFrameOf(logger());
    ASSERT_TRUE(sub);

    // Queues an answer for the next program form. Any form other than the open/save chooser is a
    // test failure.
    auto chooser = [this](int result) {
        forms.push_back([result](QDialog& d) {
            EXPECT_TRUE(qobject_cast<TfrmOpenSave*>(&d)) << d.windowTitle().toStdString();
            return result;
        });
    };
    // A mounted small disk is filled so the write fails. Without one, a plain folder is used and
    // the free space is faked as zero in the last case.
    testing_support::SmallDisk disk(QStringLiteral("logger-yes"));
    const QString full = disk.mounted() ? disk.path() : testing_support::freshDir("logger-yes");
    if (disk.mounted()) disk.fill();

    struct Case {
        const char* what;
        std::function<void()> script;
    };
    const std::vector<Case> cases = {
        {"chooser cancelled", [&] { chooser(TfrmOpenSave::kCancel); }},
        {"collection dialog cancelled",
         [&] {
             chooser(TfrmOpenSave::kCollection);
             dialogs.answerFile(std::nullopt);
         }},
        {"single set dialog cancelled",
         [&] {
             chooser(TfrmOpenSave::kSingle);
             dialogs.answerFile(std::nullopt);
         }},
        {"collection on a full disk",
         [&] {
             chooser(TfrmOpenSave::kCollection);
             dialogs.answerFile(plat::FileDialogAnswer{full + "/sets.ch4", 1});
             dialogs.answer(plat::vbOK);
             if (!disk.mounted()) plat::setSafeFileSpaceForTests(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case answers Yes to the close question, then scripts what follows.
        dialogs.answer(plat::vbYes);
        c.script();
        // false means the close was refused and the window stays.
        EXPECT_FALSE(sub->close());
        // Undoes the faked free space so the next case writes normally.
        plat::setSafeFileSpaceForTests(-1);
        // No queued answers left shows that every scripted dialog was actually shown.
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
        EXPECT_EQ(dialogs.pendingFileAnswers(), 0u);
        ASSERT_TRUE(logger());
        EXPECT_TRUE(frm->LoggerUnsaved);
        EXPECT_EQ(gridRows(), rows);
    }
    EXPECT_TRUE(dialogs.shown.back().text.contains(full + "/sets.ch4"));
    // The failed save leaves no partial file behind.
    EXPECT_FALSE(QFileInfo::exists(full + "/sets.ch4"));

    // A Yes that saved closes the window.
    chooser(TfrmOpenSave::kCollection);
    dialogs.answer(plat::vbYes);
    dialogs.answerFile(plat::FileDialogAnswer{root + "/kept.ch4", 1});
    EXPECT_TRUE(sub->close());
    // The closed window is deleted later, so deferred deletes are run before checking that it is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(logger());
    EXPECT_FALSE(frm->LoggerUnsaved);
    EXPECT_EQ(fileBytes(root + "/kept.ch4"), threeSets());
}
