// The re-layout of a graph window when its size changes: every control is scaled from the last
// size to the new one, the boxes and spin buttons are put back in bounds, the plot factors
// follow the new size and the plot is drawn again.

#include "platform/relayout.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/shared/forms.h"
#include "velmora/shell/mainfm.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace velmora {

namespace {

// Twips per unit of each window's own scale.
constexpr plat::UnitScale kRealTimeScale{1.216797, 0.8476745};
constexpr plat::UnitScale kReviewScale{0.8637497, 0.8869566};
// Design client size in those units (the real-time width divisor is 6299.326, not the
// 6299.327 its load stores as reference).
constexpr double kRealTimeDesignW = 6299.326;
constexpr double kReviewDesignW = 13545.59;
constexpr double kRealTimeDesignH = 4724.691;
constexpr double kReviewDesignH = 4515.441;
// Spin buttons switch to their tall arrangement above this height ratio (the real-time
// divisor in both windows).
constexpr double kTallRatio = 1.3;
constexpr double kSpinButtonHeight = 150;
// The boxes' design height and the most they grow to.
constexpr double kBoxHeight = 315;
constexpr double kMaxBoxHeight = 400;
// The spin pairs' width, just left of their boxes.
constexpr double kSpinWidth = 150;
// The down arrow's top in the short arrangement.
constexpr double kShortDownTop = 135;

// The font of the Auto boxes by the window's outer height in twips.
double autoFontSize(double outerHeight) {
    if (outerHeight < 5000) return 8.25;
    if (outerHeight < 8000) return 10;
    if (outerHeight < 13000) return 11;
    return 12;
}

// The width an Auto box needs for its mark and its whole caption in `font`.
double autoBoxWidthPx(const QCheckBox& box, const QFont& font) {
    QStyleOptionButton opt;
    opt.initFrom(&box);
    opt.text = box.text();
    opt.fontMetrics = QFontMetrics(font);
    const QSize text =
        box.style()
            ->itemTextRect(opt.fontMetrics, QRect(), Qt::TextShowMnemonic, false, box.text())
            .size();
    return box.style()->sizeFromContents(QStyle::CT_CheckBox, &opt, text, &box).width();
}

// An Auto box grows to show its whole caption as far as its group allows, up to `right` (the
// group's units); where there is too little room, its font shrinks instead.
void fitAutoBox(const plat::LayoutUnits& units, plat::VbCheckBox* box, double right) {
    const double unitsPerPx = plat::pxToTwips(1) / units.scaleOf(box).x;
    const double room = right - units.Left(box);
    const double needed = autoBoxWidthPx(*box, box->font()) * unitsPerPx;
    if (units.Width(box) < needed) units.setWidth(box, std::max(0.0, std::min(needed, room)));
    constexpr double kSmallest = 1;
    QFont f = box->font();
    while (f.pointSizeF() > kSmallest && autoBoxWidthPx(*box, f) > box->width())
        f.setPointSizeF(std::max(kSmallest, f.pointSizeF() - 0.25));
    if (box->font() != f) box->setFont(f);
}

} // namespace

void GraphWindow::fitAutoBoxes() {
    const plat::LayoutUnits units(*this, isRealTime() ? kRealTimeScale : kReviewScale);
    // Each Auto box has a row of its own in its group.
    for (plat::VbCheckBox* box : Check3)
        fitAutoBox(units, box, units.ScaleWidth(box->parentWidget()));
}

void GraphWindow::Form_Resize() {
    if (WindowState() == plat::vbMinimized) return;
    MainFm* main = forms::MainFm.peek();
    if (main && main->WindowState() == plat::vbMinimized) return;
    ResizeAll();
}

void GraphWindow::ResizeAll() {
    const bool rt = isRealTime();
    const plat::LayoutUnits units(*this, rt ? kRealTimeScale : kReviewScale);
    const float sw = float(units.ScaleWidth(client()));
    const float sh = float(units.ScaleHeight(client()));
    plat::proportionalRelayout(
        units, last_w, last_h, sw, sh, plat::kGraphVariant, [&](const plat::RelayoutPass& pass) {
            resize_kw = float(sw / (rt ? kRealTimeDesignW : kReviewDesignW));
            resize_kh = float(sh / (rt ? kRealTimeDesignH : kReviewDesignH));
            // The X factor follows the height and the Y factor the width.
            plot_sy = resize_kw;
            plot_sx = resize_kh;

            pass.scaleControl(Command2, plat::FontBasis::Width);
            // The boxes grow with the window up to a height; that follows from their design
            // height, not from the last one, which the limit may have cut in a larger window.
            for (int i : {0, 2, 3, 4})
                units.setHeight(Text1[size_t(i)], std::min(kMaxBoxHeight, kBoxHeight * resize_kh));
            // The bottom-value group holds its Auto box above the box. The box measures in the
            // group's twips, the group in the window's units.
            const double groupBottom = units.Top(Text1[3]) + units.Height(Text1[3]) + 60;
            units.setHeight(Frame1[1], groupBottom * units.childScale(Frame1[1]).y /
                                           units.scaleOf(Frame1[1]).y);

            const std::pair<int, int> spins[] = {{0, 0}, {2, 3}, {3, 4}, {4, 5}};
            for (auto [box, frame] : spins)
                units.setWidth(Frame1[size_t(frame)], kSpinWidth);
            for (auto [box, frame] : spins)
                units.setLeft(Frame1[size_t(frame)], units.Left(Text1[size_t(box)]) - kSpinWidth);
            for (auto [box, frame] : spins)
                units.setTop(Frame1[size_t(frame)], units.Top(Text1[size_t(box)]));
            for (auto [box, frame] : spins)
                units.setHeight(Frame1[size_t(frame)], units.Height(Text1[size_t(box)]));
            const bool tall = double(sh) / kRealTimeDesignH > kTallRatio;
            // Both arrows of a pair lie whole inside its frame, however low the box has become.
            for (auto [box, frame] : spins) {
                QWidget* up = Command1[size_t(box)];
                QWidget* down = Command3[size_t(box)];
                const double frameHeight = units.Height(Frame1[size_t(frame)]);
                const double buttonHeight = std::min(kSpinButtonHeight, frameHeight / 2);
                units.setHeight(up, buttonHeight);
                units.setHeight(down, buttonHeight);
                units.setTop(up, 0);
                const double bottom = frameHeight - buttonHeight;
                units.setTop(down, tall ? bottom : std::min(kShortDownTop, bottom));
            }

            const double curveFont = 8.0 * (rt ? plot_sx : plot_sy);
            for (plat::VbCheckBox* box : Check2) {
                units.setWidth(box, units.Left(Shape1[0]));
                units.setHeight(box, 255);
                plat::setFontSizeOf(box, curveFont);
                plat::capFontSize(box, 12);
            }
            if (rt) {
                units.setWidth(Check3[0], 750.0 * plot_sx);
                units.setWidth(Check3[1], 750.0 * plot_sx);
            }
            for (int i = 0; i < 2; ++i) {
                if (!rt) units.setWidth(Check3[1], 750.0 * plot_sy);
                // The units box's Auto has the row between the heading and the box.
                units.setHeight(Check3[size_t(i)], i == 0 ? 270 : 315);
                plat::setFontSizeOf(Check3[size_t(i)], autoFontSize(Height()));
            }
            fitAutoBoxes();
            for (size_t i = 0; i < 2; ++i)
                plat::setFontSizeOf(Label1[i], plat::fontSizeOf(Check3[i]));

            applyPictureScale();
            RE_display();
            if (Visible()) data();
        });
}

} // namespace velmora
