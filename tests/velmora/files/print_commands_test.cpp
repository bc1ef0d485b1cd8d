// File > Print > Graph, File > Print > Table and File > Printer setup, with the printouts going
// to numbered PDF files: the printer test, the table test, the dialog, one document per copy,
// and the graph page's layout.
#include "../../platform/printer_pdf.h"
#include "support/velmora_fixture.h"
#include "velmora/files/printouts.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QPainter>
#include <QPrinter>
#include <functional>

using namespace velmora;

namespace {

const QString kNoPrinter = QStringLiteral("No printer is installed.");
const QString kTableEmpty = QStringLiteral("The table is empty. There is nothing to print.");
const QString kSelectSet = QStringLiteral("Please select a data set to print.");

class PrintCommands : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        QFile::remove(root + "/program/1033.txt");
        main_proc();
        Module1.lang_entry(1404) = kTableEmpty;
        Module1.lang_entry(1420) = kSelectSet;
        Module1.lang_entry(1424) = kNoPrinter;
        main = &*forms::MainFm;
        table = &*forms::FmGrid;
        Module1.work_mode = kModeIdle;
    }

    // Only this set in the list and `rows` data rows in the grid, as a set loader leaves them.
    void showSet(const QStringList& items, int selected, int rows) {
        Module1.list_lock = kTrue;
        table->List1->Clear();
        for (const QString& item : items)
            table->List1->AddItem(item);
        table->List1->setListIndex(selected);
        Module1.list_lock = kFalse;
        plat::VbFlexGrid& g = *table->MSFlexGrid1;
        g.setRows(rows + 2);
        for (int r = 1; r <= rows; ++r) {
            const QStringList cells = {QString::number(r),
                                       "2024/01/05",
                                       "10:15:00",
                                       "25.0",
                                       "OFF",
                                       "OFF",
                                       "OFF",
                                       "OFF",
                                       "OFF",
                                       QString::fromUtf8("\u00B0C")};
            for (int c = 0; c < 10; ++c)
                g.setTextMatrix(r, c, cells[c]);
        }
        table->Show();
    }

    QStringList messageTexts() const {
        QStringList out;
        for (const auto& s : dialogs.shown)
            out << s.text;
        return out;
    }

    MainFm* main = nullptr;
    FmGrid* table = nullptr;
    PdfMode pdf;
};

// ---- printer test ----

TEST_F(PrintCommands, WithoutAPrinterEachCommandSaysSoAndStops) {
    plat::PrinterService::instance().setInstalledPrinters(QList<plat::PrinterIdentity>{});
    showSet({"***", "001_20240105_101500"}, 1, 3);
    Module1.work_mode = kModeRealTime;
    for (auto command :
         {&MainFm::mnprigr_Click, &MainFm::mnpritab_Click, &MainFm::mnprinter_setup_Click,
          &MainFm::pop_printgraph_Click, &MainFm::pop_printtabular_Click}) {
        dialogs.answer(plat::vbOK);
        // Not (main->*command)(): GCC 12's undefined-behaviour checks test the wrong object
        // for a member pointer called on a member of the fixture.
        std::invoke(command, main);
    }
    ASSERT_EQ(dialogs.shown.size(), 5u);
    for (const auto& s : dialogs.shown) {
        EXPECT_EQ(s.text, kNoPrinter);
        EXPECT_EQ(s.title, "Set up printer");
        EXPECT_EQ(s.style, plat::vbOKOnly | plat::vbCritical);
    }
    EXPECT_TRUE(dialogs.printShown.empty());
    EXPECT_TRUE(pdf.documents().isEmpty());
}

// ---- print graph ----

TEST_F(PrintCommands, PrintGraphInTheIdleModeDoesNothing) {
    showSet({"***", "001_20240105_101500"}, 1, 3);
    main->mnprigr_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(dialogs.printShown.empty());
    EXPECT_TRUE(pdf.documents().isEmpty());
}

