// The printer object: its settings, the list of printers, and the documents it writes in PDF
// mode (text at the print position, print zones, the scale origin, pages, pictures, lines).
#include "platform/printer.h"
#include "printer_pdf.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace plat;

namespace {

// ---- settings ----

struct SettingCase {
    const char* name;
    bool (VbPrinter::*set)(int);
    int (VbPrinter::*get)() const;
    std::vector<int> accepted;
    std::vector<int> refused;
};

TEST_F(PdfPrinting, SettersTakeTheCodesThePrinterKnowsAndKeepTheOldValueOtherwise) {
    const SettingCase cases[] = {
        {"Orientation", &VbPrinter::setOrientation, &VbPrinter::Orientation, {1, 2}, {0, 3, -1}},
        {"PaperSize",
         &VbPrinter::setPaperSize,
         &VbPrinter::PaperSize,
         {1, 5, 8, 9, 11},
         {0, 2, 256}},
        {"Duplex", &VbPrinter::setDuplex, &VbPrinter::Duplex, {1, 2, 3}, {0, 4}},
        {"Copies", &VbPrinter::setCopies, &VbPrinter::Copies, {1, 3, 9999}, {0, -2, 10000}},
        {"PrintQuality",
         &VbPrinter::setPrintQuality,
         &VbPrinter::PrintQuality,
         {-1, -4, 300, 600},
         {0, -5}},
        {"ColorMode", &VbPrinter::setColorMode, &VbPrinter::ColorMode, {1, 2}, {0, 3}},
        {"PaperBin",
         &VbPrinter::setPaperBin,
         &VbPrinter::PaperBin,
         {1, 4, 7, 11, 14, 15},
         {0, 12, 13, 16}},
    };
    VbPrinter& p = Printer();
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int v : c.accepted) {
            EXPECT_TRUE((p.*c.set)(v)) << v;
            EXPECT_EQ((p.*c.get)(), v);
        }
        const int kept = (p.*c.get)();
        for (int v : c.refused) {
            EXPECT_FALSE((p.*c.set)(v)) << v;
            EXPECT_EQ((p.*c.get)(), kept);
        }
    }
}

TEST_F(PdfPrinting, ResetGoesBackToTheDefaultPrinterAndSettings) {
    VbPrinter& p = Printer();
    EXPECT_EQ(p.DeviceName(), PrinterService::pdfPrinter().deviceName);
    EXPECT_EQ(p.PaperSize(), vbPRPSA4);
    EXPECT_EQ(p.Orientation(), vbPRORPortrait);
    EXPECT_EQ(p.Copies(), 1);
    p.setOrientation(vbPRORLandscape);
    p.setScaleLeft(-100);
    p.setCurrentY(500);
    p.selectPrinter({"Other", "drv", "lp1"});
    p.reset();
    EXPECT_EQ(p.DeviceName(), PrinterService::pdfPrinter().deviceName);
    EXPECT_EQ(p.Orientation(), vbPRORPortrait);
    EXPECT_EQ(p.ScaleLeft(), 0);
    EXPECT_EQ(p.CurrentY(), 0);
}

// ---- the list of printers ----

TEST_F(PdfPrinting, PdfModeListsItsPrinterAndTheTestListReplacesTheSystemList) {
    PrinterService& s = PrinterService::instance();
    ASSERT_FALSE(s.printers().isEmpty());
    EXPECT_EQ(s.printers().front(), PrinterService::pdfPrinter());
    EXPECT_EQ(PrinterService::pdfPrinter().port, pdfDir);

    s.setInstalledPrinters(QList<PrinterIdentity>{});
    EXPECT_FALSE(s.anyPrinter());
    EXPECT_EQ(s.defaultPrinter(), PrinterIdentity{});

    const QList<PrinterIdentity> two = {{"Laser", "drvA", "lp0"}, {"Ink", "drvB", "usb1"}};
    s.setInstalledPrinters(two);
    EXPECT_EQ(s.printers(), two);
    EXPECT_EQ(s.defaultPrinter(), two.front());
}

TEST(PrinterList, WithoutPdfModeOnlyTheSystemsPrintersCount) {
    const QByteArray old = qgetenv(PrinterService::kPdfDirVariable);
    qunsetenv(PrinterService::kPdfDirVariable);
    const QList<PrinterIdentity> list = PrinterService::instance().printers();
    for (const PrinterIdentity& p : list)
        EXPECT_NE(p, PrinterService::pdfPrinter());
    if (!old.isEmpty()) qputenv(PrinterService::kPdfDirVariable, old);
}

