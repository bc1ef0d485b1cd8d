#pragma once

// Graph files and the text export of a chart: the commands of the main window that save a chart
// (.ghf graph file, .txt tab-separated or .csv comma-separated text), read a graph file back,
// and open one into a new graph window.
//
// A graph file is the chart's whole state (kept by platform/chart/chartfile.h: a 4-byte length,
// then our versioned block). A file that cannot be read leaves the chart as it was and is
// reported with a message; so is a file that cannot be written.

#include "kavex/files/graphexport.h"

#include <QString>

namespace plat {
class ChartWidget;
}

namespace kavex {

class TfrmGraph;

// The main window's save dialog (SaveDialog1) keeps the chosen file name and type from one use
// to the next, for every save of the program.
struct SaveDialogMemory {
    QString fileName; // full path of the last file chosen; empty at start
    int filterIndex = 1;
};
SaveDialogMemory& saveDialog1();

// The folder the program's file dialogs start in: the documents folder, or the program's folder
// when there is none.
QString initialFileFolder();

// Asks for a file name and writes the chart as a graph file or as text, chosen by the extension
// of the name (".ghf", ".txt", ".csv"); any other extension writes nothing. A cancelled dialog
// does nothing. True only when the chart was saved: the questions that offer a save before data
// go (closing, clearing, a new run, a new rate) take anything else as Cancel.
bool SaveGraphAs(plat::ChartWidget* graph);
// Writes the whole chart. A failure is reported; the result says whether the file was written.
bool SaveGraphFile(plat::ChartWidget* graph, const QString& fileName);
// The template: the chart's settings and graph annotations without its data (no points, no
// MAX/MIN table), in the user's template file (its folder is made when missing). A failure is
// reported.
bool SaveGraphTemplate(plat::ChartWidget* graph);
// Replaces the chart's whole state with the file's. A failure is reported and changes nothing.
bool LoadGraphFile(plat::ChartWidget* graph, const QString& fileName);
// Asks for the range and unit, then writes the points as text lines with the separator (tab or
// comma), showing a progress window with Cancel. A failure is reported and leaves an old file
// as it was. The result says whether the export ran to its end: false for a cancelled dialog,
// a failure, and a Cancel in the progress window (the lines written until then are kept).
bool ExportGraphText(plat::ChartWidget* graph, const QString& fileName, QChar separator);

// Opens a graph file into a new graph window captioned with the file's full name, placed at the
// top left of the main window's client area: its figures computed, "Split" set to match its axes
// and the cross and text buttons to its layout. Nothing is made when the file cannot be read
// (reported). For the main window's Open command.
TfrmGraph* OpenGraphFileWindow(const QString& fileName);

} // namespace kavex
