// The text and spreadsheet data files without windows: the text file's lines and bytes, what
// the readers take and refuse, the spreadsheet's layout and the round trips through both.
#include "velmora/files/data_files.h"

#include "platform/vbfile.h"
#include "platform/vbfmt.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace velmora::files;

namespace {

// The degree sign as two UTF-8 bytes followed by "C", split into two literals so that the C cannot
// be read as part of the hex escape; it is the unit text written and read back throughout.
const QString kDegC = QString::fromUtf8("\xC2\xB0"
                                        "C");

// Builds one ten-column grid row: record number, a fixed date, the time, six readings and the
// unit. `readings` fills columns 3 to 8 in the order T1, T2, T3, T4, T1-T2, T3-T4, and any reading
// not given becomes "OFF".
GridRow row(int no, const QString& time, const QStringList& readings, const QString& unit = kDegC) {
    GridRow r;
    // The number is zero-padded to four digits, so 1 becomes "0001".
    r[0] = QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0'));
    r[1] = QStringLiteral("2024/03/05");
    r[2] = time;
    // Six reading columns follow the date and time, at grid indexes 3 to 8.
    for (int i = 0; i < 6; ++i)
        r[size_t(3 + i)] = i < readings.size() ? readings[i] : QStringLiteral("OFF");
    r[9] = unit;
    return r;
}

// T1 and T2 present (type K and J), three rows; the extremes as the table window shows them.
DataTable twoChannels() {
    // The T1-T2 column holds 25.3 - 20.0 = 5.3 and -12.5 - 21.0 = -33.5; where T1 is "+OL" the
    // difference is "+OL" too.
    DataTable t;
    t.rows = {row(1, "14:00:00", {"25.3", "20.0", "OFF", "OFF", "5.3", "OFF"}),
              row(2, "14:00:01", {"+OL", "19.5", "OFF", "OFF", "+OL", "OFF"}),
              row(3, "14:00:02", {"-12.5", "21.0", "OFF", "OFF", "-33.5", "OFF"})};
    // The four type letters live in the table, not in the rows; empty strings mark T3 and T4 as
    // absent.
    t.letters = {"K", "J", "", ""};
    // The extremes are given as texts with their times. The "+OL" overload counts as T1's maximum,
    // at 14:00:01.
    t.maxText = {"+OL", "21.0", "", ""};
    t.minText = {"-12.5", "19.5", "", ""};
    t.maxTime = {"14:00:01", "14:00:02", "", ""};
    t.minTime = {"14:00:02", "14:00:01", "", ""};
    return t;
}

// Each test gets a fresh folder, and its helpers read and write whole files in it by bare name.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override { dir = testing_support::freshDir("datafiles"); }
    // Closes any file the platform file layer still has open, so the next test's fresh folder is
    // not held by a handle left over from this one.
    void TearDown() override { plat::FileCloseAll(); }

    QString path(const QString& name) const { return dir + "/" + name; }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        // An unreadable file yields the text "<missing>" rather than an empty array, so the test
        // fails visibly instead of comparing as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        // Since ASSERT_TRUE returns only from this helper, the calling test carries on after a
        // failed open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString dir;
};

// Rebuilds a file line from its fields the way the text file stores them: each field in double
// quotes, joined by commas, ended with CR LF. The line lengths can then be checked without writing
// a file.
QByteArray quotedLine(const QStringList& fields) {
    QStringList q;
    for (const QString& f : fields)
        q << "\"" + f + "\"";
    return q.join(',').toUtf8() + "\r\n";
}

// ---- the text file's lines ----

