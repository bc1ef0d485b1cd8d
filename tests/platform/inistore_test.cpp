/*
 * Tests for IniStore and the GetSetting/SaveSetting functions built on it, checked against the
 * exact bytes on disk. A fixture gives each test a folder and a file path, and raw write and read
 * helpers so expected file contents can be compared byte for byte. WarningCatcher collects Qt
 * warnings so a test can count how often a save failure was reported. The tests cover case-blind
 * lookup that keeps the file's spelling, other lines left in place, exact round trips, refused
 * input, rereading after outside changes, batches and transactions that write once on commit, and
 * write failures that leave the old file intact.
 */
#include "platform/inistore.h"

#include "platform/paths.h"
#include "support/small_disk.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

using plat::IniStore;

namespace {

class IniStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test works under the folder freshDir returns, with its store file named regtest.ini
        // directly inside it.
        dir_ = testing_support::freshDir("inistore");
        path_ = dir_ + "/regtest.ini";
    }
    // Some tests point Paths at their own folder with setConfigDir, so the override is reset here
    // and cannot reach the next test.
    void TearDown() override { plat::Paths::resetOverrides(); }

    void writeFile(const QByteArray& bytes) const { writeFileAt(path_, bytes); }
    // An ASSERT inside this void helper ends only the helper, not the calling test, so a failed
    // write is reported but the test goes on.
    static void writeFileAt(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray readFile() const {
        QFile f(path_);
        // A missing file reads as "<missing>" rather than as empty bytes, so it cannot equal an
        // empty expected file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QString dir_;
    QString path_;
};

// Collects warnings so a test can count how often a failure was reported.
class WarningCatcher {
public:
    // The list is cleared so each catcher counts from zero. The handler keeps only warnings and
    // does not pass them to the previous handler, so while a catcher lives nothing is printed.
    WarningCatcher() {
        messages().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& msg) {
                if (type == QtWarningMsg) messages().append(msg);
            });
    }
    ~WarningCatcher() { qInstallMessageHandler(previous_); }
    // A function-local static, because the message handler is a plain function pointer and the
    // lambda cannot capture this.
    static QStringList& messages() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_;
};

TEST_F(IniStoreTest, KeysAndSectionsMatchWithoutCaseAndKeepTheirSpelling) {
    writeFile("[Velmora]\r\nGraph_TFontName=Arial\r\nGraph_Ticksize=3\r\n");
    IniStore store(path_);
    EXPECT_EQ(store.value("Velmora", "graph_TFontName"), "Arial");
    EXPECT_EQ(store.value("VELMORA", "graph_ticksize"), "3");

    // Section and key are given in capitals here, yet the rewritten line keeps "Velmora" and
    // "Graph_TFontName" as the file spelled them.
    ASSERT_TRUE(store.setValue("velmora", "GRAPH_TFONTNAME", "Courier New"));
    // Spelling, order and the file's CR LF line ends all survive.
    EXPECT_EQ(readFile(), "[Velmora]\r\nGraph_TFontName=Courier New\r\nGraph_Ticksize=3\r\n");
    EXPECT_EQ(IniStore(path_).value("Velmora", "Graph_TFontName"), "Courier New");
}

TEST_F(IniStoreTest, OtherLinesSurviveAndNewKeysGoIntoTheirSection) {
    writeFile("; written by hand\n"
              "[Other]\n"
              "Port=3\n"
              "\n"
              "[Velmora]\n"
              "# a comment with Port=9\n"
              "Port=1\n"
              "not a key line\n"
              "Unknown = kept as is \n"
              "\n"
              "[Last]\n"
              "x=y\n");
    IniStore store(path_);
    EXPECT_EQ(store.value("Other", "Port"), "3");
    EXPECT_EQ(store.value("Velmora", "Port"), "1") << "a commented key must not match";
    // The value is everything after the '=', so the blanks on both sides are kept.
    EXPECT_EQ(store.value("Velmora", "Unknown"), " kept as is ");
    EXPECT_EQ(store.value("Velmora", "x", "none"), "none") << "keys belong to their section";

    ASSERT_TRUE(store.setValue("Velmora", "Port", "2"));
    ASSERT_TRUE(store.setValue("Velmora", "NewKey", "new"));
    ASSERT_TRUE(store.setValue("Fresh", "A", "1"));
    // NewKey goes after the section's last line that is not blank ("Unknown = ..."), ahead of the
    // blank line before [Last]. An unknown section is added at the end after a blank line.
    EXPECT_EQ(readFile(), "; written by hand\n"
                          "[Other]\n"
                          "Port=3\n"
                          "\n"
                          "[Velmora]\n"
                          "# a comment with Port=9\n"
                          "Port=2\n"
                          "not a key line\n"
                          "Unknown = kept as is \n"
                          "NewKey=new\n"
                          "\n"
                          "[Last]\n"
                          "x=y\n"
                          "\n"
                          "[Fresh]\n"
                          "A=1\n");
}

