// Table files and the table printout as plain functions: how lines are split and read, what a
// saved line looks like, which separator a name gets, how the table's date, time and reading
// cells turn into chart values, and the printout's lines.

#include "kavex/files/graphexport.h"
#include "kavex/files/tablefile.h"
#include "kavex/main/module.h"
#include "platform/chart/chartstate.h"
#include "support/test_support.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

using namespace kavex;

namespace {

QString fields(const QStringList& l) {
    return l.join(u'|');
}

QString rowsText(const std::vector<QStringList>& rows) {
    QStringList out;
    for (const QStringList& r : rows)
        out << fields(r);
    return out.join(u'/');
}

} // namespace

TEST(TableFile, SplittingALine) {
    struct Case {
        const char* line;
        const char* fields; // joined by "|"
    } const cases[] = {
        // A saved line ends with the separator; the same line without it gives the same row.
        {"2024/03/01\t10:00:00\t25.3\t-5.0\tOL\t100.0\t", "2024/03/01|10:00:00|25.3|-5.0|OL|100.0"},
        {"2024/03/01\t10:00:00\t25.3\t-5.0\tOL\t100.0", "2024/03/01|10:00:00|25.3|-5.0|OL|100.0"},
        // An empty text between two separators is an empty field, also at the start.
        {"a\t\tb\t", "a||b"},
        {"\ta\t", "|a"},
        // Only the text after the last separator is no field of its own when empty.
        {"a\t\t", "a|"},
        {"\t\t\t\t\t\t", "|||||"},
        // Fields after the sixth are dropped.
        {"1\t2\t3\t4\t5\t6\t7\t8\t", "1|2|3|4|5|6"},
        {"1\t2\t3\t4\t5\t6\t\t", "1|2|3|4|5|6"},
        // A short line fills only its first columns.
        {"x\ty", "x|y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fields(splitTableLine(QString::fromUtf8(c.line), u'\t')),
                  QString::fromUtf8(c.fields))
            << c.line;
    EXPECT_EQ(fields(splitTableLine("a,b,,c,", u',')), "a|b||c");
    // In a tab file a comma is part of the text.
    EXPECT_EQ(fields(splitTableLine("25,3\t1,0\t", u'\t')), "25,3|1,0");
}

TEST(TableFile, ReadingStopsAtTheFirstLineWithoutASeparator) {
    struct Case {
        const char* text;
        char separator;
        const char* rows; // rows joined by "/", fields by "|"
        bool cut;
    } const cases[] = {
        {"", '\t', "", false},
        // The first line holds no separator: no row at all.
        {"Date Time T1\r\na\tb\t\r\n", '\t', "", false},
        {"a\tb\t\r\nc\td\t\r\n", '\t', "a|b/c|d", false},
        // Lines after the first empty line are not read.
        {"a\tb\t\r\n\r\nc\td\t\r\n", '\t', "a|b", false},
        // LF alone and CR alone end lines too; no line end after the last line is fine.
        {"a\tb\nc\td\re\tf", '\t', "a|b/c|d/e|f", false},
        // The other separator does not count: a comma file read as tab-separated has no rows.
        {"a,b,c,\r\n", '\t', "", false},
        {"a,b,c,\r\nd,e\r\n", ',', "a|b|c/d|e", false},
    };
    for (const Case& c : cases) {
        TableTextReader reader(QString::fromUtf8(c.text), QChar(c.separator));
        std::vector<QStringList> rows;
        while (auto r = reader.next())
            rows.push_back(*r);
        EXPECT_EQ(rowsText(rows), QString::fromUtf8(c.rows)) << c.text;
        EXPECT_EQ(reader.lineCut(), c.cut) << c.text;
        // Once ended it stays ended.
        EXPECT_FALSE(reader.next().has_value());
    }
}

TEST(TableFile, ALineLongerThan179CharactersIsCutAndEndsTheReading) {
    const QString longField(200, u'x');
    const QString text = "a\t" + longField + "\t\r\nb\tc\t\r\n";
    TableTextReader reader(text, u'\t');
    const auto first = reader.next();
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->size(), 2);
    EXPECT_EQ((*first)[1], QString(177, u'x')); // 179 characters of the line: "a", tab, 177 x
    EXPECT_TRUE(reader.lineCut());
    EXPECT_FALSE(reader.next().has_value());

    // Exactly 179 characters are a whole line.
    const QString exact = "a\t" + QString(177, u'y');
    const auto rows = readTableText(exact + "\r\nb\tc\r\n", u'\t');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].size(), 177);
    // A line whose separator lies beyond the cut ends the reading without a row.
    EXPECT_TRUE(readTableText(QString(180, u'z') + "\tq\r\n", u'\t').empty());
}