// ---- documents ----

TEST_F(PdfPrinting, EachDocumentIsTheNextNumberedFileWithItsPages) {
    VbPrinter& p = Printer();
    EXPECT_FALSE(p.documentOpen());
    ASSERT_TRUE(p.Print("first page"));
    EXPECT_TRUE(p.documentOpen());
    EXPECT_EQ(p.Page(), 1);
    ASSERT_TRUE(p.NewPage());
    EXPECT_EQ(p.Page(), 2);
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_EQ(p.CurrentY(), 0);
    ASSERT_TRUE(p.Print("second page"));
    ASSERT_TRUE(p.EndDoc());
    EXPECT_FALSE(p.documentOpen());
    EXPECT_EQ(p.Page(), 1);
    ASSERT_TRUE(p.Print("another document"));
    ASSERT_TRUE(p.EndDoc());
    // Nothing drawn: no document.
    EXPECT_TRUE(p.EndDoc());

    const QStringList docs = documents();
    ASSERT_EQ(docs.size(), 2);
    EXPECT_TRUE(docs[0].endsWith("print-0001.pdf"));
    EXPECT_TRUE(docs[1].endsWith("print-0002.pdf"));
    EXPECT_EQ(PrinterService::instance().lastDocument(), docs[1]);
    EXPECT_EQ(printer_pdf::pageCount(docs[0]), 2);
    EXPECT_EQ(printer_pdf::lines(docs[0], 1), QStringList{"first page"});
    EXPECT_EQ(printer_pdf::lines(docs[0], 2), QStringList{"second page"});
    EXPECT_EQ(printer_pdf::lines(docs[1], 1), QStringList{"another document"});
}

