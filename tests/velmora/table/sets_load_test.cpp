// Loading a set back from the mode logs: a logger set from mode1.log, a real-time or
// opened-file set from mode0.log or mode2.log.
#include "platform/vbfmt.h"
#include "sets_fixture.h"
#include "velmora/link/frames.h"
#include "velmora/shell/fmloading.h"

#include <QProgressBar>

using namespace velmora;

namespace {

// ---- logger sets ----

struct Channel {
    int low = 0, high = 0, extra = 0;
};
const Channel kPlusOL{255, 127, 255};
const Channel kMinusOL{255, 255, 255};

// Builds one logger line: the quoted set name, the record number unquoted, then each value quoted,
// so loggerLine("a", 2, {"1", "2"}) gives "a",2,"1","2" with the quotes. The later test that
// renumbers a record relies on this exact `"name",no,` prefix.
QString loggerLine(const QString& name, int no, const QStringList& values) {
    QString line = "\"" + name + "\"," + QString::number(no);
    for (const QString& v : values)
        line += ",\"" + v + "\"";
    return line;
}

// h0..h13: types, status (channel code), interval seconds and minutes (BCD bytes as decimal),
// marker, units, start second .. year as two digits each.
QString header(const QString& name, int types12, int status, int intervalByte, int units12,
               const QStringList& start) {
    // Eight header values come before the start fields. h1, h4 and h7 are always "0", and h5 is
    // always "193". The six start fields run from second up to year, so {"45", "59", "23", "28",
    // "02", "23"} reads as 23:59:45 on 2023/02/28.
    QStringList v = {QString::number(types12),      "0", QString::number(status),
                     QString::number(intervalByte), "0", "193",
                     QString::number(units12),      "0"};
    v << start;
    return loggerLine(name, 0, v);
}

QString reading(const QString& name, int no, Channel t1, Channel t2 = {}, Channel t3 = {},
                Channel t4 = {}) {
    // T2 and T4 take their extra byte first, while T1 and T3 take it last. Two "0" values close
    // each record. In these tests {253, 0, 0} shows as 25.3, {100, 0, 0} as 10.0 and {100, 0x80,
    // 0} as -10.0.
    int b[12] = {t1.low, t1.high, t1.extra, t2.extra, t2.low, t2.high,
                 t3.low, t3.high, t3.extra, t4.extra, t4.low, t4.high};
    QStringList v;
    for (int x : b)
        v << QString::number(x);
    v << "0"
      << "0";
    return loggerLine(name, no, v);
}

// A set of n records of 20.0 on T1 only, one second apart.
QStringList plainSet(const QString& name, int n) {
    // Type, status and unit codes are all 0, the interval byte is 1 and the start is 12:00:00 on
    // 05/03/24. The records are numbered 1..n, so the damaged-lines test expects the times
    // 12:00:00, 12:00:01 and so on.
    QStringList lines = {header(name, 0, 0x00, 1, 0, {"00", "00", "12", "05", "03", "24"})};
    for (int i = 1; i <= n; ++i)
        lines << reading(name, i, {200, 0, 0});
    return lines;
}

// Setting the mode after the base SetUp makes click() load from the logger log rather than the
// real-time one.
class LoggerLoad : public DataSetsTest {
protected:
    void SetUp() override {
        DataSetsTest::SetUp();
        Module1.work_mode = kModeLogger;
    }

    // Each load ends with the list, grid, file and logger commands and the channel labels enabled
    // again and the loading form unloaded. This holds whether the load finished, was cut short or
    // found no log.
    void expectCommandsEnabled() {
        EXPECT_TRUE(grid->List1->Enabled());
        EXPECT_TRUE(g->Enabled());
        for (const char* name : {"mnopen", "mnsave", "mnprint", "mnDataLoin"})
            EXPECT_TRUE(main->menu(name)->Enabled()) << name;
        for (const char* key : {"open", "save", "print", "arr", "comin"})
            EXPECT_TRUE(main->toolButton(key)->isEnabled()) << key;
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(grid->Label2[size_t(k)]->Enabled());
            EXPECT_TRUE(grid->Label3[size_t(k)]->Enabled());
        }
        EXPECT_FALSE(forms::FmLoading.isLoaded());
    }
};

