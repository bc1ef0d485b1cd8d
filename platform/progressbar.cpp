#include "platform/progressbar.h"

#include <QVBoxLayout>
#include <cmath>

namespace plat {

VbProgressBar::VbProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_bar(new QProgressBar(this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_bar);
    m_bar->setRange(0, kSteps);
    m_bar->setTextVisible(false);
    sync();
}

bool VbProgressBar::setMin(double v) {
    if (!std::isfinite(v) || v >= m_max) return false;
    m_min = v;
    m_value = std::max(m_value, m_min);
    sync();
    return true;
}

bool VbProgressBar::setMax(double v) {
    if (!std::isfinite(v) || v <= m_min) return false;
    m_max = v;
    m_value = std::min(m_value, m_max);
    sync();
    return true;
}

bool VbProgressBar::setValue(double v) {
    if (!std::isfinite(v) || v < m_min || v > m_max) return false;
    m_value = v;
    sync();
    return true;
}

void VbProgressBar::sync() {
    // Min < Max always holds here, so the fraction is defined.
    const double f = (m_value - m_min) / (m_max - m_min);
    // QProgressBar repaints at once when the drawn value moves, also inside loops that let
    // no window message run.
    m_bar->setValue(int(std::lround(f * kSteps)));
}

} // namespace plat
