// Table printing into PDF files: the title and column header on every page, 78 table lines a
// page, the cells as they stand, A4 portrait, and the line layout in print zones.
#include "../../platform/printer_pdf.h"
#include "extremes_fixture.h"
#include "velmora/files/printouts.h"

#include <QPrinter>

using namespace velmora;

namespace {

// The message that printTabula shows when no data set is selected; SetUp stores it in language
// entry 1420, and the no-selection test compares the dialog's text with it.
const QString kSelectSet = QStringLiteral("Please select a data set to print.");

// Each test prints the grid's table through printTabula. The pdf member keeps the printed
// documents, which are then read back through lastDocument or pdf.documents().
class PrintTable : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // Filling this entry fixes the text of the refusal message, whatever the language file
        // would hold.
        Module1.lang_entry(1420) = kSelectSet;
    }

    // The items are added and the index is set while list_lock is kTrue. It is back at kFalse
    // before the print that follows.
    void select(const QStringList& items, int index) {
        Module1.list_lock = kTrue;
        for (const QString& item : items)
            grid->List1->AddItem(item);
        grid->List1->setListIndex(index);
        Module1.list_lock = kFalse;
    }

    // The file of the most recent print, which the printer_pdf helpers take apart into pages,
    // lines and word positions.
    QString lastDocument() const { return plat::PrinterService::instance().lastDocument(); }

    PdfMode pdf;
};

// These checks need no fixture because the item builders work on plain strings. Each item becomes
// its text plus "," when nextZone is set or ";" when it is clear, so one string list shows the
// whole line's zone layout.
TEST(TableLines, HeaderAndRowItemsFollowTheColumnLayout) {
    const std::array<QString, 10> h = {"NO", "Date", "Time",  "T1",    "T2",
                                       "T3", "T4",   "T1-T2", "T3-T4", "Unit"};
    auto texts = [](const std::vector<plat::PrintItem>& items) {
        QStringList out;
        for (const plat::PrintItem& i : items)
            out << i.text + (i.nextZone ? "," : ";");
        return out;
    };
    const QString b8(8, ' '), b18(18, ' '), b12(12, ' ');
    // With true, T1-T2, T3-T4 and Unit share the last item. With false, Unit moves into a zone of
    // its own behind 12 blanks.
    EXPECT_EQ(
        texts(tableHeaderItems(h, true)),
        (QStringList{"NO,", "Date,", "    Time,", b8 + "T1" + b18 + "T2,", b8 + "T3" + b18 + "T4,",
                     "       T1-T2" + b12 + "T3-T4" + b12 + "Unit;"}));
    EXPECT_EQ(
        texts(tableHeaderItems(h, false)),
        (QStringList{"NO,", "Date,", "    Time,", b8 + "T1" + b18 + "T2,", b8 + "T3" + b18 + "T4,",
                     "       T1-T2" + b12 + "T3-T4,", b12 + "Unit;"}));
    // Every cell from T1 to Unit gets 8 leading blanks and Time gets 4. Only the last item ends
    // with ";".
    const std::array<QString, 10> row = {"0001", "2024/05/01", "10:00:01", "+OL", "-OL",
                                         "OFF",  "25.3",       "-1.5",     "OFF", "C"};
    EXPECT_EQ(texts(tableRowItems(row)),
              (QStringList{"0001,", "2024/05/01,", "    10:00:01,", b8 + "+OL,", b8 + "-OL,",
                           b8 + "OFF,", b8 + "25.3,", b8 + "-1.5,", b8 + "OFF,", b8 + "C;"}));
    // The title is the set's name, eight blanks, then "Page : " and the page number.
    EXPECT_EQ(printTitleLine("001_20240105_101500", "3"),
              "DataFile : 001_20240105_101500        Page : 3");
}

