/*
 * Returns a replaceable Desktop: the one given to setDesktop while set, otherwise one
 * function-static QtDesktop forwarding to QDesktopServices.
 */
#include "install/desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace install {

bool QtDesktop::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

namespace {
Desktop* g_desktop = nullptr;
} // namespace

Desktop& desktop() {
    static QtDesktop real;
    return g_desktop ? *g_desktop : real;
}

void setDesktop(Desktop* d) {
    g_desktop = d;
}

} // namespace install
