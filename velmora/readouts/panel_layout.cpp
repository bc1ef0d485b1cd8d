// The readout panels' re-layout: every size change that the reading window gives a panel scales
// its controls in proportion, then a channel panel puts its Limit and Rel buttons, captions,
// arrow frames and limit boxes in order with a few fixed rules.

#include "platform/relayout.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

constexpr double kFontCap = 12;
constexpr double kFrameWidth = 200;
constexpr double kTallArrowHeight = 135;
constexpr float kDesignHeight = 855;
// Above this client height ratio the arrows part to the top and bottom of their rows.
constexpr float kTallRatio = 1.666f;

bool readingWindowMinimized() {
    const FmMo* mo = forms::FmMo.peek();
    return mo && mo->WindowState() == plat::vbMinimized;
}

// The widest values a box shows ('0' for any digit).
QStringList valueSizingTexts() {
    return {QStringLiteral("-000.0"), QStringLiteral("0000.0")};
}

} // namespace

void FrmD::fitValueBoxes() {
    for (size_t i = 0; i < Text1.size(); ++i) {
        QStringList texts = valueSizingTexts();
        // The Type and Unit boxes hold a letter or a unit.
        if (i == 1 || i == 2) texts = {Text1[i]->Text()};
        plat::fitTextBox(Text1[i], texts, kFontCap);
    }
}

void FrmD::fitModeButtons() {
    // A caption of tall glyphs ("限值", "相對") is higher than the row lets the button's text be
    // at the panel's font; its font steps down to what the button's contents rectangle holds.
    for (plat::VbCommandButton* button : {Command11, Command12}) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
        // The fit keeps a pixel free all round, which the contents rectangle already does.
        const double points = plat::fittedPointSize(button->font(), {button->text()},
                                                    QSizeF(room.size() + QSize(2, 2)));
        if (points > 0 && points < plat::fontSizeOf(button)) plat::setFontSizeOf(button, points);
    }
}

void FrmD::fitLimitCaptions() {
    // The design's caption widths fit the English words; a language whose Hi word is as wide as
    // its Low word ("上限", "下限") widens the caption to what its text needs at the size of the
    // panel's other captions, taking the width from its value box, as far as the box keeps room
    // for its widest value at the font it shows beside a caption of design width. Where the Hi
    // row, the narrower one, still lacks a few pixels, it takes them from the Low row, as far as
    // the Low row keeps room for its own caption at the same size and its box's widest value.
    // Only where that is not enough does the pair step down. Widths and the border between the
    // rows follow from the design's shares at every size, not from the last pass, which a
    // larger font may have widened or a moved border shifted.
    const plat::LayoutUnits u(*this);
    struct Limit {
        size_t row;
        plat::FitLabel* caption;
        plat::VbTextBox* box;
        QWidget* arrows;
    };
    const Limit limits[] = {{5, Label2[5], Text1[5], Frame1[3]},
                            {6, Label2[6], Text1[3], Frame1[4]}};
    const Limit& hi = limits[0];
    const Limit& low = limits[1];
    ColourBox* hiRow = Picture1[hi.row];
    ColourBox* lowRow = Picture1[low.row];
    // The border between the two rows, `shift` to the right of its design place; each arrow
    // frame stays flush with its row's right edge.
    const double spanLeft = u.Left(hiRow);
    const double spanRight = u.Left(lowRow) + u.Width(lowRow);
    const double span = spanRight - spanLeft;
    const auto placeRows = [&](double shift) {
        u.setWidth(hiRow, hi_row_share * span + shift);
        const double lowLeft = spanLeft + low_row_left_share * span + shift;
        u.Move(lowRow, lowLeft, u.Top(lowRow), spanRight - lowLeft, u.Height(lowRow));
        for (const Limit& l : limits)
            u.setLeft(l.arrows, u.ScaleWidth(Picture1[l.row]) - u.Width(l.arrows));
    };
    const auto fill = [&u](const Limit& l, double captionWidth) {
        u.setWidth(l.caption, captionWidth);
        const double left = u.Left(l.caption) + captionWidth;
        u.setLeft(l.box, left);
        u.setWidth(l.box, std::max(0.0, u.Left(l.arrows) - left));
    };
    // The value fonts, from boxes beside captions of design width in rows at their design
    // widths.
    placeRows(0);
    const double design[2] = {caption_share[hi.row] * u.ScaleWidth(hiRow),
                              caption_share[low.row] * u.ScaleWidth(lowRow)};
    for (size_t i = 0; i < 2; ++i)
        fill(limits[i], design[i]);
    fitValueBoxes();

    const double unitsPerPx = plat::pxToTwips(1) / u.childScale(hiRow).x;
    // Between a caption's left edge and its arrows, in twips and in whole pixels.
    const auto room = [&](const Limit& l) { return u.Left(l.arrows) - u.Left(l.caption); };
    const auto roomPx = [&](const Limit& l) {
        return std::max(1, int(std::floor(room(l) / unitsPerPx)));
    };
    // The size of the other captions: as large as the row's height lets the caption's font.
    const auto fullSize = [](const plat::FitLabel* caption) {
        return plat::fittedPointSize(caption->font(), {caption->text()},
                                     QSizeF(QWIDGETSIZE_MAX, caption->textRoom().height()));
    };
    const auto boxNeedsPx = [&](const Limit& l) {
        return plat::narrowestTextBoxWidth(l.box, valueSizingTexts(), plat::fontSizeOf(l.box),
                                           roomPx(l));
    };

    // The pixels the Hi row lacks for its caption at `points` beside its box's widest value,
    // and those the Low row spares with its caption at the same size.
    const int hiRoom = roomPx(hi), lowRoom = roomPx(low);
    const int hiBox = boxNeedsPx(hi), lowBox = boxNeedsPx(low);
    const int both = hiRoom + lowRoom;
    const auto lacks = [&](double points) {
        return hi.caption->narrowestWidthAt(points, both) + hiBox - hiRoom;
    };
    const auto spares = [&](double points) {
        return lowRoom - low.caption->narrowestWidthAt(points, both) - lowBox;
    };
    // From the others' size down by quarter points, the largest size at which the Low row can
    // give what the Hi row lacks; none where the Hi row has room of its own first.
    int shift = 0;
    for (double points = fullSize(hi.caption); points >= 1;
         points = std::ceil(points * 4 - 1) / 4) {
        const int lack = lacks(points);
        if (lack <= 0) break;
        if (lack <= spares(points)) {
            shift = lack;
            break;
        }
    }
    if (shift > 0) placeRows(shift * unitsPerPx);

    for (size_t i = 0; i < 2; ++i) {
        const Limit& l = limits[i];
        const int px = roomPx(l);
        const double needed = l.caption->narrowestWidthAt(fullSize(l.caption), px) * unitsPerPx;
        const double boxNeeds = boxNeedsPx(l) * unitsPerPx;
        fill(l, std::max(design[i], std::min(needed, room(l) - boxNeeds)));
    }
    // Where a caption has to step down in its room, its pair steps down with it: Hi and Low are
    // drawn at one size.
    const double one =
        std::min(Label2[5]->shownFont().pointSizeF(), Label2[6]->shownFont().pointSizeF());
    for (size_t i : {5, 6})
        if (one > 0 && plat::fontSizeOf(Label2[i]) > one) plat::setFontSizeOf(Label2[i], one);
    fitValueBoxes();
}