// Types 0x10 give T1 type 0 and T2 type 1, and units 0x10 give T1 °C and T2 °F. Status 0x10 turns
// on T1, T2 and their difference. Interval 0x30 gives 30 s, so record 2 falls 30 s after 23:59:45
// on a 28-day February: 00:00:15 on 03/01.
TEST_F(LoggerLoad, HeaderGivesTypesUnitsChannelsAndTimes) {
    const QString name = "001_20230228_235945";
    // T1 K in C, T2 J in F; code "01"; 30 s; 23:59:45 on 28 February 2023.
    writeLog(kModeLogger,
             {header(name, 0x10, 0x10, 0x30, 0x10, {"45", "59", "23", "28", "02", "23"}),
              reading(name, 1, {253, 0, 0}, kMinusOL),
              reading(name, 2, {100, 0x80, 0}, {100, 0, 0})});
    // The record count for the set numbered 1. The third-set test likewise sets one count per set
    // number.
    Module1.logger_rec_count[1] = 2;
    // These three texts belong to the absent T3 and T4. The limit boxes must keep theirs, while
    // the T3 unit caption must be cleared.
    options->Text4[0]->setText_("7");
    options->Text5[1]->setText_("10");
    grid->Label7[2]->setCaption("S");
    listItems({"***", name});

    // A title item moves the selection on to its set's name. That set is loaded once, not once for
    // the title and again for the selected name.
    click(0); // the title: the set loads and its name is selected, once
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(grid->List1->ListIndex(), 1);
    EXPECT_EQ(grid->set_key, name);

    const QString degC = deg_label(0);
    // The table holds the header row, one row per record and one trailing empty row.
    ASSERT_EQ(g->Rows(), 4);
    const QStringList row1 = {"0001", "2023/02/28", "23:59:45", "25.3", "-OL",
                              "OFF",  "OFF",        "OFF",      "OFF",  degC};
    const QStringList row2 = {"0002", "2023/03/01", "00:00:15", "-10.0", "10.0",
                              "OFF",  "OFF",        "OFF",      "OFF",   degC};
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(g->TextMatrix(1, c), row1[c]) << c;
        EXPECT_EQ(g->TextMatrix(2, c), row2[c]) << c;
    }
    EXPECT_EQ(g->TextMatrix(3, 0), "");

    EXPECT_EQ(Module1.ch_type[0], 0);
    EXPECT_EQ(Module1.ch_type[1], 1);
    EXPECT_EQ(Module1.ch_unit[0], 0);
    EXPECT_EQ(Module1.ch_unit[1], 1);
    EXPECT_EQ(Module1.ch_on, (std::array<int16_t, 4>{kTrue, kTrue, kFalse, kFalse}));
    EXPECT_EQ(Module1.diff12_on, kTrue);
    EXPECT_EQ(Module1.diff34_on, kFalse);
    EXPECT_EQ(Module1.rec_interval, 30);
    EXPECT_EQ(Module1.logger_year, 2023);
    EXPECT_EQ(grid->month_days[1], 28);
    // raw_reading and shown_reading hold the last record read, here T1 of record 2.
    EXPECT_EQ(Module1.raw_reading[0], "-10");
    EXPECT_EQ(Module1.shown_reading[0], "-10.0");
    EXPECT_EQ(grid->Label7[0]->Caption(), "K");
    EXPECT_EQ(grid->Label7[1]->Caption(), "J");
    EXPECT_EQ(grid->Label7[2]->Caption(), "");
    EXPECT_EQ(grid->Label7[3]->Caption(), "");

    // The present channels' limit boxes get their ranges; the others keep their texts.
    const auto k = *frames::rangeOf(0, 0);
    const auto jF = *frames::rangeOf(1, 1);
    EXPECT_EQ(options->Text2[0]->Text(), "1372");
    EXPECT_EQ(options->Text2[1]->Text(), vb::CStrSingle(k.lo));
    EXPECT_EQ(options->Text3[0]->Text(), vb::CStrSingle(jF.hi));
    EXPECT_EQ(options->Text3[1]->Text(), vb::CStrSingle(jF.lo));
    // T3 and T4 are off, so their boxes keep the texts set before the load.
    EXPECT_EQ(options->Text4[0]->Text(), "7");
    EXPECT_EQ(options->Text5[1]->Text(), "10");

    expectCommandsEnabled();
}

