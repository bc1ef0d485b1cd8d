#pragma once

// The arithmetic and the texts of the graph windows, free of widgets: reading, extreme and
// average texts, the statistics of a chart, the sampling interval and recording period, the
// numbers of the Y-axis dialog and the split-axes layout.
//
// Readings are single-precision degrees; a reading counts as valid strictly between -3000 and
// 3000, so the chart's null value 9999 and the meter's overload codes never do. Date-times are
// day counts from 1899-12-30 (see kavex/main/module.h).

#include <QChar>
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

namespace plat {
class ChartState;
}

namespace kavex {

// Readings beyond this (either sign) are out of range: "OL" in the MAX/MIN texts, left out of
// the averages.
inline constexpr float kReadingLimit = 3000.0f;

// The decimal separator the program writes. The suite writes numbers with "." whatever the
// desktop's locale; the text functions take the separator as an argument so that the rules
// that depend on it stay in one place.
inline constexpr QChar kDecimalSeparator = u'.';

// Strictly inside -3000..3000; false for NaN.
bool isValidReading(float v);

// Fixed-point with one decimal after rounding to 7 significant digits: 25.3, -5.0.
QString readingText(double v, QChar decimalSeparator = kDecimalSeparator);
// The same with three decimals: 25.300.
QString averageText(double v, QChar decimalSeparator = kDecimalSeparator);
// "OL" when v is above 3000 or below -3000 (or not a number); otherwise the reading, "@" and
// the date and time of t: "25.5@2026/01/01 10:00:10".
QString extremeText(float v, double t, QChar decimalSeparator = kDecimalSeparator);

// The date and time texts of a date-time: "yyyy/MM/dd", "HH:mm:ss" and both joined by a blank.
// Empty for a value that is no date.
QString dateText(double t);
QString timeText(double t);
QString dateTimeText(double t);

// The working values of one channel while the statistics run.
struct ChannelStatistics {
    float maximum = -9999.0f;
    double maximumTime = 0.0;
    float minimum = 9999.0f;
    double minimumTime = 0.0;
    int count = 0;
    // Double precision: a single-precision sum drifts by thousandths over tens of thousands of
    // points, which the three decimals of the average show.
    double sum = 0.0;

    // Folds one value in: the first of equal extremes keeps its time; a value that is not valid
    // (including NaN) counts nowhere.
    void accumulate(float v, double time);
    QString maximumText(QChar decimalSeparator = kDecimalSeparator) const;
    QString minimumText(QChar decimalSeparator = kDecimalSeparator) const;
    // The average of the valid values, or "****" without any.
    QString averageText(QChar decimalSeparator = kDecimalSeparator) const;
};

// The figures of a whole chart, as the graph window's two panels show them.
struct GraphStatistics {
    int points = 0;
    double startTime = 0.0; // X of subset 0 at point 0
    // Seconds between points: the span from the first to the last point over points - 1,
    // rounded; 0 with fewer than two points.
    int intervalSeconds = 0;
    std::array<ChannelStatistics, 4> channels;
};

// Statistics of the chart's subsets 0..3 over all its points. A subset the chart lacks reads as
// not-a-number and so counts nowhere.
GraphStatistics computeGraphStatistics(const plat::ChartState& chart);

// (tN - t0) / (points - 1) in seconds, rounded half up; 0 for fewer than two points. Spans that
// no int can hold are clamped.
int samplingIntervalSeconds(double t0, double tN, int points);

// The sampling-rate boxes: item k of each is the number k ("00".."60").
inline constexpr int kRateItems = 61;
QString rateItemText(int index);
// The item indexes that show a rate of `seconds`; -1 where no item fits (more than 60 minutes,
// negative rates).
int rateMinutesIndex(int seconds);
int rateSecondsIndex(int seconds);

// The recording period of `count` points at `rate` seconds as the Run dialog first shows it:
// hours, minutes and seconds without leading zeros ("1:6:40" for 2 s x 2000).
QString recordingPeriodText(int rate, int count);
// The same after a rate box changed: minutes and seconds with two digits ("1:06:40").
QString samplingPeriodText(int rate, int count);

// A whole number (decimal, optional sign, blanks around it ignored) that fits 32 bits. "12,5",
// "1.0", "" and "abc" are not.
bool parseWholeNumber(const QString& text, int& out);

// The Y-axis dialog's eight numbers.
struct ScaleInput {
    std::array<int, 4> minimum{}; // by channel T1..T4
    std::array<int, 4> maximum{};
    bool valid = true;
    // When invalid: the text of the last box in reading order (T4 max, T4 min, ... T1 min) that
    // held no whole number.
    QString invalidText;
};
ScaleInput parseScaleInput(const std::array<QString, 4>& minimumTexts,
                           const std::array<QString, 4>& maximumTexts);
// The message for invalid input: "12,5 is invalid."
QString scaleInvalidMessage(const ScaleInput& input);
// An axis limit as the dialog shows it: truncated toward zero, clamped to 32 bits.
int truncatedLimit(double v);

// "Split" on: four stacked axes of one subset each, a quarter of the height each. Off: every
// subset on one axis taking the whole height.
void applySplitAxes(plat::ChartState& chart, bool split);
// The cross and text marks need axis 0 to take the whole height (marks are placed on axis 0).
bool axisZeroTakesWholeHeight(const plat::ChartState& chart);

// ---- marks ----

// The highest index of a graph annotation the chart holds, or -1 without any. Marks that came
// with a graph file or the template count: new marks go above them instead of over them.
int highestAnnotationIndex(const plat::ChartState& chart);
// The colour a new or recoloured mark is drawn in: the chosen colour (0x00BBGGRR), unless it is
// so close to the plotting area's colour that the mark could not be seen (the stored default,
// black, on the built-in black area); then white on a dark area and black on a light one.
QColor visibleMarkColour(uint32_t chosen, const QColor& plottingArea);

} // namespace kavex
