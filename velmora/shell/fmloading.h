#pragma once

#include "platform/progressbar.h"

// The progress dialog that long reads and writes (a logger set into the table, opening and
// saving data files) show while they work. The caller loads, shows, updates and finally
// unloads it; a user who closes it only hides it, so the caller's later updates and its final
// unload still find it.

#include "platform/controls.h"
#include "platform/vbform.h"

#include <QProgressBar>

namespace velmora {

class FmLoading : public plat::VbForm {
    Q_OBJECT
public:
    FmLoading();

    // Paints the dialog now; for loops that do not let window messages run.
    void Refresh();

    plat::VbLabel* Label1 = nullptr;
    plat::VbProgressBar* ProgressBar1 = nullptr;

    static constexpr int kIdLoading = 1300;

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

} // namespace velmora
