// The launcher the distribution medium starts. The medium's folder is the program's own folder,
// unless "--medium DIR" on the command line or the environment variable VELMORA_MEDIUM names
// another one (to try the launcher on an unpacked medium without copying the program there).

#include "install/fminstall.h"
#include "install/launcher.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QApplication>
#include <QDir>
#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("velmora-setup"));
    // Lets the desktop match the windows with the installed menu entry (Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.VelmoraSetup"));
    // The windows carry the titles the program gives them, with no program name appended.
    plat::setApplicationTitle(install::kCaption);

    const QString medium = install::resolveMediumFolder(
        QApplication::arguments(), qEnvironmentVariable(install::kMediumEnv),
        plat::Paths::programDir(), QDir::currentPath());
    install::FmInstall window(medium);
    window.show();
    return app.exec();
}
