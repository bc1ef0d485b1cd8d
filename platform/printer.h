#pragma once

// The program's printer: the list of installed printers, the one Qt printer every document goes
// through, and the printer object the printouts draw on (`Printer()`), with the page in twips,
// a print position, print zones and one document at a time.
//
// With METER_PRINT_PDF_DIR set, every document becomes the next numbered PDF file in that
// folder (print-0001.pdf, print-0002.pdf, ...) instead of going to a printer, and a printer
// standing for that folder is listed as installed. Tests and anyone trying the program use it.

#include "platform/printer_settings.h"

#include <QFont>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPainter;
class QPrinter;
class QRectF;

namespace plat {

// Puts the settings into a Qt printer: paper, orientation, duplex, colour mode and paper bin.
// The copy count stays 1: every copy is a document of its own. The print quality has no Qt
// counterpart and is kept by the printer object only.
void applyToQPrinter(QPrinter& printer, const PrinterSettings& s);
// The settings a Qt printer holds, as codes; what it cannot express is taken from `base`.
// The device name is the Qt printer's name, or base's when it has none.
PrinterSettings settingsFromQPrinter(const QPrinter& printer, const PrinterSettings& base);

class PrinterService {
public:
    static PrinterService& instance();

    static constexpr const char* kPdfDirVariable = "METER_PRINT_PDF_DIR";
    // The folder of PDF mode; "" when documents go to a printer.
    static QString pdfDir();
    // The printer that stands for the PDF folder.
    static PrinterIdentity pdfPrinter();

    // The installed printers: in PDF mode the PDF printer first, then the system's printers.
    QList<PrinterIdentity> printers() const;
    bool anyPrinter() const { return !printers().isEmpty(); }
    // The printer a fresh printer object uses: the PDF printer in PDF mode, else the system's
    // default printer, else the first one; an empty identity when there is none.
    PrinterIdentity defaultPrinter() const;
    // Tests: this list stands for the installed printers (the PDF printer is not added to it);
    // nullopt goes back to the real list.
    void setInstalledPrinters(std::optional<QList<PrinterIdentity>> list);

    // The one Qt printer (high resolution). Font metrics are taken on it.
    QPrinter& device();
    // Readies the Qt printer for a new document with `s`: in PDF mode its output is the folder's
    // next numbered file. nullptr, with *error set, when there is nowhere to print to.
    QPrinter* prepareDocument(const PrinterSettings& s, QString* error);
    // The PDF file of the last document prepared in PDF mode ("" otherwise).
    QString lastDocument() const { return m_lastDocument; }

private:
    PrinterService();
    ~PrinterService();

    std::unique_ptr<QPrinter> m_printer;
    std::optional<QList<PrinterIdentity>> m_installed;
    QString m_lastDocument;
};

// One item of a Print statement. With nextZone the next item starts at the next print zone
// (a ","), otherwise right after this one (a ";").
struct PrintItem {
    QString text;
    bool nextZone = false;
};

// Fitting a printout's font. The font a printout names may be missing; fontconfig then hands
// over whatever it ranks next, whose letters can be taller or wider, so a layout that was
// right with the named font would spill lines onto pages of their own or past the right edge.
// The printouts therefore measure the font that was really resolved and step it down.
inline constexpr double kFitMinPoints = 4.0;
inline constexpr double kFitStepPoints = 0.25;
// The largest size from `start` down to `minimum`, in steps of `step`, at which `fits` holds:
// `start` itself when it fits, the sizes tried from the top. nullopt when not even `minimum`
// fits, or when start or step is not a positive number.
std::optional<double> largestFittingSize(double start, double minimum, double step,
                                         const std::function<bool(double points)>& fits);

// The printer object. Coordinates are twips (1/1440 inch), x to the right and y downward; the
// origin lies (-ScaleLeft, -ScaleTop) twips from the top-left corner of the printable area.
// The first drawing call starts a document with the settings of that moment; EndDoc sends it.
// Drawing calls return false when the document could not be started or drawn.
class VbPrinter {
public:
    explicit VbPrinter(PrinterService& service);
    ~VbPrinter();
    VbPrinter(const VbPrinter&) = delete;
    VbPrinter& operator=(const VbPrinter&) = delete;

    // ---- which printer and its settings ----
    const PrinterSettings& settings() const { return m_settings; }
    QString DeviceName() const { return m_settings.printer.deviceName; }
    QString DriverName() const { return m_settings.printer.driverName; }
    QString Port() const { return m_settings.printer.port; }
    int Orientation() const { return m_settings.orientation; }
    int PaperSize() const { return m_settings.paperSize; }
    int Duplex() const { return m_settings.duplex; }
    int Copies() const { return m_settings.copies; }
    int PrintQuality() const { return m_settings.printQuality; }
    int ColorMode() const { return m_settings.colorMode; }
    int PaperBin() const { return m_settings.paperBin; }
    // A value the printer does not take is refused: false, and the setting stays as it was.
    bool setOrientation(int code);
    bool setPaperSize(int code);
    bool setDuplex(int code);
    bool setCopies(int copies);
    bool setPrintQuality(int code);
    bool setColorMode(int code);
    bool setPaperBin(int code);
    // Makes another printer the current one; the other settings stay.
    void selectPrinter(const PrinterIdentity& printer);
    // The default printer with the default settings, origin, position and font; an open
    // document is dropped unprinted.
    void reset();

