/*
 * Maps the program's printer codes to a Qt printer and back, and draws printouts through one
 * shared high-resolution QPrinter. PrinterService owns that QPrinter, lists printers and readies
 * it per document, either as the next numbered PDF in the environment's folder or as the named
 * system printer. VbPrinter keeps settings, origin, print position and font. Each of its drawing
 * calls first goes through ensureDocument, which prepares the service's printer and begins a
 * QPainter on it, and twip positions become device pixels through the printer's resolution. EndDoc
 * finishes the document, while KillDoc abandons it and deletes a partial PDF.
 */
#include "platform/printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace plat {

namespace {

// Pairs each paper code with its Qt page size. validPaperSize accepts only codes listed here, and
// both conversions scan this table.
struct PaperEntry {
    int code;
    QPageSize::PageSizeId id;
};
constexpr std::array<PaperEntry, 11> kPapers = {{
    {vbPRPSLetter, QPageSize::Letter},
    {vbPRPSLegal, QPageSize::Legal},
    {vbPRPSExecutive, QPageSize::Executive},
    {vbPRPSA3, QPageSize::A3},
    {vbPRPSA4, QPageSize::A4},
    {vbPRPSA5, QPageSize::A5},
    {vbPRPSB4, QPageSize::JisB4},
    {vbPRPSB5, QPageSize::JisB5},
    {vbPRPSEnv10, QPageSize::Comm10E},
    {vbPRPSEnvDL, QPageSize::DLE},
    {vbPRPSEnvC5, QPageSize::C5E},
}};

// Paper bins by code; the codes between that name no bin are refused.
struct BinEntry {
    int code;
    QPrinter::PaperSource source;
};
// settingsFromQPrinter finds no code for a Qt source missing here, so it keeps base's bin in that
// case.
constexpr std::array<BinEntry, 13> kBins = {{
    {1, QPrinter::OnlyOne},
    {2, QPrinter::Lower},
    {3, QPrinter::Middle},
    {4, QPrinter::Manual},
    {5, QPrinter::Envelope},
    {6, QPrinter::EnvelopeManual},
    {7, QPrinter::Auto},
    {8, QPrinter::Tractor},
    {9, QPrinter::SmallFormat},
    {10, QPrinter::LargeFormat},
    {11, QPrinter::LargeCapacity},
    {14, QPrinter::Cassette},
    {15, QPrinter::FormSource},
}};

// Device pixels per twip is the resolution divided by this, e.g. a 1200-dpi device gives 1200/1440
// ≈ 0.833.
constexpr double kTwipsPerInch = 1440.0;
// Zones of the Print statement are this many average characters wide.
constexpr double kZoneChars = 14.0;
// The printer's font unless the program sets another, at most this size: small enough that a
// portrait A4 page below a 1000-twip top offset takes a title, a column header and 78 table
// lines, and that a table line of ten print zones fits beside a 1300-twip left offset. Fonts
// that stand in for Arial with taller lines or wider letters are stepped down from it until
// they do too.
constexpr double kDefaultFontPoints = 7;
constexpr double kDefaultLayoutTop = 1000;
constexpr double kDefaultLayoutLeft = 1300;
constexpr int kDefaultLayoutLines = 80;

// Only the family is asked for, and the font system may substitute another. That is why reset()
// measures the result and may shrink it.
QFont defaultFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(kDefaultFontPoints);
    return f;
}

// How far a table line reaches: nine zones, then the unit column's text.
const std::vector<PrintItem>& tenZoneLine() {
    // Built once on first call: nine empty items that each jump to the next zone, then the unit
    // text. Empty items draw nothing but still move x, so lineEnd of this line is where the tenth
    // zone's text ends.
    static const std::vector<PrintItem> line = [] {
        std::vector<PrintItem> items(9, PrintItem{QString(), true});
        items.push_back({QStringLiteral("        \u00B0C"), false});
        return items;
    }();
    return line;
}

// Lets a line that ends right on the page's bottom edge stay there, whatever the rounding of
// the sums that brought it there (device pixels).
constexpr double kPageEdgeSlack = 1e-6;

