#pragma once

// The options window: its controls are the live settings of the whole program.

#include "platform/controls.h"
#include "platform/vbform.h"

namespace velmora {

class fmOption : public plat::VbForm {
    Q_OBJECT
public:
    fmOption();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

} // namespace velmora
