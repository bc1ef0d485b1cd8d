// Opening a full spreadsheet data file (65,535 sheet rows: the heads and 65,531 rows of a
// four-channel set) through Velmora's File > Open, from the menu command to the set shown,
// logged and on its last page, against libfreexl alone reading every cell of the same file.
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "velmora/files/data_files.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_sets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <clocale>
#include <freexl.h>
#include <vector>

namespace {

constexpr int kSheetRows = 65535;
// The data rows are the sheet's rows less its head rows; the table shows them as kDataRows + 2
// rows.
constexpr int kDataRows = kSheetRows - velmora::files::kXlsHeadRows;

// A function-local static, so the scratch folder is made at the first call, in main, and lasts
// until the process ends. It holds the sheet, the program's folders and the XDG folders.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Readings that wander as a logged run does: T1..T4 of types K, J, T and E in degrees Celsius.
velmora::files::DataTable loggedSet() {
    velmora::files::DataTable t;
    t.letters = {QStringLiteral("K"), QStringLiteral("J"), QStringLiteral("T"),
                 QStringLiteral("E")};
    // The literal is split so that "C" is not read as a further hex digit of \xB0.
    const QString unit = QString::fromUtf8("\xC2\xB0"
                                           "C");
    double v[4] = {21.3, 24.8, -5.2, 102.7};
    // The seed is fixed, so every run writes the same readings.
    uint32_t seed = 12345;
    for (int i = 0; i < kDataRows; ++i) {
        velmora::files::GridRow r;
        r[0] = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        const int day = i / 86400;
        const int s = i % 86400;
        r[1] = QStringLiteral("2026/03/%1").arg(1 + day, 2, 10, QLatin1Char('0'));
        r[2] = QStringLiteral("%1:%2:%3")
                   .arg(s / 3600, 2, 10, QLatin1Char('0'))
                   .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(s % 60, 2, 10, QLatin1Char('0'));
        for (int k = 0; k < 4; ++k) {
            // Each step advances seed and takes bits 16 to 23, a value from 0 to 255. Subtracting
            // 127 and dividing by 1270 gives a drift from -0.1 to about +0.1 per row.
            seed = seed * 1103515245u + 12345u;
            v[k] += (int(seed >> 16 & 0xFF) - 127) / 1270.0;
            r[size_t(3 + k)] = QString::number(v[k], 'f', 1);
        }
        // The differences are taken from the unrounded readings, so they can differ in the last
        // digit from the difference of the two shown cells.
        r[7] = QString::number(v[0] - v[1], 'f', 1);
        r[8] = QString::number(v[2] - v[3], 'f', 1);
        r[9] = unit;
        t.rows.push_back(r);
    }
    return t;
}

const QString& sheetPath() {
    // Written once, at the first call; qFatal stops the run if the sheet can't be written.
    static const QString path = [] {
        const QString p = scratch().path() + QStringLiteral("/logged.xls");
        if (velmora::files::write_xls_file(p, loggedSet()).failed())
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }();
    return path;
}

plat::ScriptedDialogs& dialogs() {
    static plat::ScriptedDialogs d;
    return d;
}

// Velmora started, with one spreadsheet opened already so that each measured Open adds a set
// to the opened-file mode, as a user's second Open does.
velmora::MainFm& started() {
    // Built once, at the first call: paths, language file and scripted dialogs, then main_proc and
    // the one untimed Open of the sheet.
    static velmora::MainFm* main = [] {
        const QString root = scratch().path();
        plat::Paths::setProgramDir(root + QStringLiteral("/program"));
        plat::Paths::setDataDir(QStringLiteral("velmora"), root + QStringLiteral("/data"));
        plat::Paths::setConfigDir(root + QStringLiteral("/config"));
        QDir().mkpath(root + QStringLiteral("/program"));
        QFile lang(root + QStringLiteral("/program/1033.txt"));
        if (lang.open(QIODevice::WriteOnly))
            lang.write("1001;&File;\r\n1401;The file cannot be read.;\r\n");
        lang.close();
        // A message box nobody scripted ends the process, so a failed Open can't pass for a fast
        // one.
        dialogs().onUnscripted = [](const QString& text) {
            qFatal("unexpected message box: %s", qPrintable(text));
        };
        plat::setDialogs(&dialogs());
        velmora::main_proc();
        velmora::MainFm* m = &*velmora::forms::MainFm;
        // The answer is taken by the Open's file dialog; each Open needs an answer of its own.
        dialogs().answerFile(plat::FileDialogAnswer{sheetPath(), 2});
        m->mnOpen_Click();
        return m;
    }();
    return *main;
}

void VelmoraOpenXls_ours(benchmark::State& state) {
    velmora::MainFm& main = started();
    velmora::FmGrid& grid = *velmora::forms::FmGrid;
    for (auto _ : state) {
        state.PauseTiming();
        // Each Open appends its set to the log; the log of the previous one goes first.
        QFile::remove(velmora::sets::mode_log_path(velmora::kModeFile));
        dialogs().answerFile(plat::FileDialogAnswer{sheetPath(), 2});
        state.ResumeTiming();
        main.mnOpen_Click();
    }
    // Checks only the state the last Open left behind: kDataRows + 2 rows and file mode.
    if (grid.MSFlexGrid1->Rows() != kDataRows + 2 ||
        velmora::Module1.work_mode != velmora::kModeFile)
        state.SkipWithError("the file did not open");
}

void VelmoraOpenXls_libfreexl(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(sheetPath());
    for (auto _ : state) {
        const void* h = nullptr;
        // If the file can't be opened the case is marked skipped and its loop ends.
        if (freexl_open(path.constData(), &h) != FREEXL_OK || !h) {
            state.SkipWithError("libfreexl cannot open the file");
            break;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_select_active_worksheet(h, 0);
        freexl_worksheet_dimensions(h, &rows, &cols);
        double sum = 0;
        size_t textBytes = 0;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v{};
                // Cells whose value can't be read are skipped. Numbers are summed and text-like
                // values are measured by length, so each cell's value is used.
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    sum += v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    sum += v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    textBytes += std::strlen(v.value.text_value);
                    break;
                default:
                    break;
                }
            }
        }
        // Keeps the compiler from dropping the reads whose results would otherwise go unused.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(textBytes);
        freexl_close(h);
        // A row count other than 65,535 means libfreexl read another sheet, and the case is marked
        // as failed.
        if (rows != unsigned(kSheetRows)) state.SkipWithError("libfreexl saw another sheet");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // scratch() is first called here, before QApplication, so the XDG variables point into it from
    // the start.
    const QString home = scratch().path();
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/xdg-config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/xdg-data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/runtime")).toUtf8());
    QDir().mkpath(home + QStringLiteral("/runtime"));
    // Owner-only permissions, as Qt expects of a runtime folder.
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // Both cases take seconds on a shared machine whose load changes from minute to minute:
    // their repetitions alternate, so that neither gets all of a quiet or a busy stretch.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The flag is inserted right after the program name, ahead of the user's own arguments.
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    // Initialize takes the count by pointer and can remove the flags it recognises from args.
    benchmark::Initialize(&count, args.data());
    // Registered at run time, after Initialize, with the same real-time and millisecond settings
    // as the other files' cases.
    for (auto* b :
         {benchmark::RegisterBenchmark("VelmoraOpenXls/ours", VelmoraOpenXls_ours),
          benchmark::RegisterBenchmark("VelmoraOpenXls/libfreexl", VelmoraOpenXls_libfreexl)})
        b->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The forms go before the dialogs and paths they use are reset, and all of it before
    // QApplication is destroyed.
    velmora::forms::destroyAll();
    plat::setDialogs(nullptr);
    plat::Paths::resetOverrides();
    return 0;
}