// Matches only digits between "print-" and ".pdf", so a name like "print-7-old.pdf" that passes
// the folder's glob adds no number.
const QRegularExpression& numberedPdf() {
    static const QRegularExpression re(QStringLiteral("^print-(\\d+)\\.pdf$"));
    return re;
}

} // namespace

std::optional<double> largestFittingSize(double start, double minimum, double step,
                                         const std::function<bool(double points)>& fits) {
    // A NaN, infinite or non-positive start or step, or an empty callback, gives nullopt before
    // fits is ever called.
    if (!(start > 0) || !std::isfinite(start) || !(step > 0) || !std::isfinite(step) || !fits)
        return std::nullopt;
    // A start at or below the minimum is tried alone: start 3 with minimum 4 gives 3 if it fits,
    // else nullopt.
    if (!(start > minimum)) return fits(start) ? std::optional<double>(start) : std::nullopt;
    // Sizes counted from the start rather than summed, so that rounding neither skips the
    // minimum nor goes below it.
    const int steps = int(std::floor((start - minimum) / step + 1e-9));
    for (int k = 0; k <= steps; ++k) {
        const double size = start - k * step;
        if (fits(size)) return size;
    }
    // When the steps stop above the minimum, it gets one last try. e.g. start 7, minimum 4, step
    // 0.4 floors to 7 steps ending at 4.2, then 4 is tried.
    if (start - steps * step - minimum > 1e-9 && fits(minimum)) return minimum;
    return std::nullopt;
}

bool validOrientation(int code) {
    return code == vbPRORPortrait || code == vbPRORLandscape;
}
bool validPaperSize(int code) {
    return std::any_of(kPapers.begin(), kPapers.end(),
                       [code](const PaperEntry& e) { return e.code == code; });
}
bool validDuplex(int code) {
    return code >= vbPRDPSimplex && code <= vbPRDPHorizontal;
}
bool validCopies(int copies) {
    return copies >= 1 && copies <= 9999;
}
bool validPrintQuality(int code) {
    // Accepts either a code from vbPRPQHigh to vbPRPQDraft, or any positive value up to 9600.
    return (code >= vbPRPQHigh && code <= vbPRPQDraft) || (code > 0 && code <= 9600);
}
bool validColorMode(int code) {
    return code == vbPRCMMonochrome || code == vbPRCMColor;
}
bool validPaperBin(int code) {
    return std::any_of(kBins.begin(), kBins.end(),
                       [code](const BinEntry& e) { return e.code == code; });
}

// A paper or bin code missing from its table leaves the printer's page size or source as it was.
// Any orientation but landscape becomes portrait, and any duplex but the two sided codes becomes
// none.
void applyToQPrinter(QPrinter& printer, const PrinterSettings& s) {
    for (const PaperEntry& e : kPapers)
        if (e.code == s.paperSize) printer.setPageSize(QPageSize(e.id));
    printer.setPageOrientation(s.orientation == vbPRORLandscape ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
    printer.setDuplex(s.duplex == vbPRDPVertical     ? QPrinter::DuplexLongSide
                      : s.duplex == vbPRDPHorizontal ? QPrinter::DuplexShortSide
                                                     : QPrinter::DuplexNone);
    printer.setColorMode(s.colorMode == vbPRCMMonochrome ? QPrinter::GrayScale : QPrinter::Color);
    for (const BinEntry& e : kBins)
        if (e.code == s.paperBin) printer.setPaperSource(e.source);
    printer.setCopyCount(1);
}

PrinterSettings settingsFromQPrinter(const QPrinter& printer, const PrinterSettings& base) {
    PrinterSettings s = base;
    const QString name = printer.printerName();
    // A different, non-empty name replaces the identity with the name alone, leaving driver and
    // port empty. The same or an empty name keeps base's whole identity.
    if (!name.isEmpty() && name != base.printer.deviceName) s.printer = {name, {}, {}};
    const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
    // A Qt page size with no code here keeps base's paperSize.
    for (const PaperEntry& e : kPapers)
        if (e.id == id) s.paperSize = e.code;
    s.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? vbPRORLandscape
                                                                                 : vbPRORPortrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        s.duplex = vbPRDPVertical;
        break;
    case QPrinter::DuplexShortSide:
        s.duplex = vbPRDPHorizontal;
        break;
    case QPrinter::DuplexNone:
        s.duplex = vbPRDPSimplex;
        break;
    case QPrinter::DuplexAuto:
        break; // no code for it: keep the one we had
    }
    s.colorMode = printer.colorMode() == QPrinter::GrayScale ? vbPRCMMonochrome : vbPRCMColor;
    for (const BinEntry& e : kBins)
        if (e.source == printer.paperSource()) s.paperBin = e.code;
    // A copy count below 1 is raised to 1.
    s.copies = std::max(1, printer.copyCount());
    return s;
}

