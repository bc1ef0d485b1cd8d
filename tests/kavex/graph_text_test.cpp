// The graph windows' arithmetic and texts, without windows: reading, extreme and average texts,
// statistics of a chart, sampling interval and recording period, the Y-axis dialog's numbers,
// the split-axes layout, and the text export with its range and the save dialog's types.

#include "kavex/files/graphexport.h"
#include "kavex/graph/graphtext.h"
#include "kavex/main/module.h"
#include "platform/chart/chartstate.h"
#include "support/test_support.h"

#include <QDateTime>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace kavex;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

double at(int h, int m, int s) {
    return toTDateTime(QDateTime(QDate(2026, 3, 14), QTime(h, m, s)));
}

// Four subsets of `points` points; X one `step` seconds apart from 10:00:00, every Y null.
plat::ChartState chartOf(int points, int stepSeconds = 10) {
    plat::ChartState s;
    s.setSubsets(4);
    s.setPoints(points);
    for (int p = 0; p < points; ++p)
        s.setX(-1, p, at(10, 0, 0) + p * stepSeconds / 86400.0);
    return s;
}

} // namespace

TEST(GraphText, ReadingAndAverageTexts) {
    struct Case {
        double v;
        const char* reading;
        const char* average;
    };
    const Case cases[] = {
        {25.3, "25.3", "25.300"},
        {-5.0, "-5.0", "-5.000"},
        {0.04, "0.0", "0.040"},
        {-0.04, "0.0", "-0.040"},
        {22.5, "22.5", "22.500"},
        {1370.0, "1370.0", "1370.000"},
        {double(25.3f), "25.3", "25.300"}, // a single's digits beyond the 7th do not show
        {0.05, "0.1", "0.050"},            // halves round away from zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readingText(c.v), c.reading) << c.v;
        EXPECT_EQ(averageText(c.v), c.average) << c.v;
    }
    // The separator is the one given; the program always gives ".".
    EXPECT_EQ(readingText(25.3, u','), "25,3");
    EXPECT_EQ(averageText(-5, u','), "-5,000");
}

TEST(GraphText, ExtremeTextsShowOLOutsideTheRange) {
    const double t = at(10, 0, 10);
    EXPECT_EQ(extremeText(25.5f, t), "25.5@2026/03/14 10:00:10");
    EXPECT_EQ(extremeText(3000.0f, t), "3000.0@2026/03/14 10:00:10");
    EXPECT_EQ(extremeText(-3000.0f, t), "-3000.0@2026/03/14 10:00:10");
    for (float v : {3000.1f, -3000.1f, 3276.7f, 9999.0f, -9999.0f, kNaN})
        EXPECT_EQ(extremeText(v, t), "OL") << v;
    EXPECT_EQ(dateText(t), "2026/03/14");
    EXPECT_EQ(timeText(t), "10:00:10");
    EXPECT_EQ(dateTimeText(std::numeric_limits<double>::quiet_NaN()), "");
}

TEST(GraphText, ChannelStatisticsKeepTheFirstOfEqualExtremes) {
    ChannelStatistics c;
    c.accumulate(20.0f, at(10, 0, 0));
    c.accumulate(25.5f, at(10, 0, 10));
    c.accumulate(25.5f, at(10, 0, 20)); // equal: the first keeps its time
    c.accumulate(19.0f, at(10, 0, 30));
    EXPECT_EQ(c.maximumText(), "25.5@2026/03/14 10:00:10");
    EXPECT_EQ(c.minimumText(), "19.0@2026/03/14 10:00:30");
    EXPECT_EQ(c.averageText(), "22.500");
    EXPECT_EQ(c.count, 4);
}

TEST(GraphText, InvalidValuesCountNowhere) {
    ChannelStatistics c;
    for (float v : {9999.0f, 3000.0f, -3000.0f, 3276.7f, -3276.8f, kNaN})
        c.accumulate(v, at(10, 0, 0));
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.maximumText(), "OL");
    EXPECT_EQ(c.minimumText(), "OL");
    EXPECT_EQ(c.averageText(), "****");
    // The bounds themselves are out, anything just inside is in.
    c.accumulate(2999.9f, at(10, 0, 1));
    c.accumulate(-2999.9f, at(10, 0, 2));
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.averageText(), "0.000");
}

