#pragma once

// The progress dialog that long reads and writes (a logger set into the table, opening and
// saving data files) show while they work. The caller loads, shows, updates and finally
// unloads it; a user who closes it only hides it, so the caller's later updates and its final
// unload still find it.

#include "platform/controls.h"
#include "platform/vbform.h"

#include <QProgressBar>

namespace velmora {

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

    bool Visible() const { return plat::ownVisible(this); }
    void setVisible_(bool v) { setVisible(v); }
    void Move(double l, double t, double w, double h) { plat::moveTwips(this, l, t, w, h); }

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

class FmLoading : public plat::VbForm {
    Q_OBJECT
public:
    FmLoading();

    // Paints the dialog now; for loops that do not let window messages run.
    void Refresh();

    plat::VbLabel* Label1 = nullptr;
    VbProgressBar* ProgressBar1 = nullptr;

    static constexpr int kIdLoading = 1300;

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

} // namespace velmora
