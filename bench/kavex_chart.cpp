// Kavex's chart and table files at the sizes a day of logging gives, each against a baseline
// measured in the same run:
//   KavexChartRedraw      a redraw of a four-channel chart of 100,000 points, against a plain
//                         QCustomPlot holding the same curves doing replot()
//   KavexRealtimeSample   one real-time sample (four writes and the chart refresh) with 99,999
//                         points declared, against the same with 2,000 declared
//   KavexTableOpen        opening a 200,000-row table file, against four openings of a
//                         50,000-row file (the same number of rows: a ratio near 1 is linear)
//   KavexChart1M          a redraw of a 1,000,000-point chart; reports the process's max RSS
//   KavexSplit1M          the Split switch on a 1,000,000-point chart, as its handler redraws

#include "kavex/files/tablecommands.h"
#include "kavex/files/tablewindow.h"
#include "kavex/graph/graphtext.h"
#include "kavex/graph/initgraph.h"
#include "kavex/main/frmmain.h"
#include "platform/chart/chartwidget.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <qcustomplot.h>
#include <sys/resource.h>

namespace {

constexpr QSize kChartSize(1000, 600);
constexpr double kStart = 46000.0; // a day count in 2025
constexpr double kSecond = 1.0 / 86400.0;

// A chart as the graph window sets one up, filled with `points` samples two seconds apart.
void fillChart(plat::ChartWidget& w, int points) {
    plat::ChartState& s = w.state();
    kavex::applyBuiltInChartSettings(s, 4, 50.0f, -10.0f);
    s.setSubsets(4);
    s.setPoints(points);
    s.resetData();
    s.xScaleControl = plat::ScaleControl::Auto;
    for (int p = 0; p < points; ++p) {
        const double t = kStart + p * 2 * kSecond;
        for (int c = 0; c < 4; ++c) {
            s.setX(c, p, t);
            s.setY(c, p, 20.0 + 10.0 * std::sin(p * 0.001 + c) + (p % 7) * 0.1);
        }
    }
    w.refresh();
}

long maxRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void BM_ChartRedraw_ours(benchmark::State& state) {
    plat::ChartWidget w;
    w.resize(kChartSize);
    fillChart(w, 100'000);
    for (auto _ : state)
        w.refresh();
}

void BM_ChartRedraw_plain(benchmark::State& state) {
    // The same curves in a plain plot: four stacked axis rects, date-time keys.
    plat::ChartWidget source;
    source.resize(kChartSize);
    fillChart(source, 100'000);
    QCustomPlot plot;
    plot.resize(kChartSize);
    plot.plotLayout()->clear();
    for (int c = 0; c < 4; ++c) {
        auto* r = new QCPAxisRect(&plot);
        plot.plotLayout()->addElement(c, 0, r);
        QCPGraph* g = plot.addGraph(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
        QVector<double> keys, values;
        const plat::ChartState& s = source.state();
        for (int p = 0; p < s.points(); ++p) {
            keys.append(plat::chartDaysToAxisSeconds(s.x(c, p)));
            values.append(s.y(c, p));
        }
        g->setData(keys, values, true);
        g->setPen(QPen(s.subsetColor(c)));
        r->axis(QCPAxis::atBottom)->setRange(keys.front(), keys.back());
        r->axis(QCPAxis::atLeft)->setRange(-10, 50);
    }
    for (auto _ : state)
        plot.replot();
}

void realtimeSamples(benchmark::State& state, int declared) {
    plat::ChartWidget w;
    w.resize(kChartSize);
    plat::ChartState& s = w.state();
    kavex::applyBuiltInChartSettings(s, 4, 50.0f, -10.0f);
    s.setSubsets(4);
    s.setPoints(declared);
    s.lineGapThreshold = 1e20;
    s.xScaleControl = plat::ScaleControl::ManualMinAndMax;
    auto restart = [&] {
        s.resetData();
        s.manualMinX = kStart;
        s.manualMaxX = kStart + 100 * kSecond;
        w.refresh();
    };
    restart();
    int sample = 0;
    for (auto _ : state) {
        // The recording's first 200 samples, again and again.
        if (sample == 200) {
            state.PauseTiming();
            restart();
            sample = 0;
            state.ResumeTiming();
        }
        const double t = kStart + sample * 2 * kSecond;
        if (s.manualMaxX < t) s.manualMaxX = t + 100 * kSecond;
        for (int c = 0; c < 4; ++c) {
            s.setX(c, sample, t);
            s.setY(c, sample, 20.0 + c + (sample % 5) * 0.1);
        }
        w.refresh();
        ++sample;
    }
}

void BM_RealtimeSample_ours(benchmark::State& state) {
    realtimeSamples(state, 99'999);
}
void BM_RealtimeSample_declared2000(benchmark::State& state) {
    realtimeSamples(state, 2'000);
}

// ---- table files ----

class KavexProgram {
public:
    KavexProgram() {
        const QString root = dir_.path();
        plat::Paths::setProgramDir(root + "/program");
        plat::Paths::setConfigDir(root + "/config");
        QDir().mkpath(root + "/program");
        QDir().mkpath(root + "/docs");
        kavex::TfrmMain::setDocumentsDirOverride(root + "/docs");
        dialogs_.onUnscripted = [](const QString&) {};
        plat::setDialogs(&dialogs_);
        qputenv("METER_PORTS", "");
        main_ = std::make_unique<kavex::TfrmMain>();
        main_->resize(1000, 700);
    }
    ~KavexProgram() {
        main_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plat::setDialogs(nullptr);
        kavex::TfrmMain::setDocumentsDirOverride(std::nullopt);
        plat::Paths::resetOverrides();
    }

    QString writeTable(int rows) {
        const QString path = dir_.path() + QStringLiteral("/docs/rows%1.txt").arg(rows);
        QFile f(path);
        if (f.exists()) return path;
        QByteArray text;
        text.reserve(qsizetype(rows) * 48);
        for (int r = 0; r < rows; ++r) {
            const int sec = r * 2;
            text += QStringLiteral("2025/03/01\t%1:%2:%3\t%4\t21.5\tOL\t-3.0\t\r\n")
                        .arg(sec / 3600 % 24, 2, 10, QChar(u'0'))
                        .arg(sec / 60 % 60, 2, 10, QChar(u'0'))
                        .arg(sec % 60, 2, 10, QChar(u'0'))
                        .arg(20.0 + (r % 100) * 0.1, 0, 'f', 1)
                        .toLatin1();
        }
        if (f.open(QIODevice::WriteOnly)) f.write(text);
        return path;
    }

    // Opens the file into a table window and closes the window again.
    void open(const QString& path) {
        kavex::TfrmList* t = kavex::OpenTableFile(path, u'\t');
        if (!t || t->RowCount() < 2) std::abort();
        if (QMdiSubWindow* sub = main_->mdiArea()->currentSubWindow()) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QTemporaryDir dir_;
    plat::ScriptedDialogs dialogs_;
    std::unique_ptr<kavex::TfrmMain> main_;
};

void BM_TableOpen_ours(benchmark::State& state) {
    KavexProgram program;
    const QString path = program.writeTable(200'000);
    for (auto _ : state)
        program.open(path);
}

void BM_TableOpen_fourTimes50k(benchmark::State& state) {
    KavexProgram program;
    const QString path = program.writeTable(50'000);
    for (auto _ : state)
        for (int i = 0; i < 4; ++i)
            program.open(path);
}

void BM_Chart1M_ours(benchmark::State& state) {
    plat::ChartWidget w;
    w.resize(kChartSize);
    fillChart(w, 250'000); // four channels: 1,000,000 points
    for (auto _ : state)
        w.refresh();
    state.counters["maxrss_mb"] = double(maxRssMb());
}

void BM_Split1M_ours(benchmark::State& state) {
    plat::ChartWidget w;
    w.resize(kChartSize);
    fillChart(w, 250'000);
    bool split = false;
    for (auto _ : state) {
        kavex::applySplitAxes(w.state(), split);
        w.refresh();
        w.reinitAndReset();
        split = !split;
    }
}

} // namespace

// The 1M chart first, so that its max RSS is its own and not a later case's.
BENCHMARK(BM_Chart1M_ours)->Name("KavexChart1M/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split1M_ours)->Name("KavexSplit1M/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRedraw_ours)
    ->Name("KavexChartRedraw/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRedraw_plain)
    ->Name("KavexChartRedraw/plainQCustomPlot")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealtimeSample_ours)
    ->Name("KavexRealtimeSample/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealtimeSample_declared2000)
    ->Name("KavexRealtimeSample/declared2000")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableOpen_ours)
    ->Name("KavexTableOpen/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableOpen_fourTimes50k)
    ->Name("KavexTableOpen/fourTimes50k")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
