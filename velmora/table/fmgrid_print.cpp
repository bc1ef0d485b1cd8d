// Table printing: the shown set as lines of text on A4 portrait pages, each page headed by the
// set's name with the page number and by the column header, 78 table lines a page.
//
// The printer's font is fitted to that layout first: whatever font stands in for the one named,
// the lines of a page stay on it and every line ends inside the right edge.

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

std::array<QString, 10> rowCells(const std::function<QString(int row, int column)>& cell, int row) {
    std::array<QString, 10> cells;
    for (int c = 0; c < 10; ++c)
        cells[size_t(c)] = cell(row, c);
    return cells;
}

// Steps the printer's font down until a page's lines fit under each other and the title, both
// column headers and the widest table line fit across. The widest line is found once, at the
// size the font starts with: narrower sizes keep the order of the widths.
void fitTableFont(plat::VbPrinter& printer, const QString& setName, int rows,
                  const std::function<QString(int row, int column)>& cell,
                  const std::array<QString, 10>& headers) {
    std::vector<plat::PrintItem> widestRow;
    double widest = -1;
    for (int i = 1; i <= rows; ++i) {
        std::vector<plat::PrintItem> items = tableRowItems(rowCells(cell, i));
        const double end = printer.lineEnd(items);
        if (end > widest) {
            widest = end;
            widestRow = std::move(items);
        }
    }
    const int pages = std::max(1, (rows + kTableRowsPerPage - 1) / kTableRowsPerPage);
    const std::vector<plat::PrintItem> title = {
        {printTitleLine(setName, QString::number(pages)), false}};
    const std::vector<plat::PrintItem> firstHeader = tableHeaderItems(headers, true);
    const std::vector<plat::PrintItem> laterHeader = tableHeaderItems(headers, false);
    const int lines = 2 + std::min(rows, kTableRowsPerPage);
    printer.fitFont([&] {
        return printer.linesFit(lines, 0) && printer.lineFits(title, kTableTitleX) &&
               printer.lineFits(firstHeader) && (pages == 1 || printer.lineFits(laterHeader)) &&
               (widestRow.empty() || printer.lineFits(widestRow));
    });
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

    const std::array<QString, 10> headers = rowCells(cell, 0);
    // The printer keeps its font for later printouts; the fitted one serves this table only.
    const QFont font = printer.Font();
    fitTableFont(printer, setName, rows, cell, headers);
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
        ok = printer.Print(tableRowItems(rowCells(cell, i)));
    }
    ok = ok && printer.EndDoc();
    if (!ok) printer.KillDoc();
    printer.setFont(font);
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
