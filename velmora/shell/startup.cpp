#include "velmora/shell/startup.h"

#include "velmora/shared/forms.h"
#include "velmora/shell/mainfm.h"

#include <QtGlobal>

static void initResources() {
    Q_INIT_RESOURCE(velmora);
}

namespace velmora {

void main_proc() {
    initResources();
    forms::MainFm.get();
    forms::MainFm->Show();
}

} // namespace velmora
