#pragma once

// The reading window: it holds the four channel panels and the two difference panels.

#include "platform/vbform.h"

class QMdiArea;

namespace velmora {

class FmMo : public plat::VbForm {
    Q_OBJECT
public:
    explicit FmMo(QMdiArea* area);
    // The area inside the window where the six panels live.
    QMdiArea* panelArea() const { return m_panels; }
    // Fills the T1, T2 and T1-T2 panels from the table's rows: the last row's readings, and the
    // T1 and T2 averages over the rows.
    void MONI_DIS();
    // One alarm tone (2200 Hz, 125 ms); returns when it has played.
    void Beep_h();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Resize() override;

private:
    // Sizes the six panels to the window and puts each into its slot.
    void placePanels();

    QMdiArea* m_panels = nullptr;
    // 0 until the load has placed the window; then the reference size of the panel heights.
    float m_lastW = 0;
    float m_lastH = 0;
};

} // namespace velmora
