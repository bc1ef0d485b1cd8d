/*
 * Tests the all-or-nothing file save and the append log in a scratch folder. Each test sets up
 * files with plain writes, drives SafeFile, writeFileSafely or AppendFile, then checks the
 * target's bytes and that the folder holds no extra entries. SafeFileTest takes each test's folder
 * from freshDir and lifts the simulated free-space limit afterwards, so a limit set by one test
 * never reaches the next. Two tests need a small tmpfs for a real full file system and skip
 * themselves when it cannot be mounted.
 */
#include "platform/safefile.h"

#include "support/small_disk.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace plat;

namespace {

// Returns a marker when the file cannot be opened, so a contents check fails with a readable value
// instead of an empty array that could pass for a truncated file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes without SafeFile to set up earlier contents; a failed ASSERT here leaves only this
// helper, not the calling test.
void writePlain(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Hidden and system entries are included, so a leftover temporary file shows up in the comparisons
// whatever its name.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = testing_support::freshDir("safefile"); }
    // Lifting the limit here also covers tests that stopped early on a failed ASSERT before their
    // own reset.
    void TearDown() override { setSafeFileSpaceForTests(-1); }
    QString path(const QString& name) const { return m_dir + "/" + name; }
    QString m_dir;
};

TEST_F(SafeFileTest, ReplacesTheOldFileWholeKeepsItsPermissionsAndLeavesNothingElse) {
    writePlain(path("data.txt"), "old contents that are longer than the new ones");
    // The mode check after the commit compares against this value, showing the replacement keeps
    // the old file's permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(path("data.txt")).constData(), 0640), 0);

    SafeFile f(path("data.txt"));
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.write("new"), 3);
    // Nothing changes before the commit.
    EXPECT_EQ(readAll(path("data.txt")), "old contents that are longer than the new ones");
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(f.failure(), WriteFailure::None);

    EXPECT_EQ(readAll(path("data.txt")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("data.txt")).constData(), &st), 0);
    // Masking keeps the permission and special bits and drops the file-type bits that st_mode also
    // holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(m_dir), QStringList{"data.txt"});

    // The explicit length of 3 keeps the zero byte, which a plain C string would end at.
    EXPECT_TRUE(writeFileSafely(path("fresh.bin"), QByteArray("\0\1\2", 3)));
    EXPECT_EQ(readAll(path("fresh.bin")), QByteArray("\0\1\2", 3));
}

TEST_F(SafeFileTest, AFullDiskLeavesTheOldFileByteIdenticalAndNoTemporaryFile) {
    const QByteArray old = "the user's earlier data\r\n";
    // Space runs out in the middle of the data, or exactly at its end so that only the flush to
    // the disk fails: either way the save fails and changes nothing.
    for (const qint64 space : {qint64(0), qint64(10), qint64(25)}) {
        SCOPED_TRACE(space);
        writePlain(path("exist.txt"), old);
        setSafeFileSpaceForTests(space);
        WriteFailure why = WriteFailure::None;
        EXPECT_FALSE(writeFileSafely(path("exist.txt"), QByteArray(25, 'n'), &why));
        EXPECT_EQ(why, WriteFailure::WriteFailed);
        EXPECT_EQ(readAll(path("exist.txt")), old);
        EXPECT_EQ(entries(m_dir), QStringList{"exist.txt"});

        // A target with no old file must not be created by a failed save.
        EXPECT_FALSE(writeFileSafely(path("new.txt"), QByteArray(25, 'n')));
        EXPECT_FALSE(QFileInfo::exists(path("new.txt")));
        setSafeFileSpaceForTests(-1);
    }
}

TEST_F(SafeFileTest, ARealFullFileSystemFailsTheSaveAndKeepsTheOldFile) {
    testing_support::SmallDisk disk("safefile", 16);
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    writePlain(disk.file("exist.txt"), "keep me");
    disk.fill();
    SafeFile f(disk.file("exist.txt"));
    const bool opened = f.open();
    if (opened) f.write(QByteArray(8192, 'z'));
    // The filled disk may already make open fail; a failing open or a failing commit both count,
    // and failure() must report a cause either way.
    EXPECT_FALSE(opened && f.commit());
    EXPECT_NE(f.failure(), WriteFailure::None);
    EXPECT_EQ(readAll(disk.file("exist.txt")), "keep me");
    EXPECT_EQ(disk.entries(), QStringList{"exist.txt"});
}

TEST_F(SafeFileTest, TargetsThatAreNotRegularFilesAreRefusedAndLeftAlone) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    // One link points at a device and one at a missing file; the save must refuse both rather than
    // follow them.
    ASSERT_TRUE(QFile::link("/dev/null", path("to-device")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));
    for (const QString& target : {QStringLiteral("/dev/null"), path("fifo"), path("folder"),
                                  path("to-device"), path("dangling")}) {
        SCOPED_TRACE(target.toStdString());
        WriteFailure why = WriteFailure::None;
        EXPECT_FALSE(writeFileSafely(target, "x", &why));
        EXPECT_EQ(why, WriteFailure::NotARegularFile);
    }
    EXPECT_TRUE(QFileInfo(path("to-device")).isSymLink());
    EXPECT_EQ(QFileInfo(path("to-device")).symLinkTarget(), "/dev/null");
    EXPECT_TRUE(QFileInfo(path("fifo")).exists());
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
    // Four entries: the fifo, the folder and the two links, so the refused saves created nothing
    // beside them.
    EXPECT_EQ(entries(m_dir).size(), 4);
}

