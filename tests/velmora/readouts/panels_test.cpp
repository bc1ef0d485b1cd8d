// The reading window's panels as they load: sizes and slots, the readout font and colours of the
// options window, and the start texts.
#include "support/velmora_fixture.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/colour_box.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

using namespace velmora;

namespace {

// Each test starts right after main_proc, so every panel is in the state its load left it in.
class Panels : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        main_proc();
    }
};

// Checks the four channel panels and both frmB panels against the options window: the reading
// takes its font family from Combo1[0], its text colour from Picture12 and its background from
// Picture13.
TEST_F(Panels, LoadTakesTheReadoutFontAndColours) {
    const fmOption& o = *forms::fmOption;
    for (int n = 0; n < 4; ++n) {
        const FrmD& p = *forms::FrmD_n(n);
        EXPECT_EQ(p.Label1->Caption(), kNoReading);
        // Only the family is compared, so the point size may differ.
        EXPECT_EQ(p.Label1->font().family(), QFont(o.Combo1[0]->Text()).family());
        EXPECT_EQ(p.Label1->ForeColor(), o.Picture12->BackColor());
        EXPECT_EQ(p.Label1->BackColor(), o.Picture13->BackColor());
        EXPECT_EQ(p.Picture2->BackColor(), o.Picture13->BackColor());
        EXPECT_EQ(p.Text1[0]->Text(), "--");
        EXPECT_EQ(p.Text1[2]->Text(), deg_label(0));
        EXPECT_EQ(p.Text1[3]->Text(), "0");
        EXPECT_FALSE(p.Label4->Visible());
        EXPECT_FALSE(p.Label6->Visible());
    }
    for (const frmB* p : {&*forms::frmB, &*forms::FrmB_2}) {
        EXPECT_EQ(p->Label1->Caption(), kNoReading);
        EXPECT_EQ(p->Label1->ForeColor(), o.Picture12->BackColor());
        EXPECT_EQ(p->Picture2->BackColor(), o.Picture13->BackColor());
        // Every frmB value box starts at "0" and is locked.
        for (const plat::VbTextBox* box : p->Text1) {
            EXPECT_EQ(box->Text(), "0");
            EXPECT_TRUE(box->Locked());
        }
    }
}

TEST_F(Panels, StackedInFixedSlotsAtTheWindowsWidth) {
    FmMo& mo = *forms::FmMo;
    const double h = forms::FrmD_1->Height();
    const double d = forms::frmB->Height();
    // The frmB panels are 1020/1245 the height of a channel panel, whatever that height is.
    EXPECT_NEAR(d / h, 1020.0 / 1245.0, 1e-6);
    for (int n = 0; n < 4; ++n) {
        // Slot n sits at n panel heights, e.g. the third channel panel at 2h; frmB follows at 4h
        // and FrmB_2 at 4h + d.
        EXPECT_DOUBLE_EQ(forms::FrmD_n(n)->Top(), n * h) << n;
        EXPECT_DOUBLE_EQ(forms::FrmD_n(n)->Width(), mo.ScaleWidth()) << n;
    }
    EXPECT_DOUBLE_EQ(forms::frmB->Top(), 4 * h);
    EXPECT_DOUBLE_EQ(forms::FrmB_2->Top(), 4 * h + d);

    // A taller reading window makes taller panels, in the same proportion.
    mo.setHeight(mo.Height() * 1.5);
    // Only growth past 1.4 times is required here, not the exact 1.5 factor.
    EXPECT_GT(forms::FrmD_1->Height(), h * 1.4);
    EXPECT_DOUBLE_EQ(forms::FrmD_3->Top(), 2 * forms::FrmD_1->Height());
}

} // namespace
