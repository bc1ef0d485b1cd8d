// The options window's effects on the table grid: grid lines, back colour, font, and the
// highlight colours of the channels' maxima and minima.

#include "platform/flexgrid.h"
#include "platform/vbfmt.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/table/fmgrid.h"

namespace velmora {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kRowColourRefusedId = 1418;
constexpr int kFirstChannelColumn = 3; // T1; T2..T4 follow

bool ticked(const plat::VbCheckBox* box) {
    return box && box->Value() == 1;
}

// The state of a Max or Min label: white text means its highlight is off.
bool highlightOn(const plat::VbLabel* stateLabel) {
    return stateLabel->ForeColor() != kWhite;
}

plat::VbFlexGrid& grid() {
    return *forms::FmGrid->MSFlexGrid1;
}

// Paints the cells of each highlighted channel whose text is the channel's extreme, exactly
// as the caption shows it, and scrolls the last painted row into view.
void markExtremes(const std::array<plat::VbLabel*, 4>& state,
                  const std::array<plat::VbLabel*, 4>& extreme, uint32_t colour) {
    plat::VbFlexGrid& g = grid();
    int last = 0;
    for (int c = 0; c < 4; ++c) {
        const int col = kFirstChannelColumn + c;
        if (!highlightOn(state[size_t(c)]) || col >= g.Cols()) continue;
        const QString caption = extreme[size_t(c)]->Caption();
        // No extreme yet: an empty caption must not mark the empty cells.
        if (!caption.isEmpty()) {
            for (int r = 1; r <= g.Rows() - 2; ++r) {
                if (g.TextMatrix(r, col) != caption) continue;
                g.setRow(r);
                g.setCol(col);
                g.setCellBackColor(colour);
                last = r;
            }
        }
        state[size_t(c)]->setForeColor(colour);
        const int rowHeight = g.RowHeight(1);
        const bool fits = rowHeight <= 0 || g.Height() / rowHeight + 1 >= g.Rows();
        if (last > 1 && !fits)
            g.setTopRow(last - 1);
        else if (last == 1)
            g.setTopRow(1);
    }
}

} // namespace

bool fmOption::tableFirstCellEmpty() {
    return grid().TextMatrix(1, kFirstChannelColumn).isEmpty();
}

void fmOption::applyGridStyle(int style) {
    grid().setGridLines(style);
}

void fmOption::applyTableFont() {
    plat::VbFlexGrid& g = grid();
    g.setFontName(Combo2[0]->Text());
    // A size that is no number leaves the grid's size (the grid refuses it anyway).
    const double size = vb::Val(Combo2[1]->Text());
    if (size > 0) g.setFontSize(size);
}

void fmOption::setGridLinesFromBoxes() {
    const bool lines = ticked(Check3[0]);
    int style = 0;
    for (int k = 1; k <= 3; ++k) {
        Check3[size_t(k)]->setEnabled_(lines);
        if (lines && ticked(Check3[size_t(k)])) style = k;
    }
    applyGridStyle(style);
}

void fmOption::Check3_Click(int index) {
    if (index < 0 || index > 3) return;
    if (index == 0) {
        setGridLinesFromBoxes();
        return;
    }
    if (ticked(Check3[size_t(index)])) {
        // Lines show only while "Grid Lines" is ticked, also for a stored style choice that
        // the load applies after "Grid Lines" came back unticked.
        applyGridStyle(ticked(Check3[0]) ? index : 0);
        for (int k = 1; k <= 3; ++k)
            if (k != index) Check3[size_t(k)]->setValue(0);
    } else if (!ticked(Check3[1]) && !ticked(Check3[2]) && !ticked(Check3[3])) {
        applyGridStyle(0);
    }
}

void fmOption::applyRowColour() {
    grid().setBackColor(ticked(Check4) ? Picture8->BackColor() : kWhite);
}

void fmOption::Check4_Click() {
    applyRowColour();
    refresh_table_back();
}

void fmOption::Picture8_Click() {
    if (!ticked(Check4)) return;
    plat::CustomColours custom = custom_colours;
    if (const std::optional<uint32_t> colour = askColour(custom)) {
        if (*colour == Picture1->BackColor() || *colour == Picture3->BackColor()) {
            showMessage(kRowColourRefusedId);
            return;
        }
        Picture8->setBackColor(*colour);
        custom_colours = custom;
    }
    grid().setBackColor(Picture8->BackColor());
    refresh_table_back();
}

void fmOption::Picture1_Click() {
    if (!ticked(Check5)) return;
    plat::CustomColours custom = custom_colours;
    const std::optional<uint32_t> colour = askColour(custom);
    if (!colour || *colour == Picture1->BackColor()) return;
    Picture1->setBackColor(*colour);
    mark_table_max();
    custom_colours = custom;
}

void fmOption::Picture3_Click() {
    if (!ticked(Check6)) return;
    plat::CustomColours custom = custom_colours;
    const std::optional<uint32_t> colour = askColour(custom);
    if (!colour || *colour == Picture8->BackColor()) return;
    Picture3->setBackColor(*colour);
    mark_table_min();
    custom_colours = custom;
}

void fmOption::refresh_table_back() {
    FmGrid& table = *forms::FmGrid;
    plat::VbFlexGrid& g = *table.MSFlexGrid1;
    const uint32_t back = g.BackColor();
    const uint32_t maxColour = Picture1->BackColor();
    const uint32_t minColour = Picture3->BackColor();
    for (int c = 0; c < 4; ++c) {
        const int col = kFirstChannelColumn + c;
        if (col >= g.Cols()) continue;
        const bool anyOn =
            highlightOn(table.Label2[size_t(c)]) || highlightOn(table.Label3[size_t(c)]);
        for (int r = 1; r <= g.Rows() - 1; ++r) {
            g.setRow(r);
            g.setCol(col);
            const uint32_t cell = g.CellBackColor();
            if (!anyOn || (cell != maxColour && cell != minColour)) g.setCellBackColor(back);
        }
    }
}

void fmOption::mark_table_max() {
    FmGrid& table = *forms::FmGrid;
    markExtremes(table.Label2, table.Label20, Picture1->BackColor());
}

void fmOption::mark_table_min() {
    FmGrid& table = *forms::FmGrid;
    markExtremes(table.Label3, table.Label21, Picture3->BackColor());
}

} // namespace velmora