TEST_F(SafeFileTest, ALinkToARegularFileStaysAndItsFileIsReplaced) {
    writePlain(path("real.txt"), "old");
    ASSERT_TRUE(QFile::link(path("real.txt"), path("link.txt")));
    // The save goes through the link and replaces the file it points at, leaving the link itself
    // in place.
    ASSERT_TRUE(writeFileSafely(path("link.txt"), "new"));
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(readAll(path("real.txt")), "new");
}

TEST_F(SafeFileTest, AMissingFolderOrADiscardedWriteLeavesNoFile) {
    WriteFailure why = WriteFailure::None;
    EXPECT_FALSE(writeFileSafely(path("no/such/folder.txt"), "x", &why));
    EXPECT_EQ(why, WriteFailure::CannotCreate);

    writePlain(path("kept.txt"), "kept");
    {
        SafeFile f(path("kept.txt"));
        ASSERT_TRUE(f.open());
        f.write("half");
        // Once discarded, a later commit fails and reports Cancelled, not a write error.
        f.discard();
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(f.failure(), WriteFailure::Cancelled);
    }
    {
        SafeFile f(path("kept.txt"));
        ASSERT_TRUE(f.open());
        // The SafeFile is destroyed here without a commit, which must leave the old contents and
        // no other file.
        f.write("abandoned without a commit");
    }
    EXPECT_EQ(readAll(path("kept.txt")), "kept");
    EXPECT_EQ(entries(m_dir), QStringList{"kept.txt"});
}

TEST_F(SafeFileTest, ANameNearTheSystemsLimitIsStillSaved) {
    // 250 bytes: with the temporary file's prefix and suffix the name would pass 255.
    const QString name = QString(246, 'n') + ".txt";
    EXPECT_TRUE(writeFileSafely(path(name), "data"));
    EXPECT_EQ(readAll(path(name)), "data");
    EXPECT_EQ(entries(m_dir), QStringList{name});
}

TEST_F(SafeFileTest, AnAppendThatFailsLeavesNoPartOfItself) {
    writePlain(path("mode0.log"), "record 1\r\n");
    AppendFile log(path("mode0.log"));
    ASSERT_TRUE(log.open());
    EXPECT_TRUE(log.append("record 2\r\n"));
    // Room for a part of the next record only.
    setSafeFileSpaceForTests(4);
    EXPECT_FALSE(log.append("record 3\r\n"));
    EXPECT_EQ(log.writeError().failure, WriteFailure::WriteFailed);
    EXPECT_TRUE(log.writeError().diskFull());
    EXPECT_EQ(readAll(path("mode0.log")), "record 1\r\nrecord 2\r\n");
    setSafeFileSpaceForTests(-1);
    // The same record succeeds once the limit is lifted, so the failed append left the log usable
    // and its error cleared.
    EXPECT_TRUE(log.append("record 3\r\n"));
    EXPECT_FALSE(log.writeError().failed());
    EXPECT_TRUE(log.close());
    EXPECT_EQ(readAll(path("mode0.log")), "record 1\r\nrecord 2\r\nrecord 3\r\n");
}

TEST_F(SafeFileTest, AnAppendOnARealFullFileSystemIsCutBack) {
    testing_support::SmallDisk disk("append", 16);
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    AppendFile log(disk.file("mode0.log"));
    ASSERT_TRUE(log.open());
    ASSERT_TRUE(log.append("first\r\n"));
    disk.fill();
    // More than the room left in the file's last block: a part gets in, and goes again.
    EXPECT_FALSE(log.append(QByteArray(8192, 'x')));
    EXPECT_TRUE(log.writeError().diskFull());
    log.close();
    EXPECT_EQ(readAll(disk.file("mode0.log")), "first\r\n");
}

TEST_F(SafeFileTest, AppendingRefusesWhatIsNotARegularFileAndMakesNoFolder) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", path("to-device")));
    for (const QString& target : {path("fifo"), path("to-device"), m_dir}) {
        AppendFile log(target);
        EXPECT_FALSE(log.open()) << target.toStdString();
        EXPECT_EQ(log.writeError().failure, WriteFailure::NotARegularFile);
    }
    AppendFile missing(path("no/such/mode0.log"));
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.writeError().failure, WriteFailure::CannotCreate);
    // The folder path does not exist, so creation fails with ENOENT, and the next checks show open
    // created no folder.
    EXPECT_EQ(missing.writeError().code, ENOENT);
    EXPECT_FALSE(missing.append("x"));
    EXPECT_FALSE(QFileInfo::exists(path("no")));
}

} // namespace