TEST(TableFile, FilesAreDecodedAsUtf8OrTheLegacyCodePage) {
    EXPECT_EQ(decodeTableFile(QByteArray("\xEF\xBB\xBF"
                                         "25\xC2\xB0\t",
                                         8)),
              QStringLiteral(u"25\u00B0\t"));
    // Not UTF-8: Windows-1252, as the Windows program's files were written.
    EXPECT_EQ(decodeTableFile(QByteArray("25\xB0\t")), QStringLiteral(u"25\u00B0\t"));
}

TEST(TableFile, SavedLinesEndEveryCellWithTheSeparator) {
    // The empty table saved with "&All": one line of six separators.
    EXPECT_EQ(tableFileLine({}, u'\t'), "\t\t\t\t\t\t\r\n");
    EXPECT_EQ(tableFileLine({"", "", "", "", "", ""}, u','), ",,,,,,\r\n");
    EXPECT_EQ(tableFileLine({"2024/03/01", "10:00:00", "25.3", "-5.0", "OL", "100.0"}, u','),
              "2024/03/01,10:00:00,25.3,-5.0,OL,100.0,\r\n");
    // Cells are written as they stand; a seventh is not part of the file.
    EXPECT_EQ(tableFileLine({"a b", "", "x", "", "", "", "extra"}, u'\t'), "a b\t\tx\t\t\t\t\r\n");

    // A saved line reads back as the same six cells.
    const QStringList cells{"2024/03/01", "10:00:00", "", "-5.0", "OL", "100.0"};
    for (QChar sep : {QChar(u'\t'), QChar(u',')}) {
        const auto rows = readTableText(tableFileLine(cells, sep), sep);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], cells);
    }
}

TEST(TableFile, FileKindsAndSeparatorsByName) {
    struct Case {
        const char* name;
        SingleFileKind open;
        char saveSeparator;
    } const cases[] = {
        {"/d/run1.txt", SingleFileKind::TabTable, '\t'},
        {"/d/run1.TXT", SingleFileKind::TabTable, '\t'},
        {"/d/run1.csv", SingleFileKind::CommaTable, ','},
        {"/d/run1.CsV", SingleFileKind::CommaTable, ','},
        {"/d/run1.GHF", SingleFileKind::Graph, '\t'},
        {"/d/run1.ch4", SingleFileKind::Other, '\t'},
        {"/d/run1", SingleFileKind::Other, '\t'},
        // The save looks only at the last three characters.
        {"/d/datacsv", SingleFileKind::Other, ','},
        {"/d/data.csv.txt", SingleFileKind::TabTable, '\t'},
        {"/d/data.txt.csv", SingleFileKind::CommaTable, ','},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(singleFileKind(c.name), c.open) << c.name;
        EXPECT_EQ(tableSaveSeparator(c.name), QChar(c.saveSeparator)) << c.name;
    }
}

TEST(TableFile, DialogTexts) {
    EXPECT_EQ(tableSaveFilter(u'.'),
              "TXT file(*.txt,data seperated by tab)|*.TXT                             "
              "|EXCEL file format(*.CSV,seperated by comma) |*.CSV");
    EXPECT_EQ(tableSaveFilter(u','), " TXT file(*.txt,data seperated by tab) |*.TXT");
    const auto types = fileFiltersOf(tableSaveFilter(u'.'));
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, "TXT file(*.txt,data seperated by tab)");
    EXPECT_EQ(types[0].patterns, "*.TXT");
    EXPECT_EQ(types[1].patterns, "*.CSV");
    EXPECT_EQ(filterExtensions(tableSaveFilter(u'.')), (QStringList{".TXT", ".CSV"}));
    EXPECT_EQ(openSingleFileCaption(u'.'), "Open single data file(*.TXT,*.CSV,*.GHF)");
    EXPECT_EQ(openSingleFileCaption(u','), "Open single data flle(*.TXT,*.GHF)");
    EXPECT_EQ(tableHeader(), (QStringList{"No", "Date", "Time", "T1", "T2", "T3", "T4"}));
}

