// Velmora's graph windows on long pages: a page redraw at 59 records a division (1,475 rows a
// page) against plain QPainter drawing the same lines into an image of the same size, one
// real-time step late in such a page against one early in it, and the printout of a page drawn
// record by record against the same page drawn in one redraw.
//
// The program runs in-process as it does for the user (main_proc with its windows), with its
// settings and data in a scratch folder and message boxes answered by script.

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/flexgrid.h"
#include "platform/paths.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <clocale>
#include <cmath>
#include <memory>

using namespace velmora;

namespace {

constexpr int kTi = 59;
constexpr int kPageRows = 25 * kTi; // 1,475
// The printout's picture: 13400 x 6500 twips at 300 dots per inch.
const QSize kPrintSize(2792, 1354);

QString timeOf(int r) {
    return QStringLiteral("%1:%2:%3")
        .arg(r / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(r / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(r % 60, 2, 10, QLatin1Char('0'));
}

// The started program with a set of `rows` rows of four drifting channels in the table.
class Program {
public:
    Program() {
        plat::Paths::setProgramDir(m_dir.path() + "/program");
        plat::Paths::setDataDir("velmora", m_dir.path() + "/data");
        plat::Paths::setConfigDir(m_dir.path() + "/config");
        QDir().mkpath(m_dir.path() + "/program");
        plat::setDialogs(&m_dialogs);
        plat::setClock(&m_clock);
        main_proc();
        forms::MainFm->Show();
        opt().Check2[1]->setValue(1);  // grid lines
        opt().Check2[10]->setValue(1); // T1 Hi line
        opt().limitBox(0, 0)->setText_(QStringLiteral("30"));
        opt().Text6[0]->setText_(QStringLiteral("Oven 3"));
        opt().Text6[1]->setText_(QStringLiteral("Profile of batch 117"));
    }
    ~Program() {
        forms::destroyAll();
        plat::setDialogs(nullptr);
        plat::setClock(nullptr);
        plat::Paths::resetOverrides();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    static fmOption& opt() { return *forms::fmOption; }
    static plat::VbFlexGrid& grid() { return *forms::FmGrid->MSFlexGrid1; }

    // The channels of the sets below: all four and both differences present.
    static void channels() {
        Module1State& m = Module1;
        m.ch_on = {kTrue, kTrue, kTrue, kTrue};
        m.diff12_on = kTrue;
        m.diff34_on = kTrue;
        for (size_t c = 0; c < 4; ++c) {
            m.range_hi[c] = 1372.0f;
            m.range_lo[c] = -200.0f;
        }
    }

    // The cells of row r of four drifting channels.
    static void writeRow(int r) {
        auto f = [](double v) { return QString::number(v, 'f', 1); };
        // The first row reaches far up (T1) and far down (T3-T4), so that the automatic scale
        // it sets keeps the drifting curves clear of its edges and no later row rescales.
        const double t1 = r == 1 ? 60 : 22 + 6 * std::sin(r / 90.0);
        const double t2 = 18 + 4 * std::cos(r / 70.0);
        const double t3 = 30 + 3 * std::sin(r / 40.0);
        const double t4 = r == 1 ? 45 : 25 + 3 * std::sin(r / 50.0);
        const QString cells[10] = {QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0')),
                                   QStringLiteral("2026/01/01"),
                                   timeOf(r),
                                   f(t1),
                                   f(t2),
                                   f(t3),
                                   f(t4),
                                   f(t1 - t2),
                                   f(t3 - t4),
                                   QString::fromUtf8("\u00B0C")};
        plat::VbFlexGrid& g = grid();
        for (int c = 0; c < 10; ++c)
            g.setTextMatrix(r, c, cells[c]);
    }

    // Rows 1..n as a loaded set leaves them, the empty row after them, and the extremes.
    static void fill(int n) {
        channels();
        plat::VbFlexGrid& g = grid();
        g.setRows(1);
        g.setRows(2);
        g.setRows(n + 2);
        for (int r = 1; r <= n; ++r)
            writeRow(r);
        forms::FmGrid->max_min12();
    }

private:
    QTemporaryDir m_dir;
    plat::ScriptedDialogs m_dialogs;
    plat::FakeClock m_clock;
};

// Made on first use, after the application; ended before it.
std::unique_ptr<Program> g_program;

Program& program() {
    if (!g_program) g_program = std::make_unique<Program>();
    return *g_program;
}

// The review window on a two-page opened set at 59 records a division.
frmgraph2& reviewOnTwoPages() {
    program();
    Module1.work_mode = kModeFile;
    Program::fill(2 * kPageRows);
    frmgraph2& w = *forms::frmgraph2;
    w.Show();
    w.Text1[2]->setText_(QString::number(kTi));
    w.Command2_Click();
    w.Text1[0]->setText_(QStringLiteral("1"));
    return w;
}

// Record rec as the recorder takes it in: its cells in the table's last row, the table's
// extremes, then the graph's step. Only the graph's step is timed when `state` is given.
void record(frmGraph& w, int rec, benchmark::State* state = nullptr) {
    if (state) state->PauseTiming();
    plat::VbFlexGrid& g = Program::grid();
    g.setRows(rec + 1);
    g.setRow(rec);
    Module1.rec_no = rec;
    Program::writeRow(rec);
    forms::FmGrid->max_min();
    if (state) state->ResumeTiming();
    w.data_all();
}

// The real-time window of a fresh run at 59 records a division, with records 1..last recorded
// one by one. Both Auto boxes are ticked, as they are for a run: the scale follows the table's
// extremes.
frmGraph& realTimeUpTo(int last) {
    program();
    Module1.work_mode = kModeRealTime;
    Program::channels();
    frmGraph& w = *forms::frmGraph;
    w.Show();
    plat::VbFlexGrid& g = Program::grid();
    // A fresh run: only the header and the empty first row, the boxes as the run starts them.
    g.setRows(1);
    g.setRows(2);
    w.Check3[0]->setValue(1);
    w.Check3[1]->setValue(1);
    w.Text1[2]->setText_(QString::number(kTi));
    w.Text1[0]->setText_(QStringLiteral("1"));
    w.RE_display();
    for (int rec = 1; rec <= last; ++rec)
        record(w, rec);
    return w;
}

// ---- 1. page redraw ----

void PageRedrawOurs(benchmark::State& state) {
    frmgraph2& w = reviewOnTwoPages();
    int page = 1;
    for (auto _ : state) {
        // The PAGE box's rule clears the picture, draws the frame and plots the page.
        page = 3 - page;
        w.Text1[0]->setText_(QString::number(page));
    }
    state.counters["statements"] = w.Picture1->drawnCount();
}

void PageRedrawPlainPainter(benchmark::State& state) {
    frmgraph2& w = reviewOnTwoPages();
    // The lines the window drew for the page, in image pixels, drawn again one by one.
    struct Segment {
        QLineF line;
        QColor colour;
        int width;
    };
    std::vector<Segment> segments;
    for (const plat::VbCanvas::Op& op : w.Picture1->drawn())
        if (op.kind == plat::VbCanvas::Op::LineOp)
            segments.push_back({QLineF(op.a, op.b), plat::vbColor(op.colour), op.width});
    QImage image(w.Picture1->image().size(), QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        for (const Segment& s : segments) {
            p.setPen(QPen(s.colour, s.width));
            p.drawLine(s.line);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["lines"] = double(segments.size());
}

// ---- 2. real-time step ----

constexpr int kSteps = 75;
constexpr int kLateFirst = 1400; // records 1,400 .. 1,474 of 1,475
constexpr int kEarlyFirst = 11;  // records 11 .. 85

void RealTimeStep(benchmark::State& state, int first) {
    frmGraph& w = realTimeUpTo(first - 1);
    const int32_t top = Module1.y_top, bottom = Module1.y_bottom;
    int rec = first;
    for (auto _ : state)
        record(w, rec++, &state);
    // The steps measured must be plain ones: a rescale would redraw the page.
    if (Module1.y_top != top || Module1.y_bottom != bottom) state.SkipWithError("rescaled");
    state.counters["statements"] = w.Picture1->drawnCount();
}

void RealTimeStepLate(benchmark::State& state) {
    RealTimeStep(state, kLateFirst);
}

void RealTimeStepEarly(benchmark::State& state) {
    RealTimeStep(state, kEarlyFirst);
}

// One segment drawn by a painter of its own into an image of the plot's size.
void RealTimeStepSegment(benchmark::State& state) {
    program();
    QImage image(forms::frmGraph->Picture1->image().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    int x = 0;
    for (auto _ : state) {
        QPainter p(&image);
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(x % image.width(), 100, x % image.width() + 1, 101);
        ++x;
    }
}

// ---- 3. printout ----

void PrintRealTimePage(benchmark::State& state) {
    frmGraph& w = realTimeUpTo(kPageRows);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.renderPicture(kPrintSize).constBits());
    state.counters["statements"] = w.Picture1->drawnCount();
}

void PrintReviewedPage(benchmark::State& state) {
    frmGraph& w = realTimeUpTo(kPageRows);
    // The same page drawn again in one redraw, as a page turn or a rescale draws it.
    w.RE_display();
    w.data_auto();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.renderPicture(kPrintSize).constBits());
    state.counters["statements"] = w.Picture1->drawnCount();
}

} // namespace

BENCHMARK(PageRedrawOurs)
    ->Name("GraphPageRedraw/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PageRedrawPlainPainter)
    ->Name("GraphPageRedraw/qpainter")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// A fixed number of steps, so that every step lies in the same stretch of the page.
BENCHMARK(RealTimeStepLate)
    ->Name("GraphRealTimeStep/ours")
    ->Iterations(kSteps)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RealTimeStepEarly)
    ->Name("GraphRealTimeStep/early")
    ->Iterations(kSteps)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RealTimeStepSegment)
    ->Name("GraphRealTimeStep/segment")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PrintRealTimePage)
    ->Name("GraphPrintRealTimePage/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PrintReviewedPage)
    ->Name("GraphPrintRealTimePage/reviewed")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (scratch.path() + "/data").toUtf8());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset();
    return 0;
}
