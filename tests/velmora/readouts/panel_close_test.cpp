#include "support/velmora_fixture.h"
#include "velmora/readouts/fmmo.h"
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
    static plat::VbForm& panel(int i) {
        if (i == 4) return *forms::frmB;
        if (i == 5) return *forms::FrmB_2;
        return *forms::FrmD_n(i);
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

// With View All checked, closing each panel leaves the single items of what stays shown.
TEST_F(PanelClose, RecheckOfEveryPanelWithAllChannelsPresent) {
    struct Case {
        int panel;
        std::array<bool, 6> marks; // T1..T4, T1T2, T3T4 afterwards
        std::array<bool, 6> shown; // the six panels afterwards
    };
    const Case cases[] = {
        {0, {false, true, true, true, false, true}, {false, true, true, true, false, true}},
        {1, {true, false, true, true, false, true}, {true, false, true, true, false, true}},
        {2, {true, true, false, true, true, false}, {true, true, false, true, true, false}},
        {3, {true, true, true, false, true, false}, {true, true, true, false, true, false}},
        {4, {true, true, true, true, false, true}, {true, true, true, true, false, true}},
        {5, {true, true, true, true, true, false}, {true, true, true, true, true, false}},
    };
    for (int16_t mode : {kModeRealTime, kModeFile}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", panel " << c.panel);
            Module1.work_mode = mode;
            Module1.ch_on = {kTrue, kTrue, kTrue, kTrue};
            Module1.diff12_on = kTrue;
            Module1.diff34_on = kTrue;
            checkAllOnly();
            for (int i = 0; i < 6; ++i)
                panel(i).Show();
            panel(c.panel).close();
            EXPECT_FALSE(viewAllMark());
            EXPECT_EQ(marks(), c.marks);
            std::array<bool, 6> shown{};
            for (int i = 0; i < 6; ++i)
                shown[i] = panel(i).Visible();
            EXPECT_EQ(shown, c.shown);
            EXPECT_TRUE(panel(c.panel).isLoaded());
        }
    }
}

TEST_F(PanelClose, DifferencePanelStaysWhileBothChannelItemsAreChecked) {
    checkAllOnly();
    forms::MainFm->menu("mnVieAll")->setChecked(false);
    setViewMark(2, true);
    setViewMark(3, true);
    forms::FrmB_2->Show();
    forms::FrmB_2->close();
    EXPECT_TRUE(forms::FrmB_2->Visible());
    EXPECT_FALSE(viewMark(5));
}

TEST_F(PanelClose, ProgramUnloadClearsTheMarksAndTakesTheDifferenceAlong) {
    // Neither its own item nor View All checked: the difference panel is left alone.
    for (int i = 0; i < 6; ++i)
        setViewMark(i, false);
    EXPECT_TRUE(forms::FrmD_2.unload(plat::vbFormCode));
    EXPECT_EQ(forms::FrmD_2.peek(), nullptr);
    EXPECT_NE(forms::frmB.peek(), nullptr);

    // Own item checked: own and pair items cleared, the difference panel unloaded with it.
    setViewMark(2, true);
    setViewMark(3, true);
    setViewMark(5, true);
    EXPECT_TRUE(forms::FrmD_3.unload(plat::vbFormCode));
    EXPECT_EQ(forms::FrmB_2.peek(), nullptr);
    EXPECT_EQ(marks(), (std::array<bool, 6>{false, false, false, true, false, false}));

    // View All checked: the re-check rule, and T1-T2 goes with T1.
    Module1.work_mode = kModeLogger;
    checkAllOnly();
    EXPECT_TRUE(forms::FrmD_1.unload(plat::vbFormCode));
    EXPECT_EQ(forms::frmB.peek(), nullptr);
    EXPECT_FALSE(viewAllMark());
    EXPECT_EQ(marks(), (std::array<bool, 6>{false, true, true, true, false, true}));
}

TEST_F(PanelClose, ReadingWindowCloseClearsAllOrEverySingleMark) {
    // View All checked: only it is cleared.
    checkAllOnly();
    setViewMark(1, true);
    forms::FmMo->Show();
    forms::FmMo->close();
    EXPECT_FALSE(forms::FmMo->Visible());
    EXPECT_TRUE(forms::FmMo.isLoaded());
    EXPECT_FALSE(viewAllMark());
    EXPECT_TRUE(viewMark(1));

    // Otherwise every single mark goes, so the next View > T2 shows the panel again.
    forms::FmMo->Show();
    forms::FmMo->close();
    EXPECT_EQ(marks(), (std::array<bool, 6>{}));
}

} // namespace
