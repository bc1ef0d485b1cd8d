#pragma once

// A picture box used for its back colour: the colour swatches of the options window and the
// display areas of the readout panels that the options window colours.

#include "platform/controls.h"

#include <QFrame>
#include <cstdint>
#include <functional>

namespace velmora {

class ColourBox : public plat::VbControl<QFrame> {
public:
    explicit ColourBox(QWidget* parent = nullptr, uint32_t colour = 0x8000000F);

    // 0x00BBGGRR or a system colour 0x800000nn; reads back exactly as set.
    uint32_t BackColor() const { return m_colour; }
    void setBackColor(uint32_t colour);

    // A left click released over the box while it is enabled.
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    uint32_t m_colour;
};

} // namespace velmora
