#include "velmora/settings/fmoption.h"

#include "platform/inistore.h"
#include "velmora/shared/module1.h"

namespace velmora {

fmOption::fmOption()
    : plat::VbForm(QStringLiteral("fmOption")) {
    setCaption(QStringLiteral("Option"));
    Move(0, 0, 7680, 6120);
}

void fmOption::Form_Load() {
    // The fixed port of the port choice; a value that is not a port number keeps COM 1.
    bool ok = false;
    int port = plat::GetSetting(QStringLiteral("regtest"), QStringLiteral("Velmora"),
                                QStringLiteral("setup_comp"), QStringLiteral("0"))
                   .trimmed()
                   .toInt(&ok);
    Module1.port_index = (ok && port >= 0 && port <= 15) ? int16_t(port) : 0;
}

void fmOption::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode == plat::vbFormControlMenu) {
        Hide();
        cancel = 1;
    }
}

} // namespace velmora
