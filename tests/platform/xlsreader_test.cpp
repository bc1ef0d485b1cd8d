// The spreadsheet reader: what it gives for each kind of cell, how it tells files that are no
// .xls workbooks apart, and that a damaged workbook which crashes the library inside the
// reading process is reported instead of taking the program down.
#include "platform/xlsreader.h"
#include "platform/xlswriter.h"

#include "support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace plat;

namespace {

class XlsReaderTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing_support::freshDir("xlsreader"); }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_ + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    QString dir_;
};

TEST_F(XlsReaderTest, CellsComeBackWithTheirKinds) {
    XlsWriter w;
    w.setTyped(0, 0, "NO");
    w.setTyped(1, 0, "0007");
    w.setTyped(1, 1, "2024/03/05");
    w.setTyped(1, 2, "23:59:58");
    w.setTyped(1, 3, "-0.5");
    w.setTyped(1, 4, "OFF");
    w.setTyped(1, 13,
               QString::fromUtf8("\xC2\xB0"
                                 "F"));
    w.setCell(2, 2, {XlsCell::Number, 0.25, {}}); // a time kept as a plain number
    const QString path = dir_ + "/kinds.xls";
    ASSERT_TRUE(w.save(path));

    XlsReader r;
    ASSERT_EQ(r.open(path), XlsReader::Status::Ok);
    EXPECT_TRUE(r.isOpen());
    EXPECT_EQ(r.rows(), 3u);
    EXPECT_EQ(r.columns(), 14u);
    using Cell = XlsReader::Cell;
    EXPECT_EQ(r.cell(0, 0).type, Cell::Text);
    EXPECT_EQ(r.cell(0, 0).text, "NO");
    EXPECT_TRUE(r.cell(1, 0).type == Cell::Int || r.cell(1, 0).type == Cell::Double);
    EXPECT_EQ(r.cell(1, 0).number, 7);
    ASSERT_EQ(r.cell(1, 1).type, Cell::Date);
    EXPECT_EQ(r.cell(1, 1).date(), QDate(2024, 3, 5));
    EXPECT_EQ(r.cell(1, 1).time(), QTime(0, 0));
    ASSERT_EQ(r.cell(1, 2).type, Cell::Time);
    EXPECT_EQ(r.cell(1, 2).time(), QTime(23, 59, 58));
    EXPECT_FALSE(r.cell(1, 2).date().isValid());
    EXPECT_EQ(r.cell(1, 3).number, -0.5);
    EXPECT_EQ(r.cell(1, 4).text, "OFF");
    EXPECT_EQ(r.cell(1, 13).text, QString::fromUtf8("\xC2\xB0"
                                                    "F"));
    EXPECT_EQ(r.cell(2, 2).type, Cell::Double);
    EXPECT_EQ(r.cell(2, 0).type, Cell::Empty);
    EXPECT_EQ(r.cell(99, 0).type, Cell::Empty) << "outside the sheet";

    r.close();
    EXPECT_FALSE(r.isOpen());
    EXPECT_EQ(r.rows(), 0u);
    EXPECT_EQ(r.cell(0, 0).type, Cell::Empty);
}

TEST_F(XlsReaderTest, OtherFilesAreToldApartBeforeTheLibrarySeesThem) {
    struct Case {
        const char* name;
        QByteArray bytes;
        XlsReader::Status status;
    };
    const QByteArray xlsx = QByteArray("PK\x03\x04", 4) + QByteArray(200, '\x01');
    const QByteArray text = "\"NO    \",\"Date      \"\r\n";
    const QByteArray compoundGarbage =
        QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, 'x');
    const Case cases[] = {
        {"empty.xls", QByteArray(), XlsReader::Status::Empty},
        {"later.xls", xlsx, XlsReader::Status::Xlsx},
        {"text.xls", text, XlsReader::Status::NotXls},
        {"short.xls", QByteArray::fromHex("D0CF11"), XlsReader::Status::NotXls},
        {"garbage.xls", compoundGarbage, XlsReader::Status::Damaged},
    };
    for (const Case& c : cases) {
        XlsReader r;
        EXPECT_EQ(r.open(write(c.name, c.bytes)), c.status) << c.name;
        EXPECT_FALSE(r.isOpen()) << c.name;
        EXPECT_FALSE(XlsReader::describe(c.status).isEmpty());
    }
    XlsReader r;
    EXPECT_EQ(r.open(dir_ + "/missing.xls"), XlsReader::Status::NotFound);
    EXPECT_EQ(r.open(dir_), XlsReader::Status::NotFound) << "a folder is no file";
    EXPECT_EQ(r.open(QString()), XlsReader::Status::NotFound);
}

TEST_F(XlsReaderTest, UnreadableFileIsSaidSo) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    XlsWriter w;
    const QString path = dir_ + "/locked.xls";
    ASSERT_TRUE(w.save(path));
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    XlsReader r;
    EXPECT_EQ(r.open(path), XlsReader::Status::Unreadable);
}

// A workbook with many shared strings, one of whose flags claims an extension block that is
// not there: libfreexl 1.0.6 then reads its length out of the characters and crashes.
QByteArray crashingWorkbook() {
    XlsWriter w;
    for (int i = 0; i < 2000; ++i)
        w.setText(i, 0, QString("s%1").arg(i, 4, 10, QLatin1Char('0')));
    QByteArray b = w.toBytes();
    const qsizetype at = b.indexOf(QByteArray("\x05\x00\x00s0464", 8));
    EXPECT_GT(at, 0);
    b[at + 2] = '\x04';
    return b;
}

TEST_F(XlsReaderTest, DamagedWorkbooksAreReportedNotFatal) {
    XlsWriter w;
    for (int i = 0; i < 600; ++i)
        w.setTyped(i, i % 14, QString("row %1").arg(i));
    const QByteArray good = w.toBytes();

    // Cut short: the allocation table and the end of the stream are gone.
    XlsReader r;
    EXPECT_EQ(r.open(write("cut.xls", good.left(good.size() / 2))), XlsReader::Status::Damaged);
    EXPECT_FALSE(r.isOpen());
    // The crash happens in the reading process; this one carries on, and the terminal shows
    // no crash report that the user would take for the program's own.
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.open(write("crash.xls", crashingWorkbook())), XlsReader::Status::Damaged);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // And the reader works afterwards.
    EXPECT_EQ(r.open(write("good.xls", good)), XlsReader::Status::Ok);
    EXPECT_EQ(r.cell(599, 599 % 14).text, "row 599");
}

TEST_F(XlsReaderTest, CellDatesAndTimesParseTheLibrarysTexts) {
    using Cell = XlsReader::Cell;
    Cell dt{Cell::DateTime, 0, "2023-12-31 07:08:09"};
    EXPECT_EQ(dt.date(), QDate(2023, 12, 31));
    EXPECT_EQ(dt.time(), QTime(7, 8, 9));
    Cell text{Cell::Text, 0, "2023-12-31"};
    EXPECT_FALSE(text.date().isValid());
    EXPECT_FALSE(text.time().isValid());
}

} // namespace
