#include "velmora/shell/startup.h"

#include "velmora/shared/forms.h"
#include "velmora/shell/mainfm.h"

#include <QApplication>
#include <QIcon>
#include <QtGlobal>

static void initResources() {
    Q_INIT_RESOURCE(velmora);
}

namespace velmora {

void main_proc() {
    initResources();
    // Every window of the program shows its icon: the sub-windows, panels and dialogs take the
    // application's, which is Qt's logo until set.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.svg")));
    forms::MainFm.get();
    forms::MainFm->Show();
}

} // namespace velmora
