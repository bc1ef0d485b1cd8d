// Both graph windows with a few pages of rows, as a user sees them. Set VELMORA_SCREENSHOT_DIR
// to keep the pictures (the windows, the main window, and the plot drawn again at print size).
#include "graph_fixture.h"

#include <QImage>
#include <cmath>

using namespace velmora;

namespace {

class GraphScreenshot : public GraphTest {
protected:
    // Four channels drifting and crossing, their differences, an overload on T3 if asked.
    void fillWaves(int n, bool overload) {
        channels(true, true, true, true);
        fill(n, [overload](int r) {
            const double t1 = 22 + 6 * std::sin(r / 9.0);
            const double t2 = 18 + 4 * std::cos(r / 7.0);
            const double t3 = 30 + r / 10.0;
            const double t4 = 25 + 3 * std::sin(r / 5.0);
            auto f = [](double v) { return QString::number(v, 'f', 1); };
            return QStringList{
                f(t1), f(t2),      overload && r == 40 ? QStringLiteral("+OL") : f(t3),
                f(t4), f(t1 - t2), f(t3 - t4)};
        });
    }
    // Pixels of a colour inside the window's plot.
    static int count(const QImage& img, uint32_t colour) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += plat::fromQColor(QColor(img.pixel(x, y))) == colour;
        return n;
    }
    static void keep(const QImage& img, const QString& name) {
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!dir.isEmpty()) img.save(dir + "/" + name + ".png");
    }
};

TEST_F(GraphScreenshot, RealTimeGraphWithTwoPages) {
    Module1.work_mode = kModeRealTime;
    opt->Check2[1]->setValue(1); // grid lines
    opt->Picture2[1]->setBackColor(0xC0C0C0);
    opt->Check2[10]->setValue(1); // T1 Hi line
    opt->limitBox(0, 0)->setText_(QStringLiteral("27"));
    fillWaves(40, false);
    MainFm& main = *forms::MainFm;
    main.Show();
    forms::FmGrid->Show();
    rt->Show();
    rt->Text1[0]->setText_(QStringLiteral("2"));
    rt->Command2_Click();
    QCoreApplication::processEvents();

    const QImage plot = rt->picture();
    EXPECT_GT(count(plot, curveColour(0)), 50);
    EXPECT_GT(count(plot, curveColour(3)), 50);
    EXPECT_GT(count(plot, opt->Picture2[10]->BackColor()), 50);
    const QImage window = rt->grab().toImage();
    ASSERT_FALSE(window.isNull());
    keep(window, "graph-realtime");
    keep(main.grab().toImage(), "graph-realtime-main");
    const QImage print = rt->renderPicture(QSize(1600, 800));
    EXPECT_GT(count(print, curveColour(0)), 100);
    keep(print, "graph-realtime-print");
}

TEST_F(GraphScreenshot, ReviewGraphOnItsDefaultBlackBackground) {
    Module1.work_mode = kModeFile;
    opt->Check2[8]->setValue(1); // the design's black plot
    fillWaves(70, true);
    MainFm& main = *forms::MainFm;
    main.Show();
    rv->setCaption(QStringLiteral("Data File Graph"));
    rv->Show();
    forms::FmGrid->Show();
    rv->Text1[0]->setText_(QStringLiteral("2"));
    rv->Command2_Click();
    QCoreApplication::processEvents();

    const QImage plot = rv->picture();
    EXPECT_GT(count(plot, rv->Shape1[0]->FillColor()), 50);
    EXPECT_GT(count(plot, rv->Shape1[5]->FillColor()), 20);
    keep(rv->grab().toImage(), "graph-review");
    keep(main.grab().toImage(), "graph-review-main");
}

} // namespace
