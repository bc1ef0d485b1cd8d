// Renders the main window as a user sees it, in English and in Traditional Chinese, with the
// shipped language files. Set VELMORA_SCREENSHOT_DIR to keep the pictures.
#include "platform/inistore.h"
#include "support/velmora_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QImage>
#include <QRegularExpression>

using namespace velmora;

namespace {

class Screenshot : public VelmoraTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Screenshot, MainWindowShowsEveryCaption) {
    if (!useShippedLanguageFiles()) GTEST_SKIP() << "no shipped files";
    plat::SaveSetting("regtest", "Velmora", "Lang_English", GetParam());
    main_proc();
    MainFm& main = *forms::MainFm;
    main.mnVieAll_Click();
    forms::FmGrid->Show();
    forms::frmGraph->Show();
    QCoreApplication::processEvents();

    // No caption is left as a bare text id.
    const QRegularExpression id("^\\d{4}$");
    for (plat::VbMenu* m : main.menus().all())
        EXPECT_FALSE(id.match(m->Caption()).hasMatch()) << m->name().toStdString();
    EXPECT_FALSE(id.match(forms::FmGrid->Caption()).hasMatch());

    QImage shot = main.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + "/mainfm-" + GetParam() + ".png");
}

INSTANTIATE_TEST_SUITE_P(Languages, Screenshot, ::testing::Values("1033", "1028"));

} // namespace
