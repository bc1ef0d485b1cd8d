/*
 * Exercises the numbered-file layer: opening numbers in Input, Output and Append mode, reading
 * comma-separated items or whole lines, writing quoted records, decoding legacy text and reporting
 * why a write failed. Open numbers stay open across calls until closed, so the fixture closes them
 * all after each test and the helpers take a number from FreeFile, read until the reader returns
 * false, check Eof and close again. Input files are written with plain QFile and outputs are read
 * back the same way, so every expectation is about the raw bytes on disk, not what the layer reads
 * back.
 */
#include "platform/vbfile.h"

#include "platform/safefile.h"
#include "platform/textcodec.h"
#include "support/small_disk.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

using namespace plat;

namespace {

class VbFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing_support::freshDir("vbfile"); }
    // Closes any number a failed assertion left open, so the next test starts with every number
    // free; FileNumbers relies on FreeFile returning 1 at its start.
    void TearDown() override { FileCloseAll(); }

    QString path(const QString& name) const { return dir_ + "/" + name; }
    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray readFile(const QString& name) const {
        QFile f(path(name));
        // A missing file reads as the marker rather than as empty, so a test expecting an empty
        // file (a.txt after FileCloseAll) cannot pass when no file was made.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Every Input # item of a file, in order.
    QStringList inputItems(const QString& name) const {
        QStringList items;
        const int no = FreeFile();
        // A failed open holds no number, so returning here leaves nothing to close.
        if (!FileOpen(no, path(name), OpenMode::Input)) return {"<open failed>"};
        QString item;
        while (InputItem(no, item))
            items << item;
        // A reader that returns false before the end shows up as an extra item, so a truncated
        // result cannot look like a complete one.
        if (!Eof(no)) items << "<not at EOF>";
        FileClose(no);
        return items;
    }
    QStringList lines(const QString& name) const {
        QStringList out;
        const int no = FreeFile();
        if (!FileOpen(no, path(name), OpenMode::Input)) return {"<open failed>"};
        QString line;
        while (LineInput(no, line))
            out << line;
        if (!Eof(no)) out << "<not at EOF>";
        FileClose(no);
        return out;
    }

    QString dir_;
};

TEST_F(VbFileTest, WriteThenInputRoundTrip) {
    const int no = FreeFile();
    ASSERT_TRUE(FileOpen(no, path("data.txt"), OpenMode::Output));
    // Text items go out quoted and numbers bare; the empty string is written as a quoted empty
    // field so it reads back as one item.
    ASSERT_TRUE(WriteLine(no, {{"Tokyo, Japan"},
                               WriteItem::number(12.5),
                               {""},
                               WriteItem::number(qint64(-3)),
                               {QString::fromUtf8("25 \u00B0C")}}));
    ASSERT_TRUE(WriteLine(no, {{"  inner blanks kept  "}, WriteItem::bare("7")}));
    ASSERT_TRUE(FileClose(no));

    // The literal is split after \xB0 because a following C would otherwise join the hex escape.
    EXPECT_EQ(readFile("data.txt"), "\"Tokyo, Japan\",12.5,\"\",-3,\"25 \xC2\xB0"
                                    "C\"\r\n"
                                    "\"  inner blanks kept  \",7\r\n");
    // Input undoes the quoting: commas and inner blanks inside quotes survive, and the UTF-8
    // degree sign comes back decoded.
    EXPECT_EQ(inputItems("data.txt"),
              QStringList({"Tokyo, Japan", "12.5", "", "-3", QString::fromUtf8("25 \u00B0C"),
                           "  inner blanks kept  ", "7"}));
}