// ---- PrinterService ----

PrinterService::PrinterService()
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

PrinterService::~PrinterService() = default;

// One service for the process, built on first use.
PrinterService& PrinterService::instance() {
    static PrinterService service;
    return service;
}

QString PrinterService::pdfDir() {
    return qEnvironmentVariable(kPdfDirVariable);
}

PrinterIdentity PrinterService::pdfPrinter() {
    return {QStringLiteral("PDF files"), QStringLiteral("pdf"), pdfDir()};
}

// A test list replaces the whole result, without the PDF printer. Otherwise the PDF printer comes
// first when its folder is set.
QList<PrinterIdentity> PrinterService::printers() const {
    if (m_installed) return *m_installed;
    QList<PrinterIdentity> list;
    if (!pdfDir().isEmpty()) list << pdfPrinter();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        list << PrinterIdentity{info.printerName(), info.makeAndModel(), info.location()};
    return list;
}

PrinterIdentity PrinterService::defaultPrinter() const {
    const QList<PrinterIdentity> list = printers();
    if (list.isEmpty()) return {};
    // The system default is looked up only in the real list outside PDF mode. In PDF mode the PDF
    // printer heads the list and is returned; with a test list, its first entry is. A default name
    // not in the list also falls back to the first.
    if (!m_installed && pdfDir().isEmpty()) {
        const QString name = QPrinterInfo::defaultPrinterName();
        for (const PrinterIdentity& p : list)
            if (p.deviceName == name) return p;
    }
    return list.front();
}

void PrinterService::setInstalledPrinters(std::optional<QList<PrinterIdentity>> list) {
    m_installed = std::move(list);
}

QPrinter& PrinterService::device() {
    return *m_printer;
}

QPrinter* PrinterService::prepareDocument(const PrinterSettings& s, QString* error) {
    QPrinter& p = *m_printer;
    const QString dir = pdfDir();
    if (!dir.isEmpty()) {
        // mkpath also succeeds on a folder that exists, so only one that cannot be created stops
        // the document.
        if (!QDir().mkpath(dir)) {
            if (error) *error = QStringLiteral("cannot create the folder %1").arg(dir);
            return nullptr;
        }
        // Numbers go on from the highest file already there, so a second run never overwrites
        // the documents of the first.
        int last = 0;
        for (const QString& name :
             QDir(dir).entryList({QStringLiteral("print-*.pdf")}, QDir::Files)) {
            const QRegularExpressionMatch m = numberedPdf().match(name);
            // e.g. print-0003.pdf and print-0012.pdf give last = 12 and a next file of
            // print-0013.pdf. The width is a minimum, so print-9999.pdf is followed by
            // print-10000.pdf.
            if (m.hasMatch()) last = std::max(last, m.captured(1).toInt());
        }
        m_lastDocument = QDir(dir).filePath(
            QStringLiteral("print-%1.pdf").arg(last + 1, 4, 10, QLatin1Char('0')));
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(m_lastDocument);
    } else {
        m_lastDocument.clear();
        if (s.printer.deviceName.isEmpty()) {
            if (error) *error = QStringLiteral("no printer is installed");
            return nullptr;
        }
        // Clearing the file name and returning to the native format undoes the PDF setup an
        // earlier document may have left on the shared printer.
        p.setOutputFileName(QString());
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(s.printer.deviceName);
    }
    // The settings are applied on every preparation, so a changed paper, orientation or bin
    // reaches the new document.
    applyToQPrinter(p, s);
    p.setDocName(QStringLiteral("Velmora"));
    return &p;
}