// Every copy is a one-page landscape document of its own, of the mode's graph window: the
// picture, and the footer with the selected set and the PAGE box as it stands.
TEST_F(PrintCommands, PrintGraphPrintsTheModesWindowOncePerCopy) {
    struct Case {
        int16_t mode;
        bool realTime;
        int copies;
        QStringList items;
        int selected;
        QString page;
        QString footerSet;
    } const cases[] = {
        {kModeRealTime, true, 3, {"***", "001_20240105_101500"}, 1, "12", "001_20240105_101500"},
        {kModeLogger, false, 1, {"Oven run", "002_20240106_080000"}, 1, "3", "002_20240106_080000"},
        // The title item itself selected: its text is the set text.
        {kModeLogger, false, 1, {"***", "003_20240107_090000"}, 0, "1", "***"},
        {kModeFile, false, 2, {"measurements_march"}, 0, "7", "measurements_march"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.footerSet.toStdString());
        showSet(c.items, c.selected, 30);
        Module1.work_mode = c.mode;
        GraphWindow& window =
            c.realTime ? static_cast<GraphWindow&>(*forms::frmGraph) : *forms::frmgraph2;
        window.Text1[0]->setText_(c.page);
        const QString page = window.Text1[0]->Text(); // as the box holds it
        const int before = int(pdf.documents().size());
        dialogs.answerPrint([&](plat::PrintAnswer& a) { a.copies = c.copies; });
        main->mnprigr_Click();
        EXPECT_TRUE(dialogs.shown.empty()) << messageTexts().join('|').toStdString();

        const QStringList docs = pdf.documents().mid(before);
        ASSERT_EQ(docs.size(), c.copies);
        for (const QString& doc : docs) {
            const printer_pdf::Layout l = printer_pdf::layout(doc);
            ASSERT_EQ(l.pages.size(), 1);
            EXPECT_GT(l.pages[0].width, l.pages[0].height); // landscape
            EXPECT_NEAR(l.pages[0].width, 841.9, 0.5);      // A4
            const QString footer = printer_pdf::lines(doc, 1).join(' ').simplified();
            EXPECT_TRUE(
                footer.endsWith(QStringLiteral("DataFile : %1 Page : %2").arg(c.footerSet, page)))
                << footer.toStdString();
        }
    }
}

TEST_F(PrintCommands, WithNoSetSelectedEveryCopySaysSoAndNothingIsPrinted) {
    showSet({"***", "001_20240105_101500"}, -1, 3);
    Module1.work_mode = kModeRealTime;
    dialogs.answerPrint([](plat::PrintAnswer& a) { a.copies = 3; });
    for (int i = 0; i < 3; ++i)
        dialogs.answer(plat::vbOK);
    main->mnprigr_Click();
    EXPECT_EQ(messageTexts(), QStringList(3, kSelectSet));
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly);
    EXPECT_TRUE(pdf.documents().isEmpty());
}

TEST_F(PrintCommands, ACancelledDialogPrintsNothing) {
    showSet({"***", "001_20240105_101500"}, 1, 3);
    Module1.work_mode = kModeRealTime;
    dialogs.cancelPrint();
    main->mnprigr_Click();
    dialogs.cancelPrint();
    main->mnpritab_Click();
    EXPECT_EQ(dialogs.printShown.size(), 2u);
    EXPECT_TRUE(pdf.documents().isEmpty());
}