TEST_F(DataFiles, TextFileOfAnEmptySetIsHeaderSeparatorsAndClosingBlock) {
    DataTable t;
    const QList<QStringList> lines = txt_lines(t);
    // Three table lines (head, separator, separator) and a closing block of 12 lines: MAX, MIN and
    // a blank line for each of the four channels.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0].join(','), "NO    ,Date      ,Time      ,  T1  ,T1 Type,  T2  ,T2 Type,"
                                  "  T3  ,T3 Type,  T4  ,T4 Type,T1-T2 ,T3-T4 ,Unit");
    // The separators frame the data rows, so with no rows they stand next to each other.
    EXPECT_EQ(lines[1], lines[2]) << "both separators";
    EXPECT_EQ(lines[1].join(','), "======,==========,==========,======,=======,======,=======,"
                                  "======,=======,======,=======,======,======,====");
    EXPECT_EQ(lines[3], QStringList({"T1 MAX :", "", ""}));
    EXPECT_EQ(lines[4], QStringList({"T1 MIN :", "", ""}));
    EXPECT_EQ(lines[5], QStringList({""}));
    EXPECT_EQ(lines[13], QStringList({"T4 MIN :", "", ""}));
    // 28 fields in the closing block, 14 on every other line.
    int closing = 0;
    // Each channel's closing lines have 3, 3 and 1 fields, and 4 × 7 = 28.
    for (int i = 3; i < 15; ++i)
        closing += int(lines[i].size());
    // The field widths 6+10+10+4×(6+7)+6+6+4 make 94 characters. Adding 28 quotes and 13 commas
    // gives 135, and CR LF makes 137.
    EXPECT_EQ(closing, 28);
    // Every table line is 135 characters once quoted.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(quotedLine(lines[i]).size(), 135 + 2);
}

TEST_F(DataFiles, DataFieldsArePaddedToTheirWidthsAndNeverCut) {
    DataTable t = twoChannels();
    t.rows[0][1] = "2024/03/05 extra"; // a date text longer than its field
    t.rows[0][7] = "-1233.5";          // seven characters in a six-wide field
    const QStringList f = txt_data_fields(t, 0);
    // Fourteen fields, with the type letters taken from `t.letters` and placed after each of T1 to
    // T4.
    ASSERT_EQ(f.size(), kTxtFields);
    EXPECT_EQ(f[0], "0001  ");
    // Grid index 7, the T1-T2 column, ends up in text field 11 after four readings and four type
    // fields.
    EXPECT_EQ(f[1], "2024/03/05 extra") << "longer than the field: whole";
    EXPECT_EQ(f[2], "14:00:00  ");
    EXPECT_EQ(f[3], "25.3  ");
    EXPECT_EQ(f[4], "K      ");
    EXPECT_EQ(f[6], "J      ");
    EXPECT_EQ(f[7], "OFF   ") << "an absent channel";
    EXPECT_EQ(f[8], "       ") << "its type: seven blanks";
    EXPECT_EQ(f[11], "-1233.5") << "a cut value would read back as another number";
    EXPECT_EQ(f[13], kDegC + "  ");
    EXPECT_EQ(txt_data_fields(t, 1)[3], "+OL   ");
    // The second row's values all fit their widths, so each field comes out exactly its width
    // long.
    const QStringList fitting = txt_data_fields(t, 1);
    for (int i = 0; i < kTxtFields; ++i)
        EXPECT_EQ(fitting[i].size(), kTxtWidths[size_t(i)]) << "field " << i;
}

TEST_F(DataFiles, TextFileBytesAreQuotedFieldsWithCrLf) {
    DataTable t = twoChannels();
    ASSERT_FALSE(write_txt_file(path("set.txt"), t).failed());
    const QByteArray bytes = read("set.txt");
    // Splitting at LF leaves the CR on each piece; the tests add "\n" back before comparing whole
    // lines.
    const QList<QByteArray> lines = bytes.split('\n');
    // Head, two separators, three rows, 12 closing lines, and one empty piece after the final LF.
    ASSERT_EQ(lines.size(), 3 + 3 + 12 + 1) << "the last line ends with CR LF too";
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines[2] + "\n",
              "\"0001  \",\"2024/03/05\",\"14:00:00  \",\"25.3  \",\"K      \",\"20.0  \","
              "\"J      \",\"OFF   \",\"       \",\"OFF   \",\"       \",\"5.3   \",\"OFF   \","
              "\"\xC2\xB0"
              "C  \"\r\n");
    // Closing lines are not padded: the extreme text and its time are written as they are.
    EXPECT_EQ(lines[6] + "\n", "\"T1 MAX :\",\"+OL\",\"14:00:01\"\r\n");
    EXPECT_EQ(lines[7] + "\n", "\"T1 MIN :\",\"-12.5\",\"14:00:02\"\r\n");
    EXPECT_EQ(lines[8] + "\n", "\"\"\r\n");
    EXPECT_EQ(lines[12] + "\n", "\"T3 MAX :\",\"\",\"\"\r\n") << "an absent channel";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QString::fromUtf8(lines[i]).size(), 135 + 1) << "line " << i << " and its CR";
}