// The difference column shows "+OL" when either side of it is overloaded, whatever the sign, and
// 25.0 - 10.0 gives 15.0. 23:59:45 on 28 February 2024 plus 30 s lands on 29 February, and
// month_days[1] becomes 29.
TEST_F(LoggerLoad, OverloadsDifferencesAndALeapDay) {
    const QString name = "001_20240228_235945";
    writeLog(kModeLogger,
             {header(name, 0, 0x10, 0x30, 0, {"45", "59", "23", "28", "02", "24"}),
              reading(name, 1, kPlusOL, {200, 0, 0}), reading(name, 2, {250, 0, 0}, kMinusOL),
              reading(name, 3, {250, 0, 0}, {100, 0, 0})});
    listItems({"***", name});
    // Clicking the name itself loads the set, just as clicking its title does.
    click(1);
    EXPECT_EQ(column(3), QStringList({"+OL", "25.0", "25.0"}));
    EXPECT_EQ(column(4), QStringList({"20.0", "-OL", "10.0"}));
    EXPECT_EQ(column(7), QStringList({"+OL", "+OL", "15.0"}));
    EXPECT_EQ(column(1), QStringList({"2024/02/28", "2024/02/29", "2024/02/29"}));
    EXPECT_EQ(column(2), QStringList({"23:59:45", "00:00:15", "00:00:45"}));
    EXPECT_EQ(grid->month_days[1], 29);
}

// The three sets are 001_20240305_120001 to 003_..._120003, with T1 readings of 21.0, 22.0 and
// 23.0. The list holds a title and a name per set, so item 4 is the third title and the selection
// lands on 5.
TEST_F(LoggerLoad, TheThirdSetOfAFile) {
    QStringList lines;
    for (int set = 1; set <= 3; ++set) {
        const QString name = QStringLiteral("00%1_20240305_12000%1").arg(set);
        for (QString line : plainSet(name, 3)) {
            // Each set its own readings, so the rows tell the sets apart.
            lines << line.replace("\"200\"", QStringLiteral("\"%1\"").arg(200 + 10 * set));
        }
        Module1.logger_rec_count[size_t(set)] = 3;
        listItems({"***", name});
    }
    writeLog(kModeLogger, lines);
    QList<int> progress;
    QObject::connect(forms::FmLoading->ProgressBar1->bar(), &QProgressBar::valueChanged,
                     [&progress](int v) { progress << v; });

    click(4);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(grid->List1->ListIndex(), 5);
    EXPECT_EQ(column(3), QStringList({"23.0", "23.0", "23.0"}));
    // The bar counts every line against the set's three records: it is full within the first
    // set and stays so.
    ASSERT_FALSE(progress.isEmpty());
    // 10000 is the bar's full value. It must be reached exactly once and not set again for later
    // lines.
    EXPECT_EQ(progress.back(), 10000);
    EXPECT_EQ(progress.count(10000), 1);
    expectCommandsEnabled();
}

// Set 001_a's only record is renumbered 9999. Loading 002_b must still read both of its records,
// which gives a header, two rows and the trailing row.
TEST_F(LoggerLoad, AFullSetBeforeItDoesNotEndTheLoadOfALaterSet) {
    // Only the header and the last record of the full set are needed to show the rule.
    QStringList full = plainSet("001_a", 1);
    full.last().replace("\"001_a\",1,", "\"001_a\",9999,");
    writeLog(kModeLogger, full + plainSet("002_b", 2));
    listItems({"***", "001_a", "***", "002_b"});
    click(3);
    EXPECT_EQ(g->Rows(), 4);
}

