#pragma once

// The About box.

#include "platform/vbform.h"

namespace velmora {

class frmAbout : public plat::VbForm {
    Q_OBJECT
public:
    frmAbout();
};

} // namespace velmora
