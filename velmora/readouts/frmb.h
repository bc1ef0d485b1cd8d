#pragma once

// A difference panel: T1-T2 (frmB) or T3-T4 (FrmB_2).

#include "platform/controls.h"
#include "platform/vbform.h"
#include "velmora/settings/colour_box.h"

#include <array>

class QMdiArea;

namespace velmora {

class frmB : public plat::VbForm {
    Q_OBJECT
public:
    // pair 0: T1-T2, pair 1: T3-T4.
    frmB(int pair, QMdiArea* panelArea);
    int pair() const { return m_pair; }

    // The difference reading.
    plat::VbLabel* Label1 = nullptr;
    // The display area behind the reading (the options window colours it).
    ColourBox* Picture2 = nullptr;
    // 0 first channel, 1 difference, 2 second channel.
    std::array<plat::VbTextBox*, 3> Text1{};
    // The three rows (same indexes as Text1) and their captions.
    std::array<ColourBox*, 3> Picture1{};
    std::array<plat::VbLabel*, 3> Label2{};

    // A mouse button on value box `index`: the right one (2) shows the main window's blank menu
    // instead of the box's edit menu.
    void Text1_MouseDown(int index, int button, int shift, float x, float y);

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    int m_pair;
};

} // namespace velmora
