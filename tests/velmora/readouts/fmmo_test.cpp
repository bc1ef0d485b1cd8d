// The reading window's fill from the table and a picture of it at work. Set
// VELMORA_SCREENSHOT_DIR to keep the picture.
#include "support/velmora_fixture.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/colour_box.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QImage>

using namespace velmora;

namespace {

// Runs the program's startup with the shipped texts, then keeps the table's grid for the tests to
// fill.
class ReadingWindow : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        // The shipped English texts (as the build puts them beside the test programs), so
        // that the panels show their captions.
        const QString shipped = QCoreApplication::applicationDirPath() + "/1033.txt";
        if (QFileInfo::exists(shipped)) {
            // QFile::copy does not overwrite an existing file, so the fixture's texts are removed
            // first. Without the shipped file, they stay.
            QFile::remove(root + "/program/1033.txt");
            QFile::copy(shipped, root + "/program/1033.txt");
        }
        main_proc();
        grid = forms::FmGrid->MSFlexGrid1;
    }

    // Data rows of T1, T2 and T1-T2 (columns 3, 4 and 7), then the empty row for the next one.
    void table(const std::vector<std::array<const char*, 3>>& rows) {
        // Shrinking to one row first drops earlier data. Three rows give 5 rows in all: row 0
        // untouched, data in rows 1 to 3, and row 4 empty.
        grid->setRows(1);
        grid->setRows(int(rows.size()) + 2);
        for (size_t i = 0; i < rows.size(); ++i) {
            grid->setTextMatrix(int(i) + 1, 3, rows[i][0]);
            grid->setTextMatrix(int(i) + 1, 4, rows[i][1]);
            grid->setTextMatrix(int(i) + 1, 7, rows[i][2]);
        }
    }

    plat::VbFlexGrid* grid = nullptr;
};

// Expected averages: T1 is (10+20+30)/3 = 20.0, and T2 is (5+6+7.5)/3 = 6.1666, shown as 6.2. The
// captions show the last row.
TEST_F(ReadingWindow, FillShowsTheLastRowAndAveragesT1AndT2) {
    table({{"10.0", "5.0", "5.0"}, {"20.0", "6.0", "14.0"}, {"30.0", "7.5", "22.5"}});
    forms::FmMo->MONI_DIS();
    const FrmD& t1 = *forms::FrmD_1;
    const FrmD& t2 = *forms::FrmD_2;
    const frmB& d = *forms::frmB;
    EXPECT_EQ(t1.Label1->Caption(), "30.0");
    EXPECT_EQ(t1.Text1[0]->Text(), "20.0");
    EXPECT_EQ(t2.Label1->Caption(), "7.5");
    EXPECT_EQ(t2.Text1[0]->Text(), "6.2"); // 6.1666
    EXPECT_EQ(d.Label1->Caption(), "22.5");
    EXPECT_EQ(d.Text1[0]->Text(), "30.0");
    EXPECT_EQ(d.Text1[1]->Text(), "22.5");
    EXPECT_EQ(d.Text1[2]->Text(), "7.5");
    // T3, T4 and T3-T4 are not touched.
    EXPECT_EQ(forms::FrmD_3->Label1->Caption(), kNoReading);
    EXPECT_EQ(forms::FrmB_2->Label1->Caption(), kNoReading);

    // The average the panel keeps after the fill continues over the same rows.
    Module1.shown_reading[0] = "40.0";
    forms::FrmD_1->Label1->setCaption("40.0");
    forms::FrmD_1->avg();
    EXPECT_EQ(t1.Text1[0]->Text(), "25.0");
    EXPECT_EQ(t1.Text3->Text(), "4");
}

TEST_F(ReadingWindow, OverloadsCountAsZeroButShowAsTheyStand) {
    // T1's average is (10+0+20)/3 = 10.0 with +OL taken as zero. T2's OFF, OFF and -OL all count
    // as zero, but its caption shows -OL.
    table({{"10.0", "OFF", "OFF"}, {"+OL", "OFF", "OFF"}, {"20.0", "-OL", "OFF"}});
    forms::FmMo->MONI_DIS();
    EXPECT_EQ(forms::FrmD_1->Label1->Caption(), "20.0");
    EXPECT_EQ(forms::FrmD_1->Text1[0]->Text(), "10.0");
    EXPECT_EQ(forms::FrmD_2->Label1->Caption(), "-OL");
    EXPECT_EQ(forms::FrmD_2->Text1[0]->Text(), "0.0");
    EXPECT_EQ(forms::frmB->Label1->Caption(), "OFF");
}

// With no data rows, the panels keep their initial placeholders and a count of zero.
TEST_F(ReadingWindow, EmptyTableChangesNothing) {
    table({});
    forms::FmMo->MONI_DIS();
    EXPECT_EQ(forms::FrmD_1->Label1->Caption(), kNoReading);
    EXPECT_EQ(forms::FrmD_1->Text1[0]->Text(), kNoAverage);
    EXPECT_EQ(forms::FrmD_1->Text8->Text(), "0");
    EXPECT_EQ(forms::frmB->Text1[0]->Text(), "0");
}

TEST_F(ReadingWindow, PictureWithReadingsAndAnAlarm) {
    MainFm& main = *forms::MainFm;
    main.mnVieAll_Click();
    FmMo& mo = *forms::FmMo;
    ASSERT_TRUE(mo.Visible());
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n)->settype();

    // T2's 131.8 is above the Hi of 120 set below, so after Beep_T the test expects alarm 1 and
    // T2's Label7 overlay in Picture10's colour.
    const char* readings[4] = {"25.3", "131.8", "-12.4", "+OL"};
    forms::fmOption->Check1->setValue(1);
    FrmD& t2 = *forms::FrmD_2;
    t2.Text1[5]->setText_("120");
    t2.Text1[3]->setText_("0");
    t2.Command11_Click();
    forms::FrmD_3->Command12_Click();
    for (int n = 0; n < 4; ++n) {
        FrmD& p = *forms::FrmD_n(n);
        Module1.shown_reading[size_t(n)] = readings[n];
        p.Label1->setCaption(readings[n]);
        p.Beep_T();
        p.avg();
    }
    forms::frmB->Label1->setCaption("-106.5");
    forms::frmB->Text1[0]->setText_("25.3");
    forms::frmB->Text1[1]->setText_("-106.5");
    forms::frmB->Text1[2]->setText_("131.8");
    // Lets pending show and paint events run before the checks and the grab.
    QCoreApplication::processEvents();

    EXPECT_TRUE(t2.Label7->Visible());
    EXPECT_EQ(Module1.alarm[1], kTrue);
    EXPECT_EQ(t2.Label7->BackColor(), forms::fmOption->Picture10->BackColor());

    const QImage shot = main.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The overlay paints the Hi colour over T2's reading.
    const QWidget* overlay = t2.Label7;
    // The point is 4 px inside the overlay's left edge at mid-height, in main's coordinates. It is
    // scaled by the device pixel ratio because the grabbed image is in device pixels, and the mask
    // compares RGB only.
    const QPoint inside = overlay->mapTo(&main, QPoint(4, overlay->height() / 2));
    EXPECT_EQ(shot.pixelColor(inside * shot.devicePixelRatio()).rgb() & 0xFFFFFF,
              plat::vbColor(forms::fmOption->Picture10->BackColor()).rgb() & 0xFFFFFF);
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    // The picture is written only when the directory variable is set.
    if (!dir.isEmpty()) shot.save(dir + "/reading-window.png");
}

} // namespace
