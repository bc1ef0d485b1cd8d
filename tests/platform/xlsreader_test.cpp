// The spreadsheet reader: what it gives for each kind of cell, how it tells files that are no
// .xls workbooks apart, that a damaged workbook which crashes the library inside the reading
// process is reported instead of taking the program down, and that a streamed reading hands
// over every row in order and stops at once when cancelled.
#include "platform/xlsreader.h"
#include "platform/xlswriter.h"

#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>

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

// Keeps what a streamed reading hands over, as texts, and can stop or cancel it at a row.
class RecordingSink : public XlsReader::RowSink {
public:
    void parsing(qint64 done, qint64 total) override {
        parsingSeen = true;
        parsingInBounds = parsingInBounds && done >= 0 && done <= total && !begun;
        lastTotal = total;
    }
    bool begin(uint32_t r, uint16_t c) override {
        ++begins;
        begun = true;
        rows = r;
        columns = c;
        return true;
    }
    bool row(uint32_t r, const XlsReader::CellView* cells, uint16_t count) override {
        if (!begun || count != columns) wellFormed = false;
        order.push_back(r);
        QStringList texts;
        for (uint16_t c = 0; c < count; ++c) {
            const XlsReader::Cell cell = cells[c].toCell();
            texts << (cell.type == XlsReader::Cell::Empty
                          ? QString()
                          : QString::number(cell.type) + ":" +
                                (cell.text.isEmpty() ? QString::number(cell.number) : cell.text));
        }
        cellTexts.push_back(texts);
        if (int(r) == cancelAt) cancel.store(true);
        return int(r) != refuseAt;
    }

    int begins = 0;
    bool begun = false;
    bool wellFormed = true;
    bool parsingSeen = false;
    bool parsingInBounds = true;
    qint64 lastTotal = 0;
    uint32_t rows = 0;
    uint16_t columns = 0;
    std::vector<uint32_t> order;
    std::vector<QStringList> cellTexts;
    int cancelAt = -1;
    int refuseAt = -1;
    std::atomic<bool> cancel{false};
};

// No reading process is left behind, neither running nor as a zombie.
bool noChildLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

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
    // A streamed reading of the crashing file hands over nothing that counts.
    RecordingSink sink;
    EXPECT_EQ(XlsReader().read(dir_ + "/crash.xls", sink), XlsReader::Status::Damaged);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(XlsReaderTest, StreamedRowsComeInSheetOrderWithEveryCell) {
    XlsWriter w;
    for (int r = 0; r < 3000; ++r) {
        if (r % 97 == 5) continue; // rows without cells come too
        w.setTyped(r, 0, QString("%1").arg(r, 4, 10, QLatin1Char('0')));
        w.setTyped(r, 1, "2024/03/05");
        w.setTyped(r, 2, "12:34:56");
        w.setTyped(r, 4,
                   r % 2 ? "OFF"
                         : QString::fromUtf8("\xC2\xB0"
                                             "C"));
    }
    const QString path = dir_ + "/stream.xls";
    ASSERT_TRUE(w.save(path));

    RecordingSink sink;
    ASSERT_EQ(XlsReader().read(path, sink), XlsReader::Status::Ok);
    EXPECT_EQ(sink.begins, 1);
    EXPECT_TRUE(sink.wellFormed);
    ASSERT_EQ(sink.rows, 3000u);
    ASSERT_EQ(sink.columns, 5u);
    ASSERT_EQ(sink.order.size(), 3000u);
    for (uint32_t r = 0; r < 3000; ++r)
        ASSERT_EQ(sink.order[r], r);
    if (sink.parsingSeen) {
        EXPECT_TRUE(sink.parsingInBounds);
        EXPECT_EQ(sink.lastTotal, QFileInfo(path).size());
    }
    // The same cells as the whole-sheet reading gives.
    XlsReader whole;
    ASSERT_EQ(whole.open(path), XlsReader::Status::Ok);
    for (uint32_t r = 0; r < 3000; r += 7) {
        for (uint16_t c = 0; c < 5; ++c) {
            const XlsReader::Cell cell = whole.cell(r, c);
            const QString want =
                cell.type == XlsReader::Cell::Empty
                    ? QString()
                    : QString::number(cell.type) + ":" +
                          (cell.text.isEmpty() ? QString::number(cell.number) : cell.text);
            ASSERT_EQ(sink.cellTexts[r][c], want) << r << "," << c;
        }
    }
    EXPECT_EQ(sink.cellTexts[5], QStringList(5, QString())) << "an empty row";
    EXPECT_EQ(sink.cellTexts[6][4], QString::fromUtf8("3:\xC2\xB0"
                                                      "C"));
    EXPECT_EQ(sink.cellTexts[7][4], "3:OFF");
    EXPECT_TRUE(noChildLeft());
}

TEST_F(XlsReaderTest, AStreamedReadingStopsAtTheRowThatCancels) {
    XlsWriter w;
    for (int r = 0; r < 5000; ++r)
        for (int c = 0; c < 4; ++c)
            w.setNumber(r, c, r * 10 + c);
    const QString path = dir_ + "/long.xls";
    ASSERT_TRUE(w.save(path));

    struct Case {
        const char* how;
        int cancelAt;
        int refuseAt;
    };
    for (const Case& c : {Case{"cancel flag", 100, -1}, Case{"sink says no", -1, 2500}}) {
        RecordingSink sink;
        sink.cancelAt = c.cancelAt;
        sink.refuseAt = c.refuseAt;
        EXPECT_EQ(XlsReader().read(path, sink, &sink.cancel), XlsReader::Status::Cancelled)
            << c.how;
        const int last = std::max(c.cancelAt, c.refuseAt);
        ASSERT_FALSE(sink.order.empty()) << c.how;
        EXPECT_EQ(sink.order.back(), uint32_t(last)) << c.how << ": no row after it";
        EXPECT_EQ(sink.order.size(), size_t(last) + 1) << c.how;
        EXPECT_TRUE(noChildLeft()) << c.how;
    }
    // Cancelled before it starts: no row at all.
    RecordingSink early;
    early.cancel.store(true);
    EXPECT_EQ(XlsReader().read(path, early, &early.cancel), XlsReader::Status::Cancelled);
    EXPECT_TRUE(early.order.empty());
    EXPECT_TRUE(noChildLeft());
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
