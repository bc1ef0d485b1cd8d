// Stop closes the run's log: rows whose flush to the disk fails there are reported, not lost
// in silence.

#include "platform/flexgrid.h"
#include "platform/safefile.h"
#include "platform/vbfile.h"
#include "support/velmora_fixture.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_sets.h"

#include <cerrno>

using namespace velmora;

namespace {

class RunLogClose : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        writeFile(root + "/program/1033.txt", "1432;Cannot write:;\r\n");
        main_proc();
        main = &*forms::MainFm;
        // A run under way with one row recorded and logged.
        Module1.work_mode = kModeRealTime;
        main->mnrun->setChecked(true);
        main->mnstop->setChecked(false);
        FmGrid& grid = *forms::FmGrid;
        ASSERT_TRUE(grid.data_set());
        grid.MSFlexGrid1->setRows(3);
        grid.MSFlexGrid1->setRow(1);
        grid.MSFlexGrid1->setTextMatrix(1, 0, "0001");
        grid.MSFlexGrid1->setTextMatrix(1, 3, "25.0");
        ASSERT_TRUE(grid.rec());
        Module1.rec_no = 2;
    }
    void TearDown() override {
        plat::setSyncErrorForTests(0);
        plat::FileCloseAll();
        VelmoraTest::TearDown();
    }

    MainFm* main = nullptr;
};

TEST_F(RunLogClose, StopReportsALogThatCannotBeFlushed) {
    plat::setSyncErrorForTests(EIO);
    dialogs.answer(plat::vbOK);
    main->Toolbar1_ButtonClick("stop");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Cannot write:\n" + sets::mode_log_path(kModeRealTime));
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly | plat::vbExclamation);
    // The run has stopped all the same, and the row is still in the table to be saved.
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_EQ(Module1.rec_no, 0);
    EXPECT_FALSE(plat::FileIsOpen(Module1.log_file_no));
    EXPECT_EQ(forms::FmGrid->MSFlexGrid1->TextMatrix(1, 3), "25.0");
    EXPECT_EQ(forms::FmGrid->List1->ListCount(), 2);
}

TEST_F(RunLogClose, StopThatClosesTheLogWholeSaysNothing) {
    main->Toolbar1_ButtonClick("stop");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_FALSE(plat::FileIsOpen(Module1.log_file_no));
}

} // namespace
