// The table window's running maximum and minimum of each column, the Max/Min highlight of the
// cells that hold them, and the times of the extremes that the Save command writes.

#include "velmora/readouts/fmmo.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_rules.h"

namespace velmora {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF; // a Max or Min label in white is switched off
constexpr int kChannels = 4;

ColumnPresence presence() {
    const Module1State& m = Module1;
    return {m.ch_on[0] == kTrue, m.ch_on[1] == kTrue,  m.ch_on[2] == kTrue,
            m.ch_on[3] == kTrue, m.diff12_on == kTrue, m.diff34_on == kTrue};
}

// The channel extremes in the shared state; the difference extremes live only there.
void storeShared(const TableExtremes& e) {
    Module1State& m = Module1;
    for (int n = 0; n < kChannels; ++n) {
        m.ch_max[size_t(n)] = e[size_t(n)].max;
        m.ch_min[size_t(n)] = e[size_t(n)].min;
    }
    m.diff12_max = e[4].max;
    m.diff12_min = e[4].min;
    m.diff34_max = e[5].max;
    m.diff34_min = e[5].min;
}

void storeRows(FmGrid& t, const TableExtremes& e) {
    for (int n = 0; n < kChannels; ++n) {
        t.rowLabel(n, 0)->setCaption(QString::number(e[size_t(n)].maxRow));
        t.rowLabel(n, 1)->setCaption(QString::number(e[size_t(n)].minRow));
    }
}

void showCaptions(FmGrid& t, const TableExtremes& e, const ColumnPresence& present) {
    for (int n = 0; n < kChannels; ++n) {
        const auto i = size_t(n);
        t.Label20[i]->setCaption(extreme_caption(present[i], e[i].max));
        t.Label21[i]->setCaption(extreme_caption(present[i], e[i].min));
    }
    t.fitCaptions();
}

// Paints the data cells of column `col` whose text is exactly `caption`; each becomes the
// current cell in turn. Returns the last painted row, 0 for none. An empty caption (no extreme
// yet) matches nothing: it would otherwise mark the empty cells as extremes.
int paintMatches(plat::VbFlexGrid& g, int col, const QString& caption, uint32_t colour) {
    if (caption.isEmpty()) return 0;
    int last = 0;
    const int dataRows = g.Rows() - 2;
    for (int r = 1; r <= dataRows; ++r) {
        if (g.TextMatrix(r, col) != caption) continue;
        g.setRow(r);
        g.setCol(col);
        g.setCellBackColor(colour);
        last = r;
    }
    return last;
}

// The Max (maximum = true) or Min click of channel n.
void toggleHighlight(FmGrid& t, int n, bool maximum) {
    if (n < 0 || n >= kChannels) return;
    const auto i = size_t(n);
    if (Module1.ch_on[i] == kFalse) return;
    t.hideReadingForTable();

    plat::VbFlexGrid& g = *t.MSFlexGrid1;
    plat::VbLabel* state = maximum ? t.Label2[i] : t.Label3[i];
    const QString caption = (maximum ? t.Label20[i] : t.Label21[i])->Caption();
    const int col = extreme_grid_column(n);

    if (state->ForeColor() != kWhite) {
        // Off again: the cells take the grid's present back colour; the view stays.
        paintMatches(g, col, caption, g.BackColor());
        state->setForeColor(kWhite);
        return;
    }
    const fmOption& options = *forms::fmOption;
    const uint32_t colour = (maximum ? options.Picture1 : options.Picture3)->BackColor();
    const int last = paintMatches(g, col, caption, colour);
    state->setForeColor(colour);
    g.setTopRow(highlight_top_row(last, g.TopRow(), g.Rows(), g.Height(), g.RowHeight(1)));
}

} // namespace

std::array<plat::VbLabel*, 2> FmGrid::hiddenLabels(QWidget* parent, int number) {
    std::array<plat::VbLabel*, 2> labels{};
    for (int i = 0; i < 2; ++i) {
        auto* l = new plat::VbLabel(parent);
        l->setObjectName(QStringLiteral("Label%1_%2").arg(number).arg(i));
        l->setVisible_(false);
        labels[size_t(i)] = l;
    }
    return labels;
}