TEST_F(VbFileTest, InputItemSplitting) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList items;
    };
    // Unquoted items lose surrounding blanks and tabs, a line of nothing or only blanks is one
    // empty item, a trailing comma adds an empty item, and an open quote closes at the line end.
    const QList<Case> cases = {
        {"two lines", "a,b\r\nc\r\n", {"a", "b", "c"}},
        {"blank line is one empty item", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"blank line of spaces", "a\n   \nb", {"a", "", "b"}},
        {"blanks trimmed", "  x  ,\t\"y, z\"  \r\n", {"x", "y, z"}},
        {"trailing comma", "a,\r\nb", {"a", "", "b"}},
        {"trailing comma at end of file", "a,", {"a", ""}},
        {"empty fields", ",,", {"", "", ""}},
        {"text after closing quote dropped", "\"q\"junk,b\n", {"q", "b"}},
        {"unterminated quote ends at line end", "\"open, still\nnext", {"open, still", "next"}},
        {"LF and lone CR", "a\nb\rc", {"a", "b", "c"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        // writeFile truncates, so each case reads only its own bytes.
        writeFile("items.txt", c.bytes);
        EXPECT_EQ(inputItems("items.txt"), c.items) << c.name;
    }
}

TEST_F(VbFileTest, LineInputAndEof) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"mixed, no final line end", "one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
        {"empty lines kept", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
        {"commas and quotes untouched", " \"a\", b \r\n", {" \"a\", b "}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        writeFile("lines.txt", c.bytes);
        EXPECT_EQ(lines("lines.txt"), c.lines) << c.name;
    }

    writeFile("lines.txt", "only\r\n");
    ASSERT_TRUE(FileOpen(1, path("lines.txt"), OpenMode::Input));
    EXPECT_FALSE(Eof(1));
    QString line = "unchanged";
    // Reading the last line, including its CR LF, is what makes Eof true; after that both readers
    // fail.
    ASSERT_TRUE(LineInput(1, line));
    EXPECT_TRUE(Eof(1));
    EXPECT_FALSE(LineInput(1, line));
    EXPECT_FALSE(InputItem(1, line));
}

TEST_F(VbFileTest, LegacyEncodingsAndBom) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // Bytes that are valid UTF-8 decode as UTF-8; otherwise each byte is read as Windows-1252,
    // even after a UTF-8 BOM, and a BOM never appears in the text.
    const QList<Case> cases = {
        {"Windows-1252 degree sign",
         "25\xB0"
         "C",
         QString::fromUtf8("25\u00B0C")},
        {"Windows-1252 euro and quotes", "\x80 \x93x\x94",
         QString::fromUtf8("\u20AC \u201Cx\u201D")},
        {"UTF-8 degree sign",
         "25\xC2\xB0"
         "C",
         QString::fromUtf8("25\u00B0C")},
        {"UTF-8 BOM stripped", "\xEF\xBB\xBFhead", "head"},
        {"BOM and legacy bytes", "\xEF\xBB\xBF\xB0", QString::fromUtf8("\u00B0")},
        // A UTF-8 lead byte cut off at the end is not UTF-8.
        {"truncated sequence", "Caf\xC3", QString::fromUtf8("Caf\u00C3")},
        {"UTF-16 LE with BOM", QByteArray("\xFF\xFEh\0i\0", 6), "hi"},
    };
    for (const Case& c : cases) {
        writeFile("enc.txt", c.bytes);
        EXPECT_EQ(lines("enc.txt"), QStringList{c.text}) << c.name;
    }

    // Language files name their own code page.
    writeFile("big5.txt", "\xA4\xA4\xA4\xE5");
    // Naming a codec in FileOpen decodes with it instead of the UTF-8 or Windows-1252 choice.
    ASSERT_TRUE(FileOpen(1, path("big5.txt"), OpenMode::Input, "Big5"));
    QString line;
    ASSERT_TRUE(LineInput(1, line));
    EXPECT_EQ(line, QString::fromUtf8("\u4E2D\u6587"));
    // An unknown codec name falls back to the same choice, so the lone \xB0 comes out as a degree
    // sign.
    EXPECT_EQ(decodeText("\xB0", "no-such-codec"), QString::fromUtf8("\u00B0"));
}

