// The spreadsheet data file at the format's full height: the largest set a sheet holds goes out
// through File > Save > Data and comes back whole through File > Open, while a set one row
// larger is refused with the limit named, before anything is written, and still saves as text.
#include "files_fixture.h"

#include "velmora/shell/fmloading.h"

#include <QCoreApplication>
#include <QDirIterator>

using namespace velmora;

namespace {

constexpr int kTooManyRowsId = 1439;

// "65,532": the limit as the texts write it.
QString limitText() {
    const int n = files::kXlsMaxDataRows;
    return QStringLiteral("%1,%2").arg(n / 1000).arg(n % 1000, 3, 10, QLatin1Char('0'));
}

// Text `id` of a shipped language file (the build puts them beside the test programs).
QString shippedText(const QString& lcid, int id) {
    QFile f(QCoreApplication::applicationDirPath() + "/Language/" + lcid + ".txt");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString prefix = QString::number(id) + ";";
    for (const QString& line : QString::fromUtf8(f.readAll()).split("\r\n"))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).section(';', 0, 0);
    return {};
}

TEST(SpreadsheetLimit, IsTheFormatsRowsLessTheFourAboveTheData) {
    EXPECT_EQ(files::kXlsMaxDataRows, 65532);
    EXPECT_TRUE(plat::XlsWriter::fits(files::kXlsMaxDataRows + files::kXlsHeadRows, 14));
    EXPECT_FALSE(plat::XlsWriter::fits(files::kXlsMaxDataRows + 1 + files::kXlsHeadRows, 14));
    // Every shipped language names the limit.
    if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/Language/1033.txt"))
        GTEST_SKIP() << "no shipped language files";
    for (const char* lcid : {"1033", "1028", "2052"}) {
        const QString text = shippedText(lcid, kTooManyRowsId);
        EXPECT_TRUE(text.contains(limitText())) << lcid << ": " << text.toStdString();
    }
}

class FullSheet : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        grid->Show();
        const QString shipped = shippedText("1033", kTooManyRowsId);
        tooMany = shipped.isEmpty() ? "At most " + limitText() + " rows." : shipped;
        Module1.lang_entry(kTooManyRowsId) = tooMany;
    }

    // A set of the opened-file mode, listed and shown in the table.
    void openedSet(const QString& name, const files::DataTable& t) {
        Module1.work_mode = kModeFile;
        grid->List1->AddItem(name);
        Module1.list_lock = kTrue;
        grid->List1->setListIndex(grid->List1->ListCount() - 1);
        Module1.list_lock = kFalse;
        showSet(t);
    }

    static QStringList filesIn(const QString& dir) {
        QStringList names;
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext())
            names << QFileInfo(it.next()).fileName();
        names.sort();
        return names;
    }

    QString tooMany;
};

TEST_F(FullSheet, LargestSetSavesAndOpensWholeAndOneRowMoreIsRefused) {
    // The most rows a sheet holds, with overloads here and there.
    files::DataTable t = twoChannelSet(files::kXlsMaxDataRows);
    for (int i = 0; i < files::kXlsMaxDataRows; i += 4099)
        t.rows[size_t(i)][3] = i % 2 ? "+OL" : "-OL";
    openedSet("full", t);
    ASSERT_EQ(g->Rows() - 2, files::kXlsMaxDataRows);
    const QString path = cwd + "/full.xls";
    chooseFile(path, 2);
    dialogs.answer(plat::vbOK);
    main->mnsaveData_Click();
    ASSERT_EQ(messages(), QStringList({kSaved}));

    // Open reads it back through the program's own reader: the same rows, the last one too.
    chooseFile(path, 2);
    main->mnOpen_Click();
    EXPECT_EQ(messages(), QStringList({kSaved})) << "opened without a word";
    EXPECT_EQ(listed(), QStringList({"full", "full"}));
    ASSERT_EQ(g->Rows() - 2, files::kXlsMaxDataRows);
    EXPECT_TRUE(tableRows() == QList<files::GridRow>(t.rows.begin(), t.rows.end()));
    EXPECT_EQ(g->TextMatrix(files::kXlsMaxDataRows, 0), "65532");
    EXPECT_EQ(grid->Label7[1]->Caption(), "J");

    // One row more: refused with the limit, before the progress window, the old file as it was
    // and nothing else in its folder.
    const QByteArray before = readBytes(path);
    const QStringList filesBefore = filesIn(cwd);
    const int last = g->Rows() - 1;
    g->setRows(g->Rows() + 1);
    for (int c = 0; c < 10; ++c)
        g->setTextMatrix(last, c, t.rows.back()[size_t(c)]);
    g->setTextMatrix(last, 0, "65533");
    ASSERT_EQ(g->Rows() - 2, files::kXlsMaxDataRows + 1);
    chooseFile(path, 2);
    dialogs.answer(plat::vbOK);
    main->mnsaveData_Click();
    ASSERT_EQ(messages(), QStringList({kSaved, tooMany}));
    EXPECT_EQ(dialogs.shown.back().style, plat::vbOKOnly | plat::vbExclamation);
    EXPECT_EQ(dialogs.shown.back().title, "Velmora");
    EXPECT_FALSE(forms::FmLoading.isLoaded());
    EXPECT_TRUE(readBytes(path) == before) << "the old file is untouched";
    EXPECT_EQ(filesIn(cwd), filesBefore);

    // As the message says: a text file takes it.
    chooseFile(cwd + "/more.txt", 1);
    dialogs.answer(plat::vbOK);
    main->mnsaveData_Click();
    EXPECT_EQ(messages(), QStringList({kSaved, tooMany, kSaved}));
    const files::ReadResult text = files::read_txt_file(cwd + "/more.txt");
    ASSERT_EQ(text.status, files::ReadStatus::Ok);
    EXPECT_EQ(int(text.rows.size()), files::kXlsMaxDataRows + 1);
    EXPECT_EQ(text.rows.back()[0], "65533");
}

} // namespace
