// The graph printout of both graph windows, and the line that heads the printed pages.

#include "platform/dialogs.h"
#include "velmora/files/printouts.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/table/fmgrid.h"

#include <QPainter>

namespace velmora {

namespace {

constexpr int kSelectSetId = 1420;

void setUpGraphPage(plat::VbPrinter& printer) {
    printer.setPaperSize(plat::vbPRPSA4);
    printer.setScaleTop(kGraphScaleTop);
    printer.setScaleLeft(kGraphScaleLeft);
    printer.setOrientation(plat::vbPRORLandscape);
}

} // namespace

QString printTitleLine(const QString& setText, const QString& pageText) {
    return QStringLiteral("DataFile : ") + setText + QStringLiteral("        ") +
           QStringLiteral("Page : ") + pageText;
}

bool printGraphPage(plat::VbPrinter& printer, const plat::VbPrinter::PictureRenderer& picture,
                    const QString& setText, const QString& pageText) {
    setUpGraphPage(printer);
    // The footer is one line on this page, in whatever font stands in for the printer's: the
    // font is stepped down for this page when the line would end past the right edge or below
    // the bottom. The printer keeps its own font for later printouts.
    const QString footer = printTitleLine(setText, pageText);
    const QFont font = printer.Font();
    printer.fitFont([&printer, &footer] {
        return printer.linesFit(1, kGraphFooterY) && printer.lineFits({{footer, false}});
    });
    constexpr double w = kGraphPictureWidth;
    constexpr double h = kGraphPictureHeight;
    constexpr double m = kGraphFrameMargin;
    // The frame's right edge runs along the picture's right edge; the other three lie a margin
    // outside it.
    bool ok = printer.PaintPicture(picture, 0, 0, w, h) && printer.Line(-m, -m, w, -m) &&
              printer.Line(-m, -m, -m, h + m) && printer.Line(w, -m, w, h + m) &&
              printer.Line(-m, h + m, w, h + m);
    if (ok) {
        printer.setCurrentX(0);
        printer.setCurrentY(kGraphFooterY);
        ok = printer.Print(footer) && printer.EndDoc();
    }
    if (!ok) printer.KillDoc();
    printer.setFont(font);
    return ok;
}

QString selectedSetText() {
    const plat::VbListBox& list = *forms::FmGrid->List1;
    const int index = list.ListIndex();
    return index >= 0 && index < list.ListCount() ? list.List(index) : QString();
}

PrintResult PrintBmp(GraphWindow& window) {
    plat::VbPrinter& printer = plat::Printer();
    setUpGraphPage(printer);
    const QString setText = selectedSetText();
    if (setText.isEmpty()) {
        Module1.msg_text = Module1.lang_text(kSelectSetId);
        plat::MsgBox(Module1.msg_text, plat::vbOKOnly);
        return PrintResult::NoSetSelected;
    }
    // The window's whole plot picture, drawn again at the printer's resolution.
    auto picture = [&window](QPainter& painter, const QRectF& target) {
        window.renderPicture(painter, target);
    };
    return printGraphPage(printer, picture, setText, window.Text1[0]->Text()) ? PrintResult::Printed
                                                                              : PrintResult::Failed;
}

} // namespace velmora