TEST_F(DataFiles, SavingOntoAFileReplacesAllOfIt) {
    // A long old file filled with 'z'. A full overwrite must leave no trace of it.
    write("set.txt", QByteArray(100000, 'z'));
    ASSERT_FALSE(write_txt_file(path("set.txt"), DataTable{}).failed());
    const QByteArray bytes = read("set.txt");
    EXPECT_FALSE(bytes.contains('z'));
    // Fifteen line ends, the empty set's full line count, so nothing from the old content is left.
    EXPECT_EQ(bytes.count('\n'), 15);
    // A folder that does not exist makes the write report failure rather than create the path.
    EXPECT_TRUE(write_txt_file(path("no/such/folder/set.txt"), DataTable{}).failed());
}

TEST_F(DataFiles, ProgressReportsEachDataRow) {
    QList<int> rows;
    // The text and spreadsheet writers both report each data row with a 1-based number, once per
    // row, in order.
    write_txt_file(path("a.txt"), twoChannels(), [&rows](int r) { rows << r; });
    EXPECT_EQ(rows, QList<int>({1, 2, 3}));
    rows.clear();
    write_xls_file(path("a.xls"), twoChannels(), [&rows](int r) { rows << r; });
    EXPECT_EQ(rows, QList<int>({1, 2, 3}));
}

// ---- reading text files ----

TEST_F(DataFiles, TextRoundTripGivesTheSameRowsAndLetters) {
    // Rows 4 and 5 carry values longer than their fields. Since the writer never cuts them, the
    // reader must still split them back into the same fields.
    DataTable t = twoChannels();
    // Wider than their fields: a difference of seven characters and a long date.
    t.rows.push_back(row(4, "14:00:03", {"-200.0", "1372.0", "OFF", "OFF", "-1572.0", "OFF"}));
    t.rows.push_back(row(5, "14:00:04", {"-1233.5", "0.0", "OFF", "OFF", "-1233.5", "OFF"}));
    t.rows.back()[1] = "2024/03/05 (Tue)";
    ASSERT_FALSE(write_txt_file(path("set.txt"), t).failed());
    qint64 lastDone = -1, total = 0;
    // The progress callback gets bytes done and the total; each report must be at least the one
    // before.
    const ReadResult r = read_txt_file(path("set.txt"), [&](qint64 done, qint64 all) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        total = all;
    });
    ASSERT_EQ(r.status, ReadStatus::Ok) << r.detail.toStdString();
    ASSERT_EQ(r.rows.size(), t.rows.size());
    for (size_t i = 0; i < t.rows.size(); ++i)
        EXPECT_EQ(r.rows[i], t.rows[i]) << "row " << i;
    EXPECT_EQ(r.letters, t.letters);
    // The total reported is the file's size, and the last report reaches it.
    EXPECT_EQ(total, QFileInfo(path("set.txt")).size());
    EXPECT_EQ(lastDone, total);
}

TEST_F(DataFiles, TextFileWithoutRowsReadsAsAnEmptySet) {
    ASSERT_FALSE(write_txt_file(path("empty-set.txt"), DataTable{}).failed());
    const ReadResult r = read_txt_file(path("empty-set.txt"));
    EXPECT_EQ(r.status, ReadStatus::Ok);
    EXPECT_TRUE(r.rows.empty());
    // With no rows, every type letter reads back empty.
    EXPECT_EQ(r.letters, (std::array<QString, 4>{}));
}

TEST_F(DataFiles, TextRowsFollowFileOrderWhateverTheirNumbers) {
    DataTable t = twoChannels();
    // Duplicate and non-integer record numbers are kept as text; the reader does not renumber or
    // reorder.
    t.rows[0][0] = "0007";
    t.rows[1][0] = "0007";
    t.rows[2][0] = "12.5";
    ASSERT_FALSE(write_txt_file(path("odd.txt"), t).failed());
    const ReadResult r = read_txt_file(path("odd.txt"));
    ASSERT_EQ(r.status, ReadStatus::Ok);
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0][0], "0007");
    EXPECT_EQ(r.rows[1][0], "0007");
    EXPECT_EQ(r.rows[2][0], "12.5");
    // The third row's T1 reading stays with its odd number, showing the whole row kept its place.
    EXPECT_EQ(r.rows[2][3], "-12.5");
}