// With one record a division, the page count follows 25 divisions a page: 250 records end on page
// 10 and 251 on page 11. The grid is scrolled so the last rows show, with TopRow capped by
// maxTopRow.
TEST_F(LoggerLoad, LastPageAndScrolledToTheEnd) {
    writeLog(kModeLogger, plainSet("001_a", 250) + plainSet("002_b", 251));
    listItems({"***", "001_a", "***", "002_b"});
    forms::frmgraph2->Text1[2]->setText_("1");
    click(1);
    EXPECT_EQ(g->Rows(), 252);
    EXPECT_EQ(forms::frmgraph2->Text1[0]->Text(), "10");
    EXPECT_GT(g->TopRow(), 1);
    EXPECT_EQ(g->TopRow(), std::min(g->Rows() - 6, g->maxTopRow()));
    click(3);
    EXPECT_EQ(forms::frmgraph2->Text1[0]->Text(), "11");

    // A short set does not scroll.
    writeLog(kModeLogger, plainSet("003_c", 2));
    listItems({"***", "003_c"});
    // The list already holds four items, so item 5 is 003_c's name.
    click(5);
    EXPECT_EQ(g->TopRow(), 1);
    EXPECT_EQ(forms::frmgraph2->Text1[0]->Text(), "1");
}

TEST_F(LoggerLoad, DamagedAndLostLinesCostOnlyThemselves) {
    const QString name = "001_a";
    QStringList lines = plainSet(name, 6);
    lines[3] = lines[3].left(lines[3].size() - 3); // record 3 cut off
    lines[4].replace("\"200\"", "\"x\"");          // record 4: T1 bytes that are no bytes
    lines.insert(2, "garbage");
    lines.insert(2, "");
    writeLog(kModeLogger, lines);
    listItems({"***", name});
    click(1);

    // Every record stays in its own row, and the times follow the record numbers.
    ASSERT_EQ(g->Rows(), 8);
    EXPECT_EQ(column(0), QStringList({"0001", "0002", "", "0004", "0005", "0006"}));
    EXPECT_EQ(column(2),
              QStringList({"12:00:00", "12:00:01", "", "12:00:03", "12:00:04", "12:00:05"}));
    EXPECT_EQ(column(3), QStringList({"20.0", "20.0", "", "???.?", "20.0", "20.0"}));
    expectCommandsEnabled();
}

// The clock task runs at the current tick, so it fires while the load is still reading. The load
// then stops before all 50 records reach the table, since 50 rows plus 2 would be 52.
TEST_F(LoggerLoad, ACloseDuringTheLoadEndsIt) {
    writeLog(kModeLogger, plainSet("001_a", 50));
    listItems({"***", "001_a"});
    // What Close does to the load: it closes the log's number and leaves the mode.
    clock.at(clock.ticks(), [] {
        plat::FileClose(Module1.log_file_no);
        Module1.work_mode = kModeIdle;
    });
    click(1);
    EXPECT_EQ(loads, 1);
    EXPECT_LT(g->Rows(), 52);
    expectCommandsEnabled();
}

// A logger load without its log leaves only the header and trailing row and shows no dialog. The
// real-time case below does report it.
TEST_F(LoggerLoad, AMissingLogLeavesAnEmptyTable) {
    listItems({"***", "001_a"});
    click(1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 3), "");
    EXPECT_TRUE(dialogs.shown.empty());
    expectCommandsEnabled();
}

