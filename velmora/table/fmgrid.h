#pragma once

// The table window: the grid that holds the shown data set, and the list of data sets.

#include "platform/controls.h"
#include "platform/vbform.h"

#include <array>

class QMdiArea;

namespace velmora {

class FmGrid : public plat::VbForm {
    Q_OBJECT
public:
    explicit FmGrid(QMdiArea* area);

    // The set list.
    plat::VbListBox* List1 = nullptr;
    // Maximum and minimum of T1..T4 of the shown set.
    std::array<plat::VbLabel*, 4> Label20{};
    std::array<plat::VbLabel*, 4> Label21{};

    // Sets the grid up from the table settings of the options window.
    void msfl_set();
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
