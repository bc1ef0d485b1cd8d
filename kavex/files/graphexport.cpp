/*
 * Turns chart points into export text and interprets the range dialog and the save dialog's type
 * list. exportText walks the 1-based range from resolveExportRange and hands each point, made
 * 0-based, to exportLine. exportLine formats date, time and four values through exportValueText,
 * and the walk stops at the first point that pointHasTimeStamp rejects. The "name|pattern" string
 * from graphSaveFilter feeds both fileFiltersOf, which pairs its pieces, and filterExtensions,
 * which fileNameForType uses to swap a name's extension when the type changes.
 */
#include "kavex/files/graphexport.h"

#include "kavex/graph/graphtext.h"
#include "platform/chart/chartstate.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kavex {

QString exportValueText(float v, TemperatureUnit unit, QChar decimalSeparator) {
    // Both pairs of bounds describe the same span: -200 °C is -328 °F and 1370 °C is 2498 °F. The
    // value itself is never converted.
    const float lo = unit == TemperatureUnit::Celsius ? -200.0f : -328.0f;
    const float hi = unit == TemperatureUnit::Celsius ? 1370.0f : 2498.0f;
    // NaN fails both comparisons and so is out of range too.
    if (!(v >= lo && v <= hi)) return QStringLiteral("OL");
    return readingText(v, decimalSeparator);
}

bool pointHasTimeStamp(const plat::ChartState& chart, int point) {
    // Only the X of subset 0 is consulted, and a stamp of 0 or a non-finite one ends an export
    // even when later points carry stamps.
    const double x = chart.x(0, point);
    return std::isfinite(x) && x != 0.0;
}

QString exportLine(const plat::ChartState& chart, int point, QChar separator, TemperatureUnit unit,
                   QChar decimalSeparator) {
    const double t = chart.x(0, point);
    QString line = dateText(t);
    line += separator;
    line += timeText(t);
    // There are always exactly four value columns, whatever number of subsets the chart has.
    for (int c = 0; c < 4; ++c) {
        line += separator;
        line += exportValueText(chart.y(c, point), unit, decimalSeparator);
    }
    return line;
}

ExportRange resolveExportRange(bool all, const QString& fromText, const QString& toText,
                               int count) {
    ExportRange r;
    // A negative count is taken as 0, so All then gives first 1 and last 0, the empty range.
    count = std::max(count, 0);
    if (all) {
        r.first = 1;
        r.last = count;
        return r;
    }
    int from = 0, to = 0;
    if (!parseWholeNumber(fromText, from) || !parseWholeNumber(toText, to)) {
        r.status = ExportRange::InvalidInteger;
        return r;
    }
    // Made non-negative in 64 bits: the magnitude of INT_MIN does not fit an int.
    long long first = std::llabs((long long)from);
    long long last = std::llabs((long long)to);
    // Worked case with count 5: "-10" and "3" become 10 and 3, are swapped to 3 and 10, and the
    // last is capped to 5, giving 3..5. With "6" and "9" the result is 6..5, which is Ok and
    // empty. With "8" and "9" it is 8..5, which is BeyondLast.
    if (last < first) std::swap(first, last);
    if (last > count) last = count;
    // A first of 0 is moved to 1, so "0" to "0" gives 1..0, an empty export, and not an error.
    if (first == 0) first = 1;
    if (first > last + 1) {
        r.status = ExportRange::BeyondLast;
        // first exceeds INT_MAX only when it comes from llabs(INT_MIN), so it is clamped before
        // narrowing. last is already at most count and always fits in an int.
        r.first = int(std::min<long long>(first, INT_MAX));
        r.last = int(last);
        return r;
    }
    r.first = int(first);
    r.last = int(last);
    return r;
}

QString exportRangeMessage(const ExportRange& range) {
    switch (range.status) {
    case ExportRange::InvalidInteger:
        return QStringLiteral("invalid integer");
    case ExportRange::BeyondLast:
        return QStringLiteral("The range from %1 to %2 holds no point.")
            .arg(range.first)
            .arg(range.last);
    case ExportRange::Ok:
        break;
    }
    // An Ok range has no message and gives an empty string.
    return {};
}

QByteArray exportText(const plat::ChartState& chart, const ExportRange& range, QChar separator,
                      TemperatureUnit unit, QChar decimalSeparator) {
    QByteArray out;
    // A range that is not Ok yields no bytes, the same as an empty range.
    if (range.status != ExportRange::Ok) return out;
    for (int k = range.first; k <= range.last; ++k) {
        if (!pointHasTimeStamp(chart, k - 1)) break;
        out += exportLine(chart, k - 1, separator, unit, decimalSeparator).toUtf8();
        out += "\r\n";
    }
    return out;
}

QString graphSaveFilter(QChar decimalSeparator) {
    QString f = QStringLiteral(
        "Graph file(*.ghf,only for Kavex)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT");
    // CSV is offered only where the decimal separator is not a comma, since its values would
    // otherwise contain the field separator.
    if (decimalSeparator != u',')
        f += QStringLiteral("|EXCEL file format(*.CSV,seperated by comma)|*.CSV");
    return f;
}

std::vector<plat::FileFilter> fileFiltersOf(const QString& filter) {
    std::vector<plat::FileFilter> out;
    const QStringList parts = filter.split(u'|');
    // Pieces are taken in pairs: an unpaired last piece is dropped, and only the pattern is
    // trimmed.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.push_back({parts[i], parts[i + 1].trimmed()});
    return out;
}

QStringList filterExtensions(const QString& filter) {
    QStringList out;
    QString text = filter;
    const QString star = QStringLiteral("*.");
    while (out.size() < 5 && text.contains(star)) {
        // Past the type's name to its pattern: the second "*." met, keeping the point.
        text = text.mid(text.indexOf(star) + 1);
        const qsizetype next = text.indexOf(star);
        if (next < 0) break;
        text = text.mid(next + 1);
        if (text.size() < 4) break;
        out << text.left(4);
    }
    return out;
}

QString fileNameForType(const QString& currentName, const QString& filter, int filterIndex) {
    const QStringList exts = filterExtensions(filter);
    if (exts.isEmpty() || filterIndex < 1 || filterIndex > exts.size()) return {};
    const QString ext = exts[filterIndex - 1];
    if (ext.isEmpty()) return {};
    // The name part only: the box shows no folder.
    QString name = currentName;
    // Both separators are searched. When neither occurs, the result is -1 and mid(0) keeps the
    // whole name.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last extension is removed: "a.b.txt" with the type ".GHF" becomes "a.b.GHF".
    if (dot >= 0) name.truncate(dot);
    return name + ext;
}

QString lowerExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    // A name with no suffix, or one ending in a point, gives empty; otherwise ".GHF" becomes
    // ".ghf", which is the form SaveGraphAs compares against.
    return suffix.isEmpty() ? QString() : u'.' + suffix.toLower();
}

} // namespace kavex
