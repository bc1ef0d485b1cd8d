/*
 * A sunken, framed panel whose window colour shows a stored colour value. setBackColor keeps the
 * raw value for BackColor to return, and a left release inside the enabled box calls onClick if it
 * is set.
 */
#include "velmora/settings/colour_box.h"

#include <QMouseEvent>

namespace velmora {

ColourBox::ColourBox(QWidget* parent, uint32_t colour)
    : plat::VbControl<QFrame>(parent)
    , m_colour(colour) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackColor(colour);
}

void ColourBox::setBackColor(uint32_t colour) {
    m_colour = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, plat::vbColor(colour));
    setPalette(p);
}

void ColourBox::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && Enabled() && rect().contains(e->position().toPoint()) &&
        onClick)
        onClick();
}

} // namespace velmora
