// Every file Kavex writes, through the command a user gives, onto a really full disk and onto a
// name that is taken by a folder: the save says so in a message naming the file, does not count
// as done, leaves the old file byte for byte as it was and leaves no other file behind.

#include "kavex/files/datasets.h"
#include "kavex/files/graphscope.h"
#include "kavex/files/tablecommands.h"
#include "kavex/files/tableopensave.h"
#include "kavex/files/tablewindow.h"
#include "kavex/graph/setupscale.h"
#include "kavex/logger/datalogger.h"
#include "kgraph_fixture.h"
#include "logger_support.h"
#include "platform/safefile.h"
#include "support/small_disk.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <optional>

using namespace kavex;

namespace {

// Each writer names one save path the parameterized test drives. prepare and save switch on it to
// build the thing to be saved and to give the command that writes it.
enum class Writer { GraphFile, GraphText, TableFile, Collection, Template, WorkingCopy, Settings };
enum class Target { FullDisk, FolderInTheWay };

// Gives the first half of each instantiated test's name. "?" is returned only for a value outside
// the seven enumerators.
const char* writerName(Writer w) {
    switch (w) {
    case Writer::GraphFile:
        return "GraphFile";
    case Writer::GraphText:
        return "GraphText";
    case Writer::TableFile:
        return "TableFile";
    case Writer::Collection:
        return "Collection";
    case Writer::Template:
        return "Template";
    case Writer::WorkingCopy:
        return "WorkingCopy";
    case Writer::Settings:
        return "Settings";
    }
    return "?";
}

// A file that cannot be opened reads as "<unreadable>" rather than as empty bytes, so comparing it
// with the old content fails instead of passing by accident.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Truncate lets a path be rewritten from scratch. The second assertion requires every byte to be
// written, so the old file really holds the whole old content before the save is tried.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Hidden and system entries are listed too, so a temporary file the failed save left behind is
// counted whatever its name. Only an entry named ".filler" is dropped before the comparison.
QStringList entriesOf(const QString& dir) {
    QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

// Two counting sets two days apart. The same image is written as the collection to open and, for
// the working copy case, compared with the collection saved from memory.
QByteArray twoSets() {
    const QDateTime start(QDate(2025, 3, 9), QTime(14, 5, 7));
    return kavexsim::loggerMemoryImage({logger_testing::countingSet(start, 330, 3, 250),
                                        logger_testing::countingSet(start.addDays(2), 2, 5, 100)});
}

} // namespace

// Runs once for every pair of writer and target, 7 × 2 = 14 cases.
class KSaveFailure : public KGraphTest,
                     public ::testing::WithParamInterface<std::tuple<Writer, Target>> {
protected:
    void TearDown() override {
        // -1 lifts the free-space override that a full-disk case without a mounted small disk set
        // to 0, so it cannot reach the next case.
        plat::setSafeFileSpaceForTests(-1);
        KGraphTest::TearDown();
    }

    // A graph of six samples, the active window.
    TfrmGraph* sixSamples() {
        TfrmGraph* g = newGraph(QStringLiteral("Run 1"), 6);
        plat::ChartState& s = g->PESGraph1->state();
        for (int p = 0; p < 6; ++p) {
            // X is in days: sample p is p × 2 seconds after now, as p*2/86400.0. Sample 5 lies 10
            // s, about 0.000116 days, later. Y runs from 20 to 25.
            s.setX(-1, p, now() + p * 2 / 86400.0);
            s.setY(-1, p, 20.0 + p);
        }
        // The save commands act on the active window, so the new graph is made active.
        frm->mdiArea()->setActiveSubWindow(frm->childFrameOf(g));
        return g;
    }

    // The program's collection in the DataLogger window, opened from a file on the good disk.
    void openCollection() {
        // The source is written under root, not into the folder under test, so opening it never
        // touches the full disk.
        writeFile(root + "/source.ch4", twoSets());
        dialogs.answerFile(plat::FileDialogAnswer{root + "/source.ch4", 1});
        OpenDataSetCollection();
    }

    void acceptRange() {
        // Answers the range dialog with "all" ticked, so every row or sample is part of the save.
        answerForm<TfrmScope>([](TfrmScope& d) {
            d.radAll->setChecked(true);
            return int(QDialog::Accepted);
        });
    }

    // Makes what the writer saves and points it at `folder`; returns the file it will write.
    QString prepare(Writer w, const QString& folder) {
        // File-dialog writers just name a file in folder. Template, WorkingCopy and Settings write
        // to a path the program derives, so that path's base is pointed at folder instead. The
        // parent is created, since the failure must come from the full disk or from the folder,
        // not from a missing parent.
        switch (w) {
        case Writer::GraphFile:
        case Writer::GraphText:
            m_window = sixSamples();
            return folder + (w == Writer::GraphFile ? "/run.ghf" : "/run.txt");
        case Writer::TableFile: {
            auto* table = new TfrmList(frm);
            table->setWindowTitle(QStringLiteral("table"));
            frm->addChild(table)->show();
            table->setDataRow(1, {"2026/03/14", "10:00:00", "21.0", "22.0", "OL", "24.0"});
            m_window = table;
            return folder + "/table.txt";
        }
        case Writer::Collection:
            openCollection();
            m_window = logger();
            return folder + "/sets.ch4";
        case Writer::Template:
            m_window = sixSamples();
            plat::Paths::setDataDir(QStringLiteral("kavex"), folder);
            QDir().mkpath(QFileInfo(userTemplatePath()).absolutePath());
            return userTemplatePath();
        case Writer::WorkingCopy:
            frm->DocumentsFolder = folder + "/";
            QDir().mkpath(workingCopyFolder(frm->DocumentsFolder));
            return workingCopyPath(frm->DocumentsFolder);
        case Writer::Settings:
            plat::Paths::setConfigDir(folder);
            return settingsFilePath();
        }
        return {};
    }

    // The user's command. The result, for the commands that give one, says whether it saved.
    std::optional<bool> save(Writer w, const QString& target) {
        // GraphText differs from GraphFile only in the file answer's second field, 2 instead of 1.
        // Template, WorkingCopy and Settings give no result: their file is written as part of
        // another command. These are changing the Y scale with the save box ticked, opening a
        // collection, and closing the main window.
        switch (w) {
        case Writer::GraphFile:
        case Writer::TableFile:
            dialogs.answerFile(plat::FileDialogAnswer{target, 1});
            if (w == Writer::TableFile) acceptRange();
            return SaveChildWindow(m_window);
        case Writer::GraphText:
            dialogs.answerFile(plat::FileDialogAnswer{target, 2});
            acceptRange();
            return SaveChildWindow(m_window);
        case Writer::Collection:
            answerForm<TfrmOpenSave>([](TfrmOpenSave&) { return int(TfrmOpenSave::kCollection); });
            dialogs.answerFile(plat::FileDialogAnswer{target, 1});
            return SaveChildWindow(m_window);
        case Writer::Template:
            // The Y-axis dialog with "Save this setting " ticked.
            answerForm<TfrmSetupScale>([](TfrmSetupScale& d) {
                d.chkSave->setChecked(true);
                return int(QDialog::Accepted);
            });
            asGraphWindow(m_window)->btnChangeScaleClick();
            return std::nullopt;
        case Writer::WorkingCopy:
            openCollection();
            return std::nullopt;
        case Writer::Settings:
            frm->close();
            return std::nullopt;
        }
        return std::nullopt;
    }

    TfrmGraph* logger() const { return asGraphWindow(frm->DataLoggerWindow); }

    QPointer<QWidget> m_window;
};

TEST_P(KSaveFailure, IsReportedAndChangesNothingOnTheDisk) {
    const auto [writer, target] = GetParam();
    startProgram();
    testing_support::SmallDisk disk(QStringLiteral("ksave"));
    const bool full = target == Target::FullDisk;
    // Without a mounted small disk, the full disk is simulated by setting the safe-file space to 0
    // in a fresh folder.
    const QString folder =
        full && disk.mounted() ? disk.path() : testing_support::freshDir(QStringLiteral("ksave"));
    const QString file = prepare(writer, folder);
    ASSERT_FALSE(file.isEmpty());
    const QString fileFolder = QFileInfo(file).absolutePath();
    const QByteArray old = writer == Writer::Settings ? QByteArray("[Kavex]\nRealTimeRate=7\n")
                                                      : QByteArray("the user's old file\r\n");
    if (full) {
        writeFile(file, old);
        if (disk.mounted())
            disk.fill();
        else
            plat::setSafeFileSpaceForTests(0);
    } else {
        // Over a folder, the target path itself is made a directory, so no old file exists to
        // compare.
        ASSERT_TRUE(QDir().mkpath(file));
    }
    const std::size_t boxesBefore = dialogs.shown.size();
    dialogs.answer(plat::vbOK);
    const QString folderBefore = QDir::currentPath();
    // The current folder must differ from the file's folder beforehand, otherwise the final check
    // could not see the program changing into it.
    ASSERT_NE(folderBefore, QDir(fileFolder).canonicalPath());

    const std::optional<bool> saved = save(writer, file);

    if (saved) {
        EXPECT_FALSE(*saved);
    }
    // Exactly one message box per failed save; a second would mean a retry offer or a duplicate
    // report.
    ASSERT_EQ(dialogs.shown.size(), boxesBefore + 1);
    const QString message = dialogs.shown.back().text;
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file))) << message.toStdString();
    if (full) {
        // The override is lifted before reading the old file back.
        plat::setSafeFileSpaceForTests(-1);
        EXPECT_EQ(readAll(file), old);
    } else {
        EXPECT_TRUE(QFileInfo(file).isDir());
        // For Settings the text is not required to say "not a regular file", only to name the
        // file.
        if (writer != Writer::Settings) {
            EXPECT_TRUE(message.contains("not a regular file")) << message.toStdString();
        }
    }
    // The folder must hold just the target's own name, so no temporary or partial file survives.
    // For Template this is the template's parent folder.
    EXPECT_EQ(entriesOf(fileFolder), QStringList{QFileInfo(file).fileName()});
    // The program does not stay in the folder of a file it could not save, or a full
    // removable disk could not be unmounted.
    EXPECT_EQ(QDir::currentPath(), folderBefore);

    // Sets whose working copy failed are not lost: they are listed and saved from memory.
    if (writer == Writer::WorkingCopy) {
        ASSERT_TRUE(logger());
        EXPECT_EQ(logger()->Grid2->rowCount(), 2);
        frm->LoggerUnsaved = true;
        dialogs.answerFile(plat::FileDialogAnswer{root + "/kept.ch4", 1});
        EXPECT_TRUE(SaveDataSetCollection());
        // The collection saved from memory equals the first workingCopyLength bytes of the same
        // two-set image.
        EXPECT_EQ(readAll(root + "/kept.ch4"), twoSets().left(workingCopyLength(twoSets())));
        EXPECT_FALSE(frm->LoggerUnsaved);
    }
}

// The name lambda gives names such as GraphFileOnAFullDisk and SettingsOverAFolder.
INSTANTIATE_TEST_SUITE_P(
    EveryWriter, KSaveFailure,
    ::testing::Combine(::testing::Values(Writer::GraphFile, Writer::GraphText, Writer::TableFile,
                                         Writer::Collection, Writer::Template, Writer::WorkingCopy,
                                         Writer::Settings),
                       ::testing::Values(Target::FullDisk, Target::FolderInTheWay)),
    [](const ::testing::TestParamInfo<std::tuple<Writer, Target>>& info) {
        return std::string(writerName(std::get<0>(info.param))) +
               (std::get<1>(info.param) == Target::FullDisk ? "OnAFullDisk" : "OverAFolder");
    });
