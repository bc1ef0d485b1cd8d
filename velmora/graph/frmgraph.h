#pragma once

// The real-time graph window (frmGraph) and the review graph window (frmgraph2).

#include "platform/controls.h"
#include "platform/vbform.h"

#include <array>

class QMdiArea;

namespace velmora {

// What both graph windows share: the axis boxes and the Auto boxes.
class GraphWindow : public plat::VbForm {
    Q_OBJECT
public:
    GraphWindow(const QString& name, QMdiArea* area);

    // Axis boxes: 0 PAGE, 2 TIME INTERVAL (records a division), 3 bottom value, 4 units a
    // division. There is no box 1.
    std::array<plat::VbTextBox*, 5> Text1{};
    // Auto boxes: 0 temperature, 1 interval.
    std::array<plat::VbCheckBox*, 2> Check3{};

    // The empty frame (completed with the graph area).
    void RE_display() {}
    // The Review button (completed with the graph area).
    void Command2_Click() {}
    // Marks the searched row on its page (completed with the graph area).
    void search_dot() {}

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    // The graph area above the table: the main window's inner width less the reading
    // window's column, and the upper part of its height.
    void placeInMainWindow();
};

class frmGraph : public GraphWindow {
    Q_OBJECT
public:
    explicit frmGraph(QMdiArea* area);

    // Plots the row just recorded, number rec_no (completed with the graph area).
    void data_all() {}

protected:
    void Form_Load() override;
};

class frmgraph2 : public GraphWindow {
    Q_OBJECT
public:
    explicit frmgraph2(QMdiArea* area);

protected:
    void Form_Load() override;
};

} // namespace velmora
