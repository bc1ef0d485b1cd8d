#pragma once

// A difference panel: T1-T2 (frmB) or T3-T4 (FrmB_2).

#include "platform/controls.h"
#include "platform/relayout.h"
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

    // The difference reading; it shrinks its font rather than cut a sign or a digit.
    plat::FitLabel* Label1 = nullptr;
    // The display area behind the reading (the options window colours it).
    ColourBox* Picture2 = nullptr;
    // 0 first channel, 1 difference, 2 second channel.
    std::array<plat::VbTextBox*, 3> Text1{};
    // The three rows (same indexes as Text1) and their captions.
    std::array<ColourBox*, 3> Picture1{};
    std::array<plat::FitLabel*, 3> Label2{};

    // Reference client size of the re-layout in the panel's units; 0 until the load has
    // finished. Both panels start from the same reference, though only frmB measures in units
    // of 1.003584 twips across and FrmB_2 in twips.
    float last_w = 0;
    float last_h = 0;
    // The fonts the re-layout caps, at the load's size, to take back when the panel shrinks.
    plat::DesignFonts design_fonts;
    // Twips per horizontal unit of the panel's own scale.
    double scaleX() const;
    // Scales the panel's controls from the reference to the panel's present client size
    // (panel_layout.cpp). Only the panel's own resize handler calls it, with the panel itself.
    static void resize_panel(frmB& form);

    // A mouse button on value box `index`: the right one (2) shows the main window's blank menu
    // instead of the box's edit menu.
    void Text1_MouseDown(int index, int button, int shift, float x, float y);

    // Each value box's font as large as the layout wants it but no larger than shows the
    // box's widest values whole (panel_layout.cpp).
    void fitValueBoxes();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    // Nothing while the reading window is minimized; otherwise resize_panel.
    void Form_Resize() override;

private:
    int m_pair;
};

} // namespace velmora
