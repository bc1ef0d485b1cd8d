#pragma once

// A channel panel (T1..T4): the big reading and its small boxes.

#include "platform/controls.h"
#include "platform/vbform.h"
#include "velmora/settings/colour_box.h"

#include <array>

class QMdiArea;

namespace velmora {

class FrmD : public plat::VbForm {
    Q_OBJECT
public:
    FrmD(int channel, QMdiArea* panelArea);
    int channel() const { return m_channel; }

    // The big reading.
    plat::VbLabel* Label1 = nullptr;
    // Limit and Rel indicators.
    plat::VbLabel* Label4 = nullptr;
    plat::VbLabel* Label6 = nullptr;
    // Alarm overlay.
    plat::VbLabel* Label7 = nullptr;
    // The display area behind the reading and its indicators (the options window colours it).
    ColourBox* Picture2 = nullptr;
    // The small framed groups at the right (AVG, Unit, Type, Limit, Rel, Hi, Low) and their
    // captions (none for Limit and Rel, whose buttons name them).
    std::array<ColourBox*, 7> Picture1{};
    std::array<plat::VbLabel*, 7> Label2{};
    // 0 AVG, 1 Type, 2 unit, 3 Low, 4 Rel, 5 Hi.
    std::array<plat::VbTextBox*, 6> Text1{};
    // Hidden sum and count of the average.
    plat::VbTextBox* Text8 = nullptr;
    plat::VbTextBox* Text3 = nullptr;
    // Limit and Rel buttons.
    plat::VbCommandButton* Command11 = nullptr;
    plat::VbCommandButton* Command12 = nullptr;
    // Arrow buttons, up (Command1) and down (Command2): 0 unit, 1 type, 2 Rel, 3 Hi, 4 Low.
    std::array<plat::VbCommandButton*, 5> Command1{};
    std::array<plat::VbCommandButton*, 5> Command2{};

    // Shows the channel's type letter and resets its range and limits (frmd_type.cpp).
    void settype();
    // The channel's range into the Hi and Low boxes and the options window's limit boxes.
    void hi_lo();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    int m_channel;
};

} // namespace velmora