TEST(TableFile, DateAndTimeCellsAsATimeStamp) {
    auto days = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return toTDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC));
    };
    struct Case {
        const char* date;
        const char* time;
        std::optional<double> expected;
    } const cases[] = {
        {"2024/03/01", "10:00:00", days(2024, 3, 1, 10, 0, 0)},
        {"2024/3/1", "9:05:07", days(2024, 3, 1, 9, 5, 7)},
        {"1999/12/31", "23:59:59", days(1999, 12, 31, 23, 59, 59)},
        {"2024/03/01", "10:00", days(2024, 3, 1, 10, 0, 0)},
        {"2024/03/01", "10:00:00.250", days(2024, 3, 1, 10, 0, 0, 250)},
        {"2024/03/01", "", days(2024, 3, 1, 0, 0, 0)},
        {" 2024/03/01 ", " 10:00:00 ", days(2024, 3, 1, 10, 0, 0)},
        // A time of day in a daylight-saving gap of some zone is still just that time.
        {"2024/03/31", "02:30:00", days(2024, 3, 31, 2, 30, 0)},
        {"1899/12/30", "12:00:00", 0.5},
        {"", "10:00:00", std::nullopt},
        {"2024-03-01", "10:00:00", std::nullopt},
        {"24/03/01", "10:00:00", std::nullopt},
        {"2024/02/30", "10:00:00", std::nullopt},
        {"2024/03/01", "24:00:00", std::nullopt},
        {"2024/03/01", "10:60:00", std::nullopt},
        {"2024/03/01", "10", std::nullopt},
        {"2024/03/01", "10:00:00 PM", std::nullopt},
        {"2024/03/01x", "10:00:00", std::nullopt},
        {"OL", "OL", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = tableTimeStamp(c.date, c.time);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.date << " " << c.time;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9) << c.date << " " << c.time;
        }
    }
    EXPECT_EQ(invalidDateTimeMessage("2024/13/01", "10:00:00"),
              "'2024/13/01 10:00:00' is not a valid date and time");
}

