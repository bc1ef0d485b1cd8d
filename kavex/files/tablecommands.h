#pragma once

// The main window's file and print commands as they act on its child windows, and the table
// window's files: Save and Open (TfrmMain::Save1Click, Open1Click), printing (btnPrintClick),
// a table turned into a graph (btnOutputToGraphClick), the table save and the table open.
// Every command acts on the main window (frmMain) and does nothing while there is none.

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace plat {
class ChartWidget;
class VbPrinter;
} // namespace plat

namespace kavex {

class TfrmGraph;
class TfrmList;

// The Save command for one child window: a table window saves its rows (SaveTableText), the
// data-logger window first asks whether the whole collection or its chart is meant, any other
// graph window saves its chart (SaveGraphAs); other windows do nothing. The data-logger
// window's close question runs it for that window whichever child is active. True when a file
// was saved; a cancelled dialog or chooser, or a failure, gives false.
bool SaveChildWindow(QWidget* window);

// Asks for the file name and the rows, then writes rows first..last of the table as a table
// file (comma-separated for names ending in "csv", else tab-separated). A file that cannot be
// written is reported; a cancelled dialog does nothing. The result says whether a file was
// written.
bool SaveTableText(TfrmList* table);
// The file part of it: the rows (seven cells each, column 0 not written) as table-file lines.
// False, with *error set to the message for the user, when the file cannot be written; an
// existing file is then left as it was. `cancelled` is asked after each line; the lines written
// until then are kept.
bool writeTableFile(const QString& path, const std::vector<QStringList>& rows, QChar separator,
                    QString* error, const std::function<bool(int line)>& cancelled = {});

// Asks for a graph or table file and opens it into a new window.
void OpenSingleFile();
// Reads a table file into a new table window captioned with the file's full name, showing the
// lines read in a progress window whose Cancel ends the reading. nullptr when the file cannot be
// opened (no window is made) or the window was closed while it filled.
TfrmList* OpenTableFile(const QString& path, QChar separator);

// A new graph window from the table's rows, captioned as the table. nullptr, after a message,
// when the table has no data or the date and time of its first or last row cannot be read.
TfrmGraph* OutputTableToGraph(TfrmList* table);

// The print dialog, then the table's rows as text lines (header first). False when the dialog
// was cancelled or the printout failed.
bool PrintTable(TfrmList* table);
// The printout itself on the given printer: one document of every row (seven cells each).
bool printTableRows(plat::VbPrinter& printer, const std::vector<QStringList>& rows,
                    QString* error = nullptr);
// The chart's customisation dialog without its font, title, style and subset pages, then the
// print dialog and the chart on a page.
bool PrintGraph(TfrmGraph* graph);
// The MAX/MIN table's text on a chart printout is at least this large on paper.
inline constexpr double kChartPrintTableMinimumPoints = 7.0;
// The pixels of a chart laid out logicalWidth pixels wide that make that size when the chart is
// printed printedWidthTwips wide; 0 for an empty width.
double chartPrintTableMinimumPixels(int logicalWidth, double printedWidthTwips);
// The chart fitted into the printable area, as one document.
bool printChart(plat::VbPrinter& printer, plat::ChartWidget* chart, QString* error = nullptr);

} // namespace kavex