TEST_F(PdfPrinting, NumbersGoOnFromTheFilesAlreadyInTheFolder) {
    QFile f(pdfDir + "/print-0041.pdf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(Printer().Print("x"));
    ASSERT_TRUE(Printer().EndDoc());
    EXPECT_TRUE(QFile::exists(pdfDir + "/print-0042.pdf"));
}

TEST_F(PdfPrinting, PaperAndOrientationAreThoseOfTheMomentTheDocumentStarts) {
    struct Case {
        int paper, orientation;
        double width, height; // points
    } const cases[] = {
        {vbPRPSA4, vbPRORPortrait, 595.3, 841.9},
        {vbPRPSA4, vbPRORLandscape, 841.9, 595.3},
        {vbPRPSLetter, vbPRORPortrait, 612, 792},
    };
    for (const Case& c : cases) {
        VbPrinter& p = Printer();
        ASSERT_TRUE(p.setPaperSize(c.paper));
        ASSERT_TRUE(p.setOrientation(c.orientation));
        ASSERT_TRUE(p.Print("page"));
        ASSERT_TRUE(p.EndDoc());
        const printer_pdf::Layout l =
            printer_pdf::layout(PrinterService::instance().lastDocument());
        ASSERT_EQ(l.pages.size(), 1);
        EXPECT_NEAR(l.pages[0].width, c.width, 0.5);
        EXPECT_NEAR(l.pages[0].height, c.height, 0.5);
    }
}

// Text goes where the print position is, measured from the origin that ScaleLeft and ScaleTop
// move; a "," moves on to the next multiple of the zone width, also from a zone's very start.
TEST_F(PdfPrinting, TextAndZonesSitAtTheirTwipPositionsFromTheScaleOrigin) {
    VbPrinter& p = Printer();
    const double zone = p.zoneWidth();
    ASSERT_GT(zone, 0);
    // Zone width is 14 average characters; fonts put their average character between about
    // 0.4 and 0.7 em.
    EXPECT_GE(zone / (p.Font().pointSizeF() * 20), 14 * 0.4);
    EXPECT_LE(zone / (p.Font().pointSizeF() * 20), 14 * 0.7);

    p.setScaleLeft(-1300);
    p.setScaleTop(-1000);
    p.setCurrentX(5500);
    ASSERT_TRUE(p.Print("Title"));
    EXPECT_EQ(p.CurrentX(), 0);
    const double lineHeight = p.TextHeight();
    EXPECT_DOUBLE_EQ(p.CurrentY(), lineHeight);
    ASSERT_TRUE(p.Print({{"A", true}, {"", true}, {"B", false}, {"C", true}, {"D", false}}));
    // A text longer than a zone pushes the next item one zone further.
    ASSERT_TRUE(p.Print({{QString(20, 'W'), true}, {"E", false}}));
    ASSERT_TRUE(p.EndDoc());

    const printer_pdf::Layout l = printer_pdf::layout(PrinterService::instance().lastDocument());
    const auto title = l.find("Title");
    const auto a = l.find("A");
    const auto b = l.find("BC") ? l.find("BC") : l.find("B");
    const auto d = l.find("D");
    const auto e = l.find("E");
    ASSERT_TRUE(title && a && b && d && e);
    const double pt = printer_pdf::kPointsPerTwip;
    // The printable area starts where the first line's x = 0 lies, 1300 twips left of it.
    const double left = a->xMin - 1300 * pt;
    EXPECT_NEAR(title->xMin - left, (1300 + 5500) * pt, 1.5);
    EXPECT_NEAR(b->xMin - a->xMin, 2 * zone * pt, 1.0); // "" on zone 1 still moves to zone 2
    EXPECT_NEAR(d->xMin - a->xMin, 3 * zone * pt, 1.0);
    EXPECT_GT(20 * p.TextWidth("W"), zone);
    EXPECT_NEAR(e->xMin - a->xMin, std::ceil(20 * p.TextWidth("W") / zone) * zone * pt, 1.0);
    EXPECT_NEAR(a->yMin - title->yMin, lineHeight * pt, 0.6);
    EXPECT_NEAR(e->yMin - a->yMin, lineHeight * pt, 0.6);
}

// The default font is chosen so that a portrait A4 page below a 1000-twip top offset takes 80
// lines, and a table line of ten zones fits beside a 1300-twip left offset, whichever font
// stands in for Arial; at most 7 points, the size that does so with Arial's own metrics.
TEST_F(PdfPrinting, TheDefaultFontTakesEightyLinesAndTenZonesOnPortraitA4) {
    VbPrinter& p = Printer();
    ASSERT_EQ(p.PaperSize(), vbPRPSA4);
    ASSERT_EQ(p.Orientation(), vbPRORPortrait);
    const QFontInfo resolved(p.Font());
    SCOPED_TRACE(QStringLiteral("%1 at %2 pt")
                     .arg(resolved.family())
                     .arg(p.Font().pointSizeF())
                     .toStdString());
    EXPECT_EQ(p.Font().family(), "Arial");
    EXPECT_LE(p.Font().pointSizeF(), 7.0);
    EXPECT_GE(p.Font().pointSizeF(), kFitMinPoints);
    EXPECT_LE(1000 + 80 * p.TextHeight(), p.printableHeight());
    EXPECT_LE(1300 + 9 * p.zoneWidth() + p.TextWidth(QStringLiteral("        \u00B0C")),
              p.printableWidth());
    // The largest such size: a quarter point more would not do (or it is the 7 points).
    if (p.Font().pointSizeF() < 7.0) {
        QFont larger = p.Font();
        larger.setPointSizeF(p.Font().pointSizeF() + kFitStepPoints);
        p.setFont(larger);
        EXPECT_FALSE(1000 + 80 * p.TextHeight() <= p.printableHeight() &&
                     1300 + 9 * p.zoneWidth() + p.TextWidth(QStringLiteral("        \u00B0C")) <=
                         p.printableWidth());
    }
}

// What linesFit says is what Print does: the last line it lets fit is the last on the page.
TEST_F(PdfPrinting, LinesFitSaysHowManyLinesPrintKeepsOnThePage) {
    VbPrinter& p = Printer();
    p.setScaleTop(-1000);
    int fit = 0;
    while (p.linesFit(fit + 1, 0))
        ++fit;
    ASSERT_GT(fit, 10);
    EXPECT_TRUE(p.linesFit(0, 1e9));
    for (int i = 1; i <= fit + 1; ++i)
        ASSERT_TRUE(p.Print(QStringLiteral("line%1").arg(i)));
    ASSERT_TRUE(p.EndDoc());
    const QString doc = PrinterService::instance().lastDocument();
    ASSERT_EQ(printer_pdf::pageCount(doc), 2);
    EXPECT_EQ(printer_pdf::lines(doc, 1).size(), fit);
    EXPECT_EQ(printer_pdf::lines(doc, 2), QStringList{QStringLiteral("line%1").arg(fit + 1)});
}

// lineEnd follows the zones as Print does; lineFits compares it with the printable area's right
// edge, from the scale origin.
TEST_F(PdfPrinting, LineEndFollowsTheZonesAndLineFitsTheRightEdge) {
    VbPrinter& p = Printer();
    const double zone = p.zoneWidth();
    const std::vector<PrintItem> line = {{"A", true}, {"", true}, {"BC", false}};
    EXPECT_NEAR(p.lineEnd(line), 2 * zone + p.TextWidth("BC"), 1e-6);
    // Zones count from the origin, not from where the line starts.
    EXPECT_NEAR(p.lineEnd(line, 100), 2 * zone + p.TextWidth("BC"), 1e-6);
    // A trailing zone step is no text.
    EXPECT_NEAR(p.lineEnd({{"A", true}}), p.TextWidth("A"), 1e-6);
    EXPECT_DOUBLE_EQ(p.lineEnd({}, 250), 250);

    const std::vector<PrintItem> text = {{"BC", false}};
    const double room = p.printableWidth() - p.TextWidth("BC");
    EXPECT_TRUE(p.lineFits(text, room - 1));
    EXPECT_FALSE(p.lineFits(text, room + 1));
    p.setScaleLeft(-1300);
    EXPECT_TRUE(p.lineFits(text, room - 1301));
    EXPECT_FALSE(p.lineFits(text, room - 1299));
}

// The fitting measures the font that the printer resolves, steps it down a quarter point at a
// time to the largest size that fits, keeps a font that fits already, and stops at 4 points.
TEST_F(PdfPrinting, FitFontStepsTheResolvedFontDownToTheLargestSizeThatFits) {
    VbPrinter& p = Printer();
    p.setScaleTop(-1000);
    QFont big(QStringLiteral("Arial"));
    big.setPointSizeF(12);
    p.setFont(big);
    auto eightyLines = [&p] { return p.linesFit(80, 0); };
    ASSERT_FALSE(eightyLines());
    EXPECT_TRUE(p.fitFont(eightyLines));
    const double fitted = p.Font().pointSizeF();
    EXPECT_LT(fitted, 12);
    EXPECT_DOUBLE_EQ(std::fmod(12 - fitted, kFitStepPoints), 0.0);
    EXPECT_EQ(p.Font().family(), "Arial");
    EXPECT_TRUE(eightyLines());
    QFont larger = p.Font();
    larger.setPointSizeF(fitted + kFitStepPoints);
    p.setFont(larger);
    EXPECT_FALSE(eightyLines());

    // Already fitting: unchanged, the predicate asked once.
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(5.5);
    p.setFont(small);
    int asked = 0;
    EXPECT_TRUE(p.fitFont([&] {
        ++asked;
        return eightyLines();
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(p.Font(), small);

    // Nothing fits: 4 points, and it says so.
    p.setFont(big);
    EXPECT_FALSE(p.fitFont([] { return false; }));
    EXPECT_DOUBLE_EQ(p.Font().pointSizeF(), kFitMinPoints);
}

TEST(PrinterFontFit, TheLargestFittingSizeIsFoundFromTheTopDown) {
    struct Case {
        double start, minimum, step, limit; // fits while size <= limit
        std::optional<double> expected;
        int asked;
    } const cases[] = {
        {7, 4, 0.25, 9, 7.0, 1},    // fits as it is
        {7, 4, 0.25, 6.3, 6.25, 4}, // 7, 6.75, 6.5, 6.25
        {7, 4, 0.25, 4, 4.0, 13},   // down to the minimum itself
        {7, 4, 0.25, 3.9, std::nullopt, 13},
        {7.1, 4, 0.25, 4.05, 4.0, 14}, // 7.1 ... 4.1, then the minimum
        {3, 4, 0.25, 3, 3.0, 1},       // starting below the minimum: only the start
        {3, 4, 0.25, 2, std::nullopt, 1},
        {0, 4, 0.25, 9, std::nullopt, 0},
        {7, 4, 0, 9, std::nullopt, 0},
        {std::nan(""), 4, 0.25, 9, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.minimum << " by " << c.step
                                        << ", fitting up to " << c.limit);
        int asked = 0;
        std::vector<double> tried;
        const std::optional<double> got =
            largestFittingSize(c.start, c.minimum, c.step, [&](double size) {
                ++asked;
                tried.push_back(size);
                return size <= c.limit + 1e-12;
            });
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(std::is_sorted(tried.rbegin(), tried.rend()));
        for (double size : tried)
            EXPECT_GE(size, std::min(c.start, c.minimum) - 1e-12);
    }
}

TEST_F(PdfPrinting, LinesBeyondThePageBottomContinueOnANewPage) {
    VbPrinter& p = Printer();
    const int fit = int(p.printableHeight() / p.TextHeight());
    for (int i = 1; i <= fit + 2; ++i)
        ASSERT_TRUE(p.Print(QStringLiteral("line%1").arg(i)));
    EXPECT_EQ(p.Page(), 2);
    ASSERT_TRUE(p.EndDoc());
    const QString doc = PrinterService::instance().lastDocument();
    ASSERT_EQ(printer_pdf::pageCount(doc), 2);
    EXPECT_EQ(printer_pdf::lines(doc, 1).size(), fit);
    EXPECT_EQ(printer_pdf::lines(doc, 2), (QStringList{QStringLiteral("line%1").arg(fit + 1),
                                                       QStringLiteral("line%1").arg(fit + 2)}));
}

// A picture is stretched into its rectangle; a line is drawn thin and black and leaves the
// print position at its end.
TEST_F(PdfPrinting, PicturesFillTheirRectangleAndLinesAreDrawn) {
    VbPrinter& p = Printer();
    p.setScaleLeft(-1440);
    p.setScaleTop(-1440);
    QImage red(40, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(p.PaintPicture(red, 0, 0, 1440, 1440)); // one inch square from the origin
    ASSERT_TRUE(p.Line(0, 2880, 2880, 2880));           // one inch below it, two inches long
    EXPECT_EQ(p.CurrentX(), 2880);
    EXPECT_EQ(p.CurrentY(), 2880);
    ASSERT_TRUE(p.EndDoc());

    const QImage page = printer_pdf::pageImage(PrinterService::instance().lastDocument(), 1, 72);
    ASSERT_FALSE(page.isNull());
    // The printable area's corner, found from the red square's top left.
    int x0 = -1, y0 = -1;
    for (int y = 0; y < page.height() && x0 < 0; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y).red() > 200 && page.pixelColor(x, y).green() < 60) {
                x0 = x;
                y0 = y;
                break;
            }
    ASSERT_GE(x0, 0);
    auto isRed = [&](int dx, int dy) {
        const QColor c = page.pixelColor(x0 + dx, y0 + dy);
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    // 72 points = 1 inch = 1440 twips.
    EXPECT_TRUE(isRed(70, 70));
    EXPECT_FALSE(isRed(74, 36));
    EXPECT_FALSE(isRed(36, 74));
    auto dark = [&](int dx, int dy) { return page.pixelColor(x0 + dx, y0 + dy).lightness() < 160; };
    EXPECT_TRUE(dark(100, 144) || dark(100, 143) || dark(100, 145));
    EXPECT_FALSE(dark(100, 150));
    EXPECT_FALSE(dark(150, 144)); // the line ends two inches from the origin
}

TEST_F(PdfPrinting, AFolderThatCannotBeMadeFailsTheDrawingCalls) {
    QFile blocker(pdfDir + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv(PrinterService::kPdfDirVariable, (pdfDir + "/file/sub").toUtf8());
    VbPrinter& p = Printer();
    EXPECT_FALSE(p.Print("x"));
    EXPECT_FALSE(p.lastError().isEmpty());
    EXPECT_FALSE(p.Line(0, 0, 10, 10));
    EXPECT_FALSE(p.documentOpen());
    EXPECT_TRUE(p.EndDoc());
}

TEST_F(PdfPrinting, KillDocDropsTheDocument) {
    VbPrinter& p = Printer();
    ASSERT_TRUE(p.Print("dropped"));
    p.KillDoc();
    EXPECT_FALSE(p.documentOpen());
    EXPECT_TRUE(p.EndDoc());
    ASSERT_TRUE(p.Print("kept"));
    ASSERT_TRUE(p.EndDoc());
    const QStringList docs = documents();
    ASSERT_FALSE(docs.isEmpty());
    EXPECT_EQ(printer_pdf::lines(docs.back(), 1), QStringList{"kept"});
    for (const QString& d : docs)
        EXPECT_FALSE(printer_pdf::text(d).contains("dropped"));
}

} // namespace