std::array<plat::VbTextBox*, 2> FmGrid::hiddenBoxes(QWidget* parent, int number) {
    std::array<plat::VbTextBox*, 2> boxes{};
    for (int i = 0; i < 2; ++i) {
        auto* b = new plat::VbTextBox(parent);
        b->setObjectName(QStringLiteral("Text%1_%2").arg(number).arg(i));
        b->setVisible_(false);
        boxes[size_t(i)] = b;
    }
    return boxes;
}

plat::VbLabel* FmGrid::rowLabel(int channel, int index) const {
    if (index < 0 || index > 1) return nullptr;
    const auto i = size_t(index);
    switch (channel) {
    case 0:
        return Label9[i];
    case 1:
        return Label10[i];
    case 2:
        return Label11[i];
    case 3:
        return Label12[i];
    default:
        return nullptr;
    }
}

plat::VbTextBox* FmGrid::timeBox(int channel, int index) const {
    if (index < 0 || index > 1) return nullptr;
    const auto i = size_t(index);
    switch (channel) {
    case 0:
        return Text3[i];
    case 1:
        return Text4[i];
    case 2:
        return Text5[i];
    case 3:
        return Text6[i];
    default:
        return nullptr;
    }
}

void FmGrid::max_min() {
    const plat::GridStore& g = MSFlexGrid1->store();
    if (g.rows() < 2) return; // no row to take in
    const int newest = g.rows() - 1;
    const Module1State& m = Module1;

    TableExtremes e;
    if (g.rows() == 2) {
        // A set's first record resets everything, so nothing of an earlier set survives.
        start_extremes(e, extreme_cells(g, 1));
    } else {
        // The captions are the channels' lasting state; only the differences are kept in the
        // shared texts (the graph's scale may have replaced an overload there by a number).
        for (int n = 0; n < kChannels; ++n) {
            ColumnExtremes& c = e[size_t(n)];
            c.max = Label20[size_t(n)]->Caption();
            c.min = Label21[size_t(n)]->Caption();
            c.maxRow = extreme_row(rowLabel(n, 0)->Caption());
            c.minRow = extreme_row(rowLabel(n, 1)->Caption());
        }
        e[4].max = m.diff12_max;
        e[4].min = m.diff12_min;
        e[5].max = m.diff34_max;
        e[5].min = m.diff34_min;
    }
    const ColumnPresence present = presence();
    update_extremes(e, present, extreme_cells(g, newest), newest);
    storeShared(e);
    storeRows(*this, e);
    showCaptions(*this, e, present);
}

void FmGrid::max_min12() {
    const plat::GridStore& g = MSFlexGrid1->store();
    const ColumnPresence present = presence();
    const TableExtremes e = table_extremes(g, present);
    storeShared(e);
    storeRows(*this, e);
    if (g.rows() - 2 >= 2) {
        showCaptions(*this, e, present);
        return;
    }
    // A single data row (or none) is shown as it stands, also for an absent channel.
    for (int n = 0; n < kChannels; ++n) {
        Label20[size_t(n)]->setCaption(e[size_t(n)].max);
        Label21[size_t(n)]->setCaption(e[size_t(n)].min);
    }
    fitCaptions();
}

void FmGrid::hideReadingForTable() {
    if (Module1.work_mode != kModeRealTime) return;
    const FmMo* reading = forms::FmMo.peek();
    if (!reading || !reading->Visible()) return;
    forms::MainFm->mnVieAll_Click();
    Module1.mon_hidden_by_table = kTrue;
}

void FmGrid::Label2_Click(int index) {
    toggleHighlight(*this, index, true);
}

void FmGrid::Label3_Click(int index) {
    toggleHighlight(*this, index, false);
}

void FmGrid::sav_minmax() {
    const plat::GridStore& g = MSFlexGrid1->store();
    for (int n = 0; n < kChannels; ++n) {
        const bool present = Module1.ch_on[size_t(n)] == kTrue;
        for (int i = 0; i < 2; ++i)
            timeBox(n, i)->setText_(present ? extreme_time(g, rowLabel(n, i)->Caption())
                                            : QString());
    }
}

} // namespace velmora