// A type code of 7 and a unit code of 5 fall outside the tables. The earlier type, unit, caption
// and ranges stay, but T1 is still on and its reading still shows.
TEST_F(LoggerLoad, TypesAndUnitsBeyondTheTablesAreNotTaken) {
    Module1.ch_type[0] = 2;
    Module1.ch_unit[0] = 1;
    Module1.range_hi[0] = 123;
    Module1.range_lo[0] = -12;
    grid->Label7[0]->setCaption("T");
    // T1 type 7, unit 5.
    writeLog(kModeLogger,
             {header("001_a", 0x87, 0x00, 1, 0x05, {"00", "00", "12", "05", "03", "24"}),
              reading("001_a", 1, {200, 0, 0})});
    listItems({"***", "001_a"});
    click(1);
    EXPECT_EQ(Module1.ch_type[0], 2);
    EXPECT_EQ(Module1.ch_unit[0], 1);
    EXPECT_EQ(grid->Label7[0]->Caption(), "T");
    EXPECT_EQ(Module1.range_hi[0], 123.0f);
    EXPECT_EQ(options->Text2[0]->Text(), "123");
    EXPECT_EQ(options->Text2[1]->Text(), "-12");
    EXPECT_EQ(Module1.ch_on[0], kTrue);
    EXPECT_EQ(g->TextMatrix(1, 3), "20.0");
    EXPECT_EQ(g->TextMatrix(1, 9), ""); // no unit to name
}

// The set numbered 100 comes first in the log. Loading 1000_... must find only its own two
// records.
TEST_F(LoggerLoad, SetsNumberedFromAThousandLoad) {
    const QString name = "1000_20240305_120000";
    writeLog(kModeLogger, plainSet("100_20240305_120000", 1) + plainSet(name, 2));
    listItems({"***", name});
    click(1);
    EXPECT_EQ(g->Rows(), 4);
}

// ---- real-time and opened-file sets ----

class SetLoad : public DataSetsTest {
protected:
    // Real-time mode makes click() load from the real-time log and judge the run, pause and stop
    // commands.
    void SetUp() override {
        DataSetsTest::SetUp();
        Module1.work_mode = kModeRealTime;
    }

    void expectCommandsEnabled() {
        EXPECT_TRUE(grid->List1->Enabled());
        EXPECT_TRUE(g->Enabled());
        for (const char* name : {"mnopen", "mnsave", "mnprint", "mnrun", "mnpause", "mnstop"})
            EXPECT_TRUE(main->menu(name)->Enabled()) << name;
        for (const char* key : {"open", "save", "print", "start", "pause", "stop"})
            EXPECT_TRUE(main->toolButton(key)->isEnabled()) << key;
        EXPECT_TRUE(grid->Label2[0]->Enabled());
        EXPECT_TRUE(grid->Label3[3]->Enabled());
    }
};

// The records of the two sets are interleaved in the log. Loading 002_b keeps only its three, in
// log order, while set_name and the types still come from the last line read.
TEST_F(SetLoad, TheTitleItemLoadsItsSetOnce) {
    writeLog(kModeRealTime, {record("001_a", 1, "20.0", "K"), record("002_b", 1, "30.0", "J"),
                             record("001_a", 2, "21.0", "K"), record("002_b", 2, "31.0", "J"),
                             record("002_b", 3, "32.0", "J"), record("001_a", 3, "22.0", "K")});
    listItems({"A", "001_a", "B", "002_b"});
    click(2);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(grid->List1->ListIndex(), 3);
    EXPECT_EQ(grid->set_key, "002_b");
    EXPECT_EQ(grid->log_path, logPath(kModeRealTime));
    EXPECT_EQ(column(3), QStringList({"30.0", "31.0", "32.0"}));
    EXPECT_EQ(column(0), QStringList({"0001", "0002", "0003"}));
    EXPECT_EQ(g->Rows(), 5);
    EXPECT_EQ(g->TextMatrix(4, 3), "");
    EXPECT_EQ(Module1.set_name, "001_a"); // the last record read, of whatever set
    EXPECT_EQ(Module1.ch_type[0], 1);
    EXPECT_EQ(Module1.ch_on, (std::array<int16_t, 4>{kTrue, kFalse, kFalse, kFalse}));
    expectCommandsEnabled();

    click(3);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(column(3), QStringList({"30.0", "31.0", "32.0"}));

    // With nothing selected the key of the last load is loaded again.
    Module1.list_lock = kTrue;
    click(-1);
    Module1.list_lock = kFalse;
    g->setTextMatrix(1, 3, "x");
    grid->load_set();
    EXPECT_EQ(column(3), QStringList({"30.0", "31.0", "32.0"}));
}