TEST_F(IniStoreTest, MissingFileIsAnEmptyStoreAndSavingCreatesTheFolder) {
    const QString nested = dir_ + "/not/yet/there/regtest.ini";
    IniStore store(nested);
    EXPECT_EQ(store.value("Velmora", "Graph_Ticksize", "5"), "5");
    // With no default given, a missing key reads as an empty string.
    EXPECT_EQ(store.value("Velmora", "Graph_Ticksize"), "");
    EXPECT_FALSE(QFile::exists(nested)) << "reading must not create the file";

    ASSERT_TRUE(store.setValue("Velmora", "Graph_Ticksize", "7"));
    EXPECT_EQ(IniStore(nested).value("Velmora", "graph_ticksize", "5"), "7");
}

TEST_F(IniStoreTest, ValuesRoundTripExactly) {
    const QStringList values = {
        "  leading and trailing blanks  ",
        "C:\\Program Files\\Velmora\\mode0.log",
        "a=b=c",
        "25 \u00B0C, 3 \u00B5m, \u65E5\u672C\u8A9E",
        "",
        "-2147483641",
        "[looks like a section]",
        ";looks like a comment",
        "\"quoted\"",
        "tab\there",
    };
    IniStore store(path_);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString key = QStringLiteral("Key%1").arg(i);
        ASSERT_TRUE(store.setValue("Velmora", key, values[i])) << values[i].toStdString();
    }
    // A second store reads the file afresh, so each value is checked both from the writing store's
    // cache and from disk.
    IniStore reread(path_);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString key = QStringLiteral("Key%1").arg(i);
        EXPECT_EQ(store.value("Velmora", key, "<default>"), values[i]);
        EXPECT_EQ(reread.value("Velmora", key, "<default>"), values[i]);
    }
    // Checks for the three bytes of a UTF-8 byte order mark at the start of the file.
    EXPECT_FALSE(readFile().startsWith("\xEF\xBB\xBF")) << "written without a BOM";
}

TEST_F(IniStoreTest, ValuesThatWouldBreakTheFileAreRefused) {
    writeFile("[Velmora]\nA=1\n");
    IniStore store(path_);
    struct Case {
        QString section, key, value;
    };
    // Each case would break the line layout: a line break in the value, '=' or a leading blank in
    // the key, an empty key or section, or a key or section that would read back as a section
    // header or comment.
    const QList<Case> cases = {
        {"Velmora", "A", "two\nlines"}, {"Velmora", "A", "cr\rhere"}, {"Velmora", "B=C", "1"},
        {"Velmora", "", "1"},           {"Velmora", " A", "1"},       {"Velmora", "[A]", "1"},
        {"Velmora", ";A", "1"},         {"Vel]mora", "A", "1"},       {"", "A", "1"},
        {"Vel\nmora", "A", "1"},
    };
    WarningCatcher warnings;
    for (const Case& c : cases)
        EXPECT_FALSE(store.setValue(c.section, c.key, c.value))
            << c.section.toStdString() << "/" << c.key.toStdString();
    // None of the refused calls may have touched the file.
    EXPECT_EQ(readFile(), "[Velmora]\nA=1\n");
}