// 78 rows fill one page; the 79th starts a second page with the title, the following pages'
// header and that row. The grid's empty last row is not printed.
TEST_F(PrintTable, SeventyEightRowsAPageWithTitleAndHeaderOnEach) {
    // 78 rows is the page limit and 79 is one past it.
    for (int n : {78, 79}) {
        SCOPED_TRACE(n);
        grid->List1->Clear();
        select({"***", "001_20240105_101500"}, 1);
        fillT1(n, "25.0");
        ASSERT_EQ(printTabula(*grid), PrintResult::Printed);
        const QString doc = lastDocument();
        ASSERT_EQ(printer_pdf::pageCount(doc), n == 78 ? 1 : 2);

        const QStringList p1 = printer_pdf::lines(doc, 1);
        // The first page has 80 lines: the title, the header and 78 rows.
        ASSERT_EQ(p1.size(), 80);
        EXPECT_EQ(p1[0].simplified(), "DataFile : 001_20240105_101500 Page : 1");
        EXPECT_EQ(p1[1].simplified(),
                  QString::fromUtf8("NO Date Time T1 T2 T3 T4 T1-T2 T3-T4 Unit"));
        EXPECT_TRUE(p1[2].simplified().startsWith("0001 2024/05/01 10:00:01 25.0 OFF"));
        EXPECT_TRUE(p1[79].simplified().startsWith("0078 "));
        if (n == 79) {
            const QStringList p2 = printer_pdf::lines(doc, 2);
            // The second page holds the title, the header and the single 79th row.
            ASSERT_EQ(p2.size(), 3);
            EXPECT_EQ(p2[0].simplified(), "DataFile : 001_20240105_101500 Page : 2");
            EXPECT_EQ(p2[1].simplified(), "NO Date Time T1 T2 T3 T4 T1-T2 T3-T4 Unit");
            EXPECT_TRUE(p2[2].simplified().startsWith("0079 "));
        }
    }
}

TEST_F(PrintTable, CellsArePrintedAsTheyStand) {
    select({"measurements_march"}, 0);
    // Overload marks and "OL?" print verbatim. The second row gives only T1, and the remaining
    // channels print as OFF.
    fillTable({{"+OL", "-OL", "OFF", "-200.5", "OL?", "12.0"}, {"1372.0"}});
    ASSERT_EQ(printTabula(*grid), PrintResult::Printed);
    const QStringList lines = printer_pdf::lines(lastDocument(), 1);
    // The page has 4 lines: the title, the header and two rows.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2].simplified(),
              QString::fromUtf8("0001 2024/05/01 10:00:01 +OL -OL OFF -200.5 OL? 12.0 \u00B0C"));
    EXPECT_EQ(lines[3].simplified(),
              QString::fromUtf8("0002 2024/05/01 10:00:02 1372.0 OFF OFF OFF OFF OFF \u00B0C"));
}

// The paper is A4 portrait whatever the print dialog chose; the title starts 5500 twips right of
// the lines, which start 1300 twips into the printable area, 1000 twips below its top; the
// columns lie in zones of 14 average characters.
TEST_F(PrintTable, A4PortraitWithTheLinesInTheirPlaces) {
    plat::VbPrinter& p = plat::Printer();
    // Letter landscape is set before printing, and the checks below expect A4 portrait anyway. A4
    // portrait is 595.3 by 841.9 points.
    p.setPaperSize(plat::vbPRPSLetter);
    p.setOrientation(plat::vbPRORLandscape);
    select({"***", "001_20240105_101500"}, 1);
    fillT1(2, "25.0");
    ASSERT_EQ(printTabula(*grid), PrintResult::Printed);
    const printer_pdf::Layout l = printer_pdf::layout(lastDocument());
    ASSERT_EQ(l.pages.size(), 1);
    EXPECT_NEAR(l.pages[0].width, 595.3, 0.5);
    EXPECT_NEAR(l.pages[0].height, 841.9, 0.5);

    const double pt = printer_pdf::kPointsPerTwip;
    // Zone width and line height come in twips. They are turned into points to match the PDF's
    // word positions.
    const double zone = p.zoneWidth() * pt;
    const double line = p.TextHeight() * pt;
    const auto title = l.find("DataFile");
    const auto no = l.find("NO");
    const auto date = l.find("Date");
    const auto row1 = l.find("0001");
    const auto row2 = l.find("0002");
    const auto time1 = l.find("10:00:01");
    ASSERT_TRUE(title && no && date && row1 && row2 && time1);
    // x = 0 lies 1300 twips into the printable area, whose margin is small.
    EXPECT_GE(no->xMin, 1300 * pt);
    // The 20-point allowance covers the printable area's own margin.
    EXPECT_LE(no->xMin, 1300 * pt + 20);
    EXPECT_GE(title->yMin, 1000 * pt);
    EXPECT_LE(title->yMin, 1000 * pt + 20);
    EXPECT_NEAR(title->xMin - no->xMin, 5500 * pt, 1);
    EXPECT_NEAR(row1->xMin, no->xMin, 0.5);
    EXPECT_NEAR(date->xMin - no->xMin, zone, 1);
    // "    " + Time in the third zone.
    EXPECT_NEAR(time1->xMin - 4 * p.TextWidth(" ") * pt - no->xMin, 2 * zone, 1);
    EXPECT_NEAR(no->yMin - title->yMin, line, 0.5);
    EXPECT_NEAR(row2->yMin - row1->yMin, line, 0.5);
    // Every line stays on the paper.
    for (const printer_pdf::Word& w : l.words)
        EXPECT_LE(w.xMax, l.pages[0].width) << w.text.toStdString();
}

