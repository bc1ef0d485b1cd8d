// Velmora's table window with a 65,536-row set: the load from a click in the set list to the
// painted window, against the same rows put into QTableWidget items and into a plain
// QAbstractTableModel behind a QTableView; the running maximum and minimum over the loaded set;
// and the memory the loaded set takes.
#include "platform/dialogs.h"
#include "platform/flexgrid.h"
#include "platform/paths.h"
#include "platform/vbfile.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_rules.h"
#include "velmora/table/fmgrid_sets.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <clocale>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The data rows of the set; the loaded table holds kRows + 2 rows, which TableLoad_ours and
// TableMaxMin_ours both check.
constexpr int kRows = 65536;
const QString kSetName = QStringLiteral("data");

// The file-mode log path, set in main before any case runs; readRows reads the rows back from it.
QString g_logPath;

// Resident memory now, in MB.
double residentMb() {
    // /proc/self/statm gives the total and resident sizes in pages. If the file can't be opened or
    // both numbers can't be read, resident stays 0 and the result is 0 MB.
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // Pages times page size over 2^20: 25,600 resident pages of 4,096 bytes give 100 MB.
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The process's high-water mark of resident memory, in MB.
double maxResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MB.
    return double(u.ru_maxrss) / 1024.0;
}

// Readings a day of logging gives: all four channels, the differences, negative values,
// overloads now and then.
QString reading(int row, int channel) {
    // Row 1, channel 0: 37 % 14345 - 2000 = -1963, shown as -196.3. The modulo keeps v in
    // -2000..12344, which is the -200.0..1234.4 range.
    const int v = (row * 37 + channel * 1013) % 14345 - 2000; // -200.0 .. 1234.4
    // The +OL test comes first, so a row that matches both tests gets +OL. Row 5 on channel 0 is
    // the first +OL, since 5 % 997 == 5.
    if (row % 997 == 5 + channel) return QStringLiteral("+OL");
    if (row % 991 == 7 + channel) return QStringLiteral("-OL");
    return QString::number(v / 10.0, 'f', 1);
}

// Builds every line in memory and writes them once. Channels 4 and 5 come from reading() like the
// others, not as differences of the first four. It aborts if the file can't be opened.
void writeLog(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    QByteArray bytes;
    for (int row = 1; row <= kRows; ++row) {
        velmora::sets::LogRecord r;
        r.set_name = kSetName;
        // s counts seconds from the first row. The date moves on every 86,400 rows, so the last
        // row (s = 65,535) is still day 05, at 18:12:15.
        const int s = row - 1;
        r.cells = {QStringLiteral("%1").arg(row, 4, 10, QLatin1Char('0')),
                   QStringLiteral("2024/03/%1").arg(5 + s / 86400, 2, 10, QLatin1Char('0')),
                   QStringLiteral("%1:%2:%3")
                       .arg(s / 3600 % 24, 2, 10, QLatin1Char('0'))
                       .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(s % 60, 2, 10, QLatin1Char('0')),
                   reading(row, 0),
                   reading(row, 1),
                   reading(row, 2),
                   reading(row, 3),
                   reading(row, 4),
                   reading(row, 5),
                   QString(QChar(0x00B0)) + QLatin1Char('C')};
        r.letters = {QStringLiteral("K"), QStringLiteral("J"), QStringLiteral("T"),
                     QStringLiteral("E")};
        bytes += velmora::sets::log_record_line(r).toUtf8() + "\r\n";
    }
    f.write(bytes);
}

// The rows as the baselines get them: the same file, read and split by the same parser.
std::vector<std::array<QString, 10>> readRows() {
    // Only lines that parse_log_record accepts and that belong to kSetName become rows; other
    // lines are skipped.
    std::vector<std::array<QString, 10>> rows;
    QFile f(g_logPath);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    QTextStream in(&f);
    QString line;
    while (in.readLineInto(&line)) {
        if (const auto r = velmora::sets::parse_log_record(line); r && r->set_name == kSetName)
            rows.push_back(r->cells);
    }
    return rows;
}

velmora::FmGrid& table() {
    return *velmora::forms::FmGrid;
}

// A click on the set's entry of the list, then the window painted.
void clickAndPaint() {
    velmora::FmGrid& t = table();
    // Setting −1 first, under list_lock, means each call sets index 0 from −1, even once the set
    // is already shown.
    velmora::Module1.list_lock = velmora::kTrue;
    t.List1->setListIndex(-1);
    velmora::Module1.list_lock = velmora::kFalse;
    t.List1->setListIndex(0);
    // grab() renders the widget, so the timed span takes in the painting as well as the load.
    benchmark::DoNotOptimize(t.grab());
}