// In file mode there are no title items, so the selection stays on 0. Every "data" record in the
// log fills one table, and the T1 caption comes from the last record, which holds J.
TEST_F(SetLoad, OpenedFilesOfTheSameNameLoadAsOneTable) {
    Module1.work_mode = kModeFile;
    writeLog(kModeFile, {record("data", 1, "20.0", "K"), record("data", 2, "21.0", "K"),
                         record("other", 1, "5.0", "T"), record("data", 1, "30.0", "J"),
                         record("data", 2, "31.0", "J"), record("data", 3, "32.0", "J")});
    listItems({"data", "other", "data"});
    click(0);
    EXPECT_EQ(grid->List1->ListIndex(), 0);
    EXPECT_EQ(column(3), QStringList({"20.0", "21.0", "30.0", "31.0", "32.0"}));
    EXPECT_EQ(grid->Label7[0]->Caption(), "J");
    EXPECT_EQ(grid->log_path, logPath(kModeFile));
}

// The first record decides which channels are on. The last record's letters decide the types: K
// gives 0 and T gives 2. The lowercase "k" and the empty letter leave T3 and T4 at their earlier
// type 3, and T1's ranges are zeroed while its boxes keep their texts.
TEST_F(SetLoad, PresenceFromTheFirstRowTypesFromTheLast) {
    Module1.ch_type = {3, 3, 3, 3};
    Module1.ch_unit = {0, 0, 0, 0};
    options->Text2[0]->setText_("111");
    options->Text2[1]->setText_("-111");
    writeLog(kModeRealTime, {record("001_a", 1, "OFF", "", "25.0", "J", "30.0", "K", "OFF", ""),
                             record("001_a", 2, "20.0", "K", "26.0", "T", "31.0", "k", "OFF", "")});
    listItems({"A", "001_a"});
    click(1);
    // T1 is off because its first cell is, though a later row holds a reading.
    EXPECT_EQ(Module1.ch_on, (std::array<int16_t, 4>{kFalse, kTrue, kTrue, kFalse}));
    EXPECT_EQ(Module1.range_hi[0], 0.0f);
    EXPECT_EQ(Module1.range_lo[0], 0.0f);
    EXPECT_EQ(options->Text2[0]->Text(), "111");
    EXPECT_EQ(options->Text2[1]->Text(), "-111");
    EXPECT_EQ(Module1.diff12_on, kFalse);
    EXPECT_EQ(Module1.diff34_on, kFalse);
    // Types come from the last row's letters; "k" and "" are no letters.
    EXPECT_EQ(Module1.ch_type, (std::array<int16_t, 4>{0, 2, 3, 3}));
    const auto t = *frames::rangeOf(2, 0);
    EXPECT_EQ(Module1.range_hi[1], t.hi);
    EXPECT_EQ(options->Text3[0]->Text(), vb::CStrSingle(t.hi));
    EXPECT_EQ(options->Text3[1]->Text(), vb::CStrSingle(t.lo));
    const auto e = *frames::rangeOf(3, 0);
    EXPECT_EQ(options->Text4[0]->Text(), vb::CStrSingle(e.hi));
}