TEST_F(DataFiles, TextFilesWithOtherLineEndsAndTheOldCodePageRead) {
    ASSERT_FALSE(write_txt_file(path("set.txt"), twoChannels()).failed());
    QByteArray bytes = read("set.txt");
    // LF only, a trailing blank line, and the degree sign as the old program wrote it.
    QByteArray unix = bytes;
    // LF-only line ends, with one extra blank line added at the end.
    unix.replace("\r\n", "\n");
    write("unix.txt", unix + "\n");
    QByteArray legacy = bytes;
    // The UTF-8 degree bytes are replaced by one single-byte code, as the old program wrote it.
    // The reader must still produce the same unit text as kDegC.
    legacy.replace("\xC2\xB0", "\xB0");
    write("legacy.txt", legacy);
    for (const char* name : {"unix.txt", "legacy.txt"}) {
        const ReadResult r = read_txt_file(path(name));
        ASSERT_EQ(r.status, ReadStatus::Ok) << name << " " << r.detail.toStdString();
        ASSERT_EQ(r.rows.size(), 3u) << name;
        EXPECT_EQ(r.rows[2][9], kDegC) << name;
        EXPECT_EQ(r.rows[1][3], "+OL") << name;
    }
}

TEST_F(DataFiles, BadTextFilesAreRefusedWithAReason) {
    ASSERT_FALSE(write_txt_file(path("set.txt"), twoChannels()).failed());
    const QByteArray good = read("set.txt");
    const QList<QByteArray> lines = good.split('\n');
    // Rejoining with LF restores the file's bytes, because each split piece still ends in CR.
    auto join = [](const QList<QByteArray>& ls) { return ls.join('\n'); };

    struct Case {
        const char* name;
        QByteArray bytes;
        ReadStatus status;
    };
    QList<QByteArray> thirteen = lines;
    // Drops the second data row's last field and puts back its CR, leaving a well-formed line of
    // 13 fields.
    thirteen[3] = thirteen[3].left(thirteen[3].lastIndexOf(',')) + "\r";
    // The second row's number field is replaced by same-width text that is not a number.
    QList<QByteArray> unnumbered = lines;
    unnumbered[3].replace("\"0002  \"", "\"two   \"");
    // Each case must be refused with its own status, no rows, and a non-empty reason. A file that
    // merely looks like a table, such as unpadded heads, counts as Foreign.
    const Case cases[] = {
        {"empty.txt", QByteArray(), ReadStatus::Empty},
        {"foreign.txt", "Hello, this is a letter.\r\nNothing else.\r\n", ReadStatus::Foreign},
        {"csv.txt", "NO,Date,Time\r\n1,2024/03/05,14:00:00\r\n", ReadStatus::Foreign},
        {"binary.txt", QByteArray::fromHex("D0CF11E0A1B11AE10000"), ReadStatus::Foreign},
        {"cut-mid-line.txt", good.left(good.indexOf("\"0002") + 30), ReadStatus::Truncated},
        {"cut-after-rows.txt", join(lines.mid(0, 5)) + "\n", ReadStatus::Truncated},
        {"cut-in-closing.txt", join(lines.mid(0, 12)) + "\n", ReadStatus::Truncated},
        {"thirteen-fields.txt", join(thirteen), ReadStatus::Damaged},
        {"unnumbered.txt", join(unnumbered), ReadStatus::Damaged},
    };
    // Case files are written one after another into the same folder; each name is distinct, so
    // none overwrites another.
    for (const Case& c : cases) {
        write(c.name, c.bytes);
        const ReadResult r = read_txt_file(path(c.name));
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.rows.empty()) << c.name;
        EXPECT_FALSE(r.detail.isEmpty()) << c.name;
    }
    // A path that does not exist and a path to a folder both give NotFound.
    EXPECT_EQ(read_txt_file(path("missing.txt")).status, ReadStatus::NotFound);
    EXPECT_EQ(read_txt_file(dir).status, ReadStatus::NotFound) << "a folder";

    QFile huge(path("huge.txt"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Resizing the file leaves zero bytes, one byte over the size limit.
    ASSERT_TRUE(huge.resize(kMaxTxtBytes + 1));
    huge.close();
    EXPECT_EQ(read_txt_file(path("huge.txt")).status, ReadStatus::TooLarge);
}

// ---- the spreadsheet ----

TEST_F(DataFiles, SheetLayoutExtremesHeadsAndTypedRows) {
    // Row 4 repeats T2's maximum of 21.0 at 14:00:03, but the expected time stays 14:00:02, the
    // earlier row's.
    DataTable t = twoChannels();
    // The T2 maximum occurs twice: the first row's time is taken.
    t.rows.push_back(row(4, "14:00:03", {"25.0", "21.0", "OFF", "OFF", "4.0", "OFF"}));
    // Builds the sheet in memory so its cells can be checked without a file; rows and columns
    // count from zero.
    const plat::XlsWriter w = xls_sheet(t);
    using plat::XlsCell;
    // Each accessor returns an impossible marker when the cell is missing or of another kind, so a
    // wrong kind fails the comparison.
    auto text = [&w](int r, int c) {
        const auto cell = w.cell(r, c);
        return cell && cell->kind == XlsCell::Text ? cell->text : QString("<not text>");
    };
    auto number = [&w](int r, int c) {
        const auto cell = w.cell(r, c);
        return cell && cell->kind == XlsCell::Number ? cell->number : -9999.0;
    };
    auto time = [&w](int r, int c) {
        const auto cell = w.cell(r, c);
        // Time cells hold a fraction of a day; multiplying by 86400 gives seconds, so 14:00:01
        // reads as 50401.
        return cell && cell->kind == XlsCell::Time ? qRound(cell->number * 86400) : -1;
    };
    // Row 0 heads each channel's pair of columns: MAX at the odd columns 3, 5, 7, 9 and MIN at 4,
    // 6, 8, 10.
    for (int c = 3; c <= 10; ++c)
        EXPECT_EQ(text(0, c), c % 2 ? "MAX" : "MIN");
    for (int c : {0, 1, 2, 11, 12, 13})
        EXPECT_FALSE(w.cell(0, c).has_value());
    // T1: "+OL" is the maximum and stays text; -12.5 the minimum.
    EXPECT_EQ(text(1, 3), "+OL");
    // Row 2 holds the time of each extreme, under the same column as its value.
    EXPECT_EQ(time(2, 3), 14 * 3600 + 1);
    EXPECT_EQ(number(1, 4), -12.5);
    EXPECT_EQ(time(2, 4), 14 * 3600 + 2);
    EXPECT_EQ(number(1, 5), 21);
    // Column 5 is T2's MAX; its time comes from the first row holding 21.0.
    EXPECT_EQ(time(2, 5), 14 * 3600 + 2) << "the first row holding the maximum";
    // T3 and T4 are absent: nothing in rows 2 and 3.
    for (int c = 7; c <= 10; ++c) {
        EXPECT_FALSE(w.cell(1, c).has_value());
        EXPECT_FALSE(w.cell(2, c).has_value());
    }
    // Row 3 holds the column heads, and data rows start at row 4.
    for (int c = 0; c < kTxtFields; ++c)
        EXPECT_EQ(text(3, c), kXlsHeads[size_t(c)]);
    // Row 5: NO "0001" is the number 1, the reading a number, letters and unit text.
    EXPECT_EQ(number(4, 0), 1);
    EXPECT_EQ(w.cell(4, 1)->kind, XlsCell::Date);
    EXPECT_EQ(time(4, 2), 14 * 3600);
    EXPECT_EQ(number(4, 3), 25.3);
    EXPECT_EQ(text(4, 4), "K");
    EXPECT_EQ(text(4, 7), "OFF");
    EXPECT_FALSE(w.cell(4, 8).has_value()) << "an absent channel's letter is empty";
    EXPECT_EQ(text(4, 13), kDegC);
    // Overload readings in the data rows stay text, just as in the extremes row.
    EXPECT_EQ(text(5, 3), "+OL");
    // Every row of the sheet gets the same height.
    EXPECT_EQ(w.rowHeight(), 330);
}

TEST_F(DataFiles, SheetOfAnEmptySetHasRowsOneAndFourOnly) {
    // With no rows there are no extremes and no data; only the MAX/MIN heads in row 0 and the
    // column heads in row 3 are written.
    const plat::XlsWriter w = xls_sheet(DataTable{});
    for (int c = 0; c < kTxtFields; ++c) {
        EXPECT_FALSE(w.cell(1, c).has_value());
        EXPECT_FALSE(w.cell(2, c).has_value());
        EXPECT_FALSE(w.cell(4, c).has_value());
        EXPECT_TRUE(w.cell(3, c).has_value());
    }
    ASSERT_FALSE(write_xls_file(path("empty.xls"), DataTable{}).failed());
    // A sheet without data rows reads back as an empty set, not as an error.
    const ReadResult r = read_xls_file(path("empty.xls"));
    EXPECT_EQ(r.status, ReadStatus::Ok);
    EXPECT_TRUE(r.rows.empty());
}

TEST_F(DataFiles, SpreadsheetRoundTripGivesTheTableTexts) {
    DataTable t = twoChannels();
    // The fourth row adds a different unit and the last second of the day, which must survive the
    // time cell.
    t.rows.push_back(row(4, "23:59:59", {"0.0", "1372.0", "OFF", "OFF", "-1372.0", "OFF"},
                         "\xC2\xB0"
                         "F"));
    ASSERT_FALSE(write_xls_file(path("set.xls"), t).failed());
    const ReadResult r = read_xls_file(path("set.xls"));
    ASSERT_EQ(r.status, ReadStatus::Ok) << r.detail.toStdString();
    ASSERT_EQ(r.rows.size(), t.rows.size());
    for (size_t i = 0; i < t.rows.size(); ++i)
        EXPECT_EQ(r.rows[i], t.rows[i]) << "row " << i;
    EXPECT_EQ(r.letters, t.letters);
}

TEST_F(DataFiles, SpreadsheetCellsTurnIntoTableTexts) {
    using Cell = plat::XlsReader::Cell;
    // Each cell is turned into text three ways: through a number format, as a time, and as plain
    // text.
    struct Case {
        Cell cell;
        const char* no;      // "0000"
        const char* reading; // "####0.0"
        const char* time;    // "hh:nn:ss"
        const char* plain;   // as text
    };
    // A number's fraction of a day gives the time: 25.34 leaves 0.34 × 86400 = 29376 s, which is
    // 08:09:36. For -0.04 the result wraps to 0.96 × 86400 = 82944 s, which is 23:02:24. "OFF" and
    // "+OL" pass through unchanged, and text that parses as a number or a time is formatted like
    // one.
    const Case cases[] = {
        {{Cell::Double, 7, {}}, "0007", "7.0", "00:00:00", "7"},
        {{Cell::Int, 25, {}}, "0025", "25.0", "00:00:00", "25"},
        {{Cell::Double, 25.34, {}}, "0025", "25.3", "08:09:36", "25.34"},
        {{Cell::Double, -0.04, {}}, "-0000", "-0.0", "23:02:24", "-0.04"},
        {{Cell::Double, 0.5, {}}, "0001", "0.5", "12:00:00", "0.5"},
        {{Cell::Text, 0, "OFF"}, "OFF", "OFF", "OFF", "OFF"},
        {{Cell::Text, 0, "+OL"}, "+OL", "+OL", "+OL", "+OL"},
        {{Cell::Text, 0, "12"}, "0012", "12.0", "00:00:00", "12"},
        {{Cell::Text, 0, "9:5:7"}, "9:5:7", "9:5:7", "09:05:07", "9:5:7"},
        {{Cell::Date, 0, "2024-03-05"}, "2024/03/05", "2024/03/05", "00:00:00", "2024/03/05"},
        {{Cell::Time, 0, "14:05:09"}, "14:05:09", "14:05:09", "14:05:09", "14:05:09"},
        {{Cell::DateTime, 0, "2024-03-05 14:05:09"},
         "2024/03/05 14:05:09",
         "2024/03/05 14:05:09",
         "14:05:09",
         "2024/03/05 14:05:09"},
        {{Cell::Empty, 0, {}}, "", "", "", ""},
    };
    // The failure message shows the cell's type, number and text, since the cases have no names.
    for (const Case& c : cases) {
        const std::string what = std::to_string(int(c.cell.type)) + " " +
                                 std::to_string(c.cell.number) + " " + c.cell.text.toStdString();
        EXPECT_EQ(xls_number_text(c.cell, "0000"), QString::fromUtf8(c.no)) << what;
        EXPECT_EQ(xls_number_text(c.cell, "####0.0"), QString::fromUtf8(c.reading)) << what;
        EXPECT_EQ(xls_time_text(c.cell), QString::fromUtf8(c.time)) << what;
        EXPECT_EQ(xls_plain_text(c.cell), QString::fromUtf8(c.plain)) << what;
    }
    // Record numbers of every size read as the runtime's "0000" format writes them.
    for (const double no : {0.0, 1.0, 999.0, 9999.0, 10000.0, 65531.0, 999999999.0, 1e9, 1e12, -3.0,
                            2.5, 1e9 - 0.5}) {
        // Large, negative and fractional record numbers must match the runtime format function,
        // whether the cell is a double or an integer.
        EXPECT_EQ(xls_number_text({Cell::Double, no, {}}, "0000"), vb::FormatDouble(no, "0000"))
            << no;
        EXPECT_EQ(xls_number_text({Cell::Int, no, {}}, "0000"), vb::FormatDouble(no, "0000")) << no;
    }
}

TEST_F(DataFiles, SheetRowsAreNumberedByPositionFromRowFive) {
    // A workbook made elsewhere with the same heads: NO cells that do not run 1, 2, 3 and a
    // time kept as a plain number.
    plat::XlsWriter w;
    // Only the head row and a few cells are written. Row 5 stays empty, and row 6 is the last row
    // used.
    for (int c = 0; c < kTxtFields; ++c)
        w.setText(3, c, kXlsHeads[size_t(c)]);
    w.setNumber(4, 0, 7);
    // 0.75 of a day is 18:00:00.
    w.setNumber(4, 2, 0.75);
    w.setNumber(4, 3, 25);
    w.setText(4, 4, "T");
    w.setNumber(6, 0, 3);
    w.setText(6, 4, "E");
    ASSERT_TRUE(w.save(path("other.xls")));
    const ReadResult r = read_xls_file(path("other.xls"));
    ASSERT_EQ(r.status, ReadStatus::Ok);
    // Rows are read by position from row 4 through the last row used, so the empty row 5 becomes
    // an empty grid row.
    ASSERT_EQ(r.rows.size(), 3u) << "rows 5, 6 and 7, the empty one too";
    EXPECT_EQ(r.rows[0][0], "0007");
    EXPECT_EQ(r.rows[0][2], "18:00:00");
    EXPECT_EQ(r.rows[0][3], "25.0");
    EXPECT_EQ(r.rows[1], GridRow{});
    EXPECT_EQ(r.rows[2][0], "0003");
    // The type letters come from the last data row read: "E" in the T1 type column. Row 4's "T" is
    // not kept.
    EXPECT_EQ(r.letters, (std::array<QString, 4>{"E", "", "", ""})) << "the last row's";
}

TEST_F(DataFiles, BadWorkbooksAreRefusedWithAReason) {
    // A workbook with text where the heads should be, which is refused as Foreign.
    plat::XlsWriter other;
    other.setText(0, 0, "Shopping list");
    other.setText(3, 0, "Milk");
    ASSERT_TRUE(other.save(path("other.xls")));
    // These leading bytes followed by zeros must be refused with the Xlsx status, not as Damaged
    // or Foreign.
    write("later.xls", QByteArray("PK\x03\x04", 4) + QByteArray(100, '\0'));
    write("text.xls", "\"NO    \",\"Date      \"\r\n");
    ASSERT_FALSE(write_xls_file(path("set.xls"), twoChannels()).failed());
    // A valid sheet cut to its first 3000 bytes.
    write("cut.xls", read("set.xls").left(3000));
    write("empty.xls", {});

    const std::pair<const char*, ReadStatus> cases[] = {
        {"other.xls", ReadStatus::Foreign}, {"later.xls", ReadStatus::Xlsx},
        {"text.xls", ReadStatus::Foreign},  {"cut.xls", ReadStatus::Damaged},
        {"empty.xls", ReadStatus::Empty},   {"missing.xls", ReadStatus::NotFound},
    };
    for (const auto& [name, status] : cases) {
        const ReadResult r = read_xls_file(path(name));
        EXPECT_EQ(r.status, status) << name;
        EXPECT_TRUE(r.rows.empty()) << name;
        EXPECT_FALSE(r.detail.isEmpty()) << name;
    }
}

// What python3-xlrd, an independent reader, sees of a saved sheet; empty without xlrd.
QJsonObject xlrdView(const QString& file) {
    // Prints the sheet's size, every cell as [ctype, value] in row-major order, and the 14 column
    // widths and each row's height as JSON.
    const char* script = R"PY(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
rows = [[s.cell(r, c).ctype, s.cell(r, c).value] for r in range(s.nrows) for c in range(s.ncols)]
print(json.dumps({"rows": s.nrows, "cols": s.ncols, "cells": rows,
                  "widths": [s.colinfo_map[c].width for c in range(14)],
                  "heights": [s.rowinfo_map[r].height for r in range(s.nrows)]}))
)PY";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, file});
    // A missing interpreter or module, a timeout after 30 s, or any failure returns an empty
    // object, which the caller checks.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

TEST_F(DataFiles, IndependentReaderSeesTheSheetLayout) {
    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import xlrd"});
    // The test is skipped, not failed, when the module cannot be imported.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-xlrd is not installed";
    ASSERT_FALSE(write_xls_file(path("set.xls"), twoChannels()).failed());
    const QJsonObject v = xlrdView(path("set.xls"));
    ASSERT_FALSE(v.isEmpty());
    // Four head rows (0 to 3) plus three data rows make seven rows.
    EXPECT_EQ(v["rows"].toInt(), 7);
    EXPECT_EQ(v["cols"].toInt(), 14);
    const QJsonArray widths = v["widths"].toArray();
    const int expected[14] = {1718, 3254, 2742, 2230, 2742, 2230, 2742,
                              2230, 2742, 2230, 2742, 2230, 2230, 2230};
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(widths[c].toInt(), expected[c]) << "column " << c;
    for (const QJsonValue& h : v["heights"].toArray())
        EXPECT_EQ(h.toInt(), 330);
    const QJsonArray cells = v["cells"].toArray();
    // Cells are flattened row by row, so this index holds only because the sheet has 14 columns.
    auto cell = [&cells](int r, int c) { return cells[r * 14 + c].toArray(); };
    EXPECT_EQ(cell(0, 3)[1].toString(), "MAX");
    EXPECT_EQ(cell(1, 3)[1].toString(), "+OL");
    EXPECT_EQ(cell(3, 13)[1].toString(), "Unit");
    // xlrd's ctype 2 is a number and 3 is a date; both date and time cells report 3.
    EXPECT_EQ(cell(4, 0)[0].toInt(), 2) << "NO is a number";
    EXPECT_EQ(cell(4, 0)[1].toDouble(), 1);
    EXPECT_EQ(cell(4, 1)[0].toInt(), 3) << "a date";
    EXPECT_EQ(cell(4, 2)[0].toInt(), 3) << "a time";
    EXPECT_EQ(cell(6, 3)[1].toDouble(), -12.5);
    EXPECT_EQ(cell(6, 13)[1].toString(), kDegC);
}

// ---- names ----

TEST(DataFileNames, SetNamesExtensionsAndProposals) {
    // The set name stops at the first dot, so "run.2.txt" gives "run"; either slash separates
    // folders.
    EXPECT_EQ(set_name_of_path("/home/u/run.2.txt"), "run");
    EXPECT_EQ(set_name_of_path("C:\\data\\oven.xls"), "oven");
    // Names are cut to 24 characters.
    EXPECT_EQ(set_name_of_path("/d/" + QString(30, 'a') + ".txt"), QString(24, 'a'));
    EXPECT_EQ(set_name_of_path("/d/noext"), "noext");
    // Both kinds of slash become underscores, so the proposal holds no folder separator.
    EXPECT_EQ(proposed_file_name("a/b\\c_001"), "a_b_c_001");
    EXPECT_EQ(with_type_extension("/d/run", 1), "/d/run.txt");
    EXPECT_EQ(with_type_extension("/d/run", 2), "/d/run.xls");
    // A name that already has an extension keeps it, whatever type was chosen.
    EXPECT_EQ(with_type_extension("/d/run.xls", 1), "/d/run.xls") << "the name's own extension";
    // A trailing dot is treated as no extension, and the chosen type's extension is added.
    EXPECT_EQ(with_type_extension("/d/run.", 2), "/d/run.xls");
    // Only types 1 and 2 have extensions; any other type leaves the path as it is.
    EXPECT_EQ(with_type_extension("/d/run", 3), "/d/run");
    EXPECT_EQ(type_extension(1), "txt");
    EXPECT_EQ(type_extension(2), "xls");
    EXPECT_EQ(type_extension(0), "");
}

} // namespace