void frmB::fitValueBoxes() {
    for (size_t i = 0; i < Text1.size(); ++i) {
        QStringList texts = valueSizingTexts() + QStringList{kOverHigh, kOverLow, kChannelOff};
        // A difference of two readings may take a fifth digit.
        if (i == 1) texts.push_back(QStringLiteral("-0000.0"));
        plat::fitTextBox(Text1[i], texts, kFontCap);
    }
}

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
        form.design_fonts.restore(sh, kFontCap);
        form.fitModeButtons();

        // The row of each arrow frame (by Frame1 index).
        const std::array<ColourBox*, 5> rowOf = {form.Picture1[2], form.Picture1[1],
                                                 form.Picture1[4], form.Picture1[5],
                                                 form.Picture1[6]};
        // Frames at the right edge of their rows and as high as them, their arrows as wide as
        // the frame: nothing of an arrow is cut off by its frame or row.
        for (size_t k = 0; k < 5; ++k) {
            const double rowHeight = u.ScaleHeight(rowOf[k]);
            u.Move(form.Frame1[k], u.ScaleWidth(rowOf[k]) - kFrameWidth, 0, kFrameWidth, rowHeight);
            // Tall panels: the pair parts to the top and bottom of the row. Otherwise each arrow
            // takes half the row.
            const double arrowHeight =
                sh / kDesignHeight > kTallRatio ? kTallArrowHeight : rowHeight / 2;
            u.Move(form.Command1[k], 0, 0, kFrameWidth, arrowHeight);
            u.Move(form.Command2[k], 0, rowHeight - arrowHeight, kFrameWidth, arrowHeight);
        }

        // The Rel, Hi and Low boxes fill their rows between the caption or button and the arrow
        // frame (the arrows are as wide as their frame, in narrow and wide panels alike).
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
            const double arrows = u.Width(form.Frame1[f.arrows]);
            u.setWidth(f.box, u.ScaleWidth(f.row) - arrows - u.Width(f.leading));
        }
        form.fitLimitCaptions();
    };
    plat::proportionalRelayout(u, form.last_w, form.last_h, float(form.ScaleWidth()),
                               float(form.ScaleHeight()), plat::kChannelPanelVariant, steps);
}

void frmB::resize_panel(frmB& form) {
    const plat::LayoutUnits u(form, {form.scaleX(), 1});
    plat::proportionalRelayout(u, form.last_w, form.last_h,
                               float(form.ScaleWidth() / form.scaleX()), float(form.ScaleHeight()),
                               plat::kDifferencePanelVariant,
                               [&form](const plat::RelayoutPass& pass) {
                                   form.design_fonts.restore(pass.sh(), kFontCap);
                                   for (plat::FitLabel* caption : form.Label2)
                                       plat::capFontSize(caption, kFontCap);
                                   form.fitValueBoxes();
                               });
}

} // namespace velmora
