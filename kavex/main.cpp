// Kavex: the program for the four-channel thermometer with the virtual front panel.

#include "kavex/main/frmabout.h"
#include "kavex/main/frmmain.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavex"));
    // Lets the desktop match the windows with the installed menu entry (Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.Kavex"));
    // The windows carry the titles the program gives them, with no program name appended.
    plat::setApplicationTitle(QStringLiteral("Kavex"));
    // Numbers are always written and read with "." whatever the desktop's locale.
    std::setlocale(LC_NUMERIC, "C");

    kavex::TfrmAbout::showSplash();
    auto* mainWindow = new kavex::TfrmMain();
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->showMaximized();
    const int rc = app.exec();
    delete kavex::frmAbout.data();
    return rc;
}
