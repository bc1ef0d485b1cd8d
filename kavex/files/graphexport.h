#pragma once

// The text export of a chart and the save dialog's types, free of widgets: the lines of a .txt
// or .csv export, the range of points chosen in the range dialog, the save dialog's type list
// and the extension that follows the chosen type.
//
// Export lines: date, time, T1, T2, T3, T4 joined by the separator (tab or comma), no header,
// CR LF after each line. A value is fixed-point with one decimal, or "OL" outside the range of
// the unit chosen in the range dialog (Celsius -200..1370, Fahrenheit -328..2498, the bounds
// themselves are numbers) or when it is not a number. The unit only selects the range check.

#include "platform/dialogs.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace plat {
class ChartState;
}

namespace kavex {

enum class TemperatureUnit { Celsius, Fahrenheit };

// "OL" or the value with one decimal (7 significant digits), with the given decimal separator.
QString exportValueText(float v, TemperatureUnit unit, QChar decimalSeparator = u'.');
// The line of one point (0-based), without the line end. The date and time are those of X of
// subset 0; the values those of subsets 0..3 (a subset the chart lacks reads "OL").
QString exportLine(const plat::ChartState& chart, int point, QChar separator, TemperatureUnit unit,
                   QChar decimalSeparator = u'.');
// A point that was never filled carries the time stamp 0; the export ends at the first one.
bool pointHasTimeStamp(const plat::ChartState& chart, int point);

// The points to export, 1-based and inclusive, as the range dialog gives them.
struct ExportRange {
    enum Status {
        Ok,
        InvalidInteger, // a box held no whole number: "invalid integer"
        BeyondLast,     // the first point lies more than one point beyond the last
    };
    Status status = Ok;
    int first = 1;
    int last = 0; // first == last + 1: nothing to write (an empty file)
};
// "&All": 1 to count. Otherwise both texts are read as whole numbers and made non-negative,
// swapped when the last is smaller, the last limited to count and a first of 0 made 1.
ExportRange resolveExportRange(bool all, const QString& fromText, const QString& toText, int count);
// The message of a range that cannot be exported.
QString exportRangeMessage(const ExportRange& range);

// The whole export of a range as bytes (UTF-8, CR LF line ends), ending early at the first point
// without a time stamp. Used by tests and small exports; the command writes line by line.
QByteArray exportText(const plat::ChartState& chart, const ExportRange& range, QChar separator,
                      TemperatureUnit unit, QChar decimalSeparator = u'.');

// The save dialog's type list for a chart, in the "name|pattern|name|pattern" form: graph file
// and tab-separated text, and comma-separated text only where the decimal separator is not a
// comma.
QString graphSaveFilter(QChar decimalSeparator = u'.');
// The same list as the file dialog takes it.
std::vector<plat::FileFilter> fileFiltersOf(const QString& filter);

// The extensions of the types of a filter in order (".GHF", ".TXT", ".CSV"), at most five: each
// type takes the second "*." it meets (its pattern's, after its name's), four characters long.
QStringList filterExtensions(const QString& filter);
// The file name to show after the type with the 1-based index was chosen: the old extension
// replaced by the type's (or added), without the folder. Empty when the type has no extension
// or the index is outside the list (the box is then left as it is).
QString fileNameForType(const QString& currentName, const QString& filter, int filterIndex);

// The extension of a path in lower case with its point (".ghf"), or empty.
QString lowerExtension(const QString& path);

} // namespace kavex