TEST_F(VbFileTest, Utf8Validity) {
    struct Case {
        QByteArray bytes;
        bool valid;
    };
    const QList<Case> cases = {
        {"", true},
        {"plain", true},
        {"\xC2\xB0", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xB0", false},
        {"\xC0\xAF", false},         // overlong "/"
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"ok\xE2\x82", false},       // cut off
    };
    // The strictness checked here decides the decoding above: bytes this rejects, such as the
    // cut-off "Caf\xC3", are read as Windows-1252.
    for (const Case& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}

TEST_F(VbFileTest, AppendCreatesAndEveryLineIsOnDiskAtOnce) {
    // Append creates the file on first open and adds to it on the next.
    ASSERT_TRUE(FileOpen(3, path("mode0.log"), OpenMode::Append));
    ASSERT_TRUE(PrintLine(3, "r1"));
    ASSERT_TRUE(FileClose(3));
    ASSERT_TRUE(FileOpen(3, path("mode0.log"), OpenMode::Append));
    ASSERT_TRUE(PrintLine(3, QString::fromUtf8("r2 \u00B0")));
    EXPECT_EQ(readFile("mode0.log"), "r1\r\nr2 \xC2\xB0\r\n") << "flushed before close";
    ASSERT_TRUE(FileClose(3));
}

TEST_F(VbFileTest, OutputReplacesTheFileOnlyAtClose) {
    writeFile("out.txt", "the good old content\r\n");
    // Output writes elsewhere until close: the old content stays readable meanwhile and is
    // replaced only by FileClose.
    ASSERT_TRUE(FileOpen(1, path("out.txt"), OpenMode::Output));
    ASSERT_TRUE(PrintLine(1, "new"));
    EXPECT_EQ(readFile("out.txt"), "the good old content\r\n");
    ASSERT_TRUE(FileClose(1));
    EXPECT_EQ(readFile("out.txt"), "new\r\n");

    // FileCloseAll commits as well.
    ASSERT_TRUE(FileOpen(1, path("a.txt"), OpenMode::Output));
    ASSERT_TRUE(FileOpen(2, path("b.txt"), OpenMode::Output));
    ASSERT_TRUE(PrintLine(2, "b"));
    // FileCloseAll commits every Output number, so number 1, with nothing printed, still leaves an
    // empty file.
    FileCloseAll();
    EXPECT_EQ(readFile("a.txt"), "");
    EXPECT_EQ(readFile("b.txt"), "b\r\n");
    EXPECT_FALSE(FileIsOpen(1));
    EXPECT_FALSE(FileIsOpen(2));
}

TEST_F(VbFileTest, WriteFailuresSayWhyAndLeaveOnlyWholeFilesAndWholeLines) {
    // The test expects writes to fail with a full disk after useUp and to succeed again after
    // freeUp.
    testing_support::SmallDisk disk("vbfile");
    const QString out = disk.file("exist.txt");
    const QString log = disk.file("mode0.log");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    // The log is opened and given a record while room remains, so the later failure hits a file
    // that already has content.
    ASSERT_TRUE(FileOpen(1, log, OpenMode::Append));
    ASSERT_TRUE(PrintLine(1, "first record"));
    disk.useUp();

    // Output: the write or the close fails, and the old file stays whole.
    WriteError error;
    // Opening for Output succeeds even on the full disk; the failure only surfaces through a write
    // or the close.
    ASSERT_TRUE(FileOpen(2, out, OpenMode::Output, &error));
    EXPECT_FALSE(error.failed());
    // Stops at the first refused line; 2000 lines is only an upper bound.
    for (int i = 0; i < 2000; ++i)
        if (!PrintLine(2, "a line that the disk has no room for")) break;
    EXPECT_FALSE(FileClose(2, &error));
    EXPECT_TRUE(error.diskFull());
    EXPECT_EQ(error.failure, WriteFailure::WriteFailed);
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old\r\n");

    // Append: the failed record (longer than the room left in the log's last block) leaves no
    // part of itself, and the next one starts a whole line.
    EXPECT_FALSE(PrintLine(1, QString(5000, 'x'), &error));
    EXPECT_TRUE(error.diskFull());
    disk.freeUp();
    EXPECT_TRUE(PrintLine(1, "next record", &error));
    EXPECT_FALSE(error.failed());
    EXPECT_TRUE(FileClose(1, &error));
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(logFile.readAll(), "first record\r\nnext record\r\n");
    // No leftover work file remains beside the two real files after the failed Output.
    EXPECT_EQ(disk.entries(), QStringList({"exist.txt", "mode0.log"}));
}

TEST_F(VbFileTest, OpeningForWritingSaysWhyItFailed) {
    // The symlink leads to a device, so writing through it must be refused as not a regular file,
    // and the link itself must stay (checked below).
    ASSERT_TRUE(QFile::link("/dev/null", path("to-device")));
    struct Case {
        QString path;
        OpenMode mode;
        WriteFailure failure;
    };
    const Case cases[] = {
        {path("to-device"), OpenMode::Output, WriteFailure::NotARegularFile},
        {path("to-device"), OpenMode::Append, WriteFailure::NotARegularFile},
        {dir_, OpenMode::Output, WriteFailure::NotARegularFile},
        {dir_, OpenMode::Append, WriteFailure::NotARegularFile},
        {path("no/folder/x.txt"), OpenMode::Output, WriteFailure::CannotCreate},
        {path("no/folder/x.txt"), OpenMode::Append, WriteFailure::CannotCreate},
    };
    for (const Case& c : cases) {
        WriteError error;
        EXPECT_FALSE(FileOpen(1, c.path, c.mode, &error)) << c.path.toStdString();
        EXPECT_EQ(error.failure, c.failure) << c.path.toStdString();
        EXPECT_FALSE(FileIsOpen(1));
    }
    EXPECT_TRUE(QFileInfo(path("to-device")).isSymLink());
    // Writing to a number that is not open for writing is a failure too.
    WriteError error;
    // Number 7 was never opened in this test.
    EXPECT_FALSE(PrintLine(7, "x", &error));
    EXPECT_TRUE(error.failed());
}

TEST_F(VbFileTest, FileNumbers) {
    writeFile("in.txt", "x");
    EXPECT_EQ(FreeFile(), 1);
    ASSERT_TRUE(FileOpen(1, path("in.txt"), OpenMode::Input));
    ASSERT_TRUE(FileOpen(2, path("o.txt"), OpenMode::Output));
    EXPECT_EQ(FreeFile(), 3);
    EXPECT_FALSE(FileOpen(2, path("other.txt"), OpenMode::Output)) << "number in use";
    ASSERT_TRUE(FileClose(1));
    EXPECT_EQ(FreeFile(), 1);
    EXPECT_TRUE(FileClose(1)) << "closing a closed number is a no-op";
    EXPECT_TRUE(FileIsOpen(2));

    // Valid numbers run from 1 to 511; 0 and 512 are refused.
    EXPECT_FALSE(FileOpen(0, path("in.txt"), OpenMode::Input));
    EXPECT_FALSE(FileOpen(512, path("in.txt"), OpenMode::Input));
    // One input file may be open under many numbers at once; once all are taken, FreeFile returns
    // 0.
    for (int no = 1; no <= 511; ++no)
        if (!FileIsOpen(no)) {
            ASSERT_TRUE(FileOpen(no, path("in.txt"), OpenMode::Input));
        }
    EXPECT_EQ(FreeFile(), 0);
}

TEST_F(VbFileTest, OpenFailuresAndWrongModes) {
    EXPECT_FALSE(FileOpen(1, path("missing.txt"), OpenMode::Input));
    EXPECT_FALSE(FileOpen(1, dir_, OpenMode::Input)) << "a folder";
    EXPECT_FALSE(FileOpen(1, path("no/folder/x.txt"), OpenMode::Output));
    EXPECT_FALSE(FileOpen(1, path("no/folder/x.txt"), OpenMode::Append));
    EXPECT_FALSE(FileIsOpen(1));

    writeFile("in.txt", "a\r\n");
    ASSERT_TRUE(FileOpen(1, path("in.txt"), OpenMode::Input));
    ASSERT_TRUE(FileOpen(2, path("out.txt"), OpenMode::Output));
    QString s;
    // A number serves only its mode: writing to an Input number or reading from an Output number
    // fails.
    EXPECT_FALSE(PrintLine(1, "x"));
    EXPECT_FALSE(WriteLine(1, {{"x"}}));
    EXPECT_FALSE(LineInput(2, s));
    EXPECT_FALSE(InputItem(2, s));
    EXPECT_FALSE(PrintLine(9, "x")) << "not open";
    EXPECT_FALSE(LineInput(9, s));
}

TEST_F(VbFileTest, SanitizeAndNumbers) {
    // Double quotes become single quotes and tab, CR, LF and DEL each become one space, hence
    // three spaces before "end"; the literal is split because e would extend the \x7F escape.
    EXPECT_EQ(sanitizeForWrite("say \"hi\"\tnow\r\n\x7F"
                               "end"),
              "say 'hi' now   end");
    EXPECT_EQ(sanitizeForWrite(QString::fromUtf8("25 \u00B0C")), QString::fromUtf8("25 \u00B0C"));

    struct Case {
        double value;
        const char* text;
    };
    // Numbers are written in shortest form with no trailing .0 and up to 16 significant digits, as
    // 1/3 gives 0.3333333333333333, and never quoted.
    const QList<Case> cases = {{0.1, "0.1"},
                               {-2.5, "-2.5"},
                               {100.0, "100"},
                               {0.0, "0"},
                               {1.0 / 3.0, "0.3333333333333333"}};
    for (const Case& c : cases) {
        const WriteItem item = WriteItem::number(c.value);
        EXPECT_EQ(item.text, c.text);
        EXPECT_FALSE(item.quoted);
    }
}

} // namespace
