#pragma once

// The table window: the grid that holds the shown data set, and the list of data sets.

#include "platform/controls.h"
#include "platform/flexgrid.h"
#include "platform/vbform.h"

#include <array>

class QMdiArea;

namespace velmora {

// The grid's header texts, column by column.
extern const std::array<QString, 10> kGridHeaders;
// Column widths in twips for a window whose inner width is col_ratio times its design width:
// the fixed widths below 1.1, otherwise the scaled ones.
std::array<int, 10> grid_col_widths(float col_ratio);

class FmGrid : public plat::VbForm {
    Q_OBJECT
public:
    explicit FmGrid(QMdiArea* area);

    // The grid that holds the shown set: row 0 the header, data rows 1..Rows-2, the last row
    // empty for the next record.
    plat::VbFlexGrid* MSFlexGrid1 = nullptr;
    // The left panel: the set list, one max/min row per channel (Picture1 0..3) and the
    // search row (Picture1 4).
    QWidget* Picture2 = nullptr;
    std::array<QWidget*, 5> Picture1{};
    // Heading of the set list.
    plat::VbLabel* Label6 = nullptr;
    // The set list.
    plat::VbListBox* List1 = nullptr;
    // Channel names "T1".."T4" of the max/min rows.
    std::array<plat::VbLabel*, 4> Label1{};
    // "Max" and "Min" of each channel; the fore colour is the highlight state (white = off).
    std::array<plat::VbLabel*, 4> Label2{};
    std::array<plat::VbLabel*, 4> Label3{};
    // Maximum and minimum of T1..T4 of the shown set.
    std::array<plat::VbLabel*, 4> Label20{};
    std::array<plat::VbLabel*, 4> Label21{};
    // "Search" and the row number to search (at most four digits).
    plat::VbLabel* Label4 = nullptr;
    plat::VbTextBox* Text1 = nullptr;
    // Hidden: type letter of T1..T4 of the shown set, empty for a channel that is off.
    std::array<plat::VbLabel*, 4> Label7{};

    // The window's inner width relative to its design inner width (1 at the design size).
    float col_ratio = 1;

    // Sets the grid up from the table settings of the options window.
    void msfl_set();
    // Recomputes col_ratio and puts the left panel, the grid and its column widths in place for
    // the window's present size.
    void place_grid();
    // Switch the maximum or minimum highlight of channel `index` (completed with the table
    // area).
    void Label2_Click(int index) { Q_UNUSED(index); }
    void Label3_Click(int index) { Q_UNUSED(index); }
    // Runs the row search (completed with the table area).
    void Label4_Click() {}
    // Lets digits and Backspace through, nothing else.
    static void Text1_KeyPress(int& keyAscii);
    // Offers to save every listed real-time or logger set that has no saved file.
    void re_AutoSave();
    // Opens mode2.log as the log of an opened file (completed with the table area).
    void DATA_SET2() {}
    // Removes the selected set and empties the table (completed with the table area).
    void del_list() {}

    // Width the window takes in the current work mode (see Form_Resize).
    double modeWidth() const;

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Resize() override;
};

} // namespace velmora
