#pragma once

// The small status window of the port search: the computer at the left, the meter at the
// right, and a row of dots between them that moves on after every port that stays silent.
// It exists only while a search runs.

#include "platform/controls.h"
#include "platform/vbform.h"

namespace velmora {

class FmSecomport : public plat::VbForm {
    Q_OBJECT
public:
    FmSecomport();

    plat::VbLabel* Image1 = nullptr;
    plat::VbLabel* Image2 = nullptr;
    // The moving dots; its Left is the search's progress.
    plat::VbLabel* Label1 = nullptr;

    static constexpr double kDotsStartLeft = 1005;
    static constexpr double kDotsTop = 480;

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

} // namespace velmora
