#include "platform/dialogs.h"
#include "velmora/shared/forms.h"
#include "velmora/shell/startup.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    // Lets the desktop match the windows with the installed menu entry (Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.Velmora"));
    // The windows carry the titles the program gives them, with no program name appended.
    plat::setApplicationTitle(QStringLiteral("Velmora"));
    // Numbers are always written and read with "." whatever the desktop's locale.
    std::setlocale(LC_NUMERIC, "C");
    velmora::main_proc();
    int rc = app.exec();
    velmora::forms::destroyAll();
    return rc;
}