TEST_F(IniStoreTest, ChangesOnDiskAreSeen) {
    writeFile("[Velmora]\nK=1\n");
    IniStore store(path_);
    ASSERT_EQ(store.value("Velmora", "K"), "1");

    // Rewritten in place with the same size, right away: neither inode nor size changes.
    writeFile("[Velmora]\nK=2\n");
    EXPECT_EQ(store.value("Velmora", "K"), "2");

    writeFile("[Velmora]\nK=three\n");
    EXPECT_EQ(store.value("Velmora", "K"), "three");

    ASSERT_TRUE(QFile::remove(path_));
    EXPECT_EQ(store.value("Velmora", "K", "gone"), "gone");
}

TEST_F(IniStoreTest, TwoStoresOnOneFileDoNotOverwriteEachOther) {
    IniStore first(path_);
    IniStore second(path_);
    // Reading first fills the second store's cache while the file is still empty. Its later write
    // must therefore reread the file, or it would drop A.
    EXPECT_EQ(second.value("Velmora", "A", "-"), "-"); // second now holds an empty cache
    ASSERT_TRUE(first.setValue("Velmora", "A", "1"));
    ASSERT_TRUE(second.setValue("Velmora", "B", "2"));
    EXPECT_EQ(first.value("Velmora", "B"), "2");
    EXPECT_EQ(second.value("Velmora", "A"), "1");
    EXPECT_EQ(readFile(), "[Velmora]\nA=1\nB=2\n");
}

TEST_F(IniStoreTest, Windows1252FileIsReadAndRewrittenAsUtf8) {
    // The lone byte 0xB0 is not valid UTF-8, so the file is read as Windows-1252 and yields a
    // degree sign. Saving writes it back as the UTF-8 pair C2 B0, and the added line keeps the
    // file's CR LF ends.
    writeFile("[Velmora]\r\nUnit=\xB0"
              "C\r\n");
    IniStore store(path_);
    EXPECT_EQ(store.value("Velmora", "Unit"), QString::fromUtf8("\u00B0C"));
    ASSERT_TRUE(store.setValue("Velmora", "Other", "x"));
    EXPECT_EQ(readFile(), "[Velmora]\r\nUnit=\xC2\xB0"
                          "C\r\nOther=x\r\n");
}

TEST_F(IniStoreTest, UnwritableFolderFailsAndIsReportedOnce) {
    // A regular file where the folder should be stops every user, root included.
    writeFileAt(dir_ + "/blocker", "x");
    const QString path = dir_ + "/blocker/regtest.ini";
    IniStore store(path);
    WarningCatcher warnings;
    EXPECT_FALSE(store.setValue("Velmora", "A", "1"));
    // A second failure with the same cause adds no second warning.
    EXPECT_FALSE(store.setValue("Velmora", "B", "2"));
    EXPECT_EQ(warnings.messages().size(), 1) << warnings.messages().join('\n').toStdString();
    // The failed write did not leave A in the store's values.
    EXPECT_EQ(store.value("Velmora", "A", "default"), "default");

    // Once the cause is gone saving works, and a new failure is reported again.
    ASSERT_TRUE(QFile::remove(dir_ + "/blocker"));
    EXPECT_TRUE(store.setValue("Velmora", "A", "1"));
    EXPECT_EQ(store.value("Velmora", "A"), "1");
    // The successful save created blocker as a folder; it is removed and replaced with a file so
    // the next save fails again.
    ASSERT_TRUE(QDir(dir_ + "/blocker").removeRecursively());
    writeFileAt(dir_ + "/blocker", "x");
    EXPECT_FALSE(store.setValue("Velmora", "A", "2"));
    EXPECT_EQ(warnings.messages().size(), 2);
}