TEST(TableFile, ReadingCellsAsChartValues) {
    struct Case {
        const char* cell;
        std::optional<double> expected;
    } const cases[] = {
        {"OL", 9999.0},
        {"25.3", 25.3},
        {"-5.0", -5.0},
        {" 12 ", 12.0},
        {"+3", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e2", 100.0},
        {"-1.5E-1", -0.15},
        // The decimal separator is always ".".
        {"12,5", std::nullopt},
        {"", std::nullopt},
        {"ol", std::nullopt},
        {" OL", std::nullopt},
        {"+OL", std::nullopt},
        {"12-", std::nullopt},
        {"1.2.3", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        {"25.3\t", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = tableReadingValue(c.cell);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.cell;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.cell;
        }
    }
}

TEST(TableFile, ABadCellEndsItsRowButKeepsWhatCameBefore) {
    plat::ChartState chart;
    chart.setSubsets(4);
    chart.setPoints(3);
    chart.resetData();
    EXPECT_TRUE(applyTableRow(chart, 0, {"1", "2024/03/01", "10:00:00", "1.0", "OL", "3", "4"}));
    EXPECT_FALSE(applyTableRow(chart, 1, {"2", "2024/03/01", "10:00:01", "5.5", "12,5", "7", "8"}));
    EXPECT_FALSE(applyTableRow(chart, 2, {"3", "2024/03/01", "later", "9", "9", "9", "9"}));

    const double t0 = *tableTimeStamp("2024/03/01", "10:00:00");
    for (int s = 0; s < 4; ++s)
        EXPECT_DOUBLE_EQ(chart.x(s, 0), t0);
    EXPECT_FLOAT_EQ(chart.y(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(chart.y(1, 0), 9999.0f);
    EXPECT_FLOAT_EQ(chart.y(3, 0), 4.0f);
    // Row 2: time stamp and T1 kept, T2 bad, T3 and T4 never written.
    EXPECT_DOUBLE_EQ(chart.x(3, 1), *tableTimeStamp("2024/03/01", "10:00:01"));
    EXPECT_FLOAT_EQ(chart.y(0, 1), 5.5f);
    EXPECT_TRUE(chart.isNull(chart.y(1, 1)));
    EXPECT_TRUE(chart.isNull(chart.y(2, 1)));
    // Row 3: nothing.
    EXPECT_EQ(chart.x(0, 2), 0.0);
    EXPECT_TRUE(chart.isNull(chart.y(0, 2)));
}

TEST(TableFile, AGraphExportComesBackAsTheSameGraph) {
    // Points a second apart from 23:59:58, one value per channel out of range.
    plat::ChartState source;
    source.setSubsets(4);
    source.setPoints(4);
    const double start = *tableTimeStamp("2023/12/31", "23:59:58");
    const float values[4][4] = {{25.34f, -5.0f, 1370.0f, 9999.0f},
                                {25.36f, -5.05f, 1370.1f, 0.0f},
                                {-199.96f, 100.0f, 0.04f, -0.04f},
                                {12.25f, 12.35f, -12.25f, 3.0f}};
    for (int p = 0; p < 4; ++p) {
        source.setX(-1, p, start + p / 86400.0 + 0.0004 / 86400.0);
        for (int c = 0; c < 4; ++c)
            source.setY(c, p, values[p][c]);
    }
    ExportRange all;
    all.first = 1;
    all.last = 4;
    const QString text =
        QString::fromUtf8(exportText(source, all, u'\t', TemperatureUnit::Celsius, u'.'));
    const auto rows = readTableText(text, u'\t');
    ASSERT_EQ(rows.size(), 4u);

    plat::ChartState back;
    back.setSubsets(4);
    back.setPoints(4);
    back.resetData();
    for (int p = 0; p < 4; ++p) {
        QStringList cells{QString::number(p + 1)};
        cells << rows[size_t(p)];
        ASSERT_TRUE(applyTableRow(back, p, cells)) << cells.join(u' ').toStdString();
        // The same second.
        EXPECT_EQ(std::llround(back.x(0, p) * 86400.0), std::llround(start * 86400.0) + p) << p;
        for (int c = 0; c < 4; ++c) {
            const float v = values[p][c];
            const bool ol = v > 1370.0f || v < -200.0f;
            if (ol)
                EXPECT_EQ(back.y(c, p), 9999.0f) << p << "," << c;
            else
                EXPECT_NEAR(back.y(c, p), v, 0.05 + 1e-4) << p << "," << c;
        }
    }
    // The last row's date changed with the year.
    EXPECT_EQ(rows[3][0], "2024/01/01");
}

TEST(TablePrint, LinesPadTwoBlanksPerMissingCharacter) {
    const QString header = tablePrintLine({"No", "Date", "Time", "T1", "T2", "T3", "T4"});
    EXPECT_EQ(header, "No" + QString(16, u' ') + "Date" + QString(12, u' ') + "Time" +
                          QString(26, u' ') + "T1" + QString(16, u' ') + "T2" + QString(16, u' ') +
                          "T3" + QString(16, u' ') + "T4" + QString(16, u' '));
    // A text as long as its column or longer gets one blank, so cells never run together.
    const QString row =
        tablePrintLine({"1", "2024/03/01", "10:00:00", "1234567890", "12345678901", "", "OL"});
    EXPECT_EQ(row, "1" + QString(18, u' ') + "2024/03/01 " + "10:00:00" + QString(18, u' ') +
                       "1234567890 " + "12345678901 " + QString(20, u' ') + "OL" +
                       QString(16, u' '));
    // The Time column is 17 wide.
    EXPECT_EQ(tablePrintLine({"", "", "1234567890123456", "12345678901234567"}),
              QString(20, u' ') + QString(20, u' ') + "1234567890123456  " + "12345678901234567 ");
}

TEST(TablePrint, EveryLineOfAPageLiesOnThePage) {
    struct Case {
        double page, line;
        int perPage;
    } const cases[] = {
        {100, 10, 9}, {105, 10, 9}, {99.9, 10, 8}, {20, 10, 1}, {5, 10, 1}, {100, 0, 1},
    };
    for (const Case& c : cases) {
        const int n = tablePrintLinesPerPage(c.page, c.line);
        EXPECT_EQ(n, c.perPage) << c.page << "/" << c.line;
        if (c.line > 0 && c.page >= 2 * c.line) {
            EXPECT_LE((n + 1) * c.line, c.page + 1e-9);
        }
    }
}
