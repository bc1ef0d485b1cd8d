#pragma once

// The small window a logger download shows while records arrive: a download arrow that steps
// down towards the computer every 50 records. It handles nothing itself; the download creates
// it at the first set header and unloads it when it ends.

#include "platform/controls.h"
#include "platform/formref.h"
#include "platform/vbform.h"

namespace velmora {

class Fm_datalogger : public plat::VbForm {
    Q_OBJECT
public:
    Fm_datalogger();

    // The computer, at the bottom.
    plat::VbLabel* Image1 = nullptr;
    // The moving arrow; its Top is the download's progress.
    plat::VbLabel* Image2 = nullptr;

    static constexpr double kWidthTwips = 3375;
    static constexpr double kHeightTwips = 3030;
    static constexpr double kImageLeft = 1200;
    static constexpr double kImageSize = 480;
    static constexpr double kImage1Top = 2160;
    static constexpr double kImage2Top = 480;

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

namespace forms {
// The window's default instance (kept with the download rather than with the other windows:
// it exists only while a download runs).
extern plat::FormRef<velmora::Fm_datalogger> Fm_datalogger;
} // namespace forms

} // namespace velmora
