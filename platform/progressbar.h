#pragma once

#include "platform/controls.h"

#include <QProgressBar>

namespace plat {

// A progress bar that keeps Min, Max and Value as set and refuses what the original control
// refused (where QProgressBar would quietly move the other end of its range): a Value outside
// Min..Max, a Max not above Min, a Min not below Max, and non-finite numbers. A refused write
// returns false and changes nothing.
class VbProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit VbProgressBar(QWidget* parent = nullptr);

    double Min() const { return m_min; }
    double Max() const { return m_max; }
    double Value() const { return m_value; }
    bool setMin(double v);
    bool setMax(double v);
    bool setValue(double v);

    bool Visible() const { return ownVisible(this); }
    void setVisible_(bool v) { setVisible(v); }
    void Move(double l, double t, double w, double h) { moveTwips(this, l, t, w, h); }

    // The drawn bar (its own range is a fixed fine scale, not Min..Max).
    QProgressBar* bar() const { return m_bar; }

private:
    void sync();
    static constexpr int kSteps = 10000;
    QProgressBar* m_bar;
    double m_min = 0;
    double m_max = 100;
    double m_value = 0;
};

} // namespace plat
