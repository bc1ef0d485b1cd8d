// The readout panels' re-layout: every size change that the reading window gives a panel scales
// its controls in proportion, then a channel panel puts its Limit and Rel buttons, captions,
// arrow frames and limit boxes in order with a few fixed rules.

#include "platform/relayout.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shared/forms.h"

#include <array>

namespace velmora {

namespace {

constexpr double kFontCap = 12;
constexpr double kFrameWidth = 200;
constexpr double kShortFrameHeight = 270;
constexpr double kShortDownArrowTop = 120;
constexpr float kDesignHeight = 855;
// Above this client height ratio the arrows part to the top and bottom of their rows.
constexpr float kTallRatio = 1.666f;
// Above this client width the Rel, Hi and Low boxes reach to their down arrows.
constexpr float kWideWidth = 4200;

bool readingWindowMinimized() {
    const FmMo* mo = forms::FmMo.peek();
    return mo && mo->WindowState() == plat::vbMinimized;
}

} // namespace

void FrmD::Form_Resize() {
    if (readingWindowMinimized()) return;
    resize_panel(*this);
}

void frmB::Form_Resize() {
    if (readingWindowMinimized()) return;
    resize_panel(*this);
}

void FrmD::resize_panel(FrmD& form) {
    const plat::LayoutUnits u(form);
    const auto steps = [&form, &u](const plat::RelayoutPass& pass) {
        const float sw = pass.sw();
        const float sh = pass.sh();

        // The Limit and Rel buttons grow with the panel like the other controls, but stay as
        // high as the rows that hold them.
        const auto modeButton = [&](plat::VbCommandButton* button, QWidget* row) {
            u.Move(button, pass.across(u.Left(button)), pass.down(u.Top(button)),
                   pass.across(u.Width(button)), u.Height(row));
            plat::setFontSizeOf(button,
                                pass.font(plat::fontSizeOf(button), plat::FontBasis::Height));
            plat::capFontSize(button, kFontCap);
        };
        modeButton(form.Command11, form.Picture1[3]);
        modeButton(form.Command12, form.Picture1[4]);

        for (size_t i : {0, 1, 2, 5, 6})
            plat::capFontSize(form.Label2[i], kFontCap);

        // The row of each arrow frame (by Frame1 index).
        const std::array<ColourBox*, 5> rowOf = {form.Picture1[2], form.Picture1[1],
                                                 form.Picture1[4], form.Picture1[5],
                                                 form.Picture1[6]};
        // Frames at the right edge of their rows, centred with the height they have now.
        for (plat::VbFrame* f : form.Frame1)
            u.setWidth(f, kFrameWidth);
        for (size_t k = 0; k < 5; ++k)
            u.setLeft(form.Frame1[k], u.ScaleWidth(rowOf[k]) - u.Width(form.Frame1[k]));
        for (size_t k = 0; k < 5; ++k)
            u.setTop(form.Frame1[k], (u.ScaleHeight(rowOf[k]) - u.Height(form.Frame1[k])) / 2);

        // Tall panels: each arrow pair spans its whole row, up at the top and down at the
        // bottom. Otherwise the pair overlaps in a frame taller than the row.
        if (sh / kDesignHeight > kTallRatio) {
            for (size_t k = 0; k < 5; ++k) {
                const double rowHeight = u.ScaleHeight(rowOf[k]);
                u.setHeight(form.Frame1[k], rowHeight);
                u.setTop(form.Command1[k], 0);
                u.setTop(form.Command2[k], rowHeight - u.Height(form.Command2[k]));
            }
        } else {
            for (plat::VbFrame* f : form.Frame1)
                u.setHeight(f, kShortFrameHeight);
            for (plat::VbCommandButton* b : form.Command1)
                u.setTop(b, 0);
            for (plat::VbCommandButton* b : form.Command2)
                u.setTop(b, kShortDownArrowTop);
        }

        // The Rel, Hi and Low boxes fill their rows between the caption or button and the arrows:
        // up to the frame in narrow panels, up to the down arrow's width in wide ones.
        struct Fill {
            plat::VbTextBox* box;
            ColourBox* row;
            size_t arrows;
            QWidget* leading;
        };
        const Fill fills[3] = {{form.Text1[4], form.Picture1[4], 2, form.Command12},
                               {form.Text1[3], form.Picture1[6], 4, form.Label2[6]},
                               {form.Text1[5], form.Picture1[5], 3, form.Label2[5]}};
        for (const Fill& f : fills) {
            const double arrows =
                sw > kWideWidth ? u.Width(form.Command2[f.arrows]) : u.Width(form.Frame1[f.arrows]);
            u.setWidth(f.box, u.ScaleWidth(f.row) - arrows - u.Width(f.leading));
        }
    };
    plat::proportionalRelayout(u, form.last_w, form.last_h, float(form.ScaleWidth()),
                               float(form.ScaleHeight()), plat::kChannelPanelVariant, steps);
}

void frmB::resize_panel(frmB& form) {
    const plat::LayoutUnits u(form, {form.scaleX(), 1});
    plat::proportionalRelayout(u, form.last_w, form.last_h,
                               float(form.ScaleWidth() / form.scaleX()), float(form.ScaleHeight()),
                               plat::kDifferencePanelVariant, [&form](const plat::RelayoutPass&) {
                                   for (plat::VbLabel* caption : form.Label2)
                                       plat::capFontSize(caption, kFontCap);
                               });
}

} // namespace velmora