// The page: the picture stretched to 13400 x 6500 twips with its corner at the origin, 2100 and
// 2600 twips into the printable area; the frame 400 twips outside it on the left, top and
// bottom and along its right edge; the footer at y = 7000. Rendered at 72 dpi, a pixel is 20
// twips.
TEST_F(PrintCommands, TheGraphPageHasThePictureItsFrameAndTheFooterInPlace) {
    auto red = [](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::red); };
    ASSERT_TRUE(printGraphPage(plat::Printer(), red, "001_20240105_101500", "4"));
    const QString doc = plat::PrinterService::instance().lastDocument();
    const QImage page = printer_pdf::pageImage(doc, 1, 72);
    ASSERT_EQ(page.width(), 842);
    auto isRed = [&](int x, int y) {
        const QColor c = page.pixelColor(x, y);
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    };
    auto isDark = [&](int x, int y) {
        for (int d = -1; d <= 1; ++d)
            for (int e = -1; e <= 1; ++e) {
                const QColor c = page.pixelColor(x + d, y + e);
                if (c.lightness() < 140 && !(c.red() > 200 && c.green() < 80)) return true;
            }
        return false;
    };
    int x0 = -1, y0 = -1;
    for (int y = 0; y < page.height() && x0 < 0; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isRed(x, y)) {
                x0 = x;
                y0 = y;
                break;
            }
    ASSERT_GE(x0, 0);
    // 2100 and 2600 twips into the printable area, whose margin is small.
    EXPECT_GE(x0, 105);
    EXPECT_LE(x0, 105 + 20);
    EXPECT_GE(y0, 130);
    EXPECT_LE(y0, 130 + 20);
    // 670 x 325 pixels of picture.
    EXPECT_TRUE(isRed(x0 + 668, y0 + 323));
    EXPECT_FALSE(isRed(x0 + 672, y0 + 100));
    EXPECT_FALSE(isRed(x0 + 100, y0 + 327));
    // The frame.
    EXPECT_TRUE(isDark(x0 + 300, y0 - 20));  // top
    EXPECT_TRUE(isDark(x0 - 20, y0 + 150));  // left
    EXPECT_TRUE(isDark(x0 + 300, y0 + 345)); // bottom
    EXPECT_TRUE(isDark(x0 - 20, y0 + 345));  // bottom-left corner
    EXPECT_FALSE(isDark(x0 + 300, y0 - 10));
    EXPECT_FALSE(isDark(x0 - 10, y0 + 150));
    EXPECT_FALSE(isDark(x0 + 690, y0 + 150)); // nothing right of the picture
    EXPECT_FALSE(isDark(x0 + 300, y0 + 360));

    const printer_pdf::Layout l = printer_pdf::layout(doc);
    const auto footer = l.find("DataFile");
    ASSERT_TRUE(footer);
    EXPECT_NEAR(footer->xMin, x0, 2);
    EXPECT_NEAR(footer->yMin, y0 + 350, 3);
}

// A footer too long for the page at the printer's font is printed smaller, on the one line at
// y = 7000, ending inside the printable area; the printer keeps its font for what comes next.
TEST_F(PrintCommands, ALongFooterIsPrintedSmallerOnItsLineInsideThePage) {
    plat::VbPrinter& p = plat::Printer();
    const QFont font = p.Font();
    auto blank = [](QPainter&, const QRectF&) {};
    const QString longSet = QString(220, '8');
    std::vector<double> heights;
    for (const QString& set : {QStringLiteral("001_20240105_101500"), longSet}) {
        SCOPED_TRACE(set.size());
        ASSERT_TRUE(printGraphPage(p, blank, set, "12"));
        EXPECT_EQ(p.Font(), font);
        const QString doc = plat::PrinterService::instance().lastDocument();
        ASSERT_EQ(printer_pdf::pageCount(doc), 1);
        EXPECT_EQ(printer_pdf::lines(doc, 1).join(' ').simplified(),
                  QStringLiteral("DataFile : %1 Page : 12").arg(set));
        const QRectF area = plat::PrinterService::instance().device().pageRect(QPrinter::Point);
        const printer_pdf::Layout l = printer_pdf::layout(doc);
        const auto data = l.find("DataFile");
        const auto page = l.find("12");
        ASSERT_TRUE(data && page);
        EXPECT_NEAR(data->xMin, area.left() + 2100 * printer_pdf::kPointsPerTwip, 1);
        EXPECT_NEAR(page->yMin, data->yMin, 0.5); // one line
        EXPECT_LE(page->xMax, area.right() + 0.5);
        heights.push_back(data->yMax - data->yMin);
    }
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_LT(heights[1], 0.95 * heights[0]);
}

TEST_F(PrintCommands, TheGraphPrintoutDrawsTheWindowsPlot) {
    showSet({"***", "001_20240105_101500"}, 1, 3);
    Module1.work_mode = kModeRealTime;
    frmGraph& graph = *forms::frmGraph;
    graph.RE_display();
    ASSERT_EQ(PrintBmp(graph), PrintResult::Printed);
    const QImage page =
        printer_pdf::pageImage(plat::PrinterService::instance().lastDocument(), 1, 72);
    // Inside the picture area something of the plot's frame is drawn.
    int dark = 0;
    for (int y = 140; y < 450; y += 2)
        for (int x = 115; x < 780; x += 2)
            if (page.pixelColor(x, y).lightness() < 200) ++dark;
    EXPECT_GT(dark, 200);
}