TEST(GraphText, StatisticsOfAChart) {
    plat::ChartState s = chartOf(4);
    const float t1[4] = {20.0f, 25.5f, 25.5f, 19.0f};
    for (int p = 0; p < 4; ++p) {
        s.setY(0, p, t1[p]);
        s.setY(1, p, 9999.0); // absent throughout
        s.setY(2, p, p == 2 ? 3000.0 : 10.0);
    }
    const GraphStatistics g = computeGraphStatistics(s);
    EXPECT_EQ(g.points, 4);
    EXPECT_EQ(dateTimeText(g.startTime), "2026/03/14 10:00:00");
    EXPECT_EQ(g.intervalSeconds, 10);
    EXPECT_EQ(g.channels[0].maximumText(), "25.5@2026/03/14 10:00:10");
    EXPECT_EQ(g.channels[0].minimumText(), "19.0@2026/03/14 10:00:30");
    EXPECT_EQ(g.channels[0].averageText(), "22.500");
    EXPECT_EQ(g.channels[1].maximumText(), "OL");
    EXPECT_EQ(g.channels[1].averageText(), "****");
    EXPECT_EQ(g.channels[2].count, 3); // exactly 3000 is left out
    // A chart of one subset: the other channels read as not-a-number and count nowhere.
    plat::ChartState one;
    one.setSubsets(1);
    one.setPoints(2);
    one.setX(0, 0, at(10, 0, 0));
    one.setX(0, 1, at(10, 0, 2));
    one.setY(0, 0, 21.0);
    one.setY(0, 1, 23.0);
    const GraphStatistics g1 = computeGraphStatistics(one);
    EXPECT_EQ(g1.channels[0].averageText(), "22.000");
    EXPECT_EQ(g1.channels[3].averageText(), "****");
    EXPECT_EQ(g1.intervalSeconds, 2);
    // No points: nothing to read, nothing counted.
    plat::ChartState none;
    none.setSubsets(4);
    none.setPoints(0);
    const GraphStatistics g0 = computeGraphStatistics(none);
    EXPECT_EQ(g0.points, 0);
    EXPECT_EQ(g0.intervalSeconds, 0);
    EXPECT_EQ(g0.channels[0].averageText(), "****");
}

TEST(GraphText, SamplingInterval) {
    struct Case {
        double span; // seconds from the first to the last point
        int points;
        int expected;
    };
    const Case cases[] = {
        {540, 10, 60}, // ten points a minute apart: the span over nine
        {30, 4, 10},
        {0, 1, 0},
        {100, 0, 0},
        {5, 2, 5},
        {2.49, 2, 2}, // rounded half up
        {2.5, 2, 3},
        {-20, 3, -9},                         // truncated toward zero after adding 0.5
        {4000.0 * 86400.0 * 1e6, 2, INT_MAX}, // clamped, not undefined
    };
    for (const Case& c : cases)
        EXPECT_EQ(samplingIntervalSeconds(at(10, 0, 0), at(10, 0, 0) + c.span / 86400.0, c.points),
                  c.expected)
            << c.span << " over " << c.points;
    EXPECT_EQ(samplingIntervalSeconds(0, std::numeric_limits<double>::quiet_NaN(), 3), 0);
}

