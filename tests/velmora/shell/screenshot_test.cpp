// Renders the main window as a user sees it. Set VELMORA_SCREENSHOT_DIR to keep the pictures.
#include "support/velmora_fixture.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

#include <QImage>

using namespace velmora;

TEST_F(VelmoraTest, MainWindowRenders) {
    main_proc();
    forms::MainFm->resize(800, 590);
    QCoreApplication::processEvents();
    QImage shot = forms::MainFm->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 100);
    QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + "/mainfm.png");
}
