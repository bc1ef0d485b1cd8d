#include "velmora/shell/frmabout.h"

#include "velmora/shared/module1.h"

namespace velmora {

frmAbout::frmAbout()
    : plat::VbForm(QStringLiteral("frmAbout")) {
    setCaption(QStringLiteral("About ") + kAppTitle);
}

} // namespace velmora