void TableLoad_ours(benchmark::State& state) {
    // The set's memory is that of the first load into the empty table; later loads reuse what
    // the one before freed.
    static const double before = residentMb();
    static double loaded = 0;
    for (auto _ : state) {
        clickAndPaint();
        if (loaded == 0) loaded = residentMb();
        // Any row count other than kRows + 2 means the load lost or added rows, and the case is
        // marked as failed.
        if (table().MSFlexGrid1->Rows() != kRows + 2) state.SkipWithError("rows lost");
    }
    state.counters["set_mb"] = loaded - before;
    state.counters["maxrss_mb"] = maxResidentMb();
}

QSize tableSize() {
    return table().MSFlexGrid1->size();
}

void TableLoad_QTableWidget(benchmark::State& state) {
    for (auto _ : state) {
        // readRows is inside the timed loop, so each baseline pays for reading and parsing the
        // file, as the program's own load does.
        const auto rows = readRows();
        QTableWidget w;
        w.resize(tableSize());
        w.setColumnCount(10);
        w.setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 10; ++c)
                w.setItem(r, c, new QTableWidgetItem(rows[size_t(r)][size_t(c)]));
        // Scrolling to the bottom before grab() makes the paint draw the set's last rows.
        w.scrollToBottom();
        benchmark::DoNotOptimize(w.grab());
    }
}

class RowsModel : public QAbstractTableModel {
public:
    // The rows are moved in between beginResetModel and endResetModel, so an attached view drops
    // what it held and asks again.
    void setRows(std::vector<std::array<QString, 10>> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // A flat table: only the invalid root index has rows or columns.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 10;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only DisplayRole gives text; any other role, or an invalid index, gives an empty
        // QVariant.
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return m_rows[size_t(index.row())][size_t(index.column())];
    }

private:
    std::vector<std::array<QString, 10>> m_rows;
};

void TableLoad_ModelView(benchmark::State& state) {
    for (auto _ : state) {
        RowsModel model;
        QTableView view;
        view.resize(tableSize());
        // The view is attached to the empty model first, so the 65,536 rows reach it through the
        // reset, inside the timed span.
        view.setModel(&model);
        model.setRows(readRows());
        view.scrollToBottom();
        benchmark::DoNotOptimize(view.grab());
    }
}

void TableMaxMin_ours(benchmark::State& state) {
    // Loads the set if the table doesn't hold it yet, as when this case runs alone under a filter.
    if (table().MSFlexGrid1->Rows() != kRows + 2) clickAndPaint();
    const plat::GridStore& store = table().MSFlexGrid1->store();
    const qint64 parsesBefore = store.numberParses();
    int64_t runs = 0;
    for (auto _ : state) {
        // forgetNumbers runs before every max_min12, so each run's parses count afresh.
        store.forgetNumbers();
        table().max_min12();
        ++runs;
    }
    const double cells = double(kRows) * velmora::kExtremeColumns;
    // Parses per cell per run: 1.0 means each of the kRows × kExtremeColumns cells was parsed once
    // per run. The max with 1 keeps the divisor above zero when no run is made.
    state.counters["parses_per_cell"] =
        double(store.numberParses() - parsesBefore) / (cells * double(std::max<int64_t>(runs, 1)));
}

} // namespace

BENCHMARK(TableLoad_ours)
    ->Name("TableLoad65536/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TableLoad_QTableWidget)
    ->Name("TableLoad65536/QTableWidget")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TableLoad_ModelView)
    ->Name("TableLoad65536/ModelView")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TableMaxMin_ours)
    ->Name("TableMaxMin65536/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    const QString root = scratch.path();
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    QApplication app(argc, argv);
    // Reset after QApplication, since Qt sets the C locale from the environment on Unix; with "C"
    // a decimal point is always '.'.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);

    // The path overrides have to be in place before main_proc.
    plat::Paths::setProgramDir(root + "/program");
    plat::Paths::setDataDir("velmora", root + "/data");
    plat::Paths::setConfigDir(root + "/config");
    QDir().mkpath(root + "/program");
    {
        // A language file with three entries, written where the program looks for it before it
        // starts; main returns 2 if it can't be written.
        QFile lang(root + "/program/1033.txt");
        if (!lang.open(QIODevice::WriteOnly)) return 2;
        lang.write("1001;&File;\r\n1052;Tabular;\r\n1401;No data in this set.;\r\n");
    }
    // The program is started, switched to file mode, its log written and the set listed before any
    // case runs, so every case finds the set ready to load.
    velmora::main_proc();
    velmora::Module1.work_mode = velmora::kModeFile;
    g_logPath = velmora::sets::mode_log_path(velmora::kModeFile);
    QDir().mkpath(QFileInfo(g_logPath).absolutePath());
    writeLog(g_logPath);
    table().List1->AddItem(kSetName);
    table().Show();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Files are closed and forms destroyed while the QApplication still exists.
    plat::FileCloseAll();
    velmora::forms::destroyAll();
    return 0;
}
