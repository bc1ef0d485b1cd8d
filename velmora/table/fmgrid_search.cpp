// The row search of the table window: the row typed into the search box is selected at the top
// of the grid, and the mode's graph turns to the page that holds it and marks it.

#include "platform/dialogs.h"
#include "platform/vbfmt.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_rules.h"

namespace velmora {

namespace {

constexpr int kNoSuchRowId = 1422;
constexpr int kLastColumn = 9; // the selection runs from NO to Unit

// The page box's change handling draws the page; the graph then marks the row on its curves.
template <class Graph> void turnGraphToRow(Graph& graph, int row) {
    const double recordsPerDivision = vb::Val(graph.Text1[2]->Text());
    graph.Text1[0]->setText_(QString::number(graph_page_of_row(row, recordsPerDivision)));
    graph.search_dot();
}

} // namespace

void FmGrid::Label4_Click() {
    plat::VbFlexGrid& g = *MSFlexGrid1;
    if (g.Rows() < 3) return; // no data row
    const int row = search_row_number(Text1->Text());
    if (row < 1 || row > g.Rows() - 2) {
        plat::MsgBox(Module1.lang_text(kNoSuchRowId), plat::vbOKOnly, kAppTitle);
        Text1->setText_(QString());
        return;
    }
    g.setRow(row);
    g.setCol(0);
    g.setColSel(kLastColumn);
    g.setTopRow(row);
    g.SetFocus();

    hideReadingForTable();
    if (Module1.work_mode == kModeRealTime)
        turnGraphToRow(*forms::frmGraph, row);
    else
        turnGraphToRow(*forms::frmgraph2, row);
}

} // namespace velmora