    // ---- the page ----
    double ScaleLeft() const { return m_scaleLeft; }
    double ScaleTop() const { return m_scaleTop; }
    void setScaleLeft(double twips) { m_scaleLeft = twips; }
    void setScaleTop(double twips) { m_scaleTop = twips; }
    double CurrentX() const { return m_x; }
    double CurrentY() const { return m_y; }
    void setCurrentX(double twips) { m_x = twips; }
    void setCurrentY(double twips) { m_y = twips; }
    // The font text is printed in: unless set, "Arial" at 7 points, or smaller when the font
    // that stands in for it would not let a portrait A4 page take 80 lines below a 1000-twip
    // top offset and a line of ten print zones beside a 1300-twip left offset.
    QFont Font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    // Page number in the open document, 1 on its first page.
    int Page() const { return m_page; }

    // Measures in twips, with the current font on the printer.
    double TextWidth(const QString& text) const;
    // Height of a printed line.
    double TextHeight() const;
    // Width of a print zone: 14 average character widths.
    double zoneWidth() const;
    // Size of the printable area with the current paper and orientation.
    double printableWidth() const;
    double printableHeight() const;
    // Where the text of a line of items printed from x ends (the zone step after the last item
    // not counted), as Print places the items.
    double lineEnd(const std::vector<PrintItem>& items, double x = 0) const;
    // Whether a line of items printed from x ends inside the printable area's right edge.
    bool lineFits(const std::vector<PrintItem>& items, double x = 0) const;
    // Whether `lines` lines printed one below the other, the first with its top at y, all stay
    // on the page, so that Print starts no new page for any of them.
    bool linesFit(int lines, double y) const;
    // Steps the font's point size down, a quarter point at a time, until `fits` (which measures
    // through this printer) holds, and says whether it does. The measures are those of the font
    // the printer really resolves for the font's name. A font that fits already is kept as it
    // is; one that fits at no size down to 4 points is left at 4 points (false).
    bool fitFont(const std::function<bool()>& fits);

    // ---- drawing ----
    // Prints the items at the print position, each with its top at CurrentY. Ending the line
    // moves the position to x = 0 on the next line; a line that would cross the bottom of the
    // printable area goes onto a new page first, at y = 0.
    bool Print(const std::vector<PrintItem>& items, bool endLine = true);
    bool Print(const QString& text) { return Print(std::vector<PrintItem>{{text, false}}); }
    // A thin black line; the print position moves to its end.
    bool Line(double x1, double y1, double x2, double y2);
    // The picture stretched into the rectangle.
    bool PaintPicture(const QImage& picture, double x, double y, double width, double height);
    // A picture that draws itself: `render` paints it into the rectangle it is given (device
    // coordinates of the painter), at the printer's own resolution.
    using PictureRenderer = std::function<void(QPainter& painter, const QRectF& target)>;
    bool PaintPicture(const PictureRenderer& render, double x, double y, double width,
                      double height);
    // Ends the page; the next one starts with the print position at (0, 0).
    bool NewPage();
    // Ends the document and sends it. Without an open document nothing happens (true).
    bool EndDoc();
    // Drops the open document; nothing more goes into it.
    void KillDoc();
    bool documentOpen() const;
    // Why the last drawing call failed.
    QString lastError() const { return m_error; }

private:
    struct LineLayout {
        std::vector<double> starts; // where each item's text starts
        double textEnd = 0;         // where the last text ends
        double end = 0;             // the print position after the items
    };
    LineLayout layoutLine(const std::vector<PrintItem>& items, double x) const;
    bool bottomOnPage(double y) const;
    bool ensureDocument();
    QPrinter& metricsDevice() const;
    double deviceScale() const; // device pixels per twip
    double toDeviceX(double x) const;
    double toDeviceY(double y) const;

    PrinterService& m_service;
    PrinterSettings m_settings;
    double m_scaleLeft = 0;
    double m_scaleTop = 0;
    double m_x = 0;
    double m_y = 0;
    QFont m_font;
    int m_page = 1;
    QPrinter* m_docPrinter = nullptr;
    QString m_docFile; // the open document's PDF file in PDF mode
    std::unique_ptr<QPainter> m_painter;
    QString m_error;
};

// The program's printer object (on PrinterService::instance()).
VbPrinter& Printer();

} // namespace plat