TEST_F(SetLoad, LastPageInRealTimeAndForOpenedFiles) {
    // Each case gives the mode, how many records are written and the page expected afterwards.
    struct Case {
        int mode;
        int rows;
        const char* page;
    };
    // 50 rows at 2 records a division fill one page exactly: the real-time graph goes on to
    // the next, empty page.
    const Case cases[] = {{kModeRealTime, 50, "2"},
                          {kModeFile, 50, "1"},
                          {kModeRealTime, 51, "2"},
                          {kModeFile, 51, "2"}};
    for (const Case& c : cases) {
        QStringList lines;
        for (int i = 1; i <= c.rows; ++i)
            lines << record("set", i, "20.0", "K");
        writeLog(c.mode, lines);
        // The mode is set after writeLog, which takes the mode as its own argument.
        Module1.work_mode = int16_t(c.mode);
        grid->List1->Clear();
        // Only the real-time list has a title item before the name, so its name is item 1.
        listItems(c.mode == kModeFile ? QStringList{"set"} : QStringList{"***", "set"});
        GraphWindow& graph = c.mode == kModeFile ? static_cast<GraphWindow&>(*forms::frmgraph2)
                                                 : static_cast<GraphWindow&>(*forms::frmGraph);
        graph.Text1[2]->setText_("2");
        click(c.mode == kModeFile ? 0 : 1);
        EXPECT_EQ(graph.Text1[0]->Text(), c.page) << c.mode << " " << c.rows;
        EXPECT_GT(g->TopRow(), 1);
    }
    // A records-a-division box cannot hold 0 while the table has rows: it becomes 1.
    forms::frmgraph2->Text1[2]->setText_("0");
    EXPECT_EQ(forms::frmgraph2->Text1[2]->Text(), "1");
}

TEST_F(SetLoad, ASetWithoutRecordsOrLogIsReported) {
    // Both a log without the set and no log at all must give the same single dialog. Each case
    // also clears the values, resets the page to "0" and keeps ch_on and ch_type.
    for (bool withLog : {true, false}) {
        if (withLog)
            writeLog(kModeRealTime, {record("other", 1, "20.0", "K")});
        else
            QFile::remove(logPath(kModeRealTime));
        grid->List1->Clear();
        listItems({"A", "001_a"});
        Module1.ch_on = {kTrue, kTrue, kFalse, kFalse};
        Module1.ch_type = {4, 4, 4, 4};
        for (int k = 0; k < 4; ++k)
            grid->Label20[size_t(k)]->setCaption("9.0");
        forms::frmGraph->Text1[0]->setText_("3");
        dialogs.shown.clear();
        // The dialog is given an OK answer in advance, so showing it does not block the test.
        dialogs.answer(plat::vbOK);
        click(1);
        ASSERT_EQ(dialogs.shown.size(), 1u) << withLog;
        EXPECT_EQ(dialogs.shown[0].text, "No data in this set.");
        EXPECT_EQ(dialogs.shown[0].title, kAppTitle);
        EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly);
        EXPECT_EQ(g->Rows(), 2);
        EXPECT_EQ(grid->Label20[0]->Caption(), "");
        EXPECT_EQ(forms::frmGraph->Text1[0]->Text(), "0");
        EXPECT_EQ(Module1.ch_on, (std::array<int16_t, 4>{kTrue, kTrue, kFalse, kFalse}));
        EXPECT_EQ(Module1.ch_type, (std::array<int16_t, 4>{4, 4, 4, 4}));
        expectCommandsEnabled();
    }
}

// Record 2 loses its last four characters, followed by an empty line and a line with only a name
// and a number. Only records 1 and 3 reach the table.
TEST_F(SetLoad, DamagedLinesCostOnlyThemselves) {
    const QString full = record("001_a", 2, "21.0", "K");
    writeLog(kModeRealTime, {record("001_a", 1, "20.0", "K"), full.left(full.size() - 4), "",
                             "\"001_a\",\"0003\"", record("001_a", 3, "22.0", "K")});
    listItems({"A", "001_a"});
    click(1);
    EXPECT_EQ(column(3), QStringList({"20.0", "22.0"}));
}

TEST_F(SetLoad, NamesWithQuotesLoadAsWritten) {
    // An opened file's name may hold a quote; its records hold it as "'".
    Module1.work_mode = kModeFile;
    Module1.set_name = "my\"data";
    // DATA_SET2, the one filled row and rec_DataLog write a record under the quoted name the same
    // way a recording would.
    grid->DATA_SET2();
    g->setRows(3);
    g->setTextMatrix(1, 3, "20.0");
    grid->rec_DataLog();
    // Closes the log's number left from the write before the load reads the same log.
    plat::FileClose(Module1.log_file_no);
    listItems({"my\"data"});
    click(0);
    EXPECT_EQ(column(3), QStringList({"20.0"}));
}

} // namespace