// Whatever font stands in for the printer's and however large the program set it, the table
// keeps its pages: 78 rows under the title and header, pages numbered 1, 2, 3, and every line
// inside the printable area. The font is stepped down for the table only.
TEST_F(PrintTable, EveryPageKeepsItsRowsAndEveryLineItsPlaceWhateverTheFont) {
    plat::VbPrinter& p = plat::Printer();
    const QFont defaultFont = p.Font();
    // This is a 10 pt font, larger than the printer's default.
    QFont large(QStringLiteral("Arial"));
    large.setPointSizeF(10);
    struct Case {
        const char* name;
        QFont font;
        QString set;
    } const cases[] = {
        {"default font", defaultFont, "measurements_of_the_oven_line_3_march_2024"},
        {"10 pt", large, "001_20240105_101500"},
    };
    const QStringList wide = {"-1234.5", "1372.0", "-200.5", "+OL", "-1000.0", "1111.1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.setFont(c.font);
        grid->List1->Clear();
        select({c.set}, 0);
        // 160 rows split into 78, 78 and 4, which gives the three pages checked below.
        fillTable(QList<QStringList>(160, wide));
        ASSERT_EQ(printTabula(*grid), PrintResult::Printed);
        // After printing, the printer's font is the one set before. Stepping the font down applies
        // to the table only.
        EXPECT_EQ(p.Font(), c.font);

        const QString doc = lastDocument();
        ASSERT_EQ(printer_pdf::pageCount(doc), 3);
        const int rowsOn[] = {78, 78, 4};
        for (int page = 1; page <= 3; ++page) {
            const QStringList lines = printer_pdf::lines(doc, page);
            ASSERT_EQ(lines.size(), 2 + rowsOn[page - 1]) << page;
            EXPECT_EQ(lines[0].simplified(),
                      QStringLiteral("DataFile : %1 Page : %2").arg(c.set).arg(page));
            EXPECT_EQ(lines[1].simplified(), "NO Date Time T1 T2 T3 T4 T1-T2 T3-T4 Unit");
            // This is the first row number on a page. For example, page 2 gives 78 + 1 = 79.
            const int first = 78 * (page - 1) + 1;
            // Row numbers are padded to four digits, so 79 prints as "0079". timeOf supplies that
            // row's time text.
            EXPECT_EQ(lines[2].simplified(), QStringLiteral("%1 2024/05/01 %2 %3 \u00B0C")
                                                 .arg(first, 4, 10, QLatin1Char('0'))
                                                 .arg(timeOf(first), wide.join(' ')));
            EXPECT_TRUE(lines.last().simplified().startsWith(
                QStringLiteral("%1 ").arg(first + rowsOn[page - 1] - 1, 4, 10, QLatin1Char('0'))));
        }
        // The printable area in points. A word may pass its right or bottom edge by at most 0.5.
        const QRectF area = plat::PrinterService::instance().device().pageRect(QPrinter::Point);
        const printer_pdf::Layout l = printer_pdf::layout(doc);
        for (const printer_pdf::Word& w : l.words) {
            EXPECT_LE(w.xMax, area.right() + 0.5) << w.text.toStdString();
            EXPECT_LE(w.yMax, area.bottom() + 0.5) << w.text.toStdString();
        }
    }
}

TEST_F(PrintTable, WithoutASelectedSetItSaysSoAndPrintsNothing) {
    // The scripted dialog answers OK. With nothing selected, the result is NoSetSelected, one
    // OK-only box appears and no PDF is written.
    dialogs.answer(plat::vbOK);
    fillT1(3, "25.0");
    EXPECT_EQ(printTabula(*grid), PrintResult::NoSetSelected);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kSelectSet);
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly);
    EXPECT_TRUE(pdf.documents().isEmpty());
}

// A document stands alone: page numbers start at 1 in each.
TEST_F(PrintTable, EveryRunIsADocumentWithItsOwnPageNumbers) {
    // With 100 rows, each of the two prints is a two-page document, and each one numbers its pages
    // from 1.
    select({"***", "001_20240105_101500"}, 1);
    fillT1(100, "25.0");
    ASSERT_EQ(printTabula(*grid), PrintResult::Printed);
    ASSERT_EQ(printTabula(*grid), PrintResult::Printed);
    const QStringList docs = pdf.documents();
    ASSERT_EQ(docs.size(), 2);
    for (const QString& doc : docs) {
        EXPECT_TRUE(printer_pdf::lines(doc, 1)[0].endsWith("Page : 1"));
        EXPECT_TRUE(printer_pdf::lines(doc, 2)[0].endsWith("Page : 2"));
    }
}

} // namespace