// ---- VbPrinter ----

VbPrinter::VbPrinter(PrinterService& service)
    : m_service(service) {
    // reset() gives default settings, the default printer and the fitted font. Its KillDoc finds
    // no document yet.
    reset();
}

VbPrinter::~VbPrinter() {
    // A document still open when this object goes is dropped, not sent, and a partial PDF is
    // removed.
    KillDoc();
}

// Each setter checks its value with the matching valid* function. A refused value returns false
// before the settings are touched.
bool VbPrinter::setOrientation(int code) {
    if (!validOrientation(code)) return false;
    m_settings.orientation = code;
    return true;
}
bool VbPrinter::setPaperSize(int code) {
    if (!validPaperSize(code)) return false;
    m_settings.paperSize = code;
    return true;
}
bool VbPrinter::setDuplex(int code) {
    if (!validDuplex(code)) return false;
    m_settings.duplex = code;
    return true;
}
bool VbPrinter::setCopies(int copies) {
    if (!validCopies(copies)) return false;
    m_settings.copies = copies;
    return true;
}
bool VbPrinter::setPrintQuality(int code) {
    if (!validPrintQuality(code)) return false;
    m_settings.printQuality = code;
    return true;
}
bool VbPrinter::setColorMode(int code) {
    if (!validColorMode(code)) return false;
    m_settings.colorMode = code;
    return true;
}
bool VbPrinter::setPaperBin(int code) {
    if (!validPaperBin(code)) return false;
    m_settings.paperBin = code;
    return true;
}

void VbPrinter::selectPrinter(const PrinterIdentity& printer) {
    m_settings.printer = printer;
}

void VbPrinter::reset() {
    KillDoc();
    m_settings = PrinterSettings{};
    // The default printer is asked for on every reset, so a test list or PDF folder set beforehand
    // takes effect.
    m_settings.printer = m_service.defaultPrinter();
    m_scaleLeft = m_scaleTop = 0;
    m_x = m_y = 0;
    m_font = defaultFont();
    // Measured on the shared printer with the just-reset default paper and orientation. If no size
    // fits, fitFont leaves the font at the minimum.
    fitFont([this] {
        return kDefaultLayoutTop + kDefaultLayoutLines * TextHeight() <= printableHeight() &&
               kDefaultLayoutLeft + lineEnd(tenZoneLine()) <= printableWidth();
    });
    m_page = 1;
    m_error.clear();
}

QPrinter& VbPrinter::metricsDevice() const {
    // Without an open document, the shared printer gets this object's settings before each
    // measure, so sizes follow the current paper and orientation. With a document open, that
    // document's printer is measured as it stands.
    QPrinter& p = m_docPrinter ? *m_docPrinter : m_service.device();
    if (!m_docPrinter) applyToQPrinter(p, m_settings);
    return p;
}

double VbPrinter::deviceScale() const {
    return metricsDevice().resolution() / kTwipsPerInch;
}

double VbPrinter::toDeviceX(double x) const {
    return (x - m_scaleLeft) * deviceScale();
}

double VbPrinter::toDeviceY(double y) const {
    return (y - m_scaleTop) * deviceScale();
}

double VbPrinter::TextWidth(const QString& text) const {
    QPrinter& p = metricsDevice();
    return QFontMetricsF(m_font, &p).horizontalAdvance(text) / deviceScale();
}

double VbPrinter::TextHeight() const {
    QPrinter& p = metricsDevice();
    return QFontMetricsF(m_font, &p).height() / deviceScale();
}

double VbPrinter::zoneWidth() const {
    QPrinter& p = metricsDevice();
    return kZoneChars * QFontMetricsF(m_font, &p).averageCharWidth() / deviceScale();
}

double VbPrinter::printableWidth() const {
    QPrinter& p = metricsDevice();
    return p.pageRect(QPrinter::DevicePixel).width() / deviceScale();
}

double VbPrinter::printableHeight() const {
    QPrinter& p = metricsDevice();
    return p.pageRect(QPrinter::DevicePixel).height() / deviceScale();
}