TEST_F(IniStoreTest, AFullDiskOrALinkToADeviceLeavesTheOldSettings) {
    testing_support::SmallDisk disk("inistore");
    const QString path = disk.file("regtest.ini");
    const QByteArray old = "[Velmora]\nLang_English=1028\n";
    writeFileAt(path, old);
    disk.useUp();
    IniStore store(path);
    WarningCatcher warnings;
    // A 5000-character value cannot fit on the used-up disk. The old file must be left intact, and
    // the listing shows no leftover temporary file.
    EXPECT_FALSE(store.setValue("Velmora", "Graph_Ticksize", QString(5000, '9')));
    EXPECT_TRUE(store.writeError().diskFull());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(disk.entries(), QStringList{"regtest.ini"});
    EXPECT_EQ(warnings.messages().size(), 1);
    disk.freeUp();
    EXPECT_TRUE(store.setValue("Velmora", "Graph_Ticksize", "9"));
    EXPECT_FALSE(store.writeError().failed());

    // A symlink to a device is refused as not a regular file, and the link is left pointing where
    // it did.
    ASSERT_TRUE(QFile::link("/dev/null", dir_ + "/linked.ini"));
    IniStore linked(dir_ + "/linked.ini");
    EXPECT_FALSE(linked.setValue("Velmora", "A", "1"));
    EXPECT_EQ(linked.writeError().failure, plat::WriteFailure::NotARegularFile);
    EXPECT_EQ(QFileInfo(dir_ + "/linked.ini").symLinkTarget(), "/dev/null");
}

