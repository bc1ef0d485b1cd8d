// What the graphs show after a file is closed, the crosshair cursor at the picture's edges and
// on tables it cannot point into, long sets' page numbers, and the same pictures from the
// shortened list of drawn statements as from the full one.
#include "graph_fixture.h"
#include "velmora/files/files_fixture.h"

#include <QMouseEvent>
#include <QTest>

using namespace velmora;

namespace {

// ---- mouse events on the plot, as the pointer makes them ----

void mouse(plat::VbCanvas& c, QEvent::Type type, double x, double y, Qt::MouseButton button,
           Qt::MouseButtons held) {
    const QPointF at = c.toPixel(x, y) + QPointF(c.contentsRect().topLeft()) + QPointF(0.5, 0.5);
    QMouseEvent e(type, at, c.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&c, &e);
}
void press(plat::VbCanvas& c, double x, double y) {
    mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
}
void drag(plat::VbCanvas& c, double x, double y) {
    mouse(c, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
}
void release(plat::VbCanvas& c, double x, double y) {
    mouse(c, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

class CursorEdges : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        Module1.work_mode = kModeFile;
        opt->Check2[0]->setValue(1);
        channels(true, false, false, false);
        // Row r reads r + 0.5, so the label tells which row the cursor reads.
        fill(60, [](int r) { return QStringList{QString::number(r) + ".5"}; });
        forms::MainFm->Show();
        for (GraphWindow* w : {static_cast<GraphWindow*>(rt), static_cast<GraphWindow*>(rv)}) {
            w->Show();
            w->Text1[2]->setText_(QStringLiteral("1"));
            w->Text1[0]->setText_(QStringLiteral("1"));
            w->Text1[3]->setText_(QStringLiteral("0"));
            w->Text1[4]->setText_(QStringLiteral("1"));
        }
    }
    // The height of value v at bottom 0 and one unit a division.
    static double height(const GraphWindow& w, double v) { return v * 78 * w.plot_sy; }
};

TEST_F(CursorEdges, PastTheRightEdgeTheLabelReadsThePagesLastRecordAndStaysWhole) {
    for (GraphWindow* w : {static_cast<GraphWindow*>(rt), static_cast<GraphWindow*>(rv)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        plat::VbCanvas& c = *w->Picture1;
        const double right = double(w->plot_w()) * w->plot_sx;
        const double step = right / 25;
        press(c, 20 * step, height(*w, 20.5));
        ASSERT_EQ(w->cursor_active, kTrue);
        // Past the edge, on the height of row 25: the line on the edge, the label row 25's.
        drag(c, right + step * 0.9, height(*w, 25.5));
        EXPECT_FLOAT_EQ(w->cursor_last_x, float(right));
        ASSERT_TRUE(w->Label7->Visible());
        EXPECT_EQ(w->Label7->Caption(), "25.5");
        // The label is moved back inside the picture rather than cut at its edge.
        EXPECT_TRUE(c.contentsRect().contains(w->Label7->geometry()))
            << w->Label7->x() << "+" << w->Label7->width() << " in " << c.contentsRect().right();
        release(c, right, 0);
        EXPECT_EQ(w->cursor_active, kFalse);
    }
}

TEST_F(CursorEdges, EmptyTableOrIntervalBelowOneLeavesTheCursorIdle) {
    struct Case {
        const char* what;
        int rows;
        const char* ti;
    } cases[] = {{"empty table", 0, "1"}, {"interval 0", 60, "0"}, {"interval empty", 60, ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fill(k.rows, [](int r) { return QStringList{QString::number(r) + ".5"}; });
        // While the table holds no row the boxes keep what they are given; with rows the rule
        // would correct the interval, so it is set with the table empty.
        g->setRows(2);
        rt->Text1[2]->setText_(QString::fromLatin1(k.ti));
        if (k.rows > 0) fill(k.rows, [](int r) { return QStringList{QString::number(r) + ".5"}; });
        plat::VbCanvas& c = *rt->Picture1;
        press(c, 1000, 100);
        drag(c, 1500, 100);
        EXPECT_EQ(rt->cursor_active, kFalse);
        EXPECT_EQ(rt->Check1->Value(), 0);
        EXPECT_FALSE(c.hasOverlay());
        EXPECT_FALSE(rt->Label7->Visible());
        release(c, 1500, 100);
        EXPECT_EQ(rt->Check1->Value(), 0);
    }
}

// ---- page numbers of long sets ----

TEST_F(GraphTest, PageBoxTakesAnyPageOfALongSetAndTheGraphDrawsIt) {
    Module1.work_mode = kModeFile;
    channels(true, false, false, false);
    fill(65535, [](int) { return QStringList{QStringLiteral("20.0")}; });
    forms::MainFm->Show();
    rv->Show();
    rv->Text1[2]->setText_(QStringLiteral("1"));
    plat::VbTextBox& page = *rv->Text1[0];
    page.selectAll();
    QTest::keyClicks(&page, QStringLiteral("2622"));
    EXPECT_EQ(page.Text(), "2622");
    // The whole number is seen.
    EXPECT_LE(page.fontMetrics().horizontalAdvance(page.Text()) + 4, page.contentsRect().width());
    // Page 2,622 holds rows 65,526 .. 65,535.
    EXPECT_EQ(lines(*rv, rv->Shape1[0]->FillColor()).size(), 10u);
    EXPECT_TRUE(printedTexts(*rv).contains(timeOf(65526)));
    // The up button stops at the last page.
    rv->Command1[0]->click();
    EXPECT_EQ(page.Text(), "2622");
}

// ---- the same pictures from fewer statements ----

class SamePictures : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        opt->Check2[1]->setValue(1);  // grid
        opt->Check2[10]->setValue(1); // T1 Hi line
        opt->limitBox(0, 0)->setText_(QStringLiteral("27"));
        channels(true, true, false, false);
    }
    static QStringList row(int r) {
        auto f = [](double v) { return QString::number(v, 'f', 1); };
        const double t1 = 22 + 4 * std::sin(r / 6.0), t2 = 20 + 3 * std::cos(r / 5.0);
        return {f(t1), f(t2), "OFF", "OFF", f(t1 - t2)};
    }
    // Records 1..n as a run makes them, one real-time step each.
    void run(int n, int ti = 2) {
        Module1.work_mode = kModeRealTime;
        g->setRows(1);
        g->setRows(2);
        rt->Text1[0]->setText_(QStringLiteral("1"));
        rt->Text1[2]->setText_(QString::number(ti));
        rt->RE_display();
        record(1, n);
    }
    void record(int first, int last) {
        for (int r = first; r <= last; ++r) {
            g->setRows(r + 1);
            writeRow(r, row(r));
            g->setRow(r);
            table->max_min();
            Module1.rec_no = r;
            rt->data_all();
        }
    }
    struct Pictures {
        QImage live, same, print;
        int statements;
    };
    Pictures pictures() const {
        const plat::VbCanvas& c = *rt->Picture1;
        return {c.image().copy(), c.renderImage(c.image().size()), c.renderImage(QSize(1613, 877)),
                c.drawnCount()};
    }
};

TEST_F(SamePictures, RealTimeRunAndPageRedrawDrawTheSameAsWithEveryStatementKept) {
    rt->Show();
    rt->Picture1->setReferenceDrawing(true);
    run(70);
    const Pictures full = pictures();
    rt->RE_display();
    rt->data_auto();
    const Pictures fullPage = pictures();

    rt->Picture1->setReferenceDrawing(false);
    run(70);
    const Pictures pruned = pictures();
    EXPECT_EQ(pruned.live, full.live);
    EXPECT_EQ(pruned.same, full.same);
    EXPECT_EQ(pruned.print, full.print);
    // The bands, titles and time labels of the earlier records are forgotten.
    EXPECT_LT(pruned.statements, full.statements);
    rt->RE_display();
    rt->data_auto();
    const Pictures page = pictures();
    EXPECT_EQ(page.live, fullPage.live);
    EXPECT_EQ(page.same, fullPage.same);
    EXPECT_EQ(page.print, fullPage.print);
}

TEST_F(SamePictures, TheListStopsGrowingButForTheCurves) {
    auto bandsAndTexts = [this] {
        int n = 0;
        for (const plat::VbCanvas::Op& op : rt->Picture1->drawn())
            n += op.kind == plat::VbCanvas::Op::FillOp || op.kind == plat::VbCanvas::Op::TextOp;
        return n;
    };
    run(40, 4); // a page of 100 records
    const int at40 = bandsAndTexts();
    record(41, 80);
    // Every record paints the bands, titles and time labels again; only the last stay.
    EXPECT_EQ(bandsAndTexts(), at40 + 2); // the labels of rows 60 and 80 are new
    EXPECT_LT(at40, 30);
}

// ---- File > Close ----

class CloseThenRun : public FilesTest {};

TEST_F(CloseThenRun, ClosedFilesPageIsNotUnderTheNextRunsCurves) {
    files::DataTable t = twoChannelSet(40);
    const QString path = cwd + "/bath.txt";
    ASSERT_FALSE(files::write_txt_file(path, t).failed());
    main->Show();
    chooseFile(path, 1);
    main->mnOpen_Click();
    ASSERT_EQ(Module1.work_mode, kModeFile);
    main->mncascade_Click();
    main->mnclose_Click();
    ASSERT_EQ(Module1.work_mode, kModeIdle);

    // The real-time graph holds the empty frame only: no curve of the closed file.
    frmGraph& rt = *forms::frmGraph;
    const uint32_t t1 = rt.Shape1[0]->FillColor();
    const uint32_t t2 = rt.Shape1[1]->FillColor();
    for (const plat::VbCanvas::Op& op : rt.Picture1->drawn())
        EXPECT_FALSE(op.kind == plat::VbCanvas::Op::LineOp && (op.colour == t1 || op.colour == t2))
            << "a curve segment of the closed file";
    int curvePixels = 0;
    const QImage img = rt.picture();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t c = plat::fromQColor(QColor(img.pixel(x, y)));
            curvePixels += c == t1 || c == t2;
        }
    EXPECT_EQ(curvePixels, 0);
}

} // namespace