VbPrinter::LineLayout VbPrinter::layoutLine(const std::vector<PrintItem>& items, double x) const {
    QPrinter& p = metricsDevice();
    const QFontMetricsF fm(m_font, &p);
    const double scale = p.resolution() / kTwipsPerInch;
    const double zone = kZoneChars * fm.averageCharWidth() / scale;
    LineLayout line;
    line.textEnd = x;
    // e.g. with a 1000-twip zone, "ab" 600 twips wide with nextZone puts the next item at 1000. An
    // item ending exactly at 1000 with nextZone still moves on to 2000.
    for (const PrintItem& item : items) {
        line.starts.push_back(x);
        x += fm.horizontalAdvance(item.text) / scale;
        // Empty items do not extend textEnd, so the zone jump after the last text is not counted.
        if (!item.text.isEmpty()) line.textEnd = std::max(line.textEnd, x);
        // A position right on a zone's start still moves on to the next zone; the small
        // allowance keeps rounding from skipping one.
        if (item.nextZone && zone > 0) x = (std::floor(x / zone + 1e-9) + 1) * zone;
    }
    line.end = x;
    return line;
}

double VbPrinter::lineEnd(const std::vector<PrintItem>& items, double x) const {
    return layoutLine(items, x).textEnd;
}

bool VbPrinter::lineFits(const std::vector<PrintItem>& items, double x) const {
    QPrinter& p = metricsDevice();
    // Compared in device pixels with the printable width, after the ScaleLeft origin is applied.
    return toDeviceX(lineEnd(items, x)) <= p.pageRect(QPrinter::DevicePixel).width();
}

bool VbPrinter::bottomOnPage(double y) const {
    QPrinter& p = metricsDevice();
    return toDeviceY(y) <= p.pageRect(QPrinter::DevicePixel).height() + kPageEdgeSlack;
}

bool VbPrinter::linesFit(int lines, double y) const {
    // A count of zero or less always fits.
    if (lines <= 0) return true;
    // Without the slack Print allows, so that its summed positions stay within it.
    QPrinter& p = metricsDevice();
    return toDeviceY(y + lines * TextHeight()) <= p.pageRect(QPrinter::DevicePixel).height();
}

bool VbPrinter::fitFont(const std::function<bool()>& fits) {
    // A null callback, or one that holds already, keeps the font untouched and returns true.
    if (!fits || fits()) return true;
    double start = m_font.pointSizeF();
    // A pixel-sized font is converted by the device resolution, e.g. 40 pixels at 600 dpi is 4.8
    // points. A font with neither size takes the point size the font system resolves.
    if (!(start > 0) && m_font.pixelSize() > 0)
        start = m_font.pixelSize() * 72.0 / metricsDevice().resolution();
    if (!(start > 0)) start = QFontInfo(m_font).pointSizeF();
    const std::optional<double> size =
        largestFittingSize(start, kFitMinPoints, kFitStepPoints, [&](double points) {
            // Each trial sets m_font itself, so that fits, measuring through this printer, sees
            // the candidate size.
            m_font.setPointSizeF(points);
            return fits();
        });
    // When nothing fits, the font goes to the minimum, or stays at start if that was smaller
    // already.
    m_font.setPointSizeF(size.value_or(std::min(start, kFitMinPoints)));
    return size.has_value();
}

bool VbPrinter::documentOpen() const {
    return m_painter && m_painter->isActive();
}

bool VbPrinter::ensureDocument() {
    // Only the first drawing call prepares a document, with the settings of that moment. Later
    // calls reuse it.
    if (documentOpen()) return true;
    QString error;
    QPrinter* p = m_service.prepareDocument(m_settings, &error);
    if (!p) {
        m_error = error;
        return false;
    }
    auto painter = std::make_unique<QPainter>();
    // On failure nothing is stored, so the next drawing call prepares the document again from the
    // start.
    if (!painter->begin(p)) {
        m_error = QStringLiteral("the printer could not start the document");
        return false;
    }
    m_docPrinter = p;
    // The PDF name is kept per document so that KillDoc deletes exactly this file.
    m_docFile = m_service.lastDocument();
    m_painter = std::move(painter);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
    m_page = 1;
    return true;
}