TEST(GraphText, RateBoxesAndRecordingPeriods) {
    EXPECT_EQ(rateItemText(0), "00");
    EXPECT_EQ(rateItemText(60), "60");
    EXPECT_EQ(rateMinutesIndex(125), 2);
    EXPECT_EQ(rateSecondsIndex(125), 5);
    EXPECT_EQ(rateMinutesIndex(3600), 60);
    EXPECT_EQ(rateMinutesIndex(3660), -1); // beyond "60": nothing selected
    EXPECT_EQ(rateSecondsIndex(3660), 0);
    EXPECT_EQ(rateMinutesIndex(-1), -1);
    EXPECT_EQ(recordingPeriodText(2, 2000), "1:6:40");
    EXPECT_EQ(samplingPeriodText(2, 2000), "1:06:40");
    EXPECT_EQ(samplingPeriodText(3, 2000), "1:40:00");
    EXPECT_EQ(samplingPeriodText(2, 0), "0:00:00");
    EXPECT_EQ(recordingPeriodText(3660, 99999), "101665:39:0"); // no overflow
}

TEST(GraphText, WholeNumbers) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"12", 12},  {"-10", -10},       {" 50 ", 50}, {"+7", 7},
        {"0", 0},    {"12,5", {}},       {"1.0", {}},  {"", {}},
        {"abc", {}}, {"x", {}},          {"1 2", {}},  {"+", {}},
        {"-", {}},   {"2147483648", {}}, {"1e3", {}},  {"-2147483648", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        int v = 12345;
        const bool ok = parseWholeNumber(QString::fromLatin1(c.text), v);
        EXPECT_EQ(ok, c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_EQ(v, *c.value) << c.text;
        }
    }
}

TEST(GraphText, ScaleInputNamesTheLastBadBoxInReadingOrder) {
    // Read T4 max, T4 min, T3 max, ... T1 min: of "abc" (T4 max) and "x" (T1 min), x is last.
    ScaleInput in = parseScaleInput({"x", "0", "0", "0"}, {"100", "100", "100", "abc"});
    EXPECT_FALSE(in.valid);
    EXPECT_EQ(scaleInvalidMessage(in), "x is invalid.");
    in = parseScaleInput({"-10", "0", "12,5", "0"}, {"50", "100", "100", "100"});
    EXPECT_FALSE(in.valid);
    EXPECT_EQ(scaleInvalidMessage(in), "12,5 is invalid.");
    in = parseScaleInput({"-10", "-20", "0", "90"}, {"50", "100", "200", "10"});
    ASSERT_TRUE(in.valid);
    EXPECT_EQ(in.minimum, (std::array<int, 4>{-10, -20, 0, 90}));
    EXPECT_EQ(in.maximum, (std::array<int, 4>{50, 100, 200, 10})); // min above max is kept
    EXPECT_EQ(truncatedLimit(-10.7), -10);
    EXPECT_EQ(truncatedLimit(50.9), 50);
    EXPECT_EQ(truncatedLimit(1e300), INT_MAX);
    EXPECT_EQ(truncatedLimit(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(GraphText, SplitAxes) {
    plat::ChartState s;
    s.setSubsets(4);
    applySplitAxes(s, false);
    EXPECT_EQ(s.axisCount(), 1);
    EXPECT_TRUE(axisZeroTakesWholeHeight(s));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.axisOfSubset(i), 0);
    applySplitAxes(s, true);
    EXPECT_EQ(s.axisCount(), 4);
    EXPECT_FALSE(axisZeroTakesWholeHeight(s));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.axisOfSubset(i), i);
        EXPECT_DOUBLE_EQ(s.axisShares()[size_t(i)], 0.25);
    }
    // Unsplit again after a split: one axis, although the other shares are still stored.
    applySplitAxes(s, false);
    EXPECT_EQ(s.axisCount(), 1);
    EXPECT_DOUBLE_EQ(s.axisShares()[0], 1.0);
}

TEST(GraphText, MarksAreDrawnInAColourThatStandsOutFromThePlottingArea) {
    struct Case {
        uint32_t chosen; // 0x00BBGGRR
        QColor area;
        QColor drawn;
    };
    const QColor black(0, 0, 0), white(255, 255, 255);
    const Case cases[] = {
        {0x000000, black, white},               // the stored default on the built-in area
        {0x202020, black, white},               // nearly black is no better
        {0x0000FF, black, QColor(255, 0, 0)},   // red is kept
        {0x000000, white, black},               // black on a white area is kept
        {0xFFFFFF, white, black},               // white on white is not
        {0x00FFFF, QColor(255, 255, 0), black}, // yellow on yellow: the area is light
        {0xFF0000, QColor(0, 0, 230), white},   // blue on a dark blue area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.chosen << " on " << c.area.name().toStdString());
        EXPECT_EQ(visibleMarkColour(c.chosen, c.area), c.drawn);
    }
}

