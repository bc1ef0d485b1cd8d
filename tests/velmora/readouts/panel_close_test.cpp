#include "support/velmora_fixture.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/readouts/panel_close.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

using namespace velmora;

namespace {

class PanelClose : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        main_proc();
    }
    void checkAllOnly() {
        for (int i = 0; i < 6; ++i)
            setViewMark(i, false);
        forms::MainFm->menu("mnVieAll")->setChecked(true);
    }
    std::array<bool, 6> marks() {
        std::array<bool, 6> m{};
        for (int i = 0; i < 6; ++i)
            m[i] = viewMark(i);
        return m;
    }
};

TEST_F(PanelClose, OwnItemCheckedHidesThePanelAndItsDifference) {
    forms::FrmD_1->Show();
    forms::FrmD_2->Show();
    forms::frmB->Show();
    setViewMark(0, true);
    setViewMark(1, true);
    setViewMark(4, true);
    forms::FrmD_1->close();
    EXPECT_FALSE(forms::FrmD_1->Visible());
    EXPECT_FALSE(forms::frmB->Visible());
    EXPECT_TRUE(forms::FrmD_2->Visible());
    EXPECT_EQ(marks(), (std::array<bool, 6>{false, true, false, false, false, false}));
    EXPECT_TRUE(forms::FrmD_1.isLoaded());
}

TEST_F(PanelClose, RealTimeRecheckFollowsThePresentChannels) {
    Module1.work_mode = kModeRealTime;
    Module1.ch_on = {kTrue, kTrue, kTrue, kFalse};
    Module1.diff12_on = kTrue;
    Module1.diff34_on = kFalse;
    checkAllOnly();
    forms::FrmD_3->Show();
    forms::FrmB_2->Show();
    forms::FrmD_3->close();
    EXPECT_FALSE(viewAllMark());
    EXPECT_EQ(marks(), (std::array<bool, 6>{true, true, false, false, true, false}));
    EXPECT_FALSE(forms::FrmD_3->Visible());
    EXPECT_FALSE(forms::FrmB_2->Visible());
}

TEST_F(PanelClose, OutsideRealTimeEveryOtherItemIsChecked) {
    Module1.work_mode = kModeLogger;
    checkAllOnly();
    forms::frmB->Show();
    forms::FrmD_1->Show();
    forms::frmB->close();
    EXPECT_EQ(marks(), (std::array<bool, 6>{true, true, true, true, false, true}));
    EXPECT_FALSE(forms::frmB->Visible());
    EXPECT_TRUE(forms::FrmD_1->Visible());
}

TEST_F(PanelClose, NothingCheckedKeepsAChannelPanelButNotADifference) {
    for (int i = 0; i < 6; ++i)
        setViewMark(i, false);
    forms::MainFm->menu("mnVieAll")->setChecked(false);
    forms::FrmD_4->Show();
    forms::FrmB_2->Show();
    forms::FrmD_4->close();
    EXPECT_TRUE(forms::FrmD_4->Visible());
    forms::FrmB_2->close();
    EXPECT_FALSE(forms::FrmB_2->Visible());
}

} // namespace
