// Saves that cannot be written, through the commands: a full disk and a link to a device fail
// every writer (text data, spreadsheet, picture) with a message that names the file, never
// "saved", and leave an older file byte-identical and nothing else behind.
#include "files_fixture.h"

#include "support/small_disk.h"
#include "velmora/files/write_messages.h"
#include "velmora/shell/fmloading.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace velmora;

namespace {

// A command that writes a file, as the user starts it, with the extension it writes.
struct Writer {
    const char* name;
    const char* extension;
    std::function<void(const QString& path)> save;
};

class SaveFailure : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        grid->Show();
        Module1.work_mode = kModeRealTime;
        grid->List1->AddItem("***");
        grid->List1->AddItem("001_20240305_140000");
        Module1.list_lock = kTrue;
        grid->List1->setListIndex(1);
        Module1.list_lock = kFalse;
        showSet(twoChannelSet(40));
    }

    // File > Save > Data with the text type, with the spreadsheet type, File > Save > Picture.
    std::vector<Writer> writers() {
        auto data = [this](int type) {
            return [this, type](const QString& path) {
                chooseFile(path, type);
                dialogs.answer(plat::vbOK);
                main->mnsaveData_Click();
            };
        };
        return {{"text data", "txt", data(1)},
                {"spreadsheet", "xls", data(2)},
                {"picture", "bmp", [this](const QString& path) {
                     dialogs.answerFile(plat::FileDialogAnswer{path, 1});
                     dialogs.answer(plat::vbOK);
                     main->mnsaveBmp_Click();
                 }}};
    }
    void expectOneMessage(const QString& text, int style = plat::vbOKOnly | plat::vbExclamation) {
        EXPECT_EQ(messages(), QStringList{text});
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().style, style);
        dialogs.shown.clear();
    }
};

TEST_F(SaveFailure, AFullDiskKeepsTheOldFileAndLeavesNoOther) {
    for (const Writer& w : writers()) {
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(std::string(w.name) + (existing ? " over a file" : " as a new file"));
            // Room for a picture of the graph once the disk is not full any more.
            testing_support::SmallDisk disk("full", 4096);
            const QString path = disk.file(QStringLiteral("exist.") + w.extension);
            const QByteArray old = "the user's earlier file\r\n";
            if (existing) writeFile(path, old);
            disk.useUp();
            QDir::setCurrent(cwd);

            w.save(path);

            expectOneMessage(kDiskFull + "\n" + path);
            // The program does not stay in the folder of a file it could not save, or the
            // full disk could not be unmounted.
            EXPECT_EQ(QDir::currentPath(), QDir(cwd).canonicalPath());
            if (existing) {
                EXPECT_EQ(readBytes(path), old);
                EXPECT_EQ(disk.entries(), QStringList{QFileInfo(path).fileName()});
            } else {
                EXPECT_TRUE(disk.entries().isEmpty()) << disk.entries().join(' ').toStdString();
            }

            // With room again the same command saves.
            disk.freeUp();
            w.save(path);
            expectOneMessage(kSaved, plat::vbOKOnly);
            EXPECT_NE(readBytes(path), old);
            // A saved data file's folder is where Close looks for it; a picture moves nothing.
            const bool dataFile = std::string(w.extension) != "bmp";
            EXPECT_EQ(QDir::currentPath(), QDir(dataFile ? disk.path() : cwd).canonicalPath());
        }
    }
    EXPECT_FALSE(forms::FmLoading.isLoaded());
}

TEST_F(SaveFailure, ALinkToADeviceIsRefusedAndStaysALinkToIt) {
    // A device node of our own where we may make one; /dev/null otherwise, which a refused
    // save never writes to either.
    QString device = root + "/device";
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        device = "/dev/null";
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const QString link = cwd + "/graph." + w.extension;
        ASSERT_TRUE(QFile::link(device, link));

        w.save(link);

        expectOneMessage(kNotRegular + "\n" + link);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), device);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "still a device";
    }
    EXPECT_EQ(
        QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList({"graph.bmp", "graph.txt", "graph.xls"}));
}

TEST(WriteMessages, EveryReasonHasItsTextAndOlderLanguageFilesGetEnglish) {
    // No language loaded, as with a language file copied before these texts existed.
    Module1 = Module1State{};
    struct Case {
        plat::WriteError error;
        const char* text;
    };
    const Case cases[] = {
        {{plat::WriteFailure::WriteFailed, ENOSPC}, "The disk is full"},
        {{plat::WriteFailure::WriteFailed, EDQUOT}, "The disk is full"},
        {{plat::WriteFailure::CannotCreate, ENOSPC}, "The disk is full"},
        {{plat::WriteFailure::NotARegularFile, 0}, "This name is not a regular file"},
        {{plat::WriteFailure::CannotCreate, EACCES}, "This file could not be created"},
        {{plat::WriteFailure::WriteFailed, EIO}, "This file could not be written"},
        {{plat::WriteFailure::CannotReplace, EXDEV}, "The new file could not take the place"},
    };
    for (const Case& c : cases) {
        const QString text = files::write_failure_text(c.error, "/data/x.txt");
        EXPECT_TRUE(text.startsWith(c.text)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(":\n/data/x.txt")) << text.toStdString();
    }
    const QString log = files::log_failure_text(
        files::kRunStoppedId, {plat::WriteFailure::WriteFailed, ENOSPC}, "/data/mode0.log");
    EXPECT_TRUE(log.startsWith("The real-time run has been stopped")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("\nThe disk is full, so this file could not be written:\n"
                             "/data/mode0.log"));
}

} // namespace