TEST(GraphText, TheHighestMarkIndexOfAChart) {
    plat::ChartState s;
    EXPECT_EQ(highestAnnotationIndex(s), -1);
    s.setGraphAnnotation(9, {plat::AnnotationType::Cross, 1.0, 2.0, QString(), {}});
    s.setGraphAnnotation(5, {plat::AnnotationType::None, 1.0, 2.0, "note", {}});
    EXPECT_EQ(highestAnnotationIndex(s), 9);
}

TEST(GraphExport, ValueTextsFollowTheUnitsRange) {
    using U = TemperatureUnit;
    struct Case {
        float v;
        U unit;
        const char* text;
    };
    const Case cases[] = {
        {1370.0f, U::Celsius, "1370.0"},    {1370.1f, U::Celsius, "OL"},
        {1370.1f, U::Fahrenheit, "1370.1"}, {-200.0f, U::Celsius, "-200.0"},
        {-200.1f, U::Celsius, "OL"},        {-328.0f, U::Fahrenheit, "-328.0"},
        {-328.1f, U::Fahrenheit, "OL"},     {2498.0f, U::Fahrenheit, "2498.0"},
        {2498.1f, U::Fahrenheit, "OL"},     {9999.0f, U::Celsius, "OL"},
        {9999.0f, U::Fahrenheit, "OL"},     {kNaN, U::Celsius, "OL"},
        {25.3f, U::Celsius, "25.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportValueText(c.v, c.unit), c.text) << c.v;
    EXPECT_EQ(exportValueText(25.3f, U::Celsius, u','), "25,3");
}

TEST(GraphExport, LinesStopAtThePointWithoutTimeStamp) {
    // 100 points of which the first 40 were filled.
    plat::ChartState s;
    s.setSubsets(4);
    s.setPoints(100);
    s.resetData();
    for (int p = 0; p < 40; ++p) {
        s.setX(-1, p, at(10, 0, 0) + p * 2 / 86400.0);
        s.setY(0, p, 25.3);
        s.setY(1, p, -5.0);
        s.setY(2, p, 1370.1);
        s.setY(3, p, 9999.0);
    }
    const ExportRange all = resolveExportRange(true, "1", "100", 100);
    const QByteArray text = exportText(s, all, u'\t', TemperatureUnit::Celsius);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 41); // 40 lines and what follows the last line end
    EXPECT_EQ(lines[0], "2026/03/14\t10:00:00\t25.3\t-5.0\tOL\tOL\r");
    EXPECT_EQ(lines[39], "2026/03/14\t10:01:18\t25.3\t-5.0\tOL\tOL\r");
    EXPECT_TRUE(lines[40].isEmpty());
    // Comma-separated, Fahrenheit, a range in the middle; a comma as decimal separator.
    const ExportRange mid = resolveExportRange(false, "3", "4", 100);
    EXPECT_EQ(exportText(s, mid, u',', TemperatureUnit::Fahrenheit),
              "2026/03/14,10:00:04,25.3,-5.0,1370.1,OL\r\n"
              "2026/03/14,10:00:06,25.3,-5.0,1370.1,OL\r\n");
    EXPECT_EQ(exportLine(s, 0, u'\t', TemperatureUnit::Celsius, u','),
              "2026/03/14\t10:00:00\t25,3\t-5,0\tOL\tOL");
    // A chart of one subset: the missing channels are "OL".
    plat::ChartState one;
    one.setSubsets(1);
    one.setPoints(1);
    one.setX(0, 0, at(10, 0, 0));
    one.setY(0, 0, 20.0);
    EXPECT_EQ(exportLine(one, 0, u'\t', TemperatureUnit::Celsius),
              "2026/03/14\t10:00:00\t20.0\tOL\tOL\tOL");
}

TEST(GraphExport, RangeOfPoints) {
    struct Case {
        bool all;
        const char* from;
        const char* to;
        int count;
        ExportRange::Status status;
        int first, last;
    };
    using R = ExportRange;
    const Case cases[] = {
        {true, "x", "y", 100, R::Ok, 1, 100},
        {false, "50", "10", 100, R::Ok, 10, 50},
        {false, "-3", "5", 100, R::Ok, 3, 5},
        {false, "0", "5", 100, R::Ok, 1, 5},
        {false, "0", "0", 100, R::Ok, 1, 0}, // an empty file
        {false, "5", "500", 100, R::Ok, 5, 100},
        {false, "101", "200", 100, R::Ok, 101, 100},
        {false, "102", "200", 100, R::BeyondLast, 102, 100},
        {false, "1", "12,5", 100, R::InvalidInteger, 1, 0},
        {false, "", "5", 100, R::InvalidInteger, 1, 0},
        {false, "-2147483648", "1", 100, R::Ok, 1, 100}, // no overflow in the sign
        {true, "", "", 0, R::Ok, 1, 0},
    };
    for (const Case& c : cases) {
        const ExportRange r = resolveExportRange(c.all, c.from, c.to, c.count);
        EXPECT_EQ(r.status, c.status) << c.from << ".." << c.to;
        if (c.status == R::InvalidInteger) continue;
        EXPECT_EQ(r.first, c.first) << c.from << ".." << c.to;
        EXPECT_EQ(r.last, c.last) << c.from << ".." << c.to;
    }
    EXPECT_EQ(exportRangeMessage(resolveExportRange(false, "a", "1", 5)), "invalid integer");
    EXPECT_FALSE(exportRangeMessage(resolveExportRange(false, "9", "9", 5)).isEmpty());
}

TEST(GraphExport, SaveDialogTypes) {
    const QString dot = graphSaveFilter(u'.');
    EXPECT_EQ(dot, "Graph file(*.ghf,only for Kavex)|*.GHF|TXT file(*.txt,data seperated by "
                   "tab)|*.TXT|EXCEL file format(*.CSV,seperated by comma)|*.CSV");
    // With a comma as decimal separator the comma-separated type is not offered.
    const QString comma = graphSaveFilter(u',');
    EXPECT_EQ(filterExtensions(comma), (QStringList{".GHF", ".TXT"}));
    EXPECT_EQ(filterExtensions(dot), (QStringList{".GHF", ".TXT", ".CSV"}));
    const auto filters = fileFiltersOf(dot);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[1].name, "TXT file(*.txt,data seperated by tab)");
    EXPECT_EQ(filters[1].patterns, "*.TXT");

    EXPECT_EQ(fileNameForType("run1.GHF", dot, 2), "run1.TXT");
    EXPECT_EQ(fileNameForType("/home/u/run1.GHF", dot, 3), "run1.CSV");
    EXPECT_EQ(fileNameForType("run1", dot, 1), "run1.GHF");
    EXPECT_EQ(fileNameForType("a.b.txt", dot, 1), "a.b.GHF");
    EXPECT_EQ(fileNameForType("run1.GHF", dot, 4), "");
    EXPECT_EQ(fileNameForType("run1.GHF", dot, 0), "");
    EXPECT_EQ(fileNameForType("run1.GHF", "All|*", 1), "");
    // At most five types are looked at.
    QString many;
    for (int i = 0; i < 7; ++i)
        many += QStringLiteral("T%1(*.ab%1)|*.AB%1|").arg(i);
    EXPECT_EQ(filterExtensions(many).size(), 5);

    EXPECT_EQ(lowerExtension("/x/Run1.GHF"), ".ghf");
    EXPECT_EQ(lowerExtension("run1.Csv"), ".csv");
    EXPECT_EQ(lowerExtension("run1"), "");
}
