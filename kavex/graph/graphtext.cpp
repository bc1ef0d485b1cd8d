/*
 * Turns chart readings and date-times into the texts the graph windows show, and reads the Y-axis
 * dialog's numbers. computeGraphStatistics walks every point of subsets 0..3 and folds each value
 * into that channel's ChannelStatistics through accumulate, which drops invalid readings; the text
 * methods then format the extremes with their times and the average. The rate-box and period
 * helpers convert seconds to box indexes and texts. applySplitAxes writes the axis proportions
 * that axisZeroTakesWholeHeight later tests.
 */
#include "kavex/graph/graphtext.h"

#include "kavex/main/module.h"
#include "platform/chart/chartstate.h"
#include "platform/controls.h"
#include "platform/vbfmt.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace kavex {

namespace {

QString withSeparator(QString text, QChar decimalSeparator) {
    // With "." as the separator the text comes back unchanged; with "," the reading "25.3" becomes
    // "25,3".
    if (decimalSeparator != u'.') text.replace(u'.', decimalSeparator);
    return text;
}

QString twoDigits(int v) {
    // Pads to at least two digits, so 5 gives "05" and 60 gives "60"; wider numbers are not cut.
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

bool isValidReading(float v) {
    // Both bounds are strict, and every comparison with NaN is false, so NaN, 3000 and -3000 are
    // all invalid.
    return v > -kReadingLimit && v < kReadingLimit;
}

QString readingText(double v, QChar decimalSeparator) {
    return withSeparator(vb::FormatFixed(v, 7, 1), decimalSeparator);
}

QString averageText(double v, QChar decimalSeparator) {
    return withSeparator(vb::FormatFixed(v, 7, 3), decimalSeparator);
}

QString extremeText(float v, double t, QChar decimalSeparator) {
    // Unlike isValidReading, the bounds here are inclusive. A channel with no valid value keeps
    // its -9999 or 9999 start value and so shows "OL".
    if (!(v >= -kReadingLimit && v <= kReadingLimit)) return QStringLiteral("OL");
    return readingText(v, decimalSeparator) + u'@' + dateTimeText(t);
}

QString dateText(double t) {
    const QDateTime d = fromTDateTime(t);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString timeText(double t) {
    const QDateTime d = fromTDateTime(t);
    return d.isValid() ? d.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString dateTimeText(double t) {
    const QDateTime d = fromTDateTime(t);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

void ChannelStatistics::accumulate(float v, double time) {
    if (!isValidReading(v)) return;
    // Strict comparisons, so a later equal value leaves the first time in place. The start values
    // -9999 and 9999 mean the first valid reading sets both extremes.
    if (v > maximum) {
        maximum = v;
        maximumTime = time;
    }
    if (v < minimum) {
        minimum = v;
        minimumTime = time;
    }
    sum += v;
    ++count;
}

QString ChannelStatistics::maximumText(QChar decimalSeparator) const {
    return extremeText(maximum, maximumTime, decimalSeparator);
}

QString ChannelStatistics::minimumText(QChar decimalSeparator) const {
    return extremeText(minimum, minimumTime, decimalSeparator);
}

QString ChannelStatistics::averageText(QChar decimalSeparator) const {
    // Guards the division: with no valid value, sum / count would be 0 / 0.
    if (count <= 0) return QStringLiteral("****");
    return kavex::averageText(sum / count, decimalSeparator);
}

int samplingIntervalSeconds(double t0, double tN, int points) {
    if (points < 2) return 0;
    // Adding 0.5 and truncating rounds a positive span to the nearest second. For example, 100
    // points spread over 198 seconds give 198 / 99 = 2.0, then 2.5, then 2.
    const double seconds = (tN - t0) / double(points - 1) * 86400.0 + 0.5;
    // Non-finite times give NaN or infinity here, which int cannot hold.
    if (!std::isfinite(seconds)) return 0;
    // Clamping before the cast matters, because converting a double that is outside int's range is
    // undefined.
    return int(std::clamp(std::trunc(seconds), double(INT_MIN), double(INT_MAX)));
}

GraphStatistics computeGraphStatistics(const plat::ChartState& chart) {
    GraphStatistics g;
    g.points = chart.points();
    if (g.points > 0) {
        g.startTime = chart.x(0, 0);
        // The interval uses subset 0's X values only, while each channel below takes its times
        // from its own subset.
        g.intervalSeconds =
            samplingIntervalSeconds(g.startTime, chart.x(0, g.points - 1), g.points);
    }
    for (int i = 0; i < g.points; ++i)
        for (int c = 0; c < 4; ++c)
            g.channels[size_t(c)].accumulate(chart.y(c, i), chart.x(c, i));
    return g;
}

QString rateItemText(int index) {
    return twoDigits(index);
}

int rateMinutesIndex(int seconds) {
    if (seconds < 0) return -1;
    // For example, 125 seconds gives minutes index 2 and seconds index 5. 3600 seconds still fits
    // as item 60, but 3660 seconds gives -1.
    const int m = seconds / 60;
    return m < kRateItems ? m : -1;
}

int rateSecondsIndex(int seconds) {
    return seconds < 0 ? -1 : seconds % 60;
}

namespace {
// Seconds of count points at rate seconds, kept within what the texts can show.
long long periodSeconds(int rate, int count) {
    // The product is taken in long long so that a large rate times count cannot overflow int; a
    // negative result becomes 0.
    return std::max(0LL, (long long)rate * (long long)count);
}
} // namespace

QString recordingPeriodText(int rate, int count) {
    const long long s = periodSeconds(rate, count);
    // For example, 4000 seconds gives 4000 / 3600 = 1, 400 / 60 = 6 and 40, so the text is
    // "1:6:40".
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg((s % 3600) / 60).arg(s % 60);
}

QString samplingPeriodText(int rate, int count) {
    const long long s = periodSeconds(rate, count);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(twoDigits(int((s % 3600) / 60)))
        .arg(twoDigits(int(s % 60)));
}

bool parseWholeNumber(const QString& text, int& out) {
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty()) return false;
    const char* begin = t.constData();
    const char* end = begin + t.size();
    // std::from_chars rejects a leading '+', so it is skipped by hand; a lone "+" then leaves
    // nothing and fails.
    if (*begin == '+') ++begin;
    if (begin == end) return false;
    int v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    // A number too large for int gives a non-zero error code, and trailing text such as ",5" in
    // "12,5" leaves ptr short of end. In both cases out is left unchanged.
    if (ec != std::errc() || ptr != end) return false;
    out = v;
    return true;
}

ScaleInput parseScaleInput(const std::array<QString, 4>& minimumTexts,
                           const std::array<QString, 4>& maximumTexts) {
    ScaleInput in;
    // The dialog reads T4 first and T1 last, so the message names the last bad box in that
    // order.
    for (int c = 3; c >= 0; --c) {
        const size_t i = size_t(c);
        // No check stops early, so invalidText ends up holding the last failure. If T4 max is "y"
        // and T2 min is "x", the message names "x". A failed box leaves its slot at 0.
        if (!parseWholeNumber(maximumTexts[i], in.maximum[i])) {
            in.valid = false;
            in.invalidText = maximumTexts[i];
        }
        if (!parseWholeNumber(minimumTexts[i], in.minimum[i])) {
            in.valid = false;
            in.invalidText = minimumTexts[i];
        }
    }
    return in;
}

QString scaleInvalidMessage(const ScaleInput& input) {
    return input.invalidText + QStringLiteral(" is invalid.");
}

int truncatedLimit(double v) {
    // NaN and infinity show as 0.
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

void applySplitAxes(plat::ChartState& chart, bool split) {
    if (split) {
        for (int a = 0; a < 4; ++a) {
            // Four axes of 0.25 each together fill the whole height.
            chart.setMultiAxesSubsets(a, 1);
            chart.setMultiAxesProportion(a, 0.25);
        }
    } else {
        chart.setMultiAxesSubsets(-1, 0);
        chart.setMultiAxesProportion(0, 1.0);
    }
}

bool axisZeroTakesWholeHeight(const plat::ChartState& chart) {
    // The exact comparison holds because applySplitAxes writes exactly 1.0 when splitting is
    // turned off.
    return chart.multiAxesProportion(0) == 1.0;
}

int highestAnnotationIndex(const plat::ChartState& chart) {
    const auto& marks = chart.graphAnnotations();
    // The last entry's key is the highest index, because rbegin walks the container from its
    // greatest key.
    return marks.empty() ? -1 : marks.rbegin()->first;
}

QColor visibleMarkColour(uint32_t chosen, const QColor& plottingArea) {
    // The top byte is masked off, so only the 0x00BBGGRR colour bits count.
    const QColor c = plat::vbColor(chosen & 0xFFFFFFu);
    // The sum of the three channels' differences: below this a thin cross or small text on the
    // area cannot be told apart from it.
    constexpr int kMinContrast = 128;
    // For example, black chosen on the black area gives a difference of 0, and since qGray is 0
    // the mark is drawn white. Grey (64,64,64) on black gives a difference of 192, so it is kept.
    const int difference = std::abs(c.red() - plottingArea.red()) +
                           std::abs(c.green() - plottingArea.green()) +
                           std::abs(c.blue() - plottingArea.blue());
    if (difference >= kMinContrast) return c;
    return qGray(plottingArea.rgb()) < 128 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

} // namespace kavex
