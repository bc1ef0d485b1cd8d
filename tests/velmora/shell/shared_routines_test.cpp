/*
 * Checks the bit-text, binary, padding, leap-year and file-name helpers of Module1State, then the
 * file and folder routines of form1 inside the fixture's temporary folder `root`. The file tests
 * first build their files and folders with `touch` and `QDir::mkpath`, then compare return codes
 * and lists. They cover FileExists, DirWalk's listing order and end entry, MakeDirPath, and the
 * event processing of `wait_ms`.
 */
#include "support/velmora_fixture.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/form1.h"

#include <QFile>

using velmora::Module1;
using velmora::Module1State;

namespace {

// Opening for writing creates an empty file, and QFile closes it when `f` leaves scope. An ASSERT
// here returns only from this helper, so the calling test runs on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

// `bits_of` reads from a table in `bits_cache` that starts unfilled (`filled` is 0), while
// `byte_bits` computes each text directly.
TEST(SharedRoutines, BitTexts) {
    Module1State m;
    EXPECT_EQ(Module1State::byte_bits(5), "00000101");
    EXPECT_EQ(Module1State::byte_bits(176), "10110000");
    EXPECT_EQ(Module1State::byte_bits(0x1FF), "11111111"); // only the low 8 bits count
    EXPECT_EQ(m.bits_cache.filled, 0);
    EXPECT_EQ(m.bits_of(255), "11111111"); // first call fills the table
    EXPECT_EQ(m.bits_of(255), "11111111");
    EXPECT_EQ(m.bits_of(0), "00000000");
    EXPECT_EQ(m.bits_of(0x5A), "01011010");
    EXPECT_EQ(m.bits_of(256), ""); // outside a byte: no text instead of a crash
    EXPECT_EQ(m.bits_of(-1), "");

    // `bits_value` reads a 32-character text as a signed 32-bit number, so a leading 1 gives the
    // sign bit, INT32_MIN.
    EXPECT_EQ(Module1State::bits_value(QString(31, '0') + "1"), 1);
    EXPECT_EQ(Module1State::bits_value("1" + QString(31, '0')), INT32_MIN);
    EXPECT_EQ(Module1State::bits_value(QString(31, '1')), 0); // 31 characters
    EXPECT_EQ(Module1State::bits_value(QString(32, '1')), -1);
    // The last eight digits are 10110011 = 128 + 32 + 16 + 2 + 1 = 179, which is 0xB3.
    EXPECT_EQ(Module1State::bits_value(QString(24, '0') + "10110011"), 0xB3);
}

TEST(SharedRoutines, BinaryTextAndPadding) {
    // `to_binary` pads to at least eight digits but never cuts. 300 = 256 + 32 + 8 + 4 needs nine
    // digits, and 2^31 is rejected with the text "Too big".
    EXPECT_EQ(Module1State::to_binary(0), "00000000");
    EXPECT_EQ(Module1State::to_binary(6), "00000110");
    EXPECT_EQ(Module1State::to_binary(300), "100101100");
    EXPECT_EQ(Module1State::to_binary(2147483647), QString(31, '1'));
    EXPECT_EQ(Module1State::to_binary(2147483648LL), "Too big");
    // `pad_left` keeps a text longer than the width as it is, and the "xy" case shows that only
    // the first character of the pad text is repeated.
    EXPECT_EQ(Module1State::pad_left("101", 8, "0"), "00000101");
    EXPECT_EQ(Module1State::pad_left("101010101", 8, "0"), "101010101");
    EXPECT_EQ(Module1State::pad_left("10101010", 8, "0"), "10101010");
    EXPECT_EQ(Module1State::pad_left("1", 3, "xy"), "xx1");
}

// The expected results mark 1500 as a leap year but not 1900, while 2000 is, and year 4 is not
// although 8 is.
TEST(SharedRoutines, LeapYears) {
    const std::pair<int16_t, int16_t> cases[] = {{4, 0},    {8, 1},    {1500, 1}, {1582, 0},
                                                 {1600, 1}, {1900, 0}, {2000, 1}, {2100, 0},
                                                 {2024, 1}, {2023, 0}, {1581, 0}, {1580, 1}};
    for (auto [year, leap] : cases)
        EXPECT_EQ(Module1State::is_leap_year(year), leap) << year;
}

// The result is the text after the last slash or backslash, so a path ending in a separator yields
// an empty name.
TEST(SharedRoutines, FilePart) {
    EXPECT_EQ(Module1State::file_part("C:\\data\\run\\t1.txt"), "t1.txt");
    EXPECT_EQ(Module1State::file_part("/home/user/run/t1.txt"), "t1.txt");
    EXPECT_EQ(Module1State::file_part("t1.txt"), "t1.txt");
    EXPECT_EQ(Module1State::file_part("C:\\data\\"), "");
    EXPECT_EQ(Module1State::file_part("/data/"), "");
}

class FileRoutines : public VelmoraTest {};

// FileExists returns -1 only for an existing plain file. Folders, dot-named files, wildcard names,
// an empty path and a missing parent folder all give 0.
TEST_F(FileRoutines, FileExistsTakesTheExactName) {
    touch(root + "/a.txt");
    touch(root + "/.hidden.txt");
    touch(root + "/b[1].txt");
    QDir().mkpath(root + "/folder");
    EXPECT_EQ(Module1State::FileExists(root + "/a.txt"), -1);
    EXPECT_EQ(Module1State::FileExists(root + "/b[1].txt"), -1);
    EXPECT_EQ(Module1State::FileExists(root + "/missing.txt"), 0);
    EXPECT_EQ(Module1State::FileExists(root + "/folder"), 0);
    EXPECT_EQ(Module1State::FileExists(root + "/.hidden.txt"), 0);
    // Wildcards are names here, not patterns.
    EXPECT_EQ(Module1State::FileExists(root + "/*.txt"), 0);
    EXPECT_EQ(Module1State::FileExists(root + "/?.txt"), 0);
    EXPECT_EQ(Module1State::FileExists(""), 0);
    EXPECT_EQ(Module1State::FileExists(root + "/nofolder/a.txt"), 0);
}

// Files in sub-folders come before the folder's own files, with Another ahead of sub and deeper
// ahead of sub's own file. The match ignores case (B.TXT) and skips notes.doc and the dot-named
// file.
TEST_F(FileRoutines, DirWalkListsSubFoldersFirst) {
    QDir().mkpath(root + "/Lang/sub/deeper");
    QDir().mkpath(root + "/Lang/Another");
    touch(root + "/Lang/1033.txt");
    touch(root + "/Lang/B.TXT");
    touch(root + "/Lang/notes.doc");
    touch(root + "/Lang/.hidden.txt");
    touch(root + "/Lang/sub/2052.txt");
    touch(root + "/Lang/sub/deeper/1028.txt");
    touch(root + "/Lang/Another/1041.txt");

    // The list starts with one empty entry and the expected list ends with it, so found paths go
    // in before that last entry.
    QStringList found{QString()};
    velmora::form1 f;
    ASSERT_TRUE(f.DirWalk("*.txt", root + "/Lang", found));
    const QStringList expected{root + "/Lang/Another/1041.txt",
                               root + "/Lang/sub/deeper/1028.txt",
                               root + "/Lang/sub/2052.txt",
                               root + "/Lang/1033.txt",
                               root + "/Lang/B.TXT",
                               QString()};
    EXPECT_EQ(found, expected);

    QStringList none{QString()};
    // For a missing folder DirWalk returns false and leaves the list exactly as it was.
    EXPECT_FALSE(f.DirWalk("*.txt", root + "/missing", none));
    EXPECT_EQ(none, QStringList{QString()});
}

// The link points back to t, yet x.txt appears once, so the walk does not follow the loop around.
// The file twelve folders below t is not listed either.
TEST_F(FileRoutines, DirWalkSurvivesLinkLoopsAndDeepTrees) {
    QDir().mkpath(root + "/t/a");
    touch(root + "/t/a/x.txt");
    ASSERT_TRUE(QFile::link(root + "/t", root + "/t/a/loop"));
    QString deep = root + "/t";
    for (int i = 0; i < 12; ++i)
        deep += "/d";
    QDir().mkpath(deep);
    touch(deep + "/too_deep.txt");

    QStringList found{QString()};
    velmora::form1 f;
    ASSERT_TRUE(f.DirWalk("*.txt", root + "/t", found));
    EXPECT_EQ(found, (QStringList{root + "/t/a/x.txt", QString()}));
}

// Backslashes count as separators, and a trailing separator on an existing path still succeeds.
// When one level is a plain file, the call fails and creates nothing below it.
TEST_F(FileRoutines, MakeDirPath) {
    EXPECT_TRUE(velmora::form1::MakeDirPath(root + "/x/y/z"));
    EXPECT_TRUE(QFileInfo(root + "/x/y/z").isDir());
    EXPECT_TRUE(velmora::form1::MakeDirPath(root + "/x/y/z/")); // all levels exist
    EXPECT_TRUE(velmora::form1::MakeDirPath(root + "\\x\\w"));
    EXPECT_TRUE(QFileInfo(root + "/x/w").isDir());
    touch(root + "/file");
    EXPECT_FALSE(velmora::form1::MakeDirPath(root + "/file/below/more"));
    EXPECT_FALSE(QFileInfo(root + "/file/below").exists());
}

// The queued lambda can only run when events are processed, so `ran` proves `wait_ms(0)` processes
// them once. The second part checks that the wait lasts at least the asked time.
TEST_F(FileRoutines, WaitProcessesEventsAtLeastOnce) {
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    Module1.wait_ms(0);
    EXPECT_TRUE(ran);
    uint32_t start = plat::GetTickCount();
    Module1.wait_ms(250);
    EXPECT_GE(plat::ticksSince(start), 250u);
}
