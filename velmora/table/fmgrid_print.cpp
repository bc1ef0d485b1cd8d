// Table printing: the shown set as lines of text on A4 portrait pages, each page headed by the
// set's name with the page number and by the column header, 78 table lines a page.

#include "platform/dialogs.h"
#include "velmora/files/printouts.h"
#include "velmora/shared/module1.h"
#include "velmora/table/fmgrid.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kSelectSetId = 1420;

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// A4 portrait, whatever paper the print dialog chose.
void setUpTablePage(plat::VbPrinter& printer) {
    printer.setPaperSize(plat::vbPRPSA4);
    printer.setScaleTop(kTableScaleTop);
    printer.setScaleLeft(kTableScaleLeft);
    printer.setOrientation(plat::vbPRORPortrait);
}

} // namespace

std::vector<plat::PrintItem> tableHeaderItems(const std::array<QString, 10>& h, bool firstPage) {
    std::vector<plat::PrintItem> items = {
        {h[0], true},
        {h[1], true},
        {blanks(4) + h[2], true},
        {blanks(8) + h[3] + blanks(18) + h[4], true},
        {blanks(8) + h[5] + blanks(18) + h[6], true},
    };
    // The first page's header runs the differences and the unit together; the later pages'
    // put the unit into a zone of its own.
    if (firstPage) {
        items.push_back({blanks(7) + h[7] + blanks(12) + h[8] + blanks(12) + h[9], false});
    } else {
        items.push_back({blanks(7) + h[7] + blanks(12) + h[8], true});
        items.push_back({blanks(12) + h[9], false});
    }
    return items;
}

std::vector<plat::PrintItem> tableRowItems(const std::array<QString, 10>& c) {
    std::vector<plat::PrintItem> items = {{c[0], true}, {c[1], true}, {blanks(4) + c[2], true}};
    for (int col = 3; col <= 9; ++col)
        items.push_back({blanks(8) + c[size_t(col)], col < 9});
    return items;
}

bool printTablePages(plat::VbPrinter& printer, const QString& setName, int rows,
                     const std::function<QString(int row, int column)>& cell) {
    setUpTablePage(printer);

    std::array<QString, 10> headers;
    for (int c = 0; c < 10; ++c)
        headers[size_t(c)] = cell(0, c);
    auto pageHead = [&](bool firstPage) {
        printer.setCurrentX(kTableTitleX);
        printer.setCurrentY(0);
        return printer.Print(printTitleLine(setName, QString::number(printer.Page()))) &&
               printer.Print(tableHeaderItems(headers, firstPage));
    };

    bool ok = pageHead(true);
    for (int i = 1; ok && i <= rows; ++i) {
        if (i > kTableRowsPerPage && (i - 1) % kTableRowsPerPage == 0)
            ok = printer.NewPage() && pageHead(false);
        if (!ok) break;
        std::array<QString, 10> cells;
        for (int c = 0; c < 10; ++c)
            cells[size_t(c)] = cell(i, c);
        ok = printer.Print(tableRowItems(cells));
    }
    ok = ok && printer.EndDoc();
    if (!ok) printer.KillDoc();
    return ok;
}

PrintResult printTabula(FmGrid& table) {
    plat::VbPrinter& printer = plat::Printer();
    const QString setName =
        table.List1->ListIndex() >= 0 ? table.List1->List(table.List1->ListIndex()) : QString();
    if (setName.isEmpty()) {
        // The page is set up all the same: that always came before the set was looked at.
        setUpTablePage(printer);
        Module1.msg_text = Module1.lang_text(kSelectSetId);
        plat::MsgBox(Module1.msg_text, plat::vbOKOnly);
        return PrintResult::NoSetSelected;
    }
    const plat::VbFlexGrid& grid = *table.MSFlexGrid1;
    // The grid's last row is the empty one for the next record.
    const int rows = std::max(0, grid.Rows() - 2);
    return printTablePages(printer, setName, rows,
                           [&grid](int r, int c) { return grid.TextMatrix(r, c); })
               ? PrintResult::Printed
               : PrintResult::Failed;
}

} // namespace velmora