TEST_F(PrintCommands, APrinterFailureEndsThePrintoutWithoutAMessage) {
    showSet({"***", "001_20240105_101500"}, 1, 3);
    QFile blocker(pdf.dir + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv(plat::PrinterService::kPdfDirVariable, (pdf.dir + "/file/sub").toUtf8());
    for (int16_t mode : {kModeRealTime, kModeFile}) {
        Module1.work_mode = mode;
        dialogs.answerPrint([](plat::PrintAnswer& a) { a.copies = 2; });
        main->mnprigr_Click();
    }
    dialogs.answerPrint([](plat::PrintAnswer& a) { a.copies = 2; });
    main->mnpritab_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.pendingPrintAnswers(), 0u);
    EXPECT_FALSE(plat::Printer().documentOpen());
}

// ---- print table ----

TEST_F(PrintCommands, PrintTableNeedsTheTableWindowShownWithData) {
    // Idle, table shown but empty.
    table->Show();
    dialogs.answer(plat::vbOK);
    main->mnpritab_Click();
    // Data, but the window hidden.
    showSet({"***", "001_20240105_101500"}, 1, 3);
    table->Hide();
    dialogs.answer(plat::vbOK);
    main->pop_printtabular_Click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    for (const auto& s : dialogs.shown) {
        EXPECT_EQ(s.text, kTableEmpty);
        EXPECT_EQ(s.style, plat::vbOKOnly | plat::vbExclamation);
        EXPECT_EQ(s.title, table->Caption());
    }
    EXPECT_TRUE(dialogs.printShown.empty());

    // A first row whose T1 is "OFF" holds data.
    table->Show();
    table->MSFlexGrid1->setTextMatrix(1, 3, "OFF");
    dialogs.answerPrint();
    main->mnpritab_Click();
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(pdf.documents().size(), 1);
}

// Two copies: two documents, each numbering its pages from 1.
TEST_F(PrintCommands, PrintTablePrintsOneDocumentPerCopy) {
    showSet({"***", "001_20240105_101500"}, 1, 80);
    dialogs.answerPrint([](plat::PrintAnswer& a) { a.copies = 2; });
    main->mnpritab_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    const QStringList docs = pdf.documents();
    ASSERT_EQ(docs.size(), 2);
    for (const QString& doc : docs) {
        ASSERT_EQ(printer_pdf::pageCount(doc), 2);
        EXPECT_TRUE(printer_pdf::lines(doc, 1)[0].simplified().endsWith("Page : 1"));
        EXPECT_TRUE(printer_pdf::lines(doc, 2)[0].simplified().endsWith("Page : 2"));
    }
}

// ---- printer setup ----

TEST_F(PrintCommands, PrinterSetupChoosesThePrinterOfTheNextPrintouts) {
    const QList<plat::PrinterIdentity> printers = {{"Office Laser", "laserdrv", "lp0"},
                                                   {"Workshop", "inkdrv", "usb1"}};
    plat::PrinterService::instance().setInstalledPrinters(printers);
    plat::Printer().reset();

    // Cancelled: nothing changes.
    dialogs.cancelPrint();
    main->mnprinter_setup_Click();
    EXPECT_EQ(plat::Printer().DeviceName(), "Office Laser");

    dialogs.answerPrint([](plat::PrintAnswer& a) {
        a.chosen.printer.deviceName = "Workshop";
        a.chosen.colorMode = plat::vbPRCMMonochrome;
        a.copies = 4;
    });
    main->mnprinter_setup_Click();
    EXPECT_EQ(plat::Printer().DeviceName(), "Workshop");
    EXPECT_EQ(plat::Printer().Port(), "usb1");
    EXPECT_TRUE(pdf.documents().isEmpty()); // set-up prints nothing

    // The next print command's dialog opens with that printer, and prints on it.
    showSet({"***", "001_20240105_101500"}, 1, 3);
    dialogs.answerPrint();
    main->mnpritab_Click();
    ASSERT_EQ(dialogs.printShown.size(), 3u);
    for (const plat::PrintRequest& r : dialogs.printShown) {
        EXPECT_EQ(r.flags, 0x10000Cu);
        EXPECT_EQ(r.copies, 0);
    }
    EXPECT_EQ(dialogs.printShown[2].current.printer.deviceName, "Workshop");
    EXPECT_EQ(dialogs.printShown[2].current.colorMode, plat::vbPRCMMonochrome);
    EXPECT_EQ(plat::Printer().DeviceName(), "Workshop");
    EXPECT_EQ(pdf.documents().size(), 1);
}

} // namespace
