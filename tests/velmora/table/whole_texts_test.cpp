// The table window never shows a cut reading, date or time: the Max/Min values (at one size) and
// words, the list's title, the search box and every grid cell fit their boxes in the font really
// drawn, at the design size and larger, in each shipped language.
#include "platform/inistore.h"
#include "sets_fixture.h"

#include <QFontMetricsF>

using namespace velmora;

namespace {

class WholeTexts : public DataSetsTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        if (!useShippedLanguageFiles()) GTEST_SKIP() << "no shipped files";
        plat::SaveSetting("regtest", "Velmora", "Lang_English", GetParam());
        main_proc();
        main = &*forms::MainFm;
        grid = &*forms::FmGrid;
        g = grid->MSFlexGrid1;
    }

    // Whether the label's whole caption fits inside its frame in the font it has.
    static bool fits(const plat::VbLabel* l) {
        const QFontMetricsF m(l->font());
        const QRect box =
            l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        return m.horizontalAdvance(l->text()) <= box.width() && m.height() <= box.height();
    }
};

TEST_P(WholeTexts, ReadingsDatesAndTimesAreNeverCut) {
    Module1.work_mode = kModeFile;
    // Negative and six-character readings, the widest date and time.
    auto line = [](int no, const QString& t1, const QString& t2, const QString& t3,
                   const QString& t4, const QString& d12, const QString& d34) {
        sets::LogRecord r;
        r.set_name = "wide";
        r.cells = {QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0')),
                   "2024/12/28",
                   QStringLiteral("23:58:%1").arg(no, 2, 10, QLatin1Char('0')),
                   t1,
                   t2,
                   t3,
                   t4,
                   d12,
                   d34,
                   QString(QChar(0x00B0)) + "C"};
        r.letters = {"K", "K", "K", "K"};
        return sets::log_record_line(r);
    };
    writeLog(kModeFile, {line(1, "-200.0", "-106.5", "1234.5", "-198.0", "-93.5", "1432.5"),
                         line(2, "-198.0", "1234.5", "-106.5", "-200.0", "-1432.5", "1334.5"),
                         line(3, "-199.5", "-0.5", "1088.8", "-199.9", "-199.0", "1288.7")});
    listItems({"wide"});
    click(0);
    ASSERT_EQ(g->Rows(), 5);
    ASSERT_EQ(grid->Label20[0]->Caption(), "-198.0");
    ASSERT_EQ(grid->Label21[0]->Caption(), "-200.0");
    ASSERT_EQ(grid->Label20[1]->Caption(), "1234.5");
    ASSERT_EQ(grid->Label21[1]->Caption(), "-106.5");

    for (const double scale : {1.0, 1.5, 2.2}) {
        SCOPED_TRACE(scale);
        // The main window's design size is 12000 x 8850 twips; the table follows it.
        main->Move(0, 0, 12000 * scale, 8850 * scale);
        grid->Show();
        QCoreApplication::processEvents();
        for (const auto* labels : {&grid->Label2, &grid->Label3, &grid->Label20, &grid->Label21})
            for (const plat::VbLabel* l : *labels)
                EXPECT_TRUE(fits(l))
                    << l->objectName().toStdString() << " " << l->text().toStdString() << " "
                    << l->font().pointSizeF() << " " << l->width();
        // The values share one size: a six-character value is not drawn smaller than "-0.5".
        const double valueSize = grid->Label20[0]->font().pointSizeF();
        for (const auto* labels : {&grid->Label20, &grid->Label21})
            for (const plat::VbLabel* l : *labels)
                EXPECT_EQ(l->font().pointSizeF(), valueSize) << l->objectName().toStdString();
        // The list's title, and the search box with the largest row number it takes (a line
        // edit keeps one pixel above and below its line and two beside it).
        EXPECT_TRUE(fits(grid->Label6))
            << grid->Label6->text().toStdString() << " " << grid->Label6->width();
        const QFontMetricsF search(grid->Text1->font());
        const QRect line = grid->Text1->contentsRect().adjusted(2, 1, -2, -1);
        EXPECT_LE(search.horizontalAdvance(QStringLiteral("9999")), line.width());
        EXPECT_LE(search.height(), line.height());
        EXPECT_GE(grid->Text1->font().pointSizeF(), 7.0);
        for (int r = 0; r <= g->Rows() - 2; ++r)
            for (int c = 0; c < g->Cols(); ++c) {
                const QString text = g->TextMatrix(r, c);
                EXPECT_LE(QFontMetricsF(g->cellFont(r, c)).horizontalAdvance(text),
                          g->cellTextWidth(r, c))
                    << r << "," << c << " " << text.toStdString();
            }
    }
    // The largest window shows the values at the panel's own size.
    EXPECT_EQ(grid->Label20[0]->font().pointSizeF(), 8.0);
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeTexts, ::testing::Values("1033", "1028", "2052"));

} // namespace