TEST_F(IniStoreTest, ReadOnlyFolderFails) {
    writeFile("[Velmora]\nA=1\n");
    ASSERT_TRUE(QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QFile probe(dir_ + "/probe");
    // If the folder can be written anyway (as root can), the test is skipped below. The
    // permissions are restored before that skip so the folder can still be cleaned up.
    const bool writableAnyway = probe.open(QIODevice::WriteOnly);
    if (writableAnyway) probe.remove();
    IniStore store(path_);
    const bool saved = store.setValue("Velmora", "A", "2");
    QFile::setPermissions(dir_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (writableAnyway) GTEST_SKIP() << "permissions are not enforced for this user";
    EXPECT_FALSE(saved);
    EXPECT_EQ(store.value("Velmora", "A"), "1");
}

TEST_F(IniStoreTest, ABatchWritesTheFileOnceAndOnlyOnCommit) {
    // A large store: room on the "disk" for one rewrite of it, not for two.
    QByteArray big = "[Other]\n";
    // Each line is 46 to 49 bytes, so big is about 190 KB. A limit of one and a half times that
    // fits one rewrite but not two, so the commit must write the file only once.
    for (int i = 0; i < 4000; ++i)
        big += "key" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\n";
    writeFile(big + "[Velmora]\nA=0\n");
    IniStore store(path_);
    store.beginBatch();
    for (int i = 0; i < 69; ++i)
        ASSERT_TRUE(store.setValue("Velmora", "K" + QString::number(i), QString::number(i)));
    EXPECT_TRUE(store.setValue("velmora", "a", "1"));
    // A refused key inside a batch fails on its own and does not drop the values already set.
    EXPECT_FALSE(store.setValue("Velmora", "bad=key", "1")) << "refused, the others still go";
    EXPECT_EQ(store.value("Velmora", "K68"), "68") << "the batch's values are seen at once";
    EXPECT_EQ(readFile(), big + "[Velmora]\nA=0\n") << "nothing written before the commit";
    plat::setSafeFileSpaceForTests(qint64(big.size()) * 3 / 2);
    const bool committed = store.commitBatch();
    plat::setSafeFileSpaceForTests(-1);
    ASSERT_TRUE(committed);
    const QByteArray written = readFile();
    EXPECT_TRUE(written.startsWith(big + "[Velmora]\nA=1\nK0=0\nK1=1\n"));
    EXPECT_TRUE(written.endsWith("K68=68\n"));

    // A dropped batch leaves file and values alone; so does one whose write fails.
    store.beginBatch();
    store.setValue("Velmora", "A", "2");
    store.cancelBatch();
    EXPECT_EQ(store.value("Velmora", "A"), "1");
    store.beginBatch();
    store.setValue("Velmora", "A", "3");
    // Ten bytes of space makes the commit fail. The store's values must then fall back to the last
    // committed ones, A=1.
    plat::setSafeFileSpaceForTests(10);
    const bool failed = !store.commitBatch();
    plat::setSafeFileSpaceForTests(-1);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(store.writeError().diskFull());
    EXPECT_EQ(store.value("Velmora", "A"), "1");
    EXPECT_EQ(readFile(), written);

    // Nothing set: nothing written, nothing to fail.
    store.beginBatch();
    // Zero space still succeeds, because an empty batch writes nothing.
    plat::setSafeFileSpaceForTests(0);
    EXPECT_TRUE(store.commitBatch());
    plat::setSafeFileSpaceForTests(-1);
}

TEST_F(IniStoreTest, AReadOnlyStoreIsLeftAloneAndTheTransactionSaysWhy) {
    // Refused by its permission bits, for root as well, although the folder would let a
    // rename replace it.
    plat::Paths::setConfigDir(dir_);
    const QByteArray old = "[Velmora]\nLang_English=1028\n";
    writeFile(old);
    ASSERT_TRUE(QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    {
        plat::SettingsTransaction t("regtest");
        // Inside a transaction the save is only staged, so it reports success; the read-only file
        // is found out at commit.
        EXPECT_TRUE(plat::SaveSetting("regtest", "Velmora", "Lang_English", "2052"));
        plat::WriteError error;
        EXPECT_FALSE(t.commit(&error));
        EXPECT_EQ(error.failure, plat::WriteFailure::CannotCreate);
    }
    plat::WriteError single;
    // Outside a transaction the same save fails at once with the same reason.
    EXPECT_FALSE(plat::SaveSetting("regtest", "Velmora", "Lang_English", "2052", &single));
    EXPECT_EQ(single.failure, plat::WriteFailure::CannotCreate);
    EXPECT_EQ(readFile(), old);
    EXPECT_EQ(plat::GetSetting("regtest", "Velmora", "Lang_English"), "1028");
    // Write permission is restored so the file can be removed below.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A transaction left without commit writes nothing; a folder in the file's place is
    // reported by the commit.
    {
        plat::SettingsTransaction t("regtest");
        plat::SaveSetting("regtest", "Velmora", "Lang_English", "2052");
    }
    EXPECT_EQ(readFile(), old);
    ASSERT_TRUE(QFile::remove(path_));
    // A folder now stands at the file's path.
    ASSERT_TRUE(QDir().mkpath(path_));
    plat::SettingsTransaction t("regtest");
    // Unlike the read-only file, the folder makes the staged save fail at once, and the commit
    // reports it too.
    EXPECT_FALSE(plat::SaveSetting("regtest", "Velmora", "Lang_English", "2052"));
    plat::WriteError error;
    EXPECT_FALSE(t.commit(&error));
    EXPECT_EQ(error.failure, plat::WriteFailure::NotARegularFile);
}

TEST_F(IniStoreTest, GetSettingAndSaveSettingUseOneFilePerApplication) {
    plat::Paths::setConfigDir(dir_);
    EXPECT_EQ(plat::GetSetting("regtest", "Velmora", "Graph_Ticksize", "5"), "5");
    ASSERT_TRUE(plat::SaveSetting("regtest", "Velmora", "Graph_Ticksize", "8"));
    ASSERT_TRUE(plat::SaveSetting("kavex", "Kavex", "Data_No", "12"));
    EXPECT_EQ(plat::GetSetting("regtest", "velmora", "GRAPH_TICKSIZE", "5"), "8");
    EXPECT_EQ(plat::GetSetting("kavex", "Kavex", "Data_No"), "12");
    // Each application name maps to its own name.ini in the config folder, so kavex's key does not
    // appear in regtest.ini.
    EXPECT_EQ(readFile(), "[Velmora]\nGraph_Ticksize=8\n");
    EXPECT_TRUE(QFile::exists(dir_ + "/kavex.ini"));

    // Without an override the store follows XDG_CONFIG_HOME.
    plat::Paths::resetOverrides();
    const QString config = testing_support::freshDir("config");
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    const bool saved = plat::SaveSetting("regtest", "Velmora", "K", "v");
    // The environment is restored before the checks, so a failed check cannot leave
    // XDG_CONFIG_HOME changed for later tests.
    qputenv("XDG_CONFIG_HOME", old);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(QFile::exists(config + "/regtest.ini"));
}

} // namespace