bool VbPrinter::Print(const std::vector<PrintItem>& items, bool endLine) {
    if (!ensureDocument()) return false;
    const double lineHeight = TextHeight();
    // A line at y ≤ 0 is printed even when it does not fit, so a line taller than the page does
    // not leave an empty page before it.
    if (!bottomOnPage(m_y + lineHeight) && m_y > 0) {
        if (!NewPage()) return false;
    }
    m_painter->setFont(m_font);
    // Metrics come from the document's printer, where the painter draws. Adding the ascent turns
    // the line's top into the text baseline.
    const QFontMetricsF fm(m_font, m_docPrinter);
    const LineLayout line = layoutLine(items, m_x);
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].text.isEmpty())
            m_painter->drawText(QPointF(toDeviceX(line.starts[i]), toDeviceY(m_y) + fm.ascent()),
                                items[i].text);
    // Without endLine the position stays after the items, so the next Print continues on the same
    // line.
    m_x = line.end;
    if (endLine) {
        m_x = 0;
        m_y += lineHeight;
    }
    return true;
}

bool VbPrinter::Line(double x1, double y1, double x2, double y2) {
    if (!ensureDocument()) return false;
    QPen pen(Qt::black);
    pen.setWidth(0); // the thinnest line the device draws
    m_painter->setPen(pen);
    m_painter->drawLine(QPointF(toDeviceX(x1), toDeviceY(y1)),
                        QPointF(toDeviceX(x2), toDeviceY(y2)));
    m_x = x2;
    m_y = y2;
    return true;
}

bool VbPrinter::PaintPicture(const QImage& picture, double x, double y, double width,
                             double height) {
    if (!ensureDocument()) return false;
    // Width and height are lengths, so they are scaled without the origin offset applied to the
    // corner.
    const QRectF target(toDeviceX(x), toDeviceY(y), width * deviceScale(), height * deviceScale());
    m_painter->drawImage(target, picture);
    return true;
}

bool VbPrinter::PaintPicture(const PictureRenderer& render, double x, double y, double width,
                             double height) {
    if (!ensureDocument()) return false;
    const QRectF target(toDeviceX(x), toDeviceY(y), width * deviceScale(), height * deviceScale());
    // save and restore keep the clip from reaching later drawing, while the renderer cannot paint
    // outside the target.
    m_painter->save();
    m_painter->setClipRect(target);
    if (render) render(*m_painter, target);
    m_painter->restore();
    return true;
}

bool VbPrinter::NewPage() {
    if (!ensureDocument()) return false;
    // On failure, the page number and print position stay as they were.
    if (!m_docPrinter->newPage()) {
        m_error = QStringLiteral("the printer could not start a new page");
        return false;
    }
    ++m_page;
    m_x = m_y = 0;
    return true;
}

bool VbPrinter::EndDoc() {
    if (!m_painter) return true;
    const bool ok = m_painter->end();
    // The state is cleared even when ending fails, so the next drawing call starts a new document
    // rather than reusing this one.
    m_painter.reset();
    m_docPrinter = nullptr;
    m_docFile.clear();
    m_page = 1;
    if (!ok) m_error = QStringLiteral("the printer could not finish the document");
    return ok;
}

void VbPrinter::KillDoc() {
    if (m_painter) {
        // The job is aborted first so the printer discards it. The painter is ended afterwards
        // only if it is still active.
        if (m_painter->isActive() && m_docPrinter) m_docPrinter->abort();
        if (m_painter->isActive()) m_painter->end();
        // A PDF engine writes the file as it goes; what it wrote so far is no document.
        if (!m_docFile.isEmpty()) QFile::remove(m_docFile);
    }
    m_painter.reset();
    m_docPrinter = nullptr;
    m_docFile.clear();
    m_page = 1;
}

VbPrinter& Printer() {
    // The printer object on the service singleton, built on first use.
    static VbPrinter printer(PrinterService::instance());
    return printer;
}

} // namespace plat
