#pragma once

// The two printouts: the graph of a graph window on one A4 landscape page (PrintBmp), and the
// table of the table window on A4 portrait pages of 78 rows (printTabula). Each call is one
// document on the program's printer object, with the settings the print dialog left in it.
// The page layouts are plain functions on a printer object, tested without windows; the window
// routines gather what they print and call them.

#include "platform/printer.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace velmora {

class GraphWindow;
class FmGrid;

// What a printout did: printed its document, printed nothing because no data set is selected
// (message 1420 shown), or stopped on a printer failure (its document dropped, no message).
enum class PrintResult { Printed, NoSetSelected, Failed };

// "DataFile : " + set + eight blanks + "Page : " + page: the footer of the graph and the title
// line of every table page.
QString printTitleLine(const QString& setText, const QString& pageText);

// ---- graph printout ----

// Where the graph page's parts go, in twips from the origin (2100 twips right of and 2600
// below the printable area's top-left corner).
inline constexpr double kGraphScaleLeft = -2100;
inline constexpr double kGraphScaleTop = -2600;
inline constexpr double kGraphPictureWidth = 13400;
inline constexpr double kGraphPictureHeight = 6500;
inline constexpr double kGraphFrameMargin = 400;
inline constexpr double kGraphFooterY = 7000;

// One A4 landscape page: the picture stretched to 13400 x 6500 twips at the origin, a frame
// from (-400, -400) to (13400, 6900) and the footer line at (0, 7000); then the document ends.
// The footer is printed in the printer's font, made smaller for this page when the line would
// not fit on it in the font that stands in. False (document dropped) when the printer fails.
bool printGraphPage(plat::VbPrinter& printer, const plat::VbPrinter::PictureRenderer& picture,
                    const QString& setText, const QString& pageText);

// The text of the selected item of the table window's set list ("" when none is selected).
QString selectedSetText();

// The graph printout of the real-time and of the review graph window: the window's whole plot
// picture as it stands and its PAGE box, footed with the selected set. Without a selected set
// message 1420 is shown and nothing is printed.
PrintResult PrintBmp(GraphWindow& window);

// ---- table printout ----

inline constexpr double kTableScaleLeft = -1300;
inline constexpr double kTableScaleTop = -1000;
inline constexpr double kTableTitleX = 5500;
inline constexpr int kTableRowsPerPage = 78;

// The items of the column header line (first page, or the following pages, where a zone step
// comes after "T3-T4"), and of a table line, from the ten header texts or cell texts.
std::vector<plat::PrintItem> tableHeaderItems(const std::array<QString, 10>& headers,
                                              bool firstPage);
std::vector<plat::PrintItem> tableRowItems(const std::array<QString, 10>& cells);

// The table as one document on A4 portrait: on every page the title line at x = 5500, the
// column header, then up to 78 table lines; `rows` data rows whose cells `cell(row, column)`
// gives (rows 1..rows, column 0..9; row 0 is the header). The lines are printed in the printer's
// font, made smaller for this document where the font that stands in would push a page's last
// lines onto a page of their own or a line past the right edge. False (document dropped) when
// the printer fails.
bool printTablePages(plat::VbPrinter& printer, const QString& setName, int rows,
                     const std::function<QString(int row, int column)>& cell);

// FmGrid's table printout: the shown set, named by the selected list item, from its grid
// (data rows 1..Rows-2). Without a selected set message 1420 is shown and nothing is printed.
PrintResult printTabula(FmGrid& table);

} // namespace velmora
